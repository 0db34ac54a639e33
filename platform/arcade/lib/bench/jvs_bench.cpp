// The JVS work of one node in one frame: building its packet (switches,
// analog channels, coins) and reading its reply (unescape, checks, offsets,
// every value the node manager reads). The records are the caller's; nothing
// is allocated per frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/arcade/lib/am_jvs.h"

namespace {

void buildFramePacket(AM_JVSP_PACKET* packet) {
  amJvspClearPacket(packet, 1);
  amJvspReqSwInput(packet, 2, 2);
  amJvspReqAnalogInput(packet, 8);
  amJvspReqCoinInput(packet, 2);
}

// The node's reply on the wire, with a few bytes that need escaping.
int buildReply(u8* wire) {
  u8 frame[AM_JVS_FRAME_SIZE];
  u8 body[] = {1, 1, 0x80, 0x02, 0x00, 0x00, 0x80, 1,    0xE0, 0xD0, 0x10, 0x11, 0x20, 0x21,
               0x30, 0x31, 0x40, 0x41, 0x50, 0x51, 0x60, 0x61, 0x70, 0x71, 1, 0x00, 0x03, 0x40, 0x05};
  frame[0] = AM_JVS_SYNC;
  frame[1] = 0;
  frame[2] = sizeof body + 1;
  std::memcpy(frame + 3, body, sizeof body);
  const int end = 3 + sizeof body;
  frame[end] = amJvsChecksum(frame, end);
  return amJvsEscape(frame, end + 1, wire, AM_JVS_FRAME_SIZE);
}

void BM_JvsBuildFramePacket(benchmark::State& state) {
  AM_JVSP_PACKET packet;
  for (auto _ : state) {
    buildFramePacket(&packet);
    benchmark::DoNotOptimize(packet.frame[packet.count - 1]);
  }
}
BENCHMARK(BM_JvsBuildFramePacket);

void BM_JvsReadFrameReply(benchmark::State& state) {
  AM_JVSP_PACKET packet;
  buildFramePacket(&packet);
  u8 reply[AM_JVS_FRAME_SIZE];
  const int length = buildReply(reply);
  u8 wire[AM_JVS_FRAME_SIZE];
  AM_JVSP_ACK ack;
  for (auto _ : state) {
    std::memcpy(wire, reply, length);
    int result = amJvsReadAcknowledge(&packet, wire, length, &ack);
    u8 bytes[4];
    unsigned sum = 0;
    result |= amJvspAckSwInput(&packet, &ack, 0xFF, 1, bytes);
    sum += bytes[0];
    for (u8 p = 0; p < 2; ++p) {
      result |= amJvspAckSwInput(&packet, &ack, p, 4, bytes);
      sum += bytes[0];
    }
    for (u8 c = 0; c < 8; ++c) {
      result |= amJvspAckAnalogInput(&packet, &ack, c, bytes);
      sum += bytes[1];
    }
    for (u8 s = 1; s <= 2; ++s) {
      result |= amJvspAckCoinInput(&packet, &ack, s, bytes);
      sum += bytes[1];
    }
    if (result != 0) state.SkipWithError("reply not read");
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_JvsReadFrameReply);

}  // namespace

BENCHMARK_MAIN();
