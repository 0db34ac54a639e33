/*
 * Supplies the value procedures the effect modules share: saturating conversion, colour packing,
 * quantised angles, random draws, easing, node positions and ribbon sides. Colours, angles and
 * table counters go through _fnmTruncS32 before they are used as integers. Nothing is stored here,
 * but a draw in the generator modes advances the generator, so the order of such calls affects
 * later values.
 */
#include "layout/modules/FnmCommon.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/render/QvObject3D.h"

s32 _fnmTruncS32(f32 v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31; the next one up no longer fits, and casting it
  // would be undefined.
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<s32>(v);
}

namespace {

u32 packChannels(const QvColorReal& c, u32 (*channel)(f32)) {
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

u32 clampedChannel(f32 x) { return static_cast<u32>(std::clamp(_fnmTruncS32(x * 255.0f), 0, 255)); }
// A negative channel wraps too: -0.5 truncates to -127, whose low 8 bits are 129.
u32 wrappedChannel(f32 x) { return static_cast<u32>(_fnmTruncS32(x * 255.0f)) & 0xFFu; }

}  // namespace

u32 _fnmPackColorClamped(const QvColorReal& c) { return packChannels(c, &clampedChannel); }
u32 _fnmPackColorWrapped(const QvColorReal& c) { return packChannels(c, &wrappedChannel); }

u32 _fnkPackLeafColor(const _fnkLeafStatus* leaf) {
  return _fnmPackColorClamped({leaf->_color2R, leaf->_color2G, leaf->_color2B, leaf->_color2A});
}

s32 _fnmAngleOfDegrees(f32 degrees) { return _fnmTruncS32(degrees * kFnmDegreesToAngle); }
f32 _fnmQuantisedSin(f32 degrees) {
  return std::sin(static_cast<f32>(_fnmAngleOfDegrees(degrees)) * kFnmAngleToRadians);
}
f32 _fnmQuantisedCos(f32 degrees) {
  return std::cos(static_cast<f32>(_fnmAngleOfDegrees(degrees)) * kFnmAngleToRadians);
}

f32 _fnmRandomDraw(const _fnkMomBase* module, s32 mode, f32 min, f32 max, u32 k) {
  switch (mode) {
    case FNM_RANDOM_TABLE_OWN:
    case FNM_RANDOM_TABLE_BRANCH: {
      const f32 counter = mode == FNM_RANDOM_TABLE_OWN ? module->GetMyCounter() : module->GetBranchCounter();
      // Modulo 2^32: the sum wraps in unsigned arithmetic.
      const u32 n = static_cast<u32>(_fnmTruncS32(counter)) + module->_pLeafStatus->_index + k;
      return min + (max - min) * _fnkGetEasyRndFloat(n);
    }
    case FNM_RANDOM_GENERATOR:
    case FNM_RANDOM_EVERY_FRAME:
      if (std::fabs(max - min) < 1.1920929e-7f) return min;
      return min + (max - min) * ov::_sRandom::getRandMT_F32();
    default: return 0.0f;
  }
}

f32 _fnmEase(s32 interpolation, s32 easeSelector, f32 exponent, f32 duration, f32 remaining, f32 unknown) {
  // The duration must not be 0, as nothing here guards the division. With duration 4 and remaining
  // 1, r is 0.75; the power ease with exponent 2 then gives 0.9375 for selector 0 and 0.5625
  // otherwise.
  const f32 r = (duration - remaining) / duration;
  switch (interpolation) {
    case FNM_INTERPOLATION_LINEAR: return r;
    case FNM_INTERPOLATION_QUARTER_WAVE:
      return easeSelector != 0 ? 1.0f - _fnmQuantisedCos(90.0f * r) : _fnmQuantisedSin(90.0f * r);
    case FNM_INTERPOLATION_POWER:
      return easeSelector != 0 ? std::pow(r, exponent) : 1.0f - std::pow(1.0f - r, exponent);
    default: return unknown;
  }
}

bool _fnmNodePosition(const QvObject3D* object, s32 node, const ZvMatrix* base, const KfVector& offset, KfVector* out) {
  *out = offset;
  if (object == nullptr) return false;
  ZvMatrix m;
  object->GetNodeConverted(&m, base, node);
  // Elements 3, 7 and 11 are the translation. The offset is added after the conversion, so neither
  // the node nor the base rotates it.
  out->x += m.m[3];
  out->y += m.m[7];
  out->z += m.m[11];
  return true;
}

bool _fnmNodeBase(FNM_NODE_BASE rule, s32 mode, const _fnkTrunkStatus* trunk, const ZvMatrix& leaf, ZvMatrix* out) {
  if (mode == 1) {
    *out = trunk->_coordinate;
    return true;
  }
  if (mode == 2 || rule == FNM_NODE_BASE_TRUNK_ELSE_LEAF) {
    *out = leaf;
    return true;
  }
  // The identity is written even when the result is false, so the caller must test the result, not
  // the matrix.
  ZvMatrixInit(out);
  return rule != FNM_NODE_BASE_TRUNK_LEAF_ZERO;
}

KfVector _fnmRibbonSide(const KfVector& view, const KfVector& tangent, f32 halfWidth, bool viewFirst) {
  const KfVector& a = viewFirst ? view : tangent;
  const KfVector& b = viewFirst ? tangent : view;
  KfVector side{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
  const f32 length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
  // The negated test also catches NaN. View (0, 0, 1) with tangent (1, 0, 0) passes and gives (0,
  // halfWidth, 0) by the cross product itself.
  if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, halfWidth, 0.0f, 0.0f};
  const f32 k = halfWidth / length;
  return {side.x * k, side.y * k, side.z * k, 0.0f};
}
