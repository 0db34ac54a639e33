/*
 * Holds the game's settings and statistics in memory and moves them to and from the EEPROM and
 * SRAM through the arcade backup layer. init loads the settings first, because their state decides
 * whether the statistics are reset as well, and then checks the age of the rankings. Changing an
 * image does not store it; the updateBackup functions do that. Separately, a thread started by the
 * constructor collects pages and shares the lock g_pCS with pswap.
 */
#include "platform/arcade/game/Backup.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/threads/CriticalSection.h"
#include "base/threads/Thread.h"
#include "engine/core/Debug.h"
#include "engine/core/Storage.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/BackupLocal.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/manager/ArcadeManager.h"

using arcade::_sArcadeBackup;
using arcade::_sArcadeManager;

acpBackup* g_pBackup = nullptr;
lumet::CriticalSection* g_pCS = nullptr;
lumet::Thread* g_pThread_pswapcollect = nullptr;
int collect_page = 128;
// Carries the decision from the settings load to the statistics load: raised when the settings
// fall back to defaults, lowered once the SRAM has been reset.
bool bClearSram = false;
const char* const strGameID = kVrbGameId;
const char* const strReleaseID = kVrbReleaseId;
const u16 gun_adjust_default[VrbSettingsImage::kGunWords] = {
    0x1800, 0xE800, 0x1800, 0xE800, 0x8000, 0x8000,  // player 1, facing front
    0x1800, 0xE800, 0x1800, 0xE800, 0x8000, 0x8000,  // player 2, facing front
    0x1800, 0xE800, 0x1800, 0xE800, 0x8000, 0x8000,  // player 1, turned
    0x1800, 0xE800, 0x1800, 0xE800, 0x8000, 0x8000,  // player 2, turned
};

namespace backup_detail {

// Keeps the low 32 bits, so the value wraps about every 49.7 days. Unsigned differences stay right
// across one wrap: 0x10 - 0xFFFFFFF0 gives 0x20, or 32 ms.
u32 nowMs() {
  timeval tv{};
  amClockGet()->now(&tv);
  return static_cast<u32>(static_cast<u64>(tv.tv_sec) * 1000u + static_cast<u64>(tv.tv_usec) / 1000u);
}

u32 nowSeconds() {
  timeval tv{};
  amClockGet()->now(&tv);
  return static_cast<u32>(tv.tv_sec);
}

LocalDate today() {
  timeval tv{};
  amClockGet()->now(&tv);
  const time_t seconds = tv.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  // tm_mon counts from 0 and is raised to 1-12, while the year stays as years since 1900, so 2024
  // is 124.
  return {local.tm_year, local.tm_mon + 1, local.tm_mday};
}

}  // namespace backup_detail

using backup_detail::nowMs;
using backup_detail::nowSeconds;

namespace {

// Page collection: the background step, and the foreground burst's bounds.
constexpr s32 kCollectIntervalMs = 20;
constexpr long kBurstPages = 1024;
constexpr int kBurstCalls = 80;
constexpr int kBurstMisses = 21;

// Bookkeeping words the credit copy check compares: the coin pulses of the
// four chutes, the service credits and the total credits.
constexpr int kComparedBookkeeping[] = {0, 1, 2, 3, 6, 7};

// Why a duplicated record could not be read, in words (the arcade layer's
// codes, am_backup.h).
const char* unreadableBecause(int code) {
  if (code == -14) return "their check sums do not match";
  if (code == -15) return "they are not this game's records";
  if (code >= -9 && code <= -1) return "the memory failed";
  return "the arcade layer refused them";
}

// The host path of a marker or other file name: the storage directory in
// front, then the root prefix for an absolute result.
std::string hostPath(const char* name) {
  std::string path = std::string(ov::_sStorage::getDirectory()) + name;
  return !path.empty() && path[0] == '/' ? amBackendPath(path.c_str()) : path;
}

}  // namespace

acpBackup::acpBackup() {
  std::memset(&m_settings, 0, sizeof m_settings);
  std::memset(&m_stats, 0, sizeof m_stats);
  // The lock and the thread object must both exist before create, because the thread's body reads
  // g_pThread_pswapcollect at its start and enters g_pCS without a null check.
  g_pCS = new lumet::CriticalSection();
  g_pThread_pswapcollect = new lumet::Thread();
  if (g_pThread_pswapcollect != nullptr) g_pThread_pswapcollect->create(&pswapcollect_always);
}

acpBackup::~acpBackup() {
  _sArcadeBackup::terminate();
  // The collector uses g_pCS until it has stopped.
  if (g_pThread_pswapcollect != nullptr) {
    g_pThread_pswapcollect->stop();
    delete g_pThread_pswapcollect;
    g_pThread_pswapcollect = nullptr;
  }
  delete g_pCS;
  g_pCS = nullptr;
  if (g_pBackup == this) g_pBackup = nullptr;
}

void acpBackup::finish() { _sArcadeBackup::terminate(); }

void acpBackup::init() {
  _sArcadeBackup::initialize(kSramRegions, kEepromRegions);
  std::memset(&m_settings, 0, sizeof m_settings);
  std::memset(&m_stats, 0, sizeof m_stats);
  initializeArcadeBackup();
  m_ulLastWrite = nowSeconds();
  m_ulBootTime = nowMs();
  // Has to follow the load, since it judges the rankings just read. Fresh tables are written at
  // once so that they are not lost.
  if (MonthryCheck()) {
    InitRank();
    updateBackup_sram_data();
  }
}

void acpBackup::fillDefaultSettings() {
  std::memset(&m_settings, 0, sizeof m_settings);
  m_settings.advertiseSound = 1;
  m_settings.operationTicket = 1;
  // Copies the four letters without their terminating zero; tagEnd supplies it.
  std::memcpy(m_settings.tag, strGameID, sizeof m_settings.tag);
  m_settings.tagEnd = 0;
  std::memcpy(m_settings.gunAdjust, gun_adjust_default, sizeof m_settings.gunAdjust);
}

// Tests all five bytes, so an image still zeroed by init does not match.
bool acpBackup::checkGameId() const {
  return std::memcmp(m_settings.tag, strGameID, sizeof m_settings.tag) == 0 && m_settings.tagEnd == 0;
}

void acpBackup::initializeArcadeBackup_eeprom() {
  _sArcadeBackup::_isUseEEPROM_CRC = true;
  _sArcadeBackup::_isUseEEPROM_UniqId = true;
  _sArcadeBackup::getAvailableSizeUserEEPROM();
  _sArcadeBackup::initUserEEPROM(&m_iRecordId, 0, sizeof m_settings, &m_settings, true);
}

void acpBackup::initializeArcadeBackup() {
  // "QXTW" and "100" make 7 characters, which with the terminating zero fill the buffer exactly;
  // snprintf would cut off anything longer.
  char uniqueId[8] = {};
  std::snprintf(uniqueId, sizeof uniqueId, "%s%s", strGameID, strReleaseID);
  _sArcadeBackup::setUniqId(uniqueId, static_cast<u32>(std::strlen(uniqueId)));

  _sArcadeBackup::_isUseEEPROM_CRC = true;
  _sArcadeBackup::_isUseEEPROM_UniqId = true;
  _sArcadeBackup::getAvailableSizeUserEEPROM();
  const int loaded = _sArcadeBackup::initUserEEPROM(&m_iRecordId, 0, sizeof m_settings, &m_settings, true);
  const bool tagMatches = checkGameId();
  // A failed load is not the only cause: a flag that is already set, or a wrong tag in a record
  // that loaded well, also brings back the defaults.
  if (loaded < 0 || bNeedOverwriteCreditConfig || !tagMatches) {
    // A foreign or blank EEPROM also gets the game's credit configuration.
    if (!tagMatches) bNeedOverwriteCreditConfig = true;
    fillDefaultSettings();
    updateBackup_eeprom_data();
    bClearSram = true;
  }

  initializeArcadeBackup_sram();
  acpSystem::checkCreditConfig();
}

void acpBackup::initializeArcadeBackup_sram() {
  _sArcadeBackup::_isUseBuSRAM_CRC = true;
  _sArcadeBackup::_isUseBuSRAM_UniqId = true;
  _sArcadeBackup::getAvailableSizeUserBuSRAM();
  const int loaded = _sArcadeBackup::initUserBuSRAM(&m_iRecordId, 0, sizeof m_stats, &m_stats, true);
  if (loaded < 0 || bClearSram) {
    // A reset is said once, with its cause: the games counted and the
    // bookkeeping otherwise start again at nothing without a word.
    if (bClearSram) {
      ov::_sDebug::putConsole(
          "acpBackup: the settings in the EEPROM were set to the defaults; the statistics in the "
          "SRAM are reset with them\n");
    } else {
      ov::_sDebug::putConsole(
          "acpBackup: neither copy of the statistics in the SRAM can be read (code=%d: %s); "
          "the statistics are reset\n",
          loaded, unreadableBecause(loaded));
    }
    clearSRAM();
    bClearSram = false;
  }
  // The base for update_move_time: the seconds stored so far, or 0 after a reset. The boot stamp
  // is taken along with it, so that the time of this run is added to it once.
  m_iOperatingTimeAtBoot = m_stats.operatingTime;
  m_ulBootTime = nowMs();
}

void acpBackup::exec() {
  if (!g_bTestMode) update_move_time();
}

void acpBackup::update_move_time() {
  // Worked out afresh from the boot stamp on each call, so fractions of a second do not add up to
  // an error. With a base of 1000 s and 60500 ms since boot the result is 1060.
  m_stats.operatingTime = static_cast<s32>((nowMs() - m_ulBootTime) / 1000u) + m_iOperatingTimeAtBoot;
}

void acpBackup::init_move_time() { m_stats.operatingTime = 0; }

int acpBackup::updateBackup_eeprom_data() { return _sArcadeBackup::updateUserEEPROM(m_iRecordId); }

int acpBackup::updateBackup_sram_data() {
  // Stamped before the write and whatever its result, so get_update_last counts from the last
  // attempt.
  m_ulLastWrite = nowSeconds();
  return _sArcadeBackup::updateUserBuSRAM(m_iRecordId);
}

void acpBackup::clearSRAM() {
  std::memset(&m_stats, 0, sizeof m_stats);
  InitRank();
  // The memset also wiped the bookkeeping copy. Without this refill the next
  // check_updateCredit_freeplay would compare the live totals with zeros and could report a change
  // that did not happen.
  set_updateCredit();
  updateBackup_sram_data();
}

// Keeps the daily records in the object's memory so that they can outlive a clearSRAM.
// restoreDailySRAM needs this call first; without it, it would write back the empty records
// m_daily starts with.
void acpBackup::storeDailySRAM() { std::memcpy(m_daily, m_stats.daily, sizeof m_daily); }

void acpBackup::restoreDailySRAM() {
  std::memcpy(m_stats.daily, m_daily, sizeof m_daily);
  updateBackup_sram_data();
}

void acpBackup::clearEEPROM(bool resetGun) {
  u16 gun[VrbSettingsImage::kGunWords];
  // Saved first, because fillDefaultSettings overwrites the gun words along with everything else.
  std::memcpy(gun, m_settings.gunAdjust, sizeof gun);
  fillDefaultSettings();
  if (!resetGun) std::memcpy(m_settings.gunAdjust, gun, sizeof gun);
  updateBackup_eeprom_data();
}

// Changes the image alone; the EEPROM keeps the old words until updateBackup_eeprom_data runs.
void acpBackup::GunDefaultSet() {
  std::memcpy(m_settings.gunAdjust, gun_adjust_default, sizeof m_settings.gunAdjust);
}

u32 acpBackup::get_update_last() const { return nowSeconds() - m_ulLastWrite; }

void acpBackup::set_updateCredit() {
  const u32* bookkeeping = _sArcadeManager::_arcadeContext.backup.bookkeeping;
  for (int i = 0; i < 8; ++i) m_stats.bookkeeping[i] = static_cast<s32>(bookkeeping[i]);
}

bool acpBackup::check_updateCredit_freeplay() {
  const u32* bookkeeping = _sArcadeManager::_arcadeContext.backup.bookkeeping;
  // The comparison must come before the copy is refreshed, or no change would ever show. Words 4
  // and 5 are copied but not compared, so a change in them alone returns false.
  bool changed = false;
  for (int word : kComparedBookkeeping) changed |= static_cast<s32>(bookkeeping[word]) != m_stats.bookkeeping[word];
  acpSystem::getCreditUpdate();
  if (g_pBackup != nullptr) g_pBackup->set_updateCredit();
  return changed;
}

const char* acpBackup::getMainBDSerialID() const { return _sArcadeManager::_arcadeContext.sysStatic.serialId; }

const char* acpBackup::getBaseBDSerialID() const { return _sArcadeManager::_arcadeContext.baseBoardSerialId; }

bool acpBackup::existFile(const char* name) {
  if (name == nullptr) return false;
  // Opening is the test, so a file that exists but may not be read counts as absent.
  FILE* file = std::fopen(hostPath(name).c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool acpBackup::TouchWarningFile() { return _sArcadeManager::touchFile(kWarningFile); }
bool acpBackup::TouchSeatiniFile() { return _sArcadeManager::touchFile(kSeatiniFile); }
bool acpBackup::TouchTesthaltFile() { return _sArcadeManager::touchFile(kTesthaltFile); }
// Builds the path as existFile does, so both mean the same file. False also when there was no file
// to remove.
bool acpBackup::ClearTesthaltFile() { return std::remove(hostPath(kTesthaltFile).c_str()) == 0; }

void acpBackup::pswap() {
  if (g_pCS == nullptr) return;
  // Held for the whole burst, so the collector thread waits until the burst is over.
  g_pCS->enter();
  int misses = 0;
  for (int call = 0; call < kBurstCalls && misses < kBurstMisses; ++call) {
    // One call that collects something sets the count back to 0, so 20 empty calls followed by a
    // successful one do not end the burst.
    misses = _sArcadeManager::pswap_collect(kBurstPages) > 0 ? 0 : misses + 1;
  }
  g_pCS->leave();
}

void pswapcollect_always() {
  lumet::Thread* self = g_pThread_pswapcollect;
  while (self != nullptr && self->isValid()) {
    g_pCS->enter();
    _sArcadeManager::pswap_collect(collect_page);
    // Released before the sleep, which gives pswap its chance to enter between two steps.
    g_pCS->leave();
    // A true result from sleep ends the loop at once, without another collection.
    if (self->sleep(kCollectIntervalMs)) break;
  }
}
