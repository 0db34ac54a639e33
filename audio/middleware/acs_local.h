// The cue-sheet sound engine behind osqcs.h: the fader (ACSFDR), the two
// sound banks behind one table of 16 operations (ACSSBOSQ, ACSSBOMQ), the
// sound (ACSSND), the server of 16 sounds (ACSSVR) and the voice highlight
// (ACSVHL). Files: acs_fdr.cpp, acs_bank.cpp, acs_snd.cpp, acs_svr.cpp.
// Every call assumes the library lock is held (osqcs.cpp takes it).
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/osqcs.h"

// Fader -------------------------------------------------------------------------

constexpr s32 ACSFDR_LINEAR_VOL_MAX = 3238200;
constexpr s32 ACSFDR_SILENT = -960;

enum {
  ACSFDR_STAT_IDLE = 0,
  ACSFDR_STAT_WAIT = 1,  // counting its start delay
  ACSFDR_STAT_MOVE = 2,
  ACSFDR_STAT_HOLD = 3,  // at its target, counting its end delay
};

using ACSFDR_CBFN = void (*)(void* obj, s32 event);

struct ACSFDR_OBJ {
  u8 state;
  s32 speed;  // linear units per tick
  s32 counter;
  s32 reach_tick;
  s32 start_delay;
  s32 end_delay;
  u8 curve;
  s32 vol;  // tenths of a decibel
  s32 linear;
  s32 target;
  s32 prev_target;
  ACSFDR_CBFN start_fn;
  void* start_obj;
  s32 start_event;
  ACSFDR_CBFN end_fn;
  void* end_obj;
  s32 end_event;
};
using ACSFDR = ACSFDR_OBJ*;

// Decibels and the linear scale (0 .. ACSFDR_LINEAR_VOL_MAX) in a curve mode.
// Mode 1 uses two formulas that are not each other's inverse.
s32 acsfdr_ToLinear(s32 vol, s32 curve);
s32 acsfdr_ToVolume(s32 linear, s32 curve);

void ACSFDR_Init(ACSFDR f);
void ACSFDR_SetVolume(ACSFDR f, s32 vol);
void ACSFDR_SetCurve(ACSFDR f, s32 curve);
void ACSFDR_SetCallbacks(ACSFDR f, ACSFDR_CBFN start_fn, void* start_obj, s32 start_event, ACSFDR_CBFN end_fn,
                         void* end_obj, s32 end_event);
// Speed = the linear difference over `time` (truncated), or the whole scale
// for a time of 0 or less; with no delay either, the volume is the target at
// once.
void ACSFDR_FadeVol(ACSFDR f, s32 target, s32 time, s32 delay, s32 end_delay);
// One tick.
void ACSFDR_Process(ACSFDR f);
// Swaps the targets and turns the speed around.
void ACSFDR_CancelFading(ACSFDR f);
void ACSFDR_CompleteFadingNow(ACSFDR f);

// Banks -------------------------------------------------------------------------

struct ACSSB_OBJ;
using ACSSB = ACSSB_OBJ*;

// The 16 operations, in this order.
struct ACSSB_VTBL {
  s32 (*create)(ACSSB b, s32 nch, s32 ntrack, s32 is3d, void* work, s32 size);
  void (*destroy)(ACSSB b);
  void (*start_fname)(ACSSB b, const char* fname);
  void (*start_opk)(ACSSB b, s32 ptid, s32 flid);
  void (*start_mem)(ACSSB b, const void* data, s32 size);
  void (*start_mem_idx)(ACSSB b, const void* bank, s32 index);
  void (*stop)(ACSSB b);
  void (*pause)(ACSSB b, s32 on);
  s32 (*get_pause)(ACSSB b);
  // 0 stopped, 1 preparing, 2 playing, 3 play end, 4 error.
  s32 (*get_stat)(ACSSB b);
  void (*set_out_vol)(ACSSB b, s32 vol);
  s32 (*get_out_vol)(ACSSB b);
  void (*set_track_vol)(ACSSB b, s32 track, s32 vol);
  s32 (*get_track_vol)(ACSSB b, s32 track);
  void (*set_lp_sw)(ACSSB b, s32 on);
  void* (*get_handle)(ACSSB b);
};
static_assert(sizeof(ACSSB_VTBL) == 16 * sizeof(void*));

extern const ACSSB_VTBL c_acssbosq_vtbl;
extern const ACSSB_VTBL c_acssbomq_vtbl;

struct ACSSB_OBJ {
  const ACSSB_VTBL* vtbl;
  void* handle;  // the talk or the player
  s32 nch;
  s32 ntrack;
};

// Sound -------------------------------------------------------------------------

enum { ACSSND_FADE_NONE = 0, ACSSND_FADE_OUT = 1, ACSSND_FADE_IN = 2, ACSSND_FADE_VOL = 3 };
enum { ACSSND_CMD_NONE = 0, ACSSND_CMD_START = 1, ACSSND_CMD_STOP = 2, ACSSND_CMD_PAUSE = 3 };
enum { ACSSND_REQ_FNAME = 0, ACSSND_REQ_OPK = 1, ACSSND_REQ_MEM = 2, ACSSND_REQ_MEMIDX = 3 };

struct ACSSND_BUF {
  ACSSB bank;
  u8 fade;  // ACSSND_FADE_*
  u8 cmd;   // ACSSND_CMD_*: what the fade's end does
  ACSFDR fdr;
};

struct ACSSND_OBJ {
  ACSSB banks[2];
  ACSSB active;
  ACSSB other;
  s32 active_idx;
  s32 other_idx;
  ACSSND_BUF buf[2];
  struct {
    s32 kind;
    char* fname;
    s32 ptid;
    s32 flid;
    const void* mem;
    s32 mem_size;
    const void* idx_mem;
    s32 index;
  } req;
  s32 initialised;
  s32 initialising;
  u8 cross;
  u8 paused;
  u8 held;  // the active bank waits paused until its fade-in really starts
  void* owq_work;
  char* fname_buf;
  OSQCS_CPRM cprm;
  s32 nhandle;
  u8 fading;
  s32 fadeout_time;
  s32 fadein_time;
  s32 volchg_time;
  s32 fadein_ofs;
  s32 fade_end_delay;
  s32 outvol;
  s32* trackvol;
  s32 extra_vol;
  u8 extra_set;
  s32 next_vol;
  u8 next_set;
  OSQCS_CBFN cb;
};

// The bank's own object size and its handle's work (the talk or player work
// of osqcs.h's size rule).
s32 acssnd_BankObjSize(const OSQCS_CPRM& p);
s32 acssnd_HandleWork(const OSQCS_CPRM& p);
s32 acssnd_CalcWork(const OSQCS_CPRM& p);

bool ACSSND_Init(ACSSND_OBJ* s, const OSQCS_CPRM& p, void* work, s32 size);
void ACSSND_Finish(ACSSND_OBJ* s);
// Stores the request and starts it as the cross-fade or the single handle
// calls for.
void ACSSND_Start(ACSSND_OBJ* s);
void ACSSND_Stop(ACSSND_OBJ* s);
void ACSSND_Pause(ACSSND_OBJ* s, s32 on);
void ACSSND_SetOutVol(ACSSND_OBJ* s, s32 vol);
void ACSSND_SetTrackVol(ACSSND_OBJ* s, s32 track, s32 vol);
void ACSSND_CancelFading(ACSSND_OBJ* s);
void ACSSND_SetLpFlg(ACSSND_OBJ* s, s32 on);
void ACSSND_AttachOwq(ACSSND_OBJ* s);
void ACSSND_DetachOwq(ACSSND_OBJ* s);
void ACSSND_SetVolCalcMode(ACSSND_OBJ* s, s32 mode);
s32 ACSSND_GetStat(ACSSND_OBJ* s);
// One server run of the sound.
void ACSSND_VolumeStep(ACSSND_OBJ* s);

// Server and voice highlight ------------------------------------------------------

struct ACSVHL_OBJ {
  ACSFDR_OBJ fdr;
  u8 enabled;
  u8 state;  // 0 normal, 1 lowering, 2 low, 3 raising
  s32 dec_time;
  s32 inc_time;
  s32 dec_vol;
};

s32 ACSSVR_Init();
void ACSSVR_Finish();
OSQCS ACSSVR_CreateSnd(const OSQCS_CPRM* cprm, void* work, s32 size);
void ACSSVR_DestroySnd(OSQCS s);
void ACSSVR_ExecSvr();
void ACSSVR_ExecHndl(OSQCS s);
ACSVHL_OBJ* ACSSVR_GetVhl();
// The sound's slot is in use and set up.
bool ACSSVR_IsLive(OSQCS s);
void ACSVHL_Process(ACSVHL_OBJ* v);

void ACSERR_CallErrFunc_(const char* text);
void ACSCRS_Enter();
void ACSCRS_Leave();
