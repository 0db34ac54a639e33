// The plain mixer: every output frame, every voice, every channel and send in
// turn, with nothing precomputed but the per-block gains. It is the reference
// the optimised mixer is held against.
#include <algorithm>
#include <cstring>

#include "audio/platform/vexa_mix.h"

namespace vexa {

namespace {

float SampleAt(const Voice& v, u32 frame, u32 ch) { return v.pSamples[(size_t)frame * v.ulChannels + ch]; }

// One frame of one voice: adds it into the buses at index i and moves on.
void PlainFrame(Voice& v, const float (&gain)[kMaxChannels][kSendCount], float (*bus)[kBlockFrames],
                u32 i) {
  u32 ls = 0, le = 0;
  if (v.bLoop) ResolveLoop(v, ls, le);
  u32 last = v.bLoop ? le : v.ulEnd;
  u32 idx = (u32)(v.ullCursor >> 32);
  float frac = (float)(u32)v.ullCursor * (1.0f / 4294967296.0f);
  float e = EnvelopeAdvance(v.env, v.envParams);
  for (u32 ch = 0; ch < v.ulChannels; ch++) {
    float a = SampleAt(v, idx, ch);
    float b = idx + 1 < last ? SampleAt(v, idx + 1, ch) : v.bLoop ? SampleAt(v, ls, ch) : 0.0f;
    float sample = a + (b - a) * frac;
    for (int send = 0; send < kSendCount; send++) {
      if (gain[ch][send] == 0.0f) continue;
      bus[BusOfRoute(v.sends[ch][send].lRoute)][i] += sample * e * gain[ch][send];
    }
  }
  u64 limit = (u64)last << 32;
  v.ullCursor += CursorStep(v);
  if (v.ullCursor >= limit) {
    if (v.bLoop) {
      u64 len = (u64)(le - ls) << 32;
      v.ullCursor = ((u64)ls << 32) + (v.ullCursor - limit) % len;
    } else {
      v.ullCursor = limit;
      v.status = VEXAAPI_STOPPED;
    }
  }
  if (v.env.phase == Envelope::Done) v.status = VEXAAPI_STOPPED;
}

}  // namespace

void MixPlain(Voice* const* voices, size_t count, const MixParams& params, FxState& fx, u32 frames,
              s16* out) {
  float bus[kBusCount][kBlockFrames];
  float* buses[kBusCount];
  for (int b = 0; b < kBusCount; b++) buses[b] = bus[b];
  while (frames > 0) {
    u32 n = std::min(frames, kBlockFrames);
    std::memset(bus, 0, sizeof bus);
    // Which voices take part and with what gains is settled at the block's
    // start, as the library changes them only between blocks.
    for (size_t k = 0; k < count; k++) {
      Voice& v = *voices[k];
      if (!PrepareVoice(v)) continue;
      float gain[kMaxChannels][kSendCount] = {};
      for (u32 ch = 0; ch < v.ulChannels; ch++)
        for (int send = 0; send < kSendCount; send++) gain[ch][send] = SendGain(v, ch, send, params);
      for (u32 i = 0; i < n && v.status == VEXAAPI_PLAYING; i++) PlainFrame(v, gain, bus, i);
    }
    FxProcess(fx, buses, n);
    for (u32 i = 0; i < n; i++)
      for (int p = 0; p < kPortCount; p++) out[i * kPortCount + p] = RoundToS16(bus[p][i]);
    out += (size_t)n * kPortCount;
    frames -= n;
  }
}

}  // namespace vexa
