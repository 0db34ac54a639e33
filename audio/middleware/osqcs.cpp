// The cue-sheet sound API: each call takes the library lock and calls the
// engine (acs_local.h).
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/middleware/acs_local.h"

namespace {

// The operations that need a live sound, with the ids of their "Not
// initialized." reports.
#define OSQCS_SOUND_OPS(X)                                                                                      \
  X(StartFname, "E2003052810") X(StartOpk, "E2003052811") X(StartMem, "E2003052812")                           \
  X(StartMemIdx, "E2003052813") X(Stop, "E2003052814") X(Pause, "E2003052815") X(GetStatPause, "E2003052816") \
  X(GetStat, "E2003052817") X(SetOutVol, "E2003052818") X(SetTrackVol, "E2003052819")                          \
  X(SetLpFlg, "E2003052820") X(CancelFading, "E2003052821") X(AttachOwq, "E2003052822")                        \
  X(DetachOwq, "E2003052823") X(Settings, "E2003052824") X(Handles, "E2003052825")

// Op and kOps are both expanded from OSQCS_SOUND_OPS, so the value of an operation is the index of
// its text. A new entry in that list extends the two together; an edit to just one of them would
// pair operations with the wrong report.
enum class Op {
#define OSQCS_OP_ENUM(name, code) name,
  OSQCS_SOUND_OPS(OSQCS_OP_ENUM)
#undef OSQCS_OP_ENUM
};

struct OpText {
  const char* code;
  const char* name;
};
constexpr OpText kOps[] = {
#define OSQCS_OP_TEXT(name, code) {code, #name},
    OSQCS_SOUND_OPS(OSQCS_OP_TEXT)
#undef OSQCS_OP_TEXT
};

constexpr s32 kNotInitialised = OSQCS_STAT_ERROR;

// Runs body(s) under the lock on a live sound; else reports and gives
// `fail`.
template <typename R, typename F>
R WithSound(OSQCS s, Op op, R fail, F&& body) {
  // The test for a live sound and the body share one hold of the lock, so no locked call or server
  // run can destroy the sound in between. The sound is dereferenced only in the body, after the
  // test; callers must keep their field accesses there.
  ACSCRS_Enter();
  R r = fail;
  if (ACSSVR_IsLive(s)) {
    r = body();
  } else {
    char text[96];
    std::snprintf(text, sizeof text, "%s ACSSND_%s : Not initialized.", kOps[(int)op].code, kOps[(int)op].name);
    ACSERR_CallErrFunc_(text);
  }
  ACSCRS_Leave();
  return r;
}

template <typename F>
void WithSound(OSQCS s, Op op, F&& body) {
  // The zeros carry no meaning: the general form needs a result, and the fourth argument makes the
  // compiler pick it instead of this overload.
  WithSound(s, op, 0, [&] {
    body();
    return 0;
  });
}

// For calls that concern no particular sound, or that ignore a dead or null one without a report.
template <typename F>
void Locked(F&& body) {
  ACSCRS_Enter();
  body();
  ACSCRS_Leave();
}

// Stores a request and starts it.
template <typename F>
void Start(OSQCS s, Op op, F&& store) {
  // store() fills s->req and tells whether it may be played. On false ACSSND_Start is not called,
  // so a refused piece does not disturb the one that plays. Filling and starting happen under one
  // hold of the lock, so a server run never meets a half-written request.
  WithSound(s, op, [&] {
    if (store()) ACSSND_Start(s);
  });
}

}  // namespace

s32 OSQCS_Init() { return ACSSVR_Init(); }

void OSQCS_Finish() { ACSSVR_Finish(); }

s32 OSQCS_CalcWorkCprm(const OSQCS_CPRM* cprm) { return cprm != nullptr ? acssnd_CalcWork(*cprm) : 0; }

OSQCS OSQCS_Create(const OSQCS_CPRM* cprm, void* work, s32 size) {
  ACSCRS_Enter();
  OSQCS s = ACSSVR_CreateSnd(cprm, work, size);
  ACSCRS_Leave();
  return s;
}

void OSQCS_Destroy(OSQCS s) {
  Locked([&] {
    if (s != nullptr) ACSSVR_DestroySnd(s);
  });
}

// strlen leaves out the terminator, so 255 characters still fit and 256 are refused. The refusal
// comes before any write, which keeps the earlier name and request as they were.
void OSQCS_StartFname(OSQCS s, const char* fname) {
  Start(s, Op::StartFname, [&] {
    // A name cut to fit would open another file.
    if (fname == nullptr || std::strlen(fname) >= (size_t)OSQCS_FNAME_SIZE) {
      ACSERR_CallErrFunc_("E2003052826 ACSSND_StartFname : Illegal file name.");
      return false;
    }
    std::strcpy(s->fname_buf, fname);
    s->req.kind = ACSSND_REQ_FNAME;
    return true;
  });
}

void OSQCS_StartOpk(OSQCS s, s32 ptid, s32 flid) {
  Start(s, Op::StartOpk, [&] {
    s->req.kind = ACSSND_REQ_OPK;
    s->req.ptid = ptid;
    s->req.flid = flid;
    return true;
  });
}

void OSQCS_StartMem(OSQCS s, const void* data, s32 size) {
  // Only the address and the size go into the request, not the bytes, so the data must stay valid
  // for as long as the engine may read it.
  Start(s, Op::StartMem, [&] {
    s->req.kind = ACSSND_REQ_MEM;
    s->req.mem = data;
    s->req.mem_size = size;
    return true;
  });
}

void OSQCS_StartMemIdx(OSQCS s, const void* bank, s32 index) {
  Start(s, Op::StartMemIdx, [&] {
    // Tested before any field is written, so a refused call leaves the earlier request whole.
    if (s->cprm.omq) {
      ACSERR_CallErrFunc_("E2003060601 ACSSBOMQ_StartMemIdx : Not supported.");
      return false;
    }
    s->req.kind = ACSSND_REQ_MEMIDX;
    s->req.idx_mem = bank;
    s->req.index = index;
    return true;
  });
}

void OSQCS_Stop(OSQCS s) { WithSound(s, Op::Stop, [&] { ACSSND_Stop(s); }); }

void OSQCS_Pause(OSQCS s, s32 on) { WithSound(s, Op::Pause, [&] { ACSSND_Pause(s, on); }); }

s32 OSQCS_GetStatPause(OSQCS s) {
  return WithSound(s, Op::GetStatPause, kNotInitialised, [&] { return (s32)s->paused; });
}

s32 OSQCS_GetStat(OSQCS s) { return WithSound(s, Op::GetStat, kNotInitialised, [&] { return ACSSND_GetStat(s); }); }

// The pointer leads into the sound itself, not to a copy: a later OSQCS_SetType shows through it,
// and it must not be used once the sound is destroyed.
const OSQCS_CPRM* OSQCS_GetCprm(OSQCS s) {
  return WithSound(s, Op::Settings, (const OSQCS_CPRM*)nullptr, [&] { return (const OSQCS_CPRM*)&s->cprm; });
}

void OSQCS_SetType(OSQCS s, s32 type) { WithSound(s, Op::Settings, [&] { s->cprm.type = type; }); }

s32 OSQCS_GetType(OSQCS s) { return WithSound(s, Op::Settings, 0, [&] { return s->cprm.type; }); }

void OSQCS_SetOutVol(OSQCS s, s32 vol) { WithSound(s, Op::SetOutVol, [&] { ACSSND_SetOutVol(s, vol); }); }

s32 OSQCS_GetOutVol(OSQCS s) { return WithSound(s, Op::Settings, 0, [&] { return s->outvol; }); }

// The value waits in next_vol and the present volume stays as it is. A separate flag marks it as
// set because 0 is a real volume (full) and could not stand for "none given".
void OSQCS_SetOutVolNextPlayback(OSQCS s, s32 vol) {
  WithSound(s, Op::Settings, [&] {
    s->next_vol = vol;
    s->next_set = 1;
  });
}

void OSQCS_SetTrackVol(OSQCS s, s32 track, s32 vol) {
  WithSound(s, Op::SetTrackVol, [&] { ACSSND_SetTrackVol(s, track, vol); });
}

// The track is range-checked before trackvol is indexed. An OSQ sound or a track outside 0 to
// ntrack - 1 gives 0, which read as a volume means full.
s32 OSQCS_GetTrackVol(OSQCS s, s32 track) {
  return WithSound(s, Op::Settings, 0, [&] {
    return s->cprm.omq && track >= 0 && track < s->cprm.ntrack ? s->trackvol[track] : 0;
  });
}

void OSQCS_SetLpFlg(OSQCS s, s32 on) { WithSound(s, Op::SetLpFlg, [&] { ACSSND_SetLpFlg(s, on); }); }

// The fade parameters, in server runs.
#define OSQCS_FADE_PARAM(Name, field)                                                           \
  void OSQCS_Set##Name(OSQCS s, s32 runs) { WithSound(s, Op::Settings, [&] { s->field = runs; }); } \
  s32 OSQCS_Get##Name(OSQCS s) { return WithSound(s, Op::Settings, 0, [&] { return s->field; }); }
// Each line makes one setter and one getter; this one gives OSQCS_SetFadeOutTime and
// OSQCS_GetFadeOutTime on s->fadeout_time. The setters store the number unchecked, and the getters
// give 0 for a sound that is not live.
OSQCS_FADE_PARAM(FadeOutTime, fadeout_time)
OSQCS_FADE_PARAM(FadeInTime, fadein_time)
OSQCS_FADE_PARAM(VolChangeTime, volchg_time)
OSQCS_FADE_PARAM(FadeInStartOffset, fadein_ofs)
OSQCS_FADE_PARAM(FadeEndDelay, fade_end_delay)
#undef OSQCS_FADE_PARAM

void OSQCS_SetCbFunc(OSQCS s, OSQCS_CBFN fn) { WithSound(s, Op::Settings, [&] { s->cb = fn; }); }

void OSQCS_AttachOwq(OSQCS s) { WithSound(s, Op::AttachOwq, [&] { ACSSND_AttachOwq(s); }); }

void OSQCS_DetachOwq(OSQCS s) { WithSound(s, Op::DetachOwq, [&] { ACSSND_DetachOwq(s); }); }

// Runs outside the lock and so tests the sound itself; one that is null or not initialised is
// ignored without a report.
void OSQCS_SetVolCalcMode(OSQCS s, s32 mode) {
  if (s != nullptr && s->initialised) ACSSND_SetVolCalcMode(s, mode);
}

namespace {

// Selectors that share the parameter of HandleOf with plain indices; being negative they cannot
// collide with a real one.
constexpr s32 kActive = -1;
constexpr s32 kNext = -2;

template <typename H>
H HandleOf(OSQCS s, s32 which, bool omq) {
  // A sound has handles of one kind, and the cast from the bank's handle is right only for that
  // kind. The mode test therefore gives null when an OSQ handle is asked of an OMQ sound or the
  // reverse. The index is tested against nhandle, so only banks that exist are reached.
  return WithSound(s, Op::Handles, (H) nullptr, [&]() -> H {
    const s32 index = which == kActive ? s->active_idx : which == kNext ? s->other_idx : which;
    if ((s->cprm.omq != 0) != omq || index < 0 || index >= s->nhandle) return nullptr;
    return static_cast<H>(s->banks[index]->handle);
  });
}

}  // namespace

// A caller's negative index is turned into 16 first, since -1 would otherwise select the active
// handle and -2 the next one. With one or two handles per sound, 16 fails the range test and gives
// null.
OSQT OSQCS_GetOsqt(OSQCS s, s32 index) { return HandleOf<OSQT>(s, index < 0 ? OSQCS_MAX_SOUND : index, false); }
OSQT OSQCS_GetActiveOsqt(OSQCS s) { return HandleOf<OSQT>(s, kActive, false); }
OSQT OSQCS_GetNextOsqt(OSQCS s) { return HandleOf<OSQT>(s, kNext, false); }
s32 OSQCS_GetNumOsqt(OSQCS s) {
  return WithSound(s, Op::Handles, 0, [&] { return s->cprm.omq ? 0 : s->nhandle; });
}
OMQP OSQCS_GetOmqp(OSQCS s, s32 index) { return HandleOf<OMQP>(s, index < 0 ? OSQCS_MAX_SOUND : index, true); }
OMQP OSQCS_GetActiveOmqp(OSQCS s) { return HandleOf<OMQP>(s, kActive, true); }
OMQP OSQCS_GetNextOmqp(OSQCS s) { return HandleOf<OMQP>(s, kNext, true); }
s32 OSQCS_GetNumOmqp(OSQCS s) {
  return WithSound(s, Op::Handles, 0, [&] { return s->cprm.omq ? s->nhandle : 0; });
}

void OSQCS_CancelFading(OSQCS s) { WithSound(s, Op::CancelFading, [&] { ACSSND_CancelFading(s); }); }

s32 OSQCS_GetFadeStat(OSQCS s) { return WithSound(s, Op::Settings, 0, [&] { return (s32)s->fading; }); }

// The voice highlight's settings.
void OSQCS_EnableVhl() {
  // The highlight has one set of settings for all sounds, so these calls take no sound and cannot
  // report one as not initialised.
  Locked([] { ACSSVR_GetVhl()->enabled = 1; });
}
void OSQCS_DisableVhl() {
  Locked([] { ACSSVR_GetVhl()->enabled = 0; });
}
void OSQCS_SetVhlDecTime(s32 runs) {
  Locked([&] { ACSSVR_GetVhl()->dec_time = runs; });
}
void OSQCS_SetVhlIncTime(s32 runs) {
  Locked([&] { ACSSVR_GetVhl()->inc_time = runs; });
}
void OSQCS_SetVhlDecVol(s32 vol) {
  Locked([&] { ACSSVR_GetVhl()->dec_vol = vol; });
}
s32 OSQCS_GetVhlDecTime() { return ACSSVR_GetVhl()->dec_time; }
s32 OSQCS_GetVhlIncTime() { return ACSSVR_GetVhl()->inc_time; }
s32 OSQCS_GetVhlDecVol() { return ACSSVR_GetVhl()->dec_vol; }

void OSQCS_ExecServer() {
  Locked([] { ACSSVR_ExecSvr(); });
}

// Unlike most calls on a sound, this one skips a dead sound silently.
void OSQCS_ExecHndl(OSQCS s) {
  Locked([&] {
    if (ACSSVR_IsLive(s)) ACSSVR_ExecHndl(s);
  });
}
