// The test menu as the main object runs it in test mode, on the emulated
// cabinet, its buttons pressed on the simulated JVS node.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// First: the X headers the others bring define names (None) it uses.
#include "game/shell/tests/MainRig.h"
//
#include "game/screens/TestMenu.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "platform/arcade/game/Backup.h"

namespace test_menu_test {

namespace {

class TestMenuTest : public maintest::MainRig {
 protected:
  // The menu's texts of its last draw, as "text@x,y".
  std::vector<std::string> screen() {
    g_pTestMenu->draw();
    std::vector<std::string> out;
    for (int i = 0; i < g_pVRBFont->getEntryNum(); ++i) {
      vrbFont::Entry& e = g_pVRBFont->getEntry(i);
      out.push_back(std::string(e.text) + "@" + std::to_string(e.x) + "," + std::to_string(e.y));
    }
    g_pVRBFont->exec();
    return out;
  }
  bool shows(const std::string& text) {
    for (const std::string& s : screen()) {
      if (s == text) return true;
    }
    return false;
  }
  void pressService() {
    setServiceSwitch(true);
    frames(2);
    setServiceSwitch(false);
    frames(2);
  }
  void touchMarker(const char* platformPath) {
    EXPECT_FALSE(m_dir.write(std::string(platformPath).substr(1), {}).empty());
  }
};

TEST_F(TestMenuTest, OpensOnExitWithTheMenuAndTheBoardHalted) {
  start(true);
  frame();
  EXPECT_TRUE(pLoopManager->checkMode("testmenu"));
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  EXPECT_EQ(g_pTestMenu->m_iCursor, TestMenu::ITEM_EXIT);
  EXPECT_EQ(g_GameMode, 7);
  EXPECT_EQ(board().m_uRequest, CBORD_REQ_TEST);
  const std::vector<std::string> s = screen();
  for (const char* text :
       {"GAME TEST MODE@0,60", "INPUT TEST@540,120", "BACKUP DATA CLEAR@540,330", "EXIT@540,420",
        "\xA1\xBD\xA1\xE4@480,420", "SELECT WITH SERVICE BUTTON@0,660", "AND PRESS TEST BUTTON@0,690"}) {
    EXPECT_NE(std::find(s.begin(), s.end(), text), s.end()) << text;
  }
  EXPECT_EQ(s.size(), 13u);
}

TEST_F(TestMenuTest, TheServiceButtonSkipsTheItemsTheBoardCannotServe) {
  start(true);
  frame();
  // No ride control and no board information here: grey, and skipped.
  pressService();
  EXPECT_EQ(g_pTestMenu->m_iCursor, TestMenu::ITEM_INPUT_TEST);
  EXPECT_EQ(g_pTestMenu->m_iCursorLine, 4);
  std::vector<int> visited;
  for (int i = 0; i < 7; ++i) {
    pressService();
    visited.push_back(g_pTestMenu->m_iCursor);
  }
  EXPECT_EQ(visited, std::vector<int>({1, 2, 4, 6, 7, 8, 0}));
  EXPECT_FALSE(g_pTestMenu->m_bRideControl);
  g_pTestMenu->draw();
  bool greyRide = false;
  for (int i = 0; i < g_pVRBFont->getEntryNum(); ++i) {
    vrbFont::Entry& e = g_pVRBFont->getEntry(i);
    if (std::string(e.text) == "RIDE TURN TEST") greyRide = e.colorTable[0][0] == TestMenu::kGrey;
  }
  g_pVRBFont->exec();
  EXPECT_TRUE(greyRide);
  // With the seat control on, the ride turn test is offered.
  board().m_bSeatEnable = true;
  g_pTestMenu->m_iCursor = TestMenu::ITEM_GAME_ASSIGNMENTS;
  pressService();
  EXPECT_EQ(g_pTestMenu->m_iCursor, TestMenu::ITEM_RIDE_TURN_TEST);
}

TEST_F(TestMenuTest, ExitAsksForTheShutdownThenEndsItAndDrawsNoMore) {
  start(true);
  frameUntil(40);
  pressTestSwitch();
  frame();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_LEAVING);
  EXPECT_EQ(g_iSystemShutdown, 1);
  // The next frame: the last state at once; no halt marker without status 26.
  board().m_status.status = 5;
  frame();
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_FALSE(acpBackup::isExistTesthaltFile());
}

TEST_F(TestMenuTest, AShutdownWhileTheBoardIsHaltedLeavesTheHaltMarker) {
  start(true);
  frame();
  board().m_status.status = CBORD_REQ_TEST_STOPPED;
  g_iSystemShutdown = 1;
  g_pTestMenu->exec();
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_TRUE(acpBackup::isExistTesthaltFile());
  EXPECT_EQ(g_pVRBFont->getEntryNum(), 0);
}

TEST_F(TestMenuTest, TheMarkersSwitchTheSeatControlAndTheHaltRequestAtItsStart) {
  touchMarker(acpBackup::kSeatiniFile);
  touchMarker(acpBackup::kTesthaltFile);
  start(true);
  frame();
  EXPECT_TRUE(board().m_bSeatEnable);
  EXPECT_EQ(board().m_uRequest, CBORD_REQ_TEST_STOPPED);
}

}  // namespace

}  // namespace test_menu_test
