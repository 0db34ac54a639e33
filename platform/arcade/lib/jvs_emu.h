// Simulated JVS I/O nodes on the emulated base board's JVS bus. They speak
// the wire format of am_jvs.h and answer reset, address set, 0x10-0x15,
// 0x20-0x26, 0x2E and 0x30-0x38 from a panel state: the system switch byte,
// two players × four switch bytes, two coin counters with their condition
// bits and eight analog channels. General outputs 1 to 3 are latched for
// tests to read.
//
// Chain order: node 0 sits next to the base board. Address set goes to the
// furthest node that has no address yet, so the far end of the chain takes
// address 1.
//
// Faults a test can inject per node: no reply, a late reply, a bad checksum,
// a bad status, a bad report status for one command, reports whose data
// bytes are all 0xE0 and 0xD0, and an address that never sticks. Every frame in both directions is logged as
// it went over the wire (the last 1024).
//
// Thread rules: everything locks one mutex, so the panel state may be set
// from another thread (a scripted or desktop panel) while the base board
// runs transfers; a transfer sees either the old or the new panel whole.
// The bus never calls back into the board.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "platform/arcade/lib/bc_emu.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

struct amEmuJvsPanel {
  u8 system;        // bit 7: the test switch
  u8 player[2][4];  // switch bytes, bit 7 first
  u16 coinCounter[2];   // 14 bits
  u8 coinCondition[2];  // 2 bits: 0 normal
  u16 analog[8];
};

struct amEmuJvsOutputs {
  u8 general1[32];
  u8 general1Count;
  u8 general2[2];
  u8 general3[2];
  u32 writes;  // output commands received
};

struct amEmuJvsNodeConfig {
  std::string ioId;
  u8 players;
  u8 switchesPerPlayer;
  u8 coinSlots;
  u8 analogChannels;
  u8 analogBits;
  u8 outputSlots;

  // Switches for two players, two coin slots, eight analog channels and
  // general output.
  static amEmuJvsNodeConfig standard();
  // As standard, with two analog channels only: too few for the game.
  static amEmuJvsNodeConfig unfit();
};

enum class amEmuJvsFault : u8 {
  None,
  DropReply,        // nothing answers
  LateReply,        // the transfer completes `polls` polls later
  BadChecksum,      // the reply's checksum is off by one
  BadStatus,        // the reply's status byte is 2
  BadReportStatus,  // the report of command `code` is the single status byte 2
  EscapeHeavy,      // every data byte of fixed-length reports is 0xE0 or 0xD0
  NoAddress,        // answers address set but keeps no address (sense stays 3)
};

struct amEmuJvsFrame {
  bool toNode;
  std::vector<u8> bytes;  // as on the wire, escaped
};

class amEmuJvsBus : public bcEmuJvsBus {
 public:
  // Adds a node at the far end of the chain; its index.
  int addNode(const amEmuJvsNodeConfig& config = amEmuJvsNodeConfig::standard());
  // No nodes, nothing forced, an empty log.
  void clear();

  void setPanel(int node, const amEmuJvsPanel& panel);
  amEmuJvsPanel panel(int node) const;
  amEmuJvsOutputs outputs(int node) const;
  // The node's address, 0 while it has none.
  u8 address(int node) const;
  // The last main id text the node was sent.
  std::string mainId(int node) const;

  void setFault(int node, amEmuJvsFault fault, u8 code = 0, u32 polls = 0);
  // Holds the sense line at state (1-3); 0 lets the nodes drive it.
  void forceSense(int state);

  std::vector<amEmuJvsFrame> frames() const;
  void clearFrames();

  int sense() override;
  int update(const u8* request, u32 length, u8* reply, u32 capacity) override;
  u32 replyDelay() override;

 private:
  struct Node {
    amEmuJvsNodeConfig config;
    u8 address = 0;
    amEmuJvsPanel panel{};
    amEmuJvsOutputs outputs{};
    std::string mainId;
    amEmuJvsFault fault = amEmuJvsFault::None;
    u8 faultCode = 0;
    u32 faultPolls = 0;
  };

  // The node's reply frame (unescaped) to the commands in body; its length.
  int answer(Node& node, const u8* body, int length, u8* out, int capacity);
  // One command's report into out; its length, or -1 for an unknown command.
  int report(Node& node, const u8* command, u8* out, int capacity);
  void log(bool toNode, const u8* bytes, u32 length);

  mutable std::mutex m_mutex;
  std::vector<Node> m_nodes;
  int m_forcedSense = 0;
  u32 m_lastDelay = 0;
  std::deque<amEmuJvsFrame> m_frames;
};

#pragma pop_macro("None")
