// How the renderer binds vertex data to a vertex program's inputs: the vertex
// format descriptor's bits, each with the input it feeds and the layout of its
// data, in the order the data lies in a vertex.
//
// A row is present when all its bits are set (the blend words need two each;
// one of them alone takes no room). Rows that are present take their bytes
// whether or not the bound program reads the input, so the inputs after them
// land where the data lies.
//
// Compile-time only; any thread.
#pragma once

#include <iterator>

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLHeaders.h"
#include "engine/runtime/shader/Shader.h"

namespace ov {

struct VertexBinding {
  u32 bits;            // all of them must be set
  u32 slot;            // _sVertexAttribute slot of the input
  GLint components;
  GLenum type;
  GLboolean normalized;
  u32 bytes;           // room taken in the vertex
};

// Columns: bits, input, components, GL type, normalised, bytes.
inline constexpr VertexBinding kVertexBindings[] = {
    {0x1, _sVertexAttribute::kPosition, 3, GL_FLOAT, GL_FALSE, 12},
    {0x2, _sVertexAttribute::kNormal, 3, GL_FLOAT, GL_FALSE, 12},
    {0x2000, _sVertexAttribute::kNormal, 3, GL_SHORT, GL_TRUE, 8},
    {0x4, _sVertexAttribute::kTangent, 4, GL_FLOAT, GL_FALSE, 16},
    {0x4000, _sVertexAttribute::kTangent, 4, GL_SHORT, GL_TRUE, 8},
    {0x8, _sVertexAttribute::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
    {0x20, _sVertexAttribute::kTexCoord0, 2, GL_FLOAT, GL_FALSE, 8},
    {0x40, _sVertexAttribute::kTexCoord1, 2, GL_FLOAT, GL_FALSE, 8},
    {0x80, _sVertexAttribute::kTexCoord2, 2, GL_FLOAT, GL_FALSE, 8},
    {0x100, _sVertexAttribute::kTexCoord3, 2, GL_FLOAT, GL_FALSE, 8},
    {0x200 | 0x400, _sVertexAttribute::kWeight0, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
    {0x800 | 0x1000, _sVertexAttribute::kWeight1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
};
inline constexpr u32 kVertexBindingCount = static_cast<u32>(std::size(kVertexBindings));

constexpr bool hasVertexBinding(u32 formatBits, const VertexBinding& row) { return (formatBits & row.bits) == row.bits; }

// The byte offset of row `row` in a vertex of the descriptor (-1 when the row
// is absent), and the bytes of a whole vertex.
constexpr s32 vertexBindingOffset(u32 formatBits, u32 row) {
  u32 offset = 0;
  for (u32 i = 0; i < row; ++i) {
    if (hasVertexBinding(formatBits, kVertexBindings[i])) offset += kVertexBindings[i].bytes;
  }
  return hasVertexBinding(formatBits, kVertexBindings[row]) ? static_cast<s32>(offset) : -1;
}

constexpr u32 vertexBindingSize(u32 formatBits) {
  u32 size = 0;
  for (const VertexBinding& row : kVertexBindings) {
    if (hasVertexBinding(formatBits, row)) size += row.bytes;
  }
  return size;
}

static_assert(vertexBindingSize(0x1 | 0x2 | 0x8 | 0x20) == 36);
static_assert(vertexBindingSize(0x1 | 0x200) == 12, "half a blend word takes no room");

}  // namespace ov
