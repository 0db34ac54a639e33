// The ride start-up and return loop against the simulated board: the power-up
// dialogue, the serial check, the firmware report, the markers, the returns
// and the error stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/arcade/game/MessageTexts.h"
#include "platform/arcade/game/tests/RideLoopTest.h"

namespace cbord_loop_test {

namespace {

using cabinettest::RideLoopTest;

// A prefix only: the loop appends none to three dots, so callers either match the start of the
// line or build the full text with its dots.
constexpr const char* kChecking = "Serial Communications checking";

// rfind with start position 0 can match only at index 0, which makes it a starts-with test that
// doesn't scan the rest of the text.
bool anyStartsWith(const std::vector<std::string>& texts, const char* prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// Compares whole strings, so a line with two dots doesn't pass for one with three. The dot tests
// depend on this.
bool has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Takes the expected wording from the same table and region choice as the running system: Japanese
// for region 1, English for any other. The index isn't range-checked, so it must be a valid row of
// gsysPromptTable.
std::string prompt(int line) {
  const gsysMessageText& t = gsysPromptTable[line];
  return acpSystem::getRegion() == 1 ? t.ja : t.en;
}

TEST_F(RideLoopTest, PowerUpWithTheBoardAnsweringAtOnce) {
  VRBCbord& b = start();
  EXPECT_TRUE(m_manager.checkNextMode("cbord"));
  frame();  // the markers: no "/var/tmp/seatini", so the serial check
  EXPECT_EQ(state(), usrCbordLoop::STATE_SERIAL_CHECK);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_POWER_UP);
  EXPECT_EQ(b.m_uLedMode, 1);
  // The first answer is read at the end of the check's first frame, so the
  // check passes in its second without having counted.
  frame();
  EXPECT_EQ(b.m_status.status, 1);
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_INITIALIZE);
  EXPECT_TRUE(msg(1, 2));
  EXPECT_LE(m_cbordLoop.m_iFrameCounter, 1);
  frame();
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_WAIT_INITIALIZE);
  EXPECT_TRUE(has(texts(), prompt(4)));

  // Every line of the dialogue, up to attract mode; the checking line never.
  m_sim.press(RIDE_SENSOR_INITIALIZE);
  // The sensor change reaches the loop only through the board's answers, hence a small budget of
  // frames instead of a single one. Sensor steps in the later tests wait the same way.
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_START; }, 10));
  EXPECT_TRUE(msg(1, 3));
  m_sim.release(RIDE_SENSOR_INITIALIZE);
  frame();
  EXPECT_TRUE(has(texts(), prompt(3)));
  EXPECT_TRUE(b.m_bStartLampBlink);
  // A START press in this state is accepted within its own frame. The lamp goes from blinking to
  // steadily lit, which tells the two ride states apart on the cabinet.
  pressFor1Frame(true, 0x80000000UL);
  EXPECT_EQ(state(), usrCbordLoop::STATE_HOMING);
  EXPECT_TRUE(msg(1, 4));
  EXPECT_TRUE(b.m_bStartLamp);
  EXPECT_FALSE(b.m_bStartLampBlink);
  // The seat has to turn home in the simulation, so this wait gets 400 frames where the dialogue
  // steps get 10.
  ASSERT_TRUE(runUntil([&] { return m_manager.checkNextMode("adv"); }, 400));
  EXPECT_FALSE(anyStartsWith(texts(), kChecking));

  // Ride ready: the marker, the home angle, attract mode with the belts
  // seen, the message gone.
  EXPECT_TRUE(marker("/var/tmp/seatini"));
  // After a full initialisation the home angle comes from entry 1 of the seat table, not from the
  // angle the board last reported. It is kept twice, as the raw step count and as that count times
  // kAngleStep, and the two must agree.
  EXPECT_EQ(b.m_uHomeAngle, kRideSeatAngles[1]);
  EXPECT_FLOAT_EQ(b.m_fHomeAngle, kRideSeatAngles[1] * VRBCbord::kAngleStep);
  EXPECT_TRUE(b.m_bSeatEnable);
  EXPECT_FALSE(b.m_bBelt1Pending || b.m_bBelt2Pending);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ADV_FREE);  // a fresh image runs tickets: free play
  EXPECT_EQ(b.m_uLedMode, 16);
  EXPECT_EQ(g_pMessage->m_iKind, gsysMessage::KIND_NONE);
  // Until here attract mode was only queued as the next mode; the manager makes it the current one
  // on the following frame.
  frame();
  EXPECT_TRUE(m_manager.checkMode("adv"));
}

// With g_bSerialComm off the check doesn't wait for an answer. It passes on the second frame, one
// sooner than with an answering board, although the simulated board stays silent throughout.
TEST_F(RideLoopTest, TheSerialCheckPassesWithoutABoardUnderDummySeri) {
  g_bSerialComm = false;
  setSilent(true);
  start();
  frame();
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_INITIALIZE);
  EXPECT_TRUE(msg(1, 2));
}

TEST_F(RideLoopTest, ASilentBoardShowsTheCheckingLineThenError209AndTheErrorStop) {
  // With the flag set, the board object raises 209 itself after about 180 unanswered frames, long
  // before the loop's own limit of 1800 could be observed.
  g_bSpecialCabinet = false;  // only the loop watches the link
  setSilent(true);
  VRBCbord& b = start();
  frame();
  texts();
  // The dots by the frames of the check.
  struct Row {
    int frame;
    const char* line;  // null: none
  };
  // The line appears once the counter exceeds 180, and its dots are (frame / 30) % 4. Frame 181
  // gives 6 % 4 = 2 dots, 210 gives 3, 240 gives 0 and 270 gives 1. The rows sit on both sides of
  // each change, and 1800 is the last frame without an error.
  const Row rows[] = {{1, nullptr},       {180, nullptr},      {181, "checking.."}, {209, "checking.."}, {210, "checking..."},
                      {240, "checking"},  {269, "checking"},   {270, "checking."},  {299, "checking."},
                      {300, "checking.."}, {1800, "checking"}};
  int n = 0;
  for (const Row& r : rows) {
    // Steps up to the row's frame, so rows must be in ascending order. Emptying the recorder
    // before each frame leaves only that last frame's texts for the check; otherwise an earlier
    // line with other dots could satisfy it.
    while (n < r.frame) {
      texts();
      frame();
      n += 1;
    }
    SCOPED_TRACE(r.frame);
    ASSERT_EQ(m_cbordLoop.m_iFrameCounter, r.frame);
    const std::vector<std::string> t = texts();
    if (r.line == nullptr) {
      EXPECT_FALSE(anyStartsWith(t, kChecking));
    } else {
      EXPECT_TRUE(has(t, std::string("Serial Communications ") + r.line));
    }
    EXPECT_EQ(b.m_iErrorCode, 0);
  }
  // The limit is passed, not merely reached: 1800 frames were still without error, and one more
  // raises it.
  frame();  // 1801
  EXPECT_EQ(b.m_iErrorCode, VRBCbord::kErrorNoAnswer);
  EXPECT_TRUE(m_manager.checkNextMode("adv"));
  // The error stop: attract mode takes it over and hands back for good.
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_ERROR_SHOWN; }, 10));
  EXPECT_TRUE(m_manager.checkMode("cbord"));
  EXPECT_TRUE(msg(1, 5));
  EXPECT_EQ(g_pMessage->m_iNumber, 209);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ERROR_STOP);
  EXPECT_EQ(b.m_uLedOverride, 4);
  EXPECT_EQ(g_iSystemErrorStop, 2);
  // Further frames prove the state is final: nothing in the loop leaves it once the error is
  // shown.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_ERROR_SHOWN);
}

TEST_F(RideLoopTest, APortThatDidNotOpenIs209AtOnce) {
  // Must come before start(), which opens the port; closing the board later would only look like
  // silence and run into the long wait instead.
  m_sim.close();
  VRBCbord& b = start();
  ASSERT_FALSE(b.m_bPortOpen);
  frame();
  frame();
  EXPECT_EQ(b.m_iErrorCode, VRBCbord::kErrorNoAnswer);
  EXPECT_TRUE(m_manager.checkNextMode("adv"));
}

// Entry 0 reports success and is drawn with version and sum: digits 1 and 2 become "1.02", 0xAB
// becomes "AB". Entry 2 has state 2 and shows "FAILED" in their place. Entry 1 stays zero and gets
// no row, and the rows close up: entry 2 is drawn 30 below entry 0, not 60.
TEST_F(RideLoopTest, AFirmwareUpdateReportStaysAndStopsTheCoinHandling) {
  vrbRideFirmwareReport report{};
  report.state[0] = 1;
  report.sum[0] = 0xAB;
  report.version[0][0] = 0x1;
  report.version[0][1] = 0x2;
  report.state[2] = 2;
  m_sim.setFirmwareReport(&report);
  start();
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_FIRMWARE; }, 4));
  // Taken after the state is entered, so the comparison below covers only frames spent in it. An
  // unchanged count means the coin handling was not run there.
  const int coinFrames = g_pCoin->m_iFrame;
  texts();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_FIRMWARE);
  EXPECT_EQ(g_pCoin->m_iFrame, coinFrames);
  // One frame's report, with its places.
  texts();
  frame();
  // Read from the recorder directly because texts() yields only strings, while position, colour
  // and priority are checked here too.
  const std::vector<cabinettest::DisplayRecorder::Text> last = m_display.takeTexts();
  struct Line {
    f32 x, y;
    const char* text;
  };
  const Line lines[] = {{0, -150, "UPDATED PROGRAM"},
                        {-90, -120, "2ND BOOT"},
                        {140, -120, "Ver.  1.02"},
                        {280, -120, "SUM: AB"},
                        {-90, -90, "APPLICATION"},
                        {140, -90, "FAILED"},
                        {0, 0, "Be sure to pull out the USB memory after turning the power off,"},
                        {0, 40, "and then turn the power on again."}};
  // An assertion that ends the test, since the loop below indexes eight elements: the title, three
  // for the updated entry, two for the failed one and two closing lines.
  ASSERT_EQ(last.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(lines[i].text);
    EXPECT_EQ(last[i].text, lines[i].text);
    EXPECT_EQ(last[i].entry.x, lines[i].x);
    EXPECT_EQ(last[i].entry.y, lines[i].y);
    EXPECT_EQ(last[i].entry.colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(last[i].entry.priority, 255);
  }
}

TEST_F(RideLoopTest, AnUnlockedBeltBlocksStartUntilLocked) {
  VRBCbord& b = start();
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_INITIALIZE; }, 10));
  m_sim.press(RIDE_SENSOR_INITIALIZE);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_START; }, 10));
  m_sim.release(RIDE_SENSOR_INITIALIZE);
  m_sim.press(RIDE_SENSOR_BELT_2);
  // Waits until the open belt has arrived in the board object's flags. Pressing START before that
  // would be accepted, as the loop would still see the belts locked.
  ASSERT_TRUE(runUntil([&] { return (b.m_uSensorFlags & RIDE_SENSOR_BELT_2) != 0; }, 10));
  texts();
  pressFor1Frame(true, 0x80000000UL);
  EXPECT_EQ(state(), usrCbordLoop::STATE_START);
  std::vector<std::string> t = texts();
  EXPECT_TRUE(has(t, prompt(2)));
  EXPECT_FALSE(has(t, prompt(3)));
  EXPECT_FALSE(b.m_bStartLampBlink);
  m_sim.release(RIDE_SENSOR_BELT_2);
  // Waits for all bits of the mask to clear, not just the belt released here, before START is
  // tried again.
  ASSERT_TRUE(runUntil([&] { return (b.m_uSensorFlags & 0x3B60u) == 0; }, 10));
  // Drops the texts of the frames in which the belt was still open, or their prompt 2 would fail
  // the check below.
  texts();
  frame();
  t = texts();
  EXPECT_TRUE(has(t, prompt(3)));
  EXPECT_FALSE(has(t, prompt(2)));
  pressFor1Frame(true, 0x80000000UL);
  EXPECT_EQ(state(), usrCbordLoop::STATE_HOMING);
}

// Autoplay replaces only the START press. The INITIALIZE step still needs the operator's sensor,
// and the start state is then left after a single frame with no input.
TEST_F(RideLoopTest, DummyAutoplayPassesTheStartStepOnItsOwn) {
  g_bNotAutoPlayCheck = false;
  start();
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_INITIALIZE; }, 10));
  m_sim.press(RIDE_SENSOR_INITIALIZE);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_START; }, 10));
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_HOMING);
  EXPECT_TRUE(msg(1, 4));
}

// The marker alone makes the loop skip the serial check and the dialogue within one frame. Home is
// then the angle in the board's status rather than the seat table's, and sending and the seat are
// enabled at once.
TEST_F(RideLoopTest, ARestartAfterInitialisationGoesStraightToAttractMode) {
  touchMarker("/var/tmp/seatini");
  VRBCbord& b = start();
  frame();
  EXPECT_TRUE(m_manager.checkNextMode("adv"));
  EXPECT_TRUE(b.m_bSendEnable && b.m_bSeatEnable);
  EXPECT_EQ(b.m_uHomeAngle, b.m_status.angle);
  EXPECT_FLOAT_EQ(b.m_fHomeAngle, VRBCbord::kDefaultHomeAngle);  // nothing heard yet: byte 0
  EXPECT_FALSE(b.m_bBelt1Pending || b.m_bBelt2Pending);
}

// With both markers the loop queues itself again instead of attract mode, leaving the return state
// in m_iEntryState. The restart consumes that value and resets it to -1, so a later start doesn't
// repeat the return.
TEST_F(RideLoopTest, AHaltedTestRunsTheReturnFirst) {
  touchMarker("/var/tmp/seatini");
  touchMarker("/var/tmp/testhalt");
  VRBCbord& b = start();
  frame();
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_EMERGENCY);
  EXPECT_EQ(b.getProcessMode(), 2);
  EXPECT_EQ(m_cbordLoop.m_iEntryState, usrCbordLoop::STATE_RETURN_GAME_OVER);
  EXPECT_TRUE(m_manager.checkNextMode("cbord"));
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_WAIT_20);
  EXPECT_TRUE(msg(1, 1));
  EXPECT_EQ(b.m_uLedOverride, 1);
  EXPECT_EQ(m_cbordLoop.m_iEntryState, -1);
}

// The same start against a freshly powered board: it stands stopped until
// the operator's INITIALIZE, then the return runs as after an emergency
// stop and ends in attract mode with the marker gone.
TEST_F(RideLoopTest, AHaltedTestReturnsOnInitializeThenReset) {
  touchMarker("/var/tmp/seatini");
  touchMarker("/var/tmp/testhalt");
  VRBCbord& b = start();
  frame();
  // Status 16 is the stopped board. The loop must not move on it: WAIT_20 is left only when the
  // board reports 20, which here takes the operator's INITIALIZE.
  ASSERT_TRUE(runUntil([&] { return b.m_status.status == 16; }, 10));
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_WAIT_20);
  EXPECT_TRUE(msg(1, 1));
  m_sim.press(RIDE_SENSOR_INITIALIZE);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_WAIT_21; }, 10));
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_RETURN_20);
  EXPECT_TRUE(msg(1, 0));
  m_sim.release(RIDE_SENSOR_INITIALIZE);
  m_sim.press(RIDE_SENSOR_RESET);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_WAIT_5; }, 10));
  m_sim.release(RIDE_SENSOR_RESET);
  ASSERT_TRUE(runUntil([&] { return m_manager.checkNextMode("adv"); }, 400));
  // The halt marker is removed only by a completed return, so the next start goes directly to
  // attract mode.
  EXPECT_FALSE(marker("/var/tmp/testhalt"));
  EXPECT_EQ(b.getProcessMode(), 0);
  EXPECT_EQ(b.m_uLedOverride, 0);
}

// The return after an emergency stop in attract mode, with the board's
// dialogue: 16, the cause gone 20, RESET 21, home 5.
TEST_F(RideLoopTest, TheReturnAfterAnEmergencyStop) {
  VRBCbord& b = start();
  initialiseRide();
  m_sim.press(RIDE_SENSOR_RIDE_STOP);
  ASSERT_TRUE(runUntil([&] { return g_iSystemEmergency == 2; }, 10));
  EXPECT_EQ(m_advLoop.m_iState, usrAdvLoop::STATE_EMERGENCY);
  EXPECT_TRUE(msg(2, 2));  // the ride's game stop button
  EXPECT_EQ(b.m_iEmergencyCause, 2);
  // Attract mode handles the stop first and then hands over to this loop. The button's message
  // stays up across the change of mode and gives way only when the cause is gone.
  ASSERT_TRUE(runUntil([&] { return m_manager.checkMode("cbord"); }, 10));
  EXPECT_EQ(b.getProcessMode(), 3);
  EXPECT_EQ(state(), usrCbordLoop::STATE_WAIT_20);
  EXPECT_EQ(b.m_uLedOverride, 3);
  EXPECT_TRUE(msg(2, 2));

  m_sim.release(RIDE_SENSOR_RIDE_STOP);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_WAIT_21; }, 10));
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_RETURN_20);
  EXPECT_TRUE(msg(1, 0));
  m_sim.press(RIDE_SENSOR_RESET);
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_WAIT_5; }, 10));
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_RETURN_21);
  EXPECT_TRUE(msg(1, 7));
  m_sim.release(RIDE_SENSOR_RESET);
  ASSERT_TRUE(runUntil([&] { return m_manager.checkNextMode("adv"); }, 400));
  EXPECT_EQ(g_pMessage->m_iKind, gsysMessage::KIND_NONE);
  EXPECT_EQ(g_iSystemEmergency, 0);
  EXPECT_EQ(b.m_iEmergencyCause, -1);
  EXPECT_EQ(b.m_uLedOverride, 0);
  EXPECT_EQ(b.getProcessMode(), 0);
}

// The states' answers to single statuses, on the board object alone.
TEST_F(RideLoopTest, StatusesDuringTheReturnAndTheInitialisation) {
  VRBCbord& b = start();
  struct Row {
    int state;
    u8 status;
    int next;  // after one frame
    u8 request;
    int after;  // after a second frame with status 0
    int msgKind, msgIndex;
  };
  // Example: status 18 in WAIT_5 answers with request 18 and passes through RETURN_AGAIN, which
  // goes on to WAIT_20 by itself on the next frame. The waiting states stay put when the status
  // drops to 0. The last row shows a status that WAIT_20 ignores: request and message remain
  // untouched.
  const Row rows[] = {
      {usrCbordLoop::STATE_WAIT_20, 20, usrCbordLoop::STATE_WAIT_21, 20, usrCbordLoop::STATE_WAIT_21, 1, 0},
      {usrCbordLoop::STATE_WAIT_21, 21, usrCbordLoop::STATE_WAIT_5, 21, usrCbordLoop::STATE_WAIT_5, 1, 7},
      {usrCbordLoop::STATE_WAIT_5, 18, usrCbordLoop::STATE_RETURN_AGAIN, 18, usrCbordLoop::STATE_WAIT_20, 1, 6},
      {usrCbordLoop::STATE_WAIT_5, 16, usrCbordLoop::STATE_RETURN_STOPPED, 16, usrCbordLoop::STATE_WAIT_20, 1, 6},
      {usrCbordLoop::STATE_HOMING, 16, usrCbordLoop::STATE_ERROR, 4, usrCbordLoop::STATE_ERROR_SHOWN, 1, 5},
      {usrCbordLoop::STATE_WAIT_20, 5, usrCbordLoop::STATE_WAIT_20, 0, usrCbordLoop::STATE_WAIT_20, 0, -1},
  };
  m_manager.exec();  // "cbord" starts
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state * 1000 + r.status);
    // Message and request are reset so that values left by the previous row can't satisfy this
    // one.
    g_pMessage->setMsg(0, -1, 0);
    b.m_uRequest = 0;
    m_cbordLoop.m_iState = r.state;
    b.m_status.status = r.status;
    // Runs the manager alone, without an exchange with the simulated board, whose answer would
    // overwrite the status set by hand.
    m_manager.exec();
    EXPECT_EQ(state(), r.next);
    EXPECT_EQ(b.m_uRequest, r.request);
    b.m_status.status = 0;
    m_manager.exec();
    EXPECT_EQ(state(), r.after);
    EXPECT_TRUE(msg(r.msgKind, r.msgIndex)) << g_pMessage->m_iKind << "/" << g_pMessage->m_iIndex;
  }
}

TEST_F(RideLoopTest, AShutdownEndsTheLoopOnceTheLoadsHaveStopped) {
  start();
  frame();
  const int coinFrames = g_pCoin->m_iFrame;
  // One frame takes the shutdown value from 1 to 3 and ends the loop's normal work, including its
  // call of the coin handling.
  g_iSystemShutdown = 1;
  frame();
  EXPECT_EQ(state(), usrCbordLoop::STATE_SHUTDOWN);
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_EQ(g_pCoin->m_iFrame, coinFrames);
}

// An error while the ride initialises is taken over by the loop itself.
TEST_F(RideLoopTest, AnErrorDuringTheInitialisationStopsInTheErrorState) {
  VRBCbord& b = start();
  ASSERT_TRUE(runUntil([&] { return state() == usrCbordLoop::STATE_INITIALIZE; }, 10));
  // Credit display and process mode are set beforehand so that the checks below prove the error
  // state clears them.
  m_advLoop.m_bCreditDisplay = true;
  b.setProcessMode(2);
  m_sim.setErrorNumber(2);
  ASSERT_TRUE(runUntil([&] { return g_iSystemErrorStop == 2; }, 10));
  EXPECT_EQ(state(), usrCbordLoop::STATE_ERROR_SHOWN);
  EXPECT_TRUE(msg(1, 5));
  // The board's error number is offset by 200, so 2 becomes 202.
  EXPECT_EQ(g_pMessage->m_iNumber, 202);
  EXPECT_EQ(b.getProcessMode(), 0);
  EXPECT_FALSE(m_advLoop.m_bCreditDisplay);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ERROR_STOP);
  EXPECT_TRUE(m_manager.checkMode("cbord"));
  // Unlike the failed serial check, this error doesn't pass through attract mode: nothing is
  // queued and the loop stays current.
  EXPECT_EQ(m_manager.getPending(), nullptr);
}

}  // namespace

namespace {

// The keyboard's stand-ins for the operator (the Prior key for the board's
// INITIALIZE answers, F1 for START), where the input layer has them on.
TEST_F(RideLoopTest, TheOperatorKeysOfTheInputLayer) {
  VRBCbord& b = start();
  m_manager.exec();
  struct Row {
    int state;
    unsigned long key;
    int next;
  };
  // The Prior key stands in for the board's answer in INITIALIZE and HOMING but does nothing in
  // START, where only F1 counts. A next state of -1 means the loop leaves for attract mode; that
  // row has to be last, because the following exec would change modes.
  const Row rows[] = {{usrCbordLoop::STATE_INITIALIZE, 0x4000UL, usrCbordLoop::STATE_START},
                      {usrCbordLoop::STATE_START, 0x1000000UL, usrCbordLoop::STATE_HOMING},
                      {usrCbordLoop::STATE_START, 0x4000UL, usrCbordLoop::STATE_START},
                      {usrCbordLoop::STATE_HOMING, 0x4000UL, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state);
    // With status 0 the board gives no reason to move, so any transition comes from the key.
    b.m_status.status = 0;
    m_cbordLoop.m_iState = r.state;
    _sInterface::getPortInfo(1)->trigger = r.key;
    m_manager.exec();
    // Clears the trigger after its one frame, or the key would carry over into the next row.
    release();
    if (r.next >= 0) {
      EXPECT_EQ(state(), r.next);
    } else {
      EXPECT_TRUE(m_manager.checkNextMode("adv"));
    }
  }
}

}  // namespace

}  // namespace cbord_loop_test
