// The platform audio library: buffers of 16-bit samples, each a voice with
// its own cursor, rate, pitch, envelope, channel volumes and seven sends per
// channel, mixed in software to six speaker ports and four effect slots and
// played through one output sink (vexa_output.h).
//
// Units:
//   - offsets, sizes and positions are bytes into the buffer's sample memory
//     (signed 16-bit, interleaved, 1 or 2 channels); the library rounds them
//     down to whole frames and clamps them to the buffer;
//   - levels are unsigned 32-bit linear gains: level / 0xFFFFFFFF, with
//     0xFFFFFFFF exactly unity and 0 silent;
//   - synth parameter 0 is attenuation in tenths of a decibel (0..1440), 1 is
//     pitch in cents; 4..9 are the envelope (below);
//   - sample rates are Hz; the mix runs at 48000 Hz.
//
// Ports (send destinations): 0 front left, 1 front right, 2 centre, 3 low
// frequency, 4 rear left, 5 rear right; 10..13 effect slots 0..3;
// VEXAAPI_ROUTE_NONE sends nowhere.
//
// Envelope (synth parameters 4..9): delay, attack, hold and decay in
// timecents (seconds = 2^(tc / 1200)), sustain as attenuation in centibels
// (0 = full level), release in timecents. Delay, attack, hold and decay at
// -12000 or below take no time, so the default {-12000, -12000, -12000,
// -12000, 0, -12000} is a flat full-level sound; the release always takes
// its time (about 1 ms at -12000). Decay and release fall at 96 dB per their
// time. Release state 1 enters the release from the current level and the
// buffer stops (status 0) once the level is below -96 dB; release state 0 and
// VEXAAPI_Play start the envelope again.
//
// Results: 0 is success. Calls before VEXAAPI_Init, with a handle the library
// does not know (never created, or destroyed) or with an argument out of range
// return non-zero and change nothing. The getters cannot say so: for those,
// an unknown handle reads status 0, position 0 and user data null.
//
// The buffer callback given to VEXAAPI_CreateBuffer is stored and never
// called: its users release voices by polling the status and take no locks,
// so a call from the mixer thread would race them.
//
// Thread rules: every call may come from any thread. Each takes the library's
// one mutex briefly; the mixer renders each period under the same mutex, so a
// buffer destroyed by VEXAAPI_DestroyBuffer is never read again once the call
// returns. Callers may write a buffer's sample memory at any time; what the
// mixer reads of a region being rewritten is undefined but always inside the
// buffer.
#pragma once

#include "base/platform/Types.h"

// The buffer configuration: nine words, the last pointer-sized here.
struct TIRVANBUFFERCONFIG {
  s32 lHeader;         // word 0: -1 (not read)
  u32 ulSampleRate;    // word 1: Hz, the buffer's initial rate
  u32 ulFormat;        // word 2: VEXAAPI_FORMAT_S16 (the only format)
  u32 ulChannels;      // word 3: 1 or 2, interleaved
  u32 ulReserved4;     // word 4
  u32 ulReserved5;     // word 5
  u32 ulSize;          // word 6: bytes of sample memory
  u32 ulReserved7;     // word 7
  void* pMemory;       // word 8: the caller's sample memory, or null to have
                       // the library allocate (and return) zeroed memory
};

// An opaque buffer handle.
typedef struct VEXABUFFER_* VEXAHANDLE;

// Stored, never called (see above).
typedef void (*VEXAAPI_BUFFERCALLBACK)(VEXAHANDLE buffer, u32 message);

// One pair of VEXAAPI_SetSynthParamMultiple.
struct VEXASYNTHPARAM {
  s32 lId;
  s32 lValue;
};

// The 16-byte ids of effect slots and effects.
struct VEXAGUID {
  u8 ucData[16];
};

constexpr u32 VEXAAPI_FORMAT_S16 = 32;
constexpr s32 VEXAAPI_ROUTE_NONE = -65535;
constexpr u32 VEXAAPI_LEVEL_UNITY = 0xFFFFFFFFu;
constexpr int VEXAAPI_SEND_COUNT = 7;
// Effect-slot properties: the effect loaded into a slot (a 16-byte effect id)
// and slot 0's reverb preset (a 4-byte integer, 0..25).
constexpr u32 VEXAAPI_FXSLOT_LOADEFFECT = 65538;
constexpr u32 VEXAAPI_FXSLOT_PRESET = 2;
// Synthesiser parameter ids.
enum VexaSynthParam : s32 {
  VEXAAPI_PARAM_ATTENUATION = 0,
  VEXAAPI_PARAM_PITCH = 1,
  VEXAAPI_PARAM_DELAY = 4,
  VEXAAPI_PARAM_ATTACK = 5,
  VEXAAPI_PARAM_HOLD = 6,
  VEXAAPI_PARAM_DECAY = 7,
  VEXAAPI_PARAM_SUSTAIN = 8,
  VEXAAPI_PARAM_RELEASE = 9,
};
// Playback status.
enum VexaStatus : int {
  VEXAAPI_STOPPED = 0,
  VEXAAPI_PLAYING = 1,
  VEXAAPI_PAUSED = 2,
};

extern const VEXAGUID EAXPROPERTYID_EAX40_FXSlot0;
extern const VEXAGUID EAXPROPERTYID_EAX40_FXSlot1;
extern const VEXAGUID EAXPROPERTYID_EAX40_FXSlot2;
extern const VEXAGUID EAXPROPERTYID_EAX40_FXSlot3;

// The twelve effects a slot can load, in this order.
extern const VEXAGUID EAX_REVERB_EFFECT;
extern const VEXAGUID EAX_AGCCOMPRESSOR_EFFECT;
extern const VEXAGUID EAX_AUTOWAH_EFFECT;
extern const VEXAGUID EAX_CHORUS_EFFECT;
extern const VEXAGUID EAX_DISTORTION_EFFECT;
extern const VEXAGUID EAX_ECHO_EFFECT;
extern const VEXAGUID EAX_EQUALIZER_EFFECT;
extern const VEXAGUID EAX_FLANGER_EFFECT;
extern const VEXAGUID EAX_FREQUENCYSHIFTER_EFFECT;
extern const VEXAGUID EAX_VOCALMORPHER_EFFECT;
extern const VEXAGUID EAX_PITCHSHIFTER_EFFECT;
extern const VEXAGUID EAX_RINGMODULATOR_EFFECT;

// Starts the library and its output (vexa_output.h decides which). Counted:
// a second call only counts, and only the matching last VEXAAPI_Exit stops.
int VEXAAPI_Init();
// Stops every buffer, sets both output levels back to unity and the effect
// slots back to their start (slot 0: reverb, preset 0).
int VEXAAPI_Reset();
// Stops the output (a WAV file gets its header completed) and frees every
// buffer still alive.
int VEXAAPI_Exit();
// Output level 0 or 1; both multiply every send.
int VEXAAPI_SetIOVolume(int output, u32 level);

// A new buffer: stopped at position 0, loop off, loop start 0, loop end and
// end offset at its size, pitch 0, attenuation 0, default envelope, channel
// volumes unity, send 0 to port 0, send 1 to port 1, sends 2..6 to none, every
// send level 0. Refused: a null configuration or handle pointer, a format
// other than VEXAAPI_FORMAT_S16, channels other than 1 or 2, size 0 or above
// 1 GiB, a rate outside 1000..192000. flags are not read.
int VEXAAPI_CreateBuffer(TIRVANBUFFERCONFIG* config, VEXAAPI_BUFFERCALLBACK callback, u32 flags,
                         VEXAHANDLE* handle);
// Says those bytes were rewritten; the mixer reads the memory directly, so
// this only checks the range (an offset past the buffer is refused).
int VEXAAPI_UpdateBuffer(VEXAHANDLE handle, u32 offset, u32 length);
// Takes the buffer out of the mix, then frees memory the library allocated.
int VEXAAPI_DestroyBuffer(VEXAHANDLE handle);
int VEXAAPI_SetUserData(VEXAHANDLE handle, void* data);
void* VEXAAPI_GetUserData(VEXAHANDLE handle);

// Play starts a stopped buffer from its position (with a new envelope) and
// resumes a paused one. Pause holds a playing buffer (status 2). Stop keeps
// the position.
int VEXAAPI_Play(VEXAHANDLE handle);
int VEXAAPI_Pause(VEXAHANDLE handle);
int VEXAAPI_Stop(VEXAHANDLE handle);
int VEXAAPI_GetPlaybackStatus(VEXAHANDLE handle);
int VEXAAPI_SetPlaybackPosition(VEXAHANDLE handle, u32 position);
u32 VEXAAPI_GetPlaybackPosition(VEXAHANDLE handle);

// Looping: the cursor jumps from loop end back to loop start and the buffer
// never stops by itself; otherwise it stops at the end offset. A loop end at
// or before the loop start plays a loop of one frame before the loop end.
int VEXAAPI_SetLoopState(VEXAHANDLE handle, int on);
int VEXAAPI_SetStartLoopOffset(VEXAHANDLE handle, u32 offset);
int VEXAAPI_SetEndLoopOffset(VEXAHANDLE handle, u32 offset);
int VEXAAPI_SetEndOffset(VEXAHANDLE handle, u32 offset);
// 1000..192000 Hz; may change while playing.
int VEXAAPI_SetSampleRate(VEXAHANDLE handle, u32 hz);

// channel 0 or 1 of the buffer; send 0..6; dest a port, an effect slot
// (10..13) or VEXAAPI_ROUTE_NONE.
int VEXAAPI_SetChannelVolume(VEXAHANDLE handle, int channel, u32 level);
int VEXAAPI_SetSendRouting(VEXAHANDLE handle, int channel, int send, s32 dest);
int VEXAAPI_SetSendLevel(VEXAHANDLE handle, int channel, int send, u32 level);

// Ids other than those of VexaSynthParam are accepted and ignored; the
// multiple form takes 0..64 pairs. Envelope settings take effect at the next
// start (VEXAAPI_Play of a stopped buffer) or release.
int VEXAAPI_SetSynthParam(VEXAHANDLE handle, s32 id, s32 value);
int VEXAAPI_SetSynthParamMultiple(VEXAHANDLE handle, int count, const VEXASYNTHPARAM* pairs);
int VEXAAPI_SetReleaseState(VEXAHANDLE handle, int on);

// Writes one property of an effect slot; every property written is kept.
// VEXAAPI_FXSLOT_LOADEFFECT takes one of the twelve effect ids (16 bytes);
// VEXAAPI_FXSLOT_PRESET on slot 0 takes a 4-byte preset 0..25. Slot 0 runs a
// reverb (decay by preset) into the front pair while its effect is the reverb;
// the other slots are silent.
int VEXAAPI_SetGlobalEAXProperty(const VEXAGUID* set, u32 property, const void* data, u32 size);
