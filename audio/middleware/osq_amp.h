// OSQAMP: the amplitude analyser. Reads 16-bit samples (host byte order) from
// an input stream joint per channel, consumes them frame by frame, and writes
// one 16-byte record per frame to the channel's output joint: the frame's
// peak absolute sample, the sample position of its start, the sample rate and
// the frame length in samples (32-bit each, host byte order).
//
// Runs under the caller's library lock; the table takes no lock of its own.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/sj.h"

constexpr s32 OSQAMP_MAX_OBJ = 16;
constexpr s32 OSQAMP_MAX_CH = 2;
constexpr s32 OSQAMP_STAT_STOP = 0;
constexpr s32 OSQAMP_STAT_EXEC = 2;

struct OSQAMP_OBJ;
using OSQAMP = OSQAMP_OBJ*;

struct OSQAMP_RECORD {
  s32 peak;
  s32 position;
  s32 sfreq;
  s32 frame_len;
};
static_assert(sizeof(OSQAMP_RECORD) == 16);

// Counted; the first init and the last finish clear the table.
void OSQAMP_Init();
void OSQAMP_Finish();
// First free analyser for nch channels (1 or 2), or null. Defaults: 44,100 Hz,
// frame length and period 0.1 s.
OSQAMP OSQAMP_Create(s32 nch, SJ insj[], SJ outsj[]);
void OSQAMP_Destroy(OSQAMP amp);
// Positions and frame count 0; every joint is reset and its free space zeroed.
void OSQAMP_Start(OSQAMP amp);
void OSQAMP_Stop(OSQAMP amp);
s32 OSQAMP_GetStat(OSQAMP amp);
void OSQAMP_SetSfreq(OSQAMP amp, s32 sfreq);
s32 OSQAMP_GetSfreq(OSQAMP amp);
void OSQAMP_SetFrmLen(OSQAMP amp, f32 seconds);
f32 OSQAMP_GetFrmLen(OSQAMP amp);
void OSQAMP_SetFrmPrd(OSQAMP amp, f32 seconds);
f32 OSQAMP_GetFrmPrd(OSQAMP amp);
// Samples of channel 0 consumed so far.
s32 OSQAMP_GetExtractNumSmpl(OSQAMP amp);
// Extracts what the joints allow while running.
void OSQAMP_ExecHndl(OSQAMP amp);
void OSQAMP_ExecServer();
