/*
 * Turns each base-board operation into a command code with argument words and hands it to the
 * driver layer. A Req function sends and returns an id, and the matching Ret function polls once
 * for that id. The plain forms join the two, either with a blocking bcWaitAck or by repeating the
 * poll through bcPollUntilDone. Bulk data does not travel in the command: it passes through
 * shared-memory areas whose offsets are sent as arguments. EEPROM and memory-read commands also
 * pause the calling thread, so their single polls can take much longer than the others.
 */
#include "platform/arcade/lib/bc_cmd.h"

#include <cstring>
#include <initializer_list>

#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/bc_local.h"

namespace {

// Memory reads and EEPROM transfers need this long on the board.
constexpr u32 kBoardSettleUs = 300000;

// The code takes word 0, which leaves room for seven arguments; there is no check, so a longer
// list would write past the record. Words without an argument go out as zero.
int bcCmdSend(u32 code, std::initializer_list<u32> args) {
  BC_CMD command{};
  command.word[0] = code;
  int i = 1;
  for (u32 a : args) command.word[i++] = a;
  return bcSendBaseCommand(&command);
}

// The poll-once flag shares a word with the count, so count must stay clear of that bit. values
// needs room for count words unless it is null.
int bcCmdPoll(int id, u32* values, u32 count) {
  return bcWaitAck(id, values, count | BC_WAIT_POLL_ONCE);
}

// Blocks the caller for 0.3 s.
void bcSettle() { amClockGet()->wait(kBoardSettleUs, false); }

// The log commands put their 8-byte value as two words, low word first.
u32 lo(u64 v) { return static_cast<u32>(v); }
// For 0x0000000100000002 lo gives 2 and hi gives 1.
u32 hi(u64 v) { return static_cast<u32>(v >> 32); }

}  // namespace

// --- system

int bcCmdSysInitReq() { return bcCmdSend(0x110, {}); }
int bcCmdSysInitRet(int id, u32* values) { return bcCmdPoll(id, values, 1); }

int bcCmdSysInfoGetReq(u32 area, u32 size) { return bcCmdSend(0x120, {area, size}); }

// Lends the board a shared area, waits for the record to be written there and copies it out. On
// false the contents of info must not be used.
bool bcCmdSysInfoGet(BC_SYSINFO* info) {
  constexpr u32 kArea = 0x400;
  if (info == nullptr) return false;
  u32 area = bcShmAlloc(kArea);
  if (area == 0) return false;
  int id = bcCmdSysInfoGetReq(area, kArea);
  // The order carries the logic: nothing is waited for without an id, and nothing is copied before
  // the board has reported success.
  bool ok = id >= 0 && bcWaitAck(id, nullptr, 0) > 0 &&
            bcShmCopyFrom(info, area, sizeof *info) == static_cast<int>(sizeof *info);
  // Freed before the result is looked at, so that a failed request does not keep the area.
  bcShmFree(area);
  if (!ok) return false;
  // On a little-endian host the bytes 01 02 61 00 load as 0x00610201 and become 0x01026100.
  // currentFirmware is not in the list because it needs no swap.
  for (u32* word : {&info->firmVersion0, &info->word24, &info->word28, &info->firmVersion1,
                    &info->word44, &info->word48}) {
    *word = __builtin_bswap32(*word);
  }
  return true;
}

// Relies on the words being in host order already, so info must come from bcCmdSysInfoGet.
void bcSysInfoGetFirmVersion(const BC_SYSINFO* info, u8 out[4]) {
  u32 v = info->currentFirmware == 0 ? info->firmVersion0 : info->firmVersion1;
  out[0] = static_cast<u8>(v >> 24);
  out[1] = static_cast<u8>(v >> 16);
  out[2] = static_cast<u8>(v >> 8);
  out[3] = static_cast<u8>(v);
}

void bcSysInfoGetSerialId(const BC_SYSINFO* info, char out[17]) {
  std::memcpy(out, info->serialId, 16);
  out[16] = '\0';
}

// Waits for the acknowledgement, so the caller must keep the area allocated and unchanged until
// this returns. A failed send, a time-out and a refusal all come back as BC_ERR_FAILED.
int bcCmdSysFlashWrite(u32 flashOffset, u32 area, u32 length) {
  int id = bcCmdSend(0x180, {flashOffset, area, length, 0});
  if (id < 0) return BC_ERR_FAILED;
  int result = bcWaitAck(id, nullptr, 0);
  return result > 0 ? result : BC_ERR_FAILED;
}

// --- JVS

int bcCmdJvsSenseReq() { return bcCmdSend(0x210, {}); }
int bcCmdJvsSenseRet(int id, u32* sense) { return bcCmdPoll(id, sense, 1); }

// Blocks until the answer arrives, while bcCmdJvsSenseRet looks once. A failed send returns its
// negative id unchanged.
int bcCmdJvsSense(u32* sense) {
  int id = bcCmdJvsSenseReq();
  if (id < 0) return id;
  return bcWaitAck(id, sense, 1);
}

int bcCmdJvsUpdateReq(u32 requestArea, u32 requestLength, u32 replyArea, u32 replyCapacity) {
  return bcCmdSend(0x220, {requestArea, requestLength, replyArea, replyCapacity});
}

// Both outputs are written even while the command is not complete, so they mean something only
// when the result is above 0.
int bcCmdJvsUpdateRet(int id, u32* replyArea, u32* replyLength) {
  if (replyArea == nullptr || replyLength == nullptr) return BC_ERR_RANGE;
  u32 values[2] = {0, 0};
  int result = bcCmdPoll(id, values, 2);
  *replyArea = values[0];
  *replyLength = values[1];
  return result;
}

// --- base-board EEPROM

int bcCmdMemEepromWriteReq(u32 a, u32 b, u32 c) { return bcCmdSend(0x360, {a, b, c}); }

// The pause comes after success only; a poll that finds the command unfinished returns without it.
int bcCmdMemEepromWriteRet(int id) {
  int result = bcCmdPoll(id, nullptr, 1);
  if (result > 0) bcSettle();
  return result;
}

bool bcCmdMemEepromWrite(u32 a, u32 b, u32 c) {
  int id = bcCmdMemEepromWriteReq(a, b, c);
  return id >= 0 && bcPollUntilDone([id] { return bcCmdMemEepromWriteRet(id); }) > 0;
}

// Pauses after sending, and bcCmdMemEepromReadRet pauses again on completion, so a successful read
// takes at least 0.6 s.
int bcCmdMemEepromReadReq(u32 a, u32 b, u32 c) {
  int id = bcCmdSend(0x370, {a, b, c});
  bcSettle();
  return id;
}

int bcCmdMemEepromReadRet(int id) { return bcCmdMemEepromWriteRet(id); }

bool bcCmdMemEepromRead(u32 a, u32 b, u32 c) {
  int id = bcCmdMemEepromReadReq(a, b, c);
  return id >= 0 && bcPollUntilDone([id] { return bcCmdMemEepromReadRet(id); }) > 0;
}

// --- cheat and debug

int bcCmdCheatInitReq() { return bcCmdSend(0x410, {}); }
int bcCmdCheatStartReq(u32 a, u32 b) { return bcCmdSend(0x430, {a, b}); }
int bcCmdCheatStopReq() { return bcCmdSend(0x440, {}); }
// The arguments go out in reverse: b in word 1 and a in word 2.
int bcCmdDebugCommandReq(u32 a, u32 b) { return bcCmdSend(0xF10, {b, a}); }

int bcCmdDbgMemCopyReq(u32 destination, u32 source, u32 length) {
  return bcCmdSend(0xF60, {destination, source, length});
}
int bcCmdDbgMemCopyRet(int id, u32* values) { return bcCmdPoll(id, values, 3); }

// area is an offset in the shared window and source is a board address. The board sees the window
// at 0xF00000, so area 0x1000 is sent as 0xF01000.
int bcCmdMemReadReq(u32 area, u32 source, u32 length) {
  if ((area % 4) != 0 || (source % 4) != 0 || (length % 4) != 0) return BC_ERR_FAILED;
  int id = bcCmdDbgMemCopyReq(area + BC_SHM_BOARD_ADDRESS, source, length);
  bcSettle();
  return id;
}

// The three returned words are read and dropped. The pause follows success, before the caller goes
// on to take the data from the area.
int bcCmdMemReadRet(int id) {
  u32 values[3];
  int result = bcCmdDbgMemCopyRet(id, values);
  if (result > 0) bcSettle();
  return result;
}

// --- log

int bcCmdLogRestoreSectorReq(u32 a, u32 b, u32 c, u64 v, u32 d) {
  return bcCmdSend(0x810, {a, b, c, lo(v), hi(v), d});
}
int bcCmdLogRestoreSectorRet(int id, u32* values) { return bcCmdPoll(id, values, 1); }
int bcCmdLogEraseUsedSectorReq(u32 a, u32 b, u32 c, u64 v, u32 d) {
  return bcCmdSend(0x820, {a, b, c, lo(v), hi(v), d});
}
int bcCmdLogEraseUsedSectorRet(int id, u32* values) { return bcCmdPoll(id, values, 1); }
int bcCmdLogPutLogReq(u32 a, u32 b, u32 c, u64 v, u32 d) {
  return bcCmdSend(0x830, {a, b, c, lo(v), hi(v), d});
}
int bcCmdLogPutLogRet(int id, u32* values) { return bcCmdPoll(id, values, 1); }
int bcCmdLogGetLogReq(u32 a, u32 b, u32 c, u64 v, u32 d, u32 e) {
  // The longest command: its seven arguments fill the record, so nothing can be added to it.
  return bcCmdSend(0x840, {a, b, c, lo(v), hi(v), d, e});
}
// values must hold two words here and in the three count queries below; the restore, erase and put
// commands return one.
int bcCmdLogGetLogRet(int id, u32* values) { return bcCmdPoll(id, values, 2); }
int bcCmdLogGetLogNumReq(u32 a, u32 b, u32 c, u64 v) {
  return bcCmdSend(0x850, {a, b, c, lo(v), hi(v)});
}
int bcCmdLogGetLogNumRet(int id, u32* values) { return bcCmdPoll(id, values, 2); }
int bcCmdLogGetFreeLogNumReq(u32 a, u32 b, u32 c, u64 v) {
  return bcCmdSend(0x860, {a, b, c, lo(v), hi(v)});
}
int bcCmdLogGetFreeLogNumRet(int id, u32* values) { return bcCmdPoll(id, values, 2); }
int bcCmdLogGetTotalLogNumReq(u32 a, u32 b, u32 c, u64 v) {
  return bcCmdSend(0x870, {a, b, c, lo(v), hi(v)});
}
int bcCmdLogGetTotalLogNumRet(int id, u32* values) { return bcCmdPoll(id, values, 2); }
int bcCmdLogEraseLogReq(u32 a, u32 b, u32 c, u64 v, u32 d) {
  return bcCmdSend(0x880, {a, b, c, lo(v), hi(v), d});
}
int bcCmdLogEraseLogRet(int id, u32* values) { return bcCmdPoll(id, values, 1); }

// --- self-tests: Req, a single poll, and the test that repeats the poll.

namespace {

// A failed send skips the polling and counts as a failed test.
bool bcCmdTestRun(int id) {
  return id >= 0 && bcPollUntilDone([id] { return bcCmdPoll(id, nullptr, 1); }) > 0;
}

}  // namespace

// The four self-tests differ only in their code.
#define BC_TEST_COMMAND(Name, code)                                        \
  int bcCmdTest##Name##Req() { return bcCmdSend(code, {}); }              \
  int bcCmdTest##Name##Ret(int id) { return bcCmdPoll(id, nullptr, 1); } \
  bool bcCmdTest##Name() { return bcCmdTestRun(bcCmdTest##Name##Req()); }

// Each use defines three functions; this one gives bcCmdTestEtherReq, bcCmdTestEtherRet and
// bcCmdTestEther.
BC_TEST_COMMAND(Ether, 0xE30)
BC_TEST_COMMAND(Usb, 0xE40)
BC_TEST_COMMAND(Uart1, 0xE50)
BC_TEST_COMMAND(Uart2, 0xE60)
#undef BC_TEST_COMMAND

// --- SDRAM test words in SRAM

void bcCmdTestSdramSetup() {
  // Twelve bytes for SRAM 0x40-0x4B. On a little-endian host the third word lies at 0x44 as the
  // bytes 00 02, which bcCmdTestSdramResult would put together as 2.
  alignas(4) const u16 words[6] = {0xFFFF, 0xFFFF, 0x0200, 0, 0, 0};
  bcSramCopyTo(0x40, words, sizeof words);
}

// Joins the first two bytes at 0x44 with the high byte first, whatever the host's byte order; the
// other two are not used.
int bcCmdTestSdramResult() {
  alignas(4) u8 bytes[4] = {0, 0, 0, 0};
  bcSramCopyFrom(bytes, 0x44, sizeof bytes);
  return (bytes[0] << 8) | bytes[1];
}
