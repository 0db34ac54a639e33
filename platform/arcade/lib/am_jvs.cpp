#include <cstring>

#include "base/threads/CriticalSection.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/am_jvs_local.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"
#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/bc_lib.h"
#include "platform/arcade/lib/bc_local.h"

const char* const amJvsVersion = "amJvs: JVS bus";
int amJvsDebugLevel = 0;

namespace {

// One transfer slot: a request and a reply area in the board's shared window.
struct JvsSlot {
  u32 requestArea;
  u32 replyArea;
  bool busy;
  int commandId;  // -1: none
  u8 node;
};

// Written by the start and the end; the lock guards it and the slots while
// the library runs. The maker-specific handler lives with the packet reader.
struct AM_JVS_CONTEXT {
  int started;
  lumet::CriticalSection* lock;
  int nodes;
};

AM_JVS_CONTEXT amJvsContext = {};
JvsSlot bc_buf[AM_JVS_SLOTS];

// JVS addresses run from 1 to 31; a sense line that still asks for an address
// after that is broken.
constexpr int kLastAddress = 31;
constexpr u32 kResetSettleUs = 1000000;

void freeAreas() {
  for (JvsSlot& slot : bc_buf) {
    bcShmFree(slot.requestArea);
    bcShmFree(slot.replyArea);
    slot = {0, 0, false, -1, 0};
  }
}

bool onlyBusCommands(const AM_JVSP_PACKET* packet) {
  for (int k = 0; k < 256 && packet->commandOffsets[k] != 0; ++k) {
    u8 code = packet->frame[packet->commandOffsets[k]];
    if (code != 0xF0 && code != 0xF1) return false;
  }
  return true;
}

// Sends a bus packet and polls its acknowledgement while it is not there,
// within the base board's command time-out.
int sendAndCollect(const AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack) {
  if (amJvsSendRequest(packet) != AM_JVS_OK) {
    amDebugPrint(amJvsDebugLevel, "amJvsSendRequest() : NG\n");
    return AM_JVS_ERR_INIT;
  }
  int result = bcPollUntilDone([&] {
    int r = amJvsRecvAcknowledge(packet, ack);
    return r == AM_JVS_NOT_YET ? 0 : r == AM_JVS_OK ? 2 : r;
  });
  return result == 2 ? AM_JVS_OK : result;
}

// Hands out addresses along the sense line; the node count, or -1.
int assignAddresses() {
  AM_JVSP_PACKET packet;
  AM_JVSP_ACK ack;
  for (int address = 1; address <= kLastAddress; ++address) {
    amJvspClearPacket(&packet, AM_JVS_BROADCAST);
    if (amJvspReqAddressSet(&packet, static_cast<u8>(address)) != AM_JVS_OK) {
      amDebugPrint(amJvsDebugLevel, "Failed amJvsReqAddressSet()\n");
      return -1;
    }
    if (sendAndCollect(&packet, &ack) != AM_JVS_OK) {
      amDebugPrint(amJvsDebugLevel, "amJvsRecvAcknowledge() : NG\n");
      return -1;
    }
    u32 sense = 0;
    if (amJvsGetSense(&sense) != 0) {
      amDebugPrint(amJvsDebugLevel, "amJvsGetSense() : NG\n");
      return -1;
    }
    if (sense == 1) return address;
    if (sense != 3) {
      amDebugPrint(amJvsDebugLevel, "Reset Error2\n");
      return -1;
    }
  }
  amDebugPrint(amJvsDebugLevel, "Reset Error2\n");
  return -1;
}

// Steps 2-4 of the start, with the slots ready: the node count or -1.
int startBus() {
  if (!amLibContext.started || !amLibIsBasebdAvailable()) return -1;
  AM_JVSP_PACKET packet;
  AM_JVSP_ACK ack;
  for (int i = 0; i < 2; ++i) {
    amJvspClearPacket(&packet, AM_JVS_BROADCAST);
    if (amJvspReqReset(&packet) != AM_JVS_OK) {
      amDebugPrint(amJvsDebugLevel, "amJvsReqReset() : NG\n");
      return -1;
    }
    // No node answers a reset: a failed acknowledgement is expected.
    int result = sendAndCollect(&packet, &ack);
    if (result == AM_JVS_ERR_INIT) return -1;
  }
  amClockGet()->wait(kResetSettleUs, false);

  u32 sense = 0;
  if (amJvsGetSense(&sense) != 0) {
    amDebugPrint(amJvsDebugLevel, "amJvsGetSense() : NG\n");
    return -1;
  }
  switch (sense) {
    case 2:
      amDebugPrint(amJvsDebugLevel, "No JVS I/O Board\n");
      return 0;
    case 3:
      return assignAddresses();
    default:
      amDebugPrint(amJvsDebugLevel, "Reset Error1\n");
      return -1;
  }
}

}  // namespace

int amJvsBoardResult(int error) {
  if (error >= -9) return AM_JVS_ERR_BOARD;
  if (error >= -19) return AM_JVS_ERR_BOARD_COMMAND;
  if (error >= -29) return AM_JVS_ERR_ARGUMENT;
  return AM_JVS_ERR_NO_RESOURCE;
}

const char* amJvsResultName(int result) {
  switch (result) {
#define AM_JVS_RESULT_NAME(name, value) \
  case value:                           \
    return #name;
    AM_JVS_RESULTS(AM_JVS_RESULT_NAME)
#undef AM_JVS_RESULT_NAME
  }
  return "unknown";
}

int amJvsInit() {
  if (amJvsCheckInit()) return AM_JVS_ERR_INIT;
  delete amJvsContext.lock;
  amJvsContext.lock = new lumet::CriticalSection();
  bool ready = true;
  {
    lumet::CriticalLock lock(amJvsContext.lock);
    amJvspClearMakerUnique();
    amJvsContext.nodes = 0;
    for (JvsSlot& slot : bc_buf) {
      slot = {bcShmAlloc(AM_JVS_FRAME_SIZE), bcShmAlloc(AM_JVS_FRAME_SIZE), false, -1, 0};
      ready = ready && slot.requestArea != 0 && slot.replyArea != 0;
    }
  }
  // The start runs without the lock: its sends and receives take it.
  int nodes = ready ? startBus() : -1;
  lumet::CriticalLock lock(amJvsContext.lock);
  if (nodes < 0) {
    freeAreas();
    lock.leave();
    delete amJvsContext.lock;
    amJvsContext.lock = nullptr;
    return AM_JVS_ERR_INIT;
  }
  amJvsContext.nodes = nodes;
  amJvsContext.started = 1;
  return AM_JVS_OK;
}

int amJvsExit() {
  if (!amJvsCheckInit()) return AM_JVS_ERR_NOT_STARTED;
  {
    lumet::CriticalLock lock(amJvsContext.lock);
    freeAreas();
    amJvsContext.started = 0;
    amJvsContext.nodes = 0;
  }
  delete amJvsContext.lock;
  amJvsContext.lock = nullptr;
  return AM_JVS_OK;
}

int amJvsCheckInit() {
  lumet::CriticalLock lock(amJvsContext.lock);
  return amJvsContext.started;
}

int amJvsGetNodes() {
  lumet::CriticalLock lock(amJvsContext.lock);
  return amJvsContext.started ? amJvsContext.nodes : AM_JVS_ERR_NOT_STARTED;
}

int amJvsSendRequest(const AM_JVSP_PACKET* packet) {
  if (packet == nullptr) return AM_JVS_ERR_ARGUMENT;
  lumet::CriticalLock lock(amJvsContext.lock);
  // The start sends resets and addresses before the flag is up, but never
  // without its slots.
  if (amJvsContext.lock == nullptr) return AM_JVS_ERR_NOT_STARTED;
  if (!amJvsContext.started && !onlyBusCommands(packet)) return AM_JVS_ERR_NOT_STARTED;
  if (packet->count < 5) return AM_JVS_ERR_ARGUMENT;

  u8 wire[AM_JVS_FRAME_SIZE];
  int length = amJvsEscape(packet->frame, packet->count, wire, sizeof wire);
  if (length < 0) return AM_JVS_ERR_TOO_LONG;

  for (JvsSlot& slot : bc_buf) {
    if (slot.busy) continue;
    if (bcShmCopyTo(slot.requestArea, wire, length) != length) return AM_JVS_ERR_BOARD;
    int id = bcCmdJvsUpdateReq(slot.requestArea, length, slot.replyArea, AM_JVS_FRAME_SIZE);
    if (id < 0) return amJvsBoardResult(id);
    slot.busy = true;
    slot.commandId = id;
    slot.node = packet->node;
    return AM_JVS_OK;
  }
  return AM_JVS_ERR_NO_RESOURCE;
}

int amJvsRecvAcknowledge(const AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack) {
  if (packet == nullptr || ack == nullptr) return AM_JVS_ERR_ARGUMENT;
  u8 wire[AM_JVS_FRAME_SIZE];
  int length = 0;
  {
    lumet::CriticalLock lock(amJvsContext.lock);
    JvsSlot* slot = nullptr;
    for (JvsSlot& s : bc_buf) {
      if (s.busy && s.node == packet->node) {
        slot = &s;
        break;
      }
    }
    if (amJvsContext.lock == nullptr || slot == nullptr) return AM_JVS_ERR_NOT_REQUESTED;

    u32 replyArea = 0;
    u32 replyLength = 0;
    int result = bcCmdJvsUpdateRet(slot->commandId, &replyArea, &replyLength);
    if (result == 0) return AM_JVS_NOT_YET;
    *slot = {slot->requestArea, slot->replyArea, false, -1, 0};
    if (result < 0) return amJvsBoardResult(result);
    length = static_cast<int>(replyLength < sizeof wire ? replyLength : sizeof wire);
    if (bcShmCopyFrom(wire, replyArea, length) != length) return AM_JVS_ERR_BOARD;
  }

  return amJvsReadAcknowledge(packet, wire, length, ack);
}

int amJvsReadAcknowledge(const AM_JVSP_PACKET* packet, u8* wire, int length, AM_JVSP_ACK* ack) {
  if (packet == nullptr || wire == nullptr || ack == nullptr) return AM_JVS_ERR_ARGUMENT;
  if (length < 1 || wire[0] != AM_JVS_SYNC) {
    amDebugPrint(amJvsDebugLevel, "Ack SYNC Code Error\n");
    return AM_JVS_ERR_ACK;
  }
  length = amJvsUnescape(wire, length);
  // Sync, address, length, status and checksum at least; the length byte
  // must agree with what came, and the frame must fit the record.
  if (length < 5 || length > 255 || wire[2] != length - 3 ||
      amJvsChecksum(wire, length - 1) != wire[length - 1] || wire[3] != 1) {
    return AM_JVS_ERR_ACK;
  }
  std::memcpy(ack->frame, wire, length);
  ack->length = static_cast<u8>(length);
  int result = amJvspMakeReportIndex(packet, ack);
  return result < 0 ? result : AM_JVS_OK;
}

int amJvsGetSense(u32* state) {
  if (state == nullptr) return AM_JVS_ERR_ARGUMENT;
  u32 value = 0;
  if (bcCmdJvsSense(&value) <= 0) return AM_JVS_ERR_INIT;
  *state = value;
  return AM_JVS_OK;
}
