/*
 * Computes small values for effect modules: angles from a direction, a periodic sine, table-driven
 * random numbers, colour limits, a ranged clamp and frame-buffer texture coordinates. The
 * functions work from their arguments alone, except that the two automatic random readers each
 * advance a cursor that persists between calls. No set-up call is needed, but the order of
 * automatic draws decides which table entries come back.
 */
#include "layout/kernel/FnkMomLib.h"

#include <cmath>

#include "engine/database/Texture.h"
#include "layout/math/ZvBase.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvScreen.h"

namespace {

// The u8 type wraps 255 to 0, so the cursor cannot leave the 256-entry table; separate cursors
// keep integer and float draws from shifting each other's sequence.
u8 g_integerCursor = 0;
u8 g_floatCursor = 0;

}  // namespace

void _fnkVectorToRotation(ZvRotation* out, float x, float y, float z) {
  constexpr float kUnits = 10430.378f;  // 65536 / 2π
  out->y = ZvFloatToS32(std::atan2(x, z) * kUnits);
  // The horizontal length keeps elevation independent of heading: (0, 1, 0) gives about -16384, a
  // quarter turn up.
  out->x = -ZvFloatToS32(std::atan2(y, std::sqrt(x * x + z * z)) * kUnits);
  out->z = 0;
}

float _fnkSinValue(u32 period, s32 phase, float amplitude, float offset, u32 t) {
  if (period == 0) return offset;
  // With phase 0, period 60 and t 15 this is 16384, a quarter turn, so the result is amplitude +
  // offset.
  s32 k = static_cast<s32>(static_cast<u32>(phase) + (t * 65536u) / period);
  k %= 65536;
  return std::sin(static_cast<float>(k) * 9.58738e-5f) * amplitude + offset;
}

void _fnkGetNodeWorldPos(QvObject3D*, s32, KfVector* out) { *out = {0, 0, 0, 0}; }

u32 _fnkGetEasyRndInteger(u32 n) { return effrndtable[n & 0xFF]; }

float _fnkGetEasyRndFloat(u32 n) { return static_cast<float>(effrndtable[n & 0xFF]) * 0.00390625f; }

u32 _fnkGetEasyRndIntegerAuto() { return effrndtable[++g_integerCursor]; }

float _fnkGetEasyRndFloatAuto() { return static_cast<float>(effrndtable[++g_floatCursor]) * 0.00390625f; }

void _fnkDebugDrawKBSpline(ZvInterpolationKBSpline*, float, const ZvMatrix*, u32, ov::_sSerial::_sColor8) {}

namespace {

float clip(float v, float low) { return v > 1.0f ? 1.0f : v < low ? low : v; }

}  // namespace

void _fnkColorRealClip(QvColorReal* c) {
  c->r = clip(c->r, -1.0f);
  c->g = clip(c->g, -1.0f);
  c->b = clip(c->b, -1.0f);
  c->a = clip(c->a, -1.0f);
}

QvColorReal* _fnkColorRealClipUnderZero(QvColorReal* c) {
  c->r = clip(c->r, 0.0f);
  c->g = clip(c->g, 0.0f);
  c->b = clip(c->b, 0.0f);
  c->a = clip(c->a, 0.0f);
  return c;
}

float _fnkClampF32(float value, float min, float max, s32 mode) {
  if (mode == FNK_CLAMP_SATURATE) return value < min ? min : value > max ? max : value;
  if (mode != FNK_CLAMP_WRAP) return value;
  // An empty or reversed range has no remainder to wrap by.
  if (!(max > min)) return min;
  // fmod keeps the sign of value - min, hence the two branches: in [0, 10], -3 leaves -3 and gives
  // 7, while 23 leaves 3 and gives 3.
  const float r = std::fmod(value - min, max - min);
  if (value < min) return max + r;
  if (value > max) return min + r;
  return value;
}

void _fnkGetFrameBufferUVParam(QvTexture* texture, float* u, float* v, float w, float h) {
  const ov::_sSerial::_sTexture* surface = texture != nullptr ? texture->GetSurface(0) : nullptr;
  if (surface == nullptr || surface->width == 0 || surface->height == 0) return;
  float ax = 1.0f;
  float ay = 1.0f;
  QvScreen::GetAspect2D(&ax, &ay);
  *u = w / static_cast<float>(surface->width) * ax;
  *v = h / static_cast<float>(surface->height) * ay;
}
