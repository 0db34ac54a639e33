/*
 * Fills one GL vertex buffer per geometry, either from the linked vertex array or from memory the
 * caller passes. Both forms of initialize end in upload, which copies vertexSize bytes, so that
 * field has to be right before the call. The first form checks it against the vertex array; the
 * second computes it from its arguments. terminate is shared by upload and outside callers, and a
 * non-zero buffer name is what tells it there is something to delete.
 */
#include "engine/database/Geometry.h"

#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sGeometry, "_sSerial::_sGeometry", Lib_sSerial,
                      PALVOREN_VALUE(vertexDesc, "u32", 0, 0u),
                      PALVOREN_VALUE(vertexNumber, "u32", 0, 0u),
                      PALVOREN_VALUE(vertexSize, "u32", 0, 0u),
                      PALVOREN_VALUE(strideSize, "u32", 0, 0u),
                      PALVOREN_LINK(vertexArray, palvoren::STRONG, 0),
                      PALVOREN_VALUE(flag, "palvoren::u8", 0, u8(0)))

void _sGeometry::postCreate() {
  _sResource::postCreate();
  // Has to be 0 before the first upload, because terminate would hand any other value to GL as a
  // buffer to delete.
  uiVertexBufferObject = 0;
  flag = 0;
  pVertexDeclaration = nullptr;
}

void _sGeometry::upload(const void* data, u32 usage) {
  // Without this, a second upload would overwrite the old buffer name and the old buffer could no
  // longer be deleted.
  terminate();
  g_gl.glGenBuffersARB(1, &uiVertexBufferObject);
  g_gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, uiVertexBufferObject);
  g_gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, vertexSize, data, usage);
  // Left bound, the buffer would make GL read later vertex pointers into client memory as offsets
  // into it.
  g_gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

bool _sGeometry::initialize() {
  if ((flag & kNoVertexBuffer) != 0) return true;
  // The file's counts are trusted only as far as the vertices really go: a
  // buffer is never filled from beyond the vertex block.
  if (vertexArray == nullptr) {
    _sDebug::putConsole("[_sGeometry] err: <%s> has no vertex array.", name.c_str());
    return false;
  }
  // Widened before multiplying, so large counts cannot wrap in 32 bits. 100 vertices of 32 bytes
  // hold 3200: a vertexSize of 3200 or less passes, 3201 is refused.
  const u64 held = static_cast<u64>(vertexArray->getVertexNumber()) * vertexArray->getStrideSize();
  if (held < vertexSize || (vertexSize != 0 && vertexArray->getBuffer() == nullptr)) {
    _sDebug::putConsole("[_sGeometry] err: <%s> has %llu bytes of vertices, not %u.", name.c_str(),
                        static_cast<unsigned long long>(held), vertexSize);
    return false;
  }
  upload(vertexArray->getBuffer(), GL_STATIC_DRAW_ARB);
  return true;
}

int _sGeometry::initialize(const void* data, u32 vertexNumber_, u32 strideSize_, u32 desc) {
  vertexNumber = vertexNumber_;
  strideSize = strideSize_;
  vertexDesc = desc;
  vertexSize = vertexNumber_ * strideSize_;
  upload(data, GL_DYNAMIC_DRAW_ARB);
  return 1;
}

void _sGeometry::terminate() {
  if (uiVertexBufferObject == 0) return;
  g_gl.glDeleteBuffersARB(1, &uiVertexBufferObject);
  uiVertexBufferObject = 0;
}

// Afterwards the array holds 0 bytes, so initialize() refuses to rebuild a buffer with a non-zero
// vertexSize from it.
void _sGeometry::deleteVertexArray() {
  if (vertexArray != nullptr) vertexArray->setVertexNumber(0);
}

}  // namespace _sSerial

}  // namespace ov
