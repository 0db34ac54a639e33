// One builder and one reader per JVS command.
#include <cstring>
#include <initializer_list>

#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/am_jvs_local.h"

namespace {

// The list's bytes live until the call returns, which is enough because amJvspAddCommand copies
// them into the frame.
int add(AM_JVSP_PACKET* packet, std::initializer_list<u8> bytes) {
  if (packet == nullptr) return AM_JVS_ERR_ARGUMENT;
  return amJvspAddCommand(packet, bytes.begin(), static_cast<int>(bytes.size()));
}

// A command made of a code, a count and count × unit data bytes.
int addCounted(AM_JVSP_PACKET* packet, u8 code, u8 count, int unit, const u8* data) {
  // A null data pointer is accepted with a count of 0; the command is then the code and a zero
  // count.
  if (packet == nullptr || (data == nullptr && count > 0)) return AM_JVS_ERR_ARGUMENT;
  // Sized for the largest case: code, count and 255 items of 2 bytes. The callers pass a unit of 1
  // or 2.
  u8 bytes[2 + 2 * 255];
  bytes[0] = code;
  bytes[1] = count;
  if (count > 0) std::memcpy(bytes + 2, data, count * unit);
  return amJvspAddCommand(packet, bytes, 2 + count * unit);
}

// The amount travels high byte first: 300 is 0x012C and goes out as 01 2C.
int addAmount(AM_JVSP_PACKET* packet, u8 code, u8 slot, u16 amount) {
  return add(packet, {code, slot, static_cast<u8>(amount >> 8), static_cast<u8>(amount)});
}

// A readable report of code: its status is 1 and need bytes after the
// status lie inside the frame. request points at the command's bytes.
struct Report {
  // request[0] is the code, so request[1] is the first argument, which several readers use as the
  // item count.
  const u8* request;
  const u8* data;  // the byte after the report status
};

// Whether n bytes at p + at lie in the reports of the received frame, before
// its checksum (counted, so no pointer is formed outside the frame).
bool inFrame(const AM_JVSP_ACK* ack, const u8* p, int at, int n) {
  // length - 1 is the index of the checksum. With a length of 10, four bytes starting at offset 5
  // end at 9 and fit; five do not.
  return (p - ack->frame) + at + n <= ack->length - 1;
}

// Needs an ack already indexed by amJvspMakeReportIndex for this same packet. Errors of
// amJvspCheckAcknowledge are passed on unchanged. The pointers in out refer to the packet's and
// the ack's own frames, so both must outlive it. A need of 0 always passes the last test, since
// the status byte itself was found before the checksum.
int findReport(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code, int need, Report* out) {
  int index = 0;
  int offset = 0;
  int result = amJvspCheckAcknowledge(packet, ack, code, &index, &offset);
  if (result != AM_JVS_OK) return result;
  out->request = packet->frame + packet->commandOffsets[index];
  out->data = ack->frame + offset + 1;
  if (!inFrame(ack, out->data, 0, need)) return AM_JVS_ERR_NO_RESOURCE;
  return AM_JVS_OK;
}

int statusOnly(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code) {
  Report r;
  return findReport(packet, ack, code, 0, &r);
}

// out is written only on success.
int oneByte(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code, u8* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  Report r;
  int result = findReport(packet, ack, code, 1, &r);
  if (result == AM_JVS_OK) *out = r.data[0];
  return result;
}

// Two bytes of channel (or slot - 1) `item` of a report of pairs; out-of-range
// items give outOfRange.
int pairOf(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code, int item, u8* out,
           int outOfRange) {
  // The report is looked up before the item is checked, so a missing command or a failed report is
  // returned ahead of outOfRange.
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  Report r;
  int result = findReport(packet, ack, code, 0, &r);
  if (result != AM_JVS_OK) return result;
  // The limit is the count that was sent in the request, as the pairs carry no count of their own.
  // Item 2 is read from data bytes 4 and 5.
  if (item < 0 || item >= r.request[1]) return outOfRange;
  const int at = 2 * item;
  if (!inFrame(ack, r.data, at, 2)) return AM_JVS_ERR_NO_RESOURCE;
  out[0] = r.data[at];
  out[1] = r.data[at + 1];
  return AM_JVS_OK;
}

// The zero-terminated bytes after the report status, with their zero, into
// out (256 bytes); -2 when no zero comes before the checksum.
int zeroEnded(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code, const u8** text,
              int* length) {
  Report r;
  int result = findReport(packet, ack, code, 0, &r);
  if (result != AM_JVS_OK) return result;
  // Nothing is copied here: text is set to point into the ack's frame, and length includes the
  // zero, so an empty text has length 1.
  const u8* end = ack->frame + (ack->length - 1);
  for (const u8* p = r.data; p < end; ++p) {
    if (*p == 0) {
      *text = r.data;
      *length = static_cast<int>(p - r.data) + 1;
      return AM_JVS_OK;
    }
  }
  return AM_JVS_ERR_NO_RESOURCE;
}

}  // namespace

// --- builders

int amJvspReqReset(AM_JVSP_PACKET* packet) { return add(packet, {0xF0, 0xD9}); }
// The fixed-size builders list the code and its arguments and return amJvspAddCommand's result. A
// refused command leaves the packet unchanged, so the commands added before it can still be sent.
int amJvspReqAddressSet(AM_JVSP_PACKET* packet, u8 address) { return add(packet, {0xF1, address}); }
int amJvspReqIoId(AM_JVSP_PACKET* packet) { return add(packet, {0x10}); }
int amJvspReqCommandRevision(AM_JVSP_PACKET* packet) { return add(packet, {0x11}); }
int amJvspReqJvRevision(AM_JVSP_PACKET* packet) { return add(packet, {0x12}); }
int amJvspReqTransVersion(AM_JVSP_PACKET* packet) { return add(packet, {0x13}); }
int amJvspReqNodeFunctionInfo(AM_JVSP_PACKET* packet) { return add(packet, {0x14}); }

int amJvspReqMainId(AM_JVSP_PACKET* packet, const char* text) {
  if (packet == nullptr || text == nullptr) return AM_JVS_ERR_ARGUMENT;
  u8 bytes[AM_JVS_FRAME_SIZE];
  // Two places are kept free for the code and the ending zero. If the byte at n is not zero, the
  // text is longer than that and is refused rather than cut.
  size_t n = strnlen(text, sizeof bytes - 2);
  if (text[n] != '\0') return AM_JVS_ERR_TOO_LONG;
  bytes[0] = 0x15;
  std::memcpy(bytes + 1, text, n + 1);
  // n + 2 counts the code and the zero: "AB" becomes 15 41 42 00, four bytes. amJvspAddCommand may
  // still refuse it when the frame has too little room left.
  return amJvspAddCommand(packet, bytes, static_cast<int>(n + 2));
}

// Both arguments are read back from the request by amJvspAckSwInput to find a player's bytes, so
// they fix the layout of the report.
int amJvspReqSwInput(AM_JVSP_PACKET* packet, u8 players, u8 bytesPerPlayer) {
  return add(packet, {0x20, players, bytesPerPlayer});
}
// The count given here, as in the analog and rotary requests, is the range that the matching
// reader checks its slot or channel against.
int amJvspReqCoinInput(AM_JVSP_PACKET* packet, u8 slots) { return add(packet, {0x21, slots}); }
int amJvspReqAnalogInput(AM_JVSP_PACKET* packet, u8 channels) { return add(packet, {0x22, channels}); }
int amJvspReqRotaryInput(AM_JVSP_PACKET* packet, u8 channels) { return add(packet, {0x23, channels}); }
int amJvspReqKeyCodeInput(AM_JVSP_PACKET* packet) { return add(packet, {0x24}); }
int amJvspReqDispPosInput(AM_JVSP_PACKET* packet, u8 channel) { return add(packet, {0x25, channel}); }
int amJvspReqGeneralSwInput(AM_JVSP_PACKET* packet, u8 bytes) { return add(packet, {0x26, bytes}); }
int amJvspReqPayoutBalance(AM_JVSP_PACKET* packet, u8 slot) { return add(packet, {0x2E, slot}); }
int amJvspReqCoinDecrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount) {
  return addAmount(packet, 0x30, slot, amount);
}
int amJvspReqPayoutIncrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount) {
  return addAmount(packet, 0x31, slot, amount);
}
int amJvspReqGeneralOutput1(AM_JVSP_PACKET* packet, u8 count, const u8* data) {
  return addCounted(packet, 0x32, count, 1, data);
}
int amJvspReqAnalogOutput(AM_JVSP_PACKET* packet, u8 channels, const u8* data) {
  return addCounted(packet, 0x33, channels, 2, data);
}
int amJvspReqCharacterOutput(AM_JVSP_PACKET* packet, u8 count, const u8* data) {
  return addCounted(packet, 0x34, count, 1, data);
}
int amJvspReqCoinIncrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount) {
  return addAmount(packet, 0x35, slot, amount);
}
int amJvspReqPayoutDecrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount) {
  return addAmount(packet, 0x36, slot, amount);
}
int amJvspReqGeneralOutput2(AM_JVSP_PACKET* packet, u8 a, u8 b) { return add(packet, {0x37, a, b}); }
int amJvspReqGeneralOutput3(AM_JVSP_PACKET* packet, u8 a, u8 b) { return add(packet, {0x38, a, b}); }

// bytes includes the command code as its first byte, and the length must match what that code's
// rule expects. If the rule leaves the report to a handler, one must be installed with
// amJvspAckSetMakerUnique before the reply is indexed.
int amJvspReqMakerUnique(AM_JVSP_PACKET* packet, const u8* bytes, int length) {
  if (packet == nullptr || bytes == nullptr || length < 1) return AM_JVS_ERR_ARGUMENT;
  return amJvspAddCommand(packet, bytes, length);
}

// Asks for the four items that amJvspAckNodeInfo reads from a single reply. On a failure the
// commands already added stay in the packet, so the caller should clear it before starting again.
int amJvspReqNodeInfo(AM_JVSP_PACKET* packet) {
  for (auto build : {amJvspReqCommandRevision, amJvspReqJvRevision, amJvspReqTransVersion,
                     amJvspReqNodeFunctionInfo}) {
    int result = build(packet);
    if (result != AM_JVS_OK) return result;
  }
  return AM_JVS_OK;
}

// Turns a node's function list, as filled by amJvspAckNodeFunctionInfo, into the matching input
// requests. A function that is absent or has a zero count is skipped, so a node without these
// inputs leaves the packet unchanged and still gives AM_JVS_OK. After the first refused command no
// more are added, but the earlier ones remain.
int amJvspReqNodeInput(AM_JVSP_PACKET* packet, const AM_JVSP_FUNCTION_INFO* info) {
  if (packet == nullptr || info == nullptr) return AM_JVS_ERR_ARGUMENT;
  int result = AM_JVS_OK;
  if (info->sw.present && info->sw.players != 0 && info->sw.switches != 0) {
    // Switches are rounded up to whole bytes: 8 need 1 byte and 13 need (13 + 7) / 8 = 2.
    result = amJvspReqSwInput(packet, info->sw.players, static_cast<u8>((info->sw.switches + 7) / 8));
  }
  if (result == AM_JVS_OK && info->coin.present && info->coin.slots != 0) {
    result = amJvspReqCoinInput(packet, info->coin.slots);
  }
  if (result == AM_JVS_OK && info->analog.present && info->analog.channels != 0) {
    result = amJvspReqAnalogInput(packet, info->analog.channels);
  }
  if (result == AM_JVS_OK && info->rotary.present && info->rotary.channels != 0) {
    result = amJvspReqRotaryInput(packet, info->rotary.channels);
  }
  if (result == AM_JVS_OK && info->keyCode.present) result = amJvspReqKeyCodeInput(packet);
  return result;
}

// --- readers

// The readers whose report is its status byte alone.
#define AM_JVSP_STATUS_READERS(X) \
  X(AddressSet, 0xF1) \
  X(MainId, 0x15) \
  X(CoinDecrement, 0x30) \
  X(PayoutIncrement, 0x31) \
  X(GeneralOutput1, 0x32) \
  X(AnalogOutput, 0x33) \
  X(CharacterOutput, 0x34) \
  X(CoinIncrement, 0x35) \
  X(PayoutDecrement, 0x36) \
  X(GeneralOutput2, 0x37) \
  X(GeneralOutput3, 0x38)

// Each pair in the list becomes one function, for example X(MainId, 0x15) defines amJvspAckMainId.
// A new status-only command needs just a line in the list, besides its declaration.
#define AM_JVSP_STATUS_READER(name, code)                                     \
  int amJvspAck##name(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack) { \
    return statusOnly(packet, ack, code);                                    \
  }
AM_JVSP_STATUS_READERS(AM_JVSP_STATUS_READER)
#undef AM_JVSP_STATUS_READER

int amJvspAckIoId(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, char* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  const u8* text = nullptr;
  int length = 0;
  int result = zeroEnded(packet, ack, 0x10, &text, &length);
  // The zero is copied too, so out is a complete C string. No size is passed, so the caller's
  // buffer must hold the longest text a reply frame can carry.
  if (result == AM_JVS_OK) std::memcpy(out, text, length);
  return result;
}

int amJvspAckCommandRevision(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out) {
  return oneByte(packet, ack, 0x11, out);
}
int amJvspAckJvRevision(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out) {
  return oneByte(packet, ack, 0x12, out);
}
int amJvspAckTransVersion(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out) {
  return oneByte(packet, ack, 0x13, out);
}

int amJvspAckNodeFunctionInfo(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack,
                              AM_JVSP_FUNCTION_INFO* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  // Cleared before the lookup, so functions the node does not list read as absent, and a failed
  // lookup leaves no old values behind.
  std::memset(out, 0, sizeof *out);
  Report r;
  int result = findReport(packet, ack, 0x14, 0, &r);
  if (result != AM_JVS_OK) return result;
  const u8* end = ack->frame + (ack->length - 1);
  // The list is made of 4-byte entries, a function code and three argument bytes, ended by a zero
  // code. The entry 01 02 0D 00 sets sw to present with 2 and 13. Argument bytes a function does
  // not use are skipped, and a repeated code replaces the earlier entry.
  for (const u8* p = r.data; p < end && *p != 0; p += 4) {
    // An entry that would run into the checksum is refused before its arguments are read.
    if (p + 4 > end) return AM_JVS_ERR_NO_RESOURCE;
    const u8 a = p[1], b = p[2], c = p[3];
    switch (p[0]) {
      case 0x01: out->sw = {1, a, b}; break;
      case 0x02: out->coin = {1, a}; break;
      case 0x03: out->analog = {1, a, b}; break;
      case 0x04: out->rotary = {1, a}; break;
      case 0x05: out->keyCode = {1}; break;
      case 0x06: out->screenPosition = {1, a, b, c}; break;
      case 0x07: out->generalSw = {1, a, b}; break;
      case 0x10: out->card = {1, a}; break;
      case 0x11: out->medalHopper = {1, a}; break;
      case 0x12: out->generalOutput = {1, a}; break;
      case 0x13: out->analogOutput = {1, a}; break;
      case 0x14: out->characterOutput = {1, a, b, c}; break;
      case 0x15: out->backup = {1}; break;
      // An unknown function code fails the whole call, though entries read before it stay in out.
      default: return AM_JVS_ERR_NO_RESOURCE;
    }
  }
  return AM_JVS_OK;
}

int amJvspAckSwInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 player, u8 size,
                     u8* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  // Done before the lookup, so out holds zeros on failure, and any bytes beyond what the report
  // has per player stay zero.
  if (size > 0) std::memset(out, 0, size);
  Report r;
  int result = findReport(packet, ack, 0x20, 1, &r);
  if (result != AM_JVS_OK) return result;
  // The first data byte belongs to no single player; 0xFF is the value that selects it.
  if (player == 0xFF) {
    if (size < 1) return AM_JVS_ERR_ARGUMENT;
    out[0] = r.data[0];
    return AM_JVS_OK;
  }
  const int players = r.request[1];
  const int bytes = r.request[2];
  if (player >= players) return AM_JVS_ERR_ARGUMENT;
  const int n = size < bytes ? size : bytes;
  // Skips the shared first byte and the players before this one: player 1 with 2 bytes each starts
  // at 1 + 1 * 2 = 3. A smaller size reads just the start of the player's bytes.
  const int at = 1 + player * bytes;
  if (!inFrame(ack, r.data, at, n)) return AM_JVS_ERR_NO_RESOURCE;
  std::memcpy(out, r.data + at, n);
  return AM_JVS_OK;
}

int amJvspAckCoinInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 slot, u8* out) {
  // Slots count from 1 and items from 0: slot 2 reads item 1, data bytes 2 and 3. Slot 0 becomes
  // item -1 and is refused as out of range.
  return pairOf(packet, ack, 0x21, slot - 1, out, AM_JVS_ERR_ARGUMENT);
}
int amJvspAckAnalogInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 channel,
                         u8* out) {
  return pairOf(packet, ack, 0x22, channel, out, AM_JVS_ERR_ARGUMENT);
}
int amJvspAckRotaryInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 channel,
                         u8* out) {
  // A channel out of range gives AM_JVS_ERR_NO_RESOURCE here, while the coin and analog readers
  // give AM_JVS_ERR_ARGUMENT.
  return pairOf(packet, ack, 0x23, channel, out, AM_JVS_ERR_NO_RESOURCE);
}

int amJvspAckKeyCodeInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out) {
  return oneByte(packet, ack, 0x24, out);
}

// Copies the four data bytes in the order received, so out needs room for 4.
int amJvspAckDispPosInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  Report r;
  int result = findReport(packet, ack, 0x25, 4, &r);
  if (result == AM_JVS_OK) std::memcpy(out, r.data, 4);
  return result;
}

int amJvspAckGeneralSwInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 size,
                            u8* out) {
  if (out == nullptr) return AM_JVS_ERR_ARGUMENT;
  if (size > 0) std::memset(out, 0, size);
  Report r;
  int result = findReport(packet, ack, 0x26, 0, &r);
  if (result != AM_JVS_OK) return result;
  // The report is read as one byte longer than the count in the request: a request for 2 gives up
  // to 3 bytes. A smaller size shortens the copy, and a larger one leaves zeros at the end.
  const int have = r.request[1] + 1;
  const int n = size < have ? size : have;
  if (!inFrame(ack, r.data, 0, n)) return AM_JVS_ERR_NO_RESOURCE;
  std::memcpy(out, r.data, n);
  return AM_JVS_OK;
}

int amJvspAckPayoutBalance(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* state,
                           u16* balance, u8* extra) {
  if (state == nullptr || balance == nullptr || extra == nullptr) return AM_JVS_ERR_ARGUMENT;
  Report r;
  // The four data bytes are the state, the balance with its high byte first, and the extra byte;
  // balance bytes 01 2C give 300. All three outputs keep their old values when the lookup fails.
  int result = findReport(packet, ack, 0x2E, 4, &r);
  if (result != AM_JVS_OK) return result;
  *state = r.data[0];
  *balance = static_cast<u16>(r.data[1] << 8 | r.data[2]);
  *extra = r.data[3];
  return AM_JVS_OK;
}

// Expects the reply to a packet filled by amJvspReqNodeInfo. Reading stops at the first error, so
// info may then be partly filled and should be used only on AM_JVS_OK.
int amJvspAckNodeInfo(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack,
                      AM_JVSP_NODE_INFO* info) {
  if (info == nullptr) return AM_JVS_ERR_ARGUMENT;
  int result = amJvspAckCommandRevision(packet, ack, &info->commandRevision);
  if (result == AM_JVS_OK) result = amJvspAckJvRevision(packet, ack, &info->jvsRevision);
  if (result == AM_JVS_OK) result = amJvspAckTransVersion(packet, ack, &info->transVersion);
  if (result == AM_JVS_OK) result = amJvspAckNodeFunctionInfo(packet, ack, &info->function);
  return result;
}
