// The I2C character device as the EEPROM driver reaches it: open, the
// adapter requests (I2C_FUNCS, I2C_SLAVE, I2C_SMBUS, the buffer flush
// request) and close, with the host calls' results (a descriptor or -1,
// 0 or -1).
//
// Two back-ends: the host's device node, opened only when the back-end
// switch says `real` (on a desktop bus address 0x57 commonly holds a memory
// module's EEPROM, so nothing else may reach it), and the simulated adapter
// with an 8 KiB serial EEPROM at 0x57 (amEmuEeprom), used everywhere else.
#pragma once

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "platform/arcade/lib/nvram_image.h"

// The device node of the main board's bus (under the root prefix).
constexpr const char* AM_I2C_DEVICE_PATH = "/dev/i2c/0";
// The block device buffer flush request, issued on the handle before reads.
constexpr unsigned long AM_I2C_FLUSH_REQUEST = 0x1261;

class amI2c {
 public:
  virtual ~amI2c() = default;
  virtual int open(const char* hostPath) = 0;
  // request is I2C_FUNCS (argument: unsigned long*), I2C_SLAVE (the
  // address), I2C_SMBUS (i2c_smbus_ioctl_data*) or AM_I2C_FLUSH_REQUEST.
  virtual int ioctl(int fd, unsigned long request, unsigned long argument) = 0;
  virtual int close(int fd) = 0;
};

// The bus of the current back-end.
amI2c& amI2cGet();
// The host's device node (for the cabinet; refused on the emulated back-end).
amI2c& amI2cReal();

// The simulated adapter and chip. Its contents are the image file
// "mb_eeprom.bin" (8192 bytes, 0xFF when fresh) in the NVRAM directory,
// opened at open() and closed at close(); every byte or page written is
// synced before the request returns.
//
// The chip: an address pointer that byte reads advance (wrapping at the
// end), 16-byte pages whose writes wrap inside the page, and after each
// write a window on the library clock in which it does not acknowledge.
//
// Thread rules: every call locks; settings are meant for a test's set-up.
class amEmuEeprom : public amI2c {
 public:
  static constexpr u32 kSize = 8192;
  static constexpr u32 kPage = 16;
  static constexpr u16 kAddress = 0x57;
  // Everything the driver asks for, the I2C block read included.
  static constexpr u32 kAllFunctions = 0x20000 | 0x100000 | 0x400000 | 0x8000000 | 0x4000000;

  // The log keeps the latest transactions only: room for a whole-chip read
  // byte by byte with its seeks.
  static constexpr size_t kLogSize = 2 * kSize;

  enum class Op { Seek, ReadByte, WriteByte, WritePage, Flush, NoAck };
  struct Transaction {
    Op op;
    u32 address;  // the chip address the transaction started at
    u32 length;   // bytes written or read
    s64 timeUs;   // library clock
  };

  static amEmuEeprom& instance();

  int open(const char* hostPath) override;
  int ioctl(int fd, unsigned long request, unsigned long argument) override;
  int close(int fd) override;

  // --- settings
  // The descriptor open() hands out (0 included); negative makes open fail.
  void setDescriptor(int fd);
  void setFunctionality(u32 bits);
  // After every write the chip is silent for this long (0 by default).
  void setWriteWindowUs(u32 us);
  // The chip is silent from now for this long.
  void silence(u32 us);
  // The chip stores this many more bytes and then stops acknowledging any
  // transaction, as if power had gone (negative: no limit, the default).
  void setWriteBudget(s64 bytes);
  // Back to the start: defaults, empty log (the image file is kept).
  void reset();

  // --- observation
  // The latest kLogSize transactions, oldest first.
  std::vector<Transaction> log();
  void clearLog();
  bool isOpen();
  // The image as stored, for a test; false when the image cannot be read.
  bool contents(u32 offset, void* buffer, u32 length);

 private:
  amEmuEeprom() { reset(); }
  bool acknowledges(s64 now);
  int smbus(const i2c_smbus_ioctl_data& request, s64 now);
  int store(u32 address, const u8* data, u32 length, s64 now);
  // Appends to the log, dropping its oldest entry when full; lock held.
  void record(const Transaction& transaction);

  std::mutex m_mutex;
  amNvramImage m_image;
  int m_descriptor;
  int m_openFd = -1;
  u32 m_functions;
  u32 m_slave;
  u32 m_windowUs;
  // The silence after a write, [from, until) on the platform clock. A wall
  // clock stepped back before its start ends it: the chip's write cycle is a
  // few milliseconds of real time, not a date.
  s64 m_silentFrom;
  s64 m_silentUntil;
  s64 m_budget;
  u32 m_pointer;
  std::deque<Transaction> m_log;
};
