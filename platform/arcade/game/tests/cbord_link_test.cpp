// The ride board link against the simulated board over a pseudo-terminal:
// exec frame by frame, the board answering each command packet.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <vector>

#include "game/shell/GameFont.h"
#include "platform/arcade/game/tests/CbordTest.h"
#include "platform/arcade/serial/vrb_ride_sim.h"

namespace cbord_link_test {

namespace {

using cbordtest::bytesOf;

class CbordLinkTest : public cbordtest::CbordTest {
 protected:
  void SetUp() override {
    CbordTest::SetUp();
    ASSERT_TRUE(m_sim.open());
    ASSERT_TRUE(m_sim.publish(1));
  }
  void TearDown() override {
    CbordTest::TearDown();
    m_sim.close();
  }

  // One game frame: exec (which takes the answer to the previous frame's
  // command and sends this frame's), then the board serves the line and its
  // answer is waited for, so the next exec finds it.
  void frame() {
    VRBCbord& c = *m_cbord;
    c.exec();
    if (!c.m_bSendOk) return;
    ASSERT_EQ(m_sim.pumpFor(1, 2000), 1);
    if (!m_silent) {
      pollfd entry{c.m_pSci->descriptor(), POLLIN, 0};
      ASSERT_EQ(::poll(&entry, 1, 2000), 1);
    }
  }
  void setSilent(bool silent) {
    m_silent = silent;
    m_sim.setSilent(silent);
  }

  vrbRideBoardSim m_sim;
  bool m_silent = false;
};

TEST_F(CbordLinkTest, PowerUpDialogueFrameByFrame) {
  VRBCbord& c = make();
  ASSERT_TRUE(c.m_bPortOpen);
  // Outside test mode nothing is sent until the start-up loop enables it.
  c.m_uRequest = CBORD_REQ_POWER_UP;
  frame();
  EXPECT_FALSE(c.m_bSendOk);
  EXPECT_TRUE(m_sim.log().empty());
  c.m_bSendEnable = true;
  c.m_uLedMode = 1;

  // Request, operator action, then the status the next frames must see.
  struct Step {
    u8 request;
    u32 press;
    u32 release;
    u8 status;
    int frames;  // frames allowed until the status shows
  };
  const Step steps[] = {
      {CBORD_REQ_POWER_UP, 0, 0, 1, 2},
      {CBORD_REQ_WAIT_INITIALIZE, RIDE_SENSOR_INITIALIZE, 0, 3, 2},
      {CBORD_REQ_WAIT_START, 0, RIDE_SENSOR_INITIALIZE, 3, 2},
      {CBORD_REQ_INITIALIZE, 0, 0, 5, 200},
      {CBORD_REQ_ADV_AFTER_GAME_FREE, 0, 0, 6, 2},
      {CBORD_REQ_ADV_CREDIT, 0, 0, 5, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(int{step.request});
    if (step.press != 0) m_sim.press(step.press);
    if (step.release != 0) m_sim.release(step.release);
    c.m_uRequest = step.request;
    int n = 0;
    do {
      frame();
      ++n;
    } while (c.m_status.status != step.status && n < step.frames);
    EXPECT_EQ(c.m_status.status, step.status);
    EXPECT_EQ(c.m_iRecvResult, 0);
    ASSERT_TRUE(c.m_bSendOk);
  }
  // The board rests at position 1 (status 1) facing the front.
  EXPECT_EQ(c.m_status.position, 1);
  EXPECT_EQ(c.m_uLastPosition, 1);
  EXPECT_NE(c.m_uSensorFlags & RIDE_SENSOR_FRONT_POSITION, 0u);
  EXPECT_EQ(c.m_iErrorCode, 0);
  // Every command arrived whole, with the LED code of the start-up mode.
  for (const vrbRideLogEntry& e : m_sim.log()) {
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(e.command.led, 1);
    EXPECT_EQ(e.noise, 0u);
  }
}

TEST_F(CbordLinkTest, SeatAirAndLampsReachTheBoardInTestMode) {
  g_bTestMode = true;
  VRBCbord& c = make();
  ASSERT_TRUE(c.m_bSendEnable);
  c.m_uRequest = CBORD_REQ_TEST;
  c.m_bSeatEnable = true;
  c.m_uLamps = 0x24;
  c.m_uAirFlags = CBORD_AIR_REAR_1 | CBORD_AIR_GUN_2;
  c.m_uLed = 6;
  c.setSeatParam(0x35);
  frame();
  frame();
  EXPECT_EQ(c.m_status.status, 19);
  const vrbRideCommand last = m_sim.board().lastCommand();
  EXPECT_EQ(bytesOf(last), bytesOf(c.m_command));
  EXPECT_EQ(last.seat, 0x35);
  EXPECT_EQ(last.air, CBORD_AIR_REAR_1 | CBORD_AIR_GUN_2);
  EXPECT_EQ(last.lamps, 0x24);
  EXPECT_EQ(last.led, 6);
  // The seat turns to position 3 and rests there: the command completes.
  for (int i = 0; i < 300 && c.m_iSeatState != 3; ++i) frame();
  EXPECT_EQ(c.m_iSeatState, 3);
  EXPECT_EQ(c.m_status.position, 5);
}

TEST_F(CbordLinkTest, ASilentBoardIsError209AndOnlyTheFirstErrorStays) {
  g_bSpecialCabinet = true;
  VRBCbord& c = make();
  c.m_bSendEnable = true;
  c.m_uRequest = CBORD_REQ_POWER_UP;
  frame();
  frame();
  EXPECT_TRUE(c.m_bLinkAlive);

  setSilent(true);
  for (int i = 0; i < 181; ++i) frame();
  EXPECT_EQ(c.m_iNoAnswerCount, 180);
  EXPECT_EQ(c.m_iErrorCode, 0);
  frame();
  EXPECT_EQ(c.m_iErrorCode, 209);
  EXPECT_FALSE(c.m_bLinkAlive);

  // The board answers again, now with an error number: 209 stays.
  setSilent(false);
  m_sim.setErrorNumber(3);
  frame();
  frame();
  EXPECT_TRUE(c.m_bLinkAlive);
  EXPECT_EQ(c.m_status.error, 3);
  EXPECT_EQ(c.m_iErrorCode, 209);
}

TEST_F(CbordLinkTest, BoardErrorFirstThenSilence) {
  g_bSpecialCabinet = true;
  VRBCbord& c = make();
  c.m_bSendEnable = true;
  c.m_uRequest = CBORD_REQ_POWER_UP;
  m_sim.setErrorNumber(3);
  frame();
  frame();
  EXPECT_EQ(c.m_iErrorCode, 203);
  m_sim.setErrorNumber(5);
  setSilent(true);
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_FALSE(c.m_bLinkAlive);
  EXPECT_EQ(c.m_iErrorCode, 203);
}

}  // namespace

// Each send queues the sent seat code twice: blue fading to white by the
// sends since the code changed, over a black shadow.
TEST_F(CbordLinkTest, EachSendQueuesTheSeatCodeUnlessSwitchedOff) {
  vrbFont queue;
  g_pVRBFont = &queue;
  g_bNotDispSeatCommand = false;
  g_uOldSeatCommand = 0;
  VRBCbord& c = make();
  ASSERT_NE(c.m_pSci, nullptr);
  auto sendCode = [&](u8 code) {
    queue.exec();
    c.m_command.seat = code;
    EXPECT_TRUE(c.send());
  };
  struct Row {
    u8 code;
    int sends;  // in a row
    u32 colour;
  };
  for (const Row& r : {Row{0x35, 1, 0xFF0000FFu}, Row{0x35, 1, 0xFF0101FFu}, Row{0x35, 253, 0xFFFEFEFFu},
                       Row{0x35, 5, 0xFFFFFFFFu}, Row{0x12, 1, 0xFF0000FFu}}) {
    for (int i = 0; i < r.sends; ++i) sendCode(r.code);
    SCOPED_TRACE(r.colour);
    ASSERT_EQ(queue.getEntryNum(), 2);
    char text[8];
    std::snprintf(text, sizeof text, "s:%02x", r.code);
    struct Want {
      s32 x, priority;
      u32 colour;
    };
    const Want want[2] = {{492, 255, r.colour}, {495, 128, 0xFF000000u}};
    for (int i = 0; i < 2; ++i) {
      const vrbFont::Entry& e = queue.getEntry(i);
      EXPECT_EQ(e.x, want[i].x);
      EXPECT_EQ(e.y, 704);
      EXPECT_EQ(e.scaleX, 2.0f);
      EXPECT_EQ(e.scaleY, 2.0f);
      EXPECT_EQ(e.priority, want[i].priority);
      for (u32 corner : e.colorTable[0]) EXPECT_EQ(corner, want[i].colour);
      EXPECT_STREQ(e.text, text);
    }
  }
  EXPECT_EQ(g_iDispSeatCommandCounter, 0);

  g_bNotDispSeatCommand = true;
  sendCode(0x40);
  EXPECT_EQ(queue.getEntryNum(), 0);
  g_pVRBFont = nullptr;
}

}  // namespace cbord_link_test
