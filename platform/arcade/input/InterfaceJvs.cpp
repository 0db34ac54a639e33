/*
 * Exchanges one request and one reply per frame with each JVS I/O node and turns the replies into
 * button words and analog values for the player ports. executeAck collects the replies, decodes
 * them into nodeList, refreshes the credits and ports, and builds the next packets; executeReq
 * appends queued outputs and sends. The manager's three arrays share one index, and an address of
 * 0 marks an unused entry. A reply is decoded against the packet that asked for it, so a packet
 * may be rebuilt only after its reply has been handled. The port layer starts the manager if
 * needed and then stops only what it started.
 */
#include "platform/arcade/input/InterfaceJvs.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "platform/arcade/input/ButtonWords.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_dipsw.h"
#include "platform/arcade/lib/am_lib.h"

namespace {

// Start-up and frame waits go through the library clock, so tests can run
// them on a manual clock.
void sleepMs(u32 ms) { amClockGet()->wait(ms * 1000, false); }

// Tries for each of the two start-up questions. One try sleeps up to 17 + 1000 + 20 * 100 = 3017
// ms, so a silent node can hold start-up for about 30 s per question.
constexpr int kAttempts = 10;
constexpr int kReadsPerAttempt = 20;
// Counted from the moment of sending, not from the start of the wait: if the frame's work already
// took longer, a reply that is not ready gets one read and is given up.
constexpr s32 kAckWaitUs = 15000;
// Compared with >, so the 101st error is the one that trips it.
constexpr u32 kErrorLimit = 100;
constexpr u32 kPollPauseUs = 50;

using Mgr = _sInterfaceJvsManager;

// Sends one packet and reads its acknowledgement as the start-up does: 17 ms,
// send, 1 s, then reads with 100 ms after each while they fail.
int startupExchange(AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack) {
  sleepMs(17);
  if (amJvsSendRequest(packet) != 0) return -1;
  sleepMs(1000);
  int result = -1;
  for (int read = 0; read < kReadsPerAttempt; ++read) {
    // A result of 0 or more ends the reads, but the callers take only 0 as success; a positive one
    // costs them the attempt.
    result = amJvsRecvAcknowledge(packet, ack);
    sleepMs(100);
    if (result >= 0) break;
  }
  return result;
}

// Copies a node's reported features into its entry, cut to what the entry's arrays and the later
// loops can hold; nodeInfo keeps the figures as reported.
void copyFeatures(JvsNodeEntry& e, const AM_JVSP_FUNCTION_INFO& f) {
  e.sw.present = f.sw.present != 0;
  e.sw.players = std::min<u8>(f.sw.players, 2);
  // The switch count stays as reported while the byte count is rounded up and limited: 13 switches
  // need (13 + 7) / 8 = 2 bytes, 40 would need 5 and get 4.
  e.sw.switches = f.sw.switches;
  // The record holds four bytes per player; more are not asked for.
  e.sw.bytesPerPlayer = static_cast<u8>(std::min((f.sw.switches + 7) / 8, 4));
  e.coin.present = f.coin.present != 0 || f.coin.slots != 0;
  e.coin.slots = std::min<u8>(f.coin.slots, 2);  // credit accounting has two coin words
  e.analog.present = f.analog.present != 0;
  e.analog.channels = std::min<u8>(f.analog.channels, 8);
  e.rotary = {f.rotary.present != 0, f.rotary.channels};
  e.keyCode = f.keyCode.present != 0;
  e.screenPosition = {f.screenPosition.present != 0, f.screenPosition.channels};
  // Two bytes joined into one count: upper 1 and lower 4 give 260.
  e.generalSw = {f.generalSw.present != 0, static_cast<u16>(f.generalSw.upper * 256 + f.generalSw.lower)};
  e.medalHopper = {f.medalHopper.present != 0, f.medalHopper.channels};
  e.generalOutput = {f.generalOutput.present != 0, f.generalOutput.slots};
  e.analogOutput = {f.analogOutput.present != 0, f.analogOutput.channels};
  e.characterOutput = {f.characterOutput.present != 0, f.characterOutput.width,
                       f.characterOutput.lines, f.characterOutput.code};
  // The three use flags are fixed here from the manager's switches, so a switch changed later has
  // no effect on this entry until the features are copied again.
  e.useSwInput = e.sw.present && Mgr::_isUseSwInput;
  e.useAnalogInput = e.analog.present && Mgr::_isUseAnalogInput;
  e.useGeneralOutput = e.generalOutput.present && Mgr::_isUseGeneralOutput;
}

}  // namespace

JvsNodeEntry Mgr::nodeList[kEntries];
JvsNodeInfo Mgr::nodeInfo[kEntries];
JvsNode Mgr::nodes[kEntries];
int Mgr::_nDetectNodes = 0;
// Primary and secondary hold node addresses, not indexes into nodeList.
u8 Mgr::JvsNodePrimary = kNoNode;
u8 Mgr::JvsNodeSecondary = kNoNode;
bool Mgr::_bUseCredit = false;
bool Mgr::_isUseSwInput = true;
bool Mgr::_isUseAnalogInput = true;
bool Mgr::_isUseGeneralOutput = true;
bool Mgr::_bJvsInit = false;
// Set when JVS was already running before initializeHardware; terminateHardware then leaves it
// running for its owner.
bool Mgr::_bJvsInitOther = false;
bool Mgr::_bAmLibInit = false;
bool Mgr::_bBaseBDAvailable = false;
u8 Mgr::_nPushswData = 0;
// True from executeReq until executeAck: a round of requests has been sent and its replies are not
// yet collected.
bool Mgr::bJvsExecute = false;
bool Mgr::_bDriverEntry = false;
// Not reset by clear, so the DIP switch start is tried once per run of the program.
bool Mgr::_bDipswInitTried = false;
// One credit event kept across frames until a packet takes it: element 0 is the kind, with 0 for
// empty, and 1 to 3 are its arguments.
int Mgr::executeUpdateCreditEvent[4] = {};

void Mgr::initialize() {
  clear();
  initializeHardware();
}

// Forgets state without touching the hardware. It also wipes the flags terminateHardware decides
// by, so it has to come after that call when shutting down. The use switches and _bUseCredit
// survive, which lets them be set before initialize.
void Mgr::clear() {
  std::memset(nodeList, 0, sizeof nodeList);
  std::memset(nodeInfo, 0, sizeof nodeInfo);
  std::memset(nodes, 0, sizeof nodes);
  _nDetectNodes = 0;
  _bBaseBDAvailable = false;
  _bAmLibInit = false;
  _bJvsInit = false;
  _nPushswData = 0;
  JvsNodePrimary = kNoNode;
  JvsNodeSecondary = kNoNode;
  bJvsExecute = false;
  std::memset(executeUpdateCreditEvent, 0, sizeof executeUpdateCreditEvent);
}

void Mgr::initializeHardware() {
  JvsNodePrimary = kNoNode;
  JvsNodeSecondary = kNoNode;
  if (amJvsCheckInit()) {
    _bJvsInitOther = true;
    _bJvsInit = true;
  } else {
    _bAmLibInit = false;
    _bJvsInit = amJvsInit() == 0;
    // The whole library is started only when JVS did not come up by itself; JVS then gets a second
    // try below, once the base board is known to be there.
    if (!amJvsCheckInit()) _bAmLibInit = amLibInit(nullptr) == 0;
  }
  _bBaseBDAvailable = amLibIsBasebdAvailable() != 0;
  // Without a base board no address is assigned, so the per-frame loops skip every entry.
  if (!_bBaseBDAvailable) return;
  if (!_bJvsInit) {
    _bJvsInit = amJvsInit() == 0;
    if (!_bJvsInit) return;
  }
  // The driver entry under the back-end's root: the emulated back-end keeps
  // it inside its own folder, so no host file is looked at.
  _bDriverEntry = access(amBackendPath("/proc/tfb").c_str(), R_OK) == 0;
  // A negative result, an error, counts as no nodes.
  _nDetectNodes = std::max(0, amJvsGetNodes());
  ov::_sDebug::putConsole(" %d JVS node(s) found.", _nDetectNodes);
  // Addresses run downwards: with two nodes, i = 0 gives 2, i = 1 gives 1 and i = 2 gives 0, which
  // leaves that entry unused.
  for (int i = 0; i < kEntries; ++i) nodeList[i].address = std::max(0, _nDetectNodes - i);

  for (int i = 0; i < kEntries; ++i) {
    JvsNodeEntry& e = nodeList[i];
    if (e.address == 0) continue;
    const u8 address = static_cast<u8>(e.address);
    JvsNode& n = nodes[i];
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      amJvspClearPacket(&n.packet, address);
      amJvspReqIoId(&n.packet);
      if (startupExchange(&n.packet, &n.ack) != 0) continue;
      char id[256] = {};
      if (amJvspAckIoId(&n.packet, &n.ack, id) == 0) {
        // Copies a fixed size out of the zero-filled buffer and then forces the last byte to 0, so
        // a long identity is cut but still terminated.
        std::memcpy(e.identity, id, sizeof e.identity);
        e.identity[sizeof e.identity - 1] = 0;
        std::memcpy(nodeInfo[i].ioId, e.identity, sizeof e.identity);
        ov::_sDebug::putConsole(" I/O Board '%s'", e.identity);
        break;
      }
    }
    // Asked even if the identity never arrived. After ten failures the entry keeps its address but
    // no features, and buildRequests then adds no input questions to its packets.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      amJvspClearPacket(&n.packet, address);
      amJvspReqNodeInfo(&n.packet);
      if (startupExchange(&n.packet, &n.ack) != 0) continue;
      if (amJvspAckNodeInfo(&n.packet, &n.ack, &nodeInfo[i]) == 0) {
        copyFeatures(e, nodeInfo[i].function);
        break;
      }
    }
  }

  if (_nDetectNodes == 1) {
    JvsNodePrimary = 1;
    if (_bUseCredit) amCreditSetDistribution(0x20, 0);
  } else if (_nDetectNodes >= 2) {
    // The highest address is the primary and the one below it the secondary: three nodes give 3
    // and 2. The limit is applied before narrowing to u8, where 300 would otherwise turn into 44.
    JvsNodePrimary = static_cast<u8>(std::min(_nDetectNodes, 0xFE));
    JvsNodeSecondary = static_cast<u8>(JvsNodePrimary - 1);
    if (_bUseCredit) amCreditSetDistribution(0x10, 0x11);
  }
}

// Takes an index, not an address. An unused entry is still returned, so callers check its address
// as well as for null.
JvsNodeEntry* Mgr::getNodeInfo(NODE_NUMBER entry) {
  return entry >= 0 && entry < kEntries ? &nodeList[entry] : nullptr;
}

// Stores one output write in the slot of the node with this address. The slot stays taken until
// readReply sees a good acknowledgement, and until then further writes get -1. For kind 1 length
// is the byte count and must fit the data array, which setGeneralOutput checks; kinds 2 and 3
// carry their first argument in it.
int Mgr::queueOutput(NODE_NUMBER address, int kind, u8 length, const u8* data) {
  // Unused entries have address 0, so a search for 0 would match one of them.
  if (address <= 0) return -1;
  for (int i = 0; i < kEntries; ++i) {
    if (nodeList[i].address != address) continue;
    JvsNode& n = nodes[i];
    if (n.output.pending) return -1;
    n.output.kind = kind;
    n.output.length = length;
    std::memset(n.output.data, 0, sizeof n.output.data);
    if (kind == 1) std::memcpy(n.output.data, data, length);
    else n.output.data[0] = data[0];
    n.output.pending = 1;
    return 0;
  }
  return -1;
}

int Mgr::setGeneralOutput(NODE_NUMBER address, unsigned char len, const unsigned char* data) {
  // The queue holds three data bytes; a longer write is refused whole.
  if (data == nullptr || len > 3) return -1;
  return queueOutput(address, 1, len, data);
}

// Here a travels in the length field and b in the first data byte; executeReq hands both back in
// that order.
int Mgr::setGeneralOutput2(NODE_NUMBER address, unsigned char a, unsigned char b) {
  return queueOutput(address, 2, a, &b);
}

int Mgr::setGeneralOutput3(NODE_NUMBER address, unsigned char a, unsigned char b) {
  return queueOutput(address, 3, a, &b);
}

// Decodes one good reply, and must run before buildRequests clears the packet it is matched
// against. A value is stored only if its own part decodes, so after a bad part, or a frame with no
// reply, the previous value stands.
void Mgr::readReply(int i) {
  JvsNodeEntry& e = nodeList[i];
  JvsNode& n = nodes[i];
  if (e.sw.present) {
    u8 system = 0;
    // Player number 0xFF selects the system byte rather than a player's switches. The result is
    // kept because rawWord ignores the node's switches while it is negative.
    e.sw.systemResult = amJvspAckSwInput(&n.packet, &n.ack, 0xFF, 1, &system);
    if (e.sw.systemResult >= 0) e.sw.system = system;
    for (u8 p = 0; p < 2; ++p) {
      u8 bytes[4];
      if (amJvspAckSwInput(&n.packet, &n.ack, p, 4, bytes) == 0) std::memcpy(e.sw.player[p], bytes, 4);
    }
  }
  if (e.analog.present) {
    u8 pair[2];
    // Channel 0 is decoded once just for its result, which updatePorts tests before it uses any
    // channel.
    e.analog.result = amJvspAckAnalogInput(&n.packet, &n.ack, 0, pair);
    for (u8 c = 0; c < 8; ++c) {
      if (amJvspAckAnalogInput(&n.packet, &n.ack, c, pair) == 0) {
        // High byte first: 0x12 and 0x34 give 0x1234.
        e.analog.values[c] = static_cast<u16>(pair[0] << 8 | pair[1]);
      }
    }
  }
  if (e.coin.present) {
    u8 pair[2];
    e.coin.result = amJvspAckCoinInput(&n.packet, &n.ack, e.coin.slots, pair);
    // Slots are numbered from 1 in the request and from 0 in the stored words.
    for (u8 s = 1; s <= 2; ++s) {
      if (amJvspAckCoinInput(&n.packet, &n.ack, s, pair) == 0) {
        e.coin.words[s - 1] = static_cast<u16>(pair[0] << 8 | pair[1]);
      }
    }
  }
  if (e.generalOutput.present && n.output.pending) {
    int r = -1;
    switch (n.output.kind) {
      case 1: r = amJvspAckGeneralOutput1(&n.packet, &n.ack); break;
      case 2: r = amJvspAckGeneralOutput2(&n.packet, &n.ack); break;
      case 3: r = amJvspAckGeneralOutput3(&n.packet, &n.ack); break;
      default: break;
    }
    // A write whose reply was not good goes out again with the next request.
    if (r == 0) n.output.pending = 0;
  }
}

// For each node it waits for the reply, settles the error counters, decodes and updates the
// credits; only when all nodes are done does it build the next packets. Call it once per frame,
// before executeReq.
void Mgr::executeAck() {
  bJvsExecute = false;
  for (int i = 0; i < kEntries; ++i) {
    JvsNodeEntry& e = nodeList[i];
    JvsNode& n = nodes[i];
    if (e.address == 0) continue;
    // Only a reply read in this frame counts: after a failed send the last
    // result is an old one, and the rebuilt packet no longer matches its
    // reply.
    bool readNow = false;
    if (n.requestPending) {
      readNow = true;
      int result;
      for (;;) {
        result = amJvsRecvAcknowledge(&n.packet, &n.ack);
        // Only the not-yet result is polled again. Any other result, good or bad, ends the wait at
        // once.
        if (result != AM_JVS_NOT_YET) break;
        timeval now;
        amTimerGet(&now);
        if (amTimerDiffUsec(&n.sendTime, &now) >= kAckWaitUs) break;
        // A short busy pause on the library clock between polls (a manual
        // clock in tests moves on instead of spinning).
        amClockGet()->wait(kPollPauseUs, true);
      }
      if (result < 0) ++n.receiveErrors;
      if (result == AM_JVS_NOT_YET) {
        timeval now;
        amTimerGet(&now);
        const s32 us = amTimerDiffUsec(&n.sendTime, &now);
        ov::_sDebug::putConsole("amJvsRecvAcknowledge: timeout (%d.%06d) nAddres=%d, ret=%d", us / 1000000,
                            us % 1000000, e.address, result);
      }
      n.lastResult = result;
      // Cleared after a timeout too; otherwise buildRequests and executeReq would skip this node
      // from then on.
      n.requestPending = 0;
    }
    // Once an error has been counted, this block runs every frame until a good reply resets the
    // counters.
    if (n.sendErrorsInRow != 0 || n.receiveErrors != 0 || n.sendErrorsTotal != 0) {
      AM_JVSP_ACK scratch;
      // Empties the queue of replies, keeping the newest good one. The 20 failed reads are a
      // total, not a run: three good replies in between make 23 reads.
      for (int bad = 0; bad < 20;) {
        if (amJvsRecvAcknowledge(&n.packet, &scratch) == 0) n.ack = scratch;
        else ++bad;
      }
      if (readNow && n.lastResult == 0) {
        n.receiveErrors = 0;
        n.sendErrorsInRow = 0;
        n.sendErrorsTotal = 0;
        // Brings back a count that the error limit had set to 0. The addresses in nodeList stay as
        // start-up assigned them.
        _nDetectNodes = std::max(0, amJvsGetNodes());
        n.requestPending = 0;
      } else if (n.receiveErrors > kErrorLimit) {
        // The count doubles as the message's latch: it is set to 0 right after, so the line is
        // printed once. The addresses remain, so the node is still asked each frame and can
        // recover.
        if (_nDetectNodes != 0) ov::_sDebug::putConsole("!!!! detect JVS I/O Error !!!!");
        _nDetectNodes = 0;
      }
    }
    if (readNow && n.lastResult == 0) readReply(i);
    // Works from the stored coin words, so the credits are also updated in frames that brought no
    // new reply.
    if (_bUseCredit && e.coin.result >= 0 &&
        (e.address == JvsNodePrimary || e.address == JvsNodeSecondary)) {
      const int source = e.address == JvsNodePrimary ? 1 : 2;
      u32 flags = 0;
      for (int p = 0; p < 2; ++p) {
        // Bit 0x40 of each player's first byte becomes flag bit 4 or 5; both pressed give 0x30.
        if (e.sw.player[p][0] & 0x40) flags |= 1u << (4 + p);
      }
      amCreditUpdate(source, e.coin.slots, e.coin.words, flags);
    }
  }
  // This order matters: building clears the packets, so all decoding must be finished, and the
  // credit event is then appended to a fresh packet.
  buildRequests();
  if (_bUseCredit) handleCreditEvent();
}

// Starts each idle node's packet afresh with its input questions. Anything appended earlier is
// lost, so coin decrements and outputs are added after this call.
void Mgr::buildRequests() {
  for (int i = 0; i < kEntries; ++i) {
    const JvsNodeEntry& e = nodeList[i];
    JvsNode& n = nodes[i];
    if (e.address == 0 || n.requestPending) continue;
    amJvspClearPacket(&n.packet, static_cast<u8>(e.address));
    if (e.sw.present && e.useSwInput) amJvspReqSwInput(&n.packet, 2, e.sw.bytesPerPlayer);
    if (e.analog.present && e.useAnalogInput) amJvspReqAnalogInput(&n.packet, e.analog.channels);
    if (e.coin.present) amJvspReqCoinInput(&n.packet, e.coin.slots);
  }
}

// Moves credit events into the packets until the queue is empty. An event that no packet accepts
// stays in the holding array and keeps the later ones waiting, so their order is preserved.
void Mgr::handleCreditEvent() {
  for (;;) {
    if (executeUpdateCreditEvent[0] == 0) {
      const AM_CREDIT_EVENT* ev = amCreditGetEvent();
      if (ev == nullptr) return;
      executeUpdateCreditEvent[0] = ev->kind;
      executeUpdateCreditEvent[1] = ev->a;
      executeUpdateCreditEvent[2] = ev->b;
      executeUpdateCreditEvent[3] = ev->c;
    }
    if (executeUpdateCreditEvent[0] != 1) {
      executeUpdateCreditEvent[0] = 0;  // no other kind is sent to a node
      continue;
    }
    // Argument 1 names the source with the same numbers executeAck passes to amCreditUpdate: 2 is
    // the secondary, anything else goes to the primary.
    const u8 target = executeUpdateCreditEvent[1] == 2 ? JvsNodeSecondary : JvsNodePrimary;
    for (int i = 0; i < kEntries; ++i) {
      if (nodeList[i].address == 0 || nodeList[i].address != target) continue;
      // The event is released only when the packet took the request.
      if (amJvspReqCoinDecrement(&nodes[i].packet, static_cast<u8>(executeUpdateCreditEvent[2] & 0xFF),
                                 static_cast<u16>(executeUpdateCreditEvent[3] & 0xFFFF)) == 0) {
        executeUpdateCreditEvent[0] = 0;
      }
      break;
    }
    // Not added: tried again next frame.
    if (executeUpdateCreditEvent[0] != 0) return;
  }
}

// Reads the push switches and sends the packets executeAck built. A node still waiting for its
// reply is skipped, so a repeated call does not send to it twice.
void Mgr::executeReq() {
  bJvsExecute = true;
  u8 pushsw = 0;
  if (amDipswGetData(&pushsw) != 0) {
    // A failed read counts as no switch pressed; after the one start attempt the next frame reads
    // again.
    pushsw = 0;
    if (!_bDipswInitTried) {
      _bDipswInitTried = true;
      amDipswInit();
    }
  }
  _nPushswData = pushsw;
  for (int i = 0; i < kEntries; ++i) {
    const JvsNodeEntry& e = nodeList[i];
    JvsNode& n = nodes[i];
    if (e.address == 0 || n.requestPending) continue;
    // Outputs are added at the last moment, so a write queued after executeAck still leaves in the
    // same frame. The slot stays pending until its acknowledgement is read.
    if (e.useGeneralOutput && n.output.pending) {
      switch (n.output.kind) {
        case 1: amJvspReqGeneralOutput1(&n.packet, n.output.length, n.output.data); break;
        case 2: amJvspReqGeneralOutput2(&n.packet, n.output.length, n.output.data[0]); break;
        case 3: amJvspReqGeneralOutput3(&n.packet, n.output.length, n.output.data[0]); break;
        default: break;
      }
    }
    if (amJvsSendRequest(&n.packet) == 0) {
      n.requestPending = 1;
      amTimerGet(&n.sendTime);
      // Only the run of failures ends here. The total is reset by a good reply in executeAck, so
      // sends that succeed without an answer do not clear it.
      n.sendErrorsInRow = 0;
    } else {
      ++n.sendErrorsInRow;
      ++n.sendErrorsTotal;
      if (n.sendErrorsTotal > kErrorLimit) {
        if (_nDetectNodes != 0) ov::_sDebug::putConsole("!!!! detect JVS I/O Error !!!!");
        _nDetectNodes = 0;
      }
    }
  }
}

void Mgr::terminateHardware() {
  // Collects the replies still outstanding before the link is closed.
  if (bJvsExecute) executeAck();
  if (_bBaseBDAvailable) {
    // JVS is closed before the library, each only if this class started it.
    if (amJvsCheckInit() && !_bJvsInitOther) amJvsExit();
    if (_bAmLibInit) amLibExit();
  }
  _bJvsInit = false;
  _bJvsInitOther = false;
}

void Mgr::terminate() {
  terminateHardware();
  clear();
}

// --- player ports

unsigned long _sInterfaceJvs::ulPortList[kPorts];
// Per port, the button mapping, the node entry and the player it reads; ulPortList separately says
// which record receives the result.
_sInterfaceJvs::PortBinding _sInterfaceJvs::JvsPort2Device[kPorts];
__sDevInfo _sInterfaceJvs::devList[kPorts];
// Set when initialize had to start the manager itself; without it terminate leaves the manager to
// whoever started it.
bool _sInterfaceJvs::_bSelfJvsManagerInit = false;

namespace {

// Builds the switch tables at compile time. Switch k is read from byte k / 8, highest bit first,
// and drives output bit 31 - k: k = 9 is mask 0x40 of byte 1 and sets bit 22. Kinds 1 and 2 map
// only the first 16 switches, to bits 31 to 16, which keeps them off bits 0 to 2 where rawWord
// puts the system and push switches; the rest carry 0xFFFFFFFF as a skip mark.
constexpr std::array<std::array<_sInterfaceJvs::SwMapping, 32>, 3> makeSwMapping() {
  std::array<std::array<_sInterfaceJvs::SwMapping, 32>, 3> t{};
  for (int kind = 0; kind < 3; ++kind) {
    for (int k = 0; k < 32; ++k) {
      const bool mapped = kind == 0 || k < 16;
      t[kind][k] = {mapped ? 1u << (31 - k) : 0xFFFFFFFFu, k / 8, 1u << (7 - k % 8)};
    }
  }
  return t;
}

}  // namespace

constexpr std::array<std::array<_sInterfaceJvs::SwMapping, 32>, 3> _sInterfaceJvs::JvsSwInputMapping =
    makeSwMapping();

void _sInterfaceJvs::initialize() {
  std::memset(devList, 0, sizeof devList);
  for (__sDevInfo& d : devList) {
    for (int i = 0; i < 32; ++i) {
      d.buttonMap[i] = 1u << i;
      d.analogEnable[i] = 1u << i;
      d.calibFirst[i] = 0;
      // With ends 0 and 0xFF00, a value held in the high byte alone covers the full range: 0x8000
      // becomes 0x8080 and 0xFF00 becomes 0xFFFF.
      d.calibSecond[i] = 0xFF00;
    }
    d.repeatStart = 30;
    d.repeatInterval = 4;
  }
  for (int p = 0; p < kPorts; ++p) {
    ulPortList[p] = static_cast<unsigned long>(p);
    // Even ports read player 0 and odd ports player 1 of the first entry, with mapping 1.
    JvsPort2Device[p] = {1, 0, p % 2};
  }
  if (!Mgr::_bJvsInit) {
    Mgr::clear();
    Mgr::initializeHardware();
    _bSelfJvsManagerInit = true;
  }
  // Normally executeAck builds the packets; the first round has no executeAck before it, so they
  // are built here.
  Mgr::buildRequests();
  Mgr::executeReq();
  sleepMs(50);
  executeAck();
  // Leaves a second round outstanding, so the first frame's executeAck already has replies to
  // collect.
  Mgr::executeReq();
  sleepMs(50);
}

void _sInterfaceJvs::terminate() {
  if (!_bSelfJvsManagerInit) return;
  Mgr::terminateHardware();
  Mgr::clear();
  _bSelfJvsManagerInit = false;
}

void _sInterfaceJvs::executeReq() { Mgr::executeReq(); }

void _sInterfaceJvs::executeAck() {
  // Follows the manager's step so that the ports show this frame's replies.
  Mgr::executeAck();
  updatePorts();
}

// Checks all arguments before changing anything, so a refused call leaves the ports as they were.
// Mask bits beyond the last port are ignored.
int _sInterfaceJvs::selectDevice(PORT_NUMBER ports, DEVICE_KIND device, MAPPING_KIND mapping,
                                 Mgr::NODE_NUMBER entry, Mgr::PLAYER_NUMBER player) {
  if (device >= kPorts || mapping < 0 || mapping > 2 || entry < 0 || entry >= Mgr::kEntries ||
      player < 0 || player > 1) {
    return -1;
  }
  for (int p = 0; p < kPorts; ++p) {
    if (!(ports & (1ul << p))) continue;
    ulPortList[p] = device;
    JvsPort2Device[p] = {mapping, entry, player};
  }
  return 0;
}

// Each chosen output bit gets the whole source mask: outputBits 0x3 with sourceMask 0x80 makes
// bits 0 and 1 both follow source bit 7. An unknown device changes record 0.
void _sInterfaceJvs::selectButton(DEVICE_KIND device, unsigned long outputBits,
                                  unsigned long sourceMask) {
  __sDevInfo* d = getDevInfo(device);
  for (int i = 0; i < 32; ++i) {
    if (outputBits & (1ul << i)) d->buttonMap[i] = static_cast<u32>(sourceMask);
  }
}

// Finds the record through the ports: a device that no port shows at the moment sends the values
// to record 0, so bind it with selectDevice first.
void _sInterfaceJvs::setAnalogValue(DEVICE_KIND device, unsigned long channel,
                                    unsigned short first, unsigned short second) {
  if (channel >= 32) return;
  __sDevInfo* d = &devList[0];
  for (int p = 0; p < kPorts; ++p) {
    if (ulPortList[p] == device && device < kPorts) {
      d = &devList[device];
      break;
    }
  }
  d->calibFirst[channel] = first;
  d->calibSecond[channel] = second;
}

void _sInterfaceJvs::createButton(__sDevInfo* d, unsigned long raw) {
  arcade::stepButtons(*d, static_cast<u32>(raw));
}

// Scales a raw value from the calibrated range to 0..65535. If second is below first the direction
// is reversed: ends 49152 and 16384 turn 49152 into 0, 16384 into 65535 and 32768 into 65535 -
// 32767 = 32768. Equal ends count as reversed and give 65535.
void _sInterfaceJvs::clampAnalog(__sDevInfo* d, unsigned long channel, unsigned short& value) {
  if (channel >= 32) {
    value = 0;
    return;
  }
  const u32 first = d->calibFirst[channel];
  const u32 second = d->calibSecond[channel];
  const bool reversed = second <= first;
  const u32 hi = std::max(first, second);
  const u32 lo = std::min(first, second);
  // Values above the upper end stop there; those below the lower end skip the scaling, where the
  // unsigned subtraction would wrap.
  const u32 v = std::min<u32>(value, hi);
  u32 s = 0;
  // Equal ends give no range to scale over: the low end of the direction.
  // The integer part of the exact ratio, in integers: single-precision steps
  // round (v - lo) * 65535 and lose one on 512 raw values, so ends 0 and 65535
  // would not pass the gun's raw value through unchanged.
  if (v >= lo && hi != lo) {
    s = static_cast<u32>(static_cast<u64>(v - lo) * 65535u / (hi - lo));
  }
  s = std::min<u32>(s, 65535);
  value = static_cast<unsigned short>(reversed ? 65535 - s : s);
}

void _sInterfaceJvs::clampAnalog(__sDevInfo* d, unsigned long channel, short& value) {
  // For a signed value the two calibration numbers are the stick rule's parameters, not the ends
  // of a range.
  value = channel < 32 ? arcade::clampStick(value, d->calibFirst[channel], d->calibSecond[channel]) : 0;
}

void _sInterfaceJvs::createAnalog(__sDevInfo* d, unsigned long channel, unsigned short raw) {
  if (channel >= 8) return;
  if (d->analogEnable[channel] == 0) {
    d->analog[channel] = 0;
    return;
  }
  // The unsigned type of raw selects the range-scaling overload, which overwrites it in place.
  clampAnalog(d, channel, raw);
  d->analog[channel] = raw;
}

__sDevInfo* _sInterfaceJvs::getPortInfo(PORT_NUMBER port) {
  const int p = arcade::lowestPort(port, kPorts);
  return getDevInfo(p < 0 ? 0 : ulPortList[p]);
}

// Never null: a number out of range falls back to record 0.
__sDevInfo* _sInterfaceJvs::getDevInfo(DEVICE_KIND device) {
  return &devList[device < kPorts ? device : 0];
}

// Gathers one port's source bits before the record's button map is applied. Bits 1 and 2 come from
// the push switches, bit 0 from the system byte and the others from the player's switches.
u32 _sInterfaceJvs::rawWord(int port) {
  // The push switches are the base board's, not the node's: they count
  // without a node too, so an operator can still confirm the error screen of
  // a missing I/O board.
  u32 raw = 0;
  if (Mgr::_nPushswData & 0x01) raw |= 2;
  if (Mgr::_nPushswData & 0x02) raw |= 4;
  const PortBinding& b = JvsPort2Device[port];
  const JvsNodeEntry* e = Mgr::getNodeInfo(b.entry);
  if (e == nullptr || e->address == 0 || e->sw.systemResult < 0 || b.mapping < 0 || b.mapping > 2) {
    return raw;
  }
  for (const SwMapping& m : JvsSwInputMapping[b.mapping]) {
    // The masks on player and byte index keep the access inside the entry's two players of four
    // bytes.
    if (m.outputBits != 0xFFFFFFFFu && (e->sw.player[b.player & 1][m.byteIndex & 3] & m.mask)) {
      raw |= m.outputBits;
    }
  }
  if (e->sw.system & 0x80) raw |= 1;
  return raw;
}

void _sInterfaceJvs::updatePorts() {
  for (int p = 0; p < kPorts; ++p) {
    if (ulPortList[p] >= kPorts) continue;
    __sDevInfo* d = &devList[ulPortList[p]];
    // Runs even when the port's node is absent, so held buttons are released and the push switches
    // still get through; the analog values below simply keep their last state.
    createButton(d, rawWord(p));
    const JvsNodeEntry* e = Mgr::getNodeInfo(JvsPort2Device[p].entry);
    if (e == nullptr || e->address == 0 || e->analog.result < 0) continue;
    for (u8 c = 0; c < e->analog.channels && c < 8; ++c) createAnalog(d, c, e->analog.values[c]);
  }
}

VR_INPUT_BUTTON_CHECKS(_sInterfaceJvs)

s16 _sInterfaceJvs::getAnalog(PORT_NUMBER port, unsigned long channel) {
  if (channel >= 8) return 0;
  // Stored values run to 65535, so the upper half comes out negative: 65535 reads as -1. A cast to
  // u16 restores it.
  return static_cast<s16>(getPortInfo(port)->analog[channel]);
}
