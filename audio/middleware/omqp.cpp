// The multi-track player: start-up, work areas, starts and stops, queries
// and settings.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pthread.h>

#include "audio/middleware/omqp_local.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/svm.h"

namespace {

// Both the boundary of each talk area and the mask in AlignUp, which works only for a power of
// two.
constexpr s32 kAlign = 64;
constexpr s32 kInputTail = OMQP_INPUT_XTR + OMQP_FNAME_SIZE;

// count pairs OMQP_Init with OMQP_Finish under init_mtx, while the servers step the records in obj
// under the library lock. main_slot is -1 while no main-class server is registered.
struct Omqp {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  s32 main_slot = -1;
  s32 mixer_mode = 0;
  OMQP_OBJ obj[OMQP_MAX_OBJ] = {};
};

Omqp omqp;

s32 ExecVsyncSvr(void*) {
  OMQP_ExecVsync();
  return 0;
}

s32 ExecMainSvr(void*) {
  OMQP_ExecMain();
  return 0;
}

// A public call's frame: the lock held, a null handle reported.
template <typename R, typename F>
R Entry(OMQP h, const char* null_text, R fail, F&& body) {
  OMQCRS_Enter();
  R r = fail;
  // A destroyed handle points at a cleared record, so the used flag catches it as well as null,
  // until the slot is handed out again. A return inside a body leaves only the lambda, so the lock
  // is still released below.
  if (h == nullptr || !h->used)
    OMQERR_CallErr(null_text);
  else
    r = body();
  OMQCRS_Leave();
  return r;
}

template <typename F>
void Entry(OMQP h, const char* null_text, F&& body) {
  Entry(h, null_text, 0, [&] {
    body();
    return 0;
  });
}

// Rounds up to the next multiple of 64 and leaves an aligned address alone: 0x1001 gives 0x1040,
// 0x1040 stays.
u8* AlignUp(u8* p) {
  return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) & ~(uintptr_t)(kAlign - 1));
}

// Also undoes a half-built handle: Create clears the record first, so a part that was not reached
// is still null. Clearing the record at the end frees the pool slot.
void FreeParts(OMQP h) {
  if (h->stm) {
    // The end callback carries this record as its argument, so it is taken off before the record
    // is cleared.
    OSQSTM_EntryEosFunc(h->stm, nullptr, nullptr);
    OSQSTM_Destroy(h->stm);
  }
  for (OSQT t : h->talk)
    if (t) OSQT_Destroy(t);
  for (SJ sj : h->trbuf_sj) SJ_Destroy(sj);
  SJ_Destroy(h->ibuf_sj);
  OMQSJD_Destroy(h->demux);
  *h = OMQP_OBJ{};
}

// Carves the work area; false when it is too small at any step.
bool MakeParts(OMQP h, void* work, s32 size) {
  // A single pointer walks the area in order: talks, track rings, input ring, name buffer. Nothing
  // is released here on failure; Create hands the partial record to FreeParts.
  u8* at = AlignUp(static_cast<u8*>(work));
  u8* const end = static_cast<u8*>(work) + size;
  const s32 talk_size = h->is3d ? OSQT_3D_WORK_SIZE : OMQP_CalcTalkWork(h->nch);
  for (s32 t = 0; t < h->maxtr; t++) {
    at = AlignUp(at);
    // The difference is signed: when the alignment has pushed the pointer past the end it is
    // negative and fails here too.
    if (end - at < talk_size) return false;
    h->talk[t] = h->is3d ? OSQT_Create3D(at, talk_size) : OSQT_Create(h->nch, at, talk_size);
    if (h->talk[t] == nullptr) return false;
    at += talk_size;
  }
  for (s32 t = 0; t < h->maxtr; t++) {
    if (end - at < OMQP_TRACK_RING + OMQP_TRACK_XTR) return false;
    h->trbuf[t] = at;
    h->trbuf_sj[t] = SJRBF_Create(at, OMQP_TRACK_RING, OMQP_TRACK_XTR);
    if (h->trbuf_sj[t] == nullptr) return false;
    at += OMQP_TRACK_RING + OMQP_TRACK_XTR;
  }
  // The input ring must hold a whole header.
  const s64 isize = ((s64)(end - at) - kInputTail) / OSQT_SCT_LEN * OSQT_SCT_LEN;
  // The name buffer and the ring's extra bytes (8448 together) come off first. With fewer bytes
  // left than that, isize is zero or negative and is refused here as well.
  if (isize < OMQ_HDR_SIZE) return false;
  h->ibuf = at;
  h->ibuf_size = (s32)isize;
  h->ibuf_sj = SJRBF_Create(at, h->ibuf_size, OMQP_INPUT_XTR);
  h->fname = reinterpret_cast<char*>(at + isize + OMQP_INPUT_XTR);
  // Each of the three parts needs the one before it, so a failure anywhere in the chain ends as a
  // null stream and one test covers all.
  h->demux = h->ibuf_sj ? OMQSJD_Create(h->maxtr, h->ibuf_sj, h->trbuf_sj) : nullptr;
  h->stm = h->demux ? OSQSTM_Create(h->ibuf_sj, 0) : nullptr;
  if (h->stm == nullptr) return false;
  // Registered last, when the demultiplexer and stream that omqp_EosCb works on both exist.
  OSQSTM_EntryEosFunc(h->stm, omqp_EosCb, h);
  return true;
}

OMQP Create(s32 maxtr, s32 nch, bool is3d, void* work, s32 size) {
  OMQCRS_Enter();
  OMQP h = nullptr;
  // Only a null work area is reported; a track count, channel count or size out of range, or a
  // full pool, gives null silently.
  if (work == nullptr) {
    OMQERR_CallErr("E2003050201 : NULL pointer is passed.");
  } else if (maxtr >= 1 && maxtr <= OMQP_MAX_TRACK && nch >= 1 && nch <= OSQT_MAX_NCH && size > 0) {
    for (auto& o : omqp.obj)
      if (!o.used) {
        h = &o;
        break;
      }
  }
  if (h != nullptr) {
    *h = OMQP_OBJ{};
    h->maxtr = (u8)maxtr;
    h->nch = (u8)nch;
    h->is3d = is3d;
    if (!MakeParts(h, work, size)) {
      FreeParts(h);
      h = nullptr;
    } else {
      // Set only once all parts exist, because the servers step each record marked used.
      h->used = 1;
      h->lnksw = 1;
      // With lp_start at 0 the default loop range is phrase 0 alone, as lp_end is exclusive.
      h->lp_end = 1;
      h->cur_sj = h->ibuf_sj;
    }
  }
  OMQCRS_Leave();
  return h;
}

void Destroy(OMQP h) {
  // The stop must come first: it releases the joint of a memory start, which FreeParts does not
  // know about.
  omqp_Stop(h);
  FreeParts(h);
}

// What every start does once its input is known.
void Begin(OMQP h, SJ input, s32 srctype) {
  h->cur_sj = input;
  h->srctype = srctype;
  OMQSJD_SetInSj(h->demux, input);
  h->stat = OMQP_STAT_PREP;
}

void StartFile(OMQP h, const char* fname, s32 dir, s32 first, s32 nsct, s32 srctype) {
  // A cut name would open another file.
  if (std::strlen(fname) >= (size_t)OMQP_FNAME_SIZE) {
    // The callers have stopped the handle by now, so a refused name leaves it stopped. 255
    // characters and the terminator just fit.
    OMQERR_CallErr("E2004111003 : Illigal parameter 'fname' is too long.");
    return;
  }
  std::strcpy(h->fname, fname);
  h->dir = dir;
  h->first_sct = first;
  h->nsct = nsct;
  // The old stream may still be executing after a stop, so the opening is left to StepPrep, which
  // waits until it no longer is.
  h->stm_pending = 1;
  Begin(h, h->ibuf_sj, srctype);
}

}  // namespace

OMQP_OBJ* omqp_Pool() { return omqp.obj; }

// Gives 1 while no header has been read and the count is 0, and at most the talks that exist: 5
// tracks in the file on a handle for 2 give 2.
s32 omqp_NumTrack(OMQP h) { return std::clamp(OMQSJD_GetNumTr(h->demux), 1, (s32)h->maxtr); }

// Counts 18 bytes for every 32 samples of a channel: 48000 Hz stereo is 48000 * 2 * 18 / 32 =
// 54000 bytes per second. The sum is 64-bit and capped at the largest s32.
s32 omqp_ByteRate(OMQP h) {
  s64 rate = 0;
  for (s32 t = 0; t < OMQSJD_GetNumTr(h->demux); t++)
    rate += (s64)OMQSJD_GetSfreq(h->demux, t) * OMQSJD_GetNumChan(h->demux, t) * 18 / 32;
  return (s32)std::min<s64>(rate, 0x7fffffff);
}

// The time turns into bytes through the byte rate, so the header must be read first: 0.5 s at
// 54000 bytes per second is 27000. The result is held between 0 and the ring's size.
void omqp_ApplyReload(OMQP h) {
  const s64 reload = h->reload_time == 0.0f ? h->ibuf_size / 2 : (s64)(h->reload_time * (float)omqp_ByteRate(h));
  OSQSTM_SetBufSize(h->stm, (s32)std::clamp<s64>(reload, 0, h->ibuf_size), h->ibuf_size);
}

// Leaves the pause switch, volumes, loop range and start phrase as they are, so a pause set
// earlier also holds the next start.
void omqp_Stop(OMQP h) {
  for (s32 t = 0; t < h->maxtr; t++) OSQT_Stop(h->talk[t]);
  OSQSTM_StopNw(h->stm);
  OMQSJD_Stop(h->demux);
  // Only the joint made by OMQP_StartMem belongs to the player; one given to OMQP_StartSj is left
  // to its owner. The second test keeps a repeated stop from destroying it twice, since srctype
  // stays as it was.
  if (h->srctype == OMQP_SRC_MEM && h->cur_sj != h->ibuf_sj) SJ_Destroy(h->cur_sj);
  h->cur_sj = h->ibuf_sj;
  OMQSJD_SetInSj(h->demux, h->ibuf_sj);
  h->started = 0;
  h->stm_pending = 0;
  h->stat = OMQP_STAT_STOP;
}

void OMQP_Init() {
  pthread_mutex_lock(&omqp.init_mtx);
  // Nested calls only raise the count, so live handles survive a second OMQP_Init. The pool is
  // cleared before the servers that walk it are registered.
  if (omqp.count++ == 0) {
    OSQT_Init();
    OMQSJD_Init();
    for (auto& o : omqp.obj) o = OMQP_OBJ{};
    SVM_SetCbSvrIdWithString(SVM_SVTYPE_VSYNC, 0, ExecVsyncSvr, nullptr, "OMQP_ExecVsync");
    omqp.main_slot = SVM_SetCbSvrWithString(SVM_SVTYPE_MAIN, ExecMainSvr, nullptr, "OMQP_ExecMain");
  }
  pthread_mutex_unlock(&omqp.init_mtx);
}

void OMQP_Finish() {
  pthread_mutex_lock(&omqp.init_mtx);
  // Surplus calls do nothing. Handles go first, while the talk library and demultiplexer they use
  // are still up; the servers may still run until removed, but then find no used handle.
  if (omqp.count > 0 && --omqp.count == 0) {
    OMQCRS_Enter();
    for (auto& o : omqp.obj)
      if (o.used) Destroy(&o);
    OMQCRS_Leave();
    SVM_DelCbSvr(SVM_SVTYPE_VSYNC, 0);
    if (omqp.main_slot >= 0) SVM_DelCbSvr(SVM_SVTYPE_MAIN, omqp.main_slot);
    omqp.main_slot = -1;
    OMQSJD_Finish();
    OSQT_Finish();
  }
  pthread_mutex_unlock(&omqp.init_mtx);
}

OMQP OMQP_Create(s32 maxtracks, s32 nch, void* work, s32 size) { return Create(maxtracks, nch, false, work, size); }

OMQP OMQP_Create3D(s32 maxtracks, void* work, s32 size) { return Create(maxtracks, 2, true, work, size); }

void OMQP_Destroy(OMQP h) { Entry(h, "E2003050202 : NULL pointer is passed.", [&] { Destroy(h); }); }

void OMQP_DestroyAll() {
  OMQCRS_Enter();
  for (auto& o : omqp.obj)
    if (o.used) Destroy(&o);
  OMQCRS_Leave();
}

void OMQP_StartFnameRange(OMQP h, const char* fname, s32 dir, s32 first_sct, s32 nsct) {
  OMQCRS_Enter();
  if (h == nullptr || !h->used || fname == nullptr)
    OMQERR_CallErr("E2003050203 : NULL pointer is passed.");
  else if (first_sct < 0)
    OMQERR_CallErr("E2004111001 : Illigal parameter 'ofst<0'.");
  else if (nsct <= 0)
    OMQERR_CallErr("E2004111002 : Illigal parameter 'nsct<=0'.");
  else {
    // The null and range checks above come before the stop, so a call they refuse leaves the
    // current play running.
    omqp_Stop(h);
    StartFile(h, fname, dir, first_sct, nsct, OMQP_SRC_FNAME);
  }
  OMQCRS_Leave();
}

void OMQP_StartFname(OMQP h, const char* fname, s32 dir) {
  OMQP_StartFnameRange(h, fname, dir, 0, OMQP_WHOLE_FILE);
}

void OMQP_StartOpk(OMQP h, s32 ptid, s32 flid) {
  Entry(h, "E2003050205 : NULL pointer is passed.", [&] {
    // Stopping before the lookup is what leaves the handle stopped when the entry is unknown. The
    // name is a local buffer, which StartFile copies.
    omqp_Stop(h);
    char name[OSQF_PT_FNAME_LEN];
    s32 attr = 0, start = 0, nsct = 0;
    if (OSQF_GetFnameRangeEx(ptid, flid, name, &attr, &start, &nsct) < 0) return;
    StartFile(h, name, attr, start, nsct, OMQP_SRC_OPK);
  });
}

void OMQP_StartMem(OMQP h, const void* data, s32 size) {
  Entry(h, "E2003050207 : NULL pointer is passed.", [&] {
    omqp_Stop(h);
    SJ sj = data != nullptr ? SJMEM_Create(static_cast<u8*>(const_cast<void*>(data)), size) : nullptr;
    // One report covers both a null block and a joint that could not be made; the handle is
    // already stopped in either case.
    if (sj == nullptr) {
      OMQERR_CallErr("E2003050207 : NULL pointer is passed.");
      return;
    }
    Begin(h, sj, OMQP_SRC_MEM);
  });
}

// The joint running empty does not end an OMQ stream here, as InputDone holds only for files and
// memory; StepPlaying waits for the demultiplexer's end instead.
void OMQP_StartSj(OMQP h, SJ_OBJ* sj) {
  Entry(h, "E2003050206 : NULL pointer is passed.", [&] {
    omqp_Stop(h);
    Begin(h, sj, OMQP_SRC_SJ);
  });
}

void OMQP_Stop(OMQP h) { Entry(h, "E2003050208 : NULL pointer is passed.", [&] { omqp_Stop(h); }); }

s32 OMQP_GetStat(OMQP h) { return Entry(h, "E2003050209 : NULL pointer is passed.", -1, [&] { return (s32)h->stat; }); }

void OMQP_GetTime(OMQP h, s32* count, s32* scale) {
  Entry(h, "E2004052101 : NULL pointer is passed.", [&] { OSQT_GetTime(h->talk[0], count, scale); });
}

OSQT OMQP_GetOsqt(OMQP h, s32 track) {
  return Entry(h, "E2003050210 : NULL pointer is passed.", (OSQT) nullptr, [&]() -> OSQT {
    // A track from maxtr up to 31 has no talk and gives null without a report; only numbers
    // outside 0..31 are reported.
    if (track >= 0 && track < OMQP_MAX_TRACK) return h->talk[track];
    OMQERR_CallErr("E2003052112 : The parameter 'trno' is out of range.");
    return nullptr;
  });
}

namespace {

// Leans on the order of the state values: 1 to 3 lie between stopped and error.
bool HasHeader(OMQP h) { return h->stat >= OMQP_STAT_PREP && h->stat <= OMQP_STAT_PLAYEND; }

}  // namespace

s32 OMQP_GetTotalNumSmpl(OMQP h) {
  return Entry(h, "E2003052000 OMQP_GetNumSmpl: NULL pointer is passed.", -1, [&]() -> s32 {
    if (!HasHeader(h)) return 0;
    // For an OMQ file this adds up each phrase once, whatever the loop range repeats.
    return OMQSJD_GetFmt(h->demux) == OMQSJD_FMT_OSQ ? OSQT_GetNumSmpl(h->talk[0]) : OMQSJD_GetTotalNumSmpl(h->demux);
  });
}

s32 OMQP_GetNumTrack(OMQP h) {
  return Entry(h, "E2003052001 OMQP_GetNumTrack: NULL pointer is passed.", -1,
               [&] { return HasHeader(h) ? OMQSJD_GetNumTr(h->demux) : 0; });
}

s32 OMQP_GetNumPhrase(OMQP h) {
  return Entry(h, "E2003052002 OMQP_GetNumPhrase: NULL pointer is passed.", -1,
               [&] { return HasHeader(h) ? OMQSJD_GetNumPh(h->demux) : 0; });
}

s32 OMQP_GetNumSong(OMQP h) {
  return Entry(h, "E2003052003 OMQP_GetNumSong: NULL pointer is passed.", -1,
               [&] { return HasHeader(h) ? OMQSJD_GetNumSong(h->demux) : 0; });
}

s32 OMQP_GetByteRate(OMQP h) {
  return Entry(h, "E2004051901 OMQP_GetByteRate: NULL pointer is passed.", -1,
               [&] { return HasHeader(h) ? omqp_ByteRate(h) : 0; });
}

void OMQP_SetReloadTime(OMQP h, float seconds) {
  Entry(h, "E2004051902 : NULL pointer is passed.", [&] {
    h->reload_time = seconds;
    // In other states the value is only kept; StepPrep applies it when play begins and the byte
    // rate is known.
    if (h->stat == OMQP_STAT_PLAYING) omqp_ApplyReload(h);
  });
}

// Counts the input joint alone, not what already waits in the track rings: 27000 bytes at 54000
// per second give 0.5. A rate of 0 gives 0 instead of a division.
float OMQP_GetIbufRemainTime(OMQP h) {
  return Entry(h, "E2004051903 : NULL pointer is passed.", 0.0f, [&] {
    const s32 rate = HasHeader(h) ? omqp_ByteRate(h) : 0;
    return rate > 0 ? (float)SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) / (float)rate : 0.0f;
  });
}

void OMQP_SetLpSw(OMQP h, s32 sw) {
  Entry(h, "E2003050211 : NULL pointer is passed.", [&] { h->lpsw = (u8)(sw != 0); });
}

// omqp_EosCb returns before it looks at the loop range when this is off, so looping a file needs
// both switches on.
void OMQP_SetLnkSw(OMQP h, s32 sw) {
  Entry(h, "E2003050212 : NULL pointer is passed.", [&] { h->lnksw = (u8)(sw != 0); });
}

// Not checked here. It counts from the next start of an OMQ file, where a phrase the file does not
// have ends play at once; memory and joint starts do not use it.
void OMQP_SetStartPh(OMQP h, s32 ph) {
  Entry(h, "E2003050213 : NULL pointer is passed.", [&] { h->start_ph = ph; });
}

s32 OMQP_GetStartPh(OMQP h) {
  return Entry(h, "E2003050214 : NULL pointer is passed.", -1, [&] { return h->start_ph; });
}

// Start 2 and count 3 store lp_end 5, so phrases 2, 3 and 4 repeat.
void OMQP_SetLpInfo(OMQP h, s32 start, s32 count) {
  Entry(h, "E2003050215 : NULL pointer is passed.", [&] {
    h->lp_start = start;
    h->lp_end = start + count;
  });
}

void OMQP_GetLpInfo(OMQP h, s32* start, s32* count) {
  Entry(h, "E2003050216 : NULL pointer is passed.", [&] {
    if (start) *start = h->lp_start;
    if (count) *count = h->lp_end - h->lp_start;
  });
}

// After OMQP_StartMem this is the player's own joint, which the next stop or start destroys; do
// not keep the pointer.
SJ_OBJ* OMQP_GetInputSj(OMQP h) {
  if (h == nullptr || !h->used) {
    OMQERR_CallErr("E2003050221 : NULL pointer is passed.");
    return nullptr;
  }
  return h->cur_sj;
}

void OMQP_Pause(OMQP h, s32 sw) {
  Entry(h, "E2003050222 : NULL pointer is passed.", [&] {
    h->pause = (u8)(sw != 0);
    // StepPrep holds the talks paused until all of them are playing and then reads this switch.
    // Releasing them here would let tracks start apart.
    if (h->stat == OMQP_STAT_PREP) return;
    for (s32 t = 0; t < h->maxtr; t++) OSQT_Pause(h->talk[t], h->pause);
  });
}

s32 OMQP_GetStatPause(OMQP h) {
  return Entry(h, "E2003062000 OMQP_GetStatPause: parameter OMQP_CREATE_ERROR", 0, [&] { return (s32)h->pause; });
}

// Volumes add up in tenths of a decibel: a track at -30 under an output volume of -60 plays at
// -90.
void OMQP_SetOutVol(OMQP h, s32 vol) {
  Entry(h, "E2003102010 : NULL pointer is passed.", [&] {
    h->outvol = vol;
    for (s32 t = 0; t < h->maxtr; t++) OSQT_SetOutVol(h->talk[t], h->trvol[t] + vol);
  });
}

void OMQP_SetTrackVol(OMQP h, s32 track, s32 vol) {
  Entry(h, "E2003052111 : NULL pointer is passed.", [&] {
    if (track < 0 || track >= OMQP_MAX_TRACK) {
      OMQERR_CallErr("E2003052113 : The parameter 'trno' is out of range.");
      return;
    }
    h->trvol[track] = vol;
    // The volume is kept for tracks up to 31, but only the first maxtr have a talk to pass it to.
    if (track < h->maxtr) OSQT_SetOutVol(h->talk[track], vol + h->outvol);
  });
}

s32 OMQP_GetOutVol(OMQP h) {
  return Entry(h, "E2005040810 : NULL pointer is passed.", 0, [&] { return h->outvol; });
}

s32 OMQP_GetTrackVol(OMQP h, s32 track) {
  return Entry(h, "E2005040802 : NULL pointer is passed.", 0, [&]() -> s32 {
    if (track >= 0 && track < OMQP_MAX_TRACK) return h->trvol[track];
    OMQERR_CallErr("E2005040803 : The parameter 'trno' is out of range.");
    return 0;
  });
}

// The key goes to the talks only; the record keeps no copy.
void OMQP_SetKeyString(OMQP h, const char* key) {
  Entry(h, "E2005040804 : NULL pointer is passed.", [&] {
    for (s32 t = 0; t < h->maxtr; t++) OSQT_SetKeyString(h->talk[t], key);
  });
}

// When fn answers with a negative phrase, omqp_EosCb clears both switches, and a later start does
// not link phrases until the link switch is set again. A null fn returns to playing the phrases in
// order.
void OMQP_SetCbPhraseControl(OMQP h, OMQP_PHCTRLFN fn, void* obj) {
  Entry(h, "E2005040805 : NULL pointer is passed.", [&] {
    h->phctrl = fn;
    h->phctrl_obj = obj;
    h->lnksw = 1;
    h->lpsw = 0;
  });
}

void OMQP_SetOutputMono() {}

void OMQP_SetDefMixerMode(s32 mode) { omqp.mixer_mode = mode; }
