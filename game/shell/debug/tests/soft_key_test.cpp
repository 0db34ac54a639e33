// The debug soft keys on device records the tests write: nothing before F3;
// after it the keyboard presses pad buttons on both pads and the mouse aims
// their sticks over the window.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/debug/SoftKey.h"
#include "platform/arcade/input/Interface.h"

namespace soft_key_test {

namespace {

using ov::_sSystem;
using Dev = _sInterface::__sDevInfo;

constexpr u32 kF3 = 0x4000000;
constexpr int kWidth = 2048;
constexpr int kHeight = 768;

class SoftKeys : public testing::Test {
 protected:
  void SetUp() override {
    _sSystem::ulWindowSizeX = kWidth;
    _sSystem::ulWindowSizeY = kHeight;
    _sInterface::initialize();
    g_bNoPadMode = g_bEnableKeyMap = false;
  }
  void TearDown() override {
    g_bNoPadMode = g_bEnableKeyMap = false;
    _sInterface::terminate();
  }
  static Dev& keyboard() { return *_sInterface::getDevInfo(0); }
  static Dev& pad(int n) { return *_sInterface::getDevInfo(n); }
  static void mouse(s32 x, s32 y) {
    _sInterface::mousePosX = x;
    _sInterface::mousePosY = y;
  }
  // A frame in which the keyboard's words show `held` (pressed this frame
  // when it was not held before).
  static void frame(u32 held) {
    _sInterface::createButton(&keyboard(), held);
    DebugSoftKeyExec();
  }

  vrtest::ConsoleCapture m_console;
};

TEST_F(SoftKeys, NothingChangesBeforeF3) {
  mouse(0, 0);
  Dev before[_sInterface::kPorts];
  std::memcpy(before, _sInterface::devList, sizeof before);
  for (u32 held : {0x80000u, 0x80001u, 0x20000000u, 0u}) {
    frame(held);
    EXPECT_EQ(std::memcmp(&before[1], &_sInterface::devList[1], sizeof(Dev) * 2), 0) << std::hex << held;
  }
  EXPECT_FALSE(g_bNoPadMode);
  EXPECT_FALSE(g_bEnableKeyMap);
}

TEST_F(SoftKeys, AfterF3TheKeyboardPressesBothPads) {
  DebugSoftKeySetTrgOn(1, kF3);
  EXPECT_TRUE(_sInterface::checkTrgOn(1, kF3));
  dbgUserExec(nullptr);
  EXPECT_TRUE(g_bNoPadMode);
  EXPECT_TRUE(g_bEnableKeyMap);
  frame(0);
  struct Row {
    const char* key;
    u32 keyBit, padBits;
  };
  const Row rows[] = {
      {"X", 0x80000, 0x80000},          {"L", 0x20000000, 0x80000},   {"B", 0x400000, 0x800},
      {"CTRL", 0x80, 0x10},             {"F1", 0x1000000, 0x20},      {"ESC", 0x10, 0},
      {"PGUP and Q", 0x804000, 0x2000040},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    frame(r.keyBit);
    for (int n : {1, 2}) {
      EXPECT_EQ(pad(n).status, r.padBits);
      EXPECT_EQ(pad(n).trigger, r.padBits);
    }
    frame(r.keyBit);  // held: no trigger, the pad bits stay in the status
    EXPECT_EQ(pad(1).status, r.padBits);
    EXPECT_EQ(pad(2).trigger, 0u);
    frame(0);
    EXPECT_EQ(pad(1).release, r.padBits);
  }
  // F3 only switches the modes on; they stay.
  frame(kF3);
  frame(0);
  EXPECT_TRUE(g_bNoPadMode);
}

TEST_F(SoftKeys, InNoPadModeTheMouseAimsBothPadsAndTheArrowsMoveStickB) {
  DebugSoftKeySetTrgOn(1, kF3);
  DebugSoftKeyExec();
  struct Row {
    s32 x, y;
    s16 ax, ay;
  };
  const Row rows[] = {
      {kWidth / 2, kHeight / 2, 0, 0},   {0, kHeight / 2, -32767, 0},     {kWidth, kHeight / 2, 32767, 0},
      {kWidth + 400, 0, 32767, 32767},   {-3, kHeight, -32767, -32767},   {kWidth / 2, -1, 0, 32767},
      {kWidth * 3 / 4, kHeight / 4, 16383, 16383},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    mouse(r.x, r.y);
    pad(1).status = pad(2).repeat = 0xFFu;  // overwritten: the pads' words are the keyboard's
    frame(0);
    for (int n : {1, 2}) {
      EXPECT_EQ(pad(n).stickAX, r.ax);
      EXPECT_EQ(pad(n).stickAY, r.ay);
      EXPECT_EQ(pad(n).status | pad(n).trigger | pad(n).release | pad(n).repeat, 0u);
    }
  }
  struct Arrow {
    u32 key;
    s16 pad1BY, pad2BX;
  };
  for (const Arrow& a : {Arrow{0x1, 0x4000, 0}, Arrow{0x2, -0x4000, 0}, Arrow{0x4, 0, -0x4000},
                         Arrow{0x8, 0, 0x4000}, Arrow{0, 0, 0}}) {
    frame(a.key);
    EXPECT_EQ(pad(1).stickBY, a.pad1BY) << a.key;
    EXPECT_EQ(pad(2).stickBX, a.pad2BX) << a.key;
  }
}

}  // namespace

}  // namespace soft_key_test
