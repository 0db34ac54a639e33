// Acknowledgement bytes as the base board hands them over: unescaped, checked
// and walked for a packet of every kind of report, then read by every reader.
// Input: one byte choosing the packet, the rest the reply as on the wire.
#include <cstring>
#include <initializer_list>

#include "platform/arcade/lib/am_jvs.h"

namespace {

int uniqueHandler(const u8*, int, const u8* report, int replyLeft) {
  return replyLeft > 0 ? report[0] % 4 : -1;
}

void buildPacket(AM_JVSP_PACKET* p, u8 choice) {
  amJvspClearPacket(p, 1);
  switch (choice % 4) {
    case 0:  // the per-frame packet
      amJvspReqSwInput(p, 2, 2);
      amJvspReqAnalogInput(p, 8);
      amJvspReqCoinInput(p, 2);
      amJvspReqCoinDecrement(p, 1, 1);
      amJvspReqGeneralOutput2(p, 1, 2);
      break;
    case 1:  // the start-up reads
      amJvspReqIoId(p);
      amJvspReqNodeInfo(p);
      amJvspReqMainId(p, "id");
      break;
    case 2: {  // the rest of the command set
      const u8 data[] = {1, 2};
      amJvspReqRotaryInput(p, 2);
      amJvspReqKeyCodeInput(p);
      amJvspReqDispPosInput(p, 0);
      amJvspReqGeneralSwInput(p, 2);
      amJvspReqPayoutBalance(p, 1);
      amJvspReqPayoutIncrement(p, 1, 1);
      amJvspReqGeneralOutput1(p, 2, data);
      amJvspReqAnalogOutput(p, 1, data);
      amJvspReqCharacterOutput(p, 2, data);
      amJvspReqCoinIncrement(p, 1, 1);
      amJvspReqPayoutDecrement(p, 1, 1);
      amJvspReqGeneralOutput3(p, 1, 2);
      amJvspReqAddressSet(p, 1);
      break;
    }
    default: {  // a maker-specific command among others
      const u8 unique[] = {0x70, 3};
      amJvspReqSwInput(p, 1, 1);
      amJvspReqMakerUnique(p, unique, sizeof unique);
      amJvspReqIoId(p);
      break;
    }
  }
}

void readAll(const AM_JVSP_PACKET* p, const AM_JVSP_ACK* a) {
  u8 out[8];
  char text[256];
  AM_JVSP_NODE_INFO info;
  u16 balance;
  for (u8 i : {0, 1, 2, 7, 8, 0xFF}) {
    amJvspAckSwInput(p, a, i, sizeof out, out);
    amJvspAckCoinInput(p, a, i, out);
    amJvspAckAnalogInput(p, a, i, out);
    amJvspAckRotaryInput(p, a, i, out);
  }
  amJvspAckIoId(p, a, text);
  amJvspAckNodeInfo(p, a, &info);
  amJvspAckNodeFunctionInfo(p, a, &info.function);
  amJvspAckKeyCodeInput(p, a, out);
  amJvspAckDispPosInput(p, a, out);
  amJvspAckGeneralSwInput(p, a, sizeof out, out);
  amJvspAckPayoutBalance(p, a, &out[0], &balance, &out[1]);
  for (auto status : {amJvspAckAddressSet, amJvspAckMainId, amJvspAckCoinDecrement,
                      amJvspAckPayoutIncrement, amJvspAckGeneralOutput1, amJvspAckAnalogOutput,
                      amJvspAckCharacterOutput, amJvspAckCoinIncrement, amJvspAckPayoutDecrement,
                      amJvspAckGeneralOutput2, amJvspAckGeneralOutput3}) {
    status(p, a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  AM_JVSP_PACKET packet;
  buildPacket(&packet, data[0]);
  if (data[0] & 0x80) {
    amJvspAckSetMakerUnique(uniqueHandler);
  } else {
    amJvspClearMakerUnique();
  }
  // The receive path after the board: at most 256 bytes arrive.
  u8 wire[AM_JVS_FRAME_SIZE];
  const int raw = static_cast<int>(size - 1 < sizeof wire ? size - 1 : sizeof wire);
  int length = raw;
  std::memcpy(wire, data + 1, raw);
  AM_JVSP_ACK ack;
  std::memset(&ack, 0, sizeof ack);
  if (data[0] & 0x40) {
    // Mended length byte and checksum, so the walk and the readers see
    // frames the checks let through.
    u8 plain[AM_JVS_FRAME_SIZE];
    std::memcpy(plain, wire, length);
    int n = amJvsUnescape(plain, length);
    if (n >= 5) {
      plain[0] = AM_JVS_SYNC;
      plain[2] = static_cast<u8>(n - 3);
      plain[3] = 1;
      plain[n - 1] = amJvsChecksum(plain, n - 1);
      length = amJvsEscape(plain, n, wire, sizeof wire);
    }
  }
  if (length >= 0 && amJvsReadAcknowledge(&packet, wire, length, &ack) == AM_JVS_OK) {
    readAll(&packet, &ack);
  }
  // Readers must also hold on records whose walk failed half-way.
  std::memcpy(ack.frame, data + 1, raw);
  ack.length = static_cast<u8>(raw > 255 ? 255 : raw);
  amJvspMakeReportIndex(&packet, &ack);
  readAll(&packet, &ack);
  return 0;
}
