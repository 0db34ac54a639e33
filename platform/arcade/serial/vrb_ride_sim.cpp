/*
 * Plays the board's end of the serial line. Bytes read from the pseudo-terminal's master pass
 * through the command reader, each accepted command goes to the board model, and its status is
 * written back with any injected faults applied. pump and pumpFor do this on the caller's thread
 * and serve does it on its own, all through pumpLocked. The panel, fault and log methods take the
 * same mutex, so their changes land between two passes and not inside one. The line must be open
 * before start succeeds, and close joins the thread before it shuts the line.
 */
#include "platform/arcade/serial/vrb_ride_sim.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/arcade/serial/vrb_serial_interface.h"

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as waiting without end. Fractions are cut
// off, so 0.7 ms left counts as none.
int msLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits at most `ms` for the line; returns poll's events (0 on time-out).
short waitLine(int fd, int ms) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, ms) > 0 ? entry.revents : 0;
}

}  // namespace

// Builds the line in pieces through one reused buffer and returns early when nothing more applies.
// A rejected command after three noise bytes ends in "after 3 noise bytes bad check", with no
// request or status.
std::string vrbRideFormatLogEntry(const vrbRideLogEntry& entry) {
  char text[160];
  const u8* b = reinterpret_cast<const u8*>(&entry.command);
  int n = std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X", b[0], b[1], b[2],
                        b[3], b[4], b[5], b[6]);
  std::string out(text, static_cast<size_t>(n));
  if (entry.noise > 0) {
    std::snprintf(text, sizeof text, " after %u noise bytes", entry.noise);
    out += text;
  }
  if (!entry.accepted) return out + " bad check";
  std::snprintf(text, sizeof text, " request %u", entry.command.request);
  out += text;
  if (entry.answered < 0) return out + " -> silent";
  std::snprintf(text, sizeof text, " -> status %d", entry.answered);
  return out + text;
}

// Destroying a std::thread that is still joinable ends the program, so the thread has to be joined
// first.
vrbRideBoardSim::~vrbRideBoardSim() { close(); }

bool vrbRideBoardSim::open() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Drops half a command left from an earlier line, which would otherwise be joined to the first
  // bytes of the new one.
  m_reader.reset();
  return m_pty.open();
}

bool vrbRideBoardSim::publish(u32 port) {
  std::string path = _vrbSCI::portHostPath(port);
  if (path.empty()) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  return m_pty.publish(path);
}

void vrbRideBoardSim::close() {
  // Must come before the lock is taken: the serving thread needs m_lock to finish, so joining it
  // while holding the lock would deadlock. With a time-out of 0 the thread makes one last pass and
  // ends.
  stop(0);
  std::lock_guard<std::mutex> hold(m_lock);
  m_pty.close();
}

int vrbRideBoardSim::pump() {
  std::lock_guard<std::mutex> hold(m_lock);
  int received = 0;
  return pumpLocked(&received);
}

// The caller must hold m_lock. Adds to `received` instead of setting it, so pumpFor can total
// several passes.
int vrbRideBoardSim::pumpLocked(int* received) {
  if (!m_pty.isOpen()) return 0;
  std::vector<vrbRideCommandReader::Item> items;
  u8 bytes[256];
  ssize_t n;
  // The line is non-blocking, so read fails once nothing waits, and that ends the loop.
  while ((n = ::read(m_pty.master(), bytes, sizeof bytes)) > 0) {
    m_reader.feed(bytes, static_cast<size_t>(n), &items);
  }
  int answered = 0;
  for (const vrbRideCommandReader::Item& item : items) {
    vrbRideLogEntry entry{m_board.ticks(), item.command, item.event == vrbRideCommandReader::COMMAND,
                          item.noise, -1};
    if (entry.accepted) {
      // The board handles the command even in silence; only the reply is held back, and injected
      // faults stay armed until one is sent.
      vrbRideStatus status = m_board.answer(item.command);
      entry.tick = m_board.ticks();
      if (!m_silent) {
        entry.answered = status.status;
        // Flipping all eight bits gives a value that differs from the board's own check byte in
        // every case.
        if (m_badCheck) status.check ^= 0xFF;
        m_badCheck = false;
        std::vector<u8> wire;
        // Order on the wire is the rest of the last split packet, then noise, then the new packet.
        // After a split at 5, this answer sends 5 bytes and keeps 17; the next sends those 17, any
        // noise and its own packet.
        wire.swap(m_splitRest);
        wire.insert(wire.end(), m_noise.begin(), m_noise.end());
        m_noise.clear();
        const u8* packet = reinterpret_cast<const u8*>(&status);
        // A split at 0, or at 22 and above, means the whole packet goes out and the rest stays
        // empty.
        size_t first = m_splitAt > 0 && m_splitAt < sizeof status ? m_splitAt : sizeof status;
        m_splitAt = 0;
        wire.insert(wire.end(), packet, packet + first);
        m_splitRest.assign(packet + first, packet + sizeof status);
        writeWire(wire.data(), wire.size());
        ++answered;
      }
    }
    if (m_log.size() == kLogSize) m_log.pop_front();
    m_log.push_back(entry);
    ++m_received;
    if (m_logStream != nullptr) {
      std::fprintf(m_logStream, "%s\n", vrbRideFormatLogEntry(entry).c_str());
      std::fflush(m_logStream);
    }
    ++*received;
  }
  return answered;
}

// Makes at least one pass on an open line, even with no time allowed. The lock is released before
// each wait, so other threads can work the panel meanwhile. One pass may take in more commands
// than asked for, and the result then exceeds `commands`.
int vrbRideBoardSim::pumpFor(int commands, int timeoutMs) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int received = 0;
  while (true) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_pty.isOpen()) break;
      pumpLocked(&received);
    }
    if (received >= commands || msLeft(end) == 0) break;
    waitLine(m_pty.master(), std::min(msLeft(end), 10));
  }
  return received;
}

void vrbRideBoardSim::writeWire(const u8* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(m_pty.master(), bytes, count);
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

bool vrbRideBoardSim::start() {
  if (m_thread.joinable() || !m_pty.isOpen()) return false;
  // Cleared before the thread exists; left set by an earlier stop, it would make serve skip its
  // main loop.
  m_stopping = false;
  m_thread = std::thread([this] { serve(); });
  return true;
}

void vrbRideBoardSim::stop(int timeoutMs) {
  if (!m_thread.joinable()) return;
  // Stored before the flag, because serve reads the time-out once it has seen m_stopping.
  m_stopTimeoutMs = timeoutMs;
  m_stopping = true;
  m_thread.join();
}

void vrbRideBoardSim::serve() {
  int master = m_pty.master();
  while (!m_stopping) {
    // Waits without the lock and for 10 ms at most, so a stop request is noticed soon even on a
    // quiet line.
    waitLine(master, 10);
    pump();
  }
  // The program's close drains its output into this end: keep reading until
  // no slave descriptor is left (the master then reports a hang-up).
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pty.holdSlave(false);
  }
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(m_stopTimeoutMs.load());
  while (true) {
    short events = waitLine(master, std::min(msLeft(end), 10));
    int received = 0;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      pumpLocked(&received);
    }
    // A hang-up alone does not end the loop: if the same pass still brought commands, another pass
    // follows to pick up what may be left.
    if (((events & POLLHUP) != 0 && received == 0) || msLeft(end) == 0) break;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // Undoes the release above, so that the line can be served again by a later start.
  m_pty.holdSlave(true);
}

void vrbRideBoardSim::setMotion(vrbRideMotion motion) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.setMotion(motion);
}

void vrbRideBoardSim::panel(u32 bits, bool on) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.setSwitches(bits, on);
}

void vrbRideBoardSim::setErrorNumber(u8 number) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.setErrorNumber(number);
}

void vrbRideBoardSim::setFirmwareReport(const vrbRideFirmwareReport* report) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.setFirmwareReport(report);
}

void vrbRideBoardSim::setStandbyTicks(u32 ticks) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.setStandbyTicks(ticks);
}

void vrbRideBoardSim::setSilent(bool silent) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_silent = silent;
}

void vrbRideBoardSim::injectNoise(const std::vector<u8>& bytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Adds to noise already waiting, so two calls before one answer send both lists in order. A
  // second bad check or split only replaces the first.
  m_noise.insert(m_noise.end(), bytes.begin(), bytes.end());
}

void vrbRideBoardSim::injectBadCheck() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_badCheck = true;
}

void vrbRideBoardSim::injectSplit(size_t firstBytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_splitAt = firstBytes;
}

void vrbRideBoardSim::setLogStream(FILE* stream) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_logStream = stream;
}

std::vector<vrbRideLogEntry> vrbRideBoardSim::log() const {
  std::lock_guard<std::mutex> hold(m_lock);
  // Returns a copy, so the caller can walk through it while the serving thread goes on logging.
  return {m_log.begin(), m_log.end()};
}

u64 vrbRideBoardSim::received() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_received;
}

void vrbRideBoardSim::clearLog() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_log.clear();
  // The count restarts with the log, so anyone waiting for a total from received() then counts
  // from zero.
  m_received = 0;
}

vrbRideBoard vrbRideBoardSim::board() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_board;
}

void vrbRideBoardSim::resetBoard() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_board.reset();
  m_silent = false;
  m_noise.clear();
  m_badCheck = false;
  m_splitAt = 0;
  // The unsent part of a split packet is thrown away and never follows. A half-received command
  // stays in the reader, which only open resets.
  m_splitRest.clear();
}
