// LBRNA: the audio renderer. It plays 16-bit samples from one or two stream
// joints through one looping platform buffer (vexaapi.h), keeping the buffer
// ahead of the play cursor, and turns decibel levels into the platform's
// linear levels on the buffer's seven sends.
//
// States: 0 stopped, 1 preparing (waiting for the start threshold or a
// flush), 2 playing, 3 play end (after a flush, once every written byte has
// played). Without data and without a flush nothing is written while
// playing, so the looping buffer plays its old contents again.
//
// Units: levels are decibels (float); -96.3296 dB and below is silence.
// Sizes and thresholds are bytes per input. Ports: ids 0..5 speakers, 10..13
// effect slots; 6..9 are illegal.
//
// Errors: every call returns 0 on success and -1 after a report through the
// kit's error path (orv_err.h), formatted "<function>(<line>) : <message>";
// a failed call changes nothing.
//
// Thread rules: every call holds the renderer library's lock, so the vsync
// thread's steps and the game thread's calls may interleave.
#pragma once

#include "audio/platform/vexaapi.h"
#include "base/platform/Types.h"

struct SJ_OBJ;

constexpr s32 LBRNA_MAX_OBJ = 16;
constexpr s32 LBRNA_MAX_INPUT = 2;
constexpr s32 LBRNA_MAX_SPEAKER = 6;
constexpr s32 LBRNA_NUM_SLOT = VEXAAPI_SEND_COUNT;
constexpr s32 LBRNA_OWN_BUFFER_SIZE = 65536;
constexpr float LBRNA_SILENT_DB = -96.3296f;

enum {
  LBRNA_STAT_STOP = 0,
  LBRNA_STAT_PREP = 1,
  LBRNA_STAT_PLAYING = 2,
  LBRNA_STAT_PLAYEND = 3,
};

struct _audio_renderer;
using LBRNA = _audio_renderer*;

// Decibels to the platform's level: 0xFFFFFFFF at 0 dB and above, 0 at
// -96.3296 dB and below, else 10^(dB/20) x 2^32 cut toward zero.
u32 lbrna_DbToLevel(float db);
float lbrna_DbToGain(float db);
// A linear gain back to decibels; -96.3296 for gains of 0 and below.
float lbrna_GainToDb(float gain);

// Counted; the first creates the lock, the last destroys it.
s32 LBRNA_Initialize();
s32 LBRNA_Finalize();
s32 LBRNA_GetVersion(const char** text);

// With a null buffer the renderer creates (and owns) a 64 KiB stereo 48 kHz
// buffer and `config` is not read; else it plays the given buffer described
// by `config`. The buffer is cleared and set looping.
s32 LBRNA_Create(TIRVANBUFFERCONFIG config, VEXAHANDLE buffer, LBRNA* renderer);
s32 LBRNA_Destroy(LBRNA r);

s32 LBRNA_Start(LBRNA r);
s32 LBRNA_Stop(LBRNA r);
s32 LBRNA_Pause(LBRNA r);
s32 LBRNA_Resume(LBRNA r);
s32 LBRNA_IsPaused(LBRNA r, s32* on);
// Plays what is left (below the start threshold too) and ends.
s32 LBRNA_BeginFlush(LBRNA r);
// One step of the state machine.
s32 LBRNA_Process(LBRNA r);

s32 LBRNA_GetStatus(LBRNA r, s32* status);
s32 LBRNA_GetFrequency(LBRNA r, s32* hz);
s32 LBRNA_GetNumBits(LBRNA r, s32* bits);
s32 LBRNA_GetNumChannels(LBRNA r, s32* inputs);
s32 LBRNA_GetNumOutputs(LBRNA r, s32* outputs);
s32 LBRNA_GetVolume(LBRNA r, float* db);
s32 LBRNA_GetBufferHandle(LBRNA r, VEXAHANDLE* buffer);
// Frames played of those written since the last start of play.
s32 LBRNA_GetNumSamples(LBRNA r, s64* frames);

// Clamped to 8000..48000; applied at the next step, and only when changed.
s32 LBRNA_SetFrequency(LBRNA r, s32 hz);
s32 LBRNA_SetNumChannels(LBRNA r, s32 inputs);
// Always fail: the buffer's format is fixed.
s32 LBRNA_SetNumBits(LBRNA r, s32 bits);
s32 LBRNA_SetNumOutputs(LBRNA r, s32 outputs);

// The joints stay the caller's; threshold in bytes per input.
s32 LBRNA_SetSj(LBRNA r, SJ_OBJ* const* joints, s32 n, s32 threshold);
s32 LBRNA_GetSj(LBRNA r, SJ_OBJ** joints, s32* n, s32* threshold);

s32 LBRNA_SetVolume(LBRNA r, float db);
s32 LBRNA_SetInputLevel(LBRNA r, s32 input, float db);
s32 LBRNA_GetInputLevel(LBRNA r, s32 input, float* db);
// channel: a port id 0..5 or 10..13. An eighth (input, port) pair with a
// level above silence fails; a pair set to silence frees its slot.
s32 LBRNA_SetSendLevel(LBRNA r, s32 input, s32 channel, float db);
// Speakers 0..5 only: the level last set, in decibels.
s32 LBRNA_GetSendLevel(LBRNA r, s32 input, s32 speaker, float* db);
