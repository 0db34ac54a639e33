// The engine's input layer on its device records: the button words and the
// key repeat, the keyboard's choice between opposite directions, the stick
// and trigger clamps, ports and their masks. The keyboard reads the event
// loop's key table, which the tests write; no display is open.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "platform/arcade/input/Interface.h"

#include <X11/keysym.h>

namespace interface_test {

namespace {

using ov::_sSystem;
using Dev = _sInterface::__sDevInfo;

class InterfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    _sSystem::ulFlags |= _sSystem::FLAG_WINDOW_ACTIVE;
    _sInterface::initialize();
  }
  void TearDown() override {
    ov::g_isUse_Keyboard = false;
    setKey(XK_Left, false);
    setKey(XK_Right, false);
    setKey(XK_Up, false);
    setKey(XK_Down, false);
    _sInterface::terminate();
  }
  static void setKey(KeySym key, bool down) { ov::g_ucX11KeyTrgList[key] = down ? 1 : 0; }
  static Dev& keyboard() { return _sInterface::devList[0]; }

  vrtest::ConsoleCapture m_console;
};

TEST_F(InterfaceTest, AKeyHeldForFortyFramesRepeatsOnFrames1_30_34_38) {
  std::vector<int> repeats;
  for (int frame = 1; frame <= 40; ++frame) {
    _sInterface::createButton(&keyboard(), 0x40);
    if (_sInterface::checkRepOn(1, 0x40)) repeats.push_back(frame);
    EXPECT_EQ(_sInterface::checkTrgOn(1, 0x40), frame == 1) << frame;
  }
  EXPECT_EQ(repeats, (std::vector<int>{1, 30, 34, 38}));
  _sInterface::createButton(&keyboard(), 0);
  EXPECT_TRUE(_sInterface::checkRelAll(1, 0x40));
  EXPECT_TRUE(_sInterface::checkStsOff(1, 0x40));

  // A source mask maps several keys onto one output bit; an interval of 0
  // repeats on the press only.
  _sInterface::selectButton(0, 0x1, 0x30);
  _sInterface::setKeyRepeat(0, 2, 0);
  int pressRepeats = 0;
  for (int frame = 0; frame < 10; ++frame) {
    _sInterface::createButton(&keyboard(), 0x20);
    pressRepeats += _sInterface::checkRepOn(1, 0x1) ? 1 : 0;
  }
  EXPECT_EQ(pressRepeats, 1);
  EXPECT_TRUE(_sInterface::checkStsAll(1, 0x21));
}

TEST_F(InterfaceTest, TheLatestPressedOfTwoOppositeDirectionsWins) {
  ov::g_isUse_Keyboard = true;
  setKey(XK_Right, true);
  _sInterface::execute();
  setKey(XK_Left, true);
  // Left stays the only direction while both are held, frame after frame,
  // and Right never comes back as a press.
  for (int frame = 0; frame < 4; ++frame) {
    _sInterface::execute();
    SCOPED_TRACE(frame);
    EXPECT_EQ(keyboard().status & 0xF, 0x4u);
    EXPECT_EQ(keyboard().stickAX, -32767);
    EXPECT_FALSE(_sInterface::checkTrgOn(1, 0x8));
  }
  setKey(XK_Left, false);
  _sInterface::execute();
  EXPECT_EQ(keyboard().status & 0xF, 0x8u);
  EXPECT_TRUE(_sInterface::checkTrgOn(1, 0x8));
  EXPECT_EQ(keyboard().stickAX, 32767);

  // Both pressed in one frame: Up and Right win, as the sticks' rule has it.
  setKey(XK_Right, false);
  _sInterface::execute();
  setKey(XK_Up, true);
  setKey(XK_Down, true);
  setKey(XK_Left, true);
  setKey(XK_Right, true);
  _sInterface::execute();
  EXPECT_EQ(keyboard().status & 0xF, 0x9u);
  EXPECT_EQ(keyboard().stickAY, 32767);
}

TEST_F(InterfaceTest, TheKeyboardReadsNothingWhileItsSwitchIsOffOrTheWindowInactive) {
  setKey(XK_Up, true);
  _sInterface::execute();
  EXPECT_EQ(keyboard().status, 0u);
  ov::g_isUse_Keyboard = true;
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_WINDOW_ACTIVE);
  _sInterface::execute();
  EXPECT_EQ(keyboard().status, 0u);
  _sSystem::ulFlags |= _sSystem::FLAG_WINDOW_ACTIVE;
  _sInterface::execute();
  EXPECT_EQ(keyboard().status, 0x1u);
  EXPECT_TRUE(_sInterface::checkKeyboardSts(XK_Up));
  EXPECT_FALSE(_sInterface::checkKeyboardTrg(0x10000));
}

TEST_F(InterfaceTest, SticksAndTriggersAreClampedByMarginAndDeadZone) {
  struct Row {
    s32 in;
    s16 stick;
  };
  const Row sticks[] = {
      {0, 0},          {3000, 0},       {6144, 0},           {-6144, 0},
      {20000, static_cast<s16>((20000 - 6144) * 32767 / 24575)},
      {-20000, static_cast<s16>(-((20000 - 6144) * 32767 / 24575))},
      {32767, 32767},  {-32767, -32767}, {-32768, -32767},    {30719, 32767},
  };
  for (const Row& r : sticks) {
    short v = static_cast<short>(r.in);
    _sInterface::clampAnalog(&keyboard(), v);
    EXPECT_EQ(v, r.stick) << r.in;
  }
  struct TriggerRow {
    u16 in, out;
  };
  const TriggerRow triggers[] = {{0, 0},          {6143, 0},          {6144, 0},
                                 {40000, 38692},  {63487, 65535},      {65535, 65535}};
  for (const TriggerRow& r : triggers) {
    unsigned short v = r.in;
    _sInterface::clampAnalog(&keyboard(), v);
    EXPECT_EQ(v, r.out) << r.in;
  }
  // A margin and dead zone that leave no range give 0, never a division by
  // it or a value outside the stick's range.
  _sInterface::setAnalogValue(0, 30000, 3000);
  short stick = 32767;
  _sInterface::clampAnalog(&keyboard(), stick);
  EXPECT_EQ(stick, 0);
  _sInterface::setAnalogValue(0, 65535, 1);
  unsigned short trigger = 65535;
  _sInterface::clampAnalog(&keyboard(), trigger);
  EXPECT_EQ(trigger, 0);
}

TEST_F(InterfaceTest, PortsShowRecordsByTheLowestBitOfTheirMask) {
  for (int r = 0; r < _sInterface::kPorts; ++r) _sInterface::devList[r].status = 0x100u << r;
  struct Row {
    unsigned long mask;
    int record;
  };
  const Row rows[] = {{0, 0}, {1, 0}, {0x6, 1}, {0x10, 4}, {0x20, 0}, {0x18, 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(_sInterface::getPortInfo(r.mask), &_sInterface::devList[r.record]) << r.mask;
    EXPECT_TRUE(_sInterface::checkStsOn(r.mask, 0x100u << r.record)) << r.mask;
  }
  _sInterface::selectDevice(0x6, 3);
  EXPECT_EQ(_sInterface::getPortInfo(2), &_sInterface::devList[3]);
  EXPECT_EQ(_sInterface::getDevInfo(2), &_sInterface::devList[3]);
  EXPECT_EQ(_sInterface::getDevInfo(7), &_sInterface::devList[0]);
  _sInterface::selectDevice(0x1, 9);  // no such record: refused
  EXPECT_EQ(_sInterface::getPortInfo(1), &_sInterface::devList[0]);
  // Without joysticks only the keyboard's port is present.
  EXPECT_EQ(_sInterface::getPortStatus(), 1ul);
}

TEST_F(InterfaceTest, PortIndicesAndMasksConvertBothWays) {
  struct Row {
    unsigned long index, mask;
  };
  for (const Row& r : {Row{0, 1}, Row{1, 2}, Row{4, 16}}) {
    EXPECT_EQ(static_cast<unsigned long>(_sInterface::convertFromNumIndex(r.index)), r.mask);
    EXPECT_EQ(_sInterface::convertFromNumIndex(_sInterface::PORT_NUMBER(r.mask)), r.index);
  }
  for (const Row& r : {Row{1, 0x6}, Row{5, 0}, Row{5, 0x20}, Row{3, 0x38}}) {
    EXPECT_EQ(_sInterface::convertFromNumIndex(_sInterface::PORT_NUMBER(r.mask)), r.index) << r.mask;
  }
}

}  // namespace

}  // namespace interface_test
