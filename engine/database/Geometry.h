// _sGeometry: the vertex data of a mesh. One vertex-array record holds the
// vertices in one of the 78 formats; `vertexDesc` tells the renderer how a
// vertex is laid out; once set up, one GL vertex buffer holds the same bytes.
//
// Fields, in file order (all optional, 0 after creation), followed in files
// by the named base's:
//   vertexDesc    u32  layout bits (VertexDescBit, VertexArray.h)
//   vertexNumber  u32  vertices
//   vertexSize    u32  bytes of vertex data, vertexNumber x strideSize
//   strideSize    u32  bytes from one vertex to the next
//   vertexArray   strong link to a _sVertexArray of any format
//   flag          u8   kNoVertexBuffer: no buffer is made
//
// GL calls go through the engine's table and run on the main thread, which
// holds the context. The buffer is deleted by terminate(), never by the
// destructor.
#pragma once

#include "engine/database/Resource.h"
#include "engine/database/VertexArray.h"

namespace ov {

class _sVertexDeclaration;

namespace _sSerial {

class _sGeometry : public _sResource {
  PALVOREN_CLASS(_sGeometry, _sResource)
 public:
  static constexpr u8 kNoVertexBuffer = 4;

  void postCreate() override;

  // Makes the vertex buffer from the vertex array (usage static draw). True
  // at once with kNoVertexBuffer set. False, with a console message and no
  // buffer, when no vertex array is linked or it holds fewer than
  // `vertexSize` bytes. A buffer made earlier is deleted first.
  bool initialize();
  // Makes a geometry from caller data without a vertex array: stores the
  // counts and descriptor, then a buffer of vertexNumber x strideSize bytes
  // from `data` (usage dynamic draw). Returns 1. Ignores `flag`.
  int initialize(const void* data, u32 vertexNumber, u32 strideSize, u32 desc);
  // Deletes the buffer when there is one.
  void terminate();
  // Releases the vertex array's block (the link and the buffer stay).
  void deleteVertexArray();

  // The GL buffer name, 0 when there is none.
  u32 getVertexBufferObjectID() const { return uiVertexBufferObject; }
  const _sVertexDeclaration* getVertexDeclaration() const { return pVertexDeclaration; }
  // Drawing code that lays the vertices out by a declaration attaches it
  // here (not owned; null detaches).
  void setVertexDeclaration(_sVertexDeclaration* declaration) { pVertexDeclaration = declaration; }

  u32 vertexDesc;
  u32 vertexNumber;
  u32 vertexSize;
  u32 strideSize;
  u8 flag;
  _sVertexArray* vertexArray;

 private:
  // Not serialized; the record itself never sets it (the renderer reads the
  // layout from it when set, from vertexDesc otherwise).
  _sVertexDeclaration* pVertexDeclaration = nullptr;
  u32 uiVertexBufferObject = 0;

  void upload(const void* data, u32 usage);
};

}  // namespace _sSerial

}  // namespace ov
