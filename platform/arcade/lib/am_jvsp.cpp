/*
 * Builds JVS request frames command by command and finds each command's report in the reply.
 * amJvspClearPacket comes first, because amJvspAddCommand relies on the node byte and the zeroed
 * offset table it leaves. Adding a command records where it sits and, for fixed reports, how long
 * the report will be. amJvspMakeReportIndex walks the reply in the same command order with those
 * records and fills the ack's offsets, which amJvspCheckAcknowledge then reads, so the index must
 * be made before a report is looked up.
 */
#include <atomic>
#include <cstring>

#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/am_jvs_local.h"

const char* const amJvspVersion = "amJvsp: JVS packets";
int amJvspDebugLevel = 0;

namespace {

// Installed by amJvspAckSetMakerUnique; cleared at the start of the bus. Read
// by receives on any thread.
std::atomic<amJvspMakerUniqueHandler> s_makerUnique{nullptr};

// A fixed report cannot be longer than a reply frame can carry after its
// sync, address, length, status and checksum.
constexpr int kMaxReport = AM_JVS_FRAME_SIZE - 5;

int commandCount(const AM_JVSP_PACKET* packet) {
  // Commands start at offset 3 or later, so a zero in commandOffsets marks the first free entry.
  int n = 0;
  while (n < 256 && packet->commandOffsets[n] != 0) ++n;
  return n;
}

}  // namespace

// bytes[0] is the command code and left counts the bytes from there; -1 means the argument bytes
// or the ending zero are not there. Arg1Pairs with base 2 and bytes[1] = 3 gives 2 + 2 * 3 = 8.
// The result is not compared with left, because for a report length left counts the command's
// bytes, not the report's.
int amJvsRuleLength(amJvsLen len, u8 base, const u8* bytes, int left) {
  switch (len) {
    case amJvsLen::Fixed:
      return base;
    case amJvsLen::Arg1:
      return left >= 2 ? base + bytes[1] : -1;
    case amJvsLen::Arg1Pairs:
      return left >= 2 ? base + 2 * bytes[1] : -1;
    case amJvsLen::Product:
      return left >= 3 ? base + bytes[1] * bytes[2] : -1;
    case amJvsLen::ZeroEnded:
      // Starts after the code byte; the returned length includes the zero.
      for (int i = 1; i < left; ++i) {
        if (bytes[i] == 0) return i + 1;
      }
      return -1;
    case amJvsLen::Rest:
      return left;
  }
  return -1;
}

u8 amJvsSum(const u8* bytes, int count) {
  unsigned sum = 0;
  for (int i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<u8>(sum);
}

// end is the index of the checksum slot and is not summed; the sync byte at index 0 is left out
// too.
u8 amJvsChecksum(const u8* frame, int end) { return end > 1 ? amJvsSum(frame + 1, end - 1) : 0; }

int amJvsEscape(const u8* frame, int count, u8* out, int capacity) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    u8 b = frame[i];
    // The first byte goes out raw, since it is the real sync. A later sync or escape byte b
    // becomes the escape byte followed by b - 1, so a raw sync can only mean a frame start.
    if (i > 0 && (b == AM_JVS_SYNC || b == AM_JVS_ESCAPE)) {
      if (n + 2 > capacity) return -1;
      out[n++] = AM_JVS_ESCAPE;
      out[n++] = static_cast<u8>(b - 1);
    } else {
      if (n + 1 > capacity) return -1;
      out[n++] = b;
    }
  }
  return n;
}

int amJvsUnescape(u8* frame, int length) {
  int n = 0;
  for (int i = 0; i < length; ++i) {
    // Works in place because n never gets ahead of i. An escape that is the last byte has no
    // partner and is copied as it is.
    if (i > 0 && frame[i] == AM_JVS_ESCAPE && i + 1 < length) {
      frame[n++] = static_cast<u8>(frame[++i] + 1);
    } else {
      frame[n++] = frame[i];
    }
  }
  return n;
}

// --- packets

int amJvspClearPacket(AM_JVSP_PACKET* packet, u8 node) {
  if (packet == nullptr) return AM_JVS_ERR_ARGUMENT;
  std::memset(packet, 0, sizeof *packet);
  packet->node = node;
  return AM_JVS_OK;
}

// The length counts the report's status byte. Zero is stored for commands without a report and for
// those a handler measures.
int amJvspMakeReportLen(const u8* command, int length, u8* out) {
  if (command == nullptr || out == nullptr || length < 1) return AM_JVS_ERR_ARGUMENT;
  const amJvsCommandRule& rule = amJvsRuleOf(command[0]);
  if (amJvsRequestLength(command, length) < 0) return AM_JVS_ERR_ARGUMENT;
  switch (rule.walk) {
    case amJvsWalk::Variable:
      *out = AM_JVSP_REPORT_VARIABLE;
      return AM_JVS_OK;
    case amJvsWalk::Fixed: {
      int n = amJvsRuleLength(rule.report, rule.reportBase, command, length);
      if (n < 1 || n > kMaxReport) return AM_JVS_ERR_ARGUMENT;
      *out = static_cast<u8>(n);
      return AM_JVS_OK;
    }
    case amJvsWalk::None:
    case amJvsWalk::Handler:
      break;
  }
  *out = 0;
  return AM_JVS_OK;
}

int amJvspAddCommand(AM_JVSP_PACKET* packet, const u8* bytes, int length) {
  if (packet == nullptr || bytes == nullptr || length < 1) return AM_JVS_ERR_ARGUMENT;
  u8 reportLength = 0;
  int result = amJvspMakeReportLen(bytes, length, &reportLength);
  if (result != AM_JVS_OK) return result;
  // The command's bytes must be complete on their own: the node splits the
  // stream by them.
  if (amJvsRequestLength(bytes, length) != length) return AM_JVS_ERR_ARGUMENT;

  // Built in a copy, so a refused command leaves the packet as it was.
  u8 frame[AM_JVS_FRAME_SIZE + 1];
  // frame[2] counts the bytes after itself, so it starts at 1 for the checksum. Adding F0 D9 to an
  // empty packet gives at = 3, count = 6 and frame[2] = 3; adding 10 next gives at = 5, count = 7
  // and frame[2] = 4.
  int at;
  if (packet->count == 0) {
    frame[0] = AM_JVS_SYNC;
    frame[1] = packet->node;
    frame[2] = 1;
    at = 3;
  } else {
    std::memcpy(frame, packet->frame, packet->count);
    at = packet->count - 1;  // the old checksum slot
  }
  const int count = at + length + 1;
  if (count > AM_JVS_FRAME_SIZE) return AM_JVS_ERR_TOO_LONG;
  std::memcpy(frame + at, bytes, length);
  frame[2] = static_cast<u8>(frame[2] + length);
  frame[count - 1] = amJvsChecksum(frame, count - 1);

  // Each escaped byte takes one more place on the wire, so the escaped size has to stay below the
  // frame size as well.
  int escapes = 0;
  for (int i = 1; i < count; ++i) escapes += frame[i] == AM_JVS_SYNC || frame[i] == AM_JVS_ESCAPE;
  if (count + escapes >= AM_JVS_FRAME_SIZE) return AM_JVS_ERR_TOO_LONG;

  const int k = commandCount(packet);
  std::memcpy(packet->frame, frame, count);
  packet->count = static_cast<u8>(count);
  packet->commandOffsets[k] = static_cast<u8>(at);
  packet->reportLengths[k] = reportLength;
  return AM_JVS_OK;
}

// Returns the command's position in the packet. When a code was added twice, the first one is
// found.
int amJvspCheckCommand(const AM_JVSP_PACKET* packet, u8 code) {
  if (packet == nullptr) return AM_JVS_ERR_ARGUMENT;
  for (int k = 0; k < 256 && packet->commandOffsets[k] != 0; ++k) {
    if (packet->frame[packet->commandOffsets[k]] == code) return k;
  }
  return AM_JVS_ERR_NO_COMMAND;
}

int amJvspAckSetMakerUnique(amJvspMakerUniqueHandler handler) {
  if (handler == nullptr) return AM_JVS_ERR_ARGUMENT;
  s_makerUnique = handler;
  return AM_JVS_OK;
}

void amJvspClearMakerUnique() { s_makerUnique = nullptr; }

int amJvspMakeReportIndex(const AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack) {
  if (packet == nullptr || ack == nullptr) return AM_JVS_ERR_ARGUMENT;
  // Zero means not placed, so after an early error return the reports not reached are refused by
  // amJvspCheckAcknowledge.
  std::memset(ack->reportOffsets, 0, sizeof ack->reportOffsets);
  // Reports lie between the status byte and the checksum.
  const int end = ack->length - 1;
  int offset = 4;
  for (int k = 0; k < 256 && packet->commandOffsets[k] != 0; ++k) {
    const int at = packet->commandOffsets[k];
    const amJvsCommandRule& rule = amJvsRuleOf(packet->frame[at]);
    if (rule.walk == amJvsWalk::None) {
      ack->reportOffsets[1 + k] = static_cast<u8>(offset);
      continue;
    }
    if (offset >= end) return AM_JVS_ERR_ACK;
    ack->reportOffsets[1 + k] = static_cast<u8>(offset);
    const u8* frame = ack->frame;
    // A report whose status is not 1 is taken as that single byte, so the next report starts right
    // after it.
    const bool normal = frame[offset] == 1;
    int length = 1;
    switch (rule.walk) {
      case amJvsWalk::Variable:
        // Only the first byte of each entry is tested, so a zero inside an entry does not end the
        // list. With step 4, the report 01 | 01 02 0D 00 | 00 at offset 4 is tested at 5 and 9,
        // and its length is 6.
        if (normal && offset + 1 < end && frame[offset + 1] != 0) {
          int i = offset + 1;
          while (i < end && frame[i] != 0) i += rule.step;
          if (i >= end) return AM_JVS_ERR_ACK;  // no terminator inside the frame
          length = i + 1 - offset;
        } else if (normal) {
          length = 2;
        }
        break;
      case amJvsWalk::Fixed:
        if (normal) length = packet->reportLengths[k];
        break;
      case amJvsWalk::Handler: {
        // Loaded once, so a clear on another thread cannot change the pointer between the test and
        // the call.
        amJvspMakerUniqueHandler handler = s_makerUnique.load();
        if (handler == nullptr) return AM_JVS_ERR_NO_HANDLER;
        int n = handler(packet->frame + at, packet->count - 1 - at, frame + offset, end - offset);
        length = n < 0 ? 1 : n;
        break;
      }
      case amJvsWalk::None:
        break;
    }
    offset += length;
    // Ending exactly at the checksum is fine for the last report; another one would then fail the
    // test at the top of the loop.
    if (offset > end) return AM_JVS_ERR_ACK;
  }
  return AM_JVS_OK;
}

int amJvspCheckAcknowledge(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code,
                           int* index, int* reportOffset) {
  if (packet == nullptr || ack == nullptr || index == nullptr || reportOffset == nullptr) {
    return AM_JVS_ERR_ARGUMENT;
  }
  int k = amJvspCheckCommand(packet, code);
  if (k < 0) return k;
  *index = k;
  *reportOffset = ack->reportOffsets[1 + k];
  // A report the walk did not place inside this frame cannot be read.
  if (*reportOffset < 4 || *reportOffset >= ack->length - 1) return AM_JVS_ERR_NO_RESOURCE;
  return ack->frame[*reportOffset] == 1 ? AM_JVS_OK : AM_JVS_ERR_REPORT;
}
