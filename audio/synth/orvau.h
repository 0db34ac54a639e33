// The cue-sheet synthesiser: plays the cues of loaded cue sheets on a fixed
// pool of platform voices (audio/platform/vexaapi.h).
//
// Everything runs on the caller's thread (the game's main thread); nothing
// here starts a thread or takes a lock. Errors and warnings are negative
// codes passed to the error and warning callbacks (neither is called while
// unset); some calls also return them. Levels: attenuation in tenths of a
// decibel (0..1440), pitch in cents, platform levels unsigned 32-bit linear.
#pragma once

#include "audio/synth/orv_heap.h"
#include "base/platform/Types.h"

struct _orvauply_obj;
struct _orvaucuesheet_obj;

// The start-up parameter. The heap is every object's default heap and must
// not be null; voice count 0 selects 64 voices that own a platform buffer
// only while they play; the voice buffer size is each pre-created buffer's
// bytes (0: no limit); the PCM pool size must be a multiple of 4096 (0: no
// pool).
struct OrvAuInitParameter {
  _orvheap_obj* heap;
  s32 resetFlag;
  s32 voiceCount;  // 0: 64 voices without buffers; above 64: 64, reported on the console
  s32 voiceBufferSize;
  s32 pcmPoolSize;
  s32 tmpPcmSize;
};

// Codes of the error and warning callbacks.
enum : s32 {
  ORVAU_ERR_NOT_SETUP = -1,
  ORVAU_ERR_NOT_STARTED = -6,
  ORVAU_WARN_NO_HEAP = -12,
  ORVAU_ERR_NULL_HEAP = -13,
  ORVAU_WARN_NO_MESSAGE = -21,
  ORVAU_ERR_NO_SHEET = -100,
  ORVAU_ERR_LOAD_STATUS = -109,
  ORVAU_ERR_OLD_VERSION = -116,
  ORVAU_ERR_NULL_IMAGE = -117,
  ORVAU_ERR_SHORT_DATA = -119,
  ORVAU_ERR_BAD_MAGIC = -120,
  ORVAU_ERR_NULL_PLAYER = -201,
  ORVAU_ERR_RANGE = -202,
  ORVAU_ERR_NULL_CONFIG = -401,
  ORVAU_ERR_OLD_CONFIG = -402,
  ORVAU_ERR_NO_CONFIG = -403,
  ORVAU_ERR_NO_STREAM = -501,
  ORVAU_ERR_NULL_ICS = -600,
  ORVAU_WARN_ICS_IN_ICS = -602,
  ORVAU_WARN_VOICE_BUFFER = -700,
  ORVAU_WARN_NO_VOICE = -702,
  ORVAU_WARN_NO_CUE = -800,
  ORVAU_ERR_FX_SLOT = -900,
  ORVAU_ERR_POOL_SIZE = -1000,
};

using OrvAuCodeCallback = void (*)(s32 code);
using OrvAuVoiceCancelCallback = void (*)(_orvauply_obj* player);

// 0, or -13 for a null heap, -1000 for a pool size that is not a multiple of
// 4096; on 0 the parameter is copied.
s32 orvAu_SetupInitializeParameter_TALLFORGE(const OrvAuInitParameter* prm);
// Counted: a second call only counts. 0 on success; -1 without an accepted
// parameter, -12 when a pool cannot be taken, -700 when a voice buffer cannot
// be created, or the platform's result of setting the output levels.
s32 orvAu_Initialize();
void orvAu_SetupErrCallback(OrvAuCodeCallback fn);
void orvAu_SetupWarningCallback(OrvAuCodeCallback fn);
void orvAu_SetupVoiceCancelCallback(OrvAuVoiceCancelCallback fn);
// Microseconds of message processing per frame step (default 4000).
void orvAu_SetMaxProcessingTime_TALLFORGE(s32 microseconds);
// The frame step: carries out queued messages within the budget, advances
// players and releases voices that have played out.
void orvAu_ExecuteMain();
// Counted; the last call destroys the remaining sheets and players, waits
// for their voices (a bounded time, after which they are stopped), drops the
// commands still queued, destroys the voice buffers and stops the platform
// library. -6 when not started.
void orvAu_Finalize();

s32 orvAu_GetNumPlayingVoice_TALLFORGE();
s32 orvAu_GetNumPlayingVoice_PC();
s32 orvAu_GetCpuPow();

// Loads effect kind 0..11 (reverb, AGC compressor, auto-wah, chorus,
// distortion, echo, equalizer, flanger, frequency shifter, vocal morpher,
// pitch shifter, ring modulator) into FX slot 12 or 13; another slot is the
// error -900, another kind does nothing.
void orvAu_SetEffect_TALLFORGE(s32 slot, s32 kind);
// Sets one property of FX slot 10..13 (the platform's slots 0..3); another
// slot is the error -900.
void orvAu_SetEffectParameter_TALLFORGE(s32 slot, u32 property, const void* value, u32 size);

// Pan gains for a position in -1..1 (clamped).
void orvAu_Calculate2DPanpot(f32 x, f32* left, f32* right);
void orvAu_Calculate3DPanpot(f32 x, f32 y, f32* frontLeft, f32* frontRight, f32* rearLeft, f32* rearRight);

// Cue sheets. Create takes a block of the given heap, or of the default heap
// when null; null after the warning -12. StartLoadMemory copies the image
// into a "cuesheetdata" block and parses it; a failed check (-117 null image,
// -120 magic, -116 version, -119 short image) leaves the sheet unchanged.
// A chunk that leaves the data ends the parse (-119): the tables read
// before it stay.
_orvaucuesheet_obj* orvAuCueSheet_Create(_orvheap_obj* heap);
void orvAuCueSheet_StartLoadMemory(_orvaucuesheet_obj* sheet, const void* image, s32 size);
// Caller-owned data: SetData checks the image and uses it in place (the
// caller keeps it alive), returning the parse result (0, -1 off the chunk
// grid, -119 a chunk leaving the data) or -1 after a failed check.
// GetLoadAddress gives an owned block of `size` bytes to fill (null after
// the warning -12); InitializeData checks and parses what was placed there.
s32 orvAuCueSheet_SetData(_orvaucuesheet_obj* sheet, const void* image, s32 size);
void* orvAuCueSheet_GetLoadAddress(_orvaucuesheet_obj* sheet, s32 size);
s32 orvAuCueSheet_InitializeData(_orvaucuesheet_obj* sheet);
// 3 once after a load (the state then returns to 0), 2 while loading, else
// 0; a null sheet is the error -109 and 0.
s32 orvAuCueSheet_GetStatusLoad(_orvaucuesheet_obj* sheet);
void orvAuCueSheet_Destroy(_orvaucuesheet_obj* sheet);
void orvAuCueSheet_StopAllPly(_orvaucuesheet_obj* sheet);

// The configuration blob: version at 8 (above 0x50FF), walk limit at 12,
// counted chunks from 16 ("STMH" stream-handle parameters, "SSAG"
// stream-synth assign groups, "HWVG" hardware voice groups; others are
// skipped). The blob stays the caller's and must stay alive while attached;
// chunks must lie below the walk limit. 0 when the walk ended on a zero tag
// or the limit; -401 null blob, -402 too old, -119 a chunk past the limit.
s32 orvAu_BeginConfig(const void* blob);
// Detaches the blob; -403 when none is attached.
s32 orvAu_EndConfig();

// Cue players. A player plays cues of one sheet at a time; every command on
// it is queued and carried out by the next orvAu_ExecuteMain.
//
// Status (orvAuPly_GetStatus): 0 stopped, 1 preparing (a play not yet carried
// out), 2 playing (at least one of its synths sounds), 3 play end (the first
// frame step after its last synth ended). A refused start (a missing cue, a
// limit, no voice) ends as 3 on the next frame step.
//
// Levels: volume 0..1, pitch -2400..2400 cents; send levels are linear gains
// (1.0 full), converted to the platform's unsigned 32-bit levels by
// truncating level x 4294967295 (clamped to 0..1, not-a-number silent).
//
// Every call takes a player made by orvAuPly_Create; a null player is the
// error -201 and changes nothing.

// Eight send levels: the front end's dry outputs 0 front left, 1 front right,
// 2 rear left, 3 rear right, 4 centre, 5 low frequency, 6 and 7 unused; the
// same form carries the eight wet (effect-send) levels, wet 0 feeding the
// player's effect slot.
struct OrvAuPlyOutputParameter_Obj {
  f32 level[8];
};

// A new player on the heap (null: the default heap); null after the warning
// -12. Volume 1, pitch 0, the default patchbay (effect slot 10).
_orvauply_obj* orvAuPly_Create(_orvheap_obj* heap);
// A preparing or playing player is released and frame steps run until it has
// stopped; its interactive-control synth is destroyed; the player is freed.
void orvAuPly_Destroy(_orvauply_obj* player);
// Stores the cue to play. When the sheet or cue differs from the last one
// set, the player is stopped first and its interactive-control synth
// destroyed. A null sheet is the error -100.
void orvAuPly_SetCue(_orvauply_obj* player, _orvaucuesheet_obj* sheet, s32 cueId);
// Starts the stored cue (status 1). -100 without a sheet; the warning -800
// for a cue the sheet lacks or a synth its data cannot hold; -21 when the
// queue is full; -12 when the heap is exhausted.
void orvAuPly_Play(_orvauply_obj* player);
void orvAuPly_PlayCue(_orvauply_obj* player, _orvaucuesheet_obj* sheet, s32 cueId);
// Stop lets the player's synths enter their envelope's release (a paused
// synth stops at once); Release stops every voice of the player at once.
// Neither does anything on a stopped player.
void orvAuPly_Stop(_orvauply_obj* player);
void orvAuPly_Release(_orvauply_obj* player);
// Pauses (on non-zero) or resumes the player's synths; synths started while
// paused start paused. IsPaused: the paused flag (0 for a null player).
void orvAuPly_Pause(_orvauply_obj* player, s32 on);
s32 orvAuPly_IsPaused(_orvauply_obj* player);
// Out of range: the error -202, nothing changes.
void orvAuPly_SetVolume(_orvauply_obj* player, f32 volume);
void orvAuPly_SetPitch(_orvauply_obj* player, s32 cents);
// Null levels: the sheet's output levels again for later plays; else these
// levels for later plays and for the synths sounding now. Each change needs
// three free command records (else the warning -21).
void orvAuPly_SetDrySendLevel(_orvauply_obj* player, const OrvAuPlyOutputParameter_Obj* levels);
void orvAuPly_SetWetSendLevel(_orvauply_obj* player, const OrvAuPlyOutputParameter_Obj* levels);
// 0: a new synth may take the voice of one of equal priority; non-zero: only
// of a lower one.
void orvAuPly_SetPriorityMode(_orvauply_obj* player, u8 mode);
// The control value of interactive-control synths: the player's sounding
// parts follow their curves, parts leaving their range are noted off, and a
// stopped player plays again.
void orvAuPly_SetControlIcs(_orvauply_obj* player, s32 value);
// Effect slot 10..13 for the player's effect sends; other values do nothing.
void orvAuPly_SetEffectPatch_TALLFORGE(_orvauply_obj* player, s32 slot);
// The status (above); 0 for a null player.
s32 orvAuPly_GetStatus(_orvauply_obj* player);
