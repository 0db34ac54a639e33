// The talk handle's record (`_osq_talk`) and the talk library's inner calls,
// shared by its files: osqt_lib.cpp (start-up, library servers),
// osqt_create.cpp (work areas, creation, destruction), osqt_start.cpp (the
// start kinds, stop, pause), osqt_svr.cpp (the handle server, its state
// steps and checks), osqt_prm.cpp (levels, time, buffers, options),
// osqt_lp.cpp (loops, links, seamless lists) and osqt_snd.cpp (sends).
//
// The inner calls (lower-case) assume the library lock is held and the
// handle is in use.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/lsc.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/sj.h"

struct _osq_talk {
  u8 used;     // 1 while the handle exists
  s8 stat;     // OSQT_STAT_*
  u8 srctype;  // OSQT_SRC_*
  s8 maxnch;   // fixed at creation
  OSQSJD sjd;
  OSQSTM stm;
  OSQRNA rna;
  SJ ibuf_sj;     // the input ring
  SJ cur_sj;      // what the decoder reads; null while stopped
  SJ obuf_sj[2];  // one ring per channel
  u8* ibuf;
  s32 ibuf_size;  // whole sectors
  s32 ibuf_xsize;
  s16* obuf;
  s32 obuf_nsmpl;
  s32 obuf_stride;
  s32 svrfreq;
  u16 insct;
  u16 reload_sct;
  s16 vol;
  s16 pan[2];
  s16 balance;
  s32 dec_limit;  // samples per channel per decoder step
  s32 lpcnt;
  s32 lp_sct_rest;  // bytes from the loop end to its sector's end
  s16 ecode;
  s32 last_decnum;
  s16 stall_cnt;
  s16 starve_cnt;
  u8 lpflg;
  u8 rcvr_mode;
  u8 wait_start;
  u8 ready;
  s32 time_ofst;
  s32 end_sct;
  s32 lp_nsmpl;
  LSC lsc;
  s32 lnksw;
  s32 time_base;
  u32 vsync_ref;
  s32 lnk_nsmpl;  // samples of streams already passed through a link
  u8 open_pending;
  u8 ainfsw;
  char* fname;  // the name buffer
  s32 fdir;
  s32 fstart;
  s32 fnsct;
  s32 nonlp_limit;  // decoded bytes at which the last loop jump happens
  // The name buffer when the work area has no room for it.
  char fname_own[OSQT_FNAME_SIZE];
};

// One entry of the null-handle reports: "<code> osqt_<name>: parameter
// error".
struct OSQT_ENTRYID {
  const char* code;
  const char* name;
};

// The entry points that report a null handle, with their message codes:
// "<code> osqt_<name>: parameter error".
#define OSQT_PRM_ENTRIES(X) \
  X(Destroy, "E02080801") \
  X(StartFname, "E02080802") \
  X(StartFnameRange, "E02080803") \
  X(Create, "E02080804") \
  X(StartOpk, "E02080805") \
  X(StartMem, "E02080806") \
  X(StartMem2, "E02080807") \
  X(StartMemIdx, "E02080808") \
  X(StartMemNoDelay, "E02080809") \
  X(StartSj, "E02080810") \
  X(GetStat, "E02080811") \
  X(StopWithoutLsc, "E02080812") \
  X(Stop, "E02080813") \
  X(Pause, "E02080814") \
  X(GetStatPause, "E02080815") \
  X(IsCompleted, "E02080816") \
  X(IsReadyPlayStart, "E02080817") \
  X(SetWaitPlayStart, "E02080818") \
  X(GetNumSmpl, "E02080819") \
  X(GetSfreq, "E02080820") \
  X(GetNumChan, "E02080821") \
  X(GetHdrLen, "E02080822") \
  X(GetFmtBps, "E02080823") \
  X(GetTimeSfreq, "E02080824") \
  X(GetTime, "E02080825") \
  X(GetTimeReal, "E02080826") \
  X(GetTimeSfreq2, "E02080827") \
  X(SetTimeOfst, "E02080828") \
  X(GetTimeOfst, "E02080829") \
  X(GetDecNumSmpl, "E02080830") \
  X(GetDecDtLen, "E02080831") \
  X(SetOutVol, "E02080832") \
  X(GetOutVol, "E02080833") \
  X(GetDefOutVol, "E02080834") \
  X(GetDefOutPan, "E02080835") \
  X(GetDataId, "E02080836") \
  X(SetOutPan, "E02080837") \
  X(GetOutPan, "E02080838") \
  X(SetOutBalance, "E02080839") \
  X(GetOutBalance, "E02080840") \
  X(SetAinfSw, "E02080841") \
  X(GetAinfSw, "E02080842") \
  X(SetReloadTime, "E02080843") \
  X(ResetReloadTime, "E02080844") \
  X(SetReloadSct, "E02080845") \
  X(GetReloadSct, "E02080846") \
  X(GetNumSctIbuf, "E02080847") \
  X(GetNumSmplObuf, "E02080848") \
  X(GetIbufRemainTime, "E02080849") \
  X(StartSeamless, "E02080850") \
  X(IsIbufSafety, "E02080851") \
  X(StartFnameRangeLp, "E02080852") \
  X(GetInputSj, "E02080853") \
  X(GetStm, "E02080854") \
  X(GetRna, "E02080855") \
  X(GetStatRead, "E02080856") \
  X(GetNumErr, "E02080857") \
  X(TermSupply, "E02080858") \
  X(InsertSilence, "E02080859") \
  X(SetLnkSw, "E02080860") \
  X(GetLnkSw, "E02080861") \
  X(EntryFltFunc, "E02080862") \
  X(SetCbDec, "E02080863") \
  X(AdjustSmpl, "E02080864") \
  X(SetEndlessPlaySw, "E02080865") \
  X(GetEndlessPlaySw, "E02080866") \
  X(SetDefFmt, "E02080867") \
  X(SetKeyString, "E02080868") \
  X(ExecHndl, "E02080869") \
  X(SetSvrFreq, "E02080870") \
  X(GetErrCode, "E02080871") \
  X(ClearErrCode, "E02080872") \
  X(SetAutoRcvr, "E02080873") \
  X(ExecErrChk, "E02080874") \
  X(DiscardSmpl, "E02080875") \
  X(SetLpFlg, "E02080876") \
  X(GetLpCnt, "E02080877") \
  X(EntryFname, "E02080878") \
  X(EntryFnameRange, "E02080879") \
  X(EntryOpk, "E02080880") \
  X(ResetEntry, "E02080881") \
  X(GetNumFiles, "E02080882") \
  X(SetSeamlessLp, "E02080883") \
  X(StartFnameLp, "E02080884") \
  X(StartOpkLp, "E02080885") \
  X(SetDefSvrFreq, "E02080886") \
  X(GetBufferHandle, "E02080887") \
  X(SetSendFxLevel, "E02080888") \
  X(GetSendFxLevel, "E02080889")

#define OSQT_ENTRY_ID(name, code) inline constexpr OSQT_ENTRYID OSQT_ID_##name{code, "osqt_" #name};
OSQT_PRM_ENTRIES(OSQT_ENTRY_ID)
#undef OSQT_ENTRY_ID

// Reports a null handle (or one not in use) for the entry point; false then.
bool osqt_CheckHn(OSQT h, const OSQT_ENTRYID& id);
void osqt_ReportPrm(const OSQT_ENTRYID& id);

// A public entry point's frame: the library lock held, the handle checked,
// then body(h), or `fail` for a null handle.
template <typename R, typename F>
R osqt_Entry(OSQT h, const OSQT_ENTRYID& id, R fail, F&& body);
template <typename F>
void osqt_Entry(OSQT h, const OSQT_ENTRYID& id, F&& body);

// The pool and the library's settings.
_osq_talk* osqt_Pool();
s32 osqt_DefSvrFreq();
s32 osqt_MonoFlag();
OSQT_ENDDECINFOFN osqt_EndDecinfoCb();
s32 osqt_TimeMode();
s32 osqt_TimeUnit();

template <typename R, typename F>
R osqt_Entry(OSQT h, const OSQT_ENTRYID& id, R fail, F&& body) {
  OsqCrsGuard g;
  return osqt_CheckHn(h, id) ? static_cast<R>(body(h)) : fail;
}

template <typename F>
void osqt_Entry(OSQT h, const OSQT_ENTRYID& id, F&& body) {
  OsqCrsGuard g;
  if (osqt_CheckHn(h, id)) body(h);
}

// osqt_create.cpp
void osqt_Destroy(OSQT h);
void osqt_DestroyAllInUse(bool report);

// osqt_start.cpp
void osqt_Stop(OSQT h);
void osqt_StopWithoutLsc(OSQT h);
// What every start does once the stream's input is known.
void osqt_StartOnSj(OSQT h, SJ sj, s32 srctype);
// Records a file (or a range of one) for the next DECINFO pass; false when
// the name does not fit the name buffer (reported).
bool osqt_StartFile(OSQT h, const char* fname, s32 dir, s32 start_sct, s32 nsct, s32 srctype,
                    const char* func);

// osqt_svr.cpp. The server mark keeps a pass from starting inside another
// one or while a handle is destroyed.
constexpr u8 OSQT_SVR_MARK_PASS = 1;
constexpr u8 OSQT_SVR_MARK_DESTROY = 255;
u8 osqt_SvrMark();
void osqt_SetSvrMark(u8 mark);
void osqt_ExecServer();
void osqt_ExecHndl(OSQT h);

// osqt_prm.cpp
void osqt_SetOutVol(OSQT h, s32 vol);
void osqt_SetOutPan(OSQT h, s32 ch, s32 pan);
void osqt_SetLnkSw(OSQT h, s32 on);
void osqt_ApplyBufSize(OSQT h);

// osqt_lp.cpp: the loop or end set-up once the header is decoded.
bool osqt_HasLoop(OSQT h);
void osqt_SetupLoop(OSQT h);
// The streamer's end-of-stream callback.
void osqt_EosCb(void* obj);
