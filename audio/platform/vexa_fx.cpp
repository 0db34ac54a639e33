// The effect slots: the ids the library exports and slot 0's reverb.
//
// The reverb is four damped feedback combs (two per side) followed by one
// all-pass per side, fed from slot 0's bus and returned into the front pair.
// A preset p decays by 60 dB in 0.3 × 1.15^p seconds (0.3 s to about 10 s).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/platform/vexa_fx.h"
#include "audio/platform/vexa_mix.h"
#include "base/platform/Platform.h"

// The ids are the layer's own: "VXFX" (effects) or "VXSL" (slots), the index,
// then a fixed tail.
#define VEXA_GUID(a, b, c, d, n) {{a, b, c, d, n, 0x00, 0x56, 0x58, 0x41, 0x50, 0x49, 0x2D, 0x31, 0x36, 0x42, 0x59}}

// Matches 16-byte ids to slot and effect indices, and runs a reverb whose whole state lives in the
// caller's FxState. FxInit must come first to allocate and clear the delay lines; FxProcess then
// runs once per mixed block, after the voices are summed into the buses and before rounding to 16
// bits. Line contents, positions and low-pass values carry over between calls, so blocks must
// arrive in playback order.
const VEXAGUID EAXPROPERTYID_EAX40_FXSlot0 = VEXA_GUID('V', 'X', 'S', 'L', 0);
const VEXAGUID EAXPROPERTYID_EAX40_FXSlot1 = VEXA_GUID('V', 'X', 'S', 'L', 1);
const VEXAGUID EAXPROPERTYID_EAX40_FXSlot2 = VEXA_GUID('V', 'X', 'S', 'L', 2);
const VEXAGUID EAXPROPERTYID_EAX40_FXSlot3 = VEXA_GUID('V', 'X', 'S', 'L', 3);

#define VEXA_EFFECT(name, index) const VEXAGUID name = VEXA_GUID('V', 'X', 'F', 'X', index);
VEXA_EFFECTS(VEXA_EFFECT)
#undef VEXA_EFFECT

namespace vexa {

namespace {

const VEXAGUID* const kSlotIds[kFxSlotCount] = {
    &EAXPROPERTYID_EAX40_FXSlot0, &EAXPROPERTYID_EAX40_FXSlot1, &EAXPROPERTYID_EAX40_FXSlot2,
    &EAXPROPERTYID_EAX40_FXSlot3};

#define VEXA_EFFECT(name, index) &name,
const VEXAGUID* const kEffectIds[] = {VEXA_EFFECTS(VEXA_EFFECT)};
#undef VEXA_EFFECT
// Find trusts kEffectCount as its bound, so a list of another length must not compile.
static_assert(sizeof kEffectIds / sizeof kEffectIds[0] == kEffectCount);

int Find(const VEXAGUID* const* list, int count, const void* id) {
  for (int i = 0; i < count; i++)
    if (std::memcmp(list[i]->ucData, id, sizeof(VEXAGUID)) == 0) return i;
  return -1;
}

constexpr float kDamping = 0.2f;
constexpr float kAllpassGain = 0.5f;
constexpr float kReturnGain = 0.5f;

u32 LineTotal() {
  u32 total = 0;
  for (u32 len : Reverb::kCombLength) total += len;
  for (u32 len : Reverb::kAllpassLength) total += len;
  return total;
}

float* Line(Reverb& r, int index) {
  float* p = r.pLines;
  for (int i = 0; i < index; i++)
    p += i < Reverb::kCombs ? Reverb::kCombLength[i] : Reverb::kAllpassLength[i - Reverb::kCombs];
  return p;
}

u32 LineLength(int index) {
  return index < Reverb::kCombs ? Reverb::kCombLength[index]
                                : Reverb::kAllpassLength[index - Reverb::kCombs];
}

// Each pass through a comb must lose its share of 60 dB, so longer combs get smaller factors.
// Preset 0 lasts 14400 frames, giving comb 0 10^(-3 × 1259 / 14400), about 0.55; the factor stays
// below 1, so the loop decays.
void Tune(Reverb& r, s32 preset) {
  double seconds = 0.3 * std::pow(1.15, preset);
  for (int i = 0; i < Reverb::kCombs; i++)
    r.fFeedback[i] = (float)std::pow(10.0, -3.0 * Reverb::kCombLength[i] / (seconds * kMixRate));
  r.preset = preset;
}

// Keeps denormals out of the feedback paths.
float Flush(float v) { return std::fabs(v) < 1e-18f ? 0.0f : v; }

}  // namespace

// Mutually prime lengths between 26 and 41 ms.
const u32 Reverb::kCombLength[Reverb::kCombs] = {1259, 1381, 1693, 1949};
const u32 Reverb::kAllpassLength[Reverb::kAllpasses] = {293, 347};

int FxSlotOfId(const void* id) { return Find(kSlotIds, kFxSlotCount, id); }
int FxEffectOfId(const void* id) { return Find(kEffectIds, kEffectCount, id); }

bool FxInit(FxState& fx) {
  // Releases an earlier block, so pLines must be null or owned on entry.
  FxFree(fx);
  fx.reverb.pLines = (float*)vud::Platform::raw_malloc(sizeof(float) * LineTotal());
  FxClear(fx);
  return fx.reverb.pLines != nullptr;
}

void FxFree(FxState& fx) {
  vud::Platform::raw_free(fx.reverb.pLines);
  fx.reverb.pLines = nullptr;
}

void FxClear(FxState& fx) {
  Reverb& r = fx.reverb;
  if (r.pLines != nullptr) std::memset(r.pLines, 0, sizeof(float) * LineTotal());
  std::fill(std::begin(r.ulPos), std::end(r.ulPos), 0u);
  std::fill(std::begin(r.fLowpass), std::end(r.fLowpass), 0.0f);
  // Forces FxProcess to retune for any preset from 0 up.
  r.preset = -1;
}

void FxCopy(FxState& to, const FxState& from) {
  float* lines = to.reverb.pLines;
  to = from;
  // The assignment also copied the source's pointer; restoring the target's own keeps two states
  // from freeing one block.
  to.reverb.pLines = lines;
  if (lines != nullptr && from.reverb.pLines != nullptr)
    std::memcpy(lines, from.reverb.pLines, sizeof(float) * LineTotal());
}

void FxProcess(FxState& fx, float* const* buses, u32 frames) {
  Reverb& r = fx.reverb;
  if (fx.effect[0] != 0 || r.pLines == nullptr) return;
  const float* in = buses[kPortCount];
  // A silent input into a silent reverb stays silent: skip the work.
  bool quiet = true;
  for (u32 i = 0; i < frames && quiet; i++) quiet = in[i] == 0.0f;
  // The four filter values are a cheap test before scanning up to 6922 floats. Flush lets a fading
  // tail reach exact zero, so this exit is eventually taken.
  if (quiet && r.fLowpass[0] == 0.0f && r.fLowpass[1] == 0.0f && r.fLowpass[2] == 0.0f &&
      r.fLowpass[3] == 0.0f) {
    bool empty = true;
    for (int l = 0; l < Reverb::kCombs + Reverb::kAllpasses && empty; l++) {
      const float* line = Line(r, l);
      for (u32 k = 0; k < LineLength(l) && empty; k++) empty = line[k] == 0.0f;
    }
    if (empty) return;
  }
  if (r.preset != fx.lPreset) Tune(r, fx.lPreset);
  float* lines[Reverb::kCombs + Reverb::kAllpasses];
  for (int l = 0; l < Reverb::kCombs + Reverb::kAllpasses; l++) lines[l] = Line(r, l);
  for (u32 i = 0; i < frames; i++) {
    float side[2] = {0.0f, 0.0f};
    for (int c = 0; c < Reverb::kCombs; c++) {
      u32& pos = r.ulPos[c];
      // Read before the write below, this is the sample stored one full line length ago.
      float y = lines[c][pos];
      r.fLowpass[c] = Flush(y * (1.0f - kDamping) + r.fLowpass[c] * kDamping);
      lines[c][pos] = Flush(in[i] + r.fLowpass[c] * r.fFeedback[c]);
      if (++pos == Reverb::kCombLength[c]) pos = 0;
      // Even combs feed the left side, odd ones the right.
      side[c & 1] += y;
    }
    for (int s = 0; s < 2; s++) {
      int l = Reverb::kCombs + s;
      u32& pos = r.ulPos[l];
      float x = side[s] * 0.5f;
      float b = lines[l][pos];
      // An impulse of 1 gives -0.5 now and stores 0.75, which emerges one line length later.
      float y = b - x * kAllpassGain;
      lines[l][pos] = Flush(x + y * kAllpassGain);
      if (++pos == Reverb::kAllpassLength[s]) pos = 0;
      buses[s][i] += y * kReturnGain;
    }
  }
}

}  // namespace vexa
