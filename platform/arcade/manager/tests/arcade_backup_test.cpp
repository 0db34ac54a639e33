/*
 * Checks how user regions are laid out, stored and refused in the EEPROM and the SRAM. The fixture
 * starts the manager before the backup class, because region calls fail with -12 while the devices
 * are not open. Tests register regions in order, since a region's place depends on those before
 * it, then write through the returned ids and read back through a restart or raw access. The
 * registrations are shared static state, so a restart is played by calling initialize() again.
 */
#include "platform/arcade/manager/tests/ArcadeManagerTest.h"

namespace amtest {

namespace arcade_backup_test {
namespace {

using arcade::_sArcadeBackup;
using arcade::_sArcadeManager;

class ArcadeBackupTest : public ArcadeManagerTest {
 protected:
  // The base fixture leaves the backup module closed so that the manager can open it itself. A
  // failed assertion here keeps the test body from running.
  void SetUp() override {
    ArcadeManagerTest::SetUp();
    _sArcadeManager::initialize();
    _sArcadeBackup::initialize(2, 2);
    ASSERT_TRUE(_sArcadeBackup::_isValidArcadeBackup);
  }
};

// A header of 12 bytes (CRC 4, id 8) precedes the data, so region 0 takes 64 + 12 = 76 bytes. With
// its mirror it fills 4096 to 4247, and region 1 starts at 4248.
TEST_F(ArcadeBackupTest, EepromRegionsFollowEachOtherAndSurviveARestart) {
  ASSERT_TRUE(_sArcadeBackup::setUniqId("GAME", 4));
  u8 game[64];
  u8 extra[20];
  int id0 = -1, id1 = -1;
  EXPECT_NE(_sArcadeBackup::initUserEEPROM(&id0, 0, 64, game, true), 0);  // blank
  EXPECT_NE(_sArcadeBackup::initUserEEPROM(&id1, 0, 20, extra, true), 0);
  EXPECT_EQ(id0, 0);
  EXPECT_EQ(id1, 1);
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedOffsetEEPROM(0), 0);
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedSizeEEPROM(0), 76);
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedOffsetEEPROM(1), 4248 - 4096);
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedSizeEEPROM(1), 32);
  EXPECT_EQ(_sArcadeBackup::amUserDataRecord_EEPROM[1].mirror.start, 4248u + 32u);
  int full = 0;
  // Both slots given to initialize(2, 2) are taken, so the call is refused and the id is set to
  // -1.
  EXPECT_EQ(_sArcadeBackup::initUserEEPROM(&full, 0, 4, extra, false), -12);
  EXPECT_EQ(full, -1);

  for (int i = 0; i < 20; ++i) extra[i] = static_cast<u8>(i + 1);
  EXPECT_EQ(_sArcadeBackup::updateUserEEPROM(1), 0);
  EXPECT_EQ(_sArcadeBackup::updateUserEEPROM(2), -12);

  _sArcadeBackup::initialize(2, 2);
  ASSERT_TRUE(_sArcadeBackup::setUniqId("GAME", 4));
  u8 again[20] = {};
  // Region 0 has to be registered first again, or region 1 would not land on the offset where its
  // data was stored.
  _sArcadeBackup::initUserEEPROM(&id0, 0, 64, game, true);
  EXPECT_EQ(_sArcadeBackup::initUserEEPROM(&id1, 0, 20, again, true), 0);
  EXPECT_EQ(std::memcmp(again, extra, 20), 0);

  // Another id does not read the record as its own.
  _sArcadeBackup::initialize(2, 2);
  ASSERT_TRUE(_sArcadeBackup::setUniqId("OTHER", 5));
  EXPECT_EQ(_sArcadeBackup::initUserEEPROM(&id0, 0, 64, game, true), -15);
}

TEST_F(ArcadeBackupTest, SramRegionsRoundUpToFourAndReadRaw) {
  u8 a[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  u8 b[4] = {};
  int id = -1;
  _sArcadeBackup::initUserBuSRAM(&id, 0, 10, a, true);
  // Without a unique id the header is the 4-byte CRC, and 10 data bytes round up to 12. Two copies
  // of 16 bytes end at 32.
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedSizeBuSRAM(0), 4 + 12);
  _sArcadeBackup::initUserBuSRAM(&id, 2, 4, b, false);
  // The wanted offset 2 rounds to 4, below the end of the first region.
  EXPECT_EQ(_sArcadeBackup::getRegionAlignedOffsetBuSRAM(1), 32);
  for (int i = 0; i < 10; ++i) a[i] = static_cast<u8>(10 - i);
  EXPECT_EQ(_sArcadeBackup::updateUserBuSRAM(0), 0);

  u8 raw[16] = {};
  // The data starts behind the 4-byte CRC of the primary copy.
  EXPECT_EQ(_sArcadeBackup::readRawUserBuSRAM(0, 0xC000 + 4, 10, raw), 0);
  EXPECT_EQ(std::memcmp(raw, a, 10), 0);
  EXPECT_EQ(_sArcadeBackup::readRawUserBuSRAM(2, 0xC000, 4, raw), -11);
  // One byte more than the SRAM area of 212736 bytes; the refusal also keeps the 16-byte buffer
  // from being overrun.
  EXPECT_EQ(_sArcadeBackup::readRawUserBuSRAM(0, 0xC000, 212737, raw), -11);
  EXPECT_EQ(_sArcadeBackup::readRawUserEEPROM(0, 4096, 4097, raw), -11);
  EXPECT_EQ(_sArcadeBackup::readRawUserEEPROM(0, 4096, 4, nullptr), -11);
}

TEST_F(ArcadeBackupTest, RegionsBeyondTheUserAreaAreRefusedWithoutTouchingMemory) {
  std::vector<u8> big(5000, 0xAB);
  int id = 0;
  // Larger than the staging buffer, and past the end of the EEPROM.
  EXPECT_EQ(_sArcadeBackup::initUserEEPROM(&id, 0, 5000, big.data(), false), -12);
  // The region would begin at 4096 + 4000 = 8096, and 200 bytes of data alone run past 8192.
  EXPECT_EQ(_sArcadeBackup::initUserEEPROM(&id, 4000, 200, big.data(), false), -12);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(big[0], 0xAB);
  EXPECT_FALSE(_sArcadeBackup::amUserDataRecord_EEPROM[0].inUse);
  EXPECT_EQ(_sArcadeBackup::initUserBuSRAM(&id, 212000, 1000, big.data(), true), -12);
}

TEST_F(ArcadeBackupTest, UniqueIdAndHeaderLengths) {
  EXPECT_FALSE(_sArcadeBackup::setUniqId(nullptr, 3));
  // The id buffer holds 8 bytes with the terminator, so 7 characters is the longest id.
  EXPECT_FALSE(_sArcadeBackup::setUniqId("EIGHTCHR", 8));
  EXPECT_FALSE(_sArcadeBackup::_isUseEEPROM_UniqId);
  EXPECT_TRUE(_sArcadeBackup::setUniqId("SEVENCH", 7));
  EXPECT_TRUE(_sArcadeBackup::_isUseBuSRAM_UniqId);
  EXPECT_EQ(std::string(_sArcadeBackup::_strUniqId), "SEVENCH");
  struct Case {
    bool crc, id;
    u32 offset;
  };
  for (const Case c : {Case{true, true, 12}, Case{false, true, 8}, Case{true, false, 4},
                       Case{false, false, 0}}) {
    EXPECT_EQ(_sArcadeBackup::getUserDataOffset(c.crc, c.id), c.offset);
  }
  // CRC only, nothing registered: 8192 - 4 - 4095.
  _sArcadeBackup::clear();
  EXPECT_EQ(_sArcadeBackup::getAvailableSizeUserEEPROM(), 8192 - 4 - 4095);
}

}  // namespace

}  // namespace arcade_backup_test
}  // namespace amtest
