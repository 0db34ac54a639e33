// The JVS layer of the platform library. `amJvs` starts the JVS bus behind
// the base board (reset, then addresses handed out along the sense line) and
// moves request and acknowledgement frames through 64 transfer slots in the
// base board's shared window. `amJvsp` builds request packets out of JVS
// commands and reads each command's report out of an acknowledgement.
//
// Wire frame, both directions, before escaping: sync 0xE0, node address,
// length N (the bytes that follow, checksum included), N - 1 bytes of
// commands (a request) or of a status byte and one report per command (an
// acknowledgement), and the checksum: the sum modulo 256 of the bytes from the
// address on. After the sync every 0xE0 and 0xD0 goes out as 0xD0 and the
// byte minus one.
//
// Results (one table, AM_JVS_RESULTS below):
//     1  acknowledgement not there yet
//     0  success
//    -1  start failed, or the library was already started
//    -2  no free transfer slot; base-board error below -29; identity text too
//        long; a feature code outside the feature table; a report lying
//        outside the received frame
//    -3  acknowledgement sync, length, checksum or status byte wrong; a
//        report that runs past the received frame
//    -4  the command's report status is not 1
//    -5  library not started
//    -6  no request outstanding for the node
//    -7  bad argument; base-board error -20 ... -29
//    -8  base-board error -1 ... -9
//    -9  base-board error -10 ... -19
//   -10  the frame with its escapes would reach 256 bytes
//   -11  the command is not in the packet
//   -13  a maker-specific report and no handler installed
//
// Thread rules: one lock guards the slot table, the node count and the
// started flag; sends and receives may come from any thread. Packet building
// and reading work on the caller's records and take no lock. Nothing is
// allocated after the start.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

extern const char* const amJvsVersion;
extern const char* const amJvspVersion;
// At 1 or more the start and the receive write their failures to standard
// error.
extern int amJvsDebugLevel;
extern int amJvspDebugLevel;

#define AM_JVS_RESULTS(X)                   \
  X(AM_JVS_NOT_YET, 1)                      \
  X(AM_JVS_OK, 0)                           \
  X(AM_JVS_ERR_INIT, -1)                    \
  X(AM_JVS_ERR_NO_RESOURCE, -2)             \
  X(AM_JVS_ERR_ACK, -3)                     \
  X(AM_JVS_ERR_REPORT, -4)                  \
  X(AM_JVS_ERR_NOT_STARTED, -5)             \
  X(AM_JVS_ERR_NOT_REQUESTED, -6)           \
  X(AM_JVS_ERR_ARGUMENT, -7)                \
  X(AM_JVS_ERR_BOARD, -8)                   \
  X(AM_JVS_ERR_BOARD_COMMAND, -9)           \
  X(AM_JVS_ERR_TOO_LONG, -10)               \
  X(AM_JVS_ERR_NO_COMMAND, -11)             \
  X(AM_JVS_ERR_NO_HANDLER, -13)

enum amJvsResult : int {
#define AM_JVS_RESULT_ENUM(name, value) name = (value),
  AM_JVS_RESULTS(AM_JVS_RESULT_ENUM)
#undef AM_JVS_RESULT_ENUM
};

// The result's name ("AM_JVS_ERR_ACK"), or "unknown".
const char* amJvsResultName(int result);
// A failing base-board result (negative) as a JVS result: -1 ... -9 give -8,
// -10 ... -19 give -9, -20 ... -29 give -7, anything lower -2.
int amJvsBoardResult(int error);

constexpr u8 AM_JVS_SYNC = 0xE0;
constexpr u8 AM_JVS_ESCAPE = 0xD0;
constexpr u8 AM_JVS_BROADCAST = 0xFF;
constexpr int AM_JVS_FRAME_SIZE = 256;
constexpr int AM_JVS_SLOTS = 64;
// Report length of a command whose report ends with its own terminator.
constexpr u8 AM_JVSP_REPORT_VARIABLE = 255;

// A request packet: the caller's record, handed to send and receive.
struct AM_JVSP_PACKET {
  u8 node;
  u8 count;                        // unescaped frame bytes built (0 = empty)
  u8 frame[AM_JVS_FRAME_SIZE];     // unescaped frame
  u8 commandOffsets[256];          // frame index of each command, ended by 0
  u8 reportLengths[256];           // report status included; 255 variable
};
static_assert(sizeof(AM_JVSP_PACKET) == 770);
static_assert(offsetof(AM_JVSP_PACKET, frame) == 2);
static_assert(offsetof(AM_JVSP_PACKET, commandOffsets) == 258);
static_assert(offsetof(AM_JVSP_PACKET, reportLengths) == 514);

// An acknowledgement as received: byte 1 + k of reportOffsets is the frame
// index of command k's report; byte 0 stays zero.
struct AM_JVSP_ACK {
  u8 reportOffsets[257];
  u8 length;  // unescaped frame bytes
  u8 frame[AM_JVS_FRAME_SIZE];
};
static_assert(sizeof(AM_JVSP_ACK) == 514);
static_assert(offsetof(AM_JVSP_ACK, length) == 257);

// Features a node reports (0x14); each group is a present flag and its counts.
struct AM_JVSP_FUNCTION_INFO {
  struct {
    u32 present;
    u8 players, switches;
  } sw;
  struct {
    u32 present;
    u8 slots;
  } coin;
  struct {
    u32 present;
    u8 channels, bits;
  } analog;
  struct {
    u32 present;
    u8 channels;
  } rotary;
  struct {
    u32 present;
  } keyCode;
  struct {
    u32 present;
    u8 xBits, yBits, channels;
  } screenPosition;
  struct {
    u32 present;
    u8 upper, lower;
  } generalSw;
  struct {
    u32 present;
    u8 slots;
  } card;
  struct {
    u32 present;
    u8 channels;
  } medalHopper;
  struct {
    u32 present;
    u8 slots;
  } generalOutput;
  struct {
    u32 present;
    u8 channels;
  } analogOutput;
  struct {
    u32 present;
    u8 width, lines, code;
  } characterOutput;
  struct {
    u32 present;
  } backup;
};

struct AM_JVSP_NODE_INFO {
  char ioId[256];  // left alone by amJvspAckNodeInfo
  u8 commandRevision;
  u8 jvsRevision;
  u8 transVersion;
  AM_JVSP_FUNCTION_INFO function;
};

// The maker-specific report handler: the command's bytes with the request
// bytes left from there to the checksum, the report with the reply bytes left
// from there to the checksum. Returns the report's length, or a negative
// value (counted as one byte).
using amJvspMakerUniqueHandler = int (*)(const u8* command, int requestLeft, const u8* report,
                                         int replyLeft);

// --- bus and transfer (amJvs)

int amJvsInit();
int amJvsExit();
int amJvsCheckInit();
int amJvsGetNodes();
int amJvsSendRequest(const AM_JVSP_PACKET* packet);
int amJvsRecvAcknowledge(const AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack);
// The sense state (1 every node addressed, 2 no node, 3 a node without an
// address), waited for within the base board's command time-out; -1 when the
// command cannot be sent or does not complete.
int amJvsGetSense(u32* state);

// --- packets (amJvsp)

int amJvspClearPacket(AM_JVSP_PACKET* packet, u8 node);
int amJvspAddCommand(AM_JVSP_PACKET* packet, const u8* bytes, int length);
int amJvspCheckCommand(const AM_JVSP_PACKET* packet, u8 code);
int amJvspCheckAcknowledge(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 code,
                           int* index, int* reportOffset);
// The expected report length of a command; -7 when its bytes are too few for
// its code or its report could not fit in a frame.
int amJvspMakeReportLen(const u8* command, int length, u8* out);
int amJvspMakeReportIndex(const AM_JVSP_PACKET* packet, AM_JVSP_ACK* ack);
int amJvspAckSetMakerUnique(amJvspMakerUniqueHandler handler);
// Clears the maker-specific handler (the start does too).
void amJvspClearMakerUnique();

// Builders: 0, the amJvspAddCommand result, or -7 on a null packet or data.
int amJvspReqReset(AM_JVSP_PACKET* packet);
int amJvspReqAddressSet(AM_JVSP_PACKET* packet, u8 address);
int amJvspReqIoId(AM_JVSP_PACKET* packet);
int amJvspReqCommandRevision(AM_JVSP_PACKET* packet);
int amJvspReqJvRevision(AM_JVSP_PACKET* packet);
int amJvspReqTransVersion(AM_JVSP_PACKET* packet);
int amJvspReqNodeFunctionInfo(AM_JVSP_PACKET* packet);
int amJvspReqMainId(AM_JVSP_PACKET* packet, const char* text);  // sent with its zero
int amJvspReqSwInput(AM_JVSP_PACKET* packet, u8 players, u8 bytesPerPlayer);
int amJvspReqCoinInput(AM_JVSP_PACKET* packet, u8 slots);
int amJvspReqAnalogInput(AM_JVSP_PACKET* packet, u8 channels);
int amJvspReqRotaryInput(AM_JVSP_PACKET* packet, u8 channels);
int amJvspReqKeyCodeInput(AM_JVSP_PACKET* packet);
int amJvspReqDispPosInput(AM_JVSP_PACKET* packet, u8 channel);
int amJvspReqGeneralSwInput(AM_JVSP_PACKET* packet, u8 bytes);
int amJvspReqPayoutBalance(AM_JVSP_PACKET* packet, u8 slot);
int amJvspReqCoinDecrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount);
int amJvspReqPayoutIncrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount);
int amJvspReqGeneralOutput1(AM_JVSP_PACKET* packet, u8 count, const u8* data);
int amJvspReqAnalogOutput(AM_JVSP_PACKET* packet, u8 channels, const u8* data);  // 2 per channel
int amJvspReqCharacterOutput(AM_JVSP_PACKET* packet, u8 count, const u8* data);
int amJvspReqCoinIncrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount);
int amJvspReqPayoutDecrement(AM_JVSP_PACKET* packet, u8 slot, u16 amount);
int amJvspReqGeneralOutput2(AM_JVSP_PACKET* packet, u8 a, u8 b);
int amJvspReqGeneralOutput3(AM_JVSP_PACKET* packet, u8 a, u8 b);
int amJvspReqMakerUnique(AM_JVSP_PACKET* packet, const u8* bytes, int length);
// 0x11, 0x12, 0x13 and 0x14, stopping at the first failure.
int amJvspReqNodeInfo(AM_JVSP_PACKET* packet);
// 0x20, 0x21, 0x22, 0x23 and 0x24 as the features ask, stopping at the first
// failure.
int amJvspReqNodeInput(AM_JVSP_PACKET* packet, const AM_JVSP_FUNCTION_INFO* info);

// Readers: 0, the amJvspCheckAcknowledge result, -7 on null arguments or a
// player, slot or channel outside what the request asked for, -2 when the
// report lies outside the received frame.
int amJvspAckAddressSet(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
// The identity text with its zero (out: 256 bytes).
int amJvspAckIoId(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, char* out);
int amJvspAckCommandRevision(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out);
int amJvspAckJvRevision(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out);
int amJvspAckTransVersion(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out);
int amJvspAckNodeFunctionInfo(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack,
                              AM_JVSP_FUNCTION_INFO* out);
int amJvspAckMainId(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
// Player 0xFF: the system byte (size >= 1). Player p: min(size, bytes per
// player) bytes; out is zeroed to size first.
int amJvspAckSwInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 player, u8 size,
                     u8* out);
// Slot 1 ... slots: the slot's two bytes (condition in the top two bits).
int amJvspAckCoinInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 slot, u8* out);
// Channel 0 ... channels - 1: two bytes, high first.
int amJvspAckAnalogInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 channel,
                         u8* out);
// As the analog reader, with -2 for a channel out of range.
int amJvspAckRotaryInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 channel,
                         u8* out);
// The key code: one byte.
int amJvspAckKeyCodeInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out);
int amJvspAckDispPosInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* out);  // 4
// The requested bytes and one more (the report's bytes after its status), at
// most size of them; out is zeroed to size first.
int amJvspAckGeneralSwInput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8 size,
                            u8* out);
// Report byte 1 (hopper state), bytes 2-3 (balance, high first) and byte 4.
int amJvspAckPayoutBalance(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack, u8* state,
                           u16* balance, u8* extra);
int amJvspAckCoinDecrement(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckPayoutIncrement(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckGeneralOutput1(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckAnalogOutput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckCharacterOutput(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckCoinIncrement(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckPayoutDecrement(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckGeneralOutput2(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
int amJvspAckGeneralOutput3(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack);
// Command revision, JVS revision, communication version and features, in
// that order; ioId is left alone.
int amJvspAckNodeInfo(const AM_JVSP_PACKET* packet, const AM_JVSP_ACK* ack,
                      AM_JVSP_NODE_INFO* info);

// --- wire helpers shared with the simulated nodes

// The receive path's checks on reply bytes (length of them, at most 256) as
// the board delivered them: sync, unescaping in place, length byte, checksum
// and status, then the report offsets into ack. 0 or a negative result.
int amJvsReadAcknowledge(const AM_JVSP_PACKET* packet, u8* wire, int length, AM_JVSP_ACK* ack);

// Escapes frame[0 .. count) into out (sync kept); the escaped length, or -1
// when it would pass capacity.
int amJvsEscape(const u8* frame, int count, u8* out, int capacity);
// Unescapes in place; the new length.
int amJvsUnescape(u8* frame, int length);
// The sum modulo 256 of frame[1 .. end).
u8 amJvsChecksum(const u8* frame, int end);
