/*
 * Sends the caller's vertices to GL one attribute call at a time. The descriptor picks a row of a
 * fixed layout table, the inputs of the bound program are looked up once, and a loop then walks
 * the bytes in steps of the row's vertex size. The program must be bound before the call, because
 * the looked-up inputs serve every vertex of the batch.
 */
#include "game/shell/util/ImmediateGL.h"

#include <cstring>
#include <iterator>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"

using ov::_sVertexAttribute;
using ov::g_gl;

namespace {

struct Layout {
  u32 descriptor;
  u32 size;    // bytes of one vertex
  s32 colour;  // byte offset, -1: none
  u32 pairs;   // coordinate pairs after the colour (or the position)
};
// Columns: descriptor, vertex size, colour offset, coordinate pairs.
constexpr Layout kLayouts[] = {
    {1, 12, -1, 0},  {9, 16, 12, 0},   {33, 20, -1, 1},  {41, 24, 12, 1},
    {97, 28, -1, 2}, {225, 36, -1, 3}, {481, 44, -1, 4},
};
constexpr _sVertexAttribute::Slot kPairSlots[] = {_sVertexAttribute::kTexCoord0, _sVertexAttribute::kTexCoord1,
                                                  _sVertexAttribute::kTexCoord2, _sVertexAttribute::kTexCoord3};
static_assert(std::size(kPairSlots) == 4);

const Layout* layoutOf(u32 descriptor) {
  for (const Layout& l : kLayouts) {
    if (l.descriptor == descriptor) return &l;
  }
  return nullptr;
}

// Copies the bytes instead of casting the pointer, so the vertex data needs no particular
// alignment.
f32 floatAt(const u8* at) {
  f32 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// A missing attribute table reads as a missing input, so callers only test for a negative index.
s32 inputOf(_sVertexAttribute::Slot slot) {
  const _sVertexAttribute* a = ov::_sShaderManager::getVertexAttr();
  return a != nullptr ? a->attr[slot].index : -1;
}

}  // namespace

void drawVerticesUP_GLDX(ov::_sScene::PRIMITIVE_TYPE type, u32 n, const void* vertices, u32 descriptor) {
  g_gl.glBegin(ov::_sRender::getNativePrimitiveType(type));
  // Null vertices take the path of an unknown descriptor, which keeps glBegin paired with glEnd.
  const Layout* layout = vertices != nullptr ? layoutOf(descriptor) : nullptr;
  if (layout != nullptr) {
    const s32 position = inputOf(_sVertexAttribute::kPosition) >= 0 ? inputOf(_sVertexAttribute::kPosition) : 0;
    const s32 colour = layout->colour >= 0 ? inputOf(_sVertexAttribute::kColor) : -1;
    s32 pair[4];
    for (u32 i = 0; i < 4; ++i) pair[i] = i < layout->pairs ? inputOf(kPairSlots[i]) : -1;
    // The position takes 12 bytes and a colour 4 more. With descriptor 41 the pair starts at byte
    // 16 and ends at 24, the vertex size.
    const u32 firstPair = layout->colour >= 0 ? 16 : 12;
    const auto* at = static_cast<const u8*>(vertices);
    for (u32 v = 0; v < n; ++v, at += layout->size) {
      if (colour >= 0) {
        const u8* c = at + layout->colour;
        g_gl.glVertexAttrib4fARB(static_cast<GLuint>(colour), c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f,
                                 c[3] / 255.0f);
      }
      for (u32 i = 0; i < layout->pairs; ++i) {
        if (pair[i] < 0) continue;
        const u8* uv = at + firstPair + 8 * i;
        g_gl.glVertexAttrib2fARB(static_cast<GLuint>(pair[i]), floatAt(uv), floatAt(uv + 4));
      }
      // Has to stay last: a value set after it would belong to the next vertex.
      g_gl.glVertexAttrib3fARB(static_cast<GLuint>(position), floatAt(at), floatAt(at + 4), floatAt(at + 8));
    }
  }
  g_gl.glEnd();
}
