/*
 * Checks the two packet formats of the ride board in memory, with no serial line. Helper functions
 * build sealed packets from the structs, and literal byte lists pin their layout and check byte
 * before the same packets serve as input for the readers. The status reader is judged on one
 * buffer per call, the command reader on a stream that may be cut anywhere, so it has to carry an
 * unfinished packet from one feed to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/arcade/serial/vrb_ride_protocol.h"

namespace ride_protocol_test {

namespace {

using Bytes = std::vector<u8>;

// Fields not set here go out as zero, so the check comes to report ^ status ^ position: for (9, 1)
// it is 01 ^ 09 ^ 01 = 09.
Bytes statusBytes(u8 status, u8 position) {
  vrbRideStatus s;
  std::memset(&s, 0, sizeof s);
  s.head = kRideHead;
  s.report = 1;
  s.status = status;
  s.position = position;
  vrbRideSeal(&s);
  const u8* b = reinterpret_cast<const u8*>(&s);
  return Bytes(b, b + sizeof s);
}

// The initialiser follows the wire order and leaves the check at 0 for the seal to fill in.
Bytes commandBytes(u8 request, u8 seat, u8 air, u8 led, u8 lamps) {
  vrbRideCommand c{kRideHead, request, seat, air, led, lamps, 0};
  vrbRideSeal(&c);
  const u8* b = reinterpret_cast<const u8*>(&c);
  return Bytes(b, b + sizeof c);
}

TEST(RideProtocolTest, CommandPacketsSealAsOnTheWire) {
  // 0C ^ 23 ^ 05 ^ 43 ^ 00 = 69: the head takes no part in the check.
  EXPECT_EQ(commandBytes(12, 0x23, 0x05, 0x43, 0), (Bytes{0xC0, 0x0C, 0x23, 0x05, 0x43, 0x00, 0x69}));
  EXPECT_EQ(commandBytes(8, 0, 0, 0x43, 0), (Bytes{0xC0, 0x08, 0x00, 0x00, 0x43, 0x00, 0x4B}));
}

TEST(RideProtocolTest, StatusReaderTable) {
  // Hand-assembled: C0 01 05 03 then zeros, check = 01 ^ 05 ^ 03.
  Bytes good = {0xC0, 0x01, 0x05, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
  ASSERT_EQ(good, statusBytes(5, 3));
  Bytes flipped = good;
  flipped[4] ^= 0x10;
  Bytes noisy = {1, 2, 3, 4, 5};
  noisy.insert(noisy.end(), good.begin(), good.end());
  noisy.resize(30, 0x55);
  // The status codes differ, 9 and then 5, to show which packet was taken.
  Bytes twoPackets = statusBytes(9, 1);
  twoPackets.insert(twoPackets.end(), good.begin(), good.end());
  Bytes truncated(good.begin(), good.end() - 1);
  // Seven bytes of the packet missing would XOR as zeros to a "good" check.
  Bytes zeroTail(good.begin(), good.begin() + 4);
  zeroTail.push_back(0x07);
  // Counted from the stray head, 22 bytes end two short of the real packet's end. Bytes 1 to 20
  // XOR to 00 ^ C0 ^ 01 ^ 05 ^ 03 = C7, but the byte in the check's place is 0.
  Bytes strayHead = {0xC0, 0x00};
  strayHead.insert(strayHead.end(), good.begin(), good.end());

  struct Row {
    const char* name;
    Bytes bytes;
    vrbRideReadResult result;
    u8 status;  // of the packet taken
  };
  const Row rows[] = {
      {"whole packet", good, RIDE_READ_PACKET, 5},
      {"one data bit changed", flipped, RIDE_READ_BAD_CHECK, 0},
      {"five noise bytes first", noisy, RIDE_READ_PACKET, 5},
      {"two packets: the first counts", twoPackets, RIDE_READ_PACKET, 9},
      {"no head", Bytes(30, 0x11), RIDE_READ_NO_HEAD, 0},
      {"nothing", Bytes(), RIDE_READ_NOTHING, 0},
      {"packet cut short", truncated, RIDE_READ_NO_HEAD, 0},
      {"missing bytes are not zeros", zeroTail, RIDE_READ_NO_HEAD, 0},
      {"noise 0xC0 before the head", strayHead, RIDE_READ_BAD_CHECK, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vrbRideStatus out;
    // 0xEE marks the packet as untouched: unless a packet is taken, the reader must not write a
    // status.
    std::memset(&out, 0xEE, sizeof out);
    EXPECT_EQ(vrbRideReadStatus(row.bytes.data(), static_cast<int>(row.bytes.size()), &out),
              row.result);
    EXPECT_EQ(out.status, row.result == RIDE_READ_PACKET ? row.status : 0xEE);
  }
  EXPECT_EQ(vrbRideReadStatus(nullptr, 5, nullptr), RIDE_READ_NOTHING);
}

// Gathers items over several feeds, since a packet cut between reads gives its item only on the
// feed that completes it.
struct Seen {
  std::vector<vrbRideCommandReader::Item> items;
  void feed(vrbRideCommandReader& reader, const Bytes& bytes) {
    reader.feed(bytes.data(), bytes.size(), &items);
  }
};

TEST(RideProtocolTest, CommandReaderReassemblesAndResynchronises) {
  Bytes a = commandBytes(12, 0xC3, 0x05, 0xE1, 0);  // data bytes 0xC0 and above
  Bytes b = commandBytes(5, 0, 0, 0x11, 0);
  Bytes bad = b;
  bad[6] ^= 1;
  Bytes stream = {0x01, 0x02};
  stream.insert(stream.end(), a.begin(), a.end());
  stream.insert(stream.end(), bad.begin(), bad.end());
  // Tried as a packet, the stray head takes C0 05 00 00 11 as data, which XOR to D4 and not to the
  // 00 that follows. Only the stray byte may be dropped, or the good packet right behind it would
  // be lost.
  stream.push_back(0xC0);  // a stray head
  stream.insert(stream.end(), b.begin(), b.end());

  // Whole, and one byte at a time: the same items.
  for (size_t chunk : {stream.size(), size_t{1}, size_t{5}}) {
    SCOPED_TRACE(chunk);
    vrbRideCommandReader reader;
    Seen seen;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      seen.feed(reader, Bytes(stream.begin() + at, stream.begin() + std::min(at + chunk, stream.size())));
      // The seventh byte settles a candidate packet one way or the other, so at most six can wait.
      EXPECT_LE(reader.pending(), 6u);
    }
    // The bad packet gives up its head and the search resumes inside it; the
    // stray head fails and the real one after it counts.
    ASSERT_GE(seen.items.size(), 3u);
    EXPECT_EQ(seen.items.front().event, vrbRideCommandReader::COMMAND);
    EXPECT_EQ(seen.items.front().command.seat, 0xC3);
    EXPECT_EQ(seen.items.front().noise, 2u);
    EXPECT_EQ(seen.items.back().event, vrbRideCommandReader::COMMAND);
    EXPECT_EQ(seen.items.back().command.request, 5);
    int accepted = 0;
    for (const auto& item : seen.items) accepted += item.event == vrbRideCommandReader::COMMAND;
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(reader.pending(), 0u);
  }
}

TEST(RideProtocolTest, CommandReaderHoldsAtMostOnePacketOfBytes) {
  vrbRideCommandReader reader;
  Seen seen;
  seen.feed(reader, Bytes(10000, 0x42));
  EXPECT_EQ(reader.pending(), 0u);
  // Seven 0xC0 bytes form a valid command, because five of them XOR to 0xC0, so this run tests
  // back-to-back packets and not noise.
  seen.feed(reader, Bytes(10000, 0xC0));
  EXPECT_LE(reader.pending(), 6u);
  reader.reset();
  Seen after;
  after.feed(reader, commandBytes(2, 0, 0, 0, 0));
  ASSERT_EQ(after.items.size(), 1u);
  EXPECT_EQ(after.items[0].noise, 0u);
}

}  // namespace

}  // namespace ride_protocol_test
