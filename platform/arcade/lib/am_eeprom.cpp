/*
 * Reads, writes and copies ranges of a serial EEPROM over one I2C descriptor, which
 * amEepromContext holds together with the settings that steer the transfers. amEepromInit has to
 * run first: it opens the bus, checks the adapter and selects the chip's address. A write is cut
 * into pages or single bytes, and each piece goes through amEepromRetry, which also waits out the
 * write cycle of the piece before. A read seeks once with retries and then takes byte after byte
 * from the chip's own advancing address pointer. All of it ends in amEepromSmbusAccess, the one
 * place where an SMBus request reaches the bus.
 */
#include "platform/arcade/lib/am_eeprom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"

int amEepromDebugLevel = 0;
// The closed state: fd is -1 because 0 is a valid descriptor. Flushing and page writes start
// switched on, the write pause switched off.
AM_EEPROM_CONTEXT amEepromContext = {0, -1, 0, 0, 1, 1};

namespace {

constexpr u16 kSlaveAddress = 0x57;
// A page and the low address byte in front of it travel in one SMBus block, so this must stay at
// 31 or less.
constexpr u32 kPageSize = 16;
// A multiple of the page size, so a copy to a page-aligned destination writes whole pages until
// its last chunk.
constexpr u32 kCopyChunk = 256;
// A chip busy with its write cycle is asked again for this long.
constexpr s32 kRetryWindowUs = 10'000;
// Pause between two tries, so the bus is not flooded while the chip writes.
constexpr u32 kRetryPauseUs = 100;

// The adapter must offer SMBus read byte, write byte data, write word data
// and write I2C block; read I2C block decides whether pages are written.
constexpr u32 kRequiredFunctions = 0x20000 | 0x100000 | 0x400000 | 0x8000000;
constexpr u32 kPageWriteFunction = 0x4000000;

// SMBus size kinds.
constexpr u32 kSizeByte = 1;
constexpr u32 kSizeByteData = 2;
constexpr u32 kSizeWordData = 3;
constexpr u32 kSizeBlockData = 5;
// The Linux header names this number I2C_SMBUS_I2C_BLOCK_BROKEN; amEmuEeprom handles it like
// I2C_SMBUS_I2C_BLOCK_DATA.
constexpr u32 kSizeI2cBlock = 6;

// A 16-bit address is sent as two bytes, 0x1A35 as 0x1A and 0x35. Bits above the sixteenth are
// dropped.
u8 high(u32 address) { return static_cast<u8>(address >> 8); }
u8 low(u32 address) { return static_cast<u8>(address); }

// Runs a transaction until the chip takes it: retried for the retry window
// on the library clock, then tried once more.
template <typename Transaction>
bool amEepromRetry(Transaction transaction) {
  timeval first;
  amTimerGet(&first);
  for (;;) {
    if (transaction() == 0) return true;
    timeval now;
    amTimerGet(&now);
    // The time is checked after a failed try, so the transaction runs at least twice before
    // failure is reported, even if the first try used up the window.
    if (amTimerDiffUsec(&first, &now) >= kRetryWindowUs) break;
    amClockGet()->wait(kRetryPauseUs, false);
  }
  return transaction() == 0;
}

// A setting of zero or below means no pause; the next transaction's retries then cover the write
// cycle.
void amEepromSleepAfterWrite() {
  if (amEepromContext.sleepAfterWrite > 0) {
    amClockGet()->wait(static_cast<u32>(amEepromContext.sleepAfterWrite), false);
  }
}

}  // namespace

// --- SMBus

int amEepromSmbusAccess(int fd, u8 readWrite, u8 command, u32 sizeKind, void* data) {
  // The request holds only a pointer to data, so a read fills the caller's union in place.
  i2c_smbus_ioctl_data request{readWrite, command, sizeKind, static_cast<i2c_smbus_data*>(data)};
  return amI2cGet().ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)) < 0 ? -6 : 0;
}

namespace {

// One SMBus transfer of a byte or a word, in the union member it travels in.
template <typename T>
int amEepromReadData(int fd, u8 command, u32 sizeKind, T i2c_smbus_data::*field, T* value) {
  i2c_smbus_data data{};
  // On failure *value keeps what it held before.
  if (amEepromSmbusAccess(fd, I2C_SMBUS_READ, command, sizeKind, &data) != 0) return -6;
  *value = data.*field;
  return 0;
}

// The member pointer selects byte or word in the union, so T, field and sizeKind have to agree.
template <typename T>
int amEepromWriteData(int fd, u8 command, u32 sizeKind, T i2c_smbus_data::*field, T value) {
  i2c_smbus_data data{};
  data.*field = value;
  return amEepromSmbusAccess(fd, I2C_SMBUS_WRITE, command, sizeKind, &data);
}

}  // namespace

int amEepromReadByte(int fd, u8* value) {
  return amEepromReadData(fd, 0, kSizeByte, &i2c_smbus_data::byte, value);
}

// SMBus sends a lone byte in the command position, so the value goes in as the command and there
// is no data.
int amEepromWriteByte(int fd, u8 value) {
  return amEepromSmbusAccess(fd, I2C_SMBUS_WRITE, value, kSizeByte, nullptr);
}

int amEepromReadByteData(int fd, u8 command, u8* value) {
  return amEepromReadData(fd, command, kSizeByteData, &i2c_smbus_data::byte, value);
}

int amEepromWriteByteData(int fd, u8 command, u8 value) {
  return amEepromWriteData(fd, command, kSizeByteData, &i2c_smbus_data::byte, value);
}

int amEepromReadWordData(int fd, u8 command, u16* value) {
  return amEepromReadData(fd, command, kSizeWordData, &i2c_smbus_data::word, value);
}

int amEepromWriteWordData(int fd, u8 command, u16 value) {
  return amEepromWriteData(fd, command, kSizeWordData, &i2c_smbus_data::word, value);
}

namespace {

// Returns the number of bytes copied, or -6. block[0] carries the wanted length out and the actual
// count back. values needs room for the returned count, up to 32, even if length is smaller.
int amEepromReadBlock(int fd, u8 command, u32 sizeKind, u8 length, u8* values) {
  i2c_smbus_data data{};
  data.block[0] = std::min<u8>(length, I2C_SMBUS_BLOCK_MAX);
  if (amEepromSmbusAccess(fd, I2C_SMBUS_READ, command, sizeKind, &data) != 0) return -6;
  // Clamped again because the transfer may have changed block[0], and the copy must stay inside
  // the union's block.
  const u8 count = std::min<u8>(data.block[0], I2C_SMBUS_BLOCK_MAX);
  std::memcpy(values, data.block + 1, count);
  return count;
}

// A length above 32 is cut to 32 without an error, and success returns 0, not the count.
int amEepromWriteBlock(int fd, u8 command, u32 sizeKind, u8 length, const u8* values) {
  i2c_smbus_data data{};
  length = std::min<u8>(length, I2C_SMBUS_BLOCK_MAX);
  data.block[0] = length;
  std::memcpy(data.block + 1, values, length);
  return amEepromSmbusAccess(fd, I2C_SMBUS_WRITE, command, sizeKind, &data);
}

}  // namespace

int amEepromReadBlockData(int fd, u8 command, u8* values) {
  return amEepromReadBlock(fd, command, kSizeBlockData, I2C_SMBUS_BLOCK_MAX, values);
}

int amEepromWriteBlockData(int fd, u8 command, u8 length, const u8* values) {
  return amEepromWriteBlock(fd, command, kSizeBlockData, length, values);
}

int amEepromReadI2cBlock(int fd, u8 command, u8 length, u8* values) {
  return amEepromReadBlock(fd, command, kSizeI2cBlock, length, values);
}

// The page write uses this kind because an SMBus block write puts its count byte on the wire,
// where the EEPROM would take it for the low address byte.
int amEepromWriteI2cBlock(int fd, u8 command, u8 length, const u8* values) {
  return amEepromWriteBlock(fd, command, kSizeI2cBlock, length, values);
}

// --- M24Cxx

int amEepromM24CxxSetCurrentAddress(int fd, u32 address) {
  // The high byte goes as the command and the low byte as the data. The chip receives an address
  // with no value after it, so its pointer moves and nothing is stored.
  if (amEepromRetry([&] { return amEepromWriteByteData(fd, high(address), low(address)); })) return 0;
  amDebugPrint(amEepromDebugLevel, "amEepromM24CxxSetCurrentAddress: error. (adr=%04X)\n", address);
  return -3;
}

// The chip supplies the address from its pointer and advances it, so the message below has none to
// print. There is no retry here: the seek before it has already waited for the chip.
int amEepromM24CxxReadCurrentAddress(int fd, u8* value) {
  if (amEepromReadByte(fd, value) == 0) return 0;
  amDebugPrint(amEepromDebugLevel, "amEepromM24CxxReadCurrentAddress: read error 2. (adr=?\?\?)\n");
  return -4;
}

int amEepromM24CxxReadRandomAddress(int fd, u32 address, u8* value) {
  int result = amEepromM24CxxSetCurrentAddress(fd, address);
  if (result != 0) return result;
  return amEepromM24CxxReadCurrentAddress(fd, value);
}

// For address 0x0123 and value 0xAB the command is 0x01 and the word 0xAB23, which puts 0x01,
// 0x23, 0xAB on the wire.
int amEepromM24CxxWriteByte(int fd, u32 address, u8 value) {
  // The word goes out low byte first: the address low byte, then the value.
  const u16 word = static_cast<u16>(value * 256 + low(address));
  if (!amEepromRetry([&] { return amEepromWriteWordData(fd, high(address), word); })) {
    amDebugPrint(amEepromDebugLevel, "amEepromM24CxxWriteByte: write error. (adr=%04X)\n", address);
    return -5;
  }
  amEepromSleepAfterWrite();
  return 0;
}

// Stops at the first failure; the bytes before it stay written.
int amEepromM24CxxWriteBytes(int fd, u32 address, u32 length, const u8* data) {
  for (u32 i = 0; i < length; ++i) {
    int result = amEepromM24CxxWriteByte(fd, address + i, data[i]);
    if (result != 0) {
      amDebugPrint(amEepromDebugLevel, "amEepromM24CxxWriteBytes: write error. (adr=%04X)\n",
                   address + i);
      return result;
    }
  }
  return 0;
}

// The range must not cross a page end, because the chip wraps to the start of the same page and
// overwrites it. amEepromM24CxxWritePages cuts ranges to fit.
int amEepromM24CxxWritePage(int fd, u32 address, u32 length, const u8* data) {
  if (length > kPageSize) return -1;
  u8 block[kPageSize + 1];
  block[0] = low(address);
  std::memcpy(block + 1, data, length);
  // The low address byte counts as block data, so a full page of 16 bytes is sent as 17.
  const u8 count = static_cast<u8>(length + 1);
  if (!amEepromRetry([&] { return amEepromWriteI2cBlock(fd, high(address), count, block); })) {
    amDebugPrint(amEepromDebugLevel, "amEepromM24CxxWritePage: write error. (adr=%04X)\n", address);
    return -5;
  }
  amEepromSleepAfterWrite();
  return 0;
}

int amEepromM24CxxWritePages(int fd, u32 address, u32 length, const u8* data) {
  for (u32 done = 0; done < length;) {
    // The first chunk runs to the page end and later ones start on a page. For address 0x1A and
    // length 20, the chunks are 6 bytes at 0x1A and 14 at 0x20.
    const u32 chunk = std::min(kPageSize - (address + done) % kPageSize, length - done);
    int result = amEepromM24CxxWritePage(fd, address + done, chunk, data + done);
    if (result != 0) {
      amDebugPrint(amEepromDebugLevel, "amEepromM24CxxWritePages: write error. (adr=%04X)\n",
                   address + done);
      return result;
    }
    done += chunk;
  }
  return 0;
}

// --- device

int amEepromInit() {
  // A second start must not strand the handle of the first.
  if (amEepromContext.fd >= 0) amI2cGet().close(amEepromContext.fd);
  // Settings made earlier through amEepromSetWorkaround are lost here. The context stays closed if
  // a step below fails.
  amEepromContext = {0, -1, 0, 0, 1, 1};
  amI2c& bus = amI2cGet();
  // Descriptor 0 is a valid descriptor: standard input may be closed in a
  // daemonised run. Only a negative result is a failure.
  const int fd = bus.open(amBackendPath(AM_I2C_DEVICE_PATH).c_str());
  if (fd < 0) {
    amDebugPrint(amEepromDebugLevel, "amEepromInit: open failed.\n");
    return -1;
  }
  unsigned long functions = 0;
  if (bus.ioctl(fd, I2C_FUNCS, reinterpret_cast<unsigned long>(&functions)) < 0) {
    amDebugPrint(amEepromDebugLevel, "amEepromInit: ioctl(func) failed.\n");
    bus.close(fd);
    return -2;
  }
  if ((functions & kRequiredFunctions) != kRequiredFunctions) {
    bus.close(fd);
    return -2;
  }
  // Binds the chip address to the descriptor; the SMBus requests themselves carry no address.
  if (bus.ioctl(fd, I2C_SLAVE, kSlaveAddress) < 0) {
    amDebugPrint(amEepromDebugLevel, "amEepromInit: ioctl(port) failed.\n");
    bus.close(fd);
    return -2;
  }
  // Stored only after the checks have passed, so every failure path closes its own descriptor and
  // leaves fd at -1.
  amEepromContext.fd = fd;
  amEepromContext.functions = static_cast<u32>(functions);
  amEepromContext.initialised = 1;
  amEepromContext.pageWrite = (functions & kPageWriteFunction) != 0 ? 1 : 0;
  return 0;
}

int amEepromExit() {
  if (amEepromContext.fd >= 0) amI2cGet().close(amEepromContext.fd);
  amEepromContext = {};
  // Clearing the context sets fd to 0, a valid descriptor, which the next amEepromInit or
  // amEepromExit would close.
  amEepromContext.fd = -1;
  return 0;
}

// A zero length succeeds even with a null buffer. After a failed byte the buffer holds the bytes
// read before it.
int amEepromRead(u32 address, void* buffer, u32 length) {
  if (length == 0) return 0;
  if (buffer == nullptr) {
    amDebugPrint(amEepromDebugLevel, "amEepromRead: argument error.\n");
    return -1;
  }
  const int fd = amEepromContext.fd;
  int result = amEepromM24CxxSetCurrentAddress(fd, address);
  if (result != 0) {
    amDebugPrint(amEepromDebugLevel, "amEepromRead: seek error. (adr=%04X)\n", address);
    return result;
  }
  u8* bytes = static_cast<u8*>(buffer);
  for (u32 i = 0; i < length; ++i) {
    // The flush is sent before each byte and its result is ignored, so an adapter that rejects the
    // request does not stop the read.
    if (amEepromContext.flushBeforeRead) amI2cGet().ioctl(fd, AM_I2C_FLUSH_REQUEST, 0);
    if (amEepromM24CxxReadCurrentAddress(fd, bytes + i) != 0) {
      amDebugPrint(amEepromDebugLevel, "amEepromRead: read error. (adr=%04X)\n", address + i);
      return -4;
    }
  }
  return 0;
}

// Unlike amEepromRead, a null buffer is an error even for a zero length.
int amEepromWrite(const void* buffer, u32 address, u32 length) {
  if (buffer == nullptr) {
    amDebugPrint(amEepromDebugLevel, "amEepromWrite: argument error.\n");
    return -1;
  }
  const u8* bytes = static_cast<const u8*>(buffer);
  if (amEepromContext.pageWrite) {
    return amEepromM24CxxWritePages(amEepromContext.fd, address, length, bytes);
  }
  return amEepromM24CxxWriteBytes(amEepromContext.fd, address, length, bytes);
}

// Chunks go upward, each read in full before it is written, so a destination below the source may
// overlap it. A failure leaves the earlier chunks copied.
int amEepromCopy(u32 source, u32 destination, u32 length) {
  u8 chunk[kCopyChunk];
  for (u32 done = 0; done < length;) {
    const u32 n = std::min(kCopyChunk, length - done);
    int result = amEepromRead(source + done, chunk, n);
    if (result != 0) return result;
    result = amEepromWrite(chunk, destination + done, n);
    if (result != 0) return result;
    done += n;
  }
  return 0;
}

// Call it after amEepromInit, which puts the defaults back and sets pageWrite from the adapter's
// bits. The sleep value is kept as given; the two switches become 0 or 1.
void amEepromSetWorkaround(const char* keyword, int value) {
  if (keyword != nullptr && std::strcmp(keyword, "i2csleep") == 0) {
    amEepromContext.sleepAfterWrite = value;
  } else if (keyword != nullptr && std::strcmp(keyword, "enableflush") == 0) {
    amEepromContext.flushBeforeRead = value != 0 ? 1 : 0;
  } else if (keyword != nullptr && std::strcmp(keyword, "enablepagewrite") == 0) {
    amEepromContext.pageWrite = value != 0 ? 1 : 0;
  } else {
    std::fprintf(stderr, "amEepromSetWorkaround: Invalid workaround keyword, %s.\n",
                 keyword != nullptr ? keyword : "(null)");
  }
}
