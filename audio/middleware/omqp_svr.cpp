// The multi-track player's server: the per-handle step that starts the
// stream and the tracks and sees the end, and the phrase-end callback that
// moves the file stream to the next phrase.
#include <algorithm>

#include "audio/middleware/omqp_local.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/svm.h"

namespace {

constexpr s32 kHeaderSct = OMQ_HDR_SIZE / OSQT_SCT_LEN;

s32 svr_busy = 0;

bool FromFile(OMQP h) { return h->srctype == OMQP_SRC_FNAME || h->srctype == OMQP_SRC_OPK; }

bool IsPlain(OMQP h) { return OMQSJD_GetFmt(h->demux) == OMQSJD_FMT_OSQ; }

bool Linked(OMQP h) { return h->lpsw || h->lnksw; }

void PauseTalks(OMQP h, s32 on) {
  for (s32 t = 0; t < omqp_NumTrack(h); t++) OSQT_Pause(h->talk[t], on);
}

void StartTalks(OMQP h) {
  for (s32 t = 0; t < omqp_NumTrack(h); t++) OSQT_StartSj(h->talk[t], h->trbuf_sj[t]);
  h->started = 1;
}

// Points the file stream at a phrase's media range, clamped to the file;
// false when the range holds nothing of the file.
bool SeekPhrase(OMQP h, s32 ph) {
  s32 ofs = 0, size = 0;
  OMQSJD_GetPhMediaInf(h->demux, ph, &ofs, &size);
  const s32 first = ofs / OSQT_SCT_LEN;
  const s32 last = std::min((s32)(((s64)ofs + size) / OSQT_SCT_LEN), OSQSTM_GetFileSct(h->stm));
  if (ofs < 0 || size <= 0 || first >= last) return false;
  OSQSTM_Seek(h->stm, first);
  OSQSTM_SetEos(h->stm, last);
  return true;
}

// The next playable phrase from `ph` on, following the loop range (a phrase
// whose range lies outside the file is passed over); -1 when play ends.
s32 NextPlayable(OMQP h, s32 ph) {
  const s32 n = OMQSJD_GetNumPh(h->demux);
  for (s32 tries = 0; tries <= n; tries++) {
    if (h->lpsw && ph >= h->lp_end) ph = h->lp_start;
    if (ph < 0 || ph >= n) return -1;
    if (SeekPhrase(h, ph)) return ph;
    ph++;
  }
  return -1;
}

void StartStream(OMQP h) {
  h->stm_pending = 0;
  OSQSTM_ReleaseFileNw(h->stm);
  SJ_Reset(h->ibuf_sj);
  for (s32 t = 0; t < h->maxtr; t++) SJ_Reset(h->trbuf_sj[t]);
  OSQSTM_BindFileNw(h->stm, h->fname, h->dir, h->first_sct, h->nsct);
  OSQSTM_SetBufSize(h->stm, h->ibuf_size / 2, 0x7fffffff);
  OSQSTM_Seek(h->stm, 0);
  OSQSTM_SetEos(h->stm, kHeaderSct);
  OSQSTM_Start(h->stm);
  OMQSJD_SetPauseSw(h->demux, 1);
  OMQSJD_Start(h->demux);
}

// The header is read: the tracks start on the first phrase (or the whole
// plain stream).
void StartPlay(OMQP h) {
  if (IsPlain(h)) {
    OSQSTM_SetEos(h->stm, -1);
  } else {
    s32 ph = h->start_ph;
    if (ph < 0 || ph >= OMQSJD_GetNumPh(h->demux))
      ph = -1;
    else if (!SeekPhrase(h, ph))
      ph = NextPlayable(h, ph + 1);
    if (ph < 0) {
      h->stat = OMQP_STAT_PLAYEND;
      return;
    }
    h->cur_ph = ph;
  }
  OMQSJD_SetPauseSw(h->demux, 0);
  OMQSJD_SetLnkSw(h->demux, Linked(h));
  StartTalks(h);
}

void StepPrep(OMQP h) {
  PauseTalks(h, 1);
  if (h->started) {
    for (s32 t = 0; t < omqp_NumTrack(h) && !IsPlain(h); t++) {
      const s32 st = OSQT_GetStat(h->talk[t]);
      if (st == OSQT_STAT_ERROR) {
        h->stat = OMQP_STAT_ERROR;
        return;
      }
      if (st != OSQT_STAT_PLAYING) return;
    }
    if (!h->pause) PauseTalks(h, 0);
    omqp_ApplyReload(h);
    h->started = 0;
    h->stat = OMQP_STAT_PLAYING;
    return;
  }
  if (!FromFile(h)) {
    if (OMQSJD_GetStat(h->demux) == OMQSJD_STAT_STOP) {
      for (s32 t = 0; t < h->maxtr; t++) SJ_Reset(h->trbuf_sj[t]);
      OMQSJD_SetLnkSw(h->demux, Linked(h));
      OMQSJD_Start(h->demux);
    }
    if (OMQSJD_GetStat(h->demux) == OMQSJD_STAT_EXEC) StartTalks(h);
    return;
  }
  if (h->stm_pending && OSQSTM_GetStat(h->stm) != OSQSTM_STAT_EXEC) StartStream(h);
  if (!h->stm_pending && OMQSJD_GetStat(h->demux) == OMQSJD_STAT_EXEC) StartPlay(h);
}

// No more packets can come: the stream was read to its end (or the memory
// block consumed) and nothing waits in the input.
bool InputDone(OMQP h) {
  if (SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) != 0) return false;
  if (FromFile(h)) return OSQSTM_GetStat(h->stm) == OSQSTM_STAT_END;
  return h->srctype == OMQP_SRC_MEM;
}

bool TalksDone(OMQP h) {
  for (s32 t = 0; t < omqp_NumTrack(h); t++) {
    const s32 st = OSQT_GetStat(h->talk[t]);
    if (st != OSQT_STAT_STOP && st != OSQT_STAT_PLAYEND) return false;
  }
  return true;
}

void StepPlaying(OMQP h) {
  bool fed;
  if (IsPlain(h))
    fed = FromFile(h) && OSQSTM_GetStat(h->stm) == OSQSTM_STAT_EXEC;
  else
    fed = OMQSJD_GetStat(h->demux) != OMQSJD_STAT_END && !InputDone(h);
  if (!fed && TalksDone(h)) h->stat = OMQP_STAT_PLAYEND;
}

}  // namespace

void omqp_ExecHndlCore(OMQP h) {
  if (h->stat == OMQP_STAT_PREP)
    StepPrep(h);
  else if (h->stat == OMQP_STAT_PLAYING)
    StepPlaying(h);
  if (h->stat != OMQP_STAT_PREP && h->stat != OMQP_STAT_PLAYING) return;
  // A demultiplexer error leaves the tracks without data: the player says
  // so instead of "playing" for ever.
  if ((FromFile(h) && OSQSTM_GetStat(h->stm) == OSQSTM_STAT_ERR) || OMQSJD_GetStat(h->demux) == OMQSJD_STAT_ERROR)
    h->stat = OMQP_STAT_ERROR;
}

void omqp_EosCb(void* obj) {
  OMQP h = static_cast<OMQP>(obj);
  if (!h->started && h->stat != OMQP_STAT_PLAYING) return;
  const s32 last = OMQSJD_GetNumPh(h->demux) - 1;
  s32 next = h->cur_ph + 1;
  if (h->phctrl != nullptr) {
    next = h->phctrl(h->phctrl_obj, h->cur_ph, last);
    if (next < 0) h->lpsw = h->lnksw = 0;
  }
  if (!h->lnksw) return;
  if (IsPlain(h)) {
    if (!h->lpsw) return;
    OSQSTM_Seek(h->stm, 0);
    OSQSTM_SetEos(h->stm, -1);
    OSQSTM_Start(h->stm);
    return;
  }
  next = NextPlayable(h, next);
  if (next < 0) return;
  h->cur_ph = next;
  OSQSTM_Start(h->stm);
}

void OMQP_ExecHndl(OMQP h) {
  OMQCRS_Enter();
  if (h != nullptr && h->used && SVM_TestAndSet(&svr_busy)) {
    omqp_ExecHndlCore(h);
    svr_busy = 0;
  }
  OMQCRS_Leave();
}

void OMQP_ExecServer() {
  OMQCRS_Enter();
  for (s32 i = 0; i < OMQP_MAX_OBJ; i++)
    if (omqp_Pool()[i].used) OMQP_ExecHndl(&omqp_Pool()[i]);
  OMQCRS_Leave();
}

void OMQP_ExecVsync() {
  OMQCRS_Enter();
  OMQP_ExecServer();
  OMQSJD_ExecServer();
  OMQCRS_Leave();
}

void OMQP_ExecMain() {
  OMQCRS_Enter();
  OMQCRS_Leave();
}

void OMQP_ExecMainNoThread() {
  OMQP_ExecVsync();
  OMQP_ExecMain();
}
