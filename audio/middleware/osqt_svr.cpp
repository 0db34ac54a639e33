// Talk handles: the handle server, its state steps, the read checks and the
// error check.
#include <algorithm>
#include <cstring>

#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqt_hn.h"

namespace {

constexpr s32 kPrepMaxSmpl = 8192;
constexpr s32 kDrainedBytes = 64;
constexpr s32 kStarveBytes = 64;

struct Svr {
  u8 mark = 0;
  OSQT_SVRCBFN start = nullptr;
  void* start_obj = nullptr;
  OSQT_SVRCBFN end = nullptr;
  void* end_obj = nullptr;
};

Svr svr;

bool FromFile(OSQT h) { return h->srctype == OSQT_SRC_FNAME || h->srctype == OSQT_SRC_OPK; }

s32 StreamChannels(OSQT h) { return std::clamp(OSQSJD_GetNumChan(h->sjd), 1, (s32)h->maxnch); }

// Most samples per channel the decoder writes per pass: three passes' worth
// with a loop (the rewind must never starve the output), one and a half
// without, raised past the next multiple of a block pair.
s32 DecodeLimit(OSQT h, bool loop) {
  const s64 rate = OSQSJD_GetSfreq(h->sjd);
  s64 limit = rate / h->svrfreq;
  limit = loop ? limit * 3 : limit * 3 / 2;
  const s64 pair = 2 * (s64)std::max(1, OSQSJD_GetBlkSmpl(h->sjd));
  limit = (limit / pair + 1) * pair;
  return (s32)std::min<s64>(limit, 0x7fffffff);
}

// The file recorded by a start goes to the streamer once it has let go of
// the last one.
bool BindPendingFile(OSQT h) {
  if (OSQSTM_GetStat(h->stm) == OSQSTM_STAT_EXEC) return false;
  SJ_Reset(h->ibuf_sj);
  osqt_ApplyBufSize(h);
  OSQSTM_EntryEosFunc(h->stm, nullptr, nullptr);
  OSQSTM_Seek(h->stm, 0);
  OSQSTM_StopNw(h->stm);
  OSQSTM_ReleaseFileNw(h->stm);
  OSQSTM_BindFileNw(h->stm, h->fname, h->fdir, h->fstart, h->fnsct);
  // Binding resets the mark to the file's length: the first read stops
  // after the sectors the header needs, so that a loop end found in it can
  // still be set before the stream has read past it.
  OSQSTM_SetEos(h->stm, OSQT_GetEosSct());
  OSQSTM_Start(h->stm);
  OSQSJD_SetInSj(h->sjd, h->ibuf_sj);
  OSQSJD_Start(h->sjd);
  h->open_pending = 0;
  return true;
}

void StepDecInfo(OSQT h) {
  if (FromFile(h) && h->open_pending && !BindPendingFile(h)) return;
  const s32 ds = OSQSJD_GetStat(h->sjd);
  if (ds == OSQSJD_STAT_ERROR) {
    h->stat = OSQT_STAT_ERROR;
    return;
  }
  if (ds != OSQSJD_STAT_EXEC && ds != OSQSJD_STAT_END) return;
  const s32 nch = OSQSJD_GetNumChan(h->sjd);
  if (nch > h->maxnch) {
    char nums[32];
    OSQERR_ItoA2(nch, h->maxnch, nums, sizeof nums);
    OSQERR_CallErrFunc2_("E9081001 osqt_stat_decinfo: can't play this number of channels ", nums);
    osqt_Stop(h);
    return;
  }
  h->dec_limit = DecodeLimit(h, osqt_HasLoop(h) && h->srctype != OSQT_SRC_SEAMLESS);
  OSQSJD_SetMaxDecSmpl(h->sjd, h->dec_limit);
  osqt_SetupLoop(h);
  OSQRNA_SetSfreq(h->rna, OSQSJD_GetSfreq(h->sjd));
  OSQRNA_SetNumChan(h->rna, nch);
  osqt_SetOutVol(h, h->vol);
  osqt_SetOutPan(h, 0, h->pan[0]);
  if (nch == 2) osqt_SetOutPan(h, 1, h->pan[1]);
  OSQRNA_SetTransSw(h->rna, 1);
  if (OSQT_ENDDECINFOFN cb = osqt_EndDecinfoCb())
    cb(h, OSQSJD_GetSfreq(h->sjd), nch, OSQSJD_GetTotalNumSmpl(h->sjd));
  h->stat = OSQT_STAT_PREP;
}

// After the decoder has ended, silence pads the output so that a sound
// shorter than the renderer's start threshold still starts.
void AppendSilence(OSQT h) {
  const s32 nch = StreamChannels(h);
  for (s32 c = 0; c < nch; c++) {
    SJ_CK ck;
    SJ_GetChunk(h->obuf_sj[c], SJ_LIN_FREE, nch * h->dec_limit * 2, &ck);
    if (ck.len <= 0) {
      if (ck.data) SJ_UngetChunk(h->obuf_sj[c], SJ_LIN_FREE, &ck);
      continue;
    }
    std::memset(ck.data, 0, (size_t)ck.len);
    SJ_PutChunk(h->obuf_sj[c], SJ_LIN_DATA, &ck);
  }
}

void StepPrep(OSQT h) {
  const bool ended = OSQSJD_GetStat(h->sjd) == OSQSJD_STAT_END;
  if (ended) AppendSilence(h);
  const s32 buffered = SJ_GetNumData(h->obuf_sj[0], SJ_LIN_DATA) / 2;
  if (!ended && buffered < std::min(h->dec_limit, kPrepMaxSmpl)) return;
  h->ready = 1;
  if (h->wait_start) return;
  OSQRNA_Start(h->rna);
  h->time_base = 0;
  h->vsync_ref = OSQT_GetVsyncCount();
  h->stat = OSQT_STAT_PLAYING;
}

bool Drained(OSQT h) {
  const s32 nch = StreamChannels(h);
  for (s32 c = 0; c < nch; c++)
    if (SJ_GetNumData(h->obuf_sj[c], SJ_LIN_DATA) >= kDrainedBytes) return false;
  return true;
}

void StepPlaying(OSQT h) {
  if (!h->lpflg && h->nonlp_limit != 0 && OSQSJD_GetDecDtLen(h->sjd) >= h->nonlp_limit)
    OSQSJD_SetTrapNumSmpl(h->sjd, -1);
  if (OSQSJD_GetStat(h->sjd) != OSQSJD_STAT_END) return;
  OSQRNA_Flush(h->rna);
  if (Drained(h)) h->stat = OSQT_STAT_DECEND;
}

void StepState(OSQT h) {
  switch (h->stat) {
    case OSQT_STAT_DECINFO: StepDecInfo(h); break;
    case OSQT_STAT_PREP: StepPrep(h); break;
    case OSQT_STAT_PLAYING: StepPlaying(h); break;
    case OSQT_STAT_DECEND:
      if (OSQRNA_GetStat(h->rna) != 2) h->stat = OSQT_STAT_PLAYEND;
      break;
    default: break;
  }
}

bool ReadFailed(OSQT h) {
  if (FromFile(h)) return !h->open_pending && OSQSTM_GetStat(h->stm) == OSQSTM_STAT_ERR;
  if (h->srctype == OSQT_SRC_SEAMLESS) return LSC_GetStat(h->lsc) == LSC_STAT_ERROR;
  return false;
}

// The decoder learns that no more input comes; a read error ends the
// handle.
void ReadChecks(OSQT h) {
  if (h->stat == OSQT_STAT_STOP) return;
  if (h->srctype == OSQT_SRC_MEM || (FromFile(h) && !h->open_pending && OSQSTM_GetStat(h->stm) == OSQSTM_STAT_END))
    OSQSJD_TermSupply(h->sjd);
  if (ReadFailed(h)) {
    h->ecode = OSQT_ECODE_STARVE;
    h->stat = OSQT_STAT_ERROR;
  }
}

// Plays the handle's stream again from its start.
void Replay(OSQT h) {
  OSQRNA_Stop(h->rna);
  OSQSJD_Stop(h->sjd);
  if (FromFile(h)) {
    OSQSTM_Stop(h->stm);
    SJ_Reset(h->ibuf_sj);
    OSQSTM_Seek(h->stm, 0);
    OSQSTM_Start(h->stm);
  } else if (h->srctype == OSQT_SRC_MEM) {
    SJ_Reset(h->cur_sj);
  }
  const u8 lpflg = h->lpflg;
  osqt_StartOnSj(h, h->cur_sj, h->srctype);
  h->lpflg = lpflg;
}

}  // namespace

u8 osqt_SvrMark() { return svr.mark; }
void osqt_SetSvrMark(u8 mark) { svr.mark = mark; }

void osqt_ExecHndl(OSQT h) {
  StepState(h);
  ReadChecks(h);
}

void osqt_ExecServer() {
  if (svr.mark != 0) return;
  svr.mark = OSQT_SVR_MARK_PASS;
  if (svr.start) svr.start(svr.start_obj);
  OSQSJD_ExecServer();
  for (s32 i = 0; i < OSQT_MAX_OBJ; i++) {
    OSQT h = &osqt_Pool()[i];
    if (h->used) osqt_ExecHndl(h);
  }
  OSQRNA_ExecServer();
  svr.mark = 0;
  if (svr.end) svr.end(svr.end_obj);
}

void OSQT_ExecServer() {
  OsqCrsGuard g;
  osqt_ExecServer();
}

void OSQT_ExecDecServer() { OSQT_ExecServer(); }

void OSQT_ExecHndl(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_ExecHndl) || svr.mark != 0) return;
  svr.mark = OSQT_SVR_MARK_PASS;
  OSQSJD_ExecHndl(h->sjd);
  osqt_ExecHndl(h);
  OSQRNA_ExecHndl(h->rna);
  svr.mark = 0;
}

void OSQT_SetServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj) {
  OsqCrsGuard g;
  svr.start = start;
  svr.start_obj = start_obj;
  svr.end = end;
  svr.end_obj = end_obj;
}

void OSQT_ExecErrChk(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_ExecErrChk)) return;
  const bool ended = OSQSJD_GetStat(h->sjd) == OSQSJD_STAT_END;
  const s32 decnum = OSQSJD_GetDecNumSmpl(h->sjd);
  if (h->stat == OSQT_STAT_PLAYING && !ended) {
    h->stall_cnt = decnum == h->last_decnum ? (s16)std::min(h->stall_cnt + 1, 0x7fff) : 0;
    if (h->stall_cnt > h->svrfreq * 5) h->ecode = OSQT_ECODE_STALL;
  }
  h->last_decnum = decnum;
  const bool feeding = h->stat == OSQT_STAT_DECINFO || h->stat == OSQT_STAT_PREP || h->stat == OSQT_STAT_PLAYING;
  if (feeding && !ended) {
    const s32 limit = h->svrfreq * (h->stat == OSQT_STAT_PLAYING ? 5 : 20);
    h->starve_cnt = SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) < kStarveBytes ? (s16)std::min(h->starve_cnt + 1, 0x7fff) : 0;
    if (h->starve_cnt > limit) h->ecode = OSQT_ECODE_STARVE;
  }
  if (FromFile(h) && !h->open_pending && OSQSTM_GetStat(h->stm) == OSQSTM_STAT_ERR) h->ecode = OSQT_ECODE_STARVE;
  if (h->ecode == OSQT_ECODE_NONE || h->rcvr_mode == 0) return;
  if (h->rcvr_mode == 1 || (h->rcvr_mode == 2 && h->ecode == OSQT_ECODE_STALL))
    osqt_Stop(h);
  else if (h->rcvr_mode == 2)
    Replay(h);
  h->ecode = OSQT_ECODE_NONE;
  h->stall_cnt = h->starve_cnt = 0;
}
