// Talk handles: the start kinds, stop and pause.
#include <cstring>

#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqt_hn.h"

namespace {

// Starts, stops and pauses talk handles. Each start first stops the handle, then PrepareStart
// resets the per-stream state and leaves it in DECINFO, from where the server passes carry it on
// to playback. Memory and joint starts run the decoder at once, while file starts only record the
// file and let the server bind it. cur_sj and srctype together say where input comes from and
// whether a stop must destroy the joint.
constexpr s32 kMemNoSize = 0x40000000;
// Leaves one byte of h->fname for the terminator.
constexpr s32 kFnameMax = OSQT_FNAME_SIZE - 1;

// Reads byte by byte, so p needs no alignment: 00 00 01 02 gives 258.
u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

void StartMem(OSQT h, const void* data, s32 size) {
  // Must come before the new joint is stored: the stop destroys the joint of an earlier memory
  // start, and overwriting cur_sj first would leak it. If creation fails, the handle stays
  // stopped.
  osqt_Stop(h);
  SJ sj = data != nullptr ? SJMEM_Create(static_cast<u8*>(const_cast<void*>(data)), size) : nullptr;
  if (sj == nullptr) {
    OSQERR_CallErrFunc1_("E8101207: can't create sj (osqt_StartMem)");
    return;
  }
  osqt_StartOnSj(h, sj, OSQT_SRC_MEM);
  osqt_SetLnkSw(h, 0);
}

// What a pass can change: used to stop waiting when nothing moves.
struct Progress {
  s32 stat, decnum, obuf, rna;
  bool operator==(const Progress&) const = default;
};

Progress ProgressOf(OSQT h) {
  return Progress{h->stat, OSQSJD_GetDecNumSmpl(h->sjd), SJ_GetNumData(h->obuf_sj[0], SJ_LIN_DATA),
                  OSQRNA_GetStat(h->rna)};
}

}  // namespace

void osqt_StopWithoutLsc(OSQT h) {
  OSQRNA_Stop(h->rna);
  // The decoder stops before its input joint is destroyed below.
  OSQSJD_Stop(h->sjd);
  // Only memory starts own their joint; the handle's ring and a caller's joint survive. Clearing
  // cur_sj afterwards prevents a second destroy on a repeated stop.
  if (h->srctype == OSQT_SRC_MEM && h->cur_sj != nullptr) SJ_Destroy(h->cur_sj);
  h->cur_sj = nullptr;
  // Otherwise a file recorded but not yet bound would still look pending.
  h->open_pending = 0;
  h->stat = OSQT_STAT_STOP;
}

void osqt_Stop(OSQT h) {
  OSQSTM_ReleaseFileNw(h->stm);
  if (h->srctype == OSQT_SRC_SEAMLESS) {
    LSC_Stop(h->lsc);
    // The reset needs cur_sj, so it comes before osqt_StopWithoutLsc clears it, and after LSC_Stop
    // has ended the feeding.
    SJ_Reset(h->cur_sj);
  }
  osqt_StopWithoutLsc(h);
}

namespace {

// Everything a start does but starting the decoder.
void PrepareStart(OSQT h, SJ sj, s32 srctype) {
  for (s32 c = 0; c < h->maxnch; c++) SJ_Reset(h->obuf_sj[c]);
  h->srctype = (u8)srctype;
  h->cur_sj = sj;
  OSQSJD_SetInSj(h->sjd, sj);
  h->lnk_nsmpl = 0;
  h->ready = 0;
  h->lpcnt = 0;
  h->end_sct = 0x7fffffff;
  h->lp_nsmpl = -1;
  h->time_base = 0;
  h->vsync_ref = OSQT_GetVsyncCount();
  h->nonlp_limit = 0;
  // An error or a half-filled counter of the previous stream must not count against this one.
  h->ecode = OSQT_ECODE_NONE;
  h->last_decnum = 0;
  h->stall_cnt = h->starve_cnt = 0;
  // Other sources keep their loop flag across a start.
  if (srctype == OSQT_SRC_SEAMLESS) h->lpflg = 0;
  h->stat = OSQT_STAT_DECINFO;
}

}  // namespace

void osqt_StartOnSj(OSQT h, SJ sj, s32 srctype) {
  PrepareStart(h, sj, srctype);
  OSQSJD_Start(h->sjd);
}

bool osqt_StartFile(OSQT h, const char* fname, s32 dir, s32 start_sct, s32 nsct, s32 srctype, const char* func) {
  // A cut name would open another file.
  if (std::strlen(fname) > (size_t)kFnameMax) {
    OSQERR_CallErrFunc2_(func, ": file name is too long.");
    return false;
  }
  // Fits because of the length check above. The copy is needed as the server binds the file later,
  // when the caller's buffer, such as the local name in OSQT_StartOpk, may be gone.
  std::strcpy(h->fname, fname);
  h->fdir = dir;
  h->fstart = start_sct;
  h->fnsct = nsct;
  // The decoder stays stopped until the file is bound (the DECINFO pass):
  // until then the input ring holds what the streamer read of the last file,
  // whose bytes it would take for this stream's header, or decode.
  PrepareStart(h, h->ibuf_sj, srctype);
  h->open_pending = 1;
  osqt_SetLnkSw(h, 0);
  return true;
}

void OSQT_StartFname(OSQT h, const char* fname) { OSQT_StartFnameRange(h, fname, 0, OSQT_WHOLE_FILE); }

void OSQT_StartFnameRange(OSQT h, const char* fname, s32 start_sct, s32 nsct) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartFnameRange)) return;
  if (fname == nullptr) {
    osqt_ReportPrm(OSQT_ID_StartFnameRange);
    return;
  }
  // A null name is refused before this, so the current sound plays on; a name that is too long is
  // refused after it and leaves the handle stopped.
  osqt_Stop(h);
  osqt_StartFile(h, fname, 0, start_sct, nsct, OSQT_SRC_FNAME, "E2005041232 osqt_StartFnameRange");
}

void OSQT_StartOpk(OSQT h, s32 ptid, s32 flid) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartOpk)) return;
  osqt_Stop(h);
  char name[OSQF_PT_FNAME_LEN];
  s32 attr = 0, start = 0, nsct = 0;
  // The handle has already been stopped, so a failed lookup leaves it silent.
  if (OSQF_GetFnameRangeEx(ptid, flid, name, &attr, &start, &nsct) < 0) return;
  osqt_StartFile(h, name, attr, start, nsct, OSQT_SRC_OPK, "E2005041233 osqt_StartOpk");
}

// No length is known, so a nominal 0x40000000 bytes is used.
void OSQT_StartMem(OSQT h, const void* data) { OSQT_StartMem2(h, data, kMemNoSize); }

void OSQT_StartMem2(OSQT h, const void* data, s32 size) {
  osqt_Entry(h, OSQT_ID_StartMem2, [&](OSQT) { StartMem(h, data, size); });
}

void OSQT_StartMemIdx(OSQT h, const void* bank, s32 index) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartMemIdx)) return;
  if (bank == nullptr) {
    osqt_ReportPrm(OSQT_ID_StartMemIdx);
    return;
  }
  const u8* b = static_cast<const u8*>(bank);
  // The entry count is at byte 4. Entries are 8 bytes each from byte 8 and begin with the offset
  // of the data from the bank's start, so index 2 is read at byte 24. A bad index returns without
  // stopping the current sound.
  if (index < 0 || (u32)index >= Be32(b + 4)) return;
  StartMem(h, b + Be32(b + 8 + 8 * (size_t)index), kMemNoSize);
}

void OSQT_StartMemNoDelay(OSQT h, const void* data) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartMemNoDelay)) return;
  StartMem(h, data, kMemNoSize);
  for (;;) {
    if (OSQRNA_GetStat(h->rna) == 2) return;
    if (h->stat == OSQT_STAT_PLAYEND || h->stat == OSQT_STAT_ERROR || h->stat == OSQT_STAT_STOP) return;
    const Progress before = ProgressOf(h);
    // This pass serves every used handle, not just h.
    osqt_ExecServer();
    // Ends the loop when a pass moves nothing, as when wait_start holds the handle, or when
    // osqt_ExecServer returns at once because a pass is already running; otherwise this would spin
    // forever with the guard held.
    if (ProgressOf(h) == before) return;
  }
}

void OSQT_StartSj(OSQT h, SJ_OBJ* sj) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartSj)) return;
  osqt_Stop(h);
  // The joint stays the caller's: a later stop forgets it but does not destroy it.
  osqt_StartOnSj(h, sj, OSQT_SRC_SJ);
  osqt_SetLnkSw(h, 1);
}

void OSQT_Stop(OSQT h) {
  osqt_Entry(h, OSQT_ID_Stop, [&](OSQT) { osqt_Stop(h); });
}

void OSQT_StopWithoutLsc(OSQT h) {
  // Unlike OSQT_Stop, this neither releases the streamer's file nor stops the handle's LSC.
  osqt_Entry(h, OSQT_ID_StopWithoutLsc, [&](OSQT) { osqt_StopWithoutLsc(h); });
}

void OSQT_Pause(OSQT h, s32 on) {
  // Only the renderer is told; h->stat does not change, so use OSQT_GetStatPause to see a pause.
  osqt_Entry(h, OSQT_ID_Pause, [&](OSQT) { OSQRNA_Pause(h->rna, on); });
}

s32 OSQT_GetStatPause(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetStatPause, 0, [&](OSQT) { return OSQRNA_GetStatPause(h->rna); });
}

void OSQT_PauseAll(s32 on) {
  OsqCrsGuard g;
  OSQRNA_PauseAll(on);
}

s32 OSQT_GetStatPauseAll() { return 0; }
