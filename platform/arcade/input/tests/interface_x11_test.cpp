// The keyboard and mouse back-ends on a private Xvfb: key, button and
// pointer events sent through the X test extension pass the engine's event
// handling (the program's key tables) and reach device record 0 and the
// mouse state, but only while the test switches the back-ends on.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "platform/arcade/input/Interface.h"
#include "testkit/XTestInput.h"
#include "testkit/XvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace interface_x11_test {

namespace {

using ov::_sSystem;

constexpr int kWindowX = 100;
constexpr int kWindowY = 50;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class InterfaceX11Test : public vrtest::XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
    ov::g_pDisplay = XOpenDisplay(s_server->display().c_str());
    ASSERT_NE(ov::g_pDisplay, nullptr);
    m_test = XOpenDisplay(s_server->display().c_str());
    ASSERT_NE(m_test, nullptr);
    ASSERT_TRUE(input().available());
    ov::g_hWin = XCreateSimpleWindow(ov::g_pDisplay, DefaultRootWindow(ov::g_pDisplay), kWindowX, kWindowY, kWidth,
                                     kHeight, 0, 0, 0);
    XSelectInput(ov::g_pDisplay, ov::g_hWin, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
    XMapWindow(ov::g_pDisplay, ov::g_hWin);
    XSync(ov::g_pDisplay, False);
    moveTo(kWidth / 2, kHeight / 2);
    // Keys go to the window under the pointer.
    XSetInputFocus(ov::g_pDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(ov::g_pDisplay, False);
    _sSystem::ulFlags |= _sSystem::FLAG_WINDOW_ACTIVE;
  }
  void TearDown() override {
    ov::g_isUse_Keyboard = ov::g_isUse_Mouse = false;
    std::memset(ov::g_ucX11KeyTrgList, 0, sizeof ov::g_ucX11KeyTrgList);
    std::memset(ov::g_ucX11ButtonTrgList, 0, sizeof ov::g_ucX11ButtonTrgList);
    _sInterface::terminate();
    if (m_test != nullptr) XCloseDisplay(m_test);
    if (ov::g_pDisplay != nullptr) {
      XDestroyWindow(ov::g_pDisplay, ov::g_hWin);
      XCloseDisplay(ov::g_pDisplay);
    }
    ov::g_pDisplay = nullptr;
    ov::g_hWin = 0;
  }

  // The input layer's start, then the server's auto-repeat off again: a key
  // held past the repeat delay of a loaded machine must not read as
  // released and pressed.
  void start() {
    _sInterface::initialize();
    XAutoRepeatOff(m_test);
    XSync(m_test, False);
  }
  // Pointer positions in window coordinates.
  vrtest::XTestInput input() const { return {m_test, kWindowX, kWindowY}; }
  void moveTo(int x, int y) { input().moveTo(x, y); }
  void key(KeySym sym, bool down) { input().key(sym, down); }
  void button(unsigned int number, bool down) { input().button(number, down); }
  // What the program's main loop does between frames, then one frame of
  // the input layer.
  static void frame() {
    XSync(ov::g_pDisplay, False);
    while (XPending(ov::g_pDisplay) > 0) {
      XEvent e;
      XNextEvent(ov::g_pDisplay, &e);
      ov::sWinProc_HandleEvent(&e);
    }
    _sInterface::execute();
  }

  Display* m_test = nullptr;
  vrtest::ConsoleCapture m_console;
};

TEST_F(InterfaceX11Test, KeysButtonsAndThePointerReachTheKeyboardRecordAndTheMouse) {
  ov::g_isUse_Keyboard = ov::g_isUse_Mouse = true;
  start();
  struct Row {
    KeySym key;          // 0: a mouse button
    unsigned int button;
    u32 bit;
  };
  const Row rows[] = {{XK_Left, 0, 0x4},       {XK_x, 0, 0x80000},  {XK_F3, 0, 0x4000000},
                      {XK_Prior, 0, 0x4000},   {0, 1, 0x20000000},  {0, 3, 0x40000000}};
  u32 expected = 0;
  for (const Row& r : rows) {
    r.key != 0 ? key(r.key, true) : button(r.button, true);
    frame();
    expected |= r.bit;
    EXPECT_EQ(_sInterface::devList[0].status, expected) << std::hex << r.bit;
    EXPECT_EQ(_sInterface::devList[0].trigger, r.bit);
  }
  EXPECT_EQ(_sInterface::getStickAX(1), -32767);
  EXPECT_TRUE(_sInterface::checkKeyboardSts(XK_x));
  key(XK_x, false);
  button(1, false);
  frame();
  EXPECT_EQ(_sInterface::devList[0].release, 0x80000u | 0x20000000u);

  moveTo(30, 40);
  frame();
  EXPECT_EQ(_sInterface::getMousePosX(), 30);
  EXPECT_EQ(_sInterface::getMousePosY(), 40);
  moveTo(50, 10);
  frame();
  EXPECT_EQ(_sInterface::getMouseVecX(), 20);
  EXPECT_EQ(_sInterface::getMouseVecY(), -30);
  EXPECT_EQ(_sInterface::getMouseWheelVec(), 0);
  frame();
  EXPECT_EQ(_sInterface::getMouseVecX(), 0);
  // Outside the window the position keeps counting from its corner.
  moveTo(-20, kHeight + 5);
  frame();
  EXPECT_EQ(_sInterface::getMousePosX(), -20);
  EXPECT_EQ(_sInterface::getMousePosY(), kHeight + 5);
  key(XK_Left, false);
  key(XK_F3, false);
  key(XK_Prior, false);
  button(3, false);
}

TEST_F(InterfaceX11Test, WithTheSwitchesOffTheRecordsNeverChange) {
  start();
  _sInterface::__sDevInfo before[_sInterface::kPorts];
  std::memcpy(before, _sInterface::devList, sizeof before);
  key(XK_Up, true);
  key(XK_z, true);
  button(1, true);
  moveTo(10, 20);
  frame();
  moveTo(60, 80);
  frame();
  EXPECT_EQ(std::memcmp(before, _sInterface::devList, sizeof before), 0);
  EXPECT_EQ(_sInterface::getMousePosX(), 0);
  EXPECT_EQ(_sInterface::getMousePosY(), 0);
  EXPECT_EQ(_sInterface::getMouseVecX(), 0);
  EXPECT_FALSE(_sInterface::checkKeyboardSts(XK_Up));
  key(XK_Up, false);
  key(XK_z, false);
  button(1, false);
}

}  // namespace

}  // namespace interface_x11_test
