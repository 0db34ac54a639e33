// The main board's 8 KiB serial EEPROM (16-bit byte addresses, 16-byte
// write pages, I2C address 0x57) through the I2C device with SMBus
// transactions (am_i2c.h). It is the device behind the backup layer's
// main-board EEPROM records (am_backup.h).
//
// Codes: -1 argument error or open failure; -2 adapter unusable; -3 address
// not accepted within the retry time; -4 byte read failed; -5 byte or page
// write failed within the retry time; -6 a single SMBus transaction failed.
// A chip that does not acknowledge is retried for 10 ms on the library
// clock (am_clock.h), then tried once more.
//
// Thread rules: none; one caller thread (the main thread) at a time.
#pragma once

#include "base/platform/Types.h"

extern int amEepromDebugLevel;

struct AM_EEPROM_CONTEXT {
  int initialised;
  int fd;                // -1 when closed
  u32 functions;         // the adapter's functionality bits
  int sleepAfterWrite;   // microseconds ("i2csleep")
  int flushBeforeRead;   // "enableflush"
  int pageWrite;         // "enablepagewrite"
};
extern AM_EEPROM_CONTEXT amEepromContext;

int amEepromInit();
int amEepromExit();
int amEepromRead(u32 address, void* buffer, u32 length);
int amEepromWrite(const void* buffer, u32 address, u32 length);
int amEepromCopy(u32 source, u32 destination, u32 length);
// "i2csleep", "enableflush" or "enablepagewrite"; any other keyword is
// reported on standard error and changes nothing.
void amEepromSetWorkaround(const char* keyword, int value);

// --- SMBus transfers: 0 (the block reads: the byte count) or -6.
int amEepromSmbusAccess(int fd, u8 readWrite, u8 command, u32 sizeKind, void* data);
int amEepromReadByte(int fd, u8* value);
int amEepromWriteByte(int fd, u8 value);
int amEepromReadByteData(int fd, u8 command, u8* value);
int amEepromWriteByteData(int fd, u8 command, u8 value);
int amEepromReadWordData(int fd, u8 command, u16* value);
int amEepromWriteWordData(int fd, u8 command, u16 value);
// values holds up to 32 bytes.
int amEepromReadBlockData(int fd, u8 command, u8* values);
int amEepromWriteBlockData(int fd, u8 command, u8 length, const u8* values);
int amEepromReadI2cBlock(int fd, u8 command, u8 length, u8* values);
int amEepromWriteI2cBlock(int fd, u8 command, u8 length, const u8* values);

// --- the M24Cxx protocol on top of them
int amEepromM24CxxSetCurrentAddress(int fd, u32 address);
int amEepromM24CxxReadCurrentAddress(int fd, u8* value);
int amEepromM24CxxReadRandomAddress(int fd, u32 address, u8* value);
int amEepromM24CxxWriteByte(int fd, u32 address, u8 value);
int amEepromM24CxxWriteBytes(int fd, u32 address, u32 length, const u8* data);
// length at most 16, inside one page.
int amEepromM24CxxWritePage(int fd, u32 address, u32 length, const u8* data);
int amEepromM24CxxWritePages(int fd, u32 address, u32 length, const u8* data);
