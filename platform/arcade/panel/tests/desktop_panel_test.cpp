// The desktop panel on a private Xvfb: pointer, button and key events sent
// through the X test extension reach the game's ports through the simulated
// JVS node (RideRig.h), the bookkeeping through the coin chute, and the ride
// board's operator panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The cabinet's headers come before Xlib's, whose macros (None, Status)
// would clash with their names.
#include "platform/arcade/panel/DesktopPanel.h"
#include "platform/arcade/panel/tests/RideRig.h"
#include "testkit/XTestInput.h"
#include "testkit/XvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace desktop_panel_test {

namespace {

using Jvs = _sInterfaceJvs;
using paneltest::RideRig;
using paneltest::StandIn;
using vrpanel::DesktopPanel;
using vrpanel::PanelConfig;

// The window sits away from the root's origin, so mixing up root and window coordinates would
// shift the aim by 100 and 50 pixels and fail the gun checks.
constexpr int kWindowX = 100;
constexpr int kWindowY = 50;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Each test gets its own window, cabinet and panel on the suite's X server. The test moves the
// pointer and keys over m_display, while the panel is opened by display name and window id, as a
// program would open it for its own window.
class DesktopPanelTest : public vrtest::XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    // A skip in the base's SetUp only leaves that function, so it has to be asked for here.
    // m_display then stays null, which TearDown relies on.
    if (IsSkipped()) return;
    m_display = XOpenDisplay(s_server->display().c_str());
    ASSERT_NE(m_display, nullptr);
    ASSERT_TRUE(input().available());
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), kWindowX, kWindowY,
                                   kWidth, kHeight, 0, 0, 0);
    XMapWindow(m_display, m_window);
    // The panel looks the window up by its id, so the server must have carried out the create and
    // map requests before open() runs.
    XSync(m_display, False);
    // Ticket operation with no attendant and no script: whatever the ports show comes from the
    // desktop panel.
    m_rig = std::make_unique<RideRig>(paneltest::RigOptions{true, false, ""});
    open(PanelConfig::defaults());
    // The players' guns read their channels unscaled, as the game sets them.
    for (unsigned long device : {0ul, 1ul}) {
      for (unsigned long channel = 0; channel < 4; ++channel) Jvs::setAnalogValue(device, channel, 0, 65535);
    }
    // Keys count only while the pointer is inside the window, so every test starts with it in the
    // middle.
    moveTo(kWidth / 2, kHeight / 2);
  }
  void TearDown() override {
    if (m_display == nullptr) return;
    m_panel.reset();
    m_rig.reset();
    // Closing the connection makes the server destroy the windows created over it, so m_window
    // needs no call of its own, even in the test that has destroyed it already.
    XCloseDisplay(m_display);
  }

  // Also swaps the panel in the middle of a test. The rig holds a plain pointer, and the
  // assignment to m_panel destroys the old panel, so the rig must let go of it first. If the
  // opening fails, the rig is left without a panel and only this helper returns; the calling test
  // runs on with a recorded failure.
  void open(const PanelConfig& config) {
    m_rig->setPanel(nullptr);
    std::string error;
    m_panel = DesktopPanel::open(s_server->display().c_str(), m_window, config, &error);
    ASSERT_NE(m_panel, nullptr) << error;
    m_rig->setPanel(m_panel.get());
  }
  // Window coordinates.
  vrtest::XTestInput input() const { return {m_display, kWindowX, kWindowY}; }
  void moveTo(int x, int y) { input().moveTo(x, y); }
  void key(KeySym sym, bool down) { input().key(sym, down); }
  void button(unsigned int number, bool down) { input().button(number, down); }
  // A panel change reaches the game's ports two frames later (the node
  // answers the request sent at the end of the frame it changed in).
  void settle() { m_rig->frames(3); }
  static u16 analog(unsigned long port, unsigned long channel) {
    return static_cast<u16>(Jvs::getAnalog(port, channel));
  }

  // Null until SetUp has connected; TearDown takes null to mean there is nothing to undo.
  Display* m_display = nullptr;
  Window m_window = 0;
  std::unique_ptr<RideRig> m_rig;
  std::unique_ptr<DesktopPanel> m_panel;
};

// The 400 columns map linearly onto the default gun range, first to last pixel. Column 199 of 399
// gives 0x1800 + 0xD000 * 199 / 399 = 6144 + 26557 = 32701, which is 0x7FBD.
TEST_F(DesktopPanelTest, PointerAimsPlayerOnesGunAcrossTheWindow) {
  struct Case {
    int x, y;
    u16 gunX, gunY;
  };
  const Case cases[] = {
      {0, 0, 0x1800, 0x1800},
      {kWidth - 1, kHeight - 1, 0xE800, 0xE800},
      {(kWidth - 1) / 2, kHeight - 1, 0x7FBD, 0xE800},  // 199 of 399
      {-50, kHeight + 80, 0x1800, 0xE800},  // outside: the nearest edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    moveTo(c.x, c.y);
    settle();
    // One pixel across is 53248 / 399, about 133 units, so a tolerance of 64 is under half a pixel
    // and an aim one column off fails.
    EXPECT_NEAR(analog(1, 0), c.gunX, 0x40);
    EXPECT_NEAR(analog(1, 1), c.gunY, 0x40);
  }
  EXPECT_EQ(m_panel->windowWidth(), kWidth);
}

// The button stays down for all six frames. The edge must show on exactly one of them, whichever
// it is, while the level is still on at the end.
TEST_F(DesktopPanelTest, LeftButtonPullsTheTriggerOnOneFrame) {
  button(1, true);
  int triggers = 0;
  for (int f = 0; f < 6; ++f) {
    m_rig->frame();
    // The mask joins two bits, 0x2000000 of the trigger and 0x800000, which the middle button sets
    // in the next test.
    triggers += Jvs::checkTrgOn(1, 0x2800000) ? 1 : 0;
  }
  EXPECT_EQ(triggers, 1);
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x2000000));
  EXPECT_FALSE(Jvs::checkStsOn(2, 0x2800000));
  button(1, false);
  settle();
  EXPECT_TRUE(Jvs::checkStsOff(1, 0x2800000));
}

TEST_F(DesktopPanelTest, ButtonsAndKeysReachTheirPorts) {
  struct Case {
    const char* name;
    KeySym key;         // 0: a mouse button
    unsigned int button;
    unsigned long port;
    unsigned long mask;
  };
  const Case cases[] = {
      {"right button", 0, 3, 1, 0x400000},  {"middle button", 0, 2, 1, 0x800000},
      {"1", XK_1, 0, 1, 0x80000000},         {"2", XK_2, 0, 2, 0x80000000},
      {"space", XK_space, 0, 2, 0x2000000},  {"F2", XK_F2, 0, 1, 0x1},
      {"F3", XK_F3, 0, 1, 0x2},              {"9", XK_9, 0, 1, 0x40000000},
      {"Return", XK_Return, 0, 2, 0x400000}, {"right Shift", XK_Shift_R, 0, 2, 0x800000},
      {"0", XK_0, 0, 2, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the row by reference and is used only within its own turn of the loop. Each press
    // is let go and checked off before the next row, so no row sees a bit left by another.
    auto press = [&](bool down) { c.key != 0 ? key(c.key, down) : button(c.button, down); };
    press(true);
    settle();
    EXPECT_TRUE(Jvs::checkStsOn(c.port, c.mask));
    press(false);
    settle();
    EXPECT_TRUE(Jvs::checkStsOff(c.port, c.mask));
  }
}

TEST_F(DesktopPanelTest, KeyFiveAddsOneCoinToTheBookkeeping) {
  u32 before[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  ASSERT_EQ(amCreditLoadBookkeeping(before), 0);
  key(XK_5, true);
  settle();
  // The key stays down for six frames in all: a held key must give one coin, not one for each
  // frame.
  settle();
  key(XK_5, false);
  settle();
  u32 after[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  ASSERT_EQ(amCreditLoadBookkeeping(after), 0);
  EXPECT_EQ(after[0], before[0] + 1);
  EXPECT_EQ(after[AM_CREDIT_BOOK_COIN_TOTAL], before[AM_CREDIT_BOOK_COIN_TOTAL] + 1);
  EXPECT_EQ(amCreditGetStatus(0, 0), 2);
}

// A tap shorter than a frame, down and up between two frames, reaches the
// panel through the window's events (the program hands them over, as the
// test does here from its own connection): each tap one coin.
TEST_F(DesktopPanelTest, ATapBetweenTwoFramesCountsOneCoin) {
  // Event masks are kept per client, so this selects the key events for the test's own connection
  // and leaves the panel's alone.
  XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask);
  XSync(m_display, False);
  u32 before[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  ASSERT_EQ(amCreditLoadBookkeeping(before), 0);
  for (int tap = 0; tap < 2; ++tap) {
    key(XK_5, true);
    key(XK_5, false);
    // XPending tells how many events are queued without waiting, so XNextEvent does not block
    // here.
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      m_panel->takeEvent(event);
    }
    // Frames run between the taps, so the second is a new press and not part of the first.
    settle();
  }
  u32 after[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  ASSERT_EQ(amCreditLoadBookkeeping(after), 0);
  EXPECT_EQ(after[AM_CREDIT_BOOK_COIN_TOTAL], before[AM_CREDIT_BOOK_COIN_TOTAL] + 2);
}

TEST_F(DesktopPanelTest, ArrowKeysMovePlayerTwosSight) {
  // Lets the ports catch up before the starting position is read.
  settle();
  const u16 x = analog(2, 2);
  const u16 y = analog(2, 3);
  key(XK_Right, true);
  key(XK_Up, true);
  // The sight moves 0x200 a frame while a key is down, so ten frames give 5120 units. The keys go
  // up right after the tenth, and the settling frames add no movement. Up lowers the value, since
  // Y grows downwards.
  m_rig->frames(10);
  key(XK_Right, false);
  key(XK_Up, false);
  settle();
  EXPECT_NEAR(analog(2, 2), x + 10 * 0x200, 2);
  EXPECT_NEAR(analog(2, 3), y - 10 * 0x200, 2);
}

TEST_F(DesktopPanelTest, KeysPassThePowerUpDialogueAndWorkTheRide) {
  ASSERT_TRUE(m_rig->runUntil([&] { return m_rig->state() == StandIn::WaitInitialize; }, 20));
  // With no attendant nobody presses INITIALIZE, so twenty more frames must change nothing.
  m_rig->frames(20);
  EXPECT_EQ(m_rig->state(), StandIn::WaitInitialize);
  key(XK_i, true);
  ASSERT_TRUE(m_rig->runUntil([&] { return m_rig->state() == StandIn::WaitStart; }, 20));
  key(XK_i, false);
  key(XK_1, true);
  ASSERT_TRUE(m_rig->runUntil([&] { return m_rig->state() == StandIn::Attract; }, 200));
  key(XK_1, false);

  // B opens the belts, A raises the armrest, K covers a foot sensor; each a
  // press at a time. M steps the motion select.
  vrbRideBoardSim& board = m_rig->board();
  // One frame down and one up: the panel must see the release before it can take the next press.
  // The switches checked below stay on after their keys are up.
  for (KeySym k : {XK_b, XK_a, XK_k, XK_m}) {
    key(k, true);
    m_rig->frame();
    key(k, false);
    m_rig->frame();
  }
  const u32 riders = kRideSensorBelts | RIDE_SENSOR_ARMREST | RIDE_SENSOR_FOOT_FRONT;
  EXPECT_EQ(board.board().switches() & riders, riders);
  EXPECT_NE(board.board().switches() & RIDE_SENSOR_MOTION_MILD, 0u);
  // The second press of B closes the belts again, so the key toggles them.
  key(XK_b, true);
  m_rig->frame();
  key(XK_b, false);
  m_rig->frame();
  EXPECT_EQ(board.board().switches() & kRideSensorBelts, 0u);

  // Unlike the belts, the tower's stop follows its key: on while G is held and off once it is up.
  key(XK_g, true);
  m_rig->frame();
  EXPECT_NE(board.board().switches() & RIDE_SENSOR_TOWER_STOP, 0u);
  key(XK_g, false);
  m_rig->frame();
  EXPECT_EQ(board.board().switches() & RIDE_SENSOR_TOWER_STOP, 0u);
}

TEST_F(DesktopPanelTest, KeysCountOnlyWithThePointerInTheWindow) {
  moveTo(kWidth + 200, 10);
  key(XK_1, true);
  settle();
  EXPECT_FALSE(Jvs::checkStsOn(1, 0x80000000));
  // The key has been down all along. Bringing the pointer back is enough for it to count, with no
  // new press.
  moveTo(10, 10);
  settle();
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x80000000));
  key(XK_1, false);
}

TEST_F(DesktopPanelTest, AConfigurationFileRemapsKeys) {
  PanelConfig config = PanelConfig::defaults();
  std::string error;
  ASSERT_TRUE(vrpanel::readPanelConfig("key x = start1\nkey 1 = none\npointer = gun2\n", &config, &error));
  open(config);
  key(XK_1, true);
  settle();
  EXPECT_FALSE(Jvs::checkStsOn(1, 0x80000000));
  key(XK_1, false);
  key(XK_x, true);
  settle();
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x80000000));
  key(XK_x, false);
  moveTo(0, 0);
  settle();
  // The pointer now drives channels 2 and 3 of port 2, the ones the arrow keys move in the sight
  // test; the left edge is the low end of the gun range.
  EXPECT_NEAR(analog(2, 2), 0x1800, 0x40);
}

TEST_F(DesktopPanelTest, AWindowThatGoesAwayEndsTheInputs) {
  key(XK_1, true);
  settle();
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x80000000));
  // Key 1 is still held, so the panel itself has to drop the input when its window is gone.
  XDestroyWindow(m_display, m_window);
  XSync(m_display, False);
  settle();
  EXPECT_TRUE(m_panel->windowGone());
  EXPECT_FALSE(Jvs::checkStsOn(1, 0x80000000));
  // Whether a key is down is kept by the X server and not by the window, so it must still be let
  // go.
  key(XK_1, false);

  std::string error;
  EXPECT_EQ(DesktopPanel::open(s_server->display().c_str(), m_window, PanelConfig::defaults(), &error),
            nullptr);
  EXPECT_EQ(error, "there is no X window 0x" + [&] {
    char id[32];
    std::snprintf(id, sizeof id, "%lx", m_window);
    return std::string(id);
  }());
}

}  // namespace

}  // namespace desktop_panel_test
