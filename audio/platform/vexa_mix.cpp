// The optimised mixer and what both mixers share.
//
// Each voice is rendered a block at a time: its samples are resampled into a
// per-channel scratch row, the envelope into a gain row, and every live send
// then adds row × gain into its bus. The plain twin (vexa_mix_plain.cpp) does
// the same arithmetic frame by frame; the float operations are the same ones
// in the same order per bus element, so the two agree bit for bit.
#include "audio/platform/vexa_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vexa {

namespace {

// Below -96 dB the release has ended.
constexpr float kSilentGain = 1.5848932e-5f;
// The longest timed phase: 100 seconds.
constexpr u32 kMaxPhaseFrames = kMixRate * 100;
// The cursor never moves more than this many frames per output frame.
constexpr u64 kMaxStep = u64(64) << 32;

u32 PhaseFrames(s32 timecents, bool zeroAtFloor) {
  if (zeroAtFloor && timecents <= -12000) return 0;
  double frames = std::llround(std::exp2(timecents / 1200.0) * kMixRate);
  return (u32)std::clamp(frames, 1.0, (double)kMaxPhaseFrames);
}

// Per-frame factor that falls 96 dB over the given frames.
float FallFactor(u32 frames) { return (float)std::pow(10.0, -4.8 / frames); }

void Enter(Envelope& env, const EnvelopeParams& p, Envelope::Phase phase) {
  for (;;) {
    env.phase = phase;
    switch (phase) {
      case Envelope::Delay:
        env.fLevel = 0.0f;
        env.ulCount = PhaseFrames(p.lDelay, true);
        if (env.ulCount != 0) return;
        phase = Envelope::Attack;
        break;
      case Envelope::Attack:
        env.ulCount = PhaseFrames(p.lAttack, true);
        if (env.ulCount != 0) {
          env.fStep = 1.0f / env.ulCount;
          return;
        }
        phase = Envelope::Hold;
        break;
      case Envelope::Hold:
        env.fLevel = 1.0f;
        env.ulCount = PhaseFrames(p.lHold, true);
        if (env.ulCount != 0) return;
        phase = Envelope::Decay;
        break;
      case Envelope::Decay: {
        s32 cb = std::clamp(p.lSustain, 0, 1440);
        env.fSustain = (float)std::pow(10.0, -cb / 200.0);
        u32 frames = PhaseFrames(p.lDecay, true);
        if (frames != 0 && env.fSustain < 1.0f) {
          env.fStep = FallFactor(frames);
          return;
        }
        phase = Envelope::Sustain;
        break;
      }
      case Envelope::Sustain:
        env.fLevel = env.fSustain;
        return;
      case Envelope::Release:
      case Envelope::Done:
        return;
    }
  }
}

}  // namespace

int BusOfRoute(s32 route) {
  if (route >= 0 && route < kPortCount) return route;
  if (route >= (s32)Port::FxSlot0 && route <= (s32)Port::FxSlot3)
    return kPortCount + (route - (s32)Port::FxSlot0);
  return -1;
}

float LevelGain(u32 level) { return (float)((double)level / 4294967295.0); }

void EnvelopeStart(Envelope& env, const EnvelopeParams& params) {
  env = Envelope{};
  Enter(env, params, Envelope::Delay);
}

void EnvelopeRelease(Envelope& env, const EnvelopeParams& params) {
  if (env.phase == Envelope::Done) return;
  env.phase = Envelope::Release;
  env.fStep = FallFactor(PhaseFrames(params.lRelease, false));
  if (env.fLevel < kSilentGain) env.phase = Envelope::Done;
}

float EnvelopeAdvance(Envelope& env, const EnvelopeParams& params) {
  switch (env.phase) {
    case Envelope::Sustain:
      return env.fLevel;
    case Envelope::Delay:
      if (--env.ulCount == 0) Enter(env, params, Envelope::Attack);
      return 0.0f;
    case Envelope::Attack: {
      env.fLevel += env.fStep;
      if (--env.ulCount == 0) {
        Enter(env, params, Envelope::Hold);
        return 1.0f;
      }
      return env.fLevel;
    }
    case Envelope::Hold:
      if (--env.ulCount == 0) Enter(env, params, Envelope::Decay);
      return 1.0f;
    case Envelope::Decay:
      env.fLevel *= env.fStep;
      if (env.fLevel <= env.fSustain) Enter(env, params, Envelope::Sustain);
      return env.fLevel;
    case Envelope::Release:
      env.fLevel *= env.fStep;
      if (env.fLevel < kSilentGain) env.phase = Envelope::Done;
      return env.fLevel;
    case Envelope::Done:
      break;
  }
  return 0.0f;
}

void DefaultSends(Voice& voice) {
  for (auto& channel : voice.sends) {
    for (Send& send : channel) send = Send{};
    channel[0].lRoute = 0;
    channel[1].lRoute = 1;
  }
}

u64 CursorStep(const Voice& voice) {
  s32 cents = std::clamp(voice.lPitch, -9600, 9600);
  double ratio = (double)voice.ulRate / kMixRate * std::exp2(cents / 1200.0);
  double step = std::round(ratio * 4294967296.0);
  return std::clamp((u64)step, (u64)1, kMaxStep);
}

float SendGain(const Voice& voice, int channel, int send, const MixParams& params) {
  const Send& s = voice.sends[channel][send];
  if (BusOfRoute(s.lRoute) < 0 || s.ulLevel == 0) return 0.0f;
  s32 att = std::clamp(voice.lAttenuation, 0, 1440);
  float g = (float)std::pow(10.0, -att / 200.0);
  g *= LevelGain(voice.ulChannelVolume[channel]);
  g *= LevelGain(s.ulLevel);
  g *= params.fIoGain[0];
  g *= params.fIoGain[1];
  return g;
}

void ResolveLoop(const Voice& voice, u32& loopStart, u32& loopEnd) {
  loopEnd = std::max<u32>(voice.ulLoopEnd, 1);
  loopStart = std::min(voice.ulLoopStart, loopEnd - 1);
}

bool PrepareVoice(Voice& v) {
  if (v.status != VEXAAPI_PLAYING) return false;
  if (v.ulChannels < 1 || v.ulChannels > kMaxChannels || v.ulFrames == 0) {
    v.status = VEXAAPI_STOPPED;
    return false;
  }
  if (v.bLoop) {
    u32 ls, le;
    ResolveLoop(v, ls, le);
    u64 limit = (u64)le << 32;
    if (v.ullCursor >= limit) v.ullCursor = ((u64)ls << 32) + (v.ullCursor - limit) % ((u64)(le - ls) << 32);
    return true;
  }
  if (v.ullCursor >= (u64)v.ulEnd << 32) {
    v.ullCursor = (u64)v.ulEnd << 32;
    v.status = VEXAAPI_STOPPED;
    return false;
  }
  return true;
}

s16 RoundToS16(float value) {
  float r = std::round(value);
  if (r >= 32767.0f) return 32767;
  if (r <= -32768.0f) return -32768;
  return (s16)r;
}

namespace {

struct Scratch {
  float bus[kBusCount][kBlockFrames];
  float row[kMaxChannels][kBlockFrames];
  float env[kBlockFrames];
};

// Resamples up to n frames into rows; returns the frames made and whether the
// cursor reached the end offset. One body for mono and stereo, and a direct
// path for a cursor that moves one whole frame at a time.
//
// It reads the buffer's sample memory directly, as the sound hardware's DMA
// does on the cabinet, while the buffer's owner writes the part it knows is
// free: after an under-run the two meet, an audible glitch and nothing else.
// ThreadSanitizer leaves it uninstrumented rather than suppressing each
// sample it reads: suppressing them one by one took minutes a buffer.
template <int CH>
__attribute__((no_sanitize("thread"))) u32 Resample(Voice& v, u32 n, float (*rows)[kBlockFrames], bool& ended) {
  const s16* mem = v.pSamples;
  u64 step = CursorStep(v);
  u64 c = v.ullCursor;
  u32 ls = 0, le = 0;
  if (v.bLoop) ResolveLoop(v, ls, le);
  const u64 limit = (u64)(v.bLoop ? le : v.ulEnd) << 32;
  const u64 loopLen = (u64)(le - ls) << 32;
  u32 i = 0;
  ended = false;
  if (step == (u64(1) << 32) && (c & 0xFFFFFFFFu) == 0) {
    // Whole frames: the interpolation weight is 0, so each output is the
    // sample under the cursor.
    while (i < n) {
      u32 idx = (u32)(c >> 32);
      u32 run = std::min(n - i, (u32)((limit >> 32) - idx));
      for (u32 k = 0; k < run; k++)
        for (int ch = 0; ch < CH; ch++) rows[ch][i + k] = mem[(size_t)(idx + k) * CH + ch];
      i += run;
      c += (u64)run << 32;
      if (c >= limit) {
        if (!v.bLoop) {
          c = limit;
          ended = true;
          break;
        }
        c = ((u64)ls << 32) + (c - limit) % loopLen;
      }
    }
    v.ullCursor = c;
    return i;
  }
  const u32 lastIdx = (u32)(limit >> 32);
  for (; i < n; i++) {
    u32 idx = (u32)(c >> 32);
    float frac = (float)(u32)c * (1.0f / 4294967296.0f);
    u32 nxt = idx + 1;
    for (int ch = 0; ch < CH; ch++) {
      float a = mem[(size_t)idx * CH + ch];
      float b;
      if (nxt < lastIdx)
        b = mem[(size_t)nxt * CH + ch];
      else
        b = v.bLoop ? mem[(size_t)ls * CH + ch] : 0.0f;
      rows[ch][i] = a + (b - a) * frac;
    }
    c += step;
    if (c >= limit) {
      if (!v.bLoop) {
        c = limit;
        ended = true;
        i++;
        break;
      }
      c = ((u64)ls << 32) + (c - limit) % loopLen;
    }
  }
  v.ullCursor = c;
  return i;
}

// Renders one voice's share of a block into the buses.
void MixVoice(Voice& v, const MixParams& params, Scratch& s, u32 n) {
  // Envelope first, remembering where it ends; if the cursor ends sooner the
  // envelope is run again to that frame, so both end where the plain twin
  // ends them.
  Envelope saved = v.env;
  u32 envFrames = n;
  for (u32 i = 0; i < n; i++) {
    s.env[i] = EnvelopeAdvance(v.env, v.envParams);
    if (v.env.phase == Envelope::Done) {
      envFrames = i + 1;
      break;
    }
  }
  bool ended = false;
  u32 made = v.ulChannels == 1 ? Resample<1>(v, envFrames, s.row, ended)
                               : Resample<2>(v, envFrames, s.row, ended);
  if (made < envFrames) {
    v.env = saved;
    for (u32 i = 0; i < made; i++) EnvelopeAdvance(v.env, v.envParams);
  }
  if (ended || v.env.phase == Envelope::Done) v.status = VEXAAPI_STOPPED;
  for (u32 ch = 0; ch < v.ulChannels; ch++) {
    float* row = s.row[ch];
    bool weighted = false;
    for (int send = 0; send < kSendCount; send++) {
      float g = SendGain(v, ch, send, params);
      if (g == 0.0f) continue;
      if (!weighted) {
        for (u32 i = 0; i < made; i++) row[i] = row[i] * s.env[i];
        weighted = true;
      }
      float* bus = s.bus[BusOfRoute(v.sends[ch][send].lRoute)];
      for (u32 i = 0; i < made; i++) bus[i] += row[i] * g;
    }
  }
}

}  // namespace

void MixFast(Voice* const* voices, size_t count, const MixParams& params, FxState& fx, u32 frames,
             s16* out) {
  static thread_local Scratch s;
  float* buses[kBusCount];
  for (int b = 0; b < kBusCount; b++) buses[b] = s.bus[b];
  while (frames > 0) {
    u32 n = std::min(frames, kBlockFrames);
    std::memset(s.bus, 0, sizeof s.bus);
    for (size_t k = 0; k < count; k++) {
      Voice& v = *voices[k];
      if (!PrepareVoice(v)) continue;
      MixVoice(v, params, s, n);
    }
    FxProcess(fx, buses, n);
    for (u32 i = 0; i < n; i++)
      for (int p = 0; p < kPortCount; p++) out[i * kPortCount + p] = RoundToS16(s.bus[p][i]);
    out += (size_t)n * kPortCount;
    frames -= n;
  }
}

}  // namespace vexa
