// The base board's driver node, as the `bc` layer sees it: requests with a
// word or a pointer argument, reads and writes of the shared window at the
// position last set, and a wait for an acknowledgement to become readable.
//
// Two back-ends: the real node "/dev/tfb" (under the root prefix), opened
// only when the back-end switch says `real`, and the in-process emulated
// board (bc_emu.h), used everywhere else.
//
// Error returns follow the host calls: request, read and write give -1 on
// failure.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "base/platform/Types.h"

// Driver requests. The driver version (first row) answers on every version;
// the others are listed with the versions that have them.
enum : u32 {
  BC_IOCTL_GET_DRIVER_VERSION = 0x8004BC02,  // 4 bytes out
  BC_IOCTL_SEND_COMMAND = 0xC020BC06,        // 0.15+: BC_CMD in, word 0 out
  BC_IOCTL_POLL_ACK = 0xC020BC07,            // 0.15+: word 0 in = id, BC_ACK out
  BC_IOCTL_SHM_ALLOC = 0xBC0A,               // 1.00+: u32 size in, offset out
  BC_IOCTL_SHM_FREE = 0xBC0B,                // 1.00+: u32 offset
  BC_IOCTL_RESET_COMMAND_AREA = 0x300,       // before 1.00, at start
  BC_IOCTL_HOST_AREA_STATE = 0x101,          // before 0.15: s32 out, negative while busy
  BC_IOCTL_WRITE_HOST_COMMAND = 0x100,       // before 0.15: BC_CMD in
  BC_IOCTL_READ_TARGET_COMMAND = 0x201,      // before 0.15: BC_ACK out
  BC_IOCTL_SET_SHM_POSITION = 0x400,         // offset by value
  BC_IOCTL_SRAM_WRITE = 0x600,               // BC_SRAM_WRITE_REQ
  BC_IOCTL_SRAM_READ = 0x601,                // BC_SRAM_READ_REQ
};

// Command record: word 0 the command code (on the old interface bit 31 and
// the id in bits 24-30 are added), words 1-7 the arguments.
struct BC_CMD {
  u32 word[8];
};
// Acknowledge record: word 0 the id (bit 31 set when complete), word 1 the
// result (> 0 success), words 2-7 the result values.
struct BC_ACK {
  u32 word[8];
};
static_assert(sizeof(BC_CMD) == 32 && sizeof(BC_ACK) == 32);

struct BC_SRAM_WRITE_REQ {
  u32 sramOffset;
  const void* buffer;
  u32 length;
};
struct BC_SRAM_READ_REQ {
  void* buffer;
  u32 sramOffset;
  u32 length;
};

// Sizes of the board's memories.
constexpr u32 BC_SHM_WINDOW_SIZE = 0x80000;
constexpr u32 BC_SRAM_SIZE = 262144;
constexpr u32 BC_FLASH_SECTOR_SIZE = 0x10000;
// Where the board's own processor sees the shared window and the flash
// sector, and the flash offset the sector is written back to.
constexpr u32 BC_SHM_BOARD_ADDRESS = 0xF00000;
constexpr u32 BC_FLASH_BOARD_ADDRESS = 0xFFFF0000;
constexpr u32 BC_FLASH_WRITE_OFFSET = 0x3F0000;

class bcDriver {
 public:
  virtual ~bcDriver() = default;
  // Like ioctl: >= 0 success, -1 failure. The argument is a word or a
  // pointer, as the request's row says.
  virtual int request(u32 code, uintptr_t argument) = 0;
  // Move bytes of the shared window at the position last set; the position
  // advances.
  virtual ssize_t read(void* buffer, size_t length) = 0;
  virtual ssize_t write(const void* buffer, size_t length) = 0;
  // 1 when an acknowledgement can be read within us microseconds, 0 when
  // not, -1 on failure.
  virtual int waitReadable(u32 us) = 0;
};

// Opens the node of the current back-end. Null, with the reason reported,
// when it cannot be opened.
std::unique_ptr<bcDriver> bcDriverOpen();

// The real node. Refuses (null, reported) unless the back-end is `real`.
std::unique_ptr<bcDriver> bcDriverOpenReal();
