// The emulated base board, answering the `bc` layer at the driver-request
// level: driver version, commands and acknowledgements on both interfaces,
// the 512 KiB shared window with its allocator, the SRAM and the flash
// configuration sector (image files in the NVRAM directory), the system
// information record, the JVS commands handed to a pluggable bus, and
// success for the EEPROM, log, test, cheat and debug commands.
//
// Every request is logged (the last kRequestLogSize entries, so a board that
// runs for days keeps its memory; a run of acknowledgement polls is one entry).
//
// Failures can be injected: a refused request, a command that never
// completes, an SRAM transfer error, a busy host command area.
//
// Thread rules: the board locks itself, so the `bc` layer's three locks may
// be held by different threads at once. Settings are meant for start-up or a
// test's set-up. The JVS bus is called with the board locked and must not
// call back into the board.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/bc_shm_list.h"
#include "platform/arcade/lib/nvram_image.h"

// The JVS bus behind the base board (the simulated I/O nodes).
class bcEmuJvsBus {
 public:
  virtual ~bcEmuJvsBus() = default;
  // The sense line: 1 every node addressed, 2 no node, 3 a node without an
  // address.
  virtual int sense() = 0;
  // One request frame out, its reply frame back into reply (at most capacity
  // bytes). Returns the reply's length, or a negative value when nothing
  // answered.
  virtual int update(const u8* request, u32 length, u8* reply, u32 capacity) = 0;
  // Extra polls before the transfer that update just answered completes.
  virtual u32 replyDelay() { return 0; }
};

// One request the board received: the request code and, for commands, the
// command code, for SRAM transfers the length. Polls for an acknowledgement
// that follow each other are one entry, `times` the polls.
struct bcEmuRequest {
  u32 request;
  u32 detail;
  u32 times = 1;
};

class bcEmuBoard {
 public:
  bcEmuBoard();
  ~bcEmuBoard();
  bcEmuBoard(const bcEmuBoard&) = delete;
  bcEmuBoard& operator=(const bcEmuBoard&) = delete;

  // The board the `bc` layer opens on the emulated back-end.
  static bcEmuBoard& instance();

  // --- settings (take effect for the following requests / the next open)
  // Driver version as one word: major in bits 24-31, minor in bits 16-23;
  // 0 reports four zero bytes.
  void setDriverVersion(u32 version);
  // Empty: the NVRAM directory of the back-end settings at open.
  void setNvramDir(const std::string& directory);
  // The system-information record's serial id (16 characters), the two
  // firmware versions (major first) and the selector of the current one.
  void setSystemInfo(const char* serialId, const u8 firmware0[4], const u8 firmware1[4],
                     u32 current);
  void setJvsBus(bcEmuJvsBus* bus);
  // Commands complete after this many polls of their acknowledgement.
  void setAckDelay(u32 polls);
  void setRefusedRequest(u32 request, bool refused);
  // Commands with this code are accepted and never complete (0: none).
  void setNeverComplete(u32 commandCode);
  void setSramError(bool failing);
  void setHostAreaBusy(bool busy);
  // Every setting back to its default (driver 1.00, nothing injected, no
  // bus); the request log is cleared.
  void reset();

  // --- observation
  static constexpr size_t kRequestLogSize = 4096;
  // The last kRequestLogSize requests, oldest first.
  std::vector<bcEmuRequest> requests() const;
  void clearRequests();
  u32 readableWaits() const;
  bool isOpen() const;

  // --- the node: opens the NVRAM images (created on first use and locked).
  // Null, reported, when the board is already open or an image is refused.
  std::unique_ptr<bcDriver> open();

  // Direct access to the memories of an open board (nothing is logged).
  bool sramRead(u32 offset, void* buffer, u32 length) const;
  bool flashRead(u32 offset, void* buffer, u32 length) const;
  bool flashWrite(u32 offset, const void* buffer, u32 length);

 private:
  class Node;
  struct Pending {
    BC_ACK ack;
    u32 pollsLeft;
    bool never;
  };

  void close();
  void log(u32 request, u32 detail);
  int request(Node& node, u32 code, uintptr_t argument);
  ssize_t moveWindow(Node& node, void* buffer, size_t length, bool toWindow);
  int waitReadable();
  Pending run(const BC_CMD& command, u32 code);
  s32 execute(u32 code, const u32* args, u32* values);
  s32 memCopy(u32 destination, u32 source, u32 length);
  void buildSystemInfo(u8* out) const;

  mutable std::mutex m_mutex;
  // settings
  u32 m_driverVersion;
  std::string m_nvramDir;
  char m_serialId[16];
  u8 m_firmware[2][4];
  u32 m_currentFirmware;
  bcEmuJvsBus* m_jvs;
  u32 m_ackDelay;
  std::set<u32> m_refused;
  u32 m_neverComplete;
  bool m_sramError;
  bool m_hostAreaBusy;
  // state of the open board
  bool m_open = false;
  amNvramImage m_sram;
  amNvramImage m_flash;
  std::vector<u8> m_window;
  std::unique_ptr<bcShmBlockList> m_alloc;
  std::map<u32, Pending> m_pending;  // 0.15 interface, by id
  std::vector<Pending> m_targets;    // old interface, in arrival order
  u32 m_nextId = 1;
  std::deque<bcEmuRequest> m_log;
  u32 m_readableWaits = 0;
};
