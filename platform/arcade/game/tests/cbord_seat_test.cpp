// The seat command queue of the ride board link: adjustment, queueing, the
// base command, acceptance and the completion of each command type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/arcade/game/tests/CbordTest.h"

namespace cbord_seat_test {

namespace {

using cbordtest::statusPacket;

// Drives the seat command queue with scripted steps and hand-set states, then compares its fields.
// Requests land in a pending slot or, for base commands, in a slot of their own. A fed status
// packet then decides by its seat position whether the pending command becomes the current one,
// and what state and seat code follow. CompletionTable skips the queue: it writes the current
// command's fields and calls check_seat_param directly. The last test follows the one completion
// that depends on counting frames.
class CbordSeatTest : public cbordtest::CbordTest {};

TEST_F(CbordSeatTest, TypeOfEachCode) {
  struct Row {
    u8 code;
    int type;
  };
  // The rows hold both ends of each range: 0x01-0x6F is type 2, 0x70-0x7F type 3 and 0x90-0xBF
  // type 4. Type 5 covers two separate ranges, 0x80-0x8F and 0xC0-0xFF, so a single upper bound
  // cannot tell it from type 4.
  const Row rows[] = {{0x00, 1}, {0x01, 2}, {0x15, 2}, {0x6F, 2}, {0x70, 3}, {0x7F, 3},
                      {0x80, 5}, {0x8F, 5}, {0x90, 4}, {0xBF, 4}, {0xC0, 5}, {0xFF, 5}};
  for (const Row& row : rows) EXPECT_EQ(VRBCbord::seatType(row.code), row.type) << int{row.code};
}

// One step of a queue scenario and what must hold after it (-1: unchecked).
enum Op { SEAT, STOP, BASE, BASE_CLEAR, FRAME };
// Zero is a real expectation here (no pending command, state 0, seat code 0), which is why -1
// marks a field to skip. A step names just the fields that matter to it.
struct Expect {
  int ret = -1;  // SEAT, BASE: the id; BASE_CLEAR: the base type found
  int pendType = -1;
  int pendCode = -1;
  int pendId = -1;
  int curType = -1;
  int curCode = -1;
  int state = -1;
  int seatCode = -1;
  int baseType = -1;
  int baseActive = -1;
};
struct Step {
  Op op;
  int arg;  // SEAT, BASE: code; STOP, BASE_CLEAR: id; FRAME: seat position status
  // A step without expectations only moves the queue on for the steps after it.
  Expect expect = {};
};
struct Scenario {
  const char* name;
  u8 gameMotion;
  std::vector<Step> steps;
};

TEST_F(CbordSeatTest, QueueScenarios) {
  // Motion 13 takes 0x30 off position codes from 0x40 to 0x6F, so 0x52 becomes 0x22 and 0x6F
  // becomes 0x3F, while 0x35 stays. Motion 12 leaves codes alone. In the frame steps, position p
  // rests at status 2p - 1 and vibrates at 2p: code 0x53 is done at status 9, and 0x23 at status
  // 3.
  const Scenario scenarios[] = {
      {"mild motion lowers positions 4-6",
       13,
       {{SEAT, 0x52, {.ret = 2, .pendType = 2, .pendCode = 0x22, .pendId = 2}},
        {SEAT, 0x35, {.ret = 3, .pendCode = 0x35}},
        {SEAT, 0x6F, {.ret = 4, .pendCode = 0x3F}},
        {SEAT, 0x71, {.ret = 5, .pendType = 2, .pendCode = 0x3F, .pendId = 4}}}},
      {"no motion makes every code a stop with id 0",
       14,
       {{SEAT, 0x52, {.ret = 2, .pendType = 1, .pendCode = 0, .pendId = 0}},
        {SEAT, 0x95, {.ret = 3, .pendType = 1, .pendCode = 0}}}},
      {"between games nothing is adjusted",
       VRBCbord::kNoGameMotion,
       {{SEAT, 0x52, {.ret = 2, .pendType = 2, .pendCode = 0x52}}}},
      {"a position beats a vibration of the same frame; the dropped one still takes an id",
       12,
       {{SEAT, 0x71, {.ret = 2, .pendType = 3, .pendCode = 0x71, .pendId = 2}},
        {SEAT, 0x23, {.ret = 3, .pendType = 2, .pendCode = 0x23, .pendId = 3}},
        {SEAT, 0x72, {.ret = 4, .pendType = 2, .pendCode = 0x23, .pendId = 3}},
        {STOP, 0, {.pendType = 2, .pendCode = 0x23}},
        {SEAT, 0x24, {.ret = 5, .pendCode = 0x24, .pendId = 5}},
        {FRAME, 1, {.pendType = 0, .curType = 2, .curCode = 0x24, .state = 1, .seatCode = 0x24}}}},
      {"two vibrations: the later one",
       12,
       {{SEAT, 0x71, {.ret = 2}},
        {SEAT, 0x95, {.ret = 3, .pendType = 4, .pendCode = 0x95, .pendId = 3}},
        {FRAME, 3, {.curType = 4, .curCode = 0x95, .state = 1, .seatCode = 0x95}}}},
      {"0x78 is refused at position 1 and accepted at position 2",
       12,
       {{SEAT, 0x78},
        {FRAME, 1, {.pendType = 0, .curType = 0, .seatCode = 0}},
        {SEAT, 0x78},
        {FRAME, 3, {.pendType = 0, .curType = 3, .curCode = 0x78, .state = 1, .seatCode = 0x78}}}},
      {"other vibration 0 codes run anywhere; vibration 1 needs position 2 or 5",
       12,
       {{SEAT, 0x71},
        {FRAME, 1, {.curType = 3, .curCode = 0x71, .state = 1}},
        {SEAT, 0x95},
        {FRAME, 1, {.pendType = 0, .curCode = 0x71}},
        {FRAME, 10},
        {SEAT, 0x95},
        // Turning (13) counts by the last position it rested at or vibrated in.
        {FRAME, 13, {.curType = 4, .curCode = 0x95, .state = 1}}}},
      {"a stop with a stale id is dropped; the current id or 0 stops",
       12,
       {{SEAT, 0x71, {.ret = 2}},
        {FRAME, 1, {.curCode = 0x71, .state = 1}},
        {SEAT, 0x72, {.ret = 3}},
        {FRAME, 2, {.curCode = 0x72, .state = 1, .seatCode = 0x72}},
        {STOP, 2, {.pendType = 1, .pendId = 2}},
        {FRAME, 2, {.pendType = 0, .curType = 3, .curCode = 0x72, .state = 2, .seatCode = 0x72}},
        {STOP, 3},
        {FRAME, 2, {.curType = 1, .state = 1, .seatCode = 0}},
        {FRAME, 1, {.curType = 1, .state = 3, .seatCode = 0}},
        {SEAT, 0x73, {.ret = 4}},
        {FRAME, 1, {.curCode = 0x73, .state = 1}},
        {STOP, 0},
        {FRAME, 2, {.curType = 1, .state = 1, .seatCode = 0}}}},
      {"a stop waits for a turning position",
       12,
       {{SEAT, 0x23},
        {FRAME, 1, {.curType = 2, .state = 1, .seatCode = 0x23}},
        {STOP, 0},
        {FRAME, 13, {.pendType = 0, .curType = 2, .state = 2, .seatCode = 0x23}},
        {STOP, 0},
        {FRAME, 3, {.curType = 1, .state = 1, .seatCode = 0}}}},
      {"a position after vibration 2 sends 0 until the seat rests",
       12,
       {{SEAT, 0x81},
        {FRAME, 1, {.curType = 5, .state = 1, .seatCode = 0x80}},
        {FRAME, 1, {.state = 2, .seatCode = 0x81}},
        {SEAT, 0x53},
        {FRAME, 2, {.curType = 2, .curCode = 0x53, .state = 0, .seatCode = 0}},
        {FRAME, 2, {.state = 0, .seatCode = 0}},
        {FRAME, 1, {.state = 1, .seatCode = 0x53}},
        {FRAME, 13, {.state = 2}},
        {FRAME, 9, {.state = 3, .seatCode = 0x53}}}},
      {"a base vibration is displaced by a position and promoted again",
       12,
       {{BASE, 0, {.ret = 2, .baseType = 0}},
        {BASE, 0x71, {.ret = 3, .baseType = 3}},
        {FRAME, 1, {.curType = 3, .curCode = 0x71, .state = 1, .seatCode = 0x71, .baseActive = 1}},
        {SEAT, 0x53, {.ret = 4}},
        {FRAME, 2, {.curType = 2, .curCode = 0x53, .state = 1, .seatCode = 0x53, .baseActive = 0}},
        {FRAME, 13, {.curType = 2, .state = 2, .baseActive = 0}},
        {FRAME, 9, {.curType = 3, .curCode = 0x71, .state = 1, .seatCode = 0x71, .baseActive = 1}},
        {BASE_CLEAR, 0, {.ret = 3, .baseType = 1}},
        {FRAME, 10, {.curType = 1, .state = 1, .seatCode = 0, .baseType = 1, .baseActive = 0}},
        {FRAME, 9, {.curType = 1, .state = 3, .baseType = 0}},
        {BASE_CLEAR, 0, {.ret = 0, .baseType = 0}}}},
      {"a changed base stops the running one first",
       12,
       {{BASE, 0x71},
        {FRAME, 3, {.curCode = 0x71, .state = 1, .baseActive = 1}},
        {BASE, 0x72},
        {FRAME, 4, {.curType = 1, .state = 1, .seatCode = 0, .baseActive = 0}},
        {FRAME, 3, {.curType = 3, .curCode = 0x72, .state = 1, .seatCode = 0x72, .baseActive = 1}}}},
      {"a finished base vibration 2 restarts through state 0",
       12,
       {{BASE, 0x81},
        {FRAME, 1, {.curType = 5, .state = 1, .seatCode = 0x80}},
        {FRAME, 2, {.state = 2, .seatCode = 0x81}},
        {FRAME, 1, {.curType = 5, .state = 0, .seatCode = 0, .baseActive = 1}},
        {FRAME, 1, {.state = 1, .seatCode = 0x80}}}},
  };

  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A new link for each scenario: ids start again at 2 and no pending, current or base command
    // carries over.
    VRBCbord& c = make();
    // Must be set before the first step, because a code is adjusted when it is queued: the pending
    // code is already 0x22 right after 0x52 is requested, before any frame.
    c.m_uGameMotion = s.gameMotion;
    for (size_t i = 0; i < s.steps.size(); ++i) {
      const Step& step = s.steps[i];
      const Expect& e = step.expect;
      SCOPED_TRACE("step " + std::to_string(i));
      // STOP and FRAME return nothing and leave this at -1, so an expected ret on such a step
      // would fail.
      int ret = -1;
      switch (step.op) {
        case SEAT:
          ret = c.setSeatParam(static_cast<u8>(step.arg));
          break;
        case STOP:
          // Nothing is rejected here: a stale id still makes a pending stop, and the next frame
          // drops it. A position already pending is stronger, so a stop leaves 0x23 in place.
          c.setSeatParamStop(step.arg);
          break;
        case BASE:
          // The base command has its own slot, so it survives being displaced by a position and
          // returns once that position is done. It draws ids from the same counter as ordinary
          // requests.
          ret = c.setSeatParamBase(static_cast<u8>(step.arg));
          break;
        case BASE_CLEAR:
          ret = c.setSeatParamBaseClear(step.arg);
          break;
        case FRAME:
          // The frame empties the pending slot even when the command is refused: 0x78 at status 1
          // is lost and has to be requested again before status 3 can accept it.
          frameOn(statusPacket(5, static_cast<u8>(step.arg)));
          break;
      }
      // Non-fatal checks, so one bad step reports all of its wrong fields together. The two traces
      // add the scenario name and step index.
      auto check = [](const char* what, int expected, int actual) {
        if (expected >= 0) {
          EXPECT_EQ(actual, expected) << what;
        }
      };
      check("returned", e.ret, ret);
      check("pending type", e.pendType, c.m_iPendType);
      check("pending code", e.pendCode, c.m_uPendCode);
      check("pending id", e.pendId, c.m_iPendId);
      check("current type", e.curType, c.m_iCurType);
      check("current code", e.curCode, c.m_uCurCode);
      check("state", e.state, c.m_iSeatState);
      check("seat code", e.seatCode, c.m_uSeatCode);
      check("base type", e.baseType, c.m_iBaseType);
      // The flag is turned into 0 or 1 so that -1 can still mean unchecked.
      check("base current", e.baseActive, c.m_bBaseActive ? 1 : 0);
    }
  }
}

// The id is the counter plus one, and the counter wraps at 65536. From 65534 it moves to 65535 and
// gives 65536, then wraps to 0 and gives 1. Ids therefore run from 1 to 65536, which leaves 0 free
// to mean "whatever is current" in a stop.
TEST_F(CbordSeatTest, SequenceCounterWrapsAndNeverNamesZero) {
  VRBCbord& c = make();
  c.m_iSeqNo = 65534;
  EXPECT_EQ(c.setSeatParam(0x71), 65536);
  EXPECT_EQ(c.setSeatParam(0x71), 1);
  EXPECT_EQ(c.m_iSeqNo, 0);
  // A fresh queue: the counter moves before the id is taken.
  EXPECT_EQ(make().setSeatParam(0x71), 2);
}

// check_seat_param for each type and state: seat position status S moves the
// current command from one state to the next.
TEST_F(CbordSeatTest, CompletionTable) {
  struct Row {
    u8 code;
    int from;
    u8 s;
    int to;
  };
  // State 0 waits, 1 is started, 2 is under way and 3 is done. For 0x23, resting elsewhere (status
  // 1) starts it, turning (13) puts it under way and status 3 finishes it from any of these
  // states. Vibration 0 has no row that reaches 3: it stays in state 2 until another command
  // replaces it.
  const Row rows[] = {
      // stop
      {0x00, 0, 1, 3}, {0x00, 0, 2, 2}, {0x00, 0, 13, 2}, {0x00, 1, 3, 3}, {0x00, 1, 4, 2},
      {0x00, 2, 5, 3}, {0x00, 2, 6, 2}, {0x00, 2, 0, 2},
      // position 2 (target status 3)
      {0x23, 0, 3, 3}, {0x23, 0, 1, 1}, {0x23, 0, 13, 0}, {0x23, 0, 2, 0}, {0x23, 1, 13, 2},
      {0x23, 1, 3, 3}, {0x23, 1, 1, 1}, {0x23, 2, 3, 3}, {0x23, 2, 13, 2}, {0x23, 2, 1, 2},
      // vibration 0
      {0x71, 0, 1, 1}, {0x71, 0, 2, 0}, {0x71, 1, 2, 2}, {0x71, 1, 3, 1}, {0x71, 2, 1, 2},
      {0x71, 2, 13, 2},
      // vibration 1 (state 2 is the settle count, tested below)
      {0x95, 0, 3, 1}, {0x95, 0, 4, 0}, {0x95, 1, 4, 2}, {0x95, 1, 13, 1},
      // vibration 2
      {0x81, 0, 1, 1}, {0x81, 0, 13, 0}, {0x81, 1, 13, 2}, {0x81, 1, 1, 2}, {0x81, 2, 1, 3},
      {0x81, 2, 2, 2},
      // done stays done
      {0x00, 3, 2, 3}, {0x23, 3, 13, 3}, {0x81, 3, 1, 3},
  };
  // One link serves all rows, because each row overwrites the four fields the check depends on.
  VRBCbord& c = make();
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code) + " from " + std::to_string(row.from) + " S " +
                 std::to_string(row.s));
    c.m_uCurCode = row.code;
    c.m_iCurType = VRBCbord::seatType(row.code);
    c.m_iSeatState = row.from;
    c.m_status.position = row.s;
    // Called on its own, since a whole frame would also handle pending and base commands and could
    // replace the row's command.
    c.check_seat_param();
    EXPECT_EQ(c.m_iSeatState, row.to);
  }
  // No current command: nothing moves.
  c.m_iCurType = SEAT_TYPE_NONE;
  // The code is still 0x81 from the last row, which would go from 0 to 1 at status 1. Only the
  // missing type holds it back.
  c.m_iSeatState = 0;
  c.m_status.position = 1;
  c.check_seat_param();
  EXPECT_EQ(c.m_iSeatState, 0);
}

// Vibration 1 is not finished by the position status alone. It also needs 30 frames in a row in
// which the packet's third value does not change.
TEST_F(CbordSeatTest, VibrationOneSettlesAfterThirtyStillFrames) {
  VRBCbord& c = make();
  c.setSeatParam(0x95);
  frameOn(statusPacket(12, 3, 100));
  // Fatal, because the counts below mean nothing unless the command was accepted at status 3 and
  // began vibrating at status 4.
  ASSERT_EQ(c.m_iSeatState, 1);
  frameOn(statusPacket(12, 4, 100));
  ASSERT_EQ(c.m_iSeatState, 2);
  EXPECT_EQ(c.m_iSettleCount, 30);
  // The status stays at 4 throughout, yet the count drops from 30 to 20: it follows the unchanged
  // value, not the end of the vibration status.
  for (int i = 0; i < 10; ++i) frameOn(statusPacket(12, 4, 100));
  EXPECT_EQ(c.m_iSettleCount, 20);
  // The seat moved: the count starts again.
  frameOn(statusPacket(12, 4, 101));
  EXPECT_EQ(c.m_iSettleCount, 30);
  // Starts at 1 to run 29 frames, which bring the count from 30 to 1 with the state still 2. The
  // frame after the loop is the thirtieth and completes the command.
  for (int i = 1; i < 30; ++i) {
    frameOn(statusPacket(12, 4, 101));
    ASSERT_EQ(c.m_iSeatState, 2) << i;
  }
  frameOn(statusPacket(12, 4, 101));
  EXPECT_EQ(c.m_iSeatState, 3);
}

}  // namespace

}  // namespace cbord_seat_test
