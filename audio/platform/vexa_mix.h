// The software mixer of the platform audio library: voice state, envelope,
// the effect bus, and two mixers over the same state: the optimised one the
// library runs, and a plain per-sample twin that tests and the benchmark hold
// it against. Both produce identical output for identical state.
//
// Not thread-safe: the library calls these under its mutex.
#pragma once

#include <cstddef>

#include "audio/platform/vexaapi.h"
#include "base/platform/Types.h"

namespace vexa {

constexpr u32 kMixRate = 48000;
constexpr int kPortCount = 6;
constexpr int kFxSlotCount = 4;
constexpr int kBusCount = kPortCount + kFxSlotCount;
constexpr int kMaxChannels = 2;
constexpr int kSendCount = VEXAAPI_SEND_COUNT;
constexpr u32 kBlockFrames = 256;
constexpr int kPresetCount = 26;

// Ports as the sends name them. The front end's speaker indices are another
// numbering (0 FL, 1 FR, 2 RL, 3 RR, 4 C, 5 LFE) and never reach this layer.
enum class Port : s32 {
  FrontLeft = 0,
  FrontRight = 1,
  Centre = 2,
  LowFrequency = 3,
  RearLeft = 4,
  RearRight = 5,
  FxSlot0 = 10,
  FxSlot3 = 13,
};

// The bus a route feeds (0..5 the ports, 6..9 the effect slots), or -1.
int BusOfRoute(s32 route);

// Converts an unsigned 32-bit level into a gain; 0xFFFFFFFF is exactly 1.
float LevelGain(u32 level);

// The envelope's settings (synth parameters 4..9) and its running state.
struct EnvelopeParams {
  s32 lDelay = -12000;
  s32 lAttack = -12000;
  s32 lHold = -12000;
  s32 lDecay = -12000;
  s32 lSustain = 0;
  s32 lRelease = -12000;
};

struct Envelope {
  enum Phase : u8 { Delay, Attack, Hold, Decay, Sustain, Release, Done };
  Phase phase = Sustain;
  u32 ulCount = 0;       // frames left in a timed phase (delay, hold)
  float fLevel = 1.0f;   // linear gain
  float fStep = 0.0f;    // attack increment or decay/release factor
  float fSustain = 1.0f;
};

// Starts the envelope from its delay; enters the release from the current
// level. Advance returns the gain of one output frame and moves on.
void EnvelopeStart(Envelope& env, const EnvelopeParams& params);
void EnvelopeRelease(Envelope& env, const EnvelopeParams& params);
float EnvelopeAdvance(Envelope& env, const EnvelopeParams& params);

struct Send {
  s32 lRoute = VEXAAPI_ROUTE_NONE;
  u32 ulLevel = 0;
};

// Everything the mixer reads and moves of one buffer. Offsets are frames,
// already clamped to the buffer by the library; the cursor is 32.32 fixed
// point frames.
struct Voice {
  const s16* pSamples = nullptr;
  u32 ulFrames = 0;
  u32 ulChannels = 1;
  int status = VEXAAPI_STOPPED;
  u64 ullCursor = 0;
  u32 ulRate = kMixRate;
  s32 lPitch = 0;          // cents
  s32 lAttenuation = 0;    // tenths of a decibel
  bool bLoop = false;
  bool bReleased = false;
  u32 ulLoopStart = 0;
  u32 ulLoopEnd = 0;
  u32 ulEnd = 0;
  u32 ulChannelVolume[kMaxChannels] = {VEXAAPI_LEVEL_UNITY, VEXAAPI_LEVEL_UNITY};
  Send sends[kMaxChannels][kSendCount];
  EnvelopeParams envParams;
  Envelope env;
};

// Sets a new voice's sends: send 0 to port 0, send 1 to port 1, the rest to
// none, all at level 0.
void DefaultSends(Voice& voice);

// The effect slots' state: the loaded effect (index into the effect list,
// 0 reverb, -1 none), slot 0's preset and its reverb.
struct Reverb {
  static constexpr int kCombs = 4;
  static constexpr int kAllpasses = 2;
  static const u32 kCombLength[kCombs];
  static const u32 kAllpassLength[kAllpasses];
  float* pLines = nullptr;  // one block for every delay line
  u32 ulPos[kCombs + kAllpasses] = {};
  float fFeedback[kCombs] = {};
  float fLowpass[kCombs] = {};
  int preset = -1;
};

struct FxState {
  int effect[kFxSlotCount] = {0, -1, -1, -1};
  s32 lPreset = 0;
  Reverb reverb;
};

// Allocates and frees the reverb's lines; a failed allocation leaves the
// reverb silent.
bool FxInit(FxState& fx);
void FxFree(FxState& fx);
void FxClear(FxState& fx);
// Copies the whole effect state (lines included) into an initialised target.
void FxCopy(FxState& to, const FxState& from);

// What the mixers read besides the voices.
struct MixParams {
  float fIoGain[2] = {1.0f, 1.0f};
};

// Renders frames (any count) of the voices into out: six interleaved
// channels in port order. Voices not playing are skipped; a voice that
// reaches its end offset or finishes its release stops (status 0).
void MixFast(Voice* const* voices, size_t count, const MixParams& params, FxState& fx, u32 frames,
             s16* out);
void MixPlain(Voice* const* voices, size_t count, const MixParams& params, FxState& fx, u32 frames,
              s16* out);

// Shared by both mixers: the cursor step of a voice, its constant gain per
// (channel, send), the effect stage and the output rounding.
u64 CursorStep(const Voice& voice);
float SendGain(const Voice& voice, int channel, int send, const MixParams& params);
void ResolveLoop(const Voice& voice, u32& loopStart, u32& loopEnd);
// Before a block: false when the voice does not play (a voice at its end
// offset, or with no frames, is stopped here); a looping cursor past the loop
// end is brought back into the loop.
bool PrepareVoice(Voice& voice);
void FxProcess(FxState& fx, float* const* buses, u32 frames);
s16 RoundToS16(float value);

}  // namespace vexa
