/*
 * Hands out regions of two backup memories, EEPROM and SRAM, to callers that keep the live data in
 * their own buffers. Both memories run through the same helpers, which take a Memory description
 * and pass region data through one staging buffer per memory. An init call books a region and
 * reads it, and the id it gives then serves the update call that writes the buffer back. The
 * tables exist between initialize and terminate, and initialize copies the start-up results of
 * _sArcadeManager, so the manager must have started first.
 */
#include <cstdlib>
#include <cstring>

#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/manager/ArcadeManager.h"

namespace arcade {

bool _sArcadeBackup::_isUseEEPROM_CRC = true;
bool _sArcadeBackup::_isUseEEPROM_UniqId = false;
bool _sArcadeBackup::_isUseBuSRAM_CRC = true;
bool _sArcadeBackup::_isUseBuSRAM_UniqId = false;
char _sArcadeBackup::_strUniqId[8] = {};
bool _sArcadeBackup::_isValidArcadeBackup = false;
// These counts are the lengths of the two tables below. resetTable walks by them, so a count and
// its table have to change together.
u32 _sArcadeBackup::_nEEPROM_RegionNum = 0;
u32 _sArcadeBackup::_nBuSRAM_RegionNum = 0;
ArcadeUserRegion* _sArcadeBackup::amUserDataRecord_EEPROM = nullptr;
ArcadeUserRegion* _sArcadeBackup::amUserDataRecord_BuSRAM = nullptr;
alignas(4) u8 _sArcadeBackup::amUserDataTemp_EEPROM[kEepromTempSize];
alignas(4) u8 _sArcadeBackup::amUserDataTemp_BuSRAM[kSramTempSize];

namespace {

// Covers missing tables, a full table, a region that does not fit and a memory that did not start.
constexpr int kUnusable = -12;
constexpr int kBadArgument = -11;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
u32 roundUp4(u32 value) { return (value + 3u) & ~3u; }

void resetTable(ArcadeUserRegion* table, u32 count, const AM_BACKUP_DEVINFO* device) {
  for (u32 i = 0; i < count; ++i) {
    table[i] = ArcadeUserRegion{};
    table[i].primary.device = device;
    table[i].primary.useCrc = 1;
    table[i].mirror = table[i].primary;
  }
}

// The first unused entry, or count.
u32 firstUnused(const ArcadeUserRegion* table, u32 count) {
  // Entries are taken from the front and given back only all together by resetTable, so this index
  // is also the number of regions in use.
  u32 i = 0;
  while (i < count && table[i].inUse) ++i;
  return i;
}

// A snapshot of one memory's settings, built anew for each call so that it carries the current
// flags. The table and staging pointers lead to the shared statics, so two calls on the same
// memory must not run at once.
struct Memory {
  ArcadeUserRegion* table;
  u32 count;
  const AM_BACKUP_DEVINFO* device;
  u32 userStart;
  u32 userEnd;
  u8* staging;
  u32 stagingSize;
  bool useCrc;
  bool useId;
  bool sram;
};

Memory eeprom() {
  return {_sArcadeBackup::amUserDataRecord_EEPROM, _sArcadeBackup::_nEEPROM_RegionNum,
          &amBackupDevInfo_MbEeprom, _sArcadeBackup::kEepromUserStart,
          _sArcadeBackup::kEepromEnd, _sArcadeBackup::amUserDataTemp_EEPROM,
          _sArcadeBackup::kEepromTempSize, _sArcadeBackup::_isUseEEPROM_CRC,
          _sArcadeBackup::_isUseEEPROM_UniqId, false};
}
Memory sram() {
  return {_sArcadeBackup::amUserDataRecord_BuSRAM, _sArcadeBackup::_nBuSRAM_RegionNum,
          &amBackupDevInfo_BbBuSram, _sArcadeBackup::kSramUserStart,
          _sArcadeBackup::kSramUserEnd, _sArcadeBackup::amUserDataTemp_BuSRAM,
          _sArcadeBackup::kSramTempSize, _sArcadeBackup::_isUseBuSRAM_CRC,
          _sArcadeBackup::_isUseBuSRAM_UniqId, true};
}

// Books the next free entry, places the region behind the previous one and fills the caller's
// buffer from the device. The buffer pointer is kept for updateUser, so the buffer must outlive
// the region.
int initUser(const Memory& m, int* id, u32 offset, u32 length, void* data, bool duplicated) {
  if (id != nullptr) *id = -1;
  if (m.table == nullptr || data == nullptr) return kUnusable;
  const u32 i = firstUnused(m.table, m.count);
  if (i >= m.count) return kUnusable;
  const u32 header = _sArcadeBackup::getUserDataOffset(m.useCrc, m.useId);
  // With the CRC on and the id off the header is 4 bytes, so 10 bytes of data take 14 in the
  // EEPROM and 4 + 12 = 16 in the SRAM.
  const u32 size = m.sram ? header + roundUp4(length) : header + length;
  u32 start = m.userStart;
  // An unduplicated region has a mirror equal to its primary, so the mirror's end is the end of
  // the region in both cases. With size 20 the next region starts 20 bytes on, or 40 after a
  // duplicated one.
  if (i > 0) start = m.table[i - 1].mirror.start + m.table[i - 1].mirror.size;
  const u32 wanted = m.sram ? m.userStart + roundUp4(offset) : m.userStart + offset;
  // An offset can leave a gap but cannot reach back: a wanted place before the end of the previous
  // region is ignored, and the region follows directly behind it.
  if (wanted >= start) start = wanted;
  // A region beyond the user area or the staging buffer is refused before
  // it can reach a device or overrun the buffer.
  const u32 total = duplicated ? 2 * size : size;
  if (size > m.stagingSize || start > m.userEnd || total > m.userEnd - start) return kUnusable;

  ArcadeUserRegion& region = m.table[i];
  region.inUse = true;
  region.duplicated = duplicated;
  region.length = length;
  region.data = data;
  region.headerLength = header;
  region.primary = AM_BACKUP_RECORD{m.device, start, size, m.useCrc ? 1u : 0u,
                                    m.useId ? 1u : 0u, {}};
  // The id is copied at booking time, so setUniqId has to come before the regions that are to
  // carry it.
  std::memcpy(region.primary.uniqueId, _sArcadeBackup::_strUniqId, 8);
  region.mirror = region.primary;
  if (duplicated) region.mirror.start = start + size;

  int ret = kUnusable;
  // Without a working memory the region is still booked and gets its id, but the call returns
  // kUnusable. Only an id of -1 means that nothing was booked.
  if (_sArcadeBackup::_isValidArcadeBackup) {
    const AM_BACKUP_RECORD pair[2] = {region.primary, region.mirror};
    if (!duplicated) {
      ret = amBackupRecordRead(&region.primary, m.staging);
    } else if (!m.sram && i == 0) {
      ret = amBackupRecordReadDup_(pair, m.staging);
    } else {
      ret = amBackupRecordReadDup(pair, m.staging);
    }
  }
  // The buffer is overwritten whatever the read returned, so default values belong in it after
  // this call, not before.
  std::memcpy(data, m.staging + header, length);
  if (id != nullptr) *id = static_cast<int>(i);
  return ret;
}

int updateUser(const Memory& m, u32 id) {
  if (m.table == nullptr || id >= m.count || !m.table[id].inUse) return kUnusable;
  ArcadeUserRegion& region = m.table[id];
  // The header length saved at booking is used here, not the current flags, so a later setUniqId
  // does not shift the data of this region.
  std::memcpy(m.staging + region.headerLength, region.data, region.length);
  if (!_sArcadeBackup::_isValidArcadeBackup) return kUnusable;
  if (region.duplicated) {
    const AM_BACKUP_RECORD pair[2] = {region.primary, region.mirror};
    return amBackupRecordWriteDup(m.staging, pair);
  }
  return amBackupRecordWrite(m.staging, &region.primary);
}

int availableSize(const Memory& m) {
  if (m.table == nullptr) return -1;
  const u32 i = firstUnused(m.table, m.count);
  int end = static_cast<int>(m.userEnd);
  // The header of the next region comes out of the same space, so its bytes are taken off before
  // the size is reported.
  if (m.useCrc) end -= 4;
  if (m.useId) end -= 8;
  if (i == 0) return end - static_cast<int>(m.userStart - 1);
  const AM_BACKUP_RECORD& last = m.table[i - 1].mirror;
  return end - static_cast<int>(last.start + last.size) + 1;
}

int regionOffset(const Memory& m, u32 id) {
  if (m.table == nullptr || id >= m.count) return -1;
  // Counted from the start of the user area, the same base that the offset given to initUser has.
  return static_cast<int>(m.table[id].primary.start) - static_cast<int>(m.userStart);
}

int regionSize(const Memory& m, u32 id) {
  if (m.table == nullptr || id >= m.count) return -1;
  const ArcadeUserRegion& r = m.table[id];
  // One copy with its header, also for a duplicated region, which takes twice this space.
  return static_cast<int>(r.primary.size);
}

int readRaw(const Memory& m, u32 kind, u32 address, u32 length, void* buffer) {
  // The length is tested before rounding because a value near the u32 limit would wrap to 0 in
  // roundUp4.
  if (length > m.stagingSize || kind > 1 || buffer == nullptr) return kBadArgument;
  if (!_sArcadeBackup::_isValidArcadeBackup) return kUnusable;
  if (m.sram) {
    address = roundUp4(address);
    // The device is asked for the rounded length, so an SRAM caller's buffer needs room for it: a
    // request for 6 bytes reads 8.
    length = roundUp4(length);
    if (length > m.stagingSize) return kBadArgument;
  }
  return amBackupRead(m.device, address, buffer, length);
}

}  // namespace

// Works with or without tables, since terminate also runs it before the first initialize. The
// tables keep their length and lose their bookings.
void _sArcadeBackup::clear() {
  _isUseEEPROM_CRC = true;
  _isUseBuSRAM_CRC = true;
  _isUseEEPROM_UniqId = false;
  _isUseBuSRAM_UniqId = false;
  _isValidArcadeBackup = false;
  std::memset(amUserDataTemp_EEPROM, 0, sizeof(amUserDataTemp_EEPROM));
  std::memset(amUserDataTemp_BuSRAM, 0, sizeof(amUserDataTemp_BuSRAM));
  if (amUserDataRecord_EEPROM != nullptr) {
    resetTable(amUserDataRecord_EEPROM, _nEEPROM_RegionNum, &amBackupDevInfo_MbEeprom);
  }
  if (amUserDataRecord_BuSRAM != nullptr) {
    resetTable(amUserDataRecord_BuSRAM, _nBuSRAM_RegionNum, &amBackupDevInfo_BbBuSram);
  }
  std::memset(_strUniqId, 0, sizeof(_strUniqId));
}

void _sArcadeBackup::initialize(u32 sramRegions, u32 eepromRegions) {
  // Frees the tables of an earlier initialize, so a repeated call does not leak them. All earlier
  // region ids become invalid.
  terminate();
  _nBuSRAM_RegionNum = sramRegions;
  _nEEPROM_RegionNum = eepromRegions;
  amUserDataRecord_BuSRAM = new ArcadeUserRegion[sramRegions];
  amUserDataRecord_EEPROM = new ArcadeUserRegion[eepromRegions];
  clear();
  // Has to follow clear(), which sets the flag to false.
  _isValidArcadeBackup = _sArcadeManager::_bAmLibInit && _sArcadeManager::_bBaseBDAvailable &&
                         _sArcadeManager::_isValidInitBackup;
}

void _sArcadeBackup::terminate() {
  // Runs while the tables and their counts are still in place, because it resets every entry
  // before they are deleted.
  clear();
  delete[] amUserDataRecord_BuSRAM;
  delete[] amUserDataRecord_EEPROM;
  amUserDataRecord_BuSRAM = nullptr;
  amUserDataRecord_EEPROM = nullptr;
  _nBuSRAM_RegionNum = 0;
  _nEEPROM_RegionNum = 0;
}

bool _sArcadeBackup::setUniqId(const char* text, u32 length) {
  // Seven characters at most, so the last of the eight bytes stays zero and the id can be read as
  // a string.
  if (text == nullptr || length > 7) return false;
  std::memset(_strUniqId, 0, sizeof(_strUniqId));
  std::memcpy(_strUniqId, text, length);
  // From here on new regions in both memories carry the id, which makes their headers 8 bytes
  // longer. Only clear() switches this off again.
  _isUseEEPROM_UniqId = true;
  _isUseBuSRAM_UniqId = true;
  return true;
}

u32 _sArcadeBackup::getUserDataOffset(bool useCrc, bool useId) {
  // The data starts at 0, 4, 8 or 12, depending on which of the two parts are in use.
  return (useCrc ? 4u : 0u) + (useId ? 8u : 0u);
}

int _sArcadeBackup::initUserEEPROM(int* id, u32 offset, u32 length, void* data, bool duplicated) {
  return initUser(eeprom(), id, offset, length, data, duplicated);
}
int _sArcadeBackup::initUserBuSRAM(int* id, u32 offset, u32 length, void* data, bool duplicated) {
  return initUser(sram(), id, offset, length, data, duplicated);
}
int _sArcadeBackup::updateUserEEPROM(u32 id) { return updateUser(eeprom(), id); }
int _sArcadeBackup::updateUserBuSRAM(u32 id) { return updateUser(sram(), id); }
int _sArcadeBackup::getAvailableSizeUserEEPROM() { return availableSize(eeprom()); }
int _sArcadeBackup::getAvailableSizeUserBuSRAM() { return availableSize(sram()); }
int _sArcadeBackup::getRegionAlignedOffsetEEPROM(u32 id) { return regionOffset(eeprom(), id); }
int _sArcadeBackup::getRegionAlignedOffsetBuSRAM(u32 id) { return regionOffset(sram(), id); }
int _sArcadeBackup::getRegionAlignedSizeEEPROM(u32 id) { return regionSize(eeprom(), id); }
int _sArcadeBackup::getRegionAlignedSizeBuSRAM(u32 id) { return regionSize(sram(), id); }
int _sArcadeBackup::readRawUserEEPROM(u32 kind, u32 address, u32 length, void* buffer) {
  return readRaw(eeprom(), kind, address, length, buffer);
}
int _sArcadeBackup::readRawUserBuSRAM(u32 kind, u32 address, u32 length, void* buffer) {
  return readRaw(sram(), kind, address, length, buffer);
}

}  // namespace arcade
