// The seat, air and screen managers against the ride board object: the seat
// codes each request queues, the ramp that holds timed vibrations back while
// the seat turns, the blowers frame by frame, the wipe and the flip of the
// picture, and the stage events of the three mailboxes. A game runs (the coin
// object's in-game flag) unless a row says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/presentation/Shader.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/ScreenManager.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"
#include "platform/arcade/game/tests/DisplayRecorder.h"

namespace seat_manager_test {

namespace {

// The one file the display recorder knows by default. A row that empties the recorder's file list
// makes the wipe unavailable.
constexpr const char* kWipe = "ok_sp_auth_wipe.fnr";

// Puts the seat manager on a real board object, with a recorder for the layouts and a capture for
// the console. Tests call start() for a manager in a known state, send requests, step it with
// exec(), and read the result from the board's pending and base commands.
class SeatManagerTest : public cbordtest::CbordTest {
 protected:
  void SetUp() override {
    CbordTest::SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    g_pCoin = new gsysCoin;
    g_pCoin->flag = true;
    // The seat, screen and air receivers join this object's list when the seat manager is created,
    // so it has to exist before start() is called.
    m_stage = std::make_unique<VRBStageManager>();
    g_pShader = &m_shader;
    g_bScreenTest = true;
    *g_dbgConsole.getDebugOutFlag() = true;  // the console lines reach the capture
  }
  // The seat manager goes first, since its receivers have to leave the stage manager's list while
  // that list still exists. Tests that delete the manager themselves set the pointer to null,
  // which makes this delete harmless.
  void TearDown() override {
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
    g_bScreenTest = true;
    g_pShader = nullptr;
    m_stage.reset();
    delete g_pCoin;
    g_pCoin = nullptr;
    CbordTest::TearDown();
  }

 public:
  // Creates the seat manager, runs its first step (which stops whatever the
  // board ran) and empties the board's seat queue.
  vrbSeatManager& start() {
    // The old pointer is overwritten, so a test that calls start() again deletes the previous
    // manager first. The air and screen managers come and go with this object.
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    board().resetSendParam();
    return *g_pSeatManager;
  }
  VRBCbord& board() { return *m_cbord; }
  // The seat code the board holds pending, -1 when none.
  int pending() { return board().m_iPendType == SEAT_TYPE_NONE ? -1 : board().m_uPendCode; }
  // The counterpart for the base command, which the board keeps apart from the pending one. Both
  // helpers go by the type and not by the code, because a stop has the code 0x00 and must still
  // count as a command.
  int base() { return board().m_iBaseType == SEAT_TYPE_NONE ? -1 : board().m_uBaseCode; }

  cabinettest::DisplayRecorder m_display{{kWipe}};
  vrtest::ConsoleCapture m_console;
  std::unique_ptr<VRBStageManager> m_stage;
  acpShader m_shader;
};

using Call = std::function<int(vrbSeatManager&)>;

// Sends one request per row and checks four things: the returned id, the pending code, the base
// code and the console. A refused request returns -1 and leaves both commands empty.
TEST_F(SeatManagerTest, SettersQueueTheirSeatCodes) {
  struct Row {
    const char* name;
    Call call;
    bool inGame;
    bool id;  // returns the board's id, else -1
    int seat;  // pending code, -1 none
    int base;  // base code, -1 none
    const char* message;
  };
  // Refusals come in two forms. Position 6, type 0, a base vibration of 0 frames and the position
  // and vibration requests outside a game are dropped silently, while a bad speed, level, pattern
  // or interval also prints a message. setType() and stopVib() work outside a game too.
  const std::vector<Row> rows = {
      {"position 3 fastest", [](auto& s) { return s.set(3, 0, 2); }, true, true, 0x45, -1, ""},
      {"position 5 slowest", [](auto& s) { return s.set(5, 4, 2); }, true, true, 0x61, -1, ""},
      {"position above 5", [](auto& s) { return s.set(6, 0, 2); }, true, false, -1, -1, ""},
      {"speed 7", [](auto& s) { return s.set(0, 7, 2); }, true, false, -1, -1, "illegal set seat (16)"},
      {"negative position", [](auto& s) { return s.set(-1, 0, 2); }, true, false, -1, -1, "illegal set seat (5)"},
      {"vib0", [](auto& s) { return s.setVib0(0, 0, 60, 2); }, true, true, 0x79, -1, ""},
      {"vib0 level 3", [](auto& s) { return s.setVib0(2, 3, 60, 2); }, true, true, 0x71, -1, ""},
      {"vib0 pattern 3", [](auto& s) { return s.setVib0(3, 0, 60, 2); }, true, false, -1, -1, "illegal set vib0 (2)"},
      {"vib0 level 9", [](auto& s) { return s.setVib0(1, 9, 60, 2); }, true, false, -1, -1, "illegal set vib0 (119)"},
      {"vib1", [](auto& s) { return s.setVib1(2, 3, 1, 2); }, true, true, 0x99, -1, ""},
      {"vib1 interval 3", [](auto& s) { return s.setVib1(0, 0, 3, 2); }, true, false, -1, -1, "illegal set vib1 (179)"},
      {"vib2", [](auto& s) { return s.setVib2(2, 30, 2); }, true, true, 0x82, -1, ""},
      {"vib2 level 5", [](auto& s) { return s.setVib2(5, 30, 2); }, true, false, -1, -1, "illegal set vib2 (0)"},
      {"type 3", [](auto& s) { return s.setType(3); }, true, true, 0xAF, -1, ""},
      {"type 3 outside a game", [](auto& s) { return s.setType(3); }, false, true, 0xAF, -1, ""},
      {"type 0", [](auto& s) { return s.setType(0); }, true, false, -1, -1, ""},
      {"stop outside a game", [](auto& s) { s.stopVib(-1); return -1; }, false, false, 0x00, -1, ""},
      {"base vib0", [](auto& s) { return s.setBaseVib0(0, 0, 30, 2); }, true, true, -1, 0x79, ""},
      {"base vib0 for 0 frames", [](auto& s) { return s.setBaseVib0(0, 0, 0, 2); }, true, false, -1, -1, ""},
      {"base vib1", [](auto& s) { return s.setBaseVib1(2, 3, 1, 2); }, true, true, -1, 0x99, ""},
      {"base vib2", [](auto& s) { return s.setBaseVib2(0, 30, 2); }, true, true, -1, 0x83, ""},
      {"base vib2 level 5", [](auto& s) { return s.setBaseVib2(5, 30, 2); }, true, false, -1, -1,
       "illegal set base vib2 (0)"},
      {"position outside a game", [](auto& s) { return s.set(3, 0, 2); }, false, false, -1, -1, ""},
      {"vib0 outside a game", [](auto& s) { return s.setVib0(0, 0, 60, 2); }, false, false, -1, -1, ""},
      {"base vib1 outside a game", [](auto& s) { return s.setBaseVib1(2, 3, 1, 2); }, false, false, -1, -1, ""},
  };
  vrbSeatManager& seat = start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    board().resetSendParam();
    // The base command is reset by hand next to the pending one, so that base() shows only what
    // this row has set.
    board().m_uBaseCode = 0;
    board().m_iBaseType = SEAT_TYPE_NONE;
    g_pCoin->flag = row.inGame;
    m_console.clear();
    const int result = row.call(seat);
    if (row.id) {
      EXPECT_GT(result, 0);
    } else {
      EXPECT_EQ(result, -1);
    }
    EXPECT_EQ(pending(), row.seat);
    EXPECT_EQ(base(), row.base);
    if (*row.message != '\0') {
      EXPECT_TRUE(m_console.contains(row.message)) << testing::PrintToString(m_console.lines());
    } else {
      // A row without a message demands a silent console, so an unexpected complaint fails the row
      // even if its codes are right.
      EXPECT_TRUE(m_console.lines().empty()) << testing::PrintToString(m_console.lines());
    }
  }
}

// A manager given a call log keeps the requests as passed, in a game or
// not; the base vibrations and the hit shake are not logged.
TEST_F(SeatManagerTest, AGivenCallLogKeepsTheRequestsAsPassed) {
  // Logging comes before the checks: position 6 and air type 99 are refused requests, and the
  // calls made with the flag off lie outside a game, yet they appear in the logs.
  vrbSeatManager& seat = start();
  // Made before a log is attached, so it must work without one and be missing from the list below.
  seat.set(1, 0, 2);  // no log yet
  vrbRideCallLog seatLog, airLog;
  seat.m_pCallLog = &seatLog;
  g_pAirManager->m_pCallLog = &airLog;
  seat.set(6, 0, 2);
  seat.setVib0(1, 1, 147, 2);
  seat.setBaseVib0(0, 0, 30, 2);
  // Not logged either: the expected list goes from setVib0 straight to setVib1.
  seat.setType(3);
  g_pCoin->flag = false;
  seat.setVib1(1, 1, 0, 2);
  seat.setVib2(3, 90, 2);
  g_pAirManager->set(4, 60);
  g_pCoin->flag = true;
  g_pAirManager->set(99, 60);
  EXPECT_EQ(seatLog, (vrbRideCallLog{"set(6, 0, 2)", "setVib0(1, 1, 147, 2)", "setVib1(1, 1, 0, 2)",
                                     "setVib2(3, 90, 2)"}));
  EXPECT_EQ(airLog, (vrbRideCallLog{"set(4, 60)", "set(99, 60)"}));
  g_pAirManager->m_pCallLog = nullptr;
}

TEST_F(SeatManagerTest, TheFirstStepStopsTheSeatAndClearsTheBase) {
  // Gives the board a base vibration, so that the manager's first step has something to clear.
  board().setSeatParamBase(0x79);
  // Created here and not through start(), which would empty the pending stop that this test wants
  // to see.
  g_pSeatManager = new vrbSeatManager;
  g_pSeatManager->exec();
  EXPECT_EQ(board().m_iPendType, SEAT_TYPE_STOP);
  EXPECT_EQ(board().m_iPendId, 0);
  EXPECT_EQ(board().m_iBaseType, SEAT_TYPE_STOP);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, vrbSeatManager::kStoppedFrames);
  // Empties the queue, so a second stop sent in any of the next 200 steps would show up as
  // pending.
  board().resetSendParam();
  for (int i = 0; i < 200; ++i) g_pSeatManager->exec();
  EXPECT_EQ(pending(), -1) << "the stop is sent once";
}

// A timed vibration starts its countdown when the simulated turn has reached its target, so the
// stop comes after the turning steps plus the vibration's frames. For position 3 that is (0xA000 -
// 0x4000) / 1024 = 24 steps, and with 60 frames the stop falls on step 84.
TEST_F(SeatManagerTest, TimedVibrationsCountOnlyOnceTheRampHasArrived) {
  struct Row {
    const char* name;
    int position;  // -1: no turn
    Call vibration;
    int frames;  // steps until the stop with the vibration's id
  };
  // The second and the last row make the same turn with the same speed, yet it takes 24 steps in
  // one and 32 in the other: the step of the ramp follows the vibration, not the speed given to
  // set().
  const std::vector<Row> rows = {
      {"vib0 at rest", -1, [](auto& s) { return s.setVib0(0, 0, 60, 2); }, 60},
      // 0x4000 to 0xA000 at the level-0 step 1024: 24 steps of turning.
      {"vib0 while turning to 3", 3, [](auto& s) { return s.setVib0(0, 0, 60, 2); }, 24 + 60},
      // 0x4000 to 0x2000 at 1024: 8 steps.
      {"vib0 while turning to 0", 0, [](auto& s) { return s.setVib0(1, 1, 10, 2); }, 8 + 10},
      // 0x4000 to 0xA000 at the level-2 step 768: 32 steps.
      {"vib2 while turning to 3", 3, [](auto& s) { return s.setVib2(2, 5, 2); }, 32 + 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vrbSeatManager& seat = start();
    if (row.position >= 0) seat.set(row.position, 4, 2);
    const int id = row.vibration(seat);
    // Removes the vibration's own command. Left pending, it would end the loop below before the
    // first step.
    board().resetSendParam();
    int steps = 0;
    // The limit of 500 keeps a stop that never comes from hanging the test; the step count then
    // fails the comparison.
    while (steps < 500 && pending() == -1) {
      seat.exec();
      ++steps;
    }
    EXPECT_EQ(steps, row.frames);
    EXPECT_EQ(board().m_iPendType, SEAT_TYPE_STOP);
    // The stop carries the id of the vibration it ends, not a new one.
    EXPECT_EQ(board().m_iPendId, id);
    EXPECT_EQ(seat.m_iVibState, vrbSeatManager::VIB_NONE);
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
  }
}

TEST_F(SeatManagerTest, VibrationOneRunsUntilStopped) {
  vrbSeatManager& seat = start();
  EXPECT_EQ(seat.setVib1(2, 3, 1, 2), board().m_iPendId);
  // Read before the reset, because the stop further down has to name this id.
  const int id = board().m_iPendId;
  board().resetSendParam();
  // Vibration 1 takes no duration, so 300 steps must pass without a stop being queued.
  for (int i = 0; i < 300; ++i) seat.exec();
  EXPECT_EQ(pending(), -1);
  seat.stopVib(id);
  EXPECT_EQ(board().m_iPendType, SEAT_TYPE_STOP);
  EXPECT_EQ(board().m_iPendId, id);
}

// Base vibrations use the same kinds of request but end in the board's base command. A timed one
// is cleared by the manager with its own id; vibration 1 needs stopBaseVib(), which with -1 leaves
// id 0.
TEST_F(SeatManagerTest, BaseVibrationsEndThroughTheBoardsBaseCommand) {
  vrbSeatManager& seat = start();
  seat.setBaseVib2(1, 20, 2);
  const int id = board().m_iBaseId;
  // One step short of the 20 frames: the code must still be there, which pins the end to the 20th
  // step exactly.
  for (int i = 0; i < 19; ++i) seat.exec();
  EXPECT_EQ(base(), 0x83);
  seat.exec();
  EXPECT_EQ(board().m_iBaseType, SEAT_TYPE_STOP) << "cleared on the 20th step";
  EXPECT_EQ(board().m_iBaseId, id);

  seat.setBaseVib1(0, 0, 0, 2);
  for (int i = 0; i < 100; ++i) seat.exec();
  EXPECT_EQ(base(), 0xBF) << "vibration 1 stands until stopped";
  seat.stopBaseVib(-1);
  EXPECT_EQ(board().m_iBaseType, SEAT_TYPE_STOP);
  EXPECT_EQ(board().m_iBaseId, 0);
}

// The air byte frame by frame: which bits are on in which frames.
struct Blow {
  u8 bit;
  int first, last;  // frames, counted from 1
  bool operator==(const Blow&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages. The unary
// plus promotes the u8 to int; without it the stream would print a character.
void PrintTo(const Blow& b, std::ostream* os) { *os << "{0x" << std::hex << +b.bit << std::dec << " " << b.first << "-" << b.last << "}"; }

// Runs each row for 200 frames, turns the board's air bits into a list of blows and compares that
// with the expected list. Frames on which a blower is off count as well, since a gap would split
// one blow into two.
TEST_F(SeatManagerTest, BlowTypesDriveTheBlowersFrameByFrame) {
  struct Call {
    int frame, type, time;
  };
  struct Row {
    const char* name;
    std::vector<Call> calls;
    std::vector<Blow> blows;
    const char* message;
    bool inGame = true;
  };
  constexpr u8 F1 = CBORD_AIR_FRONT_1, F2 = CBORD_AIR_FRONT_2, R1 = CBORD_AIR_REAR_1, R2 = CBORD_AIR_REAR_2;
  // A time of 0 uses the type's own length: 15 frames for type 7, 30 for type 25, 120 for type 3.
  // A positive time replaces it and a negative one blows nothing. In the staggered types the
  // second pair starts 30 frames after the first, so its 60 frames are 31 to 90.
  const std::vector<Row> rows = {
      {"20: player 2 staggered", {{1, 20, 0}}, {{F1, 1, 60}, {R1, 1, 60}, {F2, 31, 90}, {R2, 31, 90}}, ""},
      {"22: player 1 staggered", {{1, 22, 0}}, {{F2, 1, 60}, {R2, 1, 60}, {F1, 31, 90}, {R1, 31, 90}}, ""},
      {"12 for 45 frames", {{1, 12, 45}}, {{R1, 1, 45}}, ""},
      {"12 for -100 frames", {{1, 12, -100}}, {}, ""},
      {"7: player 2 front", {{1, 7, 0}}, {{F2, 1, 15}}, ""},
      {"25: player 2 both", {{1, 25, 0}}, {{F2, 1, 30}, {R2, 1, 30}}, ""},
      {"0", {{1, 0, 30}}, {}, "illegal blow type (0)"},
      {"26", {{1, 26, 30}}, {}, "illegal blow type (26)"},
      {"outside a game", {{1, 2, 0}}, {}, "", false},
      {"a short blow never shortens a long one", {{1, 3, 0}, {10, 5, 0}}, {{F1, 1, 120}, {R1, 1, 120}, {F2, 1, 120},
                                                                           {R2, 1, 120}}, ""},
      {"a later blow extends a running one", {{1, 6, 0}, {10, 9, 0}}, {{F1, 1, 39}}, ""},
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    board().resetSendParam();
    g_pCoin->flag = row.inGame;
    m_console.clear();
    std::vector<Blow> blows;
    // All rows share one manager, so the loop has to outlast the longest blow, 120 frames;
    // otherwise its rest would leak into the next row.
    for (int frame = 1; frame <= 200; ++frame) {
      for (const Call& c : row.calls) {
        // Set before exec() of the same frame, so a blow counts from the frame it is requested in.
        // Type 9 set on frame 10 lasts 30 frames and ends on 10 + 30 - 1 = 39.
        if (c.frame == frame) g_pAirManager->set(c.type, c.time);
      }
      g_pAirManager->exec();
      board().set_param();
      for (u8 bit : {F1, F2, R1, R2}) {
        if ((board().m_uAirFlags & bit) == 0) continue;
        Blow* open = nullptr;
        for (Blow& b : blows) {
          // A blow that reached the previous frame is still open and grows by one. If there is
          // none, the bit has just come on and a new blow begins with this frame as both its first
          // and last.
          if (b.bit == bit && b.last == frame - 1) open = &b;
        }
        if (open != nullptr) {
          open->last = frame;
        } else {
          blows.push_back({bit, frame, frame});
        }
      }
    }
    std::vector<Blow> expected = row.blows;
    // Blows are collected in the order they start, while the rows list them freely. Sorting both
    // by bit and then by first frame makes the comparison independent of that.
    auto order = [](const Blow& a, const Blow& b) { return a.bit != b.bit ? a.bit < b.bit : a.first < b.first; };
    std::sort(blows.begin(), blows.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(blows, expected);
    if (*row.message != '\0') {
      EXPECT_TRUE(m_console.contains(row.message));
    }
  }
}

// What the picture shows after each step: the screen state, the board's
// front flag and the shader's frame offset target.
struct Picture {
  int state;
  bool front;
  f32 offset;
  bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& p, std::ostream* os) { *os << "{" << p.state << ", " << p.front << ", " << p.offset << "}"; }

// The screen state changes at once when the seat turns to the rear, but the picture flips on the
// 40th step. Looking after 39 and after 40 steps pins that moment.
TEST_F(SeatManagerTest, TurningTheSeatWipesAndFlipsThePicture) {
  struct Row {
    const char* name;
    int motion;
    bool wipeData;
    bool screenTest;
    int position;
    Picture before;            // after 39 steps
    Picture after;             // after 40 steps
    std::vector<std::string> branches;  // of the wipe, empty: no wipe
  };
  // In rearPending the state already says rear while the board's front flag and the shader's
  // offset are still those of the front; rear is the same state after the flip.
  const Picture front{0, true, 0.0f}, rearPending{1, true, 0.0f}, rear{1, false, 1.0f};
  // Positions 3 to 5 count as rear here, 2 as front. Missing wipe data drops the wipe but not the
  // flip. With the screen test off it is the other way round: a wipe is created but stays hidden,
  // and the picture never flips.
  const std::vector<Row> rows = {
      {"rear under normal motion", CBORD_REQ_GAME_NORMAL, true, true, 4, rearPending, rear, {"start 0", "sleep 1"}},
      {"rear under mild motion", CBORD_REQ_GAME_MILD, true, true, 4, front, front, {}},
      {"rear without wipe data", CBORD_REQ_GAME_NORMAL, false, true, 3, rearPending, rear, {}},
      {"rear without the screen test", CBORD_REQ_GAME_NORMAL, true, false, 5, rearPending, rearPending,
       {"start 0", "sleep 1"}},
      {"a front position", CBORD_REQ_GAME_NORMAL, true, true, 2, front, front, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    board().m_uGameMotion = static_cast<u8>(row.motion);
    m_display.m_files = row.wipeData ? std::vector<std::string>{kWipe} : std::vector<std::string>{};
    g_bScreenTest = row.screenTest;
    vrbSeatManager& seat = start();
    // The previous row may have ended with the picture at the rear, and the board outlives the
    // manager, so the flag is set back by hand.
    board().m_bFront = true;
    seat.set(row.position, 0, 2);
    if (row.motion == CBORD_REQ_GAME_MILD) {
      // Under mild motion position 4 is replaced by position 1, a front position, and so neither
      // the wipe nor the flip takes place.
      EXPECT_EQ(pending(), 0x25) << "sent as position 1";
    }
    auto picture = [&] {
      return Picture{g_pScreenManager->m_iScreenState, board().m_bFront, m_shader.m_fFrameOffsetTarget};
    };
    for (int i = 0; i < 39; ++i) seat.exec();
    EXPECT_EQ(picture(), row.before);
    seat.exec();
    EXPECT_EQ(picture(), row.after);
    const int slot = g_pScreenManager->m_iWipeSlot;
    if (row.branches.empty()) {
      EXPECT_EQ(slot, -1);
    } else {
      ASSERT_GE(slot, 0);
      EXPECT_EQ(m_display.at(slot).data, 10);
      EXPECT_EQ(m_display.at(slot).branches, row.branches);
      EXPECT_EQ(m_display.at(slot).visible, row.screenTest);
      EXPECT_EQ(m_display.at(slot).scale, vrbScreenManager::kWipeScale);
    }
    // Deleted inside the loop, both to make room for the next start() and to check that the wipe's
    // slot is given back.
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    EXPECT_TRUE(m_display.m_slots.empty()) << "the wipe is freed with the manager";
  }
}

TEST_F(SeatManagerTest, TheWayBackPlaysTheOtherBranchAndTheWipeHidesAtItsEnd) {
  vrbSeatManager& seat = start();
  seat.set(3, 0, 2);
  // Forty steps complete the turn to the rear, flip included; the way back can only be tested from
  // there.
  for (int i = 0; i < 40; ++i) seat.exec();
  ASSERT_FALSE(board().m_bFront);
  seat.set(1, 0, 2);
  seat.exec();
  // Read again after the step, because the turn back frees the first wipe and creates another one.
  const int slot = g_pScreenManager->m_iWipeSlot;
  ASSERT_GE(slot, 0);
  EXPECT_EQ(m_display.m_slots.size(), 1u) << "the first wipe was freed";
  // The mirror of the way to the rear, which starts branch 0 and puts branch 1 to sleep.
  EXPECT_EQ(m_display.at(slot).branches, (std::vector<std::string>{"sleep 0", "start 1"}));
  // The end is tested from both sides: at exactly 5.0 the wipe is still visible, and it hides once
  // its time has gone past that.
  m_display.at(slot).time = 5.0f;
  seat.exec();
  EXPECT_TRUE(m_display.at(slot).visible);
  m_display.at(slot).time = 5.25f;
  seat.exec();
  EXPECT_FALSE(m_display.at(slot).visible);
  EXPECT_EQ(m_display.at(slot).scale, 0.0f);
  // Three steps have been made since set(1), so 37 more bring the count to the 40 at which the
  // picture flips back.
  for (int i = 0; i < 37; ++i) seat.exec();
  EXPECT_TRUE(board().m_bFront);
  EXPECT_EQ(m_shader.m_fFrameOffsetTarget, 0.0f);

  // Outside a game the screen side stays as it is.
  g_pCoin->flag = false;
  g_pScreenManager->set(1);
  // Written directly, since set() refuses a position outside a game. 0xA000 is the target of
  // position 3, which in a game would turn the picture to the rear; 60 steps are more than the
  // flip would need.
  seat.m_iTarget = 0xA000;
  for (int i = 0; i < 60; ++i) seat.exec();
  EXPECT_EQ(g_pScreenManager->m_iScreenState, 0);
  EXPECT_TRUE(board().m_bFront);
}

// Fires a request through a receiver's mailbox as a stage would, and checks that one exec() of the
// seat manager runs it. That one call serves the air and screen receivers too.
TEST_F(SeatManagerTest, StageEventsRunTheirRequests) {
  enum Receiver { SEAT, AIR, SCREEN };
  struct Row {
    const char* name;
    Receiver receiver;
    std::vector<s32> p;
    int seat;   // pending code, -1 none
    int base;   // base code, -1 none
    u8 air;     // air bits after the step
    int screen; // screen state after the step
    const char* message;
  };
  // For the seat, p[0] selects the request: 3 is taken as a position with its speed in p[1], 7 to
  // 9 are the vibrations and 10 to 12 the base vibrations, with their arguments following. 6 and
  // 13 do nothing, while -1 reaches set() and gets its complaint. Position 3 also puts the screen
  // state at 1.
  const std::vector<Row> rows = {
      {"seat position", SEAT, {3, 0}, 0x45, -1, 0, 1, ""},
      {"seat vib0", SEAT, {7, 0, 0, 60}, 0x79, -1, 0, 0, ""},
      {"seat vib1", SEAT, {8, 2, 3, 1}, 0x99, -1, 0, 0, ""},
      {"seat vib2", SEAT, {9, 2, 30}, 0x82, -1, 0, 0, ""},
      {"seat base vib0", SEAT, {10, 0, 0, 30}, -1, 0x79, 0, 0, ""},
      {"seat base vib1", SEAT, {11, 2, 3, 1}, -1, 0x99, 0, 0, ""},
      {"seat base vib2", SEAT, {12, 0, 30}, -1, 0x83, 0, 0, ""},
      {"seat 6", SEAT, {6, 0, 0, 30}, -1, -1, 0, 0, ""},
      {"seat 13", SEAT, {13, 0, 0, 30}, -1, -1, 0, 0, ""},
      {"seat -1", SEAT, {-1, 0}, -1, -1, 0, 0, "illegal set seat (5)"},
      {"air 12", AIR, {12, 45}, -1, -1, CBORD_AIR_REAR_1, 0, ""},
      {"screen 1", SCREEN, {1}, -1, -1, 0, 1, ""},
      {"screen 2", SCREEN, {2}, -1, -1, 0, 0, ""},
  };
  start();
  std::vector<std::string> names;
  for (acpLinkList* l = m_stage->head; l != nullptr; l = l->next) names.push_back(static_cast<VRBEventModule*>(l)->name);
  // The stage manager's own three receivers come first; the seat manager then adds those of the
  // seat, the screen and the air, in this order.
  EXPECT_EQ(names, (std::vector<std::string>{"vrbStageManager", "vrbStageDisp", "vrbStageCourseNext", "vrbSeatManager",
                                              "vrbScreenManager", "vrbAirManager"}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new manager for each row, so that no screen state, blow or vibration of the previous row
    // remains. The receivers are new as well, which is why the event pointer is fetched after
    // this.
    delete g_pSeatManager;
    start();
    board().m_uBaseCode = 0;
    board().m_iBaseType = SEAT_TYPE_NONE;
    m_console.clear();
    VRBEventModule* event = row.receiver == SEAT     ? g_pSeatManager->m_pEvent
                            : row.receiver == AIR    ? g_pAirManager->m_pEvent
                                                     : g_pScreenManager->m_pEvent;
    for (size_t i = 0; i < row.p.size(); ++i) event->p[i] = row.p[i];
    // The parameters are filled in before the step that reads them. That step carries out the
    // request and sets command and reply back to idle, so the mailbox is free again right away.
    event->command = VRBEventModule::COMMAND_FIRE;
    g_pSeatManager->exec();
    EXPECT_EQ(event->command, VRBEventModule::IDLE);
    EXPECT_EQ(event->reply, VRBEventModule::IDLE);
    EXPECT_EQ(pending(), row.seat);
    EXPECT_EQ(base(), row.base);
    EXPECT_EQ(board().m_uAirFlags, row.air);
    EXPECT_EQ(g_pScreenManager->m_iScreenState, row.screen);
    if (*row.message != '\0') {
      EXPECT_TRUE(m_console.contains(row.message));
    } else {
      EXPECT_TRUE(m_console.lines().empty()) << testing::PrintToString(m_console.lines());
    }
  }
  g_pSeatManager->terminate();  // the destructor after it does nothing twice
  // Six receivers were listed above; the three added with the seat manager are gone after
  // terminate(), before the object itself is deleted.
  EXPECT_EQ(m_stage->count, 3) << "every receiver left the list but the stage manager's own";
  delete g_pSeatManager;
  g_pSeatManager = nullptr;
  // Deleting the seat manager also clears the global pointers of the two managers it owns.
  EXPECT_EQ(g_pScreenManager, nullptr);
  EXPECT_EQ(g_pAirManager, nullptr);
}

}  // namespace

}  // namespace seat_manager_test
