// OWQ: the decoder of the middleware's speech format. An OWQ stream is an
// OSQ-style header (formats/osq_hdr.h; encoding type above 4, version 6,
// one channel) followed by MPEG audio Layer II frames at low sampling
// frequencies (formats/owq_tab.h) and the end block 0x80 0x01 0x00 0x0C.
//
// Five pieces: the link that attaches a decoder to a talk handle
// (OSQT_AttachOwq, OWQLINK_*), the stream-joint driver that reads an input
// joint and writes 16-bit mono PCM into an output joint (OWQSJD_*), the frame
// decoder (OWQDCD_*), the bit reader (OWQBSR_*) and the synthesis filter bank
// (formats/owq_tab.h). Once attached, the talk's base decoder runs the OWQ
// decoder as its format 10.
//
// The first 480 samples a stream decodes (the filter bank's delay) are
// dropped, so a stream of N frames delivers 1152 x N - 480 samples at most,
// and never more than its header's total.
//
// Keys: a stream whose flags are 16 or more scrambles its scale-factor
// selection codes with the built-in key (SKG_GetDefKey), 8 to 15 with the
// application's key string (the talk's OSQT_SetKeyString); the key state
// starts at its start value in every frame and takes one step per coded
// selection code of subbands 1 and up, whose code is XORed with its top two
// bits.
//
// Thread rules: the base decoder's OWQ step, attach and detach hold the
// framework lock (OSQM_Lock); the talk library's lock is held around them by
// their callers.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osqb.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/osqt.h"

struct SJ_OBJ;
struct OWQDCD_OBJ;
struct OWQBSR_OBJ;
using OWQDCD = OWQDCD_OBJ*;
using OWQBSR = OWQBSR_OBJ*;

constexpr s32 OWQ_WORK_SIZE = 0x3000;
constexpr s32 OWQ_HEADER_MAX = 512;
constexpr s32 OWQ_END_CODE = (s32)0x8001000C;

enum {
  OWQSJD_STAT_STOP = 0,
  OWQSJD_STAT_HEADER = 1,
  OWQSJD_STAT_EXEC = 2,
  OWQSJD_STAT_END = 3,
};

// Attach and detach -----------------------------------------------------------

// Puts an OWQ decoder on the talk over `work` (at least OWQ_WORK_SIZE bytes,
// the caller's until it is detached): "E2005092203 : NULL pointer is
// passed.", "E2005092204 : Work area size is too short.", "E2005092202 :
// OWQSJD_Create function failed.". Stops the talk and detaches a decoder it
// had.
void OSQT_AttachOwq(OSQT talk, void* work, s32 size);
// Calls the installed detach entry point, if any.
void OSQT_DetachOwq(OSQT talk);
// A null talk: "E2005092205 : NULL pointer is passed.".
void OWQLINK_DetachOwq(void* talk);
void OWQLINK_ExecOneOwq(OSQB_OWQSTEP* step);
void OWQLINK_SetDecSmpl(OWQSJD owq, s32 nsmpl);
// Installs the OWQ entry points in the base decoder (OSQT_AttachOwq does it;
// drivers of a base decoder of their own call it).
void OWQLINK_Install();
void OWQLINK_TermSupply(OWQSJD owq);

// Stream-joint driver ----------------------------------------------------------

using OWQSJD_TRAPFN = void (*)(void* obj);
using OWQSJD_FLTFN = OSQSJD_FLTFN;

// Counted; the first starts the frame decoder's tables.
void OWQSJD_Init();
void OWQSJD_Finish();
// Carves the driver, its bit reader and frame decoder from `work`; null
// when it is too small. nch must be 1.
OWQSJD OWQSJD_Create(SJ_OBJ* in, s32 nch, SJ_OBJ* const* out, void* work, s32 size);
void OWQSJD_Destroy(OWQSJD h);
void OWQSJD_Start(OWQSJD h);
void OWQSJD_Stop(OWQSJD h);
// State 1: the header step; state 2: one granule step.
void OWQSJD_ExecHndl(OWQSJD h);
s32 OWQSJD_GetStat(OWQSJD h);
void OWQSJD_SetInSj(OWQSJD h, SJ_OBJ* sj);
void OWQSJD_SetOutSj(OWQSJD h, s32 ch, SJ_OBJ* sj);
void OWQSJD_SetMaxDecSmpl(OWQSJD h, s32 nsmpl);
void OWQSJD_SetDecSmpl(OWQSJD h, s32 nsmpl);
void OWQSJD_SetDecPos(OWQSJD h, s32 pos);
s32 OWQSJD_GetDecPos(OWQSJD h);
void OWQSJD_TermSupply(OWQSJD h);
s32 OWQSJD_GetMaxNumChan(OWQSJD h);
// Bytes consumed, samples delivered.
s32 OWQSJD_GetDecDtLen(OWQSJD h);
s32 OWQSJD_GetDecNumSmpl(OWQSJD h);
void OWQSJD_EntryFltFunc(OWQSJD h, OWQSJD_FLTFN fn, void* obj);
void OWQSJD_EntryTrapFunc(OWQSJD h, OWQSJD_TRAPFN fn, void* obj);
void OWQSJD_SetTrapNumSmpl(OWQSJD h, s32 nsmpl);
s32 OWQSJD_GetTrapNumSmpl(OWQSJD h);
void OWQSJD_SetTrapCnt(OWQSJD h, s32 cnt);
s32 OWQSJD_GetTrapCnt(OWQSJD h);
void OWQSJD_SetTrapDtLen(OWQSJD h, s32 nbyte);
s32 OWQSJD_GetTrapDtLen(OWQSJD h);
s32 OWQSJD_GetSfreq(OWQSJD h);
// 0 until the header is decoded.
s32 OWQSJD_GetNumChan(OWQSJD h);
s32 OWQSJD_GetOutBps(OWQSJD h);
s32 OWQSJD_GetOutSmpl(OWQSJD h);
// 0 until a frame header is decoded.
s32 OWQSJD_GetTotalNumSmpl(OWQSJD h);
s32 OWQSJD_GetFormat(OWQSJD h);
// Play parameters of the header: the value when present, else 0 (effect
// values 0 and -45; pans / 8, else -15 and 15 for stereo, 0 for mono).
s32 OWQSJD_GetOutVol(OWQSJD h);
s32 OWQSJD_GetDrctLvl(OWQSJD h);
void OWQSJD_GetFx(OWQSJD h, s32* a, s32* b);
s32 OWQSJD_GetOutPan(OWQSJD h, s32 ch);
void OWQSJD_SetExtString(OWQSJD h, const char* key);
// (0, key start, multiplier, increment) from the base decoder.
void OWQSJD_SetExtPrm(OWQSJD h, const u16 prm[4]);

// Frame decoder and bit reader -------------------------------------------------

enum {
  OWQDCD_FRAME_READY = 0,
  OWQDCD_FRAME_END = 1,
  OWQDCD_FRAME_NONE = -1,
};
// 0 a frame is ready, 1 the end block, -1 no sync, too little data or a frame
// that is not single-channel Layer II (skipped: the next search starts
// behind it).
s32 OWQDCD_DecodeFrmHdr(OWQDCD d);
// All 12 granules of the frame decoded.
s32 OWQDCD_IsEof(OWQDCD d);
// One granule: 96 samples; 0 when the frame is done.
s32 OWQDCD_DecodeData(OWQDCD d, s16* out0, s16* out1);

// n <= 32 bits, most significant first; with fewer bits left they count as
// read and 0 is returned.
u32 OWQBSR_GetBitStm(OWQBSR b, s32 n);
s32 OWQBSR_IsDataAvailable(OWQBSR b, s32 n);
s64 OWQBSR_Tell(OWQBSR b);
s32 OWQBSR_IsEos(OWQBSR b);
// 1 sync, 2 the end block, -1 the input ended.
s32 OWQBSR_SearchSync(OWQBSR b);
