// Packets and acknowledgements without a bus: hand-written frames pin the
// wire bytes, and every reader is held to the frame it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/arcade/lib/am_jvs.h"

namespace jvs_packet_test {

namespace {

using Bytes = std::vector<u8>;

// The frame as stored, including the checksum but before escaping.
Bytes frameOf(const AM_JVSP_PACKET& packet) { return Bytes(packet.frame, packet.frame + packet.count); }

// An acknowledgement frame around body (status byte and reports), with the
// report offsets built for packet.
int makeAck(const AM_JVSP_PACKET& packet, const Bytes& body, AM_JVSP_ACK* ack) {
  // Clears the offsets too, so that nothing from an earlier acknowledgement is left in entries the
  // index does not fill.
  std::memset(ack, 0, sizeof *ack);
  ack->frame[0] = AM_JVS_SYNC;
  ack->frame[1] = 0;
  // The length byte counts what follows it, which is the body and the checksum. A body of four
  // bytes gives 5.
  ack->frame[2] = static_cast<u8>(body.size() + 1);
  std::memcpy(ack->frame + 3, body.data(), body.size());
  const int end = 3 + static_cast<int>(body.size());
  ack->frame[end] = amJvsChecksum(ack->frame, end);
  // The length must fit one byte, so the body may have at most 251 bytes: 3 + 251 + 1 = 255.
  ack->length = static_cast<u8>(end + 1);
  return amJvspMakeReportIndex(&packet, ack);
}

// The frame one node gets each frame: switches (2 players, 2 bytes), eight
// analog channels, two coin slots.
AM_JVSP_PACKET framePacket() {
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  EXPECT_EQ(amJvspReqSwInput(&packet, 2, 2), 0);
  EXPECT_EQ(amJvspReqAnalogInput(&packet, 8), 0);
  EXPECT_EQ(amJvspReqCoinInput(&packet, 2), 0);
  return packet;
}

// Builds the body that answers framePacket(): the frame status, then the switch, analog and coin
// reports. A status other than 1 replaces the whole report by that single byte, as a node sends
// it, while the coin report stays good so that tests can check it is still found.
Bytes frameReply(u8 switchStatus = 1, u8 analogStatus = 1) {
  Bytes body = {1};
  if (switchStatus == 1) {
    // Status, system byte, then two bytes for each player: 12 34 for player 0 and 56 78 for player
    // 1.
    body.insert(body.end(), {1, 0x80, 0x12, 0x34, 0x56, 0x78});
  } else {
    body.push_back(switchStatus);
  }
  if (analogStatus == 1) {
    body.push_back(1);
    // Each channel carries its own number in the high byte, so channel 7 reads 07 17.
    for (int c = 0; c < 8; ++c) body.insert(body.end(), {static_cast<u8>(c), static_cast<u8>(0x10 + c)});
  } else {
    body.push_back(analogStatus);
  }
  body.insert(body.end(), {1, 0x40, 0x05, 0x00, 0x07});
  return body;
}

TEST(JvsPacket, ResetAndAddressSetFrames) {
  AM_JVSP_PACKET packet;
  ASSERT_EQ(amJvspClearPacket(&packet, AM_JVS_BROADCAST), 0);
  ASSERT_EQ(amJvspReqReset(&packet), 0);
  EXPECT_EQ(frameOf(packet), (Bytes{0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}));
  // The first command sits behind the sync, node and length bytes.
  EXPECT_EQ(packet.commandOffsets[0], 3);
  // A reset is not answered, so no report is expected; the address command below expects the
  // status byte alone.
  EXPECT_EQ(packet.reportLengths[0], 0);

  amJvspClearPacket(&packet, AM_JVS_BROADCAST);
  ASSERT_EQ(amJvspReqAddressSet(&packet, 1), 0);
  EXPECT_EQ(frameOf(packet), (Bytes{0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4}));
  EXPECT_EQ(packet.reportLengths[0], 1);

  // A second command takes the old checksum's place.
  ASSERT_EQ(amJvspReqIoId(&packet), 0);
  // The new code 0x10 overwrites the old checksum F4, the length grows from 3 to 4, and the sum is
  // formed anew: FF + 04 + F1 + 01 + 10 = 205, leaving 05.
  EXPECT_EQ(frameOf(packet), (Bytes{0xE0, 0xFF, 0x04, 0xF1, 0x01, 0x10, 0x05}));
  EXPECT_EQ(packet.commandOffsets[1], 5);
  // The length of an identity text is not known when the request is built, so it is found later
  // from the reply.
  EXPECT_EQ(packet.reportLengths[1], AM_JVSP_REPORT_VARIABLE);
}

TEST(JvsPacket, EscapesBothWays) {
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  const u8 data[] = {0xE0, 0xD0};
  ASSERT_EQ(amJvspReqGeneralOutput1(&packet, 2, data), 0);
  // E0 01 05 32 02 E0 D0 checksum: the data go out as D0 DF and D0 CF.
  u8 wire[AM_JVS_FRAME_SIZE];
  int n = amJvsEscape(packet.frame, packet.count, wire, sizeof wire);
  // An escaped byte becomes 0xD0 followed by its value minus one. Only the two data bytes need it
  // here; the sync byte in front stays as it is.
  ASSERT_EQ(n, packet.count + 2);
  EXPECT_EQ(Bytes(wire, wire + 7), (Bytes{0xE0, 0x01, 0x05, 0x32, 0x02, 0xD0, 0xDF}));
  EXPECT_EQ(Bytes(wire + 7, wire + 9), (Bytes{0xD0, 0xCF}));

  // A reply holding D0 DF reads back as E0, one byte shorter.
  u8 reply[] = {0xE0, 0x00, 0x03, 0x01, 0xD0, 0xDF, 0xE4};
  // Unescaping works in place and returns the new length. The checksum E4 belongs to the unescaped
  // bytes: 03 + 01 + E0.
  EXPECT_EQ(amJvsUnescape(reply, sizeof reply), 6);
  EXPECT_EQ(Bytes(reply, reply + 6), (Bytes{0xE0, 0x00, 0x03, 0x01, 0xE0, 0xE4}));
}

// An acknowledgement as it comes off the wire: the frame around body,
// escaped.
Bytes wireOf(const Bytes& body) {
  Bytes frame = {AM_JVS_SYNC, 0, static_cast<u8>(body.size() + 1)};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.push_back(amJvsChecksum(frame.data(), static_cast<int>(frame.size())));
  // In the worst case each byte doubles, so twice the frame is enough room; the buffer is then cut
  // to the length amJvsEscape returns.
  Bytes wire(2 * frame.size());
  wire.resize(amJvsEscape(frame.data(), static_cast<int>(frame.size()), wire.data(),
                          static_cast<int>(wire.size())));
  return wire;
}

TEST(JvsPacket, AcknowledgementChecks) {
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  ASSERT_EQ(amJvspReqCoinInput(&packet, 1), 0);
  // The coin value contains 0xE0, so the good frame has 8 bytes but takes 9 on the wire.
  const Bytes good = wireOf({1, 1, 0x40, 0xE0});
  struct Case {
    const char* name;
    Bytes wire;
    int result;
  };
  // Changes one wire byte without renewing the checksum. The bad status row uses wireOf instead,
  // so that its checksum is right and the status alone is wrong.
  auto mended = [&](size_t at, u8 value) {
    Bytes w = good;
    w[at] = value;
    return w;
  };
  // The last row makes a frame of 3 + 252 + 1 = 256 bytes, one more than a one-byte length can
  // express. The "report missing" row is a well-formed frame that lacks the coin report the packet
  // asked for.
  const Case cases[] = {
      {"good, with an escape", good, AM_JVS_OK},
      {"bad sync", mended(0, 0xE1), AM_JVS_ERR_ACK},
      {"bad checksum", mended(good.size() - 1, static_cast<u8>(good.back() + 1)), AM_JVS_ERR_ACK},
      {"bad status", wireOf({2, 1, 0x40, 0xE0}), AM_JVS_ERR_ACK},
      {"length byte disagrees", mended(2, 4), AM_JVS_ERR_ACK},
      {"cut short", Bytes(good.begin(), good.begin() + 4), AM_JVS_ERR_ACK},
      {"nothing", Bytes{}, AM_JVS_ERR_ACK},
      {"report missing", wireOf({1}), AM_JVS_ERR_ACK},
      {"too long for the record", wireOf(Bytes(252, 1)), AM_JVS_ERR_ACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes wire = c.wire;
    // Gives the empty row a real byte to point at; the length passed below is still 0.
    wire.resize(std::max<size_t>(wire.size(), 1));
    AM_JVSP_ACK ack;
    EXPECT_EQ(amJvsReadAcknowledge(&packet, wire.data(), static_cast<int>(c.wire.size()), &ack),
              c.result);
    // The contents of ack are looked at only after a successful read.
    if (c.result != AM_JVS_OK) continue;
    EXPECT_EQ(ack.length, good.size() - 1);  // one escape undone
    u8 pair[2];
    ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 1, pair), 0);
    EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{0x40, 0xE0}));
  }
}

TEST(JvsPacket, ReportOffsetsAndReaders) {
  AM_JVSP_PACKET packet = framePacket();
  // Status and system byte, then two players of two bytes. The analog and coin reports have no
  // system byte, so they start from 1.
  EXPECT_EQ(packet.reportLengths[0], 2 + 2 * 2);
  EXPECT_EQ(packet.reportLengths[1], 1 + 2 * 8);
  EXPECT_EQ(packet.reportLengths[2], 1 + 2 * 2);
  AM_JVSP_ACK ack;
  ASSERT_EQ(makeAck(packet, frameReply(), &ack), 0);
  // Entry 0 stands for the frame status, so the offsets run one ahead of the lengths: the report
  // of command 0 is at reportOffsets[1].
  EXPECT_EQ(ack.reportOffsets[0], 0);
  EXPECT_EQ(ack.reportOffsets[1], 4);
  EXPECT_EQ(ack.reportOffsets[2], 4 + (2 + 2 * 2));
  // That is 27: the reports begin at 4, the switch report takes 6 bytes and the analog report 17.
  EXPECT_EQ(ack.reportOffsets[3], 4 + (2 + 2 * 2) + 1 + 2 * 8);

  u8 sw[4];
  ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0xFF, 1, sw), 0);
  EXPECT_EQ(sw[0], 0x80);
  ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 1, 4, sw), 0);
  EXPECT_EQ(Bytes(sw, sw + 4), (Bytes{0x56, 0x78, 0, 0}));  // two asked, rest zeroed
  u8 pair[2];
  ASSERT_EQ(amJvspAckAnalogInput(&packet, &ack, 7, pair), 0);
  EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{7, 0x17}));
  ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 2, pair), 0);
  EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{0x00, 0x07}));

  // Outside what the request asked for, or never asked.
  EXPECT_EQ(amJvspAckSwInput(&packet, &ack, 2, 4, sw), AM_JVS_ERR_ARGUMENT);
  EXPECT_EQ(amJvspAckAnalogInput(&packet, &ack, 8, pair), AM_JVS_ERR_ARGUMENT);
  EXPECT_EQ(amJvspAckCoinInput(&packet, &ack, 0, pair), AM_JVS_ERR_ARGUMENT);
  // Coin slots run from 1 to the number requested, so both 0 and 3 are outside, whereas players
  // and channels start at 0.
  EXPECT_EQ(amJvspAckCoinInput(&packet, &ack, 3, pair), AM_JVS_ERR_ARGUMENT);
  // A command the packet never held gives its own error, distinct from an index out of range.
  EXPECT_EQ(amJvspAckRotaryInput(&packet, &ack, 0, pair), AM_JVS_ERR_NO_COMMAND);
  EXPECT_EQ(amJvspAckSwInput(nullptr, &ack, 0, 4, sw), AM_JVS_ERR_ARGUMENT);
}

TEST(JvsPacket, ReportWithBadStatusTakesOneByte) {
  AM_JVSP_PACKET packet = framePacket();
  AM_JVSP_ACK ack;
  ASSERT_EQ(makeAck(packet, frameReply(1, 2), &ack), 0);
  // Only the status byte is stepped over. With the full 17 bytes the coin report would be looked
  // for far behind its true place.
  EXPECT_EQ(ack.reportOffsets[3], ack.reportOffsets[2] + 1);
  u8 pair[2];
  EXPECT_EQ(amJvspAckAnalogInput(&packet, &ack, 0, pair), AM_JVS_ERR_REPORT);
  ASSERT_EQ(amJvspAckCoinInput(&packet, &ack, 1, pair), 0);
  EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{0x40, 0x05}));
}

TEST(JvsPacket, FrameThatWouldReach256BytesIsRefusedUnchanged) {
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  // Each output of 0xE0 bytes costs twice its length on the wire.
  u8 data[60];
  std::memset(data, 0xE0, sizeof data);
  int added = 0;
  int result = 0;
  while ((result = amJvspReqGeneralOutput1(&packet, sizeof data, data)) == 0) ++added;
  EXPECT_EQ(result, AM_JVS_ERR_TOO_LONG);
  // Each command takes 62 plain bytes but 122 on the wire. Two make 244 plus header and checksum,
  // and a third would pass 256, although three would fit easily if plain bytes were counted.
  EXPECT_EQ(added, 2);
  AM_JVSP_PACKET before = packet;
  EXPECT_EQ(amJvspReqGeneralOutput1(&packet, sizeof data, data), AM_JVS_ERR_TOO_LONG);
  // A refused command must leave the whole record alone, frame and offsets alike, so that the
  // caller can still send what was added before.
  EXPECT_EQ(std::memcmp(&before, &packet, sizeof packet), 0);

  // Without escapes the same limit counts the plain bytes.
  amJvspClearPacket(&packet, 1);
  added = 0;
  while (amJvspReqGeneralOutput2(&packet, 1, 2) == 0) ++added;
  // Each command takes three bytes: 83 of them give 3 + 249 + 1 = 253, and one more would reach
  // 256.
  EXPECT_EQ(added, 83);
  u8 wire[AM_JVS_FRAME_SIZE];
  EXPECT_LT(amJvsEscape(packet.frame, packet.count, wire, sizeof wire), AM_JVS_FRAME_SIZE);
}

int countingHandler(const u8* command, int requestLeft, const u8*, int replyLeft) {
  // Returns the full report length, status byte included, or -1 when the command is not its own or
  // the reply has fewer than three bytes left.
  return requestLeft >= 1 && command[0] == 0x70 && replyLeft >= 3 ? 3 : -1;
}

TEST(JvsPacket, ErrorTable) {
  struct Case {
    const char* name;
    std::vector<Bytes> commands;  // built with amJvspAddCommand
    Bytes body;                   // the acknowledgement's status and reports
    int indexResult;
  };
  // The frames are well formed, so each error comes from walking the reports. In the fixed report
  // row, eight channels need 17 bytes and three are there. In the last row the identity is an
  // empty text, and the next report must still be found behind its terminator.
  const Case cases[] = {
      {"maker-specific without handler", {{0x70, 1}}, {1, 1, 0, 0}, AM_JVS_ERR_NO_HANDLER},
      {"identity without terminator", {{0x10}}, {1, 1, 'a', 'b'}, AM_JVS_ERR_ACK},
      {"features without terminator", {{0x14}}, {1, 1, 1, 2, 16, 0}, AM_JVS_ERR_ACK},
      {"fixed report past the frame", {{0x22, 8}}, {1, 1, 0, 0}, AM_JVS_ERR_ACK},
      {"report missing entirely", {{0x11}, {0x12}}, {1, 1, 0x13}, AM_JVS_ERR_ACK},
      {"identity with zero first byte", {{0x10}, {0x11}}, {1, 1, 0, 1, 0x13}, AM_JVS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AM_JVSP_PACKET packet;
    amJvspClearPacket(&packet, 1);
    for (const Bytes& command : c.commands) {
      ASSERT_EQ(amJvspAddCommand(&packet, command.data(), static_cast<int>(command.size())), 0);
    }
    AM_JVSP_ACK ack;
    EXPECT_EQ(makeAck(packet, c.body, &ack), c.indexResult);
  }

  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  const u8 unique[] = {0x70, 1};
  ASSERT_EQ(amJvspReqMakerUnique(&packet, unique, 2), 0);
  ASSERT_EQ(amJvspReqCommandRevision(&packet), 0);
  EXPECT_EQ(amJvspAckSetMakerUnique(nullptr), AM_JVS_ERR_ARGUMENT);
  // The handler is registered for the library, not for the packet, and stays until it is cleared.
  // The table above expects AM_JVS_ERR_NO_HANDLER, so it must not be left set at the end of this
  // test.
  ASSERT_EQ(amJvspAckSetMakerUnique(countingHandler), 0);
  AM_JVSP_ACK ack;
  ASSERT_EQ(makeAck(packet, {1, 1, 9, 9, 1, 0x13}, &ack), 0);
  // The handler claimed three bytes from offset 4, so the revision report starts at 7.
  EXPECT_EQ(ack.reportOffsets[2], 7);
  u8 revision = 0;
  EXPECT_EQ(amJvspAckCommandRevision(&packet, &ack, &revision), 0);
  EXPECT_EQ(revision, 0x13);
  amJvspClearMakerUnique();

  // Commands too short for their code, and codes not in the packet.
  const u8 shortSwitch[] = {0x20, 2};
  // The switch command needs both a player count and a byte count. The output command below
  // announces three data bytes but brings one.
  EXPECT_EQ(amJvspAddCommand(&packet, shortSwitch, 2), AM_JVS_ERR_ARGUMENT);
  const u8 shortOutput[] = {0x32, 3, 1};
  EXPECT_EQ(amJvspAddCommand(&packet, shortOutput, 3), AM_JVS_ERR_ARGUMENT);
  // The refused switch command was not added, so the packet does not know it.
  EXPECT_EQ(amJvspCheckCommand(&packet, 0x20), AM_JVS_ERR_NO_COMMAND);
  u8 length = 0;
  const u8 hugeSwitch[] = {0x20, 255, 255};
  // 255 players of 255 bytes would make a report of more than 65000 bytes, which the one-byte
  // length cannot hold.
  EXPECT_EQ(amJvspMakeReportLen(hugeSwitch, 3, &length), AM_JVS_ERR_ARGUMENT);
}

TEST(JvsPacket, IdentityAndFeatures) {
  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  ASSERT_EQ(amJvspReqIoId(&packet), 0);
  ASSERT_EQ(amJvspReqNodeInfo(&packet), 0);
  // The identity text comes first, then the three revision reports. The features appended below
  // are entries of four bytes, a code and three values, closed by a zero code.
  Bytes body = {1, 1, 'n', 'o', 'd', 'e', 0, 1, 0x13, 1, 0x30, 1, 0x10, 1};
  body.insert(body.end(), {0x01, 2, 16, 0, 0x02, 2, 0, 0, 0x03, 8, 16, 0, 0x12, 8, 0, 0, 0});
  AM_JVSP_ACK ack;
  ASSERT_EQ(makeAck(packet, body, &ack), 0);
  char id[256];
  ASSERT_EQ(amJvspAckIoId(&packet, &ack, id), 0);
  EXPECT_STREQ(id, "node");
  AM_JVSP_NODE_INFO info;
  // Filled with a pattern so that the zero expected in rotary.present shows that the reader clears
  // features the node did not report.
  std::memset(&info, 0xAA, sizeof info);
  ASSERT_EQ(amJvspAckNodeInfo(&packet, &ack, &info), 0);
  EXPECT_EQ(info.commandRevision, 0x13);
  EXPECT_EQ(info.jvsRevision, 0x30);
  EXPECT_EQ(info.transVersion, 0x10);
  EXPECT_EQ(info.function.sw.present, 1u);
  EXPECT_EQ(info.function.sw.players, 2);
  EXPECT_EQ(info.function.sw.switches, 16);
  EXPECT_EQ(info.function.coin.slots, 2);
  EXPECT_EQ(info.function.analog.channels, 8);
  EXPECT_EQ(info.function.generalOutput.slots, 8);
  EXPECT_EQ(info.function.rotary.present, 0u);

  // The features become the per-frame request.
  AM_JVSP_PACKET input;
  amJvspClearPacket(&input, 1);
  ASSERT_EQ(amJvspReqNodeInput(&input, &info.function), 0);
  // Sixteen switches become two bytes per player. The general output feature adds nothing, because
  // it is not an input.
  EXPECT_EQ(frameOf(input), (Bytes{0xE0, 0x01, 0x08, 0x20, 2, 2, 0x21, 2, 0x22, 8, 0x7A}));

  // An unknown feature code, and identity text running past the frame.
  body[body.size() - 5] = 0x7F;
  // The index is still built, since it only steps over the entries to the closing zero; the
  // unknown code is noticed by the reader.
  ASSERT_EQ(makeAck(packet, body, &ack), 0);
  EXPECT_EQ(amJvspAckNodeFunctionInfo(&packet, &ack, &info.function), AM_JVS_ERR_NO_RESOURCE);
  AM_JVSP_ACK longId;
  Bytes text = {1, 1};
  // With both status bytes and the terminator the body has 251 bytes, the most makeAck can frame.
  text.insert(text.end(), 248, 'x');  // the frame reaches byte 254
  text.push_back(0);
  AM_JVSP_PACKET idOnly;
  amJvspClearPacket(&idOnly, 1);
  amJvspReqIoId(&idOnly);
  ASSERT_EQ(makeAck(idOnly, text, &longId), 0);
  ASSERT_EQ(amJvspAckIoId(&idOnly, &longId, id), 0);
  longId.frame[longId.length - 2] = 'x';  // the terminator gone: the text runs into the checksum
  EXPECT_EQ(amJvspAckIoId(&idOnly, &longId, id), AM_JVS_ERR_NO_RESOURCE);
  // A report offset beyond the frame fails the reader.
  longId.length = 4;
  // The report starts at offset 4, which is now just past the end of the frame.
  EXPECT_EQ(amJvspAckIoId(&idOnly, &longId, id), AM_JVS_ERR_NO_RESOURCE);
}

}  // namespace

}  // namespace jvs_packet_test
