// Send routing and level units: the patchbay tables, what they make of a
// player's sixteen levels, and the conversions into the platform's levels and
// attenuation.
#include <cmath>

#include "audio/synth/orvau_local.h"

namespace {

constexpr u8 X = ORVAU_PATCH_DISABLED;

// One table per effect slot; they differ only in the route of the effect
// sends. Mono: the dry outputs in the front end's order (front left, front
// right, rear left, rear right, centre, low frequency) to the platform's
// ports (0 FL, 1 FR, 4 RL, 5 RR, 2 centre, 3 low frequency), wet 0 to the
// slot. Stereo: the left voice takes indices 0, 4, 16 (levels 0, 2, wet 0),
// the right voice 3, 7, 17 (levels 1, 3, wet 0).
constexpr OrvAuPatchbay patchbayFor(u8 fx) {
  return OrvAuPatchbay{
      {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 2}, {5, 3}, {8, fx}, {X, X}},
      {{0, 0}, {3, 1}, {4, 4}, {7, 5}, {16, fx}, {17, fx}, {X, X}, {X, X}},
  };
}

constexpr s32 kUsedPairs = 7;
constexpr s32 kMaxAttenuation = 1440;

}  // namespace

const OrvAuPatchbay orvauDefaultPatchbay = patchbayFor(0x0A);
const OrvAuPatchbay orvauPatchbay_Fx1 = patchbayFor(0x0B);
const OrvAuPatchbay orvauPatchbay_Fx2 = patchbayFor(0x0C);
const OrvAuPatchbay orvauPatchbay_Fx3 = patchbayFor(0x0D);

u32 orvau_PlatformLevel(f32 level) {
  // The conversion runs in double, where 1.0 x 4294967295 is exact; outside
  // 0..1 (a level the front end computed as not-a-number included) the cast
  // would be undefined, so those ends are pinned.
  if (!(level > 0.0f)) return 0;
  if (level >= 1.0f) return VEXAAPI_LEVEL_UNITY;
  return (u32)((double)level * 4294967295.0);
}

s32 orvau_Attenuation(f32 product) {
  if (!(product > 0.0f)) return kMaxAttenuation;
  // A product above 1 is played at full level: the platform cannot amplify,
  // and taking |20 log10| of it would turn a louder request into a quieter
  // sound.
  if (product >= 1.0f) return 0;
  f32 tenths = std::fabs(20.0f * std::log10(product)) * 10.0f;
  return tenths >= (f32)kMaxAttenuation ? kMaxAttenuation : (s32)tenths;
}

void orvau_RouteMono(const OrvAuPatchbay& patchbay, const f32* levels, OrvAuRouting* out) {
  *out = OrvAuRouting{};
  for (s32 i = 0; i < kUsedPairs; i++) {
    const OrvAuPatchPair& p = patchbay.mono[i];
    bool used = p.level != ORVAU_PATCH_DISABLED && p.level < ORVAU_LEVEL_COUNT;
    out->channel[i] = 0;
    out->route[i] = used ? p.route : (u8)ORVAU_ROUTE_DISABLED;
    out->level[i] = used ? levels[p.level] : 0.0f;
  }
}

void orvau_RouteStereo(const OrvAuPatchbay& patchbay, const f32* levels, OrvAuRouting* out) {
  *out = OrvAuRouting{};
  for (s32 i = 0; i < kUsedPairs; i++) {
    const OrvAuPatchPair& p = patchbay.stereo[i];
    bool used = p.level != ORVAU_PATCH_DISABLED && p.level / 2 < ORVAU_LEVEL_COUNT;
    out->channel[i] = used ? p.level % 2 : 0;
    out->route[i] = used ? p.route : (u8)ORVAU_ROUTE_DISABLED;
    out->level[i] = used ? levels[p.level / 2] : 0.0f;
  }
}
