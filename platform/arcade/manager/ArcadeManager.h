// The game's façade over the platform library: starts and stops its modules,
// restores the system-data records (defaults for broken ones, written back),
// hands the credit configuration, records and bookkeeping to credit
// accounting and writes them back whenever they change, caps the maximum
// credit by region, loads the optional page-collection library, touches
// marker files and leaves the boot loader's test-mode marker.
//
// _sArcadeBackup gives the game its own records in the user areas of the
// EEPROM (from 4096) and the base board's SRAM (0xC000 .. 0x3FEFF), with
// CRC, unique id and mirror copies.
//
// Both classes have static members only. Thread rules: main thread only,
// except pswap_collect, which may be called from one other thread at a time.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_backup.h"

namespace arcade {

struct ArcadeContext {
  AM_SYSDATA_STATIC sysStatic;
  AM_SYSDATA_NETWORK_TYPE networkType;
  AM_SYSDATA_NETWORK eth0;
  AM_SYSDATA_NETWORK eth1;
  AM_SYSDATA_CREDIT credit;
  AM_SYSDATA_BACKUP backup;
  AM_SYSDATA_BOOTID_CRC bootIdCrc;
  bool backupDirty;
  bool creditDirty;
  char baseBoardSerialId[17];
  u32 graphicCardId;
};

class _sArcadeManager {
 public:
  static void clear();
  static void initialize();
  static void initializeHardware();
  static void terminate();
  static void terminateHardware();
  static void execute();
  static bool setCreditConfig(const AM_CREDIT_CONFIG* config);
  static void adjustMaxCredit(AM_CREDIT_CONFIG* config);
  static bool prepareJumpToTestMode();
  static bool touchFile(const char* path);
  static int pswap_collect(long pages);
  static bool isGraphicCard6800GT();
  static bool isGraphicCard7800STD();
  static u8 preInitializeOnlyDipsw();

  static ArcadeContext _arcadeContext;
  static bool _isUseClearCreditNumerator;
  static bool _isUseAdjustMaxCredit;
  static bool _isValidInitCredit;
  static bool _isValidInitBackup;
  static bool _isValidInitEeprom;
  static bool _isValidInitHm;
  static bool _isValidInitDipsw;
  static bool _isValidCreditConfig;
  static bool _bAmLibInit;
  static bool _bBaseBDAvailable;

  static int (*g_pfn_pswap_collect)(long);
  static void* g_dlh_libpswapapi;

 private:
  static void writeBackup();
};

struct ArcadeUserRegion {
  bool inUse;
  bool duplicated;
  AM_BACKUP_RECORD primary;
  AM_BACKUP_RECORD mirror;
  u32 length;
  void* data;
  u32 headerLength;
};

class _sArcadeBackup {
 public:
  static constexpr u32 kEepromUserStart = 4096;
  static constexpr u32 kEepromEnd = 8192;
  static constexpr u32 kSramUserStart = 0xC000;
  static constexpr u32 kSramUserEnd = 0x3FF00;
  static constexpr u32 kEepromTempSize = 4096;
  static constexpr u32 kSramTempSize = kSramUserEnd - kSramUserStart;  // 212736

  static void initialize(u32 sramRegions, u32 eepromRegions);
  static void terminate();
  static void clear();
  static bool setUniqId(const char* text, u32 length);
  static u32 getUserDataOffset(bool useCrc, bool useId);
  static int initUserEEPROM(int* id, u32 offset, u32 length, void* data, bool duplicated);
  static int initUserBuSRAM(int* id, u32 offset, u32 length, void* data, bool duplicated);
  static int updateUserEEPROM(u32 id);
  static int updateUserBuSRAM(u32 id);
  // Both allow one byte more than actually fits; kept as the stored layout
  // of existing games was planned with it. Nothing in the program calls them.
  static int getAvailableSizeUserEEPROM();
  static int getAvailableSizeUserBuSRAM();
  static int getRegionAlignedOffsetEEPROM(u32 id);
  static int getRegionAlignedOffsetBuSRAM(u32 id);
  static int getRegionAlignedSizeEEPROM(u32 id);
  static int getRegionAlignedSizeBuSRAM(u32 id);
  static int readRawUserEEPROM(u32 kind, u32 address, u32 length, void* buffer);
  static int readRawUserBuSRAM(u32 kind, u32 address, u32 length, void* buffer);

  static bool _isUseEEPROM_CRC;
  static bool _isUseEEPROM_UniqId;
  static bool _isUseBuSRAM_CRC;
  static bool _isUseBuSRAM_UniqId;
  static char _strUniqId[8];
  static bool _isValidArcadeBackup;
  static u32 _nEEPROM_RegionNum;
  static u32 _nBuSRAM_RegionNum;
  static ArcadeUserRegion* amUserDataRecord_EEPROM;
  static ArcadeUserRegion* amUserDataRecord_BuSRAM;
  // 4-byte aligned so an SRAM transfer is never refused for its buffer.
  alignas(4) static u8 amUserDataTemp_EEPROM[kEepromTempSize];
  alignas(4) static u8 amUserDataTemp_BuSRAM[kSramTempSize];
};

}  // namespace arcade
