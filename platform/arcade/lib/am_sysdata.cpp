// The platform's system-data records: where each pair lies and what a fresh
// one holds.
#include <arpa/inet.h>

#include <cstring>

#include "platform/arcade/lib/am_backup.h"

namespace {

// Written into the CRC slot of every default image; the CRC replaces it
// when the record is written.
constexpr u32 kDefaultCrcSlot = 0x5555AAAA;
// Added to a primary's start to get its mirror. The highest primary below ends at 384, so
// primaries and mirrors do not overlap.
constexpr u32 kEepromMirror = 512;

// Fills the parts that are the same for the records here; they differ in device, start and size
// alone.
constexpr AM_BACKUP_RECORD amSysDataRecord(const AM_BACKUP_DEVINFO* device, u32 start, u32 size) {
  return {device, start, size, 1, 0, {}};
}

constexpr AM_BACKUP_RECORD amSysDataEeprom(u32 start, u32 size) {
  return amSysDataRecord(&amBackupDevInfo_MbEeprom, start, size);
}

// Wipes the whole image, padding included, so an initializer must call this before it sets its own
// fields. Image can be a record type with a crc member.
template <typename Image>
void amSysDataClear(Image* image) {
  std::memset(image, 0, sizeof *image);
  image->crc = kDefaultCrcSlot;
}

void amSysDataInitNetworkWith(AM_SYSDATA_NETWORK* image, const char* address) {
  if (image == nullptr) return;
  amSysData_InitNetwork(image);
  image->address = inet_addr(address);
  image->netmask = inet_addr("255.255.255.0");
}

}  // namespace

// An EEPROM pair: the primary, and its mirror 512 bytes above.
#define AM_SYSDATA_EEPROM_PAIR(start, size) \
  { amSysDataEeprom(start, size), amSysDataEeprom((start) + kEepromMirror, size) }

// The EEPROM records must not overlap when one is moved or grown. NetworkType fills 160-175, Eth0
// 176-207 and Eth1 208-239, each starting where the one before it ends; Credit, BootIdCrc and
// CardId do the same from 256 to 383.
const AM_BACKUP_RECORD amSysDataRecord_Static[2] = AM_SYSDATA_EEPROM_PAIR(0, 32);
const AM_BACKUP_RECORD amSysDataRecord_NetworkType[2] = AM_SYSDATA_EEPROM_PAIR(160, 16);
const AM_BACKUP_RECORD amSysDataRecord_Eth0[2] = AM_SYSDATA_EEPROM_PAIR(176, 32);
const AM_BACKUP_RECORD amSysDataRecord_Eth1[2] = AM_SYSDATA_EEPROM_PAIR(208, 32);
const AM_BACKUP_RECORD amSysDataRecord_Credit[2] = AM_SYSDATA_EEPROM_PAIR(256, 64);
const AM_BACKUP_RECORD amSysDataRecord_BootIdCrc[2] = AM_SYSDATA_EEPROM_PAIR(320, 48);
const AM_BACKUP_RECORD amSysDataRecord_CardId[2] = AM_SYSDATA_EEPROM_PAIR(368, 16);
// These pairs do not use the EEPROM mirror distance. The copies here are 0x80 apart, which leaves
// 32 bytes between them.
const AM_BACKUP_RECORD amSysDataRecord_Backup[2] = {
    amSysDataRecord(&amBackupDevInfo_BbBuSram, 0x4000, 96),
    amSysDataRecord(&amBackupDevInfo_BbBuSram, 0x4080, 96)};
// 96 is 0x60, so the second copy starts right where the first one ends.
const AM_BACKUP_RECORD amUserDataRecord_Backup[2] = {
    amSysDataRecord(&amBackupDevInfo_BbBuSram, 0x3FF00, 96),
    amSysDataRecord(&amBackupDevInfo_BbBuSram, 0x3FF60, 96)};

namespace {
// Read when amSysData_InitStatic runs, so the region must be set before that; images already
// filled keep their old value.
u8 g_defaultRegion = 0;
}  // namespace

void amSysData_SetDefaultRegion(u8 region) { g_defaultRegion = region; }

u8 amSysData_GetDefaultRegion() { return g_defaultRegion; }

void amSysData_InitStatic(AM_SYSDATA_STATIC* image) {
  if (image == nullptr) return;
  amSysDataClear(image);
  image->region = g_defaultRegion;
  std::memcpy(image->serialId, "AAAA000000000000", sizeof image->serialId);
}

void amSysData_InitNetworkType(AM_SYSDATA_NETWORK_TYPE* image) {
  if (image != nullptr) amSysDataClear(image);
}

// The common base of both interface defaults: everything zero but the flag and the CRC slot.
void amSysData_InitNetwork(AM_SYSDATA_NETWORK* image) {
  if (image == nullptr) return;
  amSysDataClear(image);
  image->flag = 1;
}

void amSysData_InitNetwork0(AM_SYSDATA_NETWORK* image) {
  amSysDataInitNetworkWith(image, "192.168.0.2");
}

void amSysData_InitNetwork1(AM_SYSDATA_NETWORK* image) {
  amSysDataInitNetworkWith(image, "192.168.1.2");
}

// Only config gets values here; the rest of the record stays as the clear left it.
void amSysData_InitCredit(AM_SYSDATA_CREDIT* image) {
  if (image == nullptr) return;
  amSysDataClear(image);
  // The bytes are copied over the structure by position, so a change to the order of its fields
  // needs the same change here. The array takes its size from the structure: fewer than 21 bytes
  // would not compile, and further bytes would be zero.
  static const u8 kConfig[sizeof(AM_CREDIT_CONFIG)] = {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0,
                                                       1,  1, 1, 1, 1, 1, 1, 1, 1, 0};
  std::memcpy(&image->config, kConfig, sizeof kConfig);
}

void amSysData_InitBootIdCrc(AM_SYSDATA_BOOTID_CRC* image) {
  if (image != nullptr) amSysDataClear(image);
}

// The card id is filled with 0xFF bytes, not zeros, which must happen after the clear.
void amSysData_InitCardId(AM_SYSDATA_CARD_ID* image) {
  if (image == nullptr) return;
  amSysDataClear(image);
  std::memset(image->cardId, 0xFF, sizeof image->cardId);
}

void amSysData_InitBackup(AM_SYSDATA_BACKUP* image) {
  if (image == nullptr) return;
  amSysDataClear(image);
  // One coin per credit.
  for (AM_CREDIT_RECORD& record : image->credit) record.coinsPerCredit = 1;
}

// Either pointer may be null when the caller wants one dimension; -1 is for both null. A type
// outside 1-7 takes the first row and still returns 0: type 3 gives 1280 x 1024, type 8 gives 640
// x 480.
int amSysDataGetResolution(int type, u32* width, u32* height) {
  if (width == nullptr && height == nullptr) return -1;
  struct Size {
    u32 width;
    u32 height;
  };
  static const Size kSizes[] = {{640, 480},  {800, 600},  {1024, 768}, {1280, 1024},
                                {800, 480},  {1024, 600}, {1280, 768}, {1360, 768}};
  const Size& size = type >= 1 && type <= 7 ? kSizes[type] : kSizes[0];
  if (width != nullptr) *width = size.width;
  if (height != nullptr) *height = size.height;
  return 0;
}
