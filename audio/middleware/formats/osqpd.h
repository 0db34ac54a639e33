// OSQPD: the prediction decoder handle. It holds one stream's predictor,
// histories and key, takes a run of channel blocks with its output planes,
// and decodes the whole run in one step (osq_adpcm.h).
//
// 16 handles in a process-wide table. States: 0 stopped, 1 started,
// 2 decoding, 3 ended; 0 -> 1 (OSQPD_Start) -> 2 -> 3 (OSQPD_ExecHndl) ->
// 0 (OSQPD_Reset or OSQPD_Stop). The decoder runs inside the middleware's
// server step and takes no lock of its own.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_adpcm.h"

constexpr s32 OSQPD_MAX_OBJ = 16;
enum {
  OSQPD_STAT_STOP = 0,
  OSQPD_STAT_START = 1,
  OSQPD_STAT_EXEC = 2,
  OSQPD_STAT_END = 3,
};
enum {
  OSQPD_LAYOUT_MONO = 1,
  OSQPD_LAYOUT_STE = 2,
};

struct OSQPD_OBJ;
using OSQPD = OSQPD_OBJ*;

// Clear the table (and the internal-error flag).
void OSQPD_Init();
void OSQPD_Finish();
// First free handle, or null: coefficients for 500 Hz at 44,100 Hz, zero
// histories, zero key.
OSQPD OSQPD_Create();
void OSQPD_Destroy(OSQPD pd);

void OSQPD_SetCoef(OSQPD pd, s32 sfreq, s32 cutoff);
void OSQPD_SetDly(OSQPD pd, const s16 hist1[2], const s16 hist2[2]);
void OSQPD_GetDly(OSQPD pd, s16 hist1[2], s16 hist2[2]);
// The key: the start value becomes the key state.
void OSQPD_SetExtPrm(OSQPD pd, u16 k0, u16 km, u16 ka);
// The key state as it stands, multiplier and increment.
void OSQPD_GetExtPrm(OSQPD pd, u16* k0, u16* km, u16* ka);
// The whole predictor state (coefficients, histories, key), for snapshots.
OSQ_ADPCM_STATE OSQPD_GetState(OSQPD pd);
void OSQPD_SetState(OSQPD pd, const OSQ_ADPCM_STATE& st);
// Stored only.
void OSQPD_SetMode(OSQPD pd, s32 mode);
s32 OSQPD_GetStat(OSQPD pd);
// Channel blocks decoded by the last run.
s32 OSQPD_GetNumBlk(OSQPD pd);

// A run of nblk channel blocks; out1 is channel 1's plane (stereo and the
// mono mix-down). 1 when accepted (state 0 only), else 0.
s32 OSQPD_EntryMono(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1);
s32 OSQPD_EntrySte(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1);
s32 OSQPD_EntryPl2(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1);
void OSQPD_Start(OSQPD pd);
// State 0 and all four histories 0.
void OSQPD_Stop(OSQPD pd);
// State 3 becomes 0.
void OSQPD_Reset(OSQPD pd);
// State 1 becomes 2; in state 2 the whole run is decoded and the state
// becomes 3. A stereo run of an odd block count decodes its complete pairs
// and sets the internal-error flag.
void OSQPD_ExecHndl(OSQPD pd);
void OSQPD_ExecServer();
// 1 once a stereo run was given an odd number of blocks (until OSQPD_Init).
s32 OSQPD_GetInternalErr();
