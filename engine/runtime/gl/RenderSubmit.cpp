// Draw submission, the part that needs no scene record: vertex attribute
// set-up, immediate vertices, shaders by descriptor, and the per-draw values
// of the engine shader constants.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/VertexBinding.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/runtime/shader/VertexDeclaration.h"

namespace ov {

// Feeds vertices to GL in two ways and passes shader choices and per-draw values to the shader
// manager. For arrays, a setVertexAttr overload points attributes at the data and notes the
// enabled ones in bk_index_mask, from which unsetVertexAttr later disables them. For immediate
// drawing, drawVerticesUP finds the vertex kind and drawPolyVertices sends the vertices one by
// one. Both ways take attribute indices from a _sVertexAttribute, where a negative index means the
// program does not use that slot. setVertexAttr restarts the mask at 0, so unsetVertexAttr has to
// run between two set-ups.
u32 _sRender::bk_index_mask = 0;
_sRender::VertexElementCallBack _sRender::pSetVertexElementCallbackProc = nullptr;
void* _sRender::pSetVertexElementCallbackData = nullptr;

namespace {

constexpr u32 kMaskBits = 32;

// Enables one attribute array and records it in the mask.
void enableArray(s32 index, GLint components, GLenum type, GLboolean normalized, u32 stride, const void* pointer) {
  const auto i = static_cast<GLuint>(index);
  g_gl.glEnableVertexAttribArrayARB(i);
  // Attribute 3 sets bit 0x8. The test keeps the shift below 32, as a wider shift of a 32-bit
  // value is undefined.
  if (i < kMaskBits) _sRender::bk_index_mask |= 1u << i;
  // GL ties the pointer to the buffer bound to GL_ARRAY_BUFFER at this call, so the vertex buffer
  // has to be bound beforehand.
  g_gl.glVertexAttribPointerARB(i, components, type, normalized, static_cast<GLsizei>(stride), pointer);
}

// With a vertex buffer bound the base is null and the result is a byte offset
// into the buffer, not an address: it is formed as an integer, since adding to
// a null pointer is undefined.
const u8* offsetBy(const void* base, u32 offset) {
  return reinterpret_cast<const u8*>(reinterpret_cast<uintptr_t>(base) + offset);
}

f32 unit(u8 channel) { return static_cast<f32>(channel) / 255.0f; }

// Copying the bytes avoids alignment and aliasing trouble, as a vertex may start at any address; T
// has to be trivially copyable.
template <typename T>
T read(const u8* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

}  // namespace

// Derives the offsets by adding up the rows present in formatBits, so the order of kVertexBindings
// has to be the order of the fields in memory.
void _sRender::setVertexAttr(const _sVertexAttribute* attribute, u32 formatBits, u32 stride, const void* base) {
  bk_index_mask = 0;
  if (attribute == nullptr) return;
  u32 offset = 0;
  for (const VertexBinding& row : kVertexBindings) {
    if (!hasVertexBinding(formatBits, row)) continue;
    const s32 index = attribute->attr[row.slot].index;
    if (index >= 0) enableArray(index, row.components, row.type, row.normalized, stride, offsetBy(base, offset));
    // Advances even when the shader lacks the attribute, since its bytes are still in the vertex:
    // an unread 12-byte field at offset 12 still puts the next one at 24.
    offset += row.bytes;
  }
}

// Here the declaration gives an offset per slot, so nothing is added up and fields may lie in any
// order.
void _sRender::setVertexAttr(const _sVertexDeclaration* declaration, const _sVertexAttribute* attribute,
                             const void* base) {
  bk_index_mask = 0;
  if (declaration == nullptr || attribute == nullptr) return;
  const _sVertexDeclaration::Attribute* described = declaration->getDeclArray();
  for (u32 slot = 0; slot < _sVertexAttribute::kSlotCount; ++slot) {
    const s32 index = attribute->attr[slot].index;
    const _sVertexDeclaration::Attribute& d = described[slot];
    // An empty slot has no offset to point at.
    if (index < 0 || d.offset < 0) continue;
    enableArray(index, d.componentNum, d.type, d.normalized != 0 ? GL_TRUE : GL_FALSE, declaration->getStrideSize(),
                offsetBy(base, static_cast<u32>(d.offset)));
  }
}

void _sRender::unsetVertexAttr() {
  for (u32 i = 0; i < kMaskBits; ++i) {
    if ((bk_index_mask & (1u << i)) != 0) g_gl.glDisableVertexAttribArrayARB(i);
  }
  bk_index_mask = 0;
}

void _sRender::setSetVertexElementCallBack(VertexElementCallBack proc, void* data) {
  pSetVertexElementCallbackProc = proc;
  pSetVertexElementCallbackData = data;
}

// A result of 1 means the shader was handed to the manager; it says nothing of how loading went.
// The second parameter is ignored.
u32 _sRender::loadShader(const _sShader* shader, u32) {
  if (shader == nullptr || _sScene::pShaderManager == nullptr) return 0;
  _sScene::pShaderManager->loadShader(shader);
  return 1;
}

u32 _sRender::loadShader(u32 desc, u32) {
  if (_sScene::pShaderManager == nullptr) return 0;
  return loadShader(_sScene::pShaderManager->getShaderByDesc(desc));
}

void _sRender::drawVerticesUP(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, u32 formatBits) {
  PolyVertexKind kind;
  // A format that matches no known vertex kind draws nothing.
  if (polyVertexKindOf(formatBits, &kind)) drawPolyVertices(type, count, vertices, kind);
}

void _sRender::drawPolyVertices(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, PolyVertexKind kind) {
  if (vertices == nullptr || count == 0 || type >= std::size(g_PrimitiveTypeList)) return;
  const PolyVertexLayout& layout = polyVertexLayout(kind);
  const _sVertexAttribute* attribute = _sShaderManager::getVertexAttr();
  auto indexOf = [attribute](u32 slot) { return attribute != nullptr ? attribute->attr[slot].index : -1; };
  // Generic attribute 0 is the one that emits a vertex; a program that lacks
  // a position (or no program at all) still gets one there.
  const s32 position = indexOf(_sVertexAttribute::kPosition) >= 0 ? indexOf(_sVertexAttribute::kPosition) : 0;
  // Needs both sides: -1 results when either the vertices carry no colour or the program has no
  // use for it, and the loop then skips it. The uv sets follow the same rule.
  const s32 color = layout.color >= 0 ? indexOf(_sVertexAttribute::kColor) : -1;
  s32 uv[2];
  for (u32 i = 0; i < 2; ++i) uv[i] = layout.uv[i] >= 0 ? indexOf(layout.uvSlot[i]) : -1;

  g_gl.glBegin(g_PrimitiveTypeList[type]);
  const auto* at = static_cast<const u8*>(vertices);
  for (u32 v = 0; v < count; ++v, at += layout.size) {
    if (color >= 0) {
      const auto c = read<_sPolyColor>(at + layout.color);
      g_gl.glVertexAttrib4fARB(static_cast<GLuint>(color), unit(c.r), unit(c.g), unit(c.b), unit(c.a));
    }
    for (u32 i = 0; i < 2; ++i) {
      if (uv[i] < 0) continue;
      g_gl.glVertexAttrib2fARB(static_cast<GLuint>(uv[i]), read<f32>(at + layout.uv[i]),
                               read<f32>(at + layout.uv[i] + 4));
    }
    // Comes last because emitting a vertex takes the current values of the other attributes; sent
    // earlier, it would pair with the previous vertex's colour and uv. The position fills the
    // first 12 bytes of a vertex.
    g_gl.glVertexAttrib3fARB(static_cast<GLuint>(position), read<f32>(at), read<f32>(at + 4), read<f32>(at + 8));
  }
  g_gl.glEnd();
}

// Null without a shader manager, in which case the setters below do nothing.
_sShaderConstant* _sRender::getShaderConstant() {
  return _sScene::pShaderManager != nullptr ? _sScene::pShaderManager->getShaderConstant() : nullptr;
}

void _sRender::setMaterialColor(const _sSerial::_sVector4d& color) {
  if (_sShaderConstant* c = getShaderConstant()) {
    c->constantColor = color;
    // Alpha is kept twice, in constantColor and as opacity, so both have to change together.
    c->opacity = color.w;
  }
}

void _sRender::setScreenOffset(const _sSerial::_sVector2d& offset) {
  if (_sShaderConstant* c = getShaderConstant()) c->screenOffset = offset;
}

// Expects the GL type, as getNativePrimitiveType returns it, not the engine's. Seven vertices make
// 2 triangles as a list and 5 as a strip; quads, quad strips and line loops count as 0.
u32 _sRender::getPrimCount(u32 count, u32 nativeType) {
  switch (nativeType) {
    case GL_POINTS: return count;
    case GL_LINES: return count / 2;
    case GL_LINE_STRIP: return count >= 1 ? count - 1 : 0;
    case GL_TRIANGLES: return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return count >= 2 ? count - 2 : 0;
    default: return 0;
  }
}

// Gives the smallest power of two that holds size, kept between 2 and 8192: 1000 gives 1024, 0
// gives 2 and 10000 gives 8192.
u32 _sRender::getDepthTexSize(u32 size) {
  u32 side = 2;
  while (side < size && side < 8192) side *= 2;
  return side;
}

}  // namespace ov
