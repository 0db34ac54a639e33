// Records that survive a power cycle, in the main board's EEPROM
// (am_eeprom.h) and the base board's battery-backed SRAM (bc_lib.h).
//
// A record is a fixed range of a device. Stored little-endian, with CRC and
// unique id:
//   0    CRC: the reflected CRC-32 (0xEDB88320, start 0xFFFFFFFF, no final
//        inversion) of bytes 4 .. size-1, the id included
//   4    the unique id, NUL-padded to 8 bytes
//   12   the payload
// With the id only, the id starts at 0; with the CRC only, the payload at 4.
// A duplicated record is a pair (primary, mirror) of the same layout; the
// mirror is written first, so a write cut short tears at most one copy, and
// a duplicated read repairs a bad primary from a good mirror.
//
// Codes: -1 .. -9 device failure (a duplicated read does not fall back on
// the mirror for these); -11 null argument; -12 base-board SRAM transfer
// failed; -13 address or length outside the device or not aligned; -14 CRC
// mismatch; -15 unique id mismatch; -16 no device function.
//
// Thread rules: none; all calls come from the main thread.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_credit.h"

extern int amBackupDebugLevel;

struct AM_BACKUP_DEVINFO {
  u32 size;
  u32 alignment;  // a power of two
  int (*read)(u32 address, void* buffer, u32 length);
  int (*write)(const void* buffer, u32 address, u32 length);
  int (*copy)(u32 source, u32 destination, u32 length);
};

extern const AM_BACKUP_DEVINFO amBackupDevInfo_MbEeprom;
extern const AM_BACKUP_DEVINFO amBackupDevInfo_BbBuSram;
extern const AM_BACKUP_DEVINFO amBackupDevInfo_BbEeprom;

// 0, or -12 when the base-board transfer failed.
int amBackupWrapper_BbBuSramRead(u32 address, void* buffer, u32 length);
int amBackupWrapper_BbBuSramWrite(const void* buffer, u32 address, u32 length);

struct AM_BACKUP_RECORD {
  const AM_BACKUP_DEVINFO* device;
  u32 start;
  u32 size;  // header included
  u32 useCrc;
  u32 useUniqueId;
  char uniqueId[8];  // at most 7 characters
};

struct AM_BACKUP_CONTEXT {
  int initialised;
  u32 crcTable[256];
};
extern AM_BACKUP_CONTEXT amBackupContext;

int amBackupInit();
int amBackupExit();
bool amBackupIsValidAddress(const AM_BACKUP_DEVINFO* device, u32 address, u32 length);
int amBackupRead(const AM_BACKUP_DEVINFO* device, u32 address, void* buffer, u32 length);
int amBackupWrite(const AM_BACKUP_DEVINFO* device, const void* buffer, u32 address, u32 length);
int amBackupCopy(const AM_BACKUP_DEVINFO* device, u32 source, u32 destination, u32 length);

// The record's CRC as stored: over bytes 4 .. size-1 of buffer.
u32 amBackupRecordCrc(const u8* buffer, u32 size);
// 0, -14 or -15 for the record's size bytes in buffer.
int amBackupRecordCheckValid(const AM_BACKUP_RECORD* record, const void* buffer);
// Writes the header (id, then CRC) in front of the payload already in buffer.
int amBackupRecordValidate(const AM_BACKUP_RECORD* record, void* buffer);
int amBackupRecordRead(const AM_BACKUP_RECORD* record, void* buffer);
int amBackupRecordWrite(void* buffer, const AM_BACKUP_RECORD* record);
// pair: primary, then mirror. Both bad leaves the mirror's bytes in buffer.
int amBackupRecordReadDup(const AM_BACKUP_RECORD* pair, void* buffer);
// As amBackupRecordReadDup, but an id mismatch on the primary is returned at
// once, without trying the mirror.
int amBackupRecordReadDup_(const AM_BACKUP_RECORD* pair, void* buffer);
// Writes the mirror, then the primary. When the mirror write fails the
// primary is not touched and the mirror's code is returned.
int amBackupRecordWriteDup(void* buffer, const AM_BACKUP_RECORD* pair);
int amBackupRecordCopy(const AM_BACKUP_RECORD* source, const AM_BACKUP_RECORD* destination);
// Copies at most size-1 characters, each one that is not printable as '?',
// and terminates the copy; for diagnostics. Returns buffer.
char* amBackupCopyString(const char* string, char* buffer, size_t size);

// --- system data: duplicated records with CRC and without id
struct AM_SYSDATA_STATIC {
  u32 crc;
  u8 reserved[10];
  u8 region;
  char serialId[16];
  u8 terminator;
};
struct AM_SYSDATA_NETWORK_TYPE {
  u32 crc;
  u8 reserved[12];
};
// Addresses as inet_addr stores them (network byte order).
struct AM_SYSDATA_NETWORK {
  u32 crc;
  u32 reserved;
  u32 flag;  // 1 by default
  u32 address;
  u32 netmask;
  u32 gateway;
  u32 extra[2];
};
struct AM_SYSDATA_CREDIT {
  u32 crc;
  u8 reserved[28];
  AM_CREDIT_CONFIG config;
};
struct AM_SYSDATA_BOOTID_CRC {
  u32 crc;
  u32 reserved;
  u32 checksum[10];
};
struct AM_SYSDATA_CARD_ID {
  u32 crc;
  u32 reserved;
  u8 cardId[8];
};
struct AM_SYSDATA_BACKUP {
  u32 crc;
  u8 reserved[8];
  AM_CREDIT_RECORD credit[4];
  u32 bookkeeping[16];
};
static_assert(sizeof(AM_SYSDATA_STATIC) == 32 && offsetof(AM_SYSDATA_STATIC, region) == 14 &&
              offsetof(AM_SYSDATA_STATIC, serialId) == 15);
static_assert(sizeof(AM_SYSDATA_NETWORK_TYPE) == 16 && sizeof(AM_SYSDATA_NETWORK) == 32 &&
              offsetof(AM_SYSDATA_NETWORK, address) == 12);
static_assert(sizeof(AM_SYSDATA_CREDIT) == 64 && offsetof(AM_SYSDATA_CREDIT, config) == 32);
static_assert(sizeof(AM_SYSDATA_BOOTID_CRC) == 48 && sizeof(AM_SYSDATA_CARD_ID) == 16);
static_assert(sizeof(AM_SYSDATA_BACKUP) == 96 && offsetof(AM_SYSDATA_BACKUP, credit) == 12 &&
              offsetof(AM_SYSDATA_BACKUP, bookkeeping) == 32);

// The pairs (primary, mirror). The EEPROM's mirrors lie 512 bytes above
// their primaries, the SRAM's 128 (0x60 for the second backup copy) above.
// EEPROM 4096-8191 and SRAM 0xC000-0x3FEFF are left for user records.
extern const AM_BACKUP_RECORD amSysDataRecord_Static[2];
extern const AM_BACKUP_RECORD amSysDataRecord_NetworkType[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Eth0[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Eth1[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Credit[2];
extern const AM_BACKUP_RECORD amSysDataRecord_BootIdCrc[2];
extern const AM_BACKUP_RECORD amSysDataRecord_CardId[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Backup[2];
extern const AM_BACKUP_RECORD amUserDataRecord_Backup[2];

// The default images; each sets the CRC slot to 0x5555AAAA and does nothing
// for a null image.
void amSysData_InitStatic(AM_SYSDATA_STATIC* image);
// The region byte the default static image carries (0 until set): the
// emulated cabinet has no factory record, so its run configuration chooses
// the region here. Set before the boards open.
void amSysData_SetDefaultRegion(u8 region);
u8 amSysData_GetDefaultRegion();
void amSysData_InitNetworkType(AM_SYSDATA_NETWORK_TYPE* image);
void amSysData_InitNetwork(AM_SYSDATA_NETWORK* image);
void amSysData_InitNetwork0(AM_SYSDATA_NETWORK* image);
void amSysData_InitNetwork1(AM_SYSDATA_NETWORK* image);
void amSysData_InitCredit(AM_SYSDATA_CREDIT* image);
void amSysData_InitBootIdCrc(AM_SYSDATA_BOOTID_CRC* image);
void amSysData_InitCardId(AM_SYSDATA_CARD_ID* image);
void amSysData_InitBackup(AM_SYSDATA_BACKUP* image);

// The screen size of a resolution type (1-7; anything else 640 x 480).
// -1 when both outputs are null.
int amSysDataGetResolution(int type, u32* width, u32* height);
