/*
 * Stores fixed-size records on backup memory devices and detects damage through an optional CRC
 * and id at the front of each record. Device calls pass a range check and then go through the
 * device's function table. Record writes stamp the header into the caller's buffer before storing
 * it, and record reads check it after loading. The duplicate calls work on a pair, primary at
 * index 0 and mirror at index 1, and a read can restore the primary from the mirror.
 */
#include "platform/arcade/lib/am_backup.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/arcade/lib/am_eeprom.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_lib.h"

int amBackupDebugLevel = 0;
AM_BACKUP_CONTEXT amBackupContext = {};

namespace {

constexpr int kNullArgument = -11;
constexpr int kSramFailed = -12;
constexpr int kInvalidAddress = -13;
constexpr int kCrcMismatch = -14;
constexpr int kIdMismatch = -15;
constexpr int kNoFunction = -16;
constexpr u32 kCrcSize = 4;
constexpr u32 kIdSize = 8;

// Codes -1 to -9 count as the device's own errors and stop a duplicate read at once. The codes
// above start at -11, so a failed SRAM transfer (-12) still lets the mirror be tried.
bool amBackupIsDeviceError(int result) { return result <= -1 && result >= -9; }

// The CRC comes first and the id follows it: with both, the id is at offset 4 and the payload at
// 12; with the id alone, they are at 0 and 8.
u32 amBackupHeaderSize(const AM_BACKUP_RECORD& record) {
  return (record.useCrc ? kCrcSize : 0) + (record.useUniqueId ? kIdSize : 0);
}
u32 amBackupIdOffset(const AM_BACKUP_RECORD& record) { return record.useCrc ? kCrcSize : 0; }

// The CRC table: the context's once the library is started; before that a
// table of its own, so a record is never checked against an empty table.
const u32* amBackupCrcTable() {
  if (amBackupContext.initialised) return amBackupContext.crcTable;
  static const struct Table {
    Table() { amCrc32RCreateTable(entries); }
    u32 entries[256];
  } table;
  return table.entries;
}

void amBackupDebug(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void amBackupDebug(int level, const char* format, ...) {
  // A message shows only when the debug level is above its own: 0 silences everything, 1 shows
  // level 0 messages, 2 adds level 1.
  if (amBackupDebugLevel <= level) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// The SRAM takes only word-aligned buffers: a caller's unaligned buffer goes
// through an aligned copy.
template <typename Transfer>
int amBackupSramTransfer(void* buffer, u32 length, bool toSram, Transfer transfer) {
  if (reinterpret_cast<uintptr_t>(buffer) % 4 == 0) return transfer(buffer) < 0 ? kSramFailed : 0;
  // Rounded up to whole words, so 5 bytes get a 2-word buffer.
  std::vector<u32> aligned((length + 3) / 4);
  if (toSram) std::memcpy(aligned.data(), buffer, length);
  // Returning before the copy back leaves an unaligned caller's buffer untouched when a read
  // fails.
  if (transfer(aligned.data()) < 0) return kSramFailed;
  if (!toSram) std::memcpy(buffer, aligned.data(), length);
  return 0;
}

}  // namespace

// --- devices

int amBackupWrapper_BbBuSramRead(u32 address, void* buffer, u32 length) {
  return amBackupSramTransfer(buffer, length, false,
                              [&](void* data) { return bcSramCopyFrom(data, address, length); });
}

int amBackupWrapper_BbBuSramWrite(const void* buffer, u32 address, u32 length) {
  // The cast only satisfies the shared helper, which copies nothing back into the buffer when
  // toSram is true.
  return amBackupSramTransfer(const_cast<void*>(buffer), length, true,
                              [&](void* data) { return bcSramCopyTo(address, data, length); });
}

const AM_BACKUP_DEVINFO amBackupDevInfo_MbEeprom = {8192, 1, amEepromRead, amEepromWrite,
                                                    amEepromCopy};
// With no copy function, amBackupCopy on this device ends in kNoFunction even for valid ranges.
const AM_BACKUP_DEVINFO amBackupDevInfo_BbBuSram = {
    262144, 4, amBackupWrapper_BbBuSramRead, amBackupWrapper_BbBuSramWrite, nullptr};
const AM_BACKUP_DEVINFO amBackupDevInfo_BbEeprom = {8192, 1, nullptr, nullptr, nullptr};

int amBackupInit() {
  amBackupContext = {};
  amCrc32RCreateTable(amBackupContext.crcTable);
  // Set only after the table is filled, because amBackupCrcTable hands out the context's table as
  // soon as this flag is on.
  amBackupContext.initialised = 1;
  return 0;
}

int amBackupExit() {
  amBackupContext = {};
  return 0;
}

bool amBackupIsValidAddress(const AM_BACKUP_DEVINFO* device, u32 address, u32 length) {
  if (device == nullptr || device->alignment == 0) return false;
  // The mask works only for a power-of-two alignment: 4 gives 3, which tests the two low bits.
  const u32 mask = device->alignment - 1;
  // The length is tested first so that size - length cannot wrap. On the 262144-byte SRAM, 512
  // bytes fit up to address 261632; address + length could overflow and let a bad range through.
  return length <= device->size && address <= device->size - length && (address & mask) == 0 &&
         (length & mask) == 0;
}

namespace {

// The checks every device access makes before the device is asked.
template <typename Call>
int amBackupAccess(const char* name, const AM_BACKUP_DEVINFO* device, const void* buffer, u32 address,
                   u32 length, Call call) {
  if (device == nullptr || buffer == nullptr) return kNullArgument;
  if (!amBackupIsValidAddress(device, address, length)) {
    amBackupDebug(0, "%s: invalid address.\n", name);
    return kInvalidAddress;
  }
  return call(*device);
}

}  // namespace

int amBackupRead(const AM_BACKUP_DEVINFO* device, u32 address, void* buffer, u32 length) {
  return amBackupAccess("amBackupRead", device, buffer, address, length, [&](const AM_BACKUP_DEVINFO& d) {
    return d.read != nullptr ? d.read(address, buffer, length) : kNoFunction;
  });
}

int amBackupWrite(const AM_BACKUP_DEVINFO* device, const void* buffer, u32 address, u32 length) {
  return amBackupAccess("amBackupWrite", device, buffer, address, length, [&](const AM_BACKUP_DEVINFO& d) {
    return d.write != nullptr ? d.write(buffer, address, length) : kNoFunction;
  });
}

int amBackupCopy(const AM_BACKUP_DEVINFO* device, u32 source, u32 destination, u32 length) {
  if (device == nullptr) return kNullArgument;
  // Both ranges are checked before the copy function is looked for, so a bad range gives
  // kInvalidAddress on any device.
  if (!amBackupIsValidAddress(device, source, length) ||
      !amBackupIsValidAddress(device, destination, length)) {
    amBackupDebug(0, "amBackupCopy: invalid address.\n");
    return kInvalidAddress;
  }
  if (device->copy == nullptr) return kNoFunction;
  return device->copy(source, destination, length);
}

// --- records

u32 amBackupRecordCrc(const u8* buffer, u32 size) {
  // The CRC leaves out its own 4 bytes but covers the id: a 512-byte record is summed over 508
  // bytes from offset 4. A size of 4 or less has nothing to sum and gives all ones.
  if (size <= kCrcSize) return 0xFFFFFFFFu;
  return amCrc32RGet(amBackupCrcTable(), static_cast<int>(size - kCrcSize), buffer + kCrcSize,
                     0xFFFFFFFFu);
}

int amBackupRecordCheckValid(const AM_BACKUP_RECORD* record, const void* buffer) {
  if (record == nullptr || buffer == nullptr) return kNullArgument;
  // A record smaller than its header would make the checks below read past the buffer.
  if (record->size < amBackupHeaderSize(*record)) return kInvalidAddress;
  const u8* bytes = static_cast<const u8*>(buffer);
  int result = 0;
  if (record->useCrc) {
    u32 stored;
    // Copied bytewise because the caller's buffer may not be word-aligned.
    std::memcpy(&stored, bytes, sizeof stored);
    const u32 computed = amBackupRecordCrc(bytes, record->size);
    if (computed != stored) {
      amBackupDebug(0, "amBackupRecordCheckValid: crc error. NewCrc=%08X OldCrc=%08X\n", computed,
                    stored);
      result = kCrcMismatch;
    }
  }
  if (record->useUniqueId) {
    // The stored id need not be terminated: compare at most its 8 bytes.
    const char* stored = reinterpret_cast<const char*>(bytes + amBackupIdOffset(*record));
    // An id mismatch replaces a CRC mismatch, so a record failing both reports kIdMismatch.
    // amBackupReadDup relies on that code when an id mismatch is final.
    if (std::strncmp(record->uniqueId, stored, kIdSize) != 0) {
      char want[kIdSize + 1];
      char have[kIdSize + 1];
      // The extra zero byte terminates a stored id that fills all 8 bytes.
      char storedId[kIdSize + 1] = {};
      std::memcpy(storedId, stored, kIdSize);
      amBackupCopyString(record->uniqueId, want, sizeof want);
      amBackupCopyString(storedId, have, sizeof have);
      amBackupDebug(0, "amBackupRecordCheckValid: id error. NewId=%s OldId=%s\n", want, have);
      amBackupDebug(1, "  NewId=%s OldId=%s\n", want, have);
      result = kIdMismatch;
    }
  }
  if (result != 0) {
    char id[kIdSize + 1];
    amBackupCopyString(record->useUniqueId ? record->uniqueId : "(none)", id, sizeof id);
    amBackupDebug(1, "  Record = { StartAdr=%08X, Size=%X, bCrc=%c, UniqId=%s }\n", record->start,
                  record->size, record->useCrc ? 'y' : 'n', id);
  }
  return result;
}

int amBackupRecordValidate(const AM_BACKUP_RECORD* record, void* buffer) {
  if (record == nullptr || buffer == nullptr) return kNullArgument;
  if (record->size < amBackupHeaderSize(*record)) return kInvalidAddress;
  u8* bytes = static_cast<u8*>(buffer);
  // The id goes in before the CRC is computed, since the CRC covers it; the other order would make
  // every record with both fail its next check.
  if (record->useUniqueId) {
    u8* id = bytes + amBackupIdOffset(*record);
    std::memset(id, 0, kIdSize);
    // At most 7 characters are stored, so the last byte stays zero. An id of 8 or more characters
    // would not match its own stored copy in the 8-byte comparison, so ids must stay within 7.
    std::memcpy(id, record->uniqueId, strnlen(record->uniqueId, kIdSize - 1));
  }
  if (record->useCrc) {
    const u32 crc = amBackupRecordCrc(bytes, record->size);
    std::memcpy(bytes, &crc, sizeof crc);
  }
  return 0;
}

int amBackupRecordRead(const AM_BACKUP_RECORD* record, void* buffer) {
  if (record == nullptr || buffer == nullptr) return kNullArgument;
  const int result = amBackupRead(record->device, record->start, buffer, record->size);
  // Only negative results are failures; a non-negative device result is dropped and the validity
  // check decides the return value.
  if (result < 0) return result;
  return amBackupRecordCheckValid(record, buffer);
}

int amBackupRecordWrite(void* buffer, const AM_BACKUP_RECORD* record) {
  if (record == nullptr || buffer == nullptr) return kNullArgument;
  // This changes the caller's buffer, which must therefore be writable and leave room for the
  // header at its front.
  int result = amBackupRecordValidate(record, buffer);
  if (result != 0) return result;
  result = amBackupWrite(record->device, buffer, record->start, record->size);
  return result < 0 ? result : 0;
}

namespace {

int amBackupReadDup(const AM_BACKUP_RECORD* pair, void* buffer, bool idMismatchIsFinal) {
  if (pair == nullptr || buffer == nullptr) return kNullArgument;
  int result = amBackupRecordRead(&pair[0], buffer);
  // A good primary ends the read without touching the mirror, and so does a device error.
  if (result == 0 || amBackupIsDeviceError(result)) return result;
  // With the flag set, a foreign id on the primary is the answer, and the mirror is neither read
  // nor written back.
  if (idMismatchIsFinal && result == kIdMismatch) return result;
  result = amBackupRecordRead(&pair[1], buffer);
  // From here the buffer holds valid mirror data, but the result is that of the repair write, so
  // an error can come back with good data in the buffer.
  if (result != 0) return result;
  // The mirror is good: put its bytes back over the primary.
  return amBackupRecordWrite(buffer, &pair[0]);
}

}  // namespace

int amBackupRecordReadDup(const AM_BACKUP_RECORD* pair, void* buffer) {
  return amBackupReadDup(pair, buffer, false);
}

int amBackupRecordReadDup_(const AM_BACKUP_RECORD* pair, void* buffer) {
  return amBackupReadDup(pair, buffer, true);
}

int amBackupRecordWriteDup(void* buffer, const AM_BACKUP_RECORD* pair) {
  if (pair == nullptr || buffer == nullptr) return kNullArgument;
  // Mirror first: a write cut short leaves the primary whole, and the next
  // read finds one good copy either way. A mirror write that fails in any way
  // leaves the primary as it was and returns the mirror's code, so the caller
  // keeps the record to write again rather than holding a single good copy.
  const int result = amBackupRecordWrite(buffer, &pair[1]);
  if (result != 0) return result;
  // The header is stamped again from the primary's own settings, so each copy is valid by its own
  // record description.
  return amBackupRecordWrite(buffer, &pair[0]);
}

int amBackupRecordCopy(const AM_BACKUP_RECORD* source, const AM_BACKUP_RECORD* destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  // A raw copy within the source's device, as long as the destination record. No CRC or id is
  // checked or rebuilt, so the destination receives the source's header as it stands.
  return amBackupCopy(source->device, source->start, destination->start, destination->size);
}

char* amBackupCopyString(const char* string, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  size_t n = 0;
  if (string != nullptr) {
    // One place is kept for the terminator: a 9-byte buffer takes 8 characters and cuts the rest.
    // A null string gives an empty one.
    for (; n + 1 < size && string[n] != '\0'; ++n) {
      // The unsigned value matters because isprint is undefined for negative arguments other than
      // EOF, and damaged ids can hold any byte.
      const unsigned char c = static_cast<unsigned char>(string[n]);
      buffer[n] = std::isprint(c) ? static_cast<char>(c) : '?';
    }
  }
  buffer[n] = '\0';
  return buffer;
}
