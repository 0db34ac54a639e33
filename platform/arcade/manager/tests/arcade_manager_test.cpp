/*
 * Runs the manager through whole starts and stops on emulated hardware and compares what it keeps
 * in memory with what it leaves in the records. Most tests prepare records while the manager is
 * stopped, start it, and look at the console, the credit module or the context. Records are then
 * read back, either through the running manager's open devices or after terminate() through
 * withRecords(). That helper opens the library by itself, so it is used only while the manager is
 * down.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/arcade/manager/tests/ArcadeManagerTest.h"

namespace amtest {

namespace arcade_manager_test {
namespace {

using arcade::_sArcadeManager;

// Blank images fail validation for the six records named below, so the start has to report them
// and go on with defaults.
TEST_F(ArcadeManagerTest, BlankImagesStartWithDefaultsWrittenBack) {
  _sArcadeManager::initialize();
  EXPECT_TRUE(_sArcadeManager::_bBaseBDAvailable);
  EXPECT_TRUE(_sArcadeManager::_isValidInitCredit);
  for (const char* name : {"AM_SYSDATA_STATIC", "AM_SYSDATA_NETWORK_TYPE",
                           "AM_SYSDATA_NETWORK eth0", "AM_SYSDATA_NETWORK eth1",
                           "AM_SYSDATA_CREDIT", "AM_SYSDATA_BACKUP"}) {
    EXPECT_TRUE(m_console.contains(std::string("_sArcadeManager: ") + name +
                                   " broken.(code="))
        << name;
  }
  EXPECT_TRUE(m_console.contains("recover from amUserDataRecord_Backup failed"));
  EXPECT_TRUE(m_console.contains("no copy of the credits and bookkeeping in the SRAM can be read; they are reset"));
  _sArcadeManager::terminate();

  // Both copies of every rewritten record are valid after reopening.
  withRecords([] {
    u8 buffer[128];
    for (const AM_BACKUP_RECORD* pair :
         {amSysDataRecord_NetworkType, amSysDataRecord_Eth0, amSysDataRecord_Eth1,
          amSysDataRecord_Credit, amSysDataRecord_BootIdCrc, amSysDataRecord_Backup,
          amUserDataRecord_Backup}) {
      // Each copy is read on its own, because a read of the pair could succeed with one good copy
      // and hide a bad one.
      EXPECT_EQ(amBackupRecordRead(&pair[0], buffer), 0) << pair[0].start;
      EXPECT_EQ(amBackupRecordRead(&pair[1], buffer), 0) << pair[1].start;
    }
  });
}

TEST_F(ArcadeManagerTest, WithoutBaseBoardOnlyTheLibraryStarts) {
  // Refusing the driver version request makes the base board look absent to the library.
  board().setRefusedRequest(BC_IOCTL_GET_DRIVER_VERSION, true);
  _sArcadeManager::initialize();
  EXPECT_FALSE(_sArcadeManager::_bBaseBDAvailable);
  EXPECT_FALSE(_sArcadeManager::_isValidInitCredit);
  EXPECT_FALSE(_sArcadeManager::_isValidInitEeprom);
  EXPECT_TRUE(m_console.contains(" VEXA BaseBD not available"));
  const arcade::ArcadeContext zero{};
  // Nothing may be loaded into the context without a board, not even defaults; the chip's empty
  // log below shows that the EEPROM was not addressed either.
  EXPECT_EQ(std::memcmp(&_sArcadeManager::_arcadeContext, &zero, sizeof(zero)), 0);
  EXPECT_TRUE(chip().log().empty());

  // The backup class can still be initialized, but its calls must answer -12 instead of reaching
  // devices that were not opened.
  arcade::_sArcadeBackup::initialize(1, 1);
  int id = 0;
  u8 data[16] = {};
  EXPECT_EQ(arcade::_sArcadeBackup::initUserEEPROM(&id, 0, 16, data, true), -12);
  EXPECT_EQ(arcade::_sArcadeBackup::initUserBuSRAM(&id, 0, 16, data, true), -12);
  EXPECT_EQ(arcade::_sArcadeBackup::updateUserEEPROM(0), -12);
  EXPECT_EQ(arcade::_sArcadeBackup::updateUserBuSRAM(0), -12);
  EXPECT_EQ(arcade::_sArcadeBackup::readRawUserEEPROM(0, 4096, 16, data), -12);
  EXPECT_EQ(arcade::_sArcadeBackup::readRawUserBuSRAM(0, 0xC000, 16, data), -12);
}

// Stores a maximum credit of 50 and a service maximum of 40 for three regions. Region 0 caps the
// first at 9, regions 1 and 2 at 24, and the service maximum becomes 9 in each case. Images
// persist between the passes, so both records are written anew each time.
TEST_F(ArcadeManagerTest, MaximumCreditIsCappedByRegionAndRewritten) {
  struct Case {
    u8 region;
    u8 expected;
  };
  for (const Case c : {Case{0, 9}, Case{1, 24}, Case{2, 24}}) {
    SCOPED_TRACE(int{c.region});
    withRecords([&] {
      writeRegion(c.region);
      // A failed assertion inside the lambda leaves only the lambda; the test goes on after
      // withRecords().
      AM_SYSDATA_CREDIT credit;
      amSysData_InitCredit(&credit);
      credit.config.creditMax = 50;
      credit.config.serviceMax = 40;
      ASSERT_EQ(amBackupRecordWriteDup(&credit, amSysDataRecord_Credit), 0);
    });
    _sArcadeManager::initialize();
    EXPECT_TRUE(_sArcadeManager::_isValidCreditConfig);
    // The cap must reach the running credit module as well as the stored record, which is checked
    // after the stop.
    AM_CREDIT_CONFIG running{};
    amCreditLoadConfig(&running);
    EXPECT_EQ(running.creditMax, c.expected);
    EXPECT_EQ(running.serviceMax, 9);
    _sArcadeManager::terminate();
    withRecords([&] {
      AM_SYSDATA_CREDIT stored{};
      ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Credit, &stored), 0);
      EXPECT_EQ(stored.config.creditMax, c.expected);
      EXPECT_EQ(stored.config.serviceMax, 9);
    });
  }
}

// The system record stays blank, so the start falls back to the copy at the top of the SRAM.
// Credit 3 with remainder 1 comes back as 3 and 0, while the bookkeeping count of 123 is kept.
TEST_F(ArcadeManagerTest, CoinRemainderIsLostAtStartAndTopCopyRestoresBackup) {
  withRecords([] {
    AM_SYSDATA_BACKUP backup;
    amSysData_InitBackup(&backup);
    backup.credit[0].credit = 3;
    backup.credit[0].remain = 1;
    backup.bookkeeping[AM_CREDIT_BOOK_CREDITS] = 123;
    // Only the copy at the top of the SRAM holds it.
    ASSERT_EQ(amBackupRecordWriteDup(&backup, amUserDataRecord_Backup), 0);
  });
  _sArcadeManager::initialize();
  EXPECT_TRUE(m_console.contains("recover from amUserDataRecord_Backup ok"));
  EXPECT_FALSE(m_console.contains("they are reset"));
  AM_CREDIT_RECORD records[AM_CREDIT_PLAYER_MAX] = {};
  amCreditLoadData(records);
  EXPECT_EQ(records[0].credit, 3);
  EXPECT_EQ(records[0].remain, 0);
  u32 book[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  amCreditLoadBookkeeping(book);
  EXPECT_EQ(book[AM_CREDIT_BOOK_CREDITS], 123u);
}

// Adding service credits changes only the credit module; execute() notices the change and writes
// the backup record.
TEST_F(ArcadeManagerTest, ExecuteWritesChangedCreditsAndRetriesAfterFailure) {
  _sArcadeManager::initialize();
  ASSERT_FALSE(_sArcadeManager::_arcadeContext.backupDirty);
  ASSERT_GT(amCreditAddService(0, 2), 0);

  board().setSramError(true);
  _sArcadeManager::execute();
  // The flag must survive the failed write, since it is what makes the next execute() try again
  // although no further credit arrives.
  EXPECT_TRUE(_sArcadeManager::_arcadeContext.backupDirty);
  EXPECT_TRUE(m_console.contains(" amBackupRecordWriteDup(  ,amSysDataRecord_Backup ): ret="));

  board().setSramError(false);
  _sArcadeManager::execute();
  EXPECT_FALSE(_sArcadeManager::_arcadeContext.backupDirty);
  // The credits go to the system record and to the copy at the top of the SRAM, so either pair can
  // restore them.
  for (const AM_BACKUP_RECORD* pair : {amSysDataRecord_Backup, amUserDataRecord_Backup}) {
    AM_SYSDATA_BACKUP stored{};
    ASSERT_EQ(amBackupRecordReadDup(pair, &stored), 0);
    EXPECT_EQ(stored.credit[0].credit, _sArcadeManager::_arcadeContext.backup.credit[0].credit);
    EXPECT_GT(stored.credit[0].credit, 0);
  }
}

TEST_F(ArcadeManagerTest, SetCreditConfigRefusesInvalidAndInstallsValid) {
  _sArcadeManager::initialize();
  // A snapshot of the whole record shows that a refused configuration changes no part of it.
  const AM_SYSDATA_CREDIT before = _sArcadeManager::_arcadeContext.credit;

  AM_CREDIT_CONFIG invalid = before.config;
  invalid.playerNum = 0;
  EXPECT_FALSE(_sArcadeManager::setCreditConfig(&invalid));
  EXPECT_FALSE(_sArcadeManager::setCreditConfig(nullptr));
  EXPECT_TRUE(m_console.contains("CreditConfig doesn't valid"));
  EXPECT_EQ(std::memcmp(&before, &_sArcadeManager::_arcadeContext.credit, sizeof(before)), 0);

  AM_CREDIT_CONFIG valid = before.config;
  // Picks a value that differs from the current one: 3 becomes 4, anything else becomes 3.
  // Otherwise the checks below would pass without a write.
  valid.coinsPerCredit = valid.coinsPerCredit == 3 ? 4 : 3;
  EXPECT_TRUE(_sArcadeManager::setCreditConfig(&valid));
  AM_SYSDATA_CREDIT stored{};
  // No execute() runs in between, so the record must have been written by setCreditConfig()
  // itself.
  ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Credit, &stored), 0);
  EXPECT_EQ(stored.config.coinsPerCredit, valid.coinsPerCredit);
  EXPECT_EQ(_sArcadeManager::_arcadeContext.credit.config.coinsPerCredit, valid.coinsPerCredit);
}

TEST_F(ArcadeManagerTest, TouchFileAcceptsOnlyFilesInTheTemporaryFolders) {
  // These are the folders themselves, a folder with no file name, a name that merely begins like a
  // folder, a path elsewhere and a relative path.
  for (const char* refused : {"/tmp", "/tmp/", "/tmpfoo", "/var/tmp", "/etc/passwd", "tmp/x"}) {
    EXPECT_FALSE(_sArcadeManager::touchFile(refused)) << refused;
  }
  EXPECT_FALSE(_sArcadeManager::touchFile(nullptr));
  // Device paths are resolved below the test's temporary directory, so the folder is created
  // there.
  std::filesystem::create_directories(m_dir.path() + "/var/tmp");
  const std::string file = m_dir.path() + "/var/tmp/warning";
  EXPECT_TRUE(_sArcadeManager::touchFile("/var/tmp/warning"));
  ASSERT_TRUE(std::filesystem::exists(file));

  // The file is set back a day and must gain more than an hour, which leaves room for coarse file
  // times.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(file, old);
  EXPECT_TRUE(_sArcadeManager::touchFile("/var/tmp/warning"));
  EXPECT_GT(std::filesystem::last_write_time(file), old + std::chrono::hours(1));
}

TEST_F(ArcadeManagerTest, TestModeMarkerIsLeftEmpty) {
  const std::string marker = m_dir.path() + "/tmp/vexaboot/test";
  EXPECT_TRUE(_sArcadeManager::prepareJumpToTestMode());
  ASSERT_TRUE(std::filesystem::exists(marker));
  { std::ofstream(marker) << "stale contents"; }
  // The inner block has closed its stream, so the 14 old bytes are on disk. The call has to
  // truncate the marker, not just touch it.
  EXPECT_TRUE(_sArcadeManager::prepareJumpToTestMode());
  EXPECT_EQ(std::filesystem::file_size(marker), 0u);
}

// With no library loaded the function pointer stays null, and a call answers -1 instead of going
// through it.
TEST_F(ArcadeManagerTest, PageCollectionWithoutTheLibraryReturnsMinusOne) {
  _sArcadeManager::initialize();
  EXPECT_EQ(_sArcadeManager::g_pfn_pswap_collect, nullptr);
  EXPECT_EQ(_sArcadeManager::pswap_collect(16), -1);
}

}  // namespace

}  // namespace arcade_manager_test
}  // namespace amtest
