// Fixture of the arcade manager's tests: the backup fixture of the platform
// library (emulated board, simulated EEPROM chip, images in a temporary
// directory) with the engine console captured; the manager is stopped after
// each test.
#pragma once

#include "engine/core/tests/ConsoleCapture.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/tests/BackupTest.h"
#include "platform/arcade/manager/ArcadeManager.h"

namespace amtest {

class ArcadeManagerTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    amBackupExit();
  }
  void TearDown() override {
    arcade::_sArcadeBackup::terminate();
    arcade::_sArcadeManager::terminate();
    amCreditExit();
    BackupTest::TearDown();
  }
  // Runs f with the EEPROM and SRAM records open, as before a start.
  template <typename F>
  void withRecords(F f) {
    ASSERT_EQ(amLibInit(nullptr), 0);
    ASSERT_EQ(amEepromInit(), 0);
    ASSERT_EQ(amBackupInit(), 0);
    f();
    amBackupExit();
    amEepromExit();
    amLibExit();
  }
  void writeRegion(u8 region) {
    AM_SYSDATA_STATIC image;
    amSysData_InitStatic(&image);
    image.region = region;
    ASSERT_EQ(amBackupRecordWriteDup(&image, amSysDataRecord_Static), 0);
  }

  vrtest::ConsoleCapture m_console;
};

}  // namespace amtest
