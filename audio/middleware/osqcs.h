// OSQCS: the cue-sheet sound API, how the game plays its background music.
// One sound owns one or two stream handles (OSQ talk handles, osqt.h, or OMQ
// players, omqp.h) and cross-fades from the piece that plays to the next one
// each time a new one starts; fades count runs of the engine's server (the
// kit's VSYNC thread runs it twice per tick: 120 a second with the game's
// threads). A voice highlight lowers sounds of type 1 while a sound of type 2
// plays.
//
// Volumes are in tenths of a decibel: 0 full, -960 silent. Each OSQCS_* call
// (but OSQCS_SetVolCalcMode) holds the library lock (osq_crs.h) and calls
// the engine (acs_local.h) of the same meaning; the server runs under the
// same lock, so every call is atomic with respect to a server run.
//
// Errors: an operation on a sound that is not initialised reports "<id>
// ACSSND_<name> : Not initialized." and does nothing (status and pause
// queries then give 4). Texts go through the OSQ error path (osq_err.h).
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqt.h"

// The creation parameter: ten 32-bit words.
struct OSQCS_CPRM {
  s32 input_factor;  // the input size of each handle grows with factor + 1
  s32 nch;           // most channels of a handle
  s32 sfreq;         // Hz
  s32 ntrack;        // tracks of an OMQ handle (OMQ mode)
  s32 ninbuf;        // input buffers of an OSQ handle
  s32 type;          // first byte: 1 lowered by the voice highlight, 2 a voice
  s32 cross;         // 1: two handles that take turns; 0: one
  s32 omq;           // 1: OMQ players; 0: OSQ talks
  s32 owq;           // 1: OSQ_OWQ_WORK bytes per handle for OWQ decoding
  s32 is3d;          // 1: handles for 3D sound
};
static_assert(sizeof(OSQCS_CPRM) == 40);

struct ACSSND_OBJ;
using OSQCS = ACSSND_OBJ*;
// fn(sound, event): 0 fade-out start, 1 fade-in start, 2 volume-change start,
// 3 fade-out end, 4 fade-in end, 5 volume-change end, 6 every fade ended.
using OSQCS_CBFN = void (*)(OSQCS sound, s32 event);

enum {
  OSQCS_EVENT_FADEOUT_START = 0,
  OSQCS_EVENT_FADEIN_START = 1,
  OSQCS_EVENT_VOLCHG_START = 2,
  OSQCS_EVENT_FADEOUT_END = 3,
  OSQCS_EVENT_FADEIN_END = 4,
  OSQCS_EVENT_VOLCHG_END = 5,
  OSQCS_EVENT_ALL_END = 6,
};

enum {
  OSQCS_STAT_STOP = 0,
  OSQCS_STAT_PREP = 1,
  OSQCS_STAT_PLAYING = 2,
  OSQCS_STAT_PLAYEND = 3,
  OSQCS_STAT_ERROR = 4,
};

constexpr s32 OSQCS_MAX_SOUND = 16;
constexpr s32 OSQCS_FNAME_SIZE = 256;

// Counted: the first starts the talk library, the OMQ players, the server
// ("osqcs_exec_svr", vsync class, slot 4) and the voice highlight; the last
// destroys every sound and undoes it ("E2003090800 ACSSVR_Finish : Too many
// Finish was called." below 0). OSQCS_Init returns 1.
s32 OSQCS_Init();
void OSQCS_Finish();
// Bytes of work for the parameter.
s32 OSQCS_CalcWorkCprm(const OSQCS_CPRM* cprm);
// A sound at the start of `work` in the first free of 16 slots, or null
// ("E2003053003 ACSSVR_CreatSnd : Can't create sound any more.",
// "E2003053004 ACSSVR_CreatSnd : Failed to create sound." and the set-up's
// own report).
OSQCS OSQCS_Create(const OSQCS_CPRM* cprm, void* work, s32 size);
void OSQCS_Destroy(OSQCS s);

// Start a piece. The file name is copied (255 characters at most; a longer
// one is refused with a report).
void OSQCS_StartFname(OSQCS s, const char* fname);
void OSQCS_StartOpk(OSQCS s, s32 ptid, s32 flid);
void OSQCS_StartMem(OSQCS s, const void* data, s32 size);
// Not supported in OMQ mode ("E2003060601 ACSSBOMQ_StartMemIdx : Not
// supported.").
void OSQCS_StartMemIdx(OSQCS s, const void* bank, s32 index);
// Fades out and stops.
void OSQCS_Stop(OSQCS s);
void OSQCS_Pause(OSQCS s, s32 on);
s32 OSQCS_GetStatPause(OSQCS s);
s32 OSQCS_GetStat(OSQCS s);
const OSQCS_CPRM* OSQCS_GetCprm(OSQCS s);
void OSQCS_SetType(OSQCS s, s32 type);
s32 OSQCS_GetType(OSQCS s);
// Reached over the volume-change time.
void OSQCS_SetOutVol(OSQCS s, s32 vol);
s32 OSQCS_GetOutVol(OSQCS s);
// Becomes the output volume at the next start.
void OSQCS_SetOutVolNextPlayback(OSQCS s, s32 vol);
void OSQCS_SetTrackVol(OSQCS s, s32 track, s32 vol);
s32 OSQCS_GetTrackVol(OSQCS s, s32 track);
void OSQCS_SetLpFlg(OSQCS s, s32 on);
// Fade parameters in server runs (defaults 30, 0, 0, 0, 60).
void OSQCS_SetFadeOutTime(OSQCS s, s32 runs);
void OSQCS_SetFadeInTime(OSQCS s, s32 runs);
void OSQCS_SetVolChangeTime(OSQCS s, s32 runs);
void OSQCS_SetFadeInStartOffset(OSQCS s, s32 runs);
void OSQCS_SetFadeEndDelay(OSQCS s, s32 runs);
s32 OSQCS_GetFadeOutTime(OSQCS s);
s32 OSQCS_GetFadeInTime(OSQCS s);
s32 OSQCS_GetVolChangeTime(OSQCS s);
s32 OSQCS_GetFadeInStartOffset(OSQCS s);
s32 OSQCS_GetFadeEndDelay(OSQCS s);
void OSQCS_SetCbFunc(OSQCS s, OSQCS_CBFN fn);
// OWQ decoding on every handle ("E2003052912 ACSSND_AttachOwq : Can't use
// OWQ." without the parameter's OWQ word).
void OSQCS_AttachOwq(OSQCS s);
void OSQCS_DetachOwq(OSQCS s);
// 0 decibel curve; 1 the other curve. Without the lock.
void OSQCS_SetVolCalcMode(OSQCS s, s32 mode);
OSQT OSQCS_GetActiveOsqt(OSQCS s);
OSQT OSQCS_GetNextOsqt(OSQCS s);
OSQT OSQCS_GetOsqt(OSQCS s, s32 index);
s32 OSQCS_GetNumOsqt(OSQCS s);
OMQP OSQCS_GetActiveOmqp(OSQCS s);
OMQP OSQCS_GetNextOmqp(OSQCS s);
OMQP OSQCS_GetOmqp(OSQCS s, s32 index);
s32 OSQCS_GetNumOmqp(OSQCS s);
// Reverses the running fade.
void OSQCS_CancelFading(OSQCS s);
// 1 while fading.
s32 OSQCS_GetFadeStat(OSQCS s);

void OSQCS_EnableVhl();
void OSQCS_DisableVhl();
// Server runs, server runs, tenths of a decibel (defaults 30, 60, 120).
void OSQCS_SetVhlDecTime(s32 runs);
void OSQCS_SetVhlIncTime(s32 runs);
void OSQCS_SetVhlDecVol(s32 vol);
s32 OSQCS_GetVhlDecTime();
s32 OSQCS_GetVhlIncTime();
s32 OSQCS_GetVhlDecVol();

// One server run by hand; one for one sound.
void OSQCS_ExecServer();
void OSQCS_ExecHndl(OSQCS s);
