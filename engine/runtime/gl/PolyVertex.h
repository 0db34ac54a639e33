// The vertex records of immediate drawing (_sRender::drawPrimitive and
// drawVerticesUP): a position, optionally a colour, optionally one or two
// texture-coordinate pairs, back to back. Floats are 32-bit; a colour is four
// bytes lying in memory as red, green, blue, alpha.
//
// Each kind has a layout: its size, where its colour and pairs lie, and which
// vertex input each pair feeds. The pairs of _sPolyVertexPT2 feed texture
// coordinate sets 0 and 1; those of _sPolyVertexPCT2 feed sets 1 and 0 (its
// first pair goes with the second texture).
//
// Plain data; any thread.
#pragma once

#include <cstddef>
#include <iterator>

#include "base/platform/Types.h"
#include "engine/runtime/shader/Shader.h"

namespace ov {

struct _sPolyColor {
  u8 r, g, b, a;
};

struct _sPolyVertexP {
  f32 x, y, z;
};
struct _sPolyVertexPC {
  f32 x, y, z;
  _sPolyColor color;
};
struct _sPolyVertexPT {
  f32 x, y, z;
  f32 u, v;
};
struct _sPolyVertexPCT {
  f32 x, y, z;
  _sPolyColor color;
  f32 u, v;
};
struct _sPolyVertexPT2 {
  f32 x, y, z;
  f32 u0, v0, u1, v1;
};
struct _sPolyVertexPCT2 {
  f32 x, y, z;
  _sPolyColor color;
  f32 u0, v0, u1, v1;
};

enum class PolyVertexKind : u8 { P, PC, PT, PCT, PT2, PCT2 };

struct PolyVertexLayout {
  u32 size;
  s32 color;      // byte offset, -1: none
  s32 uv[2];      // byte offsets of the pairs, -1: none
  u32 uvSlot[2];  // the input each pair feeds
  u32 shaderDesc;  // the shader descriptor drawPrimitive asks for
};

// Columns: size, colour, pairs, their inputs, shader descriptor; one row per
// PolyVertexKind.
inline constexpr PolyVertexLayout kPolyVertexLayouts[] = {
#define OV_TC(a, b) {_sVertexAttribute::kTexCoord##a, _sVertexAttribute::kTexCoord##b}
    {sizeof(_sPolyVertexP), -1, {-1, -1}, OV_TC(0, 1), 0x2},
    {sizeof(_sPolyVertexPC), 12, {-1, -1}, OV_TC(0, 1), 0x402},
    {sizeof(_sPolyVertexPT), -1, {12, -1}, OV_TC(0, 1), 0x10002},
    {sizeof(_sPolyVertexPCT), 12, {16, -1}, OV_TC(0, 1), 0x10402},
    {sizeof(_sPolyVertexPT2), -1, {12, 20}, OV_TC(0, 1), 0x20002},
    {sizeof(_sPolyVertexPCT2), 12, {16, 24}, OV_TC(1, 0), 0x20402},
#undef OV_TC
};
static_assert(std::size(kPolyVertexLayouts) == static_cast<size_t>(PolyVertexKind::PCT2) + 1);

constexpr const PolyVertexLayout& polyVertexLayout(PolyVertexKind kind) {
  return kPolyVertexLayouts[static_cast<u32>(kind)];
}

// The kinds drawVerticesUP takes, by vertex format bits (position 0x1,
// colour 0x8, texture set 0 0x20): 1, 9, 33 and 41. False for any other.
constexpr bool polyVertexKindOf(u32 formatBits, PolyVertexKind* kind) {
  switch (formatBits) {
    case 0x1: *kind = PolyVertexKind::P; return true;
    case 0x9: *kind = PolyVertexKind::PC; return true;
    case 0x21: *kind = PolyVertexKind::PT; return true;
    case 0x29: *kind = PolyVertexKind::PCT; return true;
    default: return false;
  }
}

static_assert(sizeof(_sPolyVertexP) == 12 && sizeof(_sPolyVertexPC) == 16 && sizeof(_sPolyVertexPT) == 20 &&
              sizeof(_sPolyVertexPCT) == 24 && sizeof(_sPolyVertexPT2) == 28 && sizeof(_sPolyVertexPCT2) == 32);
static_assert(offsetof(_sPolyVertexPC, color) == 12 && offsetof(_sPolyVertexPT, u) == 12 &&
              offsetof(_sPolyVertexPCT, color) == 12 && offsetof(_sPolyVertexPCT, u) == 16 &&
              offsetof(_sPolyVertexPT2, u0) == 12 && offsetof(_sPolyVertexPT2, u1) == 20 &&
              offsetof(_sPolyVertexPCT2, color) == 12 && offsetof(_sPolyVertexPCT2, u0) == 16 &&
              offsetof(_sPolyVertexPCT2, u1) == 24);

}  // namespace ov
