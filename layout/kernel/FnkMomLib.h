// Helpers the effect module kinds share: direction to angles, a sine on a
// fixed period, a table-driven random source for cheap per-particle
// variation, colour clips and a clamp with saturate and wrap modes.
// The only state is the two cursors of the table random source. Main thread
// only (the cursors).
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvInterpolation.h"
#include "layout/math/ZvMatrix.h"

// Every byte 0 to 255 once, in a fixed scrambled order.
inline constexpr u8 effrndtable[256] = {
    6,   128, 80,  27,  174, 56,  0,   132, 28,  150, 163, 182, 148, 23,  60,  73,  196, 53,  92,  160, 50,  91,
    112, 185, 78,  238, 147, 33,  219, 223, 124, 133, 10,  129, 119, 225, 218, 213, 215, 76,  2,   61,  105, 211,
    9,   101, 239, 127, 26,  116, 206, 170, 104, 79,  88,  86,  240, 237, 74,  151, 115, 4,   207, 44,  146, 178,
    126, 210, 35,  34,  172, 90,  183, 253, 252, 13,  103, 161, 110, 212, 43,  192, 15,  248, 5,   135, 106, 169,
    95,  46,  66,  49,  195, 177, 131, 190, 140, 221, 227, 217, 68,  226, 173, 159, 154, 14,  77,  52,  38,  82,
    245, 11,  137, 62,  220, 166, 214, 45,  130, 156, 71,  93,  242, 58,  158, 254, 141, 100, 83,  21,  222, 108,
    55,  181, 153, 16,  228, 18,  96,  201, 187, 189, 134, 144, 186, 57,  203, 29,  114, 123, 193, 37,  244, 122,
    251, 109, 236, 30,  229, 8,   117, 199, 145, 136, 209, 99,  247, 235, 22,  164, 20,  224, 138, 87,  249, 198,
    69,  118, 149, 155, 102, 188, 39,  75,  31,  143, 12,  165, 51,  42,  67,  184, 7,   63,  113, 208, 204, 191,
    233, 17,  205, 94,  3,   24,  142, 250, 36,  89,  125, 41,  81,  255, 231, 241, 70,  64,  176, 84,  157, 167,
    25,  139, 234, 65,  59,  200, 1,   168, 120, 216, 48,  72,  243, 98,  54,  197, 111, 47,  179, 121, 246, 162,
    202, 175, 152, 40,  180, 19,  230, 107, 85,  171, 194, 97,  232, 32};

namespace fnk_detail {
constexpr bool everyByteOnce() {
  bool seen[256] = {};
  for (u8 b : effrndtable) {
    if (seen[b]) return false;
    seen[b] = true;
  }
  return true;
}
}  // namespace fnk_detail
static_assert(fnk_detail::everyByteOnce());

enum FNK_CLAMP : s32 {
  FNK_CLAMP_SATURATE = 1,
  FNK_CLAMP_WRAP = 2,
};

// The angles (65536 to the turn) that turn +Z towards (x, y, z): y about the
// vertical, x the elevation (negative upwards); z = 0.
void _fnkVectorToRotation(ZvRotation* out, float x, float y, float z);
// sin of the phase plus t·65536 / period (in angle units) × amplitude +
// offset; a period of 0 gives the offset.
float _fnkSinValue(u32 period, s32 phase, float amplitude, float offset, u32 t);
// The zero vector (the node position is not looked up).
void _fnkGetNodeWorldPos(QvObject3D* object, s32 node, KfVector* out);
u32 _fnkGetEasyRndInteger(u32 n);
float _fnkGetEasyRndFloat(u32 n);  // 0 to 255/256
// Advance their cursor, then read: the first call gives entry 1.
u32 _fnkGetEasyRndIntegerAuto();
float _fnkGetEasyRndFloatAuto();
// Debug drawing of a spline: draws nothing.
void _fnkDebugDrawKBSpline(ZvInterpolationKBSpline* spline, float step, const ZvMatrix* m, u32 count,
                           ov::_sSerial::_sColor8 color);
// Each channel into [-1, 1].
void _fnkColorRealClip(QvColorReal* c);
// Each channel into [0, 1]; returns c.
QvColorReal* _fnkColorRealClipUnderZero(QvColorReal* c);
// The texture coordinates of a frame-buffer position: u = w / the width and
// v = h / the height of texture 0 of the texture resource, each times the 2D
// aspect factor. A null resource, or one without texture 0 or with a zero
// side, leaves both outputs as they were.
void _fnkGetFrameBufferUVParam(QvTexture* texture, float* u, float* v, float w, float h);
// Mode 1 saturates into [min, max]; mode 2 wraps around the range (max
// not above min gives min); other modes return the value.
float _fnkClampF32(float value, float min, float max, s32 mode);
