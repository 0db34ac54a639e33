/*
 * Reads files, or sector ranges of them, through a fixed pool of handles that each own one OSQSTM
 * stream. A read either wraps the caller's buffer in a ring joint or takes the caller's own joint,
 * then starts the stream at the handle's position and returns. OSQF_ExecServer later copies the
 * stream's state and progress into the handle, and at the end or on an error it moves the position
 * and lets go of the joint. The helpers with lower-case names take no lock: they touch the shared
 * pool and call history, and rely on the caller holding it. The reads leave the lock before they
 * run a file-system pass.
 */
#include "audio/middleware/osqf.h"

#include <cstring>

#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqf_local.h"
#include "audio/middleware/osqt.h"

// One slot of the pool; all zero means free. Positions and counts are in sectors, and pos stays at
// the start of a read until that read ends.
struct _osq_fs {
  u8 used;
  u8 stat;
  u8 sjflag;    // the joint is the caller's
  u8 stoppend;  // OSQF_StopNw until the server sees the stream stopped
  OSQSTM stm;
  SJ sj;
  s32 fsize_sct;  // OSQF_WHOLE_FILE until resolved
  s32 pos;        // from the start of the range
  s32 rd_start;   // first sector of the current read in the file
  // What the current read really asks for: the caller's count cut to what is left of the range.
  s32 reqsct;
  // Sectors delivered by the current or last read, derived from the stream's position minus pos.
  s32 nread;
  void* buf;
  s32 bufsize;
  s32 unit_sct;
  // First sector of the range in the file; added to pos it gives rd_start.
  s32 ofst;
  s32 attr;
};

namespace {

// Sectors per stream request unless OSQF_SetReqRdSct changes it; with 2048-byte sectors, 1,048,576
// bytes.
constexpr s32 kFileDefUnit = 512;
// Just large enough to take the stream from the normal slots rather than the real-time ones.
constexpr s32 kRequestSize = OSQSTM_NRML_REQSIZE;

// Calls on the handles, kept for inspection in a debugger.
enum { HIST_OPEN = 1, HIST_OPEN_ENTRY, HIST_CLOSE, HIST_READ, HIST_STOP, HIST_SEEK, HIST_STOPNW, HIST_NUM };
struct HistEntry {
  u8 cmd;
  u8 phase;  // 0 entered, 1 left
  u16 count;
  intptr_t arg[3];
};

struct Osqf {
  s32 init_cnt = 0;
  _osq_fs obj[OSQF_MAX_OBJ] = {};
  HistEntry hist[16];
  s32 hist_pos = 0;
  u16 hist_count[HIST_NUM] = {};
  s32 ocbi_sw = 0;
};

Osqf osqf;

// The history is a ring of 16 entries: after index 15 the next write goes to 0 and replaces the
// oldest. Only an entering call raises the counter, so its leaving entry carries the same number
// and the two can be paired.
void osqf_Hist(u8 cmd, u8 phase, intptr_t a0 = 0, intptr_t a1 = 0, intptr_t a2 = 0) {
  if (phase == 0) osqf.hist_count[cmd]++;
  osqf.hist[osqf.hist_pos] = HistEntry{cmd, phase, osqf.hist_count[cmd], {a0, a1, a2}};
  osqf.hist_pos = (osqf.hist_pos + 1) % 16;
}

// Enters on construction and leaves on destruction.
struct Hist {
  // Being an object, it records the leaving on each return path. Where it is declared after the
  // lock guard it is destroyed before the guard, so that last write is still under the lock.
  u8 cmd;
  Hist(u8 c, intptr_t a0 = 0, intptr_t a1 = 0, intptr_t a2 = 0) : cmd(c) { osqf_Hist(cmd, 0, a0, a1, a2); }
  ~Hist() { osqf_Hist(cmd, 1); }
};

// Filling the history with 0xFF makes entries never written stand out. The slots are only blanked
// and their streams not destroyed, so open handles must be closed before this runs.
void osqf_Clear() {
  for (_osq_fs& h : osqf.obj) h = _osq_fs{};
  std::memset(osqf.hist, 0xFF, sizeof osqf.hist);
  osqf.hist_pos = 0;
  std::memset(osqf.hist_count, 0, sizeof osqf.hist_count);
  osqf_PtClear();
}

// The address is compared with the pool's bounds before used is read, so a null or foreign pointer
// is not dereferenced.
bool osqf_Valid(const _osq_fs* h) { return h >= &osqf.obj[0] && h < &osqf.obj[OSQF_MAX_OBJ] && h->used; }

// The handle, or null after reporting the call's message.
_osq_fs* osqf_Check(_osq_fs* h, const char* text) {
  if (osqf_Valid(h)) return h;
  OSQERR_CallErrFunc1_(text);
  return nullptr;
}

// Rounds up, so a partly filled last sector counts: with 2048-byte sectors, 2048 bytes give 1,
// 2049 give 2 and 0 give 0. The sum is made in 64 bits.
s32 osqf_Sectors(s64 bytes) { return (s32)((bytes + OSQF_SCT_LEN - 1) / OSQF_SCT_LEN); }

// Waits until the stream's open has finished, opened or failed. True when
// the file is open.
bool osqf_WaitOpen(_osq_fs* h) {
  OSQSTM stm = h->stm;
  // A failed open also ends the wait, because its request is then no longer pending; without the
  // second test the loop would never finish.
  osqt_DriveFsUntil([stm] { return OSQSTM_IsOpened(stm) || !OSQSTM_IsOpenReq(stm); });
  return OSQSTM_IsOpened(stm) != 0;
}

// Turns the whole-file marker into a real length, once, and may wait for the open to do so. A
// failed open leaves 0, which is no longer the marker, so later calls do not ask again. A range
// given at opening is kept as it is.
void osqf_ResolveSize(_osq_fs* h) {
  if (h->fsize_sct != OSQF_WHOLE_FILE) return;
  h->fsize_sct = osqf_WaitOpen(h) ? osqf_Sectors(OSQSTM_GetFileLen64(h->stm)) : 0;
}

// Destroys only the ring a read made for itself; a joint passed in by the caller is merely
// forgotten. The stream must be finished with the joint before this is called.
void osqf_DropSj(_osq_fs* h) {
  if (h->sj && !h->sjflag) SJ_Destroy(h->sj);
  h->sj = nullptr;
  h->sjflag = 0;
}

_osq_fs* osqf_CreateOsqFs() {
  _osq_fs* h = nullptr;
  for (_osq_fs& c : osqf.obj)
    if (!c.used) {
      h = &c;
      break;
    }
  if (h == nullptr) {
    OSQERR_CallErrFunc1_("E04041201:not enough OSQF handle (osqf_CreateOsqFs)");
    return nullptr;
  }
  // The stream comes before the slot is marked used, so a failure here leaves the slot free. It
  // starts without a joint, since each read supplies its own.
  OSQSTM stm = OSQSTM_Create(nullptr, kRequestSize);
  if (stm == nullptr) {
    OSQERR_CallErrFunc1_("E02111001:can't create stm handle (osqf_CreateOsqFs)");
    return nullptr;
  }
  *h = _osq_fs{};
  h->used = 1;
  h->stat = OSQF_STAT_STOP;
  h->stm = stm;
  h->unit_sct = kFileDefUnit;
  return h;
}

void osqf_Free(_osq_fs* h) {
  // The stream goes first because it may still hold the joint.
  OSQSTM_Destroy(h->stm);
  osqf_DropSj(h);
  *h = _osq_fs{};
}

// Without waiting, the handle is returned while the open is still pending, and a failure shows
// only later. With waiting, a failed open frees the slot again and gives null, and the length is
// settled before the return.
_osq_fs* osqf_Open(const char* name, s32 attr, s32 start_sct, s32 nsct, bool wait) {
  _osq_fs* h = osqf_CreateOsqFs();
  if (h == nullptr) return nullptr;
  h->attr = attr;
  h->ofst = start_sct;
  h->fsize_sct = nsct;
  OSQSTM_BindFileNw(h->stm, name, attr, start_sct, nsct);
  if (!wait) return h;
  if (!osqf_WaitOpen(h)) {
    osqf_Free(h);
    return nullptr;
  }
  osqf_ResolveSize(h);
  return h;
}

s32 osqf_Stop(_osq_fs* h) {
  if (h->stat == OSQF_STAT_STOP) return h->pos;
  // A completed read has already let go of its joint, so only the state changes. Otherwise the
  // stream is stopped first, and waited for, before its joint is dropped. pos is not moved: a read
  // from 100 stopped after 4 sectors leaves nread at 4 and pos at 100, so the next read begins at
  // 100 again.
  if (h->stat != OSQF_STAT_COMPLETE) {
    OSQSTM_Stop(h->stm);
    h->nread = OSQSTM_Tell(h->stm) - h->pos;
    osqf_DropSj(h);
  }
  h->stat = OSQF_STAT_STOP;
  return h->pos;
}

// Starts a read into the attached joint (steps under the lock); the caller
// runs one file-system pass after leaving it.
s32 osqf_StartRead(_osq_fs* h, s32 nsct) {
  // The server leaves a stream in its end or error state after a read, so it has to be stopped
  // before it gets a new joint and position.
  if (OSQSTM_GetStat(h->stm) != OSQSTM_STAT_STOP) OSQSTM_Stop(h->stm);
  osqf_ResolveSize(h);
  // Counted from the start of the file, while the seek below uses pos alone because the stream
  // counts from the start of the range. A range opened at 100 with pos 5 gives 105 here.
  h->rd_start = h->ofst + h->pos;
  h->nread = 0;
  // A file that never opened cannot deliver anything: the read ends in
  // error at once instead of waiting for data that cannot come.
  if (!OSQSTM_IsOpened(h->stm)) {
    h->reqsct = 0;
    h->stat = OSQF_STAT_ERROR;
    return 0;
  }
  // With a length of 10, pos 8 and nsct 5, left is 2 and two sectors are requested. At the end of
  // the range left is 0, and the read completes at once without starting the stream.
  s32 left = h->fsize_sct - h->pos;
  h->reqsct = nsct < left ? nsct : left;
  if (h->reqsct <= 0) {
    h->reqsct = 0;
    h->stat = OSQF_STAT_COMPLETE;
    return 0;
  }
  OSQSTM_SetEos(h->stm, -1);
  OSQSTM_SetSj(h->stm, h->sj);
  OSQSTM_SetReqRdSize(h->stm, h->unit_sct);
  // A flag left from an earlier OSQF_StopNw belongs to the previous read and must not end this
  // one.
  h->stoppend = 0;
  h->stat = OSQF_STAT_READ;
  OSQSTM_SetPause(h->stm, 0);
  // The seek has to precede the start, which reads from the stream's current position.
  OSQSTM_Seek(h->stm, h->pos);
  OSQSTM_Start2(h->stm, h->reqsct);
  return h->reqsct;
}

// Gives the sectors requested, 0 when nothing was started (a read is running, the range is at its
// end or the file did not open), or a negative number on bad arguments or a joint problem.
s32 osqf_ReadNw32(_osq_fs* h, s32 nsct, void* buf) {
  Hist hist(HIST_READ, (intptr_t)h, nsct, (intptr_t)buf);
  if (!osqf_Check(h, "E9040816:'osqf' is NULL.(osqf_ReadNw32)")) return -3;
  if (nsct < 0) {
    OSQERR_CallErrFunc1_("E9040817:'nsct' is negative.(osqf_ReadNw32)");
    return -3;
  }
  if (buf == nullptr) {
    OSQERR_CallErrFunc1_("E9040818:'buf' is NULL.(osqf_ReadNw32)");
    return -3;
  }
  if (h->stat == OSQF_STAT_READ) return 0;
  if (h->sj && !h->sjflag) {
    OSQERR_CallErrFunc1_("E9040821:'sj' must be NULL.(osqf_ReadNw32)");
    return -1;
  }
  // The ring describes the caller's buffer; a read never delivers more than
  // a stream can count, so the ring need not be larger than that.
  s32 ring_sct = nsct < OSQF_WHOLE_FILE ? nsct : OSQF_WHOLE_FILE;
  // The stream writes straight into the caller's buffer, which must hold nsct sectors and stay
  // valid until the read has ended or stopped. With 2048-byte sectors and a cap of 0xFFFFF the
  // size is 2,147,481,600 bytes, which still fits an s32.
  SJ sj = SJRBF_Create(static_cast<u8*>(buf), ring_sct * OSQF_SCT_LEN, 0);
  if (sj == nullptr) return -2;
  h->sj = sj;
  h->sjflag = 0;
  h->buf = buf;
  h->bufsize = ring_sct * OSQF_SCT_LEN;
  s32 r = osqf_StartRead(h, nsct);
  // The server lets go of joints only for reads that started or were stopped, so a ring that never
  // came into use is destroyed here.
  if (r == 0) osqf_DropSj(h);
  return r;
}

s32 osqf_ReadSj32(_osq_fs* h, s32 nsct, SJ sj) {
  Hist hist(HIST_READ, (intptr_t)h, nsct, (intptr_t)sj);
  if (!osqf_Check(h, "E9040811:'osqf' is NULL.(osqf_ReadSj32)")) return -3;
  if (nsct < 0) {
    OSQERR_CallErrFunc1_("E9040812:'nsct'is negative.(osqf_ReadSj32)");
    return -3;
  }
  if (sj == nullptr) {
    OSQERR_CallErrFunc1_("E9040813:'sj'is NULL.(osqf_ReadSj32)");
    return -3;
  }
  if (h->stat == OSQF_STAT_READ) return 0;
  osqf_DropSj(h);
  h->sj = sj;
  // Marks the joint as the caller's, so ending the read does not destroy it. If it is smaller than
  // the read, the read advances only as a consumer empties it.
  h->sjflag = 1;
  s32 r = osqf_StartRead(h, nsct);
  if (r == 0) osqf_DropSj(h);
  return r;
}

// Runs one file-system pass after a read started, outside the lock, so the
// first device request goes out before the call returns.
s32 osqf_AfterStart(s32 r) {
  if (r > 0) OSQT_ExecFsSvr();
  return r;
}

}  // namespace

// Takes no lock and checks neither name nor range, unlike the public opens; the caller must have
// seen to both.
_osq_fs* osqf_OpenEntry(const char* name, s32 attr, s32 start_sct, s32 nsct, bool wait) {
  Hist hist(HIST_OPEN_ENTRY, (intptr_t)name, start_sct, nsct);
  return osqf_Open(name, attr, start_sct, nsct, wait);
}

void OSQF_Init() {
  OsqCrsGuard g;
  if (osqf.init_cnt++ == 0) osqf_Clear();
}

void OSQF_Finish() {
  OsqCrsGuard g;
  // Surplus calls are ignored and only the last matching one goes on. Closing must come before
  // clearing, or the streams would be lost with their slots.
  if (osqf.init_cnt == 0 || --osqf.init_cnt > 0) return;
  OSQF_CloseAll();
  osqf_Clear();
}

void OSQF_Ocbi() {}

void OSQF_SetOcbiSw(s32 on) {
  OsqCrsGuard g;
  osqf.ocbi_sw = on;
}

_osq_fs* OSQF_Open(const char* name, s32 attr) {
  OsqCrsGuard g;
  Hist hist(HIST_OPEN, (intptr_t)name, attr);
  if (name == nullptr) {
    OSQERR_CallErrFunc1_("E2005121502 : NULL pointer is passed.");
    return nullptr;
  }
  return osqf_Open(name, attr, 0, OSQF_WHOLE_FILE, true);
}

_osq_fs* OSQF_OpenRange(const char* name, s32 attr, s32 start_sct, s32 nsct) {
  OsqCrsGuard g;
  Hist hist(HIST_OPEN, (intptr_t)name, start_sct, nsct);
  if (name == nullptr) {
    OSQERR_CallErrFunc1_("E2005121502 : NULL pointer is passed.");
    return nullptr;
  }
  if (start_sct < 0 || nsct < 0) {
    OSQERR_CallErrFunc1_("E2005121505 : Illegal range is passed.");
    return nullptr;
  }
  return osqf_Open(name, attr, start_sct, nsct, true);
}

_osq_fs* OSQF_OpenNw(const char* name, s32 attr) {
  OsqCrsGuard g;
  Hist hist(HIST_OPEN, (intptr_t)name, attr);
  if (name == nullptr) {
    OSQERR_CallErrFunc1_("E2005121503 : NULL pointer is passed.");
    return nullptr;
  }
  return osqf_Open(name, attr, 0, OSQF_WHOLE_FILE, false);
}

s32 OSQF_IsOpened(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E2005121504 : NULL pointer is passed.")) return 0;
  // True once the open has finished, also when it failed. After a failure the length is 0 and a
  // read ends in error.
  return OSQSTM_IsOpened(fs->stm) || !OSQSTM_IsOpenReq(fs->stm);
}

void OSQF_Close(_osq_fs* fs) {
  OsqCrsGuard g;
  Hist hist(HIST_CLOSE, (intptr_t)fs);
  if (!osqf_Valid(fs)) return;
  // An open still in progress is waited for first, then the read is stopped, and only then is the
  // file released.
  osqf_WaitOpen(fs);
  osqf_Stop(fs);
  OSQSTM_ReleaseFile(fs->stm);
  osqf_Free(fs);
}

// The lock is taken again inside OSQF_Close, and already held when OSQF_Finish calls this, so it
// has to nest.
void OSQF_CloseAll() {
  OsqCrsGuard g;
  for (_osq_fs& h : osqf.obj)
    if (h.used) OSQF_Close(&h);
}

s32 OSQF_ReadNw(_osq_fs* fs, s32 nsct, void* buf) {
  s32 r;
  {
    OsqCrsGuard g;
    r = osqf_ReadNw32(fs, nsct, buf);
  }
  return osqf_AfterStart(r);
}

s32 OSQF_ReadNw32(_osq_fs* fs, s32 nsct, void* buf) { return OSQF_ReadNw(fs, nsct, buf); }

s32 OSQF_ReadSj32(_osq_fs* fs, s32 nsct, SJ sj) {
  s32 r;
  {
    OsqCrsGuard g;
    r = osqf_ReadSj32(fs, nsct, sj);
  }
  return osqf_AfterStart(r);
}

s32 OSQF_ReadSj(_osq_fs* fs, s32 nsct, SJ sj) { return OSQF_ReadSj32(fs, nsct, sj); }

s32 OSQF_Stop(_osq_fs* fs) {
  OsqCrsGuard g;
  Hist hist(HIST_STOP, (intptr_t)fs);
  if (fs == nullptr || !osqf_Valid(fs)) {
    OSQERR_CallErrFunc1_("E9040822:'osqf' is NULL.(osqf_Stop)");
    return -3;
  }
  if (fs->stm == nullptr) {
    OSQERR_CallErrFunc1_("E9040823:'osqf->stm' is NULL.(osqf_Stop)");
    return -1;
  }
  return osqf_Stop(fs);
}

s32 OSQF_StopNw(_osq_fs* fs) {
  OsqCrsGuard g;
  Hist hist(HIST_STOPNW, (intptr_t)fs);
  if (fs == nullptr || !osqf_Valid(fs)) {
    OSQERR_CallErrFunc1_("E2092301:'osqf' is NULL.(osqf_StopNw)");
    return -3;
  }
  if (fs->stm == nullptr) {
    OSQERR_CallErrFunc1_("E2092302:'osqf->stm' is NULL.(osqf_StopNw)");
    return -1;
  }
  // A completed read has nothing left to stop and changes state at once. Any other read keeps its
  // state and joint until the server sees the stream stopped, so the buffer must not be reused
  // before then.
  if (fs->stat == OSQF_STAT_COMPLETE) fs->stat = OSQF_STAT_STOP;
  if (fs->stat != OSQF_STAT_STOP) {
    OSQSTM_StopNw(fs->stm);
    fs->stoppend = 1;
  }
  return fs->pos;
}

s32 OSQF_Seek(_osq_fs* fs, s32 nsct, s32 origin) {
  OsqCrsGuard g;
  Hist hist(HIST_SEEK, (intptr_t)fs, nsct, origin);
  if (!osqf_Check(fs, "E9040825:'osqf' is NULL.(osqf_Seek)")) return -3;
  if (origin < 0 || origin > 2) {
    OSQERR_CallErrFunc1_("E9040826:'type' is illigal.(osqf_Seek)");
    return -3;
  }
  osqf_ResolveSize(fs);
  // Stopping does not move pos, so a seek relative to the current position counts from where the
  // interrupted read began.
  if (fs->stat == OSQF_STAT_READ) osqf_Stop(fs);
  // Origin 0 counts from the start, 1 from pos and 2 from the end, in 64 bits so the sum cannot
  // overflow. The result is held within 0 and the length: with 100 sectors, -10 from the end gives
  // 90 and +5 gives 100.
  s64 target = origin == 0 ? (s64)nsct : origin == 1 ? (s64)fs->pos + nsct : (s64)fs->fsize_sct + nsct;
  fs->pos = (s32)(target < 0 ? 0 : target > fs->fsize_sct ? fs->fsize_sct : target);
  return fs->pos;
}

s32 OSQF_Tell(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E9040827:'osqf' is NULL.(OSQF_Tell)")) return -3;
  return fs->pos;
}

s32 OSQF_GetFsizeSct(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E9040828:'osqf' is NULL.(osqf_GetFsizeSct)")) return -3;
  osqf_ResolveSize(fs);
  return fs->fsize_sct;
}

s32 OSQF_GetFsizeByte(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E2005101910:'osqf' is NULL.(osqf_GetFsizeByte)")) return -3;
  return osqf_WaitOpen(fs) ? OSQSTM_GetFileLen(fs->stm) : 0;
}

s64 OSQF_GetFsizeByte64(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E2005101911:'osqf' is NULL.(osqf_GetFsizeByte64)")) return -3;
  return osqf_WaitOpen(fs) ? OSQSTM_GetFileLen64(fs->stm) : 0;
}

s32 OSQF_GetNumReadSct(_osq_fs* fs) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E9040831:'osqf' is NULL.(osqf_GetNumReadSct)")) return -3;
  return fs->nread;
}

s32 OSQF_GetStat(_osq_fs* fs) {
  OsqCrsGuard g;
  // Only the address is tested, not used, so a closed handle gives the state of its blank slot
  // without a report.
  if (fs == nullptr || fs < &osqf.obj[0] || fs >= &osqf.obj[OSQF_MAX_OBJ]) {
    OSQERR_CallErrFunc1_("E9040832:'osqf' is NULL.(osqf_GetStat)");
    return -3;
  }
  // A loop that does nothing but poll the state still keeps the streams moving.
  OSQT_ExecFsSvr();
  return fs->stat;
}

s32 OSQF_GetNumReqSct(_osq_fs* fs, s32* start_sct) {
  OsqCrsGuard g;
  if (!osqf_Check(fs, "E9040830:'osqf' is NULL.(osqf_GetNumReqSct)")) {
    if (start_sct) *start_sct = 0;
    return -3;
  }
  if (start_sct) *start_sct = fs->rd_start;
  return fs->reqsct;
}

void OSQF_SetReqRdSct(_osq_fs* fs, s32 nsct) {
  OsqCrsGuard g;
  if (!osqf_Valid(fs)) return;
  // The size is handed to the stream when a read starts, so it can change only between reads.
  if (fs->stat == OSQF_STAT_READ) {
    OSQERR_CallErrFunc1_("E0041201:state is reading(OSQF_SetReqRdSct)");
    return;
  }
  fs->unit_sct = nsct;
}

s32 OSQF_GetStatRead(_osq_fs* fs) {
  OsqCrsGuard g;
  return osqf_Valid(fs) ? OSQSTM_GetReadFlg(fs->stm) : 0;
}

s32 OSQF_IsExistFile(const char* name) {
  if (name == nullptr) {
    OSQERR_CallErrFunc1_("E2005072901: NULL pointer is passed.");
    return 0;
  }
  return OSQSTM_IsExistFile(name);
}

s32 OSQF_GetFileSize(const char* name) { return OSQSTM_GetFileSize(name); }

s64 OSQF_GetFileSize64(const char* name) { return OSQSTM_GetFileSize64(name); }

void OSQF_ExecServer() {
  OsqCrsGuard g;
  for (_osq_fs& h : osqf.obj) {
    if (!h.used) continue;
    if (h.stat == OSQF_STAT_READ) {
      s32 s = OSQSTM_GetStat(h.stm);
      s32 spos = OSQSTM_Tell(h.stm);
      // The stream's number is stored unchanged, so the OSQF states must be numbered like the
      // OSQSTM ones.
      h.stat = (u8)s;
      // Must come before pos moves: from 100 to 104 gives 4, whereas afterwards the difference
      // would be 0.
      h.nread = spos - h.pos;
      if (s == OSQSTM_STAT_END || s == OSQSTM_STAT_ERR) {
        h.pos = spos;
        osqf_DropSj(&h);
      }
    }
    // Completes OSQF_StopNw: the stream no longer uses the joint, so it can go. pos stays at the
    // start of the stopped read.
    if (h.stoppend && OSQSTM_GetStat(h.stm) == OSQSTM_STAT_STOP) {
      h.nread = OSQSTM_Tell(h.stm) - h.pos;
      osqf_DropSj(&h);
      h.stoppend = 0;
      h.stat = OSQF_STAT_STOP;
    }
  }
}
