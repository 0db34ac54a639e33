// The cabinet a panel drives: each signal lands on its bit of the JVS node,
// the push switches or the ride board's panel; coins, toggles and the
// motion select act once a press; guns run over the gun range.
#include <gtest/gtest.h>

#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/panel/Cabinet.h"

namespace cabinet_test {

namespace {

using vrpanel::Cabinet;
using vrpanel::PanelInput;
using vrpanel::Signal;

class CabinetTest : public testing::Test {
 protected:
  void SetUp() override {
    m_bus.addNode();
    amEmuHardware::instance().reset();
  }
  void TearDown() override { amEmuHardware::instance().reset(); }

  // One frame with `down` held.
  void frame(std::initializer_list<Signal> down = {}) {
    PanelInput input{};
    for (Signal s : down) input.set(s);
    m_cabinet.apply(input);
  }
  amEmuJvsPanel panel() const { return m_bus.panel(0); }
  u32 boardSwitches() const { return m_ride.board().switches(); }

  amEmuJvsBus m_bus;
  vrbRideBoardSim m_ride;
  Cabinet m_cabinet{&m_bus, 0, &m_ride, &amEmuHardware::instance()};
};

TEST_F(CabinetTest, HeldSignalsSetTheirNodeBitsAndLeaveOthers) {
  amEmuJvsPanel start = panel();
  start.player[0][1] = 0x01;  // a switch no signal drives
  start.player[1][2] = 0x10;
  m_bus.setPanel(0, start);
  struct Case {
    Signal signal;
    int player;  // -1: the system byte
    int byte;
    u8 bits;
  };
  const Case cases[] = {
      {Signal::Trigger1, 0, 0, 0x02}, {Signal::Action1, 0, 1, 0x40}, {Signal::GunButton1, 0, 1, 0x80},
      {Signal::Start1, 0, 0, 0x80},   {Signal::Service1, 0, 0, 0x40}, {Signal::Trigger2, 1, 0, 0x02},
      {Signal::Action2, 1, 1, 0x40},  {Signal::Start2, 1, 0, 0x80},   {Signal::Test, -1, 0, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vrpanel::info(c.signal).name);
    frame({c.signal});
    const amEmuJvsPanel p = panel();
    const u8 got = c.player < 0 ? p.system : p.player[c.player][c.byte];
    const u8 others = c.player == 0 && c.byte == 1 ? 0x01 : (c.player == 1 && c.byte == 2 ? 0x10 : 0);
    EXPECT_EQ(got, c.bits | others);
    frame();
    const amEmuJvsPanel q = panel();
    EXPECT_EQ(c.player < 0 ? q.system : q.player[c.player][c.byte], others);
  }
  EXPECT_EQ(panel().player[0][1], 0x01);
  EXPECT_EQ(panel().player[1][2], 0x10);
}

TEST_F(CabinetTest, ACoinPressAddsOneToItsCounterOnTopOfWhatTheGameTook) {
  frame({Signal::Coin1});
  frame({Signal::Coin1});  // still held: no second coin
  frame();
  EXPECT_EQ(panel().coinCounter[0], 1);
  EXPECT_EQ(panel().coinCounter[1], 0);
  // The game took coins away (a decrement command) between frames.
  amEmuJvsPanel p = panel();
  p.coinCounter[0] = 0;
  p.coinCounter[1] = 0x3FFF;
  m_bus.setPanel(0, p);
  frame({Signal::Coin1, Signal::Coin2});
  EXPECT_EQ(panel().coinCounter[0], 1);
  EXPECT_EQ(panel().coinCounter[1], 0);  // 14 bits wrap
}

TEST_F(CabinetTest, RideHoldsTogglesAndMotionSelect) {
  m_ride.press(RIDE_SENSOR_DOOR_LEFT);  // set by somebody else: stays
  frame({Signal::Initialize, Signal::GameStop});
  EXPECT_EQ(boardSwitches() & (RIDE_SENSOR_INITIALIZE | RIDE_SENSOR_TOWER_STOP),
            RIDE_SENSOR_INITIALIZE | RIDE_SENSOR_TOWER_STOP);
  frame({Signal::Reset});
  EXPECT_EQ(boardSwitches() & (RIDE_SENSOR_INITIALIZE | RIDE_SENSOR_TOWER_STOP | RIDE_SENSOR_RESET),
            RIDE_SENSOR_RESET);

  // Each press turns a toggle over; holding does nothing more.
  frame({Signal::Belts, Signal::Armrest});
  frame({Signal::Belts, Signal::Armrest});
  EXPECT_EQ(boardSwitches() & (kRideSensorBelts | RIDE_SENSOR_ARMREST),
            kRideSensorBelts | RIDE_SENSOR_ARMREST);
  frame();
  frame({Signal::Belts, Signal::Foot});
  EXPECT_EQ(boardSwitches() & (kRideSensorBelts | RIDE_SENSOR_ARMREST | RIDE_SENSOR_FOOT_FRONT),
            RIDE_SENSOR_ARMREST | RIDE_SENSOR_FOOT_FRONT);
  EXPECT_NE(boardSwitches() & RIDE_SENSOR_DOOR_LEFT, 0u);

  const u32 motionBits = RIDE_SENSOR_MOTION_NORMAL | RIDE_SENSOR_MOTION_MILD | RIDE_SENSOR_MOTION_STOP;
  const u32 expected[] = {RIDE_SENSOR_MOTION_MILD, RIDE_SENSOR_MOTION_STOP, RIDE_SENSOR_MOTION_NORMAL};
  for (u32 want : expected) {
    frame({Signal::Motion});
    frame({Signal::Motion});
    frame();
    EXPECT_EQ(boardSwitches() & motionBits, want);
  }
}

TEST_F(CabinetTest, GunsRunOverTheGunRangeAndSightKeysStep) {
  PanelInput aim{};
  aim.aim[0] = {true, 0.0f, 1.0f};
  aim.aim[1] = {true, 1.0f, 0.5f};
  m_cabinet.apply(aim);
  EXPECT_EQ(panel().analog[0], 0x1800);
  EXPECT_EQ(panel().analog[1], 0xE800);
  EXPECT_EQ(panel().analog[2], 0xE800);
  EXPECT_EQ(panel().analog[3], 0x8000);

  // A gun not aimed keeps its place; sight keys move it a step a frame and
  // stop at the edges.
  frame({Signal::Left2, Signal::Up2});
  EXPECT_EQ(panel().analog[2], 0xE800 - 0x200);
  EXPECT_EQ(panel().analog[3], 0x8000 - 0x200);
  for (int i = 0; i < 200; ++i) frame({Signal::Down1, Signal::Right2});
  EXPECT_EQ(panel().analog[0], 0x1800);
  EXPECT_EQ(panel().analog[1], 0xE800);
  EXPECT_EQ(panel().analog[2], 0xE800);

  // Reversed ends turn the axis round.
  m_cabinet.setSettings({0xF000, 0x1000, 0x100});
  frame();
  EXPECT_EQ(panel().analog[0], 0xF000);
  EXPECT_EQ(panel().analog[1], 0x1000);
}

TEST_F(CabinetTest, PushSwitchFollowsItsSignal) {
  amEmuHardware& hw = amEmuHardware::instance();
  const u16 level = amEmuHardware::kBaseA + AM_DIPSW_LEVEL_REGISTER;
  const u32 pin = 1u << AM_DIPSW_PIN[0];  // active low
  frame({Signal::Push1});
  EXPECT_EQ(hw.reg(level) & pin, 0u);
  frame();
  EXPECT_EQ(hw.reg(level) & pin, pin);
}

TEST(CabinetWithoutParts, TheTurnEndKeyAsksForItsInputLayerBitWhileHeld) {
  Cabinet bare(nullptr, 0, nullptr, nullptr);
  PanelInput input{};
  input.set(Signal::TurnEnd);
  bare.apply(input);
  EXPECT_EQ(bare.inputWord(), 0x4000u);
  bare.apply(PanelInput{});
  EXPECT_EQ(bare.inputWord(), 0u);
}

TEST(CabinetWithoutParts, NothingAttachedIsNoFault) {
  Cabinet bare(nullptr, 0, nullptr, nullptr);
  PanelInput input{};
  input.set(Signal::Belts);
  input.set(Signal::Coin1);
  input.set(Signal::Motion);
  bare.apply(input);
  EXPECT_EQ(bare.riderBits(), kRideSensorBelts);
  EXPECT_EQ(bare.motion(), RIDE_MOTION_MILD);
  EXPECT_FALSE(bare.view(7).board);
  EXPECT_EQ(bare.view(7).frame, 7u);
}

}  // namespace

}  // namespace cabinet_test
