// The game's system object on the emulated cabinet: screen mode, test mode,
// regions and the credit configuration, the credit checks, the JVS board
// checks and the sound stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/arcade/game/tests/CabinetTest.h"

namespace cabinettest {

namespace system_test {
namespace {

using arcade::_sArcadeManager;

using SystemTest = CabinetTest;

// The cabinet's 2048-wide window is the wide screen (mode 0, the wide
// layouts); only the 640 and 800 windows take the 4:3 ones.
TEST_F(SystemTest, ScreenModeFollowsTheWindowWidth) {
  addNodes(1);
  struct Case {
    u32 width;
    int mode;
  };
  for (const Case& c : {Case{640, 2}, Case{800, 1}, Case{2048, 0}, Case{1920, 0}, Case{1024, 0}}) {
    ov::_sSystem::ulWindowSizeX = c.width;
    acpSystem::initialize();
    EXPECT_EQ(g_iScreenMode, c.mode) << c.width;
    acpSystem::terminate();
  }
}

TEST_F(SystemTest, TestModeOnlyForTheSingleArgumentDashT) {
  addNodes(1);
  struct Case {
    std::vector<std::string> args;
    bool testMode;
  };
  const Case cases[] = {{{"-t"}, true}, {{"-t", "x"}, false}, {{}, false}, {{"-tt"}, false}};
  for (const Case& c : cases) {
    g_bTestMode = false;
    setCommandLine(c.args);
    acpSystem::initialize();
    EXPECT_EQ(g_bTestMode, c.testMode) << c.args.size();
    acpSystem::terminate();
  }
  g_bTestMode = false;
}

TEST_F(SystemTest, RegionsGiveTheGameRegionAndTheMaximumCredit) {
  addNodes(1);
  struct Case {
    u8 platform;
    u8 game;
    u8 creditMax;
  };
  for (const Case& c : {Case{0, 1, 9}, Case{1, 2, 24}, Case{2, 3, 24}, Case{5, 0, 9}}) {
    withRecords([&] { writeRegion(c.platform); });
    // A blank settings record makes the game install its credit configuration.
    withRecords([&] {
      std::vector<u8> blank(152, 0xFF);
      ASSERT_EQ(amBackupWrite(&amBackupDevInfo_MbEeprom, blank.data(), 4096, 152), 0);
    });
    boot();
    EXPECT_EQ(g_SystemRegion, c.platform);
    EXPECT_EQ(acpSystem::getRegion(), c.game) << int{c.platform};
    EXPECT_EQ(_sArcadeManager::_arcadeContext.credit.config.creditMax, c.creditMax) << int{c.platform};
    EXPECT_EQ(g_CreditConfig.creditMax, c.creditMax);
    EXPECT_EQ(g_CreditConfig.cost[1], 1);
    EXPECT_EQ(acpSystem::getCreditCostToStart(), 1);
    EXPECT_STREQ(acpSystem::getCreditToStart(), "1");
    shutdown();
  }
}

TEST_F(SystemTest, CreditChecksByStatusInTicketAndCoinOperation) {
  addNodes(1);
  boot();
  ASSERT_TRUE(g_pBackup->getEEPROM_operation_type_ticket());
  EXPECT_TRUE(acpSystem::isFreePlay());
  // Ticket operation: every start and continue, no credit taken.
  for (auto status : {&acpSystem::setGameEnd, &acpSystem::setGameOver, &acpSystem::setGameContinue}) {
    status(0);
    EXPECT_TRUE(acpSystem::checkCreditStart(0));
  }
  EXPECT_EQ(amCreditInfo.records[0].credit, 0);

  // A player in play may not start and reads -1.
  acpSystem::setGameStart(1);
  EXPECT_EQ(acpSystem::checkCreditStatus(1), -1);
  EXPECT_FALSE(acpSystem::checkCreditStart(1));

  // Coin operation: the cost is taken from the credits.
  g_pBackup->setEEPROM_operation_type_ticket(false);
  EXPECT_FALSE(acpSystem::isFreePlay());
  acpSystem::setGameEnd(0);
  EXPECT_EQ(acpSystem::checkCreditStatus(0), 0);
  EXPECT_FALSE(acpSystem::checkCreditStart(0));
  amCreditAddService(0, 2);
  EXPECT_EQ(acpSystem::checkCreditStatus(0), 2);
  EXPECT_TRUE(acpSystem::checkCreditStart(0));
  EXPECT_EQ(amCreditInfo.records[0].credit, 1);
  acpSystem::setGameContinue(0);
  EXPECT_EQ(acpSystem::getPlayerGamePlay(0), 1);
  EXPECT_TRUE(acpSystem::checkCreditStart(0));
  EXPECT_EQ(amCreditInfo.records[0].credit, 0);
  acpSystem::setGameOver(0);
  EXPECT_EQ(acpSystem::getPlayerStatus(0), ACP_PLAYER_GAME_OVER);
  EXPECT_EQ(acpSystem::getPlayerGamePlay(0), 0);
}

TEST_F(SystemTest, JvsBoardChecksAndTheirSuppressionInTestMode) {
  struct Case {
    const char* name;
    int nodes;
    bool unfit;
    int atStart;       // slError_ after initialize
    int afterAttract;  // after checkIOBoardInit
  };
  const Case cases[] = {
      {"one fit node", 1, false, 0, 0},
      {"two nodes", 2, false, -2, -2},
      {"no node", 0, false, -2, -1},
      {"one unfit node", 1, true, 0, -2},
  };
  for (bool testMode : {false, true}) {
    for (const Case& c : cases) {
      m_bus.clear();
      acpSystem::slError_ = 0;
      addNodes(c.nodes, c.unfit ? amEmuJvsNodeConfig::unfit() : amEmuJvsNodeConfig::standard());
      g_bTestMode = testMode;
      acpSystem::initialize();
      EXPECT_EQ(acpSystem::slError_, testMode ? 0 : c.atStart) << c.name << testMode;
      acpSystem::checkIOBoardInit();
      EXPECT_EQ(acpSystem::slError_, testMode ? 0 : c.afterAttract) << c.name << testMode;
      acpSystem::terminate();
    }
  }
  // Without a board expected nothing is checked.
  m_bus.clear();
  g_bTestMode = false;
  acpSystem::slError_ = 0;
  g_bJVSConnect = false;
  acpSystem::initialize();
  acpSystem::checkIOBoardInit();
  EXPECT_EQ(acpSystem::slError_, 0);
  acpSystem::terminate();
  g_bJVSConnect = true;
}

TEST_F(SystemTest, TheExitLeavesTheTestModeMarker) {
  addNodes(1);
  boot();
  shutdown();
  EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "/tmp/vexaboot/test"));
}

TEST(SoundStack, AFullStackOverwritesItsTop) {
  for (int code = 1; code <= 17; ++code) acpSystem::acCreditSetSound(code);
  std::vector<int> popped;
  for (int i = 0; i < 17; ++i) popped.push_back(acpSystem::acCreditGetSound());
  std::vector<int> expected = {17};
  for (int code = 15; code >= 1; --code) expected.push_back(code);
  expected.push_back(0);
  EXPECT_EQ(popped, expected);
}

}  // namespace

}  // namespace system_test
}  // namespace cabinettest
