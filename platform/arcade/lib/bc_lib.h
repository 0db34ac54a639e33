// The base-board command layer (`bc`): opens the base board's driver node,
// picks the driver interface by driver version, numbers and sends commands,
// waits for their acknowledgements, manages the shared window and copies
// SRAM; one builder per base-board command.
//
// Results: 0 or negative is failure for the Req, alloc and boolean
// operations; Req functions return the command id. Codes of this layer:
//   -1   refused argument or failed request
//   -11  bcWaitAck: bad id or failing poll request
//   -21  time-out: no answer within the command time-out (10 s on the
//        library clock, am_clock.h), or the host command area stayed busy
//   -22  bcWaitAckOld: id out of range; JVS update: null outputs
// Firmware results (negative) are passed through.
//
// Thread rules: commands, shared-memory transfers and SRAM transfers each
// have their own lock, so callers on different threads can use the board at
// once. bcWaitAck without flag 0x100 holds the command lock while it waits.
#pragma once

#include <sys/time.h>

#include <cstddef>

#include "base/platform/Types.h"
#include "platform/arcade/lib/bc_driver.h"

extern const char* const bcLibVersion;

// --- library
int bcLibInit();
int bcLibExit();
bool bcLibIsOpen();
u32 bcGetDriverVersion();
bool bcCheckDriverVersion(u32 have, u32 need);
void bcChangeDriverInterface(u32 version);
void bcCleanUpTargetCommandArea();

// --- commands
// bcWaitAck flags: bits 0-2 the number of values wanted (2 to 6; 0, 1 and 7
// mean one); BC_WAIT_POLL_ONCE returns 0 while the command is not complete.
constexpr u32 BC_WAIT_POLL_ONCE = 0x100;
int bcSendBaseCommand(const BC_CMD* command);
int bcWaitAck(int id, u32* values, u32 flags);
// The old interface (drivers before 0.15).
int bcWriteHostCommand(const BC_CMD* command);
int bcReadTargetCommand();
int bcWaitAckOld(int id, u32* values, u32 flags);
void bcLibInitOld();
bool bcCmdTimeout(const timeval* a, const timeval* b);

// --- version texts (out needs 32 bytes)
void bcGetVersionString(const u8 v[4], char* out);
void bcGetRevisionString(const u8 v[4], char* out);
void bcGetBasefirmDateString(const u8 v[4], char* out);

// --- shared memory (offsets into the board's shared window)
int bcShmInit();
int bcShmExit();
u32 bcShmAlloc(u32 size);
int bcShmFree(u32 offset);
int bcShmCopyTo(u32 offset, const void* data, u32 length);
int bcShmCopyFrom(void* data, u32 offset, u32 length);
u32 bcShmReadl(u32 offset);
s32 bcShmReadw(u32 offset);
s32 bcShmReadb(u32 offset);
void bcShmWritel(u32 value, u32 offset);
void bcShmWritew(u16 value, u32 offset);
void bcShmWriteb(u8 value, u32 offset);

// --- SRAM: offsets, buffer addresses and lengths must be multiples of 4.
// The length on success; -1 for a refused argument or a failed transfer.
int bcSramCopyTo(u32 sramOffset, const void* data, u32 length);
int bcSramCopyFrom(void* data, u32 sramOffset, u32 length);
int bcSramSet(u32 sramOffset, u8 value, u32 length);

// --- time and log
void bcStartTime(int n);
s32 bcSnapTime(int n);
void bcSnapTimeP(int n);
s32 bcSubTv(const timeval* a, const timeval* b);
void bcUDelay(u32 us);
void bcLog(u32 bits, const char* format, ...) __attribute__((format(printf, 2, 3)));
u32 bcSetLogMask(u32 mask);
