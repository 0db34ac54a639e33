#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_local.h"

const char* const bcLibVersion = "bcLib: base-board command layer";

std::unique_ptr<bcDriver> g_fdBb;
u32 s_DrvVer = 0;
bool s_bUse015ioctl = false;
bool s_bUse100ioctl = false;
lumet::CriticalSection* s_sem = nullptr;
lumet::CriticalSection* s_semSram = nullptr;
lumet::CriticalSection* s_semShm = nullptr;

namespace {

u32 s_logMask = 0;
timeval s_tv[256];

// The old interface's bookkeeping: one bit per id modulo 32, answers and send
// times by id.
constexpr int kOldIds = 128;
u32 s_vecBcLock = 0;
u32 s_vecBcRecv = 0;
BC_ACK s_aBcRecvBuf[kOldIds];
timeval s_tvReq[kOldIds];
timeval s_tvPoll[kOldIds];

// Pause between two polls of a command that has not completed yet.
constexpr u32 kPollPauseUs = 100;
// How long the old host command area may stay busy.
constexpr s32 kHostAreaTimeoutUs = 5000;
// The drain stops when no target command arrives within this time.
constexpr u32 kDrainWaitUs = 200000;

u32 bcIdBit(int id) { return 1u << (static_cast<u32>(id) % 32u); }

void bcCmdUnlock(int id) {
  s_vecBcLock &= ~bcIdBit(id);
  s_vecBcRecv &= ~bcIdBit(id);
  s_aBcRecvBuf[id].word[0] = 0;
}

void bcCopyValues(const BC_ACK& ack, u32* values, u32 flags) {
  if (values == nullptr) return;
  std::memcpy(values, &ack.word[2], sizeof(u32) * static_cast<size_t>(bcWaitValueCount(flags)));
}

void bcCloseAll() {
  g_fdBb.reset();
  delete s_sem;
  delete s_semSram;
  s_sem = nullptr;
  s_semSram = nullptr;
}

}  // namespace

void bcNow(timeval* out) { amClockGet()->now(out); }

int bcPollPauseAndCheck(const timeval* start) {
  amClockGet()->wait(kPollPauseUs, false);
  timeval now;
  bcNow(&now);
  return bcCmdTimeout(&now, start) ? 1 : 0;
}

int bcWaitValueCount(u32 flags) {
  u32 n = flags & 7u;
  return n >= 2 && n <= 6 ? static_cast<int>(n) : 1;
}

// --- library

int bcLibInit() {
  if (g_fdBb) return 1;
  g_fdBb = bcDriverOpen();
  if (!g_fdBb) return 0;
  s_sem = new lumet::CriticalSection();
  s_semSram = new lumet::CriticalSection();

  u8 v[4] = {0, 0, 0, 0};
  if (g_fdBb->request(BC_IOCTL_GET_DRIVER_VERSION, reinterpret_cast<uintptr_t>(v)) < 0) {
    std::memset(v, 0, sizeof v);
  }
  s_DrvVer = (u32{v[0]} << 24) | (u32{v[1]} << 16) | (u32{v[2]} << 8) | v[3];

  bcChangeDriverInterface(s_DrvVer);
  if (bcShmInit() <= 0) {
    bcCloseAll();
    return 0;
  }
  if (!bcCheckDriverVersion(s_DrvVer, 0x01000000)) {
    if (g_fdBb->request(BC_IOCTL_RESET_COMMAND_AREA, 0) < 0) {
      bcShmExit();
      bcCloseAll();
      return 0;
    }
    bcCleanUpTargetCommandArea();
  }
  return 1;
}

int bcLibExit() {
  if (g_fdBb) bcShmExit();
  bcCloseAll();
  s_DrvVer = 0;
  s_bUse015ioctl = false;
  s_bUse100ioctl = false;
  return 1;
}

bool bcLibIsOpen() { return static_cast<bool>(g_fdBb); }

u32 bcGetDriverVersion() { return s_DrvVer; }

bool bcCheckDriverVersion(u32 have, u32 need) { return (have >> 16) >= (need >> 16); }

void bcChangeDriverInterface(u32 version) {
  s_bUse100ioctl = bcCheckDriverVersion(version, 0x01000000);
  s_bUse015ioctl = bcCheckDriverVersion(version, 0x000F0000);
  if (!s_bUse015ioctl) {
    bcLibInitOld();
    bcCleanUpTargetCommandArea();
  }
}

void bcCleanUpTargetCommandArea() {
  if (s_bUse015ioctl || !g_fdBb) return;
  // Stale answers of a previous run are dropped; a board that keeps
  // answering for the whole command time-out ends the drain.
  timeval start;
  bcNow(&start);
  BC_ACK ack;
  while (g_fdBb->waitReadable(kDrainWaitUs) == 1 &&
         g_fdBb->request(BC_IOCTL_READ_TARGET_COMMAND, reinterpret_cast<uintptr_t>(&ack)) >= 0) {
    timeval now;
    bcNow(&now);
    if (bcCmdTimeout(&now, &start)) break;
  }
}

// --- commands

int bcSendBaseCommand(const BC_CMD* command) {
  if (command == nullptr || !g_fdBb) return BC_ERR_FAILED;
  lumet::CriticalLock lock(s_sem);
  if (!s_bUse015ioctl) return bcWriteHostCommand(command);
  BC_CMD sent = *command;
  if (g_fdBb->request(BC_IOCTL_SEND_COMMAND, reinterpret_cast<uintptr_t>(&sent)) < 0) {
    return BC_ERR_FAILED;
  }
  if ((sent.word[0] & BC_ACK_COMPLETE) == 0) return BC_ERR_FAILED;
  return static_cast<int>(sent.word[0] & ~BC_ACK_COMPLETE);
}

int bcWaitAck(int id, u32* values, u32 flags) {
  if (id == -1 || !g_fdBb) {
    if (id == -1) bcLog(1, "[%s] ID=%08X\n", __func__, static_cast<u32>(id));
    return BC_ERR_BAD_ID;
  }
  lumet::CriticalLock lock(s_sem);
  if (!s_bUse015ioctl) return bcWaitAckOld(id, values, flags);
  timeval start;
  bcNow(&start);
  for (;;) {
    BC_ACK ack{};
    ack.word[0] = static_cast<u32>(id);
    if (g_fdBb->request(BC_IOCTL_POLL_ACK, reinterpret_cast<uintptr_t>(&ack)) < 0) {
      return BC_ERR_BAD_ID;
    }
    if (ack.word[0] & BC_ACK_COMPLETE) {
      bcCopyValues(ack, values, flags);
      return static_cast<s32>(ack.word[1]);
    }
    if (flags & BC_WAIT_POLL_ONCE) return 0;
    if (bcPollPauseAndCheck(&start) != 0) return BC_ERR_TIMEOUT;
  }
}

int bcWriteHostCommand(const BC_CMD* command) {
  if (command == nullptr || !g_fdBb) return BC_ERR_FAILED;
  lumet::CriticalLock lock(s_sem);
  timeval start;
  bcNow(&start);
  for (;;) {
    s32 state = -1;
    if (g_fdBb->request(BC_IOCTL_HOST_AREA_STATE, reinterpret_cast<uintptr_t>(&state)) >= 0 &&
        state >= 0) {
      break;
    }
    timeval now;
    bcNow(&now);
    if (bcSubTv(&now, &start) > kHostAreaTimeoutUs) return BC_ERR_TIMEOUT;
    bcUDelay(10);
  }

  // Two id groups of 32: system commands (bits 12-15 clear) from 0, the
  // others from 64. A full group is refused rather than waited on.
  u32 code = command->word[0] & 0xFFFFFF;
  int base = (code & 0xF000u) == 0 ? 0 : 64;
  int id = -1;
  for (int i = base; i < base + 32; ++i) {
    if ((s_vecBcLock & bcIdBit(i)) == 0) {
      id = i;
      break;
    }
  }
  if (id < 0) return BC_ERR_FAILED;
  s_vecBcLock |= bcIdBit(id);

  BC_CMD sent = *command;
  sent.word[0] = BC_ACK_COMPLETE | (static_cast<u32>(id) << 24) | code;
  if (g_fdBb->request(BC_IOCTL_WRITE_HOST_COMMAND, reinterpret_cast<uintptr_t>(&sent)) < 0) {
    s_vecBcLock &= ~bcIdBit(id);
    return BC_ERR_FAILED;
  }
  bcNow(&s_tvReq[id]);
  return id;
}

int bcReadTargetCommand() {
  if (!g_fdBb || g_fdBb->waitReadable(10) != 1) return 0;
  BC_ACK ack;
  if (g_fdBb->request(BC_IOCTL_READ_TARGET_COMMAND, reinterpret_cast<uintptr_t>(&ack)) < 0) return 0;
  int id = static_cast<int>((ack.word[0] >> 24) & 0x7F);
  s_aBcRecvBuf[id] = ack;
  s_vecBcRecv |= bcIdBit(id);
  return 1;
}

int bcWaitAckOld(int id, u32* values, u32 flags) {
  if (id < 0 || id >= kOldIds) return BC_ERR_RANGE;
  lumet::CriticalLock lock(s_sem);
  for (;;) {
    bcReadTargetCommand();
    bcNow(&s_tvPoll[id]);
    if (s_vecBcRecv & bcIdBit(id)) {
      s32 result = static_cast<s32>(s_aBcRecvBuf[id].word[1]);
      bcCopyValues(s_aBcRecvBuf[id], values, flags);
      bcCmdUnlock(id);
      return result;
    }
    if (flags & BC_WAIT_POLL_ONCE) return 0;
    if (bcCmdTimeout(&s_tvPoll[id], &s_tvReq[id])) return BC_ERR_TIMEOUT;
    amClockGet()->wait(kPollPauseUs, false);
  }
}

void bcLibInitOld() {
  s_vecBcLock = 0;
  s_vecBcRecv = 0;
  std::memset(s_aBcRecvBuf, 0, sizeof s_aBcRecvBuf);
}

bool bcCmdTimeout(const timeval* a, const timeval* b) {
  s64 ms = (s64{a->tv_sec} - b->tv_sec) * 1000 + (s64{a->tv_usec} - b->tv_usec) / 1000;
  return ms > BC_COMMAND_TIMEOUT_MS;
}

// --- version texts

void bcGetVersionString(const u8 v[4], char* out) {
  if (v[0] == 0 && v[1] < 0x10) {
    if (v[1] != 0) {
      std::sprintf(out, "%x.%02x (%02x%02x%02x%02x)", v[0], v[1], v[0], v[1], v[2], v[3]);
    } else if (v[3] != 0) {
      std::sprintf(out, "%hhx.%hhx.%hhx-%hhx", v[0], v[1], v[2], v[3]);
    } else {
      std::sprintf(out, "%hhx.%hhx.%hhx", v[0], v[1], v[2]);
    }
  } else if (v[2] >= 'a' && v[2] <= 'z') {
    std::sprintf(out, "%x.%02x%c", v[0], v[1], v[2]);
  } else {
    std::sprintf(out, "%x.%02x", v[0], v[1]);
  }
}

void bcGetRevisionString(const u8 v[4], char* out) { std::sprintf(out, "%u", v[3]); }

void bcGetBasefirmDateString(const u8 v[4], char* out) {
  std::sprintf(out, "%02hhx%02hhx/%hhx/%hhx", v[0], v[1], v[2], v[3]);
}

// --- time and log

void bcStartTime(int n) {
  if (n >= 0 && n < 256) bcNow(&s_tv[n]);
}

s32 bcSnapTime(int n) {
  if (n < 0 || n >= 256) return -1;
  timeval now;
  bcNow(&now);
  return bcSubTv(&now, &s_tv[n]);
}

void bcSnapTimeP(int n) { (void)bcSnapTime(n); }

s32 bcSubTv(const timeval* a, const timeval* b) {
  constexpr s32 kFar = 2000000000;
  s64 seconds = s64{a->tv_sec} - b->tv_sec;
  if (seconds >= 2000 || seconds <= -2000) return kFar;
  s32 us = amTimerDiffUsec(b, a);
  return us < 0 ? kFar : us;
}

void bcUDelay(u32 us) { amClockGet()->wait(us, true); }

void bcLog(u32 bits, const char* format, ...) {
  if ((bits & s_logMask) == 0) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  vud::Platform::printf("(BC):%s", text);
}

u32 bcSetLogMask(u32 mask) {
  u32 old = s_logMask;
  s_logMask = mask;
  return old;
}
