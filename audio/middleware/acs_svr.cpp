// The cue-sheet sound server (16 sounds, run once per server tick) and the
// voice highlight, which lowers sounds of type 1 while a sound of type 2
// plays.
#include <new>

#include "audio/middleware/acs_local.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/svm.h"

namespace {

constexpr s32 kSvrSlot = 4;
constexpr s32 kTypeVoiced = 1;  // lowered by the voice highlight
constexpr s32 kTypeVoice = 2;

// A null slot is free. users counts ACSSVR_Init calls still to be matched by ACSSVR_Finish;
// initialising is set only while the first Init runs.
struct Svr {
  ACSSND_OBJ* slot[OSQCS_MAX_SOUND] = {};
  ACSVHL_OBJ vhl{};
  s32 users = 0;
  s32 initialising = 0;
};

Svr g_acssvr_obj;
Svr* const g_acssvr = &g_acssvr_obj;

// Callback for the server tick. It holds the critical section round the pass because
// ACSSVR_ExecSvr takes no lock itself.
s32 ExecSvr(void*) {
  ACSCRS_Enter();
  ACSSVR_ExecSvr();
  ACSCRS_Leave();
  return 0;
}

// Only the low byte counts as the type, so 0x102 is still type 2.
s32 TypeOf(const ACSSND_OBJ* s) { return s->cprm.type & 0xff; }

bool VoicePlays() {
  for (ACSSND_OBJ* s : g_acssvr->slot) {
    // A paused voice does not count, so pausing it lets the lowered sounds come back up.
    if (s == nullptr || !s->initialised || TypeOf(s) != kTypeVoice || s->paused) continue;
    const s32 st = ACSSND_GetStat(s);
    if (st == OSQCS_STAT_PREP || st == OSQCS_STAT_PLAYING) return true;
  }
  return false;
}

}  // namespace

void ACSERR_CallErrFunc_(const char* text) { OSQERR_CallErrFunc1_(text); }
void ACSCRS_Enter() { OSQCRS_Enter(); }
void ACSCRS_Leave() { OSQCRS_Leave(); }

s32 ACSSVR_Init() {
  // A nested call made while initialising is set skips the setup and only adds a user.
  if (g_acssvr->users == 0 && !g_acssvr->initialising) {
    g_acssvr->initialising = 1;
    OSQT_Init();
    OMQP_Init();
    ACSCRS_Enter();
    for (ACSSND_OBJ*& s : g_acssvr->slot) s = nullptr;
    ACSVHL_OBJ& v = g_acssvr->vhl;
    v = ACSVHL_OBJ{};
    ACSFDR_Init(&v.fdr);
    ACSFDR_FadeVol(&v.fdr, 0, 0, 0, 0);
    v.dec_time = 30;
    v.inc_time = 60;
    v.dec_vol = 120;
    ACSCRS_Leave();
    // Registered last, so the first tick finds the slots and the highlight already reset.
    SVM_SetCbSvrIdWithString(SVM_SVTYPE_VSYNC, kSvrSlot, ExecSvr, nullptr, "osqcs_exec_svr");
    g_acssvr->initialising = 0;
  }
  g_acssvr->users++;
  return 1;
}

void ACSSVR_Finish() {
  if (g_acssvr->users <= 0) {
    ACSERR_CallErrFunc_("E2003090800 ACSSVR_Finish : Too many Finish was called.");
    return;
  }
  // Only the Finish that matches the first Init tears the server down.
  if (--g_acssvr->users > 0) return;
  ACSCRS_Enter();
  for (ACSSND_OBJ*& s : g_acssvr->slot)
    if (s != nullptr) ACSSVR_DestroySnd(s);
  g_acssvr->vhl = ACSVHL_OBJ{};
  ACSCRS_Leave();
  // Only this server's own slot: the main class's slot 0 belongs to the
  // talk library, which removes it itself.
  SVM_DelCbSvr(SVM_SVTYPE_VSYNC, kSvrSlot);
  OMQP_Finish();
  OSQT_Finish();
}

OSQCS ACSSVR_CreateSnd(const OSQCS_CPRM* cprm, void* work, s32 size) {
  if (cprm == nullptr || work == nullptr || size < (s32)sizeof(ACSSND_OBJ)) {
    ACSERR_CallErrFunc_("E2003053004 ACSSVR_CreatSnd : Failed to create sound.");
    return nullptr;
  }
  s32 free_slot = -1;
  // Stops at the first free slot, because free_slot is then no longer negative.
  for (s32 i = 0; i < OSQCS_MAX_SOUND && free_slot < 0; i++)
    if (g_acssvr->slot[i] == nullptr) free_slot = i;
  if (free_slot < 0) {
    ACSERR_CallErrFunc_("E2003053003 ACSSVR_CreatSnd : Can't create sound any more.");
    return nullptr;
  }
  // The object lives in the caller's work memory, which must outlast the sound; ACSSVR_DestroySnd
  // empties the slot but frees no memory. The slot is filled only after ACSSND_Init succeeds, so a
  // failed sound never reaches the server pass.
  ACSSND_OBJ* s = new (work) ACSSND_OBJ{};
  if (!ACSSND_Init(s, *cprm, work, size)) {
    ACSERR_CallErrFunc_("E2003053004 ACSSVR_CreatSnd : Failed to create sound.");
    return nullptr;
  }
  g_acssvr->slot[free_slot] = s;
  return s;
}

void ACSSVR_DestroySnd(OSQCS s) {
  for (ACSSND_OBJ*& slot : g_acssvr->slot)
    if (slot == s) {
      ACSSND_Finish(s);
      slot = nullptr;
    }
}

bool ACSSVR_IsLive(OSQCS s) {
  if (s == nullptr) return false;
  // The handle is compared with the table before it is read, so a pointer to a sound already
  // destroyed is not followed.
  for (ACSSND_OBJ* slot : g_acssvr->slot)
    if (slot == s) return s->initialised != 0;
  return false;
}

ACSVHL_OBJ* ACSSVR_GetVhl() { return &g_acssvr->vhl; }

void ACSSVR_ExecHndl(OSQCS s) {
  ACSVHL_OBJ& v = g_acssvr->vhl;
  // Cleared on each pass, so the lowering disappears once the highlight is disabled or back in
  // state 0.
  s->extra_vol = 0;
  s->extra_set = 0;
  if (v.enabled && v.state != 0 && TypeOf(s) == kTypeVoiced) {
    s->extra_vol = v.fdr.vol;
    s->extra_set = 1;
  }
  ACSSND_VolumeStep(s);
}

void ACSSVR_ExecSvr() {
  // The highlight moves first, so the sounds take its new level in this same pass.
  if (g_acssvr->vhl.enabled) ACSVHL_Process(&g_acssvr->vhl);
  for (ACSSND_OBJ* s : g_acssvr->slot)
    if (s != nullptr) ACSSVR_ExecHndl(s);
}

// State 0 is rest, 1 lowers, 2 holds the lowered level and 3, the default case, raises it again.
void ACSVHL_Process(ACSVHL_OBJ* v) {
  const bool voice = VoicePlays();
  const s32 vol = v->fdr.vol;
  const bool idle = v->fdr.state == ACSFDR_STAT_IDLE;
  // dec_vol is kept positive; the initial 120 gives a target of -120.
  const s32 down = -v->dec_vol;
  switch (v->state) {
    case 0:
      if (voice) {
        ACSFDR_FadeVol(&v->fdr, down, v->dec_time, 0, 0);
        v->state = 1;
      }
      break;
    case 1:
      if (!voice) {
        // A dec_vol of 0 makes down 0; the test then gives time 0 instead of dividing by zero.
        ACSFDR_FadeVol(&v->fdr, 0, down ? v->dec_time - vol * v->dec_time / down : 0, 0, 0);
        v->state = 3;
      } else if (idle) {
        v->state = 2;
      }
      break;
    case 2:
      if (!voice) {
        ACSFDR_FadeVol(&v->fdr, 0, v->inc_time, 0, 0);
        v->state = 3;
      }
      break;
    default:
      if (voice) {
        // The decrease time, not the increase time, is the base here.
        ACSFDR_FadeVol(&v->fdr, down, down ? v->dec_time - vol * v->inc_time / down : 0, 0, 0);
        v->state = 1;
      } else if (idle) {
        v->state = 0;
      }
      break;
  }
  // Runs after the switch, so a fade begun above takes its first step now, while vol and idle hold
  // the values from before it.
  ACSFDR_Process(&v->fdr);
}
