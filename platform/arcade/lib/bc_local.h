// State of the `bc` layer, shared by its source files.
#pragma once

#include <sys/time.h>

#include <memory>

#include "base/threads/CriticalSection.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/bc_lib.h"
#include "platform/arcade/lib/bc_shm_list.h"

// The open node (null when closed).
extern std::unique_ptr<bcDriver> g_fdBb;
extern u32 s_DrvVer;
extern bool s_bUse015ioctl;
extern bool s_bUse100ioctl;
// Locks for commands, SRAM and shared memory; null while closed (a null
// lock is a no-op, and every call checks g_fdBb first).
extern lumet::CriticalSection* s_sem;
extern lumet::CriticalSection* s_semSram;
extern lumet::CriticalSection* s_semShm;
// The old driver's shared-memory block list (below 1.00).
extern bcShmBlockList* s_sml;

constexpr s32 BC_ERR_FAILED = -1;
constexpr s32 BC_ERR_BAD_ID = -11;
constexpr s32 BC_ERR_TIMEOUT = -21;
constexpr s32 BC_ERR_RANGE = -22;

// Bit 31 of an acknowledgement's word 0: the command is complete.
constexpr u32 BC_ACK_COMPLETE = 0x80000000u;

// The command time-out of every wait of this layer, in milliseconds.
constexpr s64 BC_COMMAND_TIMEOUT_MS = 10000;

// Number of result values bcWaitAck copies for these flags.
int bcWaitValueCount(u32 flags);

// The library clock's time.
void bcNow(timeval* out);
// Pauses between two polls; non-zero once the command time-out has passed
// since start.
int bcPollPauseAndCheck(const timeval* start);

// Repeats poll() while it returns 0, pausing between tries, until it returns
// something else or the command time-out has passed (BC_ERR_TIMEOUT).
template <typename Poll>
int bcPollUntilDone(Poll poll) {
  timeval start;
  bcNow(&start);
  for (;;) {
    int result = poll();
    if (result != 0) return result;
    if (bcPollPauseAndCheck(&start) != 0) return BC_ERR_TIMEOUT;
  }
}
