// OMQP: the multi-track player. A handle plays an OMQ file (formats/
// omq_fmt.h) as several tracks at once: a file stream reads the file into an
// input ring, the demultiplexer (omqsjd.h) spreads its packets over one ring
// per track, and each track plays on its own talk handle (osqt.h); all
// tracks start together. The file plays phrase by phrase, in order, within a
// loop range, or as a phrase-control callback chooses; tracks are mixed by a
// volume per track plus an output volume (tenths of a decibel). A plain OSQ
// file plays as track 0.
//
// States: 0 stopped, 1 preparing, 2 playing, 3 play ended, 4 error (a file
// or archive entry that does not open, a talk in error while the tracks
// start, a demultiplexer error, a plain OSQ file without a talk); a handle
// stays in 4 until it is stopped or started again.
//
// Work area (OMQP_Create), from its first 64-byte boundary: one talk area per
// track (channels x 16576 + 64 bytes, 3D: 16640, each on a 64-byte
// boundary), one 8192-byte ring (+ 64 extra) per track, the input ring (the
// rest less 8448 bytes, cut to whole sectors, + 8192 extra bytes; at least
// one header's 6144 bytes) and a 256-byte name buffer.
//
// Errors: null handles are reported through the OMQ error call with the
// texts below and the call does nothing else (getters give their failure
// value).
//
// Thread rules: every public call but OMQP_Init, OMQP_Finish,
// OMQP_GetInputSj, OMQP_SetDefMixerMode and OMQP_SetOutputMono holds the
// library lock; so do the servers, which the kit's VSYNC thread runs.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/osqt.h"

struct SJ_OBJ;

constexpr s32 OMQP_MAX_OBJ = 4;
constexpr s32 OMQP_MAX_TRACK = 32;
constexpr s32 OMQP_TALK_EXTRA = 64;
constexpr s32 OMQP_TRACK_RING = 8192;
constexpr s32 OMQP_TRACK_XTR = 64;
constexpr s32 OMQP_INPUT_XTR = 8192;
constexpr s32 OMQP_FNAME_SIZE = 256;
constexpr s32 OMQP_WHOLE_FILE = 1048575;

// The talk area of one track.
constexpr s32 OMQP_CalcTalkWork(s32 nch) { return nch * OSQT_OBUF_CH_SIZE + OMQP_TALK_EXTRA; }

enum {
  OMQP_STAT_STOP = 0,
  OMQP_STAT_PREP = 1,
  OMQP_STAT_PLAYING = 2,
  OMQP_STAT_PLAYEND = 3,
  OMQP_STAT_ERROR = 4,
};

struct OMQP_OBJ;
using OMQP = OMQP_OBJ*;
// fn(obj, current phrase, last phrase) -> the next phrase; negative ends
// play after the current phrase.
using OMQP_PHCTRLFN = s32 (*)(void* obj, s32 cur, s32 last);

// Counted; the first starts the talk library and the demultiplexer and
// registers OMQP_ExecVsync (vsync class, slot 0) and OMQP_ExecMain (main
// class); the last destroys every handle and undoes it.
void OMQP_Init();
void OMQP_Finish();

// A player for up to maxtracks (1..32) tracks of nch (1, 2) channels, or
// null: a null work area ("E2003050201 : NULL pointer is passed."), no free
// handle, a work area too small (nothing is left allocated).
OMQP OMQP_Create(s32 maxtracks, s32 nch, void* work, s32 size);
// Two channels per track on 3D talk handles.
OMQP OMQP_Create3D(s32 maxtracks, void* work, s32 size);
void OMQP_Destroy(OMQP h);
void OMQP_DestroyAll();

// Every start stops the handle first. The name is copied (255 characters at
// most: a longer one is refused with a report). `dir` is the open attribute.
// "E2003050203 : NULL pointer is passed.", "E2004111001 : Illigal parameter
// 'ofst<0'.", "E2004111002 : Illigal parameter 'nsct<=0'."
void OMQP_StartFnameRange(OMQP h, const char* fname, s32 dir, s32 first_sct, s32 nsct);
void OMQP_StartFname(OMQP h, const char* fname, s32 dir);
// An entry of a loaded OPK partition; an unknown entry leaves it stopped.
void OMQP_StartOpk(OMQP h, s32 ptid, s32 flid);
void OMQP_StartMem(OMQP h, const void* data, s32 size);
void OMQP_StartSj(OMQP h, SJ_OBJ* sj);
void OMQP_Stop(OMQP h);

s32 OMQP_GetStat(OMQP h);
// The first track's time (OSQT_GetTime).
void OMQP_GetTime(OMQP h, s32* count, s32* scale);
// Track 0..31's talk handle, or null.
OSQT OMQP_GetOsqt(OMQP h, s32 track);
// 0 unless the state is 1 to 3.
s32 OMQP_GetTotalNumSmpl(OMQP h);
s32 OMQP_GetNumTrack(OMQP h);
s32 OMQP_GetNumPhrase(OMQP h);
s32 OMQP_GetNumSong(OMQP h);
// Bytes per second of 4-bit OSQ over the file's tracks.
s32 OMQP_GetByteRate(OMQP h);
// Seconds of reading ahead (0: half the input ring).
void OMQP_SetReloadTime(OMQP h, float seconds);
float OMQP_GetIbufRemainTime(OMQP h);
void OMQP_SetLpSw(OMQP h, s32 sw);
void OMQP_SetLnkSw(OMQP h, s32 sw);
void OMQP_SetStartPh(OMQP h, s32 ph);
s32 OMQP_GetStartPh(OMQP h);
// Phrases start .. start + count - 1 repeat while the loop switch is on.
void OMQP_SetLpInfo(OMQP h, s32 start, s32 count);
void OMQP_GetLpInfo(OMQP h, s32* start, s32* count);
SJ_OBJ* OMQP_GetInputSj(OMQP h);
// Every track; held through the start.
void OMQP_Pause(OMQP h, s32 sw);
s32 OMQP_GetStatPause(OMQP h);
// A track's talk plays at its track volume + the output volume.
void OMQP_SetOutVol(OMQP h, s32 vol);
void OMQP_SetTrackVol(OMQP h, s32 track, s32 vol);
s32 OMQP_GetOutVol(OMQP h);
s32 OMQP_GetTrackVol(OMQP h, s32 track);
void OMQP_SetKeyString(OMQP h, const char* key);
// Also turns the link switch on and the loop switch off.
void OMQP_SetCbPhraseControl(OMQP h, OMQP_PHCTRLFN fn, void* obj);
void OMQP_SetOutputMono();
void OMQP_SetDefMixerMode(s32 mode);

// The per-frame server: every handle's step, then every demultiplexer's.
void OMQP_ExecVsync();
// Takes and releases the lock only.
void OMQP_ExecMain();
void OMQP_ExecMainNoThread();
void OMQP_ExecHndl(OMQP h);
void OMQP_ExecServer();
