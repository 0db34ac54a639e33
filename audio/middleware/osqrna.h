// OSQRNA: the talk handle's PCM output channel. It owns one renderer
// (lbrna.h) that plays the handle's output rings, and translates the talk
// library's units into the renderer's decibels:
//   - volume and send levels in tenths of a decibel; a volume of -960 or
//     below is silent;
//   - pan per input from -15 (full left) to 15 (full right), 0 both sides at
//     -3.01 dB; values beyond mirror back through their absolute value;
//   - speaker indices 0..5 reach renderer ports 0, 1, 4, 5, 2, 3; effect
//     slots 0..3 reach ports 10..13.
// Once a speaker level is set explicitly, pan no longer drives the speaker
// sends until OSQRNA_ResetAllSendSpeakerLevel.
//
// Thread rules: called under the talk library's lock; each renderer call
// also takes the renderer's own lock. Null channels do nothing (getters
// give 0).
#pragma once

#include "audio/platform/vexaapi.h"
#include "base/platform/Types.h"

struct SJ_OBJ;
struct _audio_renderer;

constexpr s32 OSQRNA_MAX_OBJ = 16;
constexpr s32 OSQRNA_START_THRESHOLD = 8224;
constexpr s32 OSQRNA_NUM_PAN = 32;
constexpr s32 OSQRNA_NUM_SPEAKER = 6;
constexpr s32 OSQRNA_NUM_FX_SLOT = 4;
constexpr float OSQRNA_SILENT_DB = -96.3296f;

// Decibels by |pan -/+ 15|, 0..31.
extern const float osqrna_pan_table[OSQRNA_NUM_PAN];
extern const s32 omqrna_speaker_id_table[OSQRNA_NUM_SPEAKER];
extern const s32 omqrna_fx_slot_id_table[OSQRNA_NUM_FX_SLOT];

struct OSQRNA_OBJ;
using OSQRNA = OSQRNA_OBJ*;

// Counted: the first starts the renderer library, the last destroys the
// channels still in use and ends it.
void OSQRNA_Init();
void OSQRNA_Finish();
void OSQRNA_EntryErrFunc(void (*fn)(void* obj, const char* text), void* obj);

// A channel playing n (1 or 2) joints; null when no channel or renderer is
// free.
OSQRNA OSQRNA_Create(SJ_OBJ* const* joints, s32 n);
void OSQRNA_Destroy(OSQRNA c);

// 1 starts the renderer, anything else stops it.
void OSQRNA_SetPlaySw(OSQRNA c, s32 on);
// Nonzero stops the renderer; 0 does nothing.
void OSQRNA_SetTransSw(OSQRNA c, s32 on);
void OSQRNA_Start(OSQRNA c);
void OSQRNA_Stop(OSQRNA c);
// Plays what is left and ends.
void OSQRNA_Flush(OSQRNA c);
void OSQRNA_Pause(OSQRNA c, s32 on);
s32 OSQRNA_GetStatPause(OSQRNA c);
void OSQRNA_PauseAll(s32 on);
s32 OSQRNA_GetStatPauseAll();
// 2 while playing, else 0.
s32 OSQRNA_GetStat(OSQRNA c);
// Frames played (low 32 bits) and the rate; nothing without a renderer.
void OSQRNA_GetTime(OSQRNA c, s32* nsmpl, s32* rate);
// Samples waiting in the first joint.
s32 OSQRNA_GetNumData(OSQRNA c);
s32 OSQRNA_GetNumRoom(OSQRNA c);

void OSQRNA_ExecHndl(OSQRNA c);
void OSQRNA_ExecServer();

void OSQRNA_SetSfreq(OSQRNA c, s32 hz);
void OSQRNA_SetNumChan(OSQRNA c, s32 n);
s32 OSQRNA_GetSfreq(OSQRNA c);

void OSQRNA_SetOutVol(OSQRNA c, s32 vol);
s32 OSQRNA_GetOutVol(OSQRNA c);
void OSQRNA_SetOutPan(OSQRNA c, s32 input, s32 pan);
s32 OSQRNA_GetOutPan(OSQRNA c, s32 input);

// Levels in tenths of a decibel.
void OSQRNA_SetSendSpeakerLevel(OSQRNA c, s32 input, s32 speaker, s32 level);
// The level in whole decibels (cut toward zero) x 10; 0 without a renderer.
s32 OSQRNA_GetSendSpeakerLevel(OSQRNA c, s32 input, s32 speaker);
void OSQRNA_ResetAllSendSpeakerLevel(OSQRNA c);
void OSQRNA_SetSendFxLevel(OSQRNA c, s32 input, s32 slot, s32 level);
s32 OSQRNA_GetSendFxLevel(OSQRNA c, s32 input, s32 slot);

VEXAHANDLE OSQRNA_GetBufferHandle(OSQRNA c);
_audio_renderer* OSQRNA_GetRenderer(OSQRNA c);

// Fixed answers and settings this output does not use.
s32 OSQRNA_GetOutBalance(OSQRNA c);
s32 OSQRNA_GetBitPerSmpl(OSQRNA c);
s32 OSQRNA_DiscardData(OSQRNA c, s32 nsmpl);
s32 OSQRNA_IsOverflow(OSQRNA c);
s32 OSQRNA_SetStmHdInfo(OSQRNA c, void* info);
void OSQRNA_SetupSound(void* obj);
void OSQRNA_ShutdownSound();
void OSQRNA_Enable3DSound(OSQRNA c);
void OSQRNA_Disable3DSound(OSQRNA c);
void OSQRNA_EnableFxSound(OSQRNA c);
void OSQRNA_DisableFxSound(OSQRNA c);
void OSQRNA_SetStartSmpl(OSQRNA c, s32 nsmpl);
void OSQRNA_SetOutBalance(OSQRNA c, s32 balance);
void OSQRNA_SetBitPerSmpl(OSQRNA c, s32 bps);
void OSQRNA_ClearOverflow(OSQRNA c);
void OSQRNA_ClearBuf(OSQRNA c);
void OSQRNA_SetPcmType(OSQRNA c, s32 type);
void OSQRNA_SetTotalNumSmpl(OSQRNA c, s32 nsmpl);
void OSQRNA_SetWavFname(OSQRNA c, const char* fname);
void OSQRNA_SetSpeakerConfig(s32 config);
