/*
 * Plays the node side of a JVS chain. update() takes a request as it came over the wire, unescapes
 * and checks it, picks a node by address or chain position and hands the commands to answer(),
 * which walks them in order while report() acts on the node's state and builds the data. The reply
 * is then escaped, logged and returned. The bus's public methods lock m_mutex, which is not
 * recursive, so log(), answer() and report() run with it held and must not call a public method.
 */
#include "platform/arcade/lib/jvs_emu.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/am_jvs_local.h"

namespace {

constexpr size_t kFrameLogSize = 1024;
constexpr u8 kHostAddress = 0x00;
constexpr u8 kCommandRevision = 0x13;
constexpr u8 kJvsRevision = 0x30;
constexpr u8 kTransVersion = 0x10;
constexpr u16 kCoinCounterMax = 0x3FFF;
// A buffer that holds any reply before it is cut to the board's capacity.
constexpr int kWorkSize = 4 * AM_JVS_FRAME_SIZE;

}  // namespace

amEmuJvsNodeConfig amEmuJvsNodeConfig::standard() {
  // The values follow the member order of the struct: players, switches per player, coin slots,
  // analog channels, analog bits, output slots. All are u8, so a swapped pair would still compile.
  return {"vrride;JVS node simulator;Ver1.00;two players", 2, 16, 2, 8, 16, 8};
}

amEmuJvsNodeConfig amEmuJvsNodeConfig::unfit() {
  amEmuJvsNodeConfig config = standard();
  config.ioId = "vrride;JVS node simulator;Ver1.00;two channels";
  config.analogChannels = 2;
  return config;
}

int amEmuJvsBus::addNode(const amEmuJvsNodeConfig& config) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Node node;
  node.config = config;
  m_nodes.push_back(node);
  return static_cast<int>(m_nodes.size()) - 1;
}

void amEmuJvsBus::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nodes.clear();
  m_forcedSense = 0;
  m_lastDelay = 0;
  m_frames.clear();
}

void amEmuJvsBus::setPanel(int node, const amEmuJvsPanel& panel) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // at() throws std::out_of_range for an index that addNode() did not return or that clear() has
  // since dropped.
  m_nodes.at(node).panel = panel;
}

amEmuJvsPanel amEmuJvsBus::panel(int node) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nodes.at(node).panel;
}

amEmuJvsOutputs amEmuJvsBus::outputs(int node) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nodes.at(node).outputs;
}

u8 amEmuJvsBus::address(int node) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nodes.at(node).address;
}

std::string amEmuJvsBus::mainId(int node) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nodes.at(node).mainId;
}

void amEmuJvsBus::setFault(int node, amEmuJvsFault fault, u8 code, u32 polls) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The new fault replaces the node's previous one. The code matters to BadReportStatus alone, and
  // the polls to LateReply alone.
  Node& n = m_nodes.at(node);
  n.fault = fault;
  n.faultCode = code;
  n.faultPolls = polls;
}

void amEmuJvsBus::forceSense(int state) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_forcedSense = state;
}

std::vector<amEmuJvsFrame> amEmuJvsBus::frames() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return {m_frames.begin(), m_frames.end()};
}

void amEmuJvsBus::clearFrames() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_frames.clear();
}

void amEmuJvsBus::log(bool toNode, const u8* bytes, u32 length) {
  if (m_frames.size() == kFrameLogSize) m_frames.pop_front();
  m_frames.push_back({toNode, std::vector<u8>(bytes, bytes + length)});
}

int amEmuJvsBus::sense() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_forcedSense != 0) return m_forcedSense;
  if (m_nodes.empty()) return 2;
  // One node without an address is enough for 3. With two nodes, the line stays at 3 after the
  // first address set and drops to 1 after the second.
  for (const Node& n : m_nodes) {
    if (n.address == 0) return 3;
  }
  return 1;
}

u32 amEmuJvsBus::replyDelay() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastDelay;
}

int amEmuJvsBus::update(const u8* request, u32 length, u8* reply, u32 capacity) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Cleared before any early return, so a late reply's delay does not carry over to the next
  // transfer.
  m_lastDelay = 0;
  log(true, request, length);

  u8 frame[kWorkSize];
  const int raw = static_cast<int>(std::min<u32>(length, kWorkSize));
  std::memcpy(frame, request, raw);
  // The length byte counts what follows it, checksum included. The shortest accepted frame has n =
  // 5: sync, address, length 2, one command byte, checksum; its body is then n - 4 = 1 byte.
  const int n = amJvsUnescape(frame, raw);
  // A garbled frame goes unanswered, as on a real bus.
  if (n < 5 || frame[0] != AM_JVS_SYNC || frame[2] != n - 3 ||
      amJvsChecksum(frame, n - 1) != frame[n - 1]) {
    return -1;
  }
  const u8* body = frame + 3;
  const int bodyLength = n - 4;

  Node* target = nullptr;
  if (frame[1] == AM_JVS_BROADCAST) {
    if (body[0] == 0xF0) {  // reset: every address is gone; nobody answers
      for (Node& node : m_nodes) node.address = 0;
      return -1;
    }
    if (body[0] == 0xF1) {  // the furthest node without an address takes it
      // This just picks the node; report() stores the address. A NoAddress node stays at 0 and is
      // picked again each time, so nodes nearer the board never get their turn.
      for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
        if (it->address == 0) {
          target = &*it;
          break;
        }
      }
    }
  } else {
    for (Node& node : m_nodes) {
      // Address 0 means unassigned, so a frame sent to 0 must not select a node that is still
      // waiting for its address.
      if (node.address != 0 && node.address == frame[1]) target = &node;
    }
  }
  // Returning before answer() means a DropReply node does not run the commands either: its outputs
  // and coin counters stay as they were.
  if (target == nullptr || target->fault == amEmuJvsFault::DropReply) return -1;

  u8 out[kWorkSize];
  int replyLength = answer(*target, body, bodyLength, out, kWorkSize);
  if (target->fault == amEmuJvsFault::LateReply) m_lastDelay = target->faultPolls;

  u8 wire[2 * kWorkSize];
  int wireLength = amJvsEscape(out, replyLength, wire, sizeof wire);
  wireLength = std::min<int>(wireLength, static_cast<int>(capacity));
  std::memcpy(reply, wire, wireLength);
  log(false, wire, wireLength);
  return wireLength;
}

int amEmuJvsBus::answer(Node& node, const u8* body, int length, u8* out, int capacity) {
  // Sync, host address, length, status; the reports; the checksum.
  out[0] = AM_JVS_SYNC;
  out[1] = kHostAddress;
  out[3] = 1;
  int at = 4;
  // Room for the checksum, and a length byte that still fits.
  const int end = std::min(capacity - 1, 255);
  for (int i = 0; i < length;) {
    const int commandLength = amJvsRequestLength(body + i, length - i);
    // An incomplete command never reaches report(), which reads argument bytes without checking
    // the length itself.
    const int n = commandLength < 0 ? -1 : report(node, body + i, out + at, end - at);
    if (n < 0) {
      // Reports gathered before this command stay in the reply.
      out[3] = 2;  // unknown or incomplete command: the rest is not run
      break;
    }
    at += n;
    i += commandLength;
  }
  if (node.fault == amEmuJvsFault::BadStatus) out[3] = 2;
  // Of the bytes so far, sync, address and length are not counted, but the coming checksum is: at
  // - 3 + 1. A single one-byte report gives at = 5 and length 3.
  out[2] = static_cast<u8>(at - 2);
  out[at] = amJvsChecksum(out, at);
  if (node.fault == amEmuJvsFault::BadChecksum) ++out[at];
  return at + 1;
}

int amEmuJvsBus::report(Node& node, const u8* command, u8* out, int capacity) {
  const u8 code = command[0];
  const amJvsCommandRule& rule = amJvsRuleOf(code);
  const amEmuJvsNodeConfig& config = node.config;
  amEmuJvsPanel& panel = node.panel;

  u8 buffer[kWorkSize];
  int n = 1;
  buffer[0] = 1;
  // Counts come from the request, up to 255 × 255 switch bytes for 0x20, so bytes past the
  // buffer's end are dropped.
  auto put = [&](u8 b) {
    if (n < kWorkSize) buffer[n++] = b;
  };
  auto put16 = [&](u16 v) {
    put(static_cast<u8>(v >> 8));
    put(static_cast<u8>(v));
  };
  // Every command reaching here is complete, so its argument bytes exist.
  const u8 a1 = rule.requestBase >= 2 || rule.request != amJvsLen::Fixed ? command[1] : 0;

  switch (code) {
    case 0xF1:
      if (node.fault != amEmuJvsFault::NoAddress) node.address = a1;
      break;
    case 0x10:
      for (char c : config.ioId) put(static_cast<u8>(c));
      put(0);
      break;
    case 0x11: put(kCommandRevision); break;
    case 0x12: put(kJvsRevision); break;
    case 0x13: put(kTransVersion); break;
    case 0x14:
      // Each feature is a code and three parameters, left out when its count is 0; a zero byte
      // ends the list. The standard node reports 1 + 4 × 4 + 1 = 18 bytes.
      if (config.players != 0) {
        for (u8 b : {u8{0x01}, config.players, config.switchesPerPlayer, u8{0}}) put(b);
      }
      if (config.coinSlots != 0) {
        for (u8 b : {u8{0x02}, config.coinSlots, u8{0}, u8{0}}) put(b);
      }
      if (config.analogChannels != 0) {
        for (u8 b : {u8{0x03}, config.analogChannels, config.analogBits, u8{0}}) put(b);
      }
      if (config.outputSlots != 0) {
        for (u8 b : {u8{0x12}, config.outputSlots, u8{0}, u8{0}}) put(b);
      }
      put(0);
      break;
    case 0x15:
      // Copies up to the first zero byte, so the command must contain one.
      node.mainId = reinterpret_cast<const char*>(command + 1);
      put(0);
      break;
    case 0x20:
      put(panel.system);
      // Players and bytes beyond the panel read as 0, which keeps the report at the length the
      // host asked for.
      for (int p = 0; p < a1; ++p) {
        for (int b = 0; b < command[2]; ++b) put(p < 2 && b < 4 ? panel.player[p][b] : 0);
      }
      break;
    case 0x21:
      for (int s = 0; s < a1; ++s) {
        // The condition takes the top two bits: condition 1 with counter 5 gives 0x4005, sent as
        // 0x40, 0x05.
        put16(s < 2 ? static_cast<u16>((panel.coinCondition[s] & 3) << 14 |
                                       (panel.coinCounter[s] & kCoinCounterMax))
                    : 0);
      }
      break;
    case 0x22:
      for (int c = 0; c < a1; ++c) put16(c < 8 ? panel.analog[c] : 0);
      break;
    case 0x23:
      for (int c = 0; c < a1; ++c) put16(0);
      break;
    case 0x24: put(0); break;
    case 0x25:
    case 0x2E:
      for (int i = 0; i < 4; ++i) put(0);
      break;
    case 0x26:
      for (int i = 0; i <= a1; ++i) put(0);
      break;
    case 0x30:
    case 0x35:
      // Slots count from 1. Both directions saturate: 3 less 5 gives 0, and 0x3FFE plus 5 gives
      // 0x3FFF. Another slot number changes nothing but still reports status 1.
      if (a1 >= 1 && a1 <= 2) {
        const u16 amount = static_cast<u16>(command[2] << 8 | command[3]);
        u16& counter = panel.coinCounter[a1 - 1];
        counter = code == 0x30 ? static_cast<u16>(counter > amount ? counter - amount : 0)
                               : static_cast<u16>(std::min<int>(counter + amount, kCoinCounterMax));
      }
      break;
    case 0x32:
      // Capped at the 32 latched bytes, which also bounds the copy below. Bytes past the new count
      // keep their earlier values.
      node.outputs.general1Count = std::min<u8>(a1, sizeof node.outputs.general1);
      std::memcpy(node.outputs.general1, command + 2, node.outputs.general1Count);
      ++node.outputs.writes;
      break;
    case 0x37:
    case 0x38: {
      u8* latch = code == 0x37 ? node.outputs.general2 : node.outputs.general3;
      latch[0] = command[1];
      latch[1] = command[2];
      ++node.outputs.writes;
      break;
    }
    // Acknowledged with the status byte alone; neither the latches nor the write count change.
    case 0x31:
    case 0x33:
    case 0x34:
    case 0x36:
      break;
    default:
      return -1;
  }

  // Applied after the switch, so the command has already taken effect whatever the report then
  // says.
  if (rule.walk == amJvsWalk::Fixed) {
    if (node.fault == amEmuJvsFault::BadReportStatus && node.faultCode == code) {
      buffer[0] = 2;
      n = 1;
    } else if (node.fault == amEmuJvsFault::EscapeHeavy) {
      // Starts at 1 to keep the status byte: a three-byte report becomes 0x01, 0xE0, 0xD0.
      for (int i = 1; i < n; ++i) buffer[i] = i % 2 != 0 ? AM_JVS_SYNC : AM_JVS_ESCAPE;
    }
  }
  if (n > capacity) return -1;
  std::memcpy(out, buffer, n);
  return n;
}
