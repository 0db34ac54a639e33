// The attendant and the scripted panel in front of a whole simulated cabinet
// (RideRig.h): the power-up dialogue, the return after an emergency stop
// and after a halted test, the riders boarding in both operations, and a scripted coin and START
// giving the same board command log in two runs.
#include <gtest/gtest.h>

#include "platform/arcade/panel/tests/RideRig.h"

namespace ride_rig_test {

namespace {

using paneltest::RideRig;
using paneltest::RigOptions;
using paneltest::StandIn;

TEST(PanelAttendant, PassesThePowerUpDialogueAlone) {
  RideRig rig;
  int ownStarts = 0;
  ASSERT_TRUE(rig.runUntil(
      [&] {
        ownStarts += rig.attendant()->pressedStart();
        return rig.state() == StandIn::Attract;
      },
      300));
  rig.frames(3);
  // The one press it says is its own, so the program can say whose it was.
  EXPECT_EQ(ownStarts, 1);
  EXPECT_EQ(rig.request(), CBORD_REQ_ADV_FREE);
  EXPECT_EQ(rig.boardStatus(), 6);
  EXPECT_EQ(rig.requests(), (std::vector<int>{1, 2, 3, 4, 6}));
  // INITIALIZE was let go again, and the tower's START was pressed once.
  EXPECT_EQ(rig.board().board().switches() & RIDE_SENSOR_INITIALIZE, 0u);
  EXPECT_EQ(rig.bus().panel(0).player[0][0] & 0x80, 0);
}

TEST(PanelAttendant, WithoutItTheDialogueWaitsForTheOperator) {
  RideRig idle({true, false, ""});
  idle.frames(120);
  EXPECT_EQ(idle.state(), StandIn::WaitInitialize);
  EXPECT_EQ(idle.boardStatus(), 1);
}

TEST(PanelAttendant, ScriptedOperatorPassesTheDialogueAsTheKeysDo) {
  RideRig rig({true, false,
               "on request 2 +10 press initialize\n"
                         "on request 3 release initialize\n"
                         "on request 3 +10 tap start1\n"});
  ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Attract; }, 300));
  EXPECT_EQ(rig.requests(), (std::vector<int>{1, 2, 3, 4, 6}));
}

// A START the panel holds when the tower's START is asked for is the
// panel's: the attendant adds nothing it could call its own.
TEST(PanelAttendant, APressOfThePanelIsNotTheAttendants) {
  RideRig rig({true, true, "on request 3 press start1\n"});
  int ownStarts = 0;
  ASSERT_TRUE(rig.runUntil(
      [&] {
        ownStarts += rig.attendant()->pressedStart();
        return rig.state() == StandIn::Attract;
      },
      300));
  EXPECT_EQ(ownStarts, 0);
}

TEST(PanelAttendant, ReturnAfterAnEmergencyStopGetsItsReset) {
  for (bool attendant : {true, false}) {
    SCOPED_TRACE(attendant ? "attendant" : "no attendant");
    // Without the attendant the script is the operator at power-up. The stop
    // is pressed in attract mode and let go once the game answered.
    const std::string operatorLines =
        "on request 2 press initialize\n"
        "on request 3 release initialize\n"
        "on request 3 +5 tap start1\n";
    RideRig rig({true, attendant,
                 (attendant ? "" : operatorLines) +
                     "on request 6 +20 press game-stop\n"
                     "on request 16 +5 release game-stop\n"});
    ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Return; }, 300));
    ASSERT_TRUE(rig.runUntil([&] { return rig.boardStatus() == 20; }, 30));
    if (!attendant) {
      rig.frames(60);
      EXPECT_EQ(rig.boardStatus(), 20);  // RESET is nobody's
      continue;
    }
    ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Attract; }, 300));
    EXPECT_EQ(rig.requests(), (std::vector<int>{1, 2, 3, 4, 6, 16, 20, 21, 6}));
    EXPECT_EQ(rig.board().board().switches() & RIDE_SENSOR_RESET, 0u);
  }
}

TEST(PanelAttendant, BringsARideLeftHaltedByATestBack) {
  for (bool attendant : {true, false}) {
    SCOPED_TRACE(attendant ? "attendant" : "no attendant");
    RideRig rig({true, attendant, "", true});
    ASSERT_TRUE(rig.runUntil([&] { return rig.boardStatus() == 16; }, 10));
    if (!attendant) {
      rig.frames(60);
      EXPECT_EQ(rig.boardStatus(), 16);  // INITIALIZE is nobody's
      continue;
    }
    ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Attract; }, 300));
    EXPECT_EQ(rig.requests(), (std::vector<int>{16, 20, 21, 6}));
    EXPECT_EQ(rig.board().board().switches() & (RIDE_SENSOR_INITIALIZE | RIDE_SENSOR_RESET), 0u);
  }
}

TEST(PanelAttendant, RidersBoardInTicketAndInCoinOperation) {
  struct Case {
    const char* name;
    bool ticket;
    const char* script;
  };
  const Case cases[] = {
      // Free play: the board starts boarding when the belts open.
      {"ticket", true, "on request 6 +30 tap start1\n"},
      // Coin operation: the game asks for the riders once the credit is taken.
      {"coin", false, "on request 5 +10 tap coin1\non request 5 +30 tap start1\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RideRig rig({k.ticket, true, k.script});
    ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Game; }, 400));
    rig.frames(5);
    EXPECT_EQ(rig.boardStatus(), 12);  // no safety stop: the belts are locked again
    EXPECT_EQ(rig.cabinet().riderBits(), 0u);
    const std::vector<int> want = k.ticket ? std::vector<int>{1, 2, 3, 4, 6, 8, 12}
                                           : std::vector<int>{1, 2, 3, 4, 5, 8, 12};
    EXPECT_EQ(rig.requests(), want);
    // The riders opened their belts once: boarding (8), ready (9), game.
    std::vector<int> statuses = rig.statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(std::vector<int>(statuses.end() - 3, statuses.end()), (std::vector<int>{8, 9, 12}));
  }
}

TEST(PanelAttendant, NoStartNoBoarding) {
  RideRig rig;
  ASSERT_TRUE(rig.runUntil([&] { return rig.state() == StandIn::Attract; }, 300));
  rig.frames(100);
  EXPECT_EQ(rig.state(), StandIn::Attract);
  EXPECT_EQ(rig.boardStatus(), 6);
}

TEST(PanelScript, CoinAndStartGiveTheSameBoardLogInTwoRuns) {
  const char* script =
      "at 400 tap coin1\n"
      "at 420 tap start1\n"
      "at 421 aim 1 0.25 0.75\n";
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    RideRig rig({false, true, script});
    rig.frames(480);
    ASSERT_EQ(rig.state(), StandIn::Game);
    if (run == 0) {
      first = rig.log();
      ASSERT_GT(first.size(), 400u);
    } else {
      EXPECT_EQ(rig.log(), first);
    }
  }
}

}  // namespace

}  // namespace ride_rig_test
