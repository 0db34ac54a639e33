/*
 * Streams file sectors from cvFs into stream joints, using a fixed table of slots. Most calls only
 * set fields and request flags; OSQSTM_ExecServer then steps each used slot, which settles a stop,
 * release or open and either starts one device read or checks the one in flight. The usual order
 * is create, bind, start, then repeated server passes. The calls with an Nw twin wait for the
 * result through osqt_DriveFsUntil. While rdflg is set the device writes into the chunk in ck, so
 * stops and releases are held back until the read has ended.
 */
#include "audio/middleware/osq_stm.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "audio/middleware/cvfs.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/svm.h"

struct OSQSTM_OBJ {
  u8 used;
  u8 stat;
  u8 rdflg;  // a device request is in flight
  u8 part;   // 1: real-time slots
  SJ sj;
  CVFS fs;
  s32 ofst;      // first sector of the range in the file
  s64 len_byte;
  s32 len_sct;   // OSQSTM_WHOLE_FILE until the open resolves it
  s32 max_chunk;
  // In bytes: no new read starts while the joint already holds this much.
  s32 fill_limit;
  s32 req_sct;   // sectors the device will deliver for the request in flight
  SJ_CK ck;      // the chunk taken for it
  s32 unit_sct;  // sectors per device request
  // The position, counted like pos, where reads halt and eosfn is called.
  s32 eos_sct;
  s64 nread_byte;
  OSQSTM_EOSFN eosfn;
  void* eosobj;
  s32 sj_size;
  u8 pause;
  u8 openreq;
  u8 relreq;
  // Set by a start so that an older pending stop does not end the new run.
  u8 restart;
  u8 stopreq;
  u8 opened;  // a device handle exists, open or still opening
  // Failed reads in a row; a completed read or a new start sets it back to 0.
  s32 retry;
  char fname[CVFS_MAX_PATH + 1];
  s32 attr;
  s32 pos;        // sectors from the range start
  s32 limit_sct;  // of this start
};

namespace {

constexpr s32 kDefUnit = 512;
constexpr s32 kLimitMax = 1048574;  // a limit above this means none

struct OsqStm {
  s32 init_cnt = 0;
  s32 svr_flag = 0;  // re-entry guard of the server
  // A negative value retries without end.
  s32 num_retry = 0;
  s32 num_err = 0;   // streams started without a joint
  s32 rtime_num = 24;
  s32 talk_eos_sct = 25;  // the first sectors a talk handle's stream reads
  s32 nrml_num = 16;
  OSQSTM_OBJ hndl[OSQSTM_MAX_OBJ] = {};
};

OsqStm osqstm;

bool osqstm_Valid(OSQSTM s) { return s >= &osqstm.hndl[0] && s < &osqstm.hndl[OSQSTM_MAX_OBJ] && s->used; }

void osqstm_CantOpen(OSQSTM s, const char* text) {
  OSQERR_CallErrFunc2_(text, s->fname);
  s->stat = OSQSTM_STAT_ERR;
  s->opened = 0;
  s->openreq = 0;
}

void osqstm_Retry(OSQSTM s) {
  // With num_retry 2 the first two failures raise retry to 1 and 2, and the third puts the stream
  // in the error state. With 0 the first failure is final.
  if (osqstm.num_retry >= 0 && s->retry >= osqstm.num_retry) s->stat = OSQSTM_STAT_ERR;
  else if (s->retry < INT_MAX) s->retry++;
}

void osqstm_SetSj(OSQSTM s, SJ sj) {
  s->sj = sj;
  // Free plus filled bytes give the joint's whole capacity.
  s->sj_size = sj ? SJ_GetNumData(sj, SJ_LIN_FREE) + SJ_GetNumData(sj, SJ_LIN_DATA) : 0;
  s->max_chunk = s->sj_size;
  s->fill_limit = s->sj_size;
}

// The open request, once no device request is in flight. False when the
// open failed and the step ends.
bool osqstm_StepOpen(OSQSTM s) {
  if (!s->opened) {
    // Set before the open so that later steps do not open again; openreq stays set while the
    // device is still opening.
    s->opened = 1;
    if (s->fs == nullptr) s->fs = cvFsOpen(s->fname, s->attr, 0);
    if (s->fs == nullptr) {
      osqstm_CantOpen(s, "E02110501 osqstmf_stat_exec: can't open ");
      return false;
    }
  }
  if (cvFsIsFileOpened(s->fs)) {
    // Seeking to the end gives the file length in sectors.
    s32 F = cvFsSeek(s->fs, 0, CVFS_SEEK_END);
    s64 bytes = s->attr != 0 ? (s64)F * OSQSTM_SCT_LEN : cvFsGetFileSizeByHndl(s->fs);
    if (bytes < 0) bytes = cvFsGetFileSize(s->fname);
    cvFsSeek(s->fs, 0, CVFS_SEEK_SET);
    if (s->len_sct == OSQSTM_WHOLE_FILE) {
      s->len_byte = bytes;
      s->len_sct = F;
    }
    if (s->ofst > F) s->ofst = F;
    // Cuts the range to the file: with 100 sectors, offset 90 and length 20, 10 sectors remain. A
    // whole-file bind at offset 90 also ends up with 10. The 64-bit sum keeps a large length from
    // overflowing.
    if ((s64)s->ofst + s->len_sct > F) {
      s->len_sct = F - s->ofst;
      s->len_byte = (s64)s->len_sct * OSQSTM_SCT_LEN;
    }
    s->pos = 0;
    s->openreq = 0;
  }
  if (cvFsGetStat(s->fs) == 3) {
    // Closed and cleared, so that a later bind opens its file afresh.
    cvFsClose(s->fs);
    s->fs = nullptr;
    osqstm_CantOpen(s, "E05072801 osqstmf_stat_exec: can't open ");
    return false;
  }
  return true;
}

void osqstm_ReadStart(OSQSTM s) {
  // Each path below that starts no request lowers the flag again.
  s->rdflg = 1;
  if (s->pause || s->stopreq) {
    s->rdflg = 0;
    return;
  }
  if (s->len_sct == 0) {
    s->rdflg = 0;
    s->stat = OSQSTM_STAT_END;
    return;
  }
  if (s->sj == nullptr) {
    s->rdflg = 0;
    osqstm.num_err++;
    return;
  }
  s32 data = s->sj_size - SJ_GetNumData(s->sj, SJ_LIN_FREE);
  if (data >= s->fill_limit) {
    s->rdflg = 0;
    return;
  }
  SJ_GetChunk(s->sj, SJ_LIN_FREE, s->max_chunk, &s->ck);
  // Only whole sectors are requested. If 40 sectors fit, pos is 20, eos_sct is 25 and the other
  // limits are higher, 5 are read.
  s32 n = s->ck.len / OSQSTM_SCT_LEN;
  auto cap = [&n](s64 v) { if (v < n) n = (s32)v; };
  // Makes a read end exactly on eos_sct, which the equality test in osqstm_ReadCheck needs. Once
  // pos is there no more is read until eos_sct or pos is changed.
  cap((s64)s->eos_sct - s->pos);
  cap((s64)s->len_sct - s->pos);
  cap(s->unit_sct);
  // Counts what was read since the start, not the position: a limit of 10 after a seek to sector
  // 50 covers sectors 50 to 59.
  if (s->limit_sct != OSQSTM_NO_LIMIT) cap(s->limit_sct - s->nread_byte / OSQSTM_SCT_LEN);
  s->req_sct = 0;
  if (n > 0) {
    cvFsSeek(s->fs, s->ofst + s->pos, CVFS_SEEK_SET);
    s->req_sct = cvFsReqRd(s->fs, n, s->ck.data);
  }
  // The request was taken, so the chunk stays out of the joint until osqstm_ReadCheck returns it.
  if (s->req_sct > 0) return;
  // Nothing was started, so the whole chunk goes back. This counts as a failure only if the device
  // reports an error.
  SJ_UngetChunk(s->sj, SJ_LIN_FREE, &s->ck);
  s->rdflg = 0;
  s->ck = SJ_CK{nullptr, 0};
  if (cvFsGetStat(s->fs) == CVFS_STAT_ERR) osqstm_Retry(s);
}

void osqstm_ReadCheck(OSQSTM s) {
  switch (cvFsGetStat(s->fs)) {
    case CVFS_STAT_COMPLETE: {
      s->rdflg = 0;
      SJ_CK first, rest;
      // If 40 sectors were taken and 5 delivered, 5 become data in the joint and 35 return to its
      // free space.
      SJ_SplitChunk(&s->ck, s->req_sct * OSQSTM_SCT_LEN, &first, &rest);
      SJ_PutChunk(s->sj, SJ_LIN_DATA, &first);
      SJ_UngetChunk(s->sj, SJ_LIN_FREE, &rest);
      s->ck = SJ_CK{nullptr, 0};
      s->nread_byte += (s64)s->req_sct * OSQSTM_SCT_LEN;
      s->pos += s->req_sct;
      // Called before the end test, so the callback can still extend the range or move eos_sct. It
      // runs inside the server pass.
      if (s->pos == s->eos_sct && s->eosfn) s->eosfn(s->eosobj);
      if (s->pos >= s->len_sct || (s->limit_sct <= kLimitMax && s->nread_byte / OSQSTM_SCT_LEN >= s->limit_sct))
        s->stat = OSQSTM_STAT_END;
      s->retry = 0;
      break;
    }
    case CVFS_STAT_ERR:
      s->rdflg = 0;
      // pos has not moved, so the next attempt asks for the same sectors.
      SJ_UngetChunk(s->sj, SJ_LIN_FREE, &s->ck);
      s->ck = SJ_CK{nullptr, 0};
      osqstm_Retry(s);
      break;
    default:
      break;
  }
}

void osqstm_Step(OSQSTM s) {
  // Requests are settled in the order stop, release, open, so a file bound right after a release
  // is opened in the same step that closes the old one.
  if (!s->rdflg) {
    if (s->stopreq) {
      s->stopreq = 0;
      if (!s->restart) s->stat = OSQSTM_STAT_STOP;
    }
    if (s->relreq) {
      if (s->fs) cvFsClose(s->fs);
      s->fs = nullptr;
      s->opened = 0;
      s->relreq = 0;
    }
    if (s->openreq && !osqstm_StepOpen(s)) return;
    s->restart = 0;
  }
  // An error, end or stop state starts no read, and neither does an open that is still under way.
  if (s->stat != OSQSTM_STAT_EXEC || !s->opened || s->openreq) return;
  if (s->rdflg) osqstm_ReadCheck(s);
  else osqstm_ReadStart(s);
}

void osqstm_StopNw(OSQSTM s) {
  // A running read cannot be dropped: the stop is only noted, one step settles the read, and a
  // later step changes the state.
  if (s->rdflg && s->stat == OSQSTM_STAT_EXEC) {
    s->stopreq = 1;
    s->restart = 0;
  } else {
    s->stat = OSQSTM_STAT_STOP;
  }
}

void osqstm_Stop(OSQSTM s) {
  osqstm_StopNw(s);
  // Waits for the read as well as the state, so that the joint has its chunk back when this
  // returns.
  osqt_DriveFsUntil([s] { return s->stat == OSQSTM_STAT_STOP && !s->rdflg; });
}

void osqstm_ReleaseFileNw(OSQSTM s) {
  osqstm_StopNw(s);
  // The close is left to the next step that finds no read in flight.
  if (s->opened) s->relreq = 1;
  s->openreq = 0;
}

void osqstm_ReleaseFile(OSQSTM s) {
  osqstm_Stop(s);
  osqstm_ReleaseFileNw(s);
  osqt_DriveFsUntil([s] { return !s->opened && s->fs == nullptr; });
}

void osqstm_Clear() {
  for (OSQSTM_OBJ& s : osqstm.hndl) s = OSQSTM_OBJ{};
}

// Every public call on a handle: the library lock, and the handle checked.
// Calls on a null or stale handle do nothing.
#define OSQSTM_GUARD(s, fail) \
  OsqCrsGuard guard_;         \
  if (!osqstm_Valid(s)) return fail

}  // namespace

void OSQSTM_Init() {
  OsqCrsGuard g;
  if (osqstm.init_cnt++ == 0) osqstm_Clear();
}

void OSQSTM_Finish() {
  OsqCrsGuard g;
  if (osqstm.init_cnt > 0 && --osqstm.init_cnt == 0) osqstm_Clear();
}

void OSQSTM_Reset() {}
void OSQSTM_EntryErrFunc() {}

OSQSTM OSQSTM_Create(SJ sj, s32 reqsize) {
  OsqCrsGuard g;
  bool rtime = reqsize < OSQSTM_NRML_REQSIZE;
  // Real-time streams search from the front of the table, the others among its last nrml_num
  // slots. If the two parts overlap, the used test still keeps a slot from being given out twice.
  s32 from = rtime ? 0 : OSQSTM_MAX_OBJ - osqstm.nrml_num;
  s32 count = rtime ? osqstm.rtime_num : osqstm.nrml_num;
  for (s32 i = from; i < from + count; i++) {
    OSQSTM s = &osqstm.hndl[i];
    if (s->used) continue;
    *s = OSQSTM_OBJ{};
    s->used = 1;
    s->part = rtime ? 1 : 0;
    s->stat = OSQSTM_STAT_STOP;
    s->unit_sct = kDefUnit;
    s->limit_sct = OSQSTM_NO_LIMIT;
    osqstm_SetSj(s, sj);
    return s;
  }
  return nullptr;
}

void OSQSTM_Destroy(OSQSTM stm) {
  OSQSTM_GUARD(stm, );
  // The file must be closed before the slot is cleared, since clearing forgets the device handle.
  osqstm_ReleaseFile(stm);
  *stm = OSQSTM_OBJ{};
}

void OSQSTM_BindFileNw(OSQSTM stm, const char* name, s32 attr, s32 start_sct, s32 nsct) {
  OSQSTM_GUARD(stm, );
  // fname has one byte more than CVFS_MAX_PATH, so a name of exactly that length still fits. A
  // longer or null name fails at once, without a server pass.
  if (name == nullptr || std::strlen(name) > (size_t)CVFS_MAX_PATH) {
    std::snprintf(stm->fname, sizeof stm->fname, "%s", name ? name : "(null)");
    osqstm_CantOpen(stm, "E02110501 osqstmf_stat_exec: can't open ");
    return;
  }
  std::memcpy(stm->fname, name, std::strlen(name) + 1);
  stm->attr = attr;
  stm->ofst = start_sct < 0 ? 0 : start_sct;
  stm->len_sct = nsct < 0 ? 0 : nsct;
  stm->len_byte = (s64)stm->len_sct * OSQSTM_SCT_LEN;
  stm->eos_sct = stm->len_sct;
  stm->openreq = 1;
}

void OSQSTM_BindFile(OSQSTM stm, const char* name, s32 attr, s32 start_sct, s32 nsct) {
  OSQSTM_GUARD(stm, );
  OSQSTM_BindFileNw(stm, name, attr, start_sct, nsct);
  // Success and failure both clear openreq; OSQSTM_IsOpened tells them apart.
  osqt_DriveFsUntil([stm] { return !stm->openreq; });
}

void OSQSTM_ReleaseFileNw(OSQSTM stm) {
  OSQSTM_GUARD(stm, );
  osqstm_ReleaseFileNw(stm);
}

void OSQSTM_ReleaseFile(OSQSTM stm) {
  OSQSTM_GUARD(stm, );
  osqstm_ReleaseFile(stm);
}

s32 OSQSTM_IsOpened(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->opened && !stm->openreq;
}

s32 OSQSTM_IsOpenReq(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->openreq || stm->opened;
}

s32 OSQSTM_IsOpenedFile(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->opened;
}

s32 OSQSTM_Start(OSQSTM stm) { return OSQSTM_Start2(stm, OSQSTM_NO_LIMIT); }

s32 OSQSTM_Start2(OSQSTM stm, s32 limit_sct) {
  OSQSTM_GUARD(stm, 0);
  // pos is left alone, so a start goes on from where the last run stopped; seek to 0 to begin
  // again.
  stm->nread_byte = 0;
  stm->retry = 0;
  // A request still in flight (a stop asked for but not yet seen) stays
  // tracked: its chunk must go back to the joint when it completes.
  stm->restart = 1;
  stm->limit_sct = limit_sct;
  stm->stat = stm->len_sct == 0 ? OSQSTM_STAT_END : OSQSTM_STAT_EXEC;
  return 1;
}

void OSQSTM_StopNw(OSQSTM stm) {
  OSQSTM_GUARD(stm, );
  osqstm_StopNw(stm);
}

void OSQSTM_Stop(OSQSTM stm) {
  OSQSTM_GUARD(stm, );
  osqstm_Stop(stm);
}

s32 OSQSTM_Seek(OSQSTM stm, s32 sct) {
  OSQSTM_GUARD(stm, 0);
  // Kept within the range: with 100 sectors, -5 becomes 0 and 150 becomes 100.
  stm->pos = sct < 0 ? 0 : sct < stm->len_sct ? sct : stm->len_sct;
  return stm->pos;
}

s32 OSQSTM_Tell(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->opened ? stm->pos : 0;
}

s32 OSQSTM_GetCurOfst(OSQSTM stm, s32* sct) {
  OSQSTM_GUARD(stm, 0);
  if (sct) *sct = stm->pos;
  return 1;
}

s32 OSQSTM_GetStat(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->stat;
}

s32 OSQSTM_GetReadFlg(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->rdflg;
}

s32 OSQSTM_GetCvdfsStat(OSQSTM stm, s32* stat) {
  OSQSTM_GUARD(stm, 0);
  if (stat) *stat = stm->fs ? cvFsGetStat(stm->fs) : CVFS_STAT_STANDBY;
  return 1;
}

void OSQSTM_SetEos(OSQSTM stm, s32 sct) {
  OSQSTM_GUARD(stm, );
  // A negative value puts the mark at the end of the range.
  stm->eos_sct = sct < 0 ? stm->len_sct : sct;
}

void OSQSTM_EntryEosFunc(OSQSTM stm, OSQSTM_EOSFN fn, void* obj) {
  OSQSTM_GUARD(stm, );
  stm->eosfn = fn;
  stm->eosobj = obj;
}

void OSQSTM_SetSj(OSQSTM stm, SJ sj) {
  OSQSTM_GUARD(stm, );
  // Also resets both buffer limits to the joint's size, so OSQSTM_SetBufSize has to come after
  // this call.
  osqstm_SetSj(stm, sj);
}

SJ OSQSTM_GetSj(OSQSTM stm) {
  OSQSTM_GUARD(stm, nullptr);
  return stm->sj;
}

void OSQSTM_SetBufSize(OSQSTM stm, s32 fill_limit, s32 max_chunk) {
  OSQSTM_GUARD(stm, );
  stm->fill_limit = fill_limit;
  stm->max_chunk = max_chunk;
}

void OSQSTM_GetBufSize(OSQSTM stm, s32* fill_limit, s32* max_chunk) {
  OSQSTM_GUARD(stm, );
  if (fill_limit) *fill_limit = stm->fill_limit;
  if (max_chunk) *max_chunk = stm->max_chunk;
}

void OSQSTM_SetReqRdSize(OSQSTM stm, s32 nsct) {
  OSQSTM_GUARD(stm, );
  stm->unit_sct = nsct;
}

void OSQSTM_SetPause(OSQSTM stm, s32 on) {
  OSQSTM_GUARD(stm, );
  // Holds back new reads only; one already in flight still completes into the joint.
  stm->pause = on ? 1 : 0;
}

s32 OSQSTM_GetPause(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->pause;
}

void OSQSTM_SetRdSct(OSQSTM stm, s32 nsct) {
  OSQSTM_GUARD(stm, );
  stm->len_sct = nsct < 0 ? 0 : nsct;
  stm->len_byte = (s64)stm->len_sct * OSQSTM_SCT_LEN;
}

void OSQSTM_SetOfst(OSQSTM stm, s32 sct) {
  OSQSTM_GUARD(stm, );
  stm->ofst = sct < 0 ? 0 : sct;
  // pos counts from the range start, so moving that start begins the range anew.
  stm->pos = 0;
}

s32 OSQSTM_GetFileLen(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  // Keeps the low 32 bits: 3,000,000,000 bytes come out as -1,294,967,296, so use the 64-bit call
  // for such files.
  return (s32)(u32)stm->len_byte;
}

s64 OSQSTM_GetFileLen64(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->len_byte;
}

s32 OSQSTM_GetFileSct(OSQSTM stm) {
  OSQSTM_GUARD(stm, 0);
  return stm->len_sct;
}

s32 OSQSTM_GetFad(OSQSTM stm, s32* fad) {
  OSQSTM_GUARD(stm, 0);
  if (fad) *fad = 0;
  return 1;
}

s32 OSQSTM_IsExistFile(const char* name) {
  OsqCrsGuard g;
  return cvFsIsExistFile(name);
}

s32 OSQSTM_GetFileSize(const char* name) {
  OsqCrsGuard g;
  return cvFsGetFileSize(name);
}

s64 OSQSTM_GetFileSize64(const char* name) {
  OsqCrsGuard g;
  return (s64)cvFsGetFileSize(name);
}

s32 OSQSTM_GetFsizeSct(const char* name, s32* nsct) {
  OsqCrsGuard g;
  s64 bytes = cvFsGetFileSize(name);
  // Rounds up: one byte more than 3 full sectors counts as 4.
  if (nsct) *nsct = (s32)((bytes + OSQSTM_SCT_LEN - 1) / OSQSTM_SCT_LEN);
  return 1;
}

s32 OSQSTM_GetFsizeByte(const char* name, s32* nbyte) {
  OsqCrsGuard g;
  if (nbyte) *nbyte = cvFsGetFileSize(name);
  return 1;
}

void OSQSTM_ExecServer() {
  OsqCrsGuard g;
  // The library lock lets its own thread in again, so this flag is what turns away a nested pass,
  // such as one made from an eosfn.
  if (!SVM_TestAndSet(&osqstm.svr_flag)) return;
  for (OSQSTM_OBJ& s : osqstm.hndl)
    if (s.used) osqstm_Step(&s);
  __atomic_store_n(&osqstm.svr_flag, 0, __ATOMIC_RELEASE);
}

void OSQSTM_ExecFsSvr() {
  OsqCrsGuard g;
  cvFsExecServer();
}

void OSQSTM_ExecFsIdle() {}

s32 OSQSTM_GetNumBusy() {
  OsqCrsGuard g;
  s32 n = 0;
  // Counts streams with a read in flight or an open not yet settled.
  for (const OSQSTM_OBJ& s : osqstm.hndl) n += s.used && (s.rdflg || s.openreq);
  return n;
}

s32 OSQSTM_GetRetryCnt(OSQSTM stm) {
  OsqCrsGuard g;
  return osqstm_Valid(stm) ? stm->retry : 0;
}

void OSQT_SetEosSct(s32 nsct) {
  OsqCrsGuard g;
  osqstm.talk_eos_sct = nsct;
}

s32 OSQT_GetEosSct() {
  OsqCrsGuard g;
  return osqstm.talk_eos_sct;
}

void OSQT_SetNumRetry(s32 count) {
  OsqCrsGuard g;
  osqstm.num_retry = count;
}

s32 OSQT_GetNumRetry() {
  OsqCrsGuard g;
  return osqstm.num_retry;
}

void OSQT_SetupRtimeNumStm(s32 n) {
  OsqCrsGuard g;
  // Kept within the table so that the search in OSQSTM_Create cannot leave it. Streams already
  // created keep their slots.
  osqstm.rtime_num = n < 0 ? 0 : n > OSQSTM_MAX_OBJ ? OSQSTM_MAX_OBJ : n;
}

void OSQT_SetupNrmlNumStm(s32 n) {
  OsqCrsGuard g;
  osqstm.nrml_num = n < 0 ? 0 : n > OSQSTM_MAX_OBJ ? OSQSTM_MAX_OBJ : n;
}
