// The node manager and the player ports against simulated JVS nodes, frame by
// frame: requests sent at the end of one frame are read at the start of the
// next.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

namespace interface_jvs_test {

namespace {

using Mgr = _sInterfaceJvsManager;
using Jvs = _sInterfaceJvs;
constexpr unsigned long kTrigger = 0x2800000;

class InterfaceJvsTest : public amtest::PlatformLibTest {
 protected:
  void SetUp() override {
    PlatformLibTest::SetUp();
    board().setJvsBus(&m_bus);
    Mgr::_bUseCredit = false;
  }
  void TearDown() override {
    Jvs::terminate();
    Mgr::terminate();
    amCreditExit();
    board().setJvsBus(nullptr);
    PlatformLibTest::TearDown();
  }

  void start(int nodes, amEmuJvsNodeConfig config = amEmuJvsNodeConfig::standard()) {
    for (int i = 0; i < nodes; ++i) m_bus.addNode(config);
    ASSERT_EQ(amLibInit(nullptr), 0);
    Jvs::initialize();
  }
  // One game frame: acknowledge at the start, requests at the end.
  static void frame() {
    Jvs::executeAck();
    Jvs::executeReq();
  }
  // A panel change reaches the ports one frame later: the reply read at the
  // start of the next frame was taken when the last request went out.
  void press(int node, int player, int byte, u8 bits) {
    amEmuJvsPanel panel = m_bus.panel(node);
    panel.player[player][byte] = bits;
    setPanel(node, panel);
  }
  void setPanel(int node, const amEmuJvsPanel& panel) {
    m_bus.setPanel(node, panel);
    frame();
  }

  amEmuJvsBus m_bus;
  vrtest::ConsoleCapture m_console;
};

TEST_F(InterfaceJvsTest, OneNodeFeedsAllFourPorts) {
  start(1);
  EXPECT_EQ(Mgr::_nDetectNodes, 1);
  EXPECT_EQ(Mgr::getNodeInfo(0)->address, 1);
  EXPECT_EQ(Mgr::getNodeInfo(1)->address, 0);
  EXPECT_EQ(Mgr::getNodeInfo(5), nullptr);
  EXPECT_EQ(Mgr::JvsNodePrimary, 1);
  EXPECT_EQ(Mgr::JvsNodeSecondary, 0xFF);
  EXPECT_EQ(std::string(Mgr::getNodeInfo(0)->identity), amEmuJvsNodeConfig::standard().ioId);
  EXPECT_TRUE(m_console.contains(" 1 JVS node(s) found."));
  EXPECT_TRUE(m_console.contains(" I/O Board '" + amEmuJvsNodeConfig::standard().ioId + "'"));
  EXPECT_TRUE(Mgr::getNodeInfo(0)->analog.present);
  // Initialisation left a request open.
  EXPECT_TRUE(Mgr::bJvsExecute);
  EXPECT_EQ(Mgr::nodes[0].requestPending, 1);

  struct Case {
    int player, byte;
    u8 bits;
    unsigned long mask;
  };
  const Case cases[] = {
      {0, 0, 0x02, kTrigger}, {0, 1, 0x80, kTrigger}, {1, 1, 0x40, 0x400000}, {1, 0, 0x80, 0x80000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " byte " << c.byte);
    press(0, c.player, c.byte, c.bits);
    frame();
    const unsigned long own = c.player == 0 ? 0x1 | 0x4 : 0x2 | 0x8;
    for (unsigned long port = 1; port <= 8; port <<= 1) {
      EXPECT_EQ(Jvs::checkStsOn(port, c.mask), (own & port) != 0) << port;
    }
    press(0, c.player, c.byte, 0);
    frame();
    EXPECT_TRUE(Jvs::checkStsOff(1, c.mask));
  }

  amEmuJvsPanel panel = m_bus.panel(0);
  panel.system = 0x80;
  setPanel(0, panel);
  frame();
  EXPECT_TRUE(Jvs::checkStsOn(4, 0x1));  // test switch on every port
}

TEST_F(InterfaceJvsTest, HeldTriggerRepeatsAndReleases) {
  start(1);
  press(0, 0, 0, 0x02);
  // A node that answers at once costs no wait: the clock stands still.
  const s64 before = m_clock.microseconds();
  std::vector<int> triggers, repeats;
  for (int f = 1; f <= 40; ++f) {
    frame();
    if (Jvs::checkTrgOn(1, kTrigger)) triggers.push_back(f);
    if (Jvs::checkRepOn(1, kTrigger)) repeats.push_back(f);
    EXPECT_TRUE(Jvs::checkStsAll(1, 0x2000000));
    EXPECT_FALSE(Jvs::checkRelOn(1, kTrigger));
  }
  EXPECT_EQ(triggers, std::vector<int>({1}));
  EXPECT_EQ(repeats, std::vector<int>({1, 30, 34, 38}));
  EXPECT_EQ(m_clock.microseconds(), before);
  press(0, 0, 0, 0);
  frame();
  EXPECT_TRUE(Jvs::checkRelOn(1, kTrigger));
  EXPECT_TRUE(Jvs::checkStsOff(1, kTrigger));
  frame();
  EXPECT_TRUE(Jvs::checkRelOff(1, kTrigger));
}

TEST_F(InterfaceJvsTest, AnalogChannelsScaleBetweenCalibrationEnds) {
  start(1);
  amEmuJvsPanel panel = m_bus.panel(0);
  panel.analog[2] = 1234;
  setPanel(0, panel);
  struct Case {
    u16 first, second, raw, want;
    bool enabled;
  };
  const Case cases[] = {
      {0, 65535, 1234, 1234, true},     {65535, 0, 1234, 65535 - 1234, true},
      {2000, 4000, 1234, 0, true},      {4000, 2000, 1234, 65535, true},
      {1000, 3000, 2000, 32767, true},  {0, 1000, 5000, 65535, true},
      {1234, 1234, 1234, 65535, true},  {0, 65535, 1234, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.second << " raw " << c.raw);
    panel.analog[2] = c.raw;
    setPanel(0, panel);
    Jvs::setAnalogValue(0, 2, c.first, c.second);
    Jvs::getDevInfo(0)->analogEnable[2] = c.enabled ? 1 : 0;
    frame();
    EXPECT_EQ(static_cast<u16>(Jvs::getAnalog(1, 2)), c.want);
  }
  // Equal ends count as reversed (the second is not above the first) and
  // give its low end instead of dividing by a zero range; forwards they
  // would give 0.
  __sDevInfo dev{};
  dev.calibFirst[0] = 500;
  dev.calibSecond[0] = 500;
  unsigned short v = 500;
  Jvs::clampAnalog(&dev, 0, v);
  EXPECT_EQ(v, 65535);
}

TEST(InterfaceJvsScaling, FullEndsPassEveryRawValueThrough) {
  // Guns set their ends to 0 and 65535 and apply their own adjustment, so
  // each of the 65536 raw values must arrive as it left the node.
  __sDevInfo dev{};
  for (u32 raw = 0; raw <= 65535; ++raw) {
    dev.calibFirst[0] = 0;
    dev.calibSecond[0] = 65535;
    unsigned short v = static_cast<unsigned short>(raw);
    _sInterfaceJvs::clampAnalog(&dev, 0, v);
    ASSERT_EQ(v, raw);
    dev.calibFirst[0] = 65535;
    dev.calibSecond[0] = 0;
    v = static_cast<unsigned short>(raw);
    _sInterfaceJvs::clampAnalog(&dev, 0, v);
    ASSERT_EQ(v, 65535 - raw);
  }
}

TEST(InterfaceJvsScaling, OtherEndsGiveTheIntegerPartOfTheExactRatio) {
  struct Case {
    const char* name;
    u16 first, second, raw, want;
  };
  const Case cases[] = {
      {"gun block low end", 0x1800, 0xE800, 0x1800, 0},
      {"gun block one step in", 0x1800, 0xE800, 0x1801, 1},
      {"gun block middle", 0x1800, 0xE800, 0x8000, 32767},  // 65535 / 2 exactly
      {"gun block high end", 0x1800, 0xE800, 0xE800, 65535},
      {"gun block above", 0x1800, 0xE800, 0xFFFF, 65535},
      {"gun block reversed middle", 0xE800, 0x1800, 0x8000, 32768},
      {"gun block reversed below", 0xE800, 0x1800, 0x0100, 65535},
      {"three steps", 10, 13, 12, 43690},  // 2 * 65535 / 3
      {"full but one", 1, 65535, 259, 258},  // 258 * 65535 / 65534 = 258.0039
      {"equal ends", 700, 700, 700, 65535},
      {"equal ends below", 700, 700, 699, 65535},
  };
  for (const Case& c : cases) {
    __sDevInfo dev{};
    dev.calibFirst[3] = c.first;
    dev.calibSecond[3] = c.second;
    unsigned short v = c.raw;
    _sInterfaceJvs::clampAnalog(&dev, 3, v);
    EXPECT_EQ(v, c.want) << c.name;
  }
}

TEST(InterfaceJvsStick, SignedRuleUsesTheEndsAsMarginAndDeadZone) {
  struct Case {
    u32 margin, dead;
    short in, want;
  };
  const Case cases[] = {
      {0, 6144, 3000, 0},
      {0, 6144, 20000, static_cast<short>(static_cast<float>(20000 - 6144) * 32767.0f / 26623.0f)},
      {0, 6144, -32767, -32767},
      {0, 0, -32768, -32767},
      {20000, 20000, 30000, 0},  // no range left
  };
  for (const Case& c : cases) {
    __sDevInfo dev{};
    dev.calibFirst[1] = c.margin;
    dev.calibSecond[1] = c.dead;
    short v = c.in;
    _sInterfaceJvs::clampAnalog(&dev, 1, v);
    EXPECT_EQ(v, c.want) << c.in;
  }
}

TEST_F(InterfaceJvsTest, CoinsBecomeCreditsAndDecrementsGoToTheNode) {
  AM_CREDIT_CONFIG config = {99, 9, 2, 1, 1, 0, 0, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
  ASSERT_EQ(amCreditInit(&config, nullptr, nullptr), 0);
  Mgr::_bUseCredit = true;
  start(1);
  amEmuJvsPanel panel = m_bus.panel(0);
  panel.coinCounter[0] = 0xFE;
  setPanel(0, panel);
  frame();
  panel.coinCounter[0] = 0x100;
  setPanel(0, panel);
  for (int f = 0; f < 4; ++f) frame();
  EXPECT_EQ(amCreditGetStatus(0, 0), 2);
  // A decrement went out as command 0x30 and brought the node's counter down.
  bool sawDecrement = false;
  for (const amEmuJvsFrame& fr : m_bus.frames()) {
    for (size_t i = 3; fr.toNode && i < fr.bytes.size(); ++i) sawDecrement |= fr.bytes[i] == 0x30;
  }
  EXPECT_TRUE(sawDecrement);
  EXPECT_LT(m_bus.panel(0).coinCounter[0], 2);
  EXPECT_EQ(amCreditGetStatus(0, 0), 2);  // not counted twice
}

TEST_F(InterfaceJvsTest, DecrementThatDoesNotFitIsRetried) {
  start(1);
  Mgr::_bUseCredit = true;
  Mgr::executeAck();  // the next packet is built
  AM_JVSP_PACKET& packet = Mgr::nodes[0].packet;
  const u8 filler[] = {0x70};
  while (amJvspAddCommand(&packet, filler, 1) == 0) {
  }
  const int event[4] = {1, 1, 1, 1};
  std::copy(event, event + 4, Mgr::executeUpdateCreditEvent);
  for (int retry = 0; retry < 3; ++retry) {
    Mgr::handleCreditEvent();
    EXPECT_EQ(Mgr::executeUpdateCreditEvent[0], 1);
  }
  Mgr::buildRequests();
  Mgr::handleCreditEvent();
  EXPECT_EQ(Mgr::executeUpdateCreditEvent[0], 0);
  EXPECT_GE(amJvspCheckCommand(&packet, 0x30), 0);
}

TEST_F(InterfaceJvsTest, QueuedOutputBlocksUntilAcknowledged) {
  start(1);
  const u8 lamp[] = {0x81};
  const u8 four[] = {1, 2, 3, 4};
  EXPECT_EQ(Mgr::setGeneralOutput(1, 4, four), -1);
  EXPECT_EQ(Mgr::setGeneralOutput(1, 1, nullptr), -1);
  EXPECT_EQ(Mgr::setGeneralOutput(2, 1, lamp), -1);  // no such node
  EXPECT_EQ(Mgr::setGeneralOutput(1, 1, lamp), 0);
  EXPECT_EQ(Mgr::setGeneralOutput2(1, 1, 2), -1);  // still pending
  m_bus.setFault(0, amEmuJvsFault::BadReportStatus, 0x32);
  frame();  // sent
  frame();  // its reply was bad: stays queued
  EXPECT_EQ(Mgr::setGeneralOutput(1, 1, lamp), -1);
  m_bus.setFault(0, amEmuJvsFault::None);
  frame();
  frame();
  EXPECT_EQ(m_bus.outputs(0).general1[0], 0x81);
  EXPECT_EQ(Mgr::setGeneralOutput3(1, 5, 6), 0);
  frame();
  frame();
  EXPECT_EQ(m_bus.outputs(0).general3[0], 5);
  EXPECT_EQ(m_bus.outputs(0).general3[1], 6);
}

TEST_F(InterfaceJvsTest, LateReplyKeepsInputsAndCountsNoError) {
  start(1);
  press(0, 0, 0, 0x02);
  frame();
  ASSERT_TRUE(Jvs::checkStsOn(1, kTrigger));
  // This frame's request is answered only after 1000 polls, long after 15 ms.
  m_bus.setFault(0, amEmuJvsFault::LateReply, 0, 1000);
  press(0, 0, 0, 0);
  const s64 before = m_clock.microseconds();
  Jvs::executeAck();
  EXPECT_GE(m_clock.microseconds() - before, 15000);
  EXPECT_EQ(Mgr::nodes[0].lastResult, 1);
  EXPECT_TRUE(m_console.contains("amJvsRecvAcknowledge: timeout (0.0150"));
  EXPECT_EQ(Mgr::nodes[0].receiveErrors, 0u);
  EXPECT_TRUE(Jvs::checkStsOn(1, kTrigger));  // previous inputs kept
  EXPECT_EQ(Mgr::_nDetectNodes, 1);
  m_bus.setFault(0, amEmuJvsFault::None);
  Jvs::executeReq();
  // The board finishes the slow transfer first; then the node is read again
  // without any error having been counted.
  for (int f = 0; f < 4 && Jvs::checkStsOn(1, kTrigger); ++f) {
    frame();
    EXPECT_EQ(Mgr::nodes[0].receiveErrors, 0u);
    EXPECT_EQ(Mgr::nodes[0].sendErrorsTotal, 0u);
  }
  EXPECT_TRUE(Jvs::checkStsOff(1, kTrigger));
  EXPECT_EQ(Mgr::nodes[0].lastResult, 0);
}

TEST_F(InterfaceJvsTest, ManyReceiveErrorsLoseTheNodeUntilAGoodReply) {
  start(1);
  m_bus.setFault(0, amEmuJvsFault::BadChecksum);
  for (int f = 0; f < 102; ++f) frame();
  EXPECT_GT(Mgr::nodes[0].receiveErrors, 100u);
  EXPECT_EQ(Mgr::_nDetectNodes, 0);
  EXPECT_TRUE(m_console.contains("!!!! detect JVS I/O Error !!!!"));
  m_bus.setFault(0, amEmuJvsFault::None);
  frame();
  frame();
  EXPECT_EQ(Mgr::_nDetectNodes, 1);
  EXPECT_EQ(Mgr::nodes[0].receiveErrors, 0u);
}

TEST_F(InterfaceJvsTest, ManySendErrorsLoseTheNodeUntilAGoodReply) {
  start(1);
  board().setRefusedRequest(BC_IOCTL_SEND_COMMAND, true);  // every send fails
  for (int f = 0; f < 101; ++f) frame();
  EXPECT_EQ(Mgr::nodes[0].sendErrorsTotal, 101u);
  EXPECT_EQ(Mgr::_nDetectNodes, 0);
  board().setRefusedRequest(BC_IOCTL_SEND_COMMAND, false);
  frame();  // sent
  EXPECT_EQ(Mgr::_nDetectNodes, 0);
  frame();  // answered
  EXPECT_EQ(Mgr::_nDetectNodes, 1);
  EXPECT_EQ(Mgr::nodes[0].sendErrorsTotal, 0u);
}

TEST_F(InterfaceJvsTest, PushSwitchesReachEveryPort) {
  start(1);
  hardware().setSwitches(0x03);
  frame();
  frame();
  for (unsigned long port = 1; port <= 8; port <<= 1) EXPECT_TRUE(Jvs::checkStsAll(port, 0x6)) << port;
  hardware().setSwitches(0x02);  // read at the end of the frame, seen in the next
  frame();
  frame();
  EXPECT_TRUE(Jvs::checkRelAll(1, 0x2));
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x4));
}

TEST_F(InterfaceJvsTest, TwoNodesPrimaryIsTheHigherAddress) {
  AM_CREDIT_CONFIG config = {99, 9, 2, 1, 1, 0, 0, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
  ASSERT_EQ(amCreditInit(&config, nullptr, nullptr), 0);
  Mgr::_bUseCredit = true;
  start(2);
  EXPECT_EQ(Mgr::_nDetectNodes, 2);
  EXPECT_EQ(Mgr::getNodeInfo(0)->address, 2);
  EXPECT_EQ(Mgr::getNodeInfo(1)->address, 1);
  EXPECT_EQ(Mgr::JvsNodePrimary, 2);
  EXPECT_EQ(Mgr::JvsNodeSecondary, 1);
  EXPECT_EQ(amCreditGetPlayer(1, 1), 0);
  EXPECT_EQ(amCreditGetPlayer(2, 1), 1);
}

TEST_F(InterfaceJvsTest, EntryWithoutFeaturesGetsNoInputCommands) {
  // The library runs already; the node then stops answering.
  m_bus.addNode();
  ASSERT_EQ(amLibInit(nullptr), 0);
  ASSERT_EQ(amJvsInit(), 0);
  m_bus.setFault(0, amEmuJvsFault::DropReply);
  Jvs::initialize();
  m_bus.setFault(0, amEmuJvsFault::None);
  EXPECT_STREQ(Mgr::getNodeInfo(0)->identity, "");
  EXPECT_EQ(Mgr::_nDetectNodes, 1);
  EXPECT_FALSE(Mgr::getNodeInfo(0)->sw.present);
  EXPECT_LT(amJvspCheckCommand(&Mgr::nodes[0].packet, 0x20), 0);
  EXPECT_LT(amJvspCheckCommand(&Mgr::nodes[0].packet, 0x22), 0);
  press(0, 0, 0, 0x02);
  frame();
  EXPECT_TRUE(Jvs::checkStsOff(1, kTrigger));
  amJvsExit();
}

TEST_F(InterfaceJvsTest, LargerNodesAreClampedToTheRecord) {
  amEmuJvsNodeConfig config = amEmuJvsNodeConfig::standard();
  config.analogChannels = 12;
  config.switchesPerPlayer = 40;
  start(1, config);
  const JvsNodeEntry* e = Mgr::getNodeInfo(0);
  EXPECT_EQ(e->analog.channels, 8);
  EXPECT_EQ(e->sw.switches, 40);
  EXPECT_EQ(e->sw.bytesPerPlayer, 4);
  press(0, 1, 3, 0x01);
  frame();
  EXPECT_EQ(Mgr::nodes[0].lastResult, 0);
  EXPECT_EQ(e->sw.player[1][3], 0x01);
}

TEST_F(InterfaceJvsTest, BindingsAreCheckedAndButtonsRemap) {
  amEmuJvsNodeConfig config = amEmuJvsNodeConfig::standard();
  config.switchesPerPlayer = 32;
  start(1, config);
  EXPECT_EQ(Jvs::selectDevice(1, 4, 1, 0, 0), -1);
  EXPECT_EQ(Jvs::selectDevice(1, 0, 3, 0, 0), -1);
  EXPECT_EQ(Jvs::selectDevice(2, 1, 0, 0, 0), 0);  // port 1 reads player 0 now
  // Action button of player 0 (byte 1 bit 6) as output bit 3 of device 1.
  Jvs::selectButton(1, 0x8, 0x400000);
  press(0, 0, 1, 0x40);
  frame();
  EXPECT_TRUE(Jvs::checkStsOn(2, 0x8));
  EXPECT_TRUE(Jvs::checkStsOn(1, 0x400000));
  // Kind 0 maps switch bytes 2 and 3 too; kind 1 leaves them out.
  press(0, 0, 2, 0x80);
  frame();
  EXPECT_TRUE(Jvs::checkStsOn(2, 0x8000));
  EXPECT_TRUE(Jvs::checkStsOff(1, 0xFFFE));
  // No port bit set: device record 0.
  EXPECT_EQ(Jvs::getPortInfo(0), Jvs::getDevInfo(0));
  EXPECT_EQ(Jvs::getDevInfo(7), Jvs::getDevInfo(0));
}

TEST_F(InterfaceJvsTest, NoNodeReadsZero) {
  start(0);
  EXPECT_EQ(Mgr::_nDetectNodes, 0);
  EXPECT_EQ(Mgr::JvsNodePrimary, 0xFF);
  frame();
  EXPECT_TRUE(Jvs::checkStsOff(1, 0xFFFFFFFF));
  EXPECT_EQ(Mgr::setGeneralOutput(1, 1, reinterpret_cast<const u8*>("x")), -1);
}

}  // namespace

}  // namespace interface_jvs_test

#pragma pop_macro("None")
