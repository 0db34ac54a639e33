// OSQSJD: the stream-joint decoder. It sits between a talk handle's input
// joint and its per-channel output rings: it finds and decodes the stream
// header, feeds input bytes to the base decoder (formats/osqb.h), which
// writes 16-bit samples straight into the rings' memory, and accounts for
// what was decoded. It also stops at a trap point, calls a per-channel
// filter on fresh samples, inserts silence or drops samples on request, and
// recognises the end of an OSQ stream (its end code and footer).
//
// Output layout: the base decoder writes over the first output ring's
// memory, ring size / 2 samples per channel, with channel 1's plane one
// stride of (ring size + extra size) / 2 samples after channel 0's, where
// the second ring must lie.
//
// States: 0 stopped, 1 waiting for a header, 2 decoding, 3 ended, 4 error.
// Errors are reported through the kit's OSQ error path (osq_err.h) while
// the decode-error mode is 0.
//
// Thread rules: steps run inside the talk handle server under the talk
// library's lock; the decoder takes no lock of its own.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osqb.h"

struct SJ_OBJ;

constexpr s32 OSQSJD_MAX_OBJ = 16;
constexpr s32 OSQSJD_SPSD_INFO_SIZE = 64;
constexpr s32 OSQSJD_HDR_CHUNK = 51200;

enum {
  OSQSJD_STAT_STOP = 0,
  OSQSJD_STAT_PREP = 1,
  OSQSJD_STAT_EXEC = 2,
  OSQSJD_STAT_END = 3,
  OSQSJD_STAT_ERROR = 4,
};

struct OSQSJD_OBJ;
using OSQSJD = OSQSJD_OBJ*;

// fn(obj)
using OSQSJD_TRAPFN = void (*)(void* obj);
// fn(obj, channel, fresh samples, their byte length)
using OSQSJD_FLTFN = void (*)(void* obj, s32 ch, s16* smpl, s32 nbyte);
using OSQSJD_SVRFN = void (*)(void* obj);

// Counted; the first init also starts the base decoder library.
void OSQSJD_Init();
void OSQSJD_Finish();

// A decoder from `input` into nch rings; null when no decoder or base
// decoder is free (or the rings are missing).
OSQSJD OSQSJD_Create(SJ_OBJ* input, s32 nch, SJ_OBJ* const* outputs);
void OSQSJD_Destroy(OSQSJD d);

// Zeroes the counters and waits for a header; trap and filter callbacks,
// link switch and endless play stay as they were.
void OSQSJD_Start(OSQSJD d);
void OSQSJD_Stop(OSQSJD d);
s32 OSQSJD_GetStat(OSQSJD d);

void OSQSJD_SetInSj(OSQSJD d, SJ_OBJ* sj);
void OSQSJD_SetOutSj(OSQSJD d, s32 ch, SJ_OBJ* sj);
// Most samples per channel one step may decode.
void OSQSJD_SetMaxDecSmpl(OSQSJD d, s32 nsmpl);
void OSQSJD_TermSupply(OSQSJD d);

void OSQSJD_ExecServer();
void OSQSJD_SetServerCallback(OSQSJD_SVRFN start, void* start_obj, OSQSJD_SVRFN end, void* end_obj);
void OSQSJD_ExecHndl(OSQSJD d);

// The trap: the callback runs at the start of the step after the one in
// which the trap count reached the trap number (-1 disarms), and the base
// decoder stops exactly at that point.
void OSQSJD_EntryTrapFunc(OSQSJD d, OSQSJD_TRAPFN fn, void* obj);
void OSQSJD_SetTrapNumSmpl(OSQSJD d, s32 nsmpl);
s32 OSQSJD_GetTrapNumSmpl(OSQSJD d);
void OSQSJD_SetTrapCnt(OSQSJD d, s32 cnt);
s32 OSQSJD_GetTrapCnt(OSQSJD d);
void OSQSJD_SetTrapDtLen(OSQSJD d, s32 nbyte);
s32 OSQSJD_GetTrapDtLen(OSQSJD d);
void OSQSJD_SetDecPos(OSQSJD d, s32 pos);
s32 OSQSJD_GetDecPos(OSQSJD d);
void OSQSJD_TakeSnapshot(OSQSJD d);
void OSQSJD_RestoreSnapshot(OSQSJD d);

void OSQSJD_EntryFltFunc(OSQSJD d, OSQSJD_FLTFN fn, void* obj);
void OSQSJD_GetFltFunc(OSQSJD d, OSQSJD_FLTFN* fn, void** obj);
void OSQSJD_SetCbDec(OSQSJD d, OSQB_DECFN fn, void* obj);
// n > 0 inserts n silent samples, n <= 0 drops -n samples; returns n.
s32 OSQSJD_AdjustSmpl(OSQSJD d, s32 n);

void OSQSJD_SetLnkSw(OSQSJD d, s32 sw);
s32 OSQSJD_GetLnkSw(OSQSJD d);
void OSQSJD_SetEndlessPlaySw(OSQSJD d, s32 sw);
s32 OSQSJD_GetEndlessPlaySw(OSQSJD d);

s32 OSQSJD_GetDecNumSmpl(OSQSJD d);
s32 OSQSJD_GetDecDtLen(OSQSJD d);
s32 OSQSJD_GetHdrLen(OSQSJD d);
const u8* OSQSJD_GetSpsdInfo(OSQSJD d);

// Header values of the base decoder (0 for a null decoder).
s32 OSQSJD_GetFormat(OSQSJD d);
s32 OSQSJD_GetSfreq(OSQSJD d);
s32 OSQSJD_GetNumChan(OSQSJD d);
s32 OSQSJD_GetOutBps(OSQSJD d);
s32 OSQSJD_GetBlkSmpl(OSQSJD d);
s32 OSQSJD_GetBlkLen(OSQSJD d);
s32 OSQSJD_GetTotalNumSmpl(OSQSJD d);
s32 OSQSJD_GetCof(OSQSJD d);
s32 OSQSJD_GetNumLoop(OSQSJD d);
s32 OSQSJD_GetLpInsNsmpl(OSQSJD d);
s32 OSQSJD_GetLpStartPos(OSQSJD d);
s32 OSQSJD_GetLpStartOfst(OSQSJD d);
s32 OSQSJD_GetLpEndPos(OSQSJD d);
s32 OSQSJD_GetLpEndOfst(OSQSJD d);
s32 OSQSJD_GetAinfLen(OSQSJD d);
s32 OSQSJD_GetFmtBps(OSQSJD d);
// Only with an information block and in state 2 or 3; else 0, -128, null.
s32 OSQSJD_GetDefOutVol(OSQSJD d);
s32 OSQSJD_GetDefPan(OSQSJD d, s32 ch);
const u8* OSQSJD_GetDataId(OSQSJD d);

void OSQSJD_SetDecErrMode(s32 mode);
s32 OSQSJD_GetDecErrMode();
void OSQSJD_SetDefFmt(OSQSJD d);
void OSQSJD_SetExtString(OSQSJD d, const char* key);
void OSQSJD_SetDefExtString(const char* key);
void OSQSJD_GetExtParams(OSQSJD d, u16* k0, u16* km, u16* ka);
void OSQSJD_SetExtParams(OSQSJD d, u16 k0, u16 km, u16 ka);

// The base decoder driven by a decoder (tests and the talk layer).
OSQB OSQSJD_GetOsqb(OSQSJD d);
