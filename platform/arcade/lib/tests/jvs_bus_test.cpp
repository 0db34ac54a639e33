// The JVS bus end to end: the library on the emulated base board, talking to
// simulated nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace jvs_bus_test {

namespace {

using Bytes = std::vector<u8>;

// Fixture that wires a chain of simulated nodes to the emulated board. Tests add nodes and start
// the library through start(), build a request, send it, and gather the reply with collect().
// Faults, panels and recorded frames all live in m_bus, so a test can change what a node answers
// and then inspect what went over the wire.
class JvsBusTest : public amtest::PlatformLibTest {
 protected:
  void SetUp() override {
    PlatformLibTest::SetUp();
    board().setJvsBus(&m_bus);
  }
  void TearDown() override {
    // The result is ignored on purpose: a test that never started the bus, or has already ended
    // it, gets AM_JVS_ERR_NOT_STARTED here.
    amJvsExit();
    // The board was given the address of a member of this fixture, so it is detached before that
    // member is destroyed.
    board().setJvsBus(nullptr);
    PlatformLibTest::TearDown();
  }

  // The platform library and the bus started over nodes of these configs.
  int start(std::vector<amEmuJvsNodeConfig> nodes) {
    // The nodes must be on the chain before amJvsInit, because the addresses are handed out during
    // that call.
    for (const amEmuJvsNodeConfig& c : nodes) m_bus.addNode(c);
    // EXPECT rather than ASSERT, since a gtest ASSERT can only return from a void function. The
    // library comes first: amJvsInit fails without it.
    EXPECT_EQ(amLibInit(nullptr), 0);
    return amJvsInit();
  }

  // Polls the acknowledgement while it is not there (a bounded number of
  // times, as a caller's frame budget would).
  int collect(const AM_JVSP_PACKET& packet, AM_JVSP_ACK* ack, int* polls = nullptr) {
    // Starting at "not yet" guarantees at least one poll. The count includes the poll that brought
    // the final result, and a reply that never arrives comes back as AM_JVS_NOT_YET after 100
    // polls.
    int result = AM_JVS_NOT_YET;
    int n = 0;
    while (result == AM_JVS_NOT_YET && n < 100) {
      result = amJvsRecvAcknowledge(&packet, ack);
      ++n;
    }
    if (polls != nullptr) *polls = n;
    return result;
  }

  // Builds, but does not send, one request holding three commands: switches for two players of two
  // bytes, eight analog channels and two coin slots. It needs no running bus, so tests may call it
  // before start().
  AM_JVSP_PACKET framePacket(u8 node) {
    AM_JVSP_PACKET packet;
    amJvspClearPacket(&packet, node);
    EXPECT_EQ(amJvspReqSwInput(&packet, 2, 2), 0);
    EXPECT_EQ(amJvspReqAnalogInput(&packet, 8), 0);
    EXPECT_EQ(amJvspReqCoinInput(&packet, 2), 0);
    return packet;
  }

  // Gives the inputs distinct values, so that a reader picking the wrong player, channel or slot
  // is noticed. Channel 3, for example, holds 0x3003. Coin slot 2 combines condition 1 with the
  // largest 14-bit counter, which reads back as 0x4000 | 0x3FFF = 0x7FFF.
  static amEmuJvsPanel samplePanel() {
    amEmuJvsPanel panel{};
    panel.system = 0x80;
    panel.player[0][0] = 0x02;
    panel.player[1][1] = 0x80;
    panel.coinCounter[0] = 3;
    panel.coinCondition[1] = 1;
    panel.coinCounter[1] = 0x3FFF;
    for (int c = 0; c < 8; ++c) panel.analog[c] = static_cast<u16>(0x1000 * c + c);
    panel.analog[2] = 0xE0D0;  // escapes inside a reply
    return panel;
  }

  // Nodes are indexed in the order they were added, which is not their address: with two nodes,
  // index 0 has address 2 and index 1 has address 1.
  amEmuJvsBus m_bus;
};

// Runs the whole start and stop once per row. An empty chain is a successful start with zero
// nodes, whereas a sense line forced to 1 makes the start fail.
TEST_F(JvsBusTest, StartHandsOutAddressesAlongTheChain) {
  struct Case {
    int nodes;
    int forcedSense;
    int result;
    // Expected from amJvsGetNodes, which returns a negative error instead of a count when the
    // start failed.
    int count;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}, {1, 1, AM_JVS_ERR_INIT, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, sense " << c.forcedSense);
    // The rows share one bus, so the nodes of the previous row are removed before start() adds new
    // ones.
    m_bus.clear();
    m_bus.forceSense(c.forcedSense);
    EXPECT_EQ(start(std::vector<amEmuJvsNodeConfig>(c.nodes, amEmuJvsNodeConfig::standard())),
              c.result);
    EXPECT_EQ(amJvsCheckInit(), c.result == 0 ? 1 : 0);
    EXPECT_EQ(amJvsGetNodes(), c.count);
    // The far end of the chain took address 1.
    for (int i = 0; i < c.nodes && c.result == 0; ++i) EXPECT_EQ(m_bus.address(i), c.nodes - i);
    // Ended in the reverse order of start(), so that the next row can initialise both again. The
    // failing row passes here too, hence the unchecked result.
    amJvsExit();
    amLibExit();
  }
}

TEST_F(JvsBusTest, StartSendsTwoResetsFirst) {
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard()}), 0);
  std::vector<amEmuJvsFrame> frames = m_bus.frames();
  // Must be an ASSERT, because the lines below index frames 0 to 3.
  ASSERT_GE(frames.size(), 4u);
  // The last byte is the sum of everything after the sync byte, modulo 256: FF + 03 + F0 + D9 =
  // 2CB, which leaves CB.
  const Bytes reset = {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB};
  EXPECT_TRUE(frames[0].toNode);
  EXPECT_EQ(frames[0].bytes, reset);
  EXPECT_EQ(frames[1].bytes, reset);
  // The address command follows directly on the second reset, which shows that resets get no
  // reply.
  EXPECT_EQ(frames[2].bytes, (Bytes{0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4}));
  EXPECT_FALSE(frames[3].toNode);
  // The reply goes to address 0 and carries a status byte and a one-byte report, both 1, then the
  // checksum 03 + 01 + 01 = 05.
  EXPECT_EQ(frames[3].bytes, (Bytes{0xE0, 0x00, 0x03, 0x01, 0x01, 0x05}));
  EXPECT_EQ(amJvsInit(), AM_JVS_ERR_INIT);  // already started
}

TEST_F(JvsBusTest, StartFailuresAreBounded) {
  // Without the platform library there is no base board to start on.
  m_bus.addNode();
  EXPECT_EQ(amJvsInit(), AM_JVS_ERR_INIT);
  EXPECT_EQ(amJvsCheckInit(), 0);

  // A node whose address never sticks holds the sense line at 3: the
  // hand-out stops after address 31.
  m_bus.setFault(0, amEmuJvsFault::NoAddress);
  ASSERT_EQ(amLibInit(nullptr), 0);
  EXPECT_EQ(amJvsInit(), AM_JVS_ERR_INIT);
  int addressSets = 0;
  // Byte 3 is the first command code, after sync, node and length. The direction is tested first,
  // so replies are never counted by accident.
  for (const amEmuJvsFrame& f : m_bus.frames()) addressSets += f.toNode && f.bytes[3] == 0xF1;
  EXPECT_EQ(addressSets, 31);

  // A sense command that never completes runs into the board's time-out.
  m_bus.setFault(0, amEmuJvsFault::None);
  board().setNeverComplete(0x210);
  u32 sense = 0;
  // The same stuck command is met twice, first directly and then inside the start, and both calls
  // must return instead of waiting for ever.
  EXPECT_EQ(amJvsGetSense(&sense), AM_JVS_ERR_INIT);
  EXPECT_EQ(amJvsInit(), AM_JVS_ERR_INIT);
  board().setNeverComplete(0);
  // Succeeding here shows that the failed starts above left nothing behind that blocks a new one.
  EXPECT_EQ(amJvsInit(), 0);
  EXPECT_EQ(amJvsGetSense(&sense), 0);
  EXPECT_EQ(sense, 1u);
}

TEST_F(JvsBusTest, OneFrameReadsThePanel) {
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard()}), 0);
  m_bus.setPanel(0, samplePanel());
  AM_JVSP_PACKET packet = framePacket(1);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  AM_JVSP_ACK ack;
  ASSERT_EQ(collect(packet, &ack), 0);

  u8 bytes[4];
  // Player 0xFF selects the system byte, which stands in front of the players' bytes in the switch
  // report.
  ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0xFF, 1, bytes), 0);
  EXPECT_EQ(bytes[0], 0x80);
  // Four bytes are asked for although the request covered two per player; the reader fills the
  // rest with zeros.
  ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0, 4, bytes), 0);
  EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0x02, 0, 0, 0}));
  ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 1, 2, bytes), 0);
  EXPECT_EQ(Bytes(bytes, bytes + 2), (Bytes{0, 0x80}));
  for (u8 c = 0; c < 8; ++c) {
    ASSERT_EQ(amJvspAckAnalogInput(&packet, &ack, c, bytes), 0);
    // Values travel high byte first, so channel 3 arrives as 0x30, 0x03 and is put together as
    // 0x3003.
    EXPECT_EQ(bytes[0] << 8 | bytes[1], samplePanel().analog[c]) << int{c};
  }
  // Coin slots count from 1 in the packet calls but from 0 in the panel, so slot 1 here is
  // coinCounter[0].
  ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 1, bytes), 0);
  EXPECT_EQ(Bytes(bytes, bytes + 2), (Bytes{0x00, 0x03}));
  ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 2, bytes), 0);
  EXPECT_EQ(Bytes(bytes, bytes + 2), (Bytes{0x7F, 0xFF}));  // condition 1, counter full
  // The analog value 0xE0D0 went over the wire escaped.
  const Bytes wire = m_bus.frames().back().bytes;
  // The reply is the last frame recorded. Its 0xE0 and 0xD0 each take two bytes on the wire, while
  // ack.length counts the frame after unescaping.
  EXPECT_GT(wire.size(), static_cast<size_t>(ack.length));
}

TEST_F(JvsBusTest, OldDriverInterfaceCarriesTheSameFrames) {
  // Set before start(), so that the library meets this driver version from its first call on.
  board().setDriverVersion(0x000F0000);  // 0.15: old shared-memory list
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard(), amEmuJvsNodeConfig::standard()}), 0);
  EXPECT_EQ(amJvsGetNodes(), 2);
  amEmuJvsPanel panel = samplePanel();
  m_bus.setPanel(1, panel);  // address 1
  AM_JVSP_PACKET packet = framePacket(1);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  AM_JVSP_ACK ack;
  ASSERT_EQ(collect(packet, &ack), 0);
  u8 pair[2];
  ASSERT_EQ(amJvspAckAnalogInput(&packet, &ack, 2, pair), 0);
  // Only node index 1 was given this panel, so the value proves both that the right node answered
  // and that escaped bytes survive this interface.
  EXPECT_EQ(pair[0] << 8 | pair[1], 0xE0D0);
}

TEST_F(JvsBusTest, IdentityInfoAndOutputs) {
  ASSERT_EQ(start({amEmuJvsNodeConfig::unfit()}), 0);
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  ASSERT_EQ(amJvspReqIoId(&packet), 0);
  ASSERT_EQ(amJvspReqNodeInfo(&packet), 0);
  ASSERT_EQ(amJvspReqMainId(&packet, "vrride"), 0);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  AM_JVSP_ACK ack;
  ASSERT_EQ(collect(packet, &ack), 0);
  // A frame is shorter than 256 bytes, so this holds the longest identity a reply can carry.
  char id[256];
  ASSERT_EQ(amJvspAckIoId(&packet, &ack, id), 0);
  EXPECT_EQ(std::string(id), amEmuJvsNodeConfig::unfit().ioId);
  AM_JVSP_NODE_INFO info{};
  ASSERT_EQ(amJvspAckNodeInfo(&packet, &ack, &info), 0);
  EXPECT_EQ(info.function.analog.channels, 2);
  EXPECT_EQ(info.function.sw.players, 2);
  EXPECT_EQ(info.function.coin.slots, 2);
  EXPECT_EQ(info.function.generalOutput.present, 1u);
  EXPECT_EQ(amJvspAckMainId(&packet, &ack), 0);
  EXPECT_EQ(m_bus.mainId(0), "vrride");

  amEmuJvsPanel panel{};
  panel.coinCounter[0] = 5;
  m_bus.setPanel(0, panel);
  // Requests append to a packet, so it has to be cleared before reuse or the identity commands
  // would be sent again.
  amJvspClearPacket(&packet, 1);
  const u8 lamps[] = {0x81};
  ASSERT_EQ(amJvspReqCoinDecrement(&packet, 1, 2), 0);
  ASSERT_EQ(amJvspReqGeneralOutput1(&packet, 1, lamps), 0);
  ASSERT_EQ(amJvspReqGeneralOutput2(&packet, 3, 4), 0);
  ASSERT_EQ(amJvspReqGeneralOutput3(&packet, 5, 6), 0);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  ASSERT_EQ(collect(packet, &ack), 0);
  EXPECT_EQ(amJvspAckCoinDecrement(&packet, &ack), 0);
  EXPECT_EQ(amJvspAckGeneralOutput1(&packet, &ack), 0);
  EXPECT_EQ(amJvspAckGeneralOutput2(&packet, &ack), 0);
  EXPECT_EQ(amJvspAckGeneralOutput3(&packet, &ack), 0);
  // Slot 1 started at 5 and was decremented by 2.
  EXPECT_EQ(m_bus.panel(0).coinCounter[0], 3);
  amEmuJvsOutputs out = m_bus.outputs(0);
  EXPECT_EQ(out.general1Count, 1);
  EXPECT_EQ(out.general1[0], 0x81);
  EXPECT_EQ(Bytes(out.general2, out.general2 + 2), (Bytes{3, 4}));
  EXPECT_EQ(Bytes(out.general3, out.general3 + 2), (Bytes{5, 6}));
  // One write for each of the three output commands; the coin decrement in the same packet is not
  // counted as one.
  EXPECT_EQ(out.writes, 3u);
}

TEST_F(JvsBusTest, TransferErrorTable) {
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard()}), 0);
  struct Case {
    const char* name;
    amEmuJvsFault fault;
    int result;
  };
  // The healthy row comes last to show that a failed transfer does not spoil the following one.
  const Case cases[] = {
      {"no reply", amEmuJvsFault::DropReply, AM_JVS_ERR_BOARD},
      {"bad checksum", amEmuJvsFault::BadChecksum, AM_JVS_ERR_ACK},
      {"bad status", amEmuJvsFault::BadStatus, AM_JVS_ERR_ACK},
      {"healthy again", amEmuJvsFault::None, AM_JVS_OK},
  };
  AM_JVSP_PACKET packet = framePacket(1);
  AM_JVSP_ACK ack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_bus.setFault(0, c.fault);
    // Sending succeeds even with a fault set, because the trouble shows only when the
    // acknowledgement is collected.
    ASSERT_EQ(amJvsSendRequest(&packet), 0);
    EXPECT_EQ(collect(packet, &ack), c.result);
    // The slot is free again whatever came back.
    EXPECT_EQ(amJvsRecvAcknowledge(&packet, &ack), AM_JVS_ERR_NOT_REQUESTED);
  }

  // A late reply is "not yet" until it arrives.
  m_bus.setFault(0, amEmuJvsFault::LateReply, 0, 3);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  int polls = 0;
  EXPECT_EQ(collect(packet, &ack, &polls), 0);
  // Three polls answer "not yet" and the fourth brings the reply.
  EXPECT_EQ(polls, 4);

  // A bad report status costs that report only.
  m_bus.setFault(0, amEmuJvsFault::BadReportStatus, 0x22);
  m_bus.setPanel(0, samplePanel());
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  ASSERT_EQ(collect(packet, &ack), 0);
  u8 pair[2];
  EXPECT_EQ(amJvspAckAnalogInput(&packet, &ack, 0, pair), AM_JVS_ERR_REPORT);
  // The coin report follows the bad analog one and is still found, since a report with a bad
  // status is taken as one byte when the offsets are built.
  ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 1, pair), 0);
  EXPECT_EQ(pair[1], 3);

  // Replies full of 0xE0 and 0xD0 read back unescaped.
  m_bus.setFault(0, amEmuJvsFault::EscapeHeavy);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  ASSERT_EQ(collect(packet, &ack), 0);
  ASSERT_EQ(amJvspAckAnalogInput(&packet, &ack, 5, pair), 0);
  EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{0xE0, 0xD0}));

  // A request for a node that is not there: the board reports no answer.
  AM_JVSP_PACKET nobody = framePacket(9);
  ASSERT_EQ(amJvsSendRequest(&nobody), 0);
  EXPECT_EQ(collect(nobody, &ack), AM_JVS_ERR_BOARD);
  // The board refusing the poll request is a command error.
  m_bus.setFault(0, amEmuJvsFault::None);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  board().setRefusedRequest(BC_IOCTL_POLL_ACK, true);
  EXPECT_EQ(amJvsRecvAcknowledge(&packet, &ack), AM_JVS_ERR_BOARD_COMMAND);
  board().setRefusedRequest(BC_IOCTL_POLL_ACK, false);

  struct Mapping {
    int board;
    int jvs;
  };
  // The values sit on both edges of each range, so -9 and -10 must differ while -10 and -19 agree.
  // The first entry names its type so that the element type of the list can be deduced.
  for (Mapping m : {Mapping{-1, -8}, {-9, -8}, {-10, -9}, {-19, -9}, {-20, -7}, {-29, -7},
                    {-30, -2}, {-1000, -2}}) {
    EXPECT_EQ(amJvsBoardResult(m.board), m.jvs) << m.board;
  }
}

TEST_F(JvsBusTest, SlotsAndArguments) {
  AM_JVSP_PACKET packet = framePacket(1);
  AM_JVSP_ACK ack;
  EXPECT_EQ(amJvsSendRequest(&packet), AM_JVS_ERR_NOT_STARTED);
  EXPECT_EQ(amJvsExit(), AM_JVS_ERR_NOT_STARTED);
  EXPECT_EQ(amJvsGetNodes(), AM_JVS_ERR_NOT_STARTED);
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard()}), 0);
  EXPECT_EQ(amJvsSendRequest(nullptr), AM_JVS_ERR_ARGUMENT);
  EXPECT_EQ(amJvsRecvAcknowledge(&packet, &ack), AM_JVS_ERR_NOT_REQUESTED);
  AM_JVSP_PACKET empty;
  amJvspClearPacket(&empty, 1);
  // A cleared packet holds no command, and such a request is turned down before it takes a slot.
  EXPECT_EQ(amJvsSendRequest(&empty), AM_JVS_ERR_ARGUMENT);

  // Two requests for one node answer from the lower slot first.
  amEmuJvsPanel panel{};
  panel.system = 1;
  m_bus.setPanel(0, panel);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  // Changed between the two sends: the node answers with the panel as it was when the request went
  // out, so the replies must read 1 and then 2.
  panel.system = 2;
  m_bus.setPanel(0, panel);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  for (u8 expected : {1, 2}) {
    ASSERT_EQ(collect(packet, &ack), 0);
    u8 system = 0;
    ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0xFF, 1, &system), 0);
    EXPECT_EQ(system, expected);
  }

  // Sixty-four outstanding requests fill every slot; the next is refused.
  for (int i = 0; i < AM_JVS_SLOTS; ++i) ASSERT_EQ(amJvsSendRequest(&packet), 0) << i;
  EXPECT_EQ(amJvsSendRequest(&packet), AM_JVS_ERR_NO_RESOURCE);
  // Collecting one acknowledgement frees one slot, which the next send takes again.
  ASSERT_EQ(collect(packet, &ack), 0);
  EXPECT_EQ(amJvsSendRequest(&packet), 0);

  // The end frees every area; a second start finds the node again.
  EXPECT_EQ(amJvsExit(), 0);
  // The bus was ended with all slots still occupied, so this start also shows that outstanding
  // requests do not outlive amJvsExit.
  EXPECT_EQ(amJvsInit(), 0);
  EXPECT_EQ(amJvsGetNodes(), 1);
}

// A node's coin counter read frame by frame becomes credits, and the
// decrement the credit module asks for keeps the node's counter small
// without counting twice.
TEST_F(JvsBusTest, CoinCountersBecomeCreditsAndDecrementsKeepThemSmall) {
  ASSERT_EQ(start({amEmuJvsNodeConfig::standard()}), 0);
  AM_CREDIT_CONFIG config = {99, 9, 2, 1, 1, 0, 0, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
  ASSERT_EQ(amCreditInit(&config, nullptr, nullptr), 0);
  amCreditSetDistribution(0x20, 0);
  // Plays one game frame: sets both counters, asks the node for them over the bus, and hands the
  // two words to the credit module. An ASSERT that fails in here leaves the lambda only, not the
  // test.
  auto frame = [&](u16 counter0, u16 counter1) {
    amEmuJvsPanel panel = m_bus.panel(0);
    panel.coinCounter[0] = counter0;
    panel.coinCounter[1] = counter1;
    m_bus.setPanel(0, panel);
    AM_JVSP_PACKET packet;
    amJvspClearPacket(&packet, 1);
    ASSERT_EQ(amJvspReqCoinInput(&packet, 2), 0);
    ASSERT_EQ(amJvsSendRequest(&packet), 0);
    AM_JVSP_ACK ack;
    ASSERT_EQ(collect(packet, &ack), 0);
    u16 words[2];
    for (u8 slot = 1; slot <= 2; ++slot) {
      u8 bytes[2];
      ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, slot, bytes), 0);
      words[slot - 1] = static_cast<u16>(bytes[0] << 8 | bytes[1]);
    }
    ASSERT_EQ(amCreditUpdate(1, 2, words, 0), 0);
  };
  // The first reading only sets the starting point. The step from 0xFE to 0x100 then gives two
  // credits on slot 1, and 0 to 1 gives one on slot 2.
  frame(0xFE, 0);
  frame(0x100, 1);
  EXPECT_EQ(amCreditGetStatus(0, 0), 2);
  EXPECT_EQ(amCreditGetCreditString(0), std::string("2 "));
  EXPECT_EQ(amCreditGetCreditString(1), std::string("1 "));

  const AM_CREDIT_EVENT* event = amCreditGetEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->kind, AM_CREDIT_EVENT_DECREMENT);
  EXPECT_EQ(event->a, 1);
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  // The event supplies the slot and the amount; the credit module does not talk to the node
  // itself, so the caller has to send the decrement.
  ASSERT_EQ(amJvspReqCoinDecrement(&packet, static_cast<u8>(event->b), static_cast<u16>(event->c)), 0);
  ASSERT_EQ(amJvsSendRequest(&packet), 0);
  AM_JVSP_ACK ack;
  ASSERT_EQ(collect(packet, &ack), 0);
  EXPECT_EQ(amJvspAckCoinDecrement(&packet, &ack), 0);
  EXPECT_EQ(m_bus.panel(0).coinCounter[0], 0);

  frame(0, 1);  // the decremented counter counts nothing
  // Counting goes on from the decremented value: 0 to 1 is one new coin, which makes the third
  // credit.
  frame(1, 1);
  EXPECT_EQ(amCreditGetCreditString(0), std::string("3 "));
  EXPECT_EQ(amCreditGetEvent(), nullptr);
  amCreditExit();
}

}  // namespace

}  // namespace jvs_bus_test
