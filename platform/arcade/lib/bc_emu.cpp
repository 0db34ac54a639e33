/*
 * Stands in for the base board inside the process, answering the same driver requests as the real
 * node. A Node passes each call to the single board object, which works under one mutex and keeps
 * SRAM and flash in files and the shared window in memory. A command is carried out as soon as it
 * is sent; its acknowledgement waits in m_pending for polling by id, or in m_targets for the
 * interface before 0.15. The setters choose the driver version, delays and failures, and a bounded
 * log records the requests. Time is counted in polls, so no call sleeps.
 */
#include "platform/arcade/lib/bc_emu.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"

namespace {

// Version 1.00, the lowest one that offers the shared-memory allocation requests.
constexpr u32 kDefaultDriverVersion = 0x01000000;
constexpr u32 kSysInfoSize = 240;
// Bit 31 of word 0 marks a finished acknowledgement; the bits below it are left for the id.
constexpr u32 kCompleteBit = 0x80000000u;

// Words the board shows at its two identification registers (base-board
// addresses 0xFFC10000 + 0xC0 and 0xFFF10000 + 0xC0).
constexpr u32 kIdRegister0 = 0xFFC100C0;
constexpr u32 kIdRegister1 = 0xFFF100C0;
constexpr u32 kIdWords0[2] = {0x00000827, 0x00000001};
constexpr u32 kIdWords1[2] = {0x00000272, 0x00000002};

void putBigEndian(u8* at, u32 value) {
  at[0] = static_cast<u8>(value >> 24);
  at[1] = static_cast<u8>(value >> 16);
  at[2] = static_cast<u8>(value >> 8);
  at[3] = static_cast<u8>(value);
}

// Subtracts where adding could wrap: for the flash at 0xFFFF0000 with size 0x10000, start + size
// would be 0 in 32 bits. A length of zero is accepted, even right at the end.
bool inside(u32 start, u32 size, u32 address, u32 length) {
  return address >= start && address - start <= size && length <= size - (address - start);
}

// The commands the board acknowledges with success and no data: the EEPROM,
// cheat, log, test and debug commands.
constexpr u32 kPlainCommands[] = {0x360, 0x370, 0x410, 0x430, 0x440, 0x810, 0x820, 0x830,
                                  0x840, 0x850, 0x860, 0x870, 0x880, 0xE30, 0xE40, 0xE50,
                                  0xE60, 0xF10};

}  // namespace

// The caller's handle on the board. Destroying it closes the board, which makes the next open
// possible.
class bcEmuBoard::Node : public bcDriver {
 public:
  explicit Node(bcEmuBoard& board) : m_board(board) {}
  ~Node() override { m_board.close(); }
  int request(u32 code, uintptr_t argument) override {
    return m_board.request(*this, code, argument);
  }
  ssize_t read(void* buffer, size_t length) override {
    return m_board.moveWindow(*this, buffer, length, false);
  }
  ssize_t write(const void* buffer, size_t length) override {
    return m_board.moveWindow(*this, const_cast<void*>(buffer), length, true);
  }
  // The time is ignored: one call is one step of the acknowledgement delay, however long the
  // caller offered to wait.
  int waitReadable(u32) override { return m_board.waitReadable(); }

  // Belongs to the node, but the board reads and moves it while holding its own mutex.
  u32 position = 0;

 private:
  bcEmuBoard& m_board;
};

bcEmuBoard::bcEmuBoard() { reset(); }

bcEmuBoard::~bcEmuBoard() = default;

// Never destroyed: an open node may still close it while the program exits.
bcEmuBoard& bcEmuBoard::instance() {
  static bcEmuBoard* board = new bcEmuBoard();
  return *board;
}

// Restores the settings and empties the log. It does not close an open node, and the shared
// window, waiting acknowledgements and next command id stay as they are.
void bcEmuBoard::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_driverVersion = kDefaultDriverVersion;
  m_nvramDir.clear();
  std::memcpy(m_serialId, "EMU0000000000001", 16);
  // Major byte first, the order in which buildSystemInfo copies it into the record.
  const u8 firmware0[4] = {0x01, 0x02, 'a', 0x00};
  const u8 firmware1[4] = {0x01, 0x03, 0x00, 0x00};
  std::memcpy(m_firmware[0], firmware0, 4);
  std::memcpy(m_firmware[1], firmware1, 4);
  m_currentFirmware = 0;
  m_jvs = nullptr;
  m_ackDelay = 0;
  m_refused.clear();
  m_neverComplete = 0;
  m_sramError = false;
  m_hostAreaBusy = false;
  m_log.clear();
  m_readableWaits = 0;
}

void bcEmuBoard::setDriverVersion(u32 version) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_driverVersion = version;
}

void bcEmuBoard::setNvramDir(const std::string& directory) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nvramDir = directory;
}

void bcEmuBoard::setSystemInfo(const char* serialId, const u8 firmware0[4], const u8 firmware1[4],
                               u32 current) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A shorter id is padded with zeros and a longer one cut at 16 bytes; the field has no
  // terminator.
  std::memset(m_serialId, 0, sizeof m_serialId);
  std::memcpy(m_serialId, serialId, strnlen(serialId, sizeof m_serialId));
  std::memcpy(m_firmware[0], firmware0, 4);
  std::memcpy(m_firmware[1], firmware1, 4);
  m_currentFirmware = current;
}

// The board keeps the pointer without owning it, so the bus must outlive its use here or be taken
// out with null.
void bcEmuBoard::setJvsBus(bcEmuJvsBus* bus) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_jvs = bus;
}

// Taken over by each command when it is sent; commands already waiting keep the delay they had.
void bcEmuBoard::setAckDelay(u32 polls) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ackDelay = polls;
}

// A refused request is still logged, then fails with EIO.
void bcEmuBoard::setRefusedRequest(u32 request, bool refused) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (refused) {
    m_refused.insert(request);
  } else {
    m_refused.erase(request);
  }
}

// Affects commands sent from now on: the chosen code is neither carried out nor acknowledged. Zero
// turns this off.
void bcEmuBoard::setNeverComplete(u32 commandCode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_neverComplete = commandCode;
}

void bcEmuBoard::setSramError(bool failing) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sramError = failing;
}

void bcEmuBoard::setHostAreaBusy(bool busy) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hostAreaBusy = busy;
}

// Returns a copy, oldest first, which later requests do not change.
std::vector<bcEmuRequest> bcEmuBoard::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return {m_log.begin(), m_log.end()};
}

void bcEmuBoard::clearRequests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.clear();
  m_readableWaits = 0;
}

u32 bcEmuBoard::readableWaits() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_readableWaits;
}

bool bcEmuBoard::isOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_open;
}

// Allows one node at a time. Each open starts with a zeroed window, a fresh allocator and no
// waiting acknowledgements, while SRAM and flash come from their files.
std::unique_ptr<bcDriver> bcEmuBoard::open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_open) {
    vud::Platform::diagnosis(vud::EL_ERROR, "emulated base board: already open\n");
    return nullptr;
  }
  // A directory set on the board goes before the one of the back-end.
  std::string directory = m_nvramDir.empty() ? amBackendGetNvramDir() : m_nvramDir;
  if (!m_sram.open(directory, "basebd_sram.bin", BC_SRAM_SIZE, 0x00) ||
      !m_flash.open(directory, "basebd_flash.bin", BC_FLASH_SECTOR_SIZE, 0x00)) {
    // The SRAM may have opened before the flash failed, and must not stay open.
    m_sram.close();
    return nullptr;
  }
  m_window.assign(BC_SHM_WINDOW_SIZE, 0);
  // Blocks start at 0x1000, which leaves offset 0 free to mean that nothing was allocated.
  m_alloc = std::make_unique<bcShmBlockList>(0x1000, BC_SHM_WINDOW_SIZE - 0x1000);
  m_pending.clear();
  m_targets.clear();
  m_open = true;
  return std::make_unique<Node>(*this);
}

void bcEmuBoard::close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sram.close();
  m_flash.close();
  m_alloc.reset();
  m_pending.clear();
  m_targets.clear();
  m_open = false;
}

bool bcEmuBoard::sramRead(u32 offset, void* buffer, u32 length) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sram.read(offset, buffer, length);
}

bool bcEmuBoard::flashRead(u32 offset, void* buffer, u32 length) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_flash.read(offset, buffer, length);
}

bool bcEmuBoard::flashWrite(u32 offset, const void* buffer, u32 length) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_flash.write(offset, buffer, length);
}

// Called with the mutex held. Repeated polls add to the count of the last entry, so a long wait
// does not push other requests out of the log; when it is full, the oldest entry goes.
void bcEmuBoard::log(u32 request, u32 detail) {
  const bool poll = request == BC_IOCTL_POLL_ACK || request == BC_IOCTL_READ_TARGET_COMMAND;
  if (poll && !m_log.empty() && m_log.back().request == request) {
    ++m_log.back().times;
    return;
  }
  if (m_log.size() == kRequestLogSize) m_log.pop_front();
  m_log.push_back({request, detail});
}

// A case that leaves the switch with break ends in EINVAL, which covers requests the chosen driver
// version does not have as well as bad arguments.
int bcEmuBoard::request(Node& node, u32 code, uintptr_t argument) {
  std::lock_guard<std::mutex> lock(m_mutex);
  void* arg = reinterpret_cast<void*>(argument);
  u32 detail = 0;
  if (code == BC_IOCTL_SEND_COMMAND || code == BC_IOCTL_WRITE_HOST_COMMAND) {
    // The mask drops the id and the flag that the old interface puts in the top byte, leaving the
    // command code.
    detail = static_cast<BC_CMD*>(arg)->word[0] & 0xFFFFFF;
  } else if (code == BC_IOCTL_SRAM_WRITE) {
    detail = static_cast<BC_SRAM_WRITE_REQ*>(arg)->length;
  } else if (code == BC_IOCTL_SRAM_READ) {
    detail = static_cast<BC_SRAM_READ_REQ*>(arg)->length;
  }
  log(code, detail);
  if (m_refused.count(code) != 0) {
    errno = EIO;
    return -1;
  }

  // The top byte of the version is the major number and the next one the minor: 0x000F0000 is 0.15
  // and 0x01000000 is 1.00.
  const bool v015 = m_driverVersion >= 0x000F0000;
  const bool v100 = m_driverVersion >= 0x01000000;
  switch (code) {
    case BC_IOCTL_GET_DRIVER_VERSION:
      putBigEndian(static_cast<u8*>(arg), m_driverVersion);
      return 0;
    case BC_IOCTL_SET_SHM_POSITION:
      // The end of the window itself is a valid position; a transfer from there moves 0 bytes.
      if (argument > BC_SHM_WINDOW_SIZE) break;
      node.position = static_cast<u32>(argument);
      return 0;
    case BC_IOCTL_SRAM_WRITE: {
      auto* r = static_cast<BC_SRAM_WRITE_REQ*>(arg);
      if (m_sramError || !m_sram.write(r->sramOffset, r->buffer, r->length)) break;
      return 0;
    }
    case BC_IOCTL_SRAM_READ: {
      auto* r = static_cast<BC_SRAM_READ_REQ*>(arg);
      if (m_sramError || !m_sram.read(r->sramOffset, r->buffer, r->length)) break;
      return 0;
    }
    case BC_IOCTL_SEND_COMMAND: {
      if (!v015) break;
      auto* command = static_cast<BC_CMD*>(arg);
      u32 id = m_nextId;
      // Goes from 0x7FFFFFFE back to 1, which keeps ids off 0 and clear of bit 31.
      m_nextId = m_nextId >= 0x7FFFFFFE ? 1 : m_nextId + 1;
      // The command runs here, so its effect on memory is there before the acknowledgement is. The
      // delay holds back only the answer.
      m_pending[id] = run(*command, command->word[0] & 0xFFFFFF);
      command->word[0] = id | kCompleteBit;
      return 0;
    }
    case BC_IOCTL_POLL_ACK: {
      if (!v015) break;
      auto* ack = static_cast<BC_ACK*>(arg);
      u32 id = ack->word[0] & ~kCompleteBit;
      auto it = m_pending.find(id);
      if (it == m_pending.end()) break;
      Pending& p = it->second;
      // With a delay of 2, two polls get the id without bit 31 and zeros elsewhere; the third gets
      // the result.
      if (p.never || p.pollsLeft > 0) {
        if (p.pollsLeft > 0) --p.pollsLeft;
        std::memset(ack, 0, sizeof *ack);
        ack->word[0] = id;
        return 0;
      }
      *ack = p.ack;
      ack->word[0] = id | kCompleteBit;
      // An acknowledgement is handed out once; another poll for the same id fails with EINVAL.
      m_pending.erase(it);
      return 0;
    }
    case BC_IOCTL_SHM_ALLOC: {
      if (!v100) break;
      u32* word = static_cast<u32*>(arg);
      // The word carries the size in and the offset out; it is left unchanged when the request
      // fails.
      if (*word == 0 || *word > BC_SHM_WINDOW_SIZE) break;
      u32 offset = m_alloc->alloc(*word);
      if (offset == 0) break;
      *word = offset;
      return 0;
    }
    case BC_IOCTL_SHM_FREE:
      if (!v100 || !m_alloc->free(*static_cast<u32*>(arg))) break;
      return 1;
    case BC_IOCTL_RESET_COMMAND_AREA:
      if (v100) break;
      m_targets.clear();
      return 0;
    case BC_IOCTL_HOST_AREA_STATE:
      if (v015) break;
      *static_cast<s32*>(arg) = m_hostAreaBusy ? -1 : 0;
      return 0;
    case BC_IOCTL_WRITE_HOST_COMMAND: {
      if (v015) break;
      const auto* command = static_cast<const BC_CMD*>(arg);
      Pending p = run(*command, command->word[0] & 0xFFFFFF);
      // The acknowledgement carries the command's id where the command did.
      p.ack.word[0] = kCompleteBit | (command->word[0] & 0x7F000000);
      m_targets.push_back(p);
      return 0;
    }
    case BC_IOCTL_READ_TARGET_COMMAND: {
      if (v015) break;
      for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
        // Waiting entries are passed over, so a later command can be answered before an earlier
        // one. This loop does not count delays down; waitReadable does.
        if (it->never || it->pollsLeft > 0) continue;
        *static_cast<BC_ACK*>(arg) = it->ack;
        m_targets.erase(it);
        return 0;
      }
      errno = EAGAIN;
      return -1;
    }
    default:
      break;
  }
  errno = EINVAL;
  return -1;
}

// Each call takes one step off every delayed acknowledgement. With a delay of 1 the first call
// only brings it to 0 and the second reports it readable.
int bcEmuBoard::waitReadable() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_readableWaits;
  bool ready = false;
  for (Pending& p : m_targets) {
    if (p.never) continue;
    if (p.pollsLeft > 0) {
      --p.pollsLeft;
    } else {
      ready = true;
    }
  }
  return ready ? 1 : 0;
}

ssize_t bcEmuBoard::moveWindow(Node& node, void* buffer, size_t length, bool toWindow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_open || node.position > BC_SHM_WINDOW_SIZE) {
    errno = EINVAL;
    return -1;
  }
  // A transfer is cut at the end of the window: 32 bytes from position 0x7FFF0 move 16, and the
  // position stops at the end.
  size_t n = std::min<size_t>(length, BC_SHM_WINDOW_SIZE - node.position);
  if (toWindow) {
    std::memcpy(m_window.data() + node.position, buffer, n);
  } else {
    std::memcpy(buffer, m_window.data() + node.position, n);
  }
  node.position += static_cast<u32>(n);
  return static_cast<ssize_t>(n);
}

// The code comes separately because word 0 may still carry the id. The result goes into word 1 and
// the values from word 2 on, as BC_ACK lays them out.
bcEmuBoard::Pending bcEmuBoard::run(const BC_CMD& command, u32 code) {
  Pending p{};
  p.pollsLeft = m_ackDelay;
  p.never = m_neverComplete != 0 && code == m_neverComplete;
  if (!p.never) p.ack.word[1] = static_cast<u32>(execute(code, &command.word[1], &p.ack.word[2]));
  // A node may answer late: its transfer completes that many polls later.
  if (code == 0x220 && m_jvs != nullptr) p.pollsLeft += m_jvs->replyDelay();
  return p;
}

// Returns 1 for success and -1 for refusal. values has room for six words, already zero when the
// command starts.
s32 bcEmuBoard::execute(u32 code, const u32* args, u32* values) {
  switch (code) {
    case 0x110:  // system init
      return 1;
    case 0x120: {  // system information into shared memory
      // The caller's size must cover the whole record, but only the record's own 240 bytes have to
      // lie inside the window.
      if (args[1] < kSysInfoSize || !inside(0, BC_SHM_WINDOW_SIZE, args[0], kSysInfoSize)) return -1;
      buildSystemInfo(m_window.data() + args[0]);
      return 1;
    }
    case 0x180: {  // flash write from shared memory
      // May wrap for an address below the sector, which the next test rejects before the offset is
      // used. Address 0x3F0110 becomes sector offset 0x110.
      u32 offset = args[0] - BC_FLASH_WRITE_OFFSET;
      if (args[0] < BC_FLASH_WRITE_OFFSET || !inside(0, BC_FLASH_SECTOR_SIZE, offset, args[2]) ||
          !inside(0, BC_SHM_WINDOW_SIZE, args[1], args[2])) {
        return -1;
      }
      return m_flash.write(offset, m_window.data() + args[1], args[2]) ? 1 : -1;
    }
    case 0x210:  // JVS sense
      // Without a bus the sense value is 2, and the command still succeeds.
      values[0] = m_jvs != nullptr ? static_cast<u32>(m_jvs->sense()) : 2u;
      return 1;
    case 0x220: {  // JVS update: request out, reply back into shared memory
      // Both the request and the full reply capacity must lie in the window before the bus is
      // given pointers into it.
      if (m_jvs == nullptr || !inside(0, BC_SHM_WINDOW_SIZE, args[0], args[1]) ||
          !inside(0, BC_SHM_WINDOW_SIZE, args[2], args[3])) {
        return -1;
      }
      int n = m_jvs->update(m_window.data() + args[0], args[1], m_window.data() + args[2], args[3]);
      if (n < 0) return -1;
      values[0] = args[2];
      // The reported length is held to the capacity, whatever the bus returned.
      values[1] = std::min(static_cast<u32>(n), args[3]);
      return 1;
    }
    case 0xF60: {  // memory copy between board addresses
      s32 result = memCopy(args[0], args[1], args[2]);
      // The arguments are echoed even when the copy was refused, so only the result tells success.
      values[0] = args[0];
      values[1] = args[1];
      values[2] = args[2];
      return result;
    }
    default:
      for (u32 plain : kPlainCommands) {
        if (plain == code) return 1;
      }
      return -1;
  }
}

// The destination must lie in the shared window. The source may be the flash sector, the window
// itself or the exact address of an identification register; anything else is refused.
s32 bcEmuBoard::memCopy(u32 destination, u32 source, u32 length) {
  if (!inside(BC_SHM_BOARD_ADDRESS, BC_SHM_WINDOW_SIZE, destination, length)) return -1;
  u8* out = m_window.data() + (destination - BC_SHM_BOARD_ADDRESS);
  if (inside(BC_FLASH_BOARD_ADDRESS, BC_FLASH_SECTOR_SIZE, source, length)) {
    return m_flash.read(source - BC_FLASH_BOARD_ADDRESS, out, length) ? 1 : -1;
  }
  if (inside(BC_SHM_BOARD_ADDRESS, BC_SHM_WINDOW_SIZE, source, length)) {
    // Source and destination may overlap within the window, which memcpy does not allow.
    std::memmove(out, m_window.data() + (source - BC_SHM_BOARD_ADDRESS), length);
    return 1;
  }
  const u32* words = source == kIdRegister0 ? kIdWords0 : source == kIdRegister1 ? kIdWords1 : nullptr;
  // A register shows two words, so a read from it is limited to 8 bytes.
  if (words != nullptr && length <= 8) {
    std::memcpy(out, words, length);
    return 1;
  }
  return -1;
}

// Writes by the offsets of BC_SYSINFO, so the two must change together; out needs 240 bytes. The
// current firmware goes in host order and the version words big-endian, as bcCmdSysInfoGet
// expects.
void bcEmuBoard::buildSystemInfo(u8* out) const {
  std::memset(out, 0, kSysInfoSize);
  std::memcpy(out + 0x0C, &m_currentFirmware, 4);
  std::memcpy(out + 0x20, m_firmware[0], 4);  // big-endian word: major first
  putBigEndian(out + 0x24, 0x20061115);
  putBigEndian(out + 0x28, 0x00000001);
  std::memcpy(out + 0x40, m_firmware[1], 4);
  putBigEndian(out + 0x44, 0x20070301);
  putBigEndian(out + 0x48, 0x00000002);
  std::memcpy(out + 0x60, m_serialId, 16);
}
