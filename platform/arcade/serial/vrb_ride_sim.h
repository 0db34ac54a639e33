// The simulated ride control board on the master side of a pseudo-terminal.
//
// It reads 7-byte command packets, answers each accepted one with a 22-byte
// status packet from vrbRideBoard, and keeps a log of the commands received
// (accepted or not): the last kLogSize of them, so a board that runs for days
// keeps its memory, and the count of all of them. The operator panel and the faults are set from any
// thread; the wire is served either by the caller (`pump`, deterministic, for
// tests) or by a thread of its own (`start` / `stop`).
//
// With the emulated back-end `publish(1)` puts the slave side where port 1 of
// the serial line is opened (under the root prefix), so the game's
// `_vrbSCI::open(1)` reaches this board.
//
// Faults on the wire, each for the next status packet: noise bytes before
// its head, a wrong check byte, a split over two writes (the rest follows
// just before the next answer); and silence (commands are read and logged,
// nothing is answered) until switched off.
//
// Thread rules: every member may be called from any thread; one lock guards
// the board, the faults and the log.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/arcade/serial/vrb_pty.h"
#include "platform/arcade/serial/vrb_ride_board.h"
#include "platform/arcade/serial/vrb_ride_protocol.h"

// One command as the board received it.
struct vrbRideLogEntry {
  u32 tick;                // board tick after it (unchanged for a rejected one)
  vrbRideCommand command;  // the bytes received
  bool accepted;           // false: the check byte did not match
  u32 noise;               // bytes skipped before its head
  s32 answered;            // status code sent back, -1 none (silence or rejected)
};

// "C0 0C 23 05 43 00 69 request 12 -> status 12", "... bad check", ...
std::string vrbRideFormatLogEntry(const vrbRideLogEntry& entry);

class vrbRideBoardSim {
 public:
  vrbRideBoardSim() = default;
  ~vrbRideBoardSim();
  vrbRideBoardSim(const vrbRideBoardSim&) = delete;
  vrbRideBoardSim& operator=(const vrbRideBoardSim&) = delete;

  // Creates the pseudo-terminal. False (reported) when there is none.
  bool open();
  // Makes the slave side serial port `port` of this machine (see above).
  bool publish(u32 port);
  // Stops the thread, removes the published link and closes the line.
  void close();
  const std::string& slavePath() const { return m_pty.slavePath(); }

  // Reads what waits on the line and answers it. Returns the number of
  // commands answered (rejected ones and silence answer nothing).
  int pump();
  // Pumps until `commands` more have been received (accepted or not) or
  // `timeoutMs` of real time passed; returns how many were received.
  int pumpFor(int commands, int timeoutMs);

  // Serves the wire from a thread of its own until stop().
  bool start();
  // Lets go of the line and keeps reading until the program has closed its
  // side (its close drains output into this end), at most `timeoutMs`.
  void stop(int timeoutMs = 2000);
  bool running() const { return m_thread.joinable(); }

  // Operator panel (bits of vrbRideSensor).
  void press(u32 bits) { panel(bits, true); }
  void release(u32 bits) { panel(bits, false); }
  void setMotion(vrbRideMotion motion);

  // Board faults.
  void setErrorNumber(u8 number);
  void setFirmwareReport(const vrbRideFirmwareReport* report);
  void setStandbyTicks(u32 ticks);
  // Wire faults.
  void setSilent(bool silent);
  void injectNoise(const std::vector<u8>& bytes);
  void injectBadCheck();
  void injectSplit(size_t firstBytes);

  // Every line of the log is also printed here when set (null: none).
  void setLogStream(FILE* stream);
  static constexpr size_t kLogSize = 4096;
  // The last kLogSize commands, oldest first.
  std::vector<vrbRideLogEntry> log() const;
  // Every command received since the start or the last clearLog.
  u64 received() const;
  void clearLog();

  // A copy of the board's state, for looking at it.
  vrbRideBoard board() const;
  // Back to power-up, faults cleared (the log stays).
  void resetBoard();

 private:
  void panel(u32 bits, bool on);
  // Writes whole buffers; the line is non-blocking, so what does not fit is
  // lost as on a real line with nobody reading.
  void writeWire(const u8* bytes, size_t count);
  void serve();
  int pumpLocked(int* received);

  mutable std::mutex m_lock;
  vrbPty m_pty;
  vrbRideBoard m_board;
  vrbRideCommandReader m_reader;
  std::deque<vrbRideLogEntry> m_log;
  u64 m_received = 0;
  FILE* m_logStream = nullptr;

  bool m_silent = false;
  std::vector<u8> m_noise;
  bool m_badCheck = false;
  size_t m_splitAt = 0;
  std::vector<u8> m_splitRest;

  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_stopTimeoutMs{2000};
};
