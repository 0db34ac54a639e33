// Records read back from memory images that may hold anything: an EEPROM
// image and the SRAM's backup records. A record is used only after its CRC
// and id check, and the check is held against a plain bit-by-bit CRC. The
// credit configuration, records and bookkeeping they hold start the credit
// module, whose state must come out in range whatever they held.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_backup.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_eeprom.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/bc_lib.h"

namespace {

std::string g_root;
amManualClock g_clock;
int g_image = -1;

// The plain twin of the table-driven record CRC.
u32 plainCrc(const u8* data, size_t length) {
  u32 crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

void checkPair(const AM_BACKUP_RECORD* pair) {
  std::vector<u8> buffer(pair[0].size);
  const int result = amBackupRecordReadDup(pair, buffer.data());
  if (result > 0 || result < -16) abort();
  if (result != 0) return;
  u32 stored;
  std::memcpy(&stored, buffer.data(), 4);
  if (stored != plainCrc(buffer.data() + 4, buffer.size() - 4)) abort();
  // The primary holds what was returned.
  std::vector<u8> primary(pair[0].size);
  if (amBackupRecordRead(&pair[0], primary.data()) != 0 || primary != buffer) abort();
}

// The records as read when their check passes, else their raw bytes, so that
// inputs reach the credit module without forging a CRC.
template <typename T>
T readOrRaw(const AM_BACKUP_RECORD* pair, const u8* raw) {
  T record;
  if (amBackupRecordReadDup(pair, &record) != 0) std::memcpy(&record, raw, sizeof record);
  return record;
}

void checkCredit(const AM_SYSDATA_CREDIT& stored, const AM_SYSDATA_BACKUP& backup) {
  const int context = amCreditInit(&stored.config, backup.credit, backup.bookkeeping);
  if (context != 0 && context != -2) abort();
  AM_CREDIT_CONFIG config;
  AM_CREDIT_RECORD records[4];
  if (amCreditLoadConfig(&config) != 0 || amCreditIsValidConfig(&config) != 1) abort();
  if (amCreditLoadData(records) != 0 || amCreditIsValidData(records, &config) != 1) abort();
  amCreditSetDistribution(0x10, 0x11);
  const u16 counters[2] = {static_cast<u16>(backup.crc), static_cast<u16>(backup.crc >> 16)};
  for (int source = 0; source < 3; ++source) {
    for (int frame = 0; frame < 3; ++frame) amCreditUpdate(source, 2, counters, frame * 0x11u);
  }
  for (int player = 0; player < config.playerNum; ++player) {
    amCreditAddCoin(player, config.coinsPerCredit * 3 - 1);
    const int status = amCreditGetStatus(player, 0);
    if (status < 0 || status > 2) abort();
    if (amCreditIsEnough(player, 0) != (status == 2 ? 1 : 0)) abort();
    const char* text = amCreditGetCreditString(player);
    if ((text == nullptr) != (config.freePlay != 0)) abort();
    if (text != nullptr && std::strlen(text) > 8) abort();
  }
  amCreditLoadData(records);
  for (int player = 0; player < config.playerNum; ++player) {
    if (records[player].credit > config.creditMax) abort();
    if (records[player].remain >= config.coinsPerCredit) abort();
  }
  amCreditExit();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/amfuzz_backup_XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  g_root = pattern;
  std::atexit([] {
    amEepromExit();
    bcLibExit();
    if (g_image >= 0) close(g_image);
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
  });
  amBackendSetRootPrefix(g_root.c_str());
  amClockSet(&g_clock);
  if (bcLibInit() != 1 || amEepromInit() != 0 || amBackupInit() != 0) abort();
  g_image = open((amBackendGetNvramDir() + "/mb_eeprom.bin").c_str(), O_RDWR | O_CLOEXEC);
  if (g_image < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // The input is the EEPROM image (the rest erased); its first 256 bytes
  // are also the SRAM around the backup records.
  std::vector<u8> image(amEmuEeprom::kSize, 0xFF);
  std::memcpy(image.data(), data, std::min(size, image.size()));
  if (pwrite(g_image, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) abort();
  alignas(4) u8 sram[256];
  std::memcpy(sram, image.data(), sizeof sram);
  if (bcSramCopyTo(0x4000, sram, sizeof sram) < 0) abort();

  const AM_BACKUP_RECORD* pairs[] = {amSysDataRecord_Static, amSysDataRecord_NetworkType,
                                     amSysDataRecord_Eth0,   amSysDataRecord_Eth1,
                                     amSysDataRecord_Credit, amSysDataRecord_BootIdCrc,
                                     amSysDataRecord_CardId, amSysDataRecord_Backup};
  for (const AM_BACKUP_RECORD* pair : pairs) checkPair(pair);
  // A user record with an id, its mirror overlapping the system records.
  const AM_BACKUP_RECORD user[2] = {{&amBackupDevInfo_MbEeprom, 0, 64, 1, 1, "SETTING"},
                                    {&amBackupDevInfo_MbEeprom, 4, 64, 1, 1, "SETTING"}};
  checkPair(user);
  checkCredit(readOrRaw<AM_SYSDATA_CREDIT>(amSysDataRecord_Credit, image.data() + 256),
              readOrRaw<AM_SYSDATA_BACKUP>(amSysDataRecord_Backup, sram));
  std::vector<u8> buffer(64);
  amBackupRecordReadDup_(user, buffer.data());
  char text[9];
  amBackupCopyString(reinterpret_cast<const char*>(image.data() + 4), text, sizeof text);
  return 0;
}
