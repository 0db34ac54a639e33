// Joysticks from fixture files: FIFOs at "/dev/input/js%d" under a root
// prefix of the test's own, written with the joystick interface's 8-byte
// events. FIFOs answer none of the joystick requests, so they show the
// default counts of 2 axes and 2 buttons.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/X11Window.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/Joystick.h"
#include "platform/arcade/lib/am_backend.h"
#include "testkit/TempDir.h"

namespace joystick_test {

namespace {

constexpr u8 kButton = 1, kAxis = 2, kInitial = 0x80;

std::vector<u8> event(u8 type, u8 number, s16 value) {
  std::vector<u8> e(8, 0);
  std::memcpy(e.data() + 4, &value, sizeof value);
  e[6] = type;
  e[7] = number;
  return e;
}

class JoystickTest : public testing::Test {
 protected:
  void SetUp() override {
    m_root.makeDirectory("dev/input");
    amBackendSetRootPrefix(m_root.path().c_str());
  }
  void TearDown() override {
    for (int fd : m_writers) close(fd);
    ov::g_isUse_Joystick = false;
    _sInterface::terminate();
    g_nJS = 0;
    amBackendSetRootPrefix(nullptr);
  }

  std::string device(int n) const { return m_root.file("dev/input/js" + std::to_string(n)); }
  void fifo(int n) const { ASSERT_EQ(mkfifo(device(n).c_str(), 0600), 0); }
  // A writer on joystick n's FIFO; the reader must be open already.
  int writer(int n) {
    const int fd = open(device(n).c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    m_writers.push_back(fd);
    return fd;
  }
  static void send(int fd, const std::vector<std::vector<u8>>& events) {
    for (const auto& e : events) ASSERT_EQ(write(fd, e.data(), e.size()), static_cast<ssize_t>(e.size()));
  }
  static const _sInterface::__sDevInfo& pad(int j) { return *_sInterface::getDevInfo(j + 1); }

  vrtest::TempDir m_root{"vrride_js"};
  vrtest::ConsoleCapture m_console;
  std::vector<int> m_writers;
};

TEST_F(JoystickTest, EnumerationListsDistinctDevicesUpToTheFirstMissingPath) {
  fifo(0);
  fifo(1);
  // The same FIFO under another name is one device; a second FIFO is not.
  ASSERT_EQ(symlink(device(0).c_str(), device(2).c_str()), 0);
  fifo(3);
  ASSERT_EQ(JoystickEnumerate(), 3);
  EXPECT_STREQ(g_JSDeviceName[0], "/dev/input/js0");
  EXPECT_STREQ(g_JSDeviceName[1], "/dev/input/js1");
  EXPECT_STREQ(g_JSDeviceName[2], "/dev/input/js3");

  ASSERT_EQ(unlink(device(1).c_str()), 0);
  EXPECT_EQ(JoystickEnumerate(), 1);

  // Off the cabinet without a root prefix the host's devices are not looked at.
  amBackendSetRootPrefix(nullptr);
  EXPECT_EQ(JoystickEnumerate(), 0);
  EXPECT_TRUE(m_console.contains("no root prefix"));
}

TEST_F(JoystickTest, ButtonAndAxisEventsBuildThePadsWord) {
  fifo(0);
  fifo(1);
  _sInterface::initialize();
  ASSERT_EQ(g_nJS, 2);
  EXPECT_EQ(_sInterface::getPortStatus(), 0x7ul);
  EXPECT_EQ(g_JS[0].axisCount, 2);
  EXPECT_EQ(g_JS[0].buttonCount, 2);
  EXPECT_EQ(g_JS[0].hatCount, 0);
  EXPECT_TRUE(m_console.contains("[JoyStick] 0: 2-axis, 0-hats, 2-buttons."));

  const int js0 = writer(0);
  send(js0, {event(kButton, 0, 1), event(kButton | kInitial, 9, 1), event(kAxis, 0, -20000),
             event(kAxis, 1, -30000),
             // Numbers past the record's arrays are device data to ignore.
             event(kButton, 16, 1), event(kButton, 255, 1), event(kAxis, 200, 5)});
  // Nothing is read while the joystick switch is off.
  _sInterface::execute();
  EXPECT_EQ(pad(0).status, 0u);

  ov::g_isUse_Joystick = true;
  _sInterface::execute();
  EXPECT_EQ(pad(0).status, 0x200000u | 0x10u | 0x100u | 0x40u);
  EXPECT_EQ(pad(0).stickAX, -((20000 - 6144) * 32767 / 24575));
  EXPECT_EQ(pad(0).stickAY, (30000 - 6144) * 32767 / 24575);
  EXPECT_TRUE(_sInterface::checkTrgAll(2, 0x200010));
  EXPECT_EQ(pad(1).status, 0u);

  const int js1 = writer(1);
  send(js1, {event(kButton, 1, 1), event(kAxis, 0, 32767)});
  send(js0, {event(kButton, 0, 0), event(kAxis, 1, 0)});
  _sInterface::execute();
  EXPECT_EQ(pad(0).status, 0x10u | 0x100u);
  EXPECT_TRUE(_sInterface::checkRelAll(2, 0x200040));
  EXPECT_EQ(pad(1).status, 0x40000u | 0x200u);
  EXPECT_EQ(_sInterface::getStickAX(4), 32767);
}

TEST_F(JoystickTest, HatsReadTheAxesPastTheAxisCount) {
  fifo(0);
  _sInterface::initialize();
  ov::g_isUse_Joystick = true;
  g_JS[0].hatCount = 1;  // a FIFO names no hats; a device named "Analog 2-axis 4-button 1-hat" would
  const int js = writer(0);
  // A hat starts centred: pushing X alone reads right, not a diagonal.
  send(js, {event(kAxis, 2, 32767)});
  _sInterface::execute();
  EXPECT_EQ(g_JS[0].hats[0], 2);
  EXPECT_EQ(pad(0).status, 0x8u);
  struct Row {
    s16 x, y;
    u8 position;
    u32 word;
  };
  const Row rows[] = {
      {32767, -32767, 3, 0x1 | 0x8},  // up-right
      {0, -32767, 1, 0x1},            // up
      {-1, 0, 8, 0x4},                // left
      {-5, 9, 12, 0x2 | 0x4},         // down-left
      {0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    send(js, {event(kAxis, 2, r.x), event(kAxis, 3, r.y)});
    _sInterface::execute();
    EXPECT_EQ(g_JS[0].hats[0], r.position) << r.x << "," << r.y;
    EXPECT_EQ(pad(0).status, r.word) << r.x << "," << r.y;
  }
  // The second hat's axes are past the hat count.
  send(js, {event(kAxis, 4, 100), event(kAxis, 5, 100)});
  _sInterface::execute();
  EXPECT_EQ(g_JS[0].hats[1], 0);
}

TEST_F(JoystickTest, AnEventSplitAcrossReadsIsAppliedOnce) {
  fifo(0);
  _sInterface::initialize();
  ov::g_isUse_Joystick = true;
  const int js = writer(0);
  const std::vector<u8> press = event(kButton, 2, 1);
  ASSERT_EQ(write(js, press.data(), 5), 5);
  _sInterface::execute();
  EXPECT_EQ(pad(0).status, 0u);
  ASSERT_EQ(write(js, press.data() + 5, 3), 3);
  _sInterface::execute();
  EXPECT_EQ(pad(0).status, 0x80000u);
  EXPECT_EQ(g_JS[0].partialCount, 0);
}

TEST_F(JoystickTest, AJoystickThatCannotBeOpenedIsSaidAndSkipped) {
  fifo(0);
  ASSERT_EQ(JoystickEnumerate(), 1);
  ASSERT_EQ(unlink(device(0).c_str()), 0);
  _tagJOYSTICK js{};
  js.index = 0;
  EXPECT_FALSE(JoystickOpen(&js));
  EXPECT_EQ(js.fd, -1);
  EXPECT_TRUE(m_console.contains("[JoyStick] unable to open '/dev/input/js0'."));
  JoystickUpdate(&js);  // reads nothing
  js.index = 9;
  EXPECT_FALSE(JoystickOpen(&js));
}

}  // namespace

}  // namespace joystick_test
