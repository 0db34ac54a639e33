// Reading a run of vertices from a stream: the mesh-load hot path.
//
// restoreVerticesPlain reads each vertex through its stream operator, member
// by member. restoreVertices gives exactly the same result (every byte of
// the vertices, and the operator's short-read flag) but, for a little-endian
// operator reading a memory stream on this little-endian machine, where the
// stream image of a vertex is its memory image, copies every vertex that the
// stream holds whole in one block; only the vertices after them (the one the
// data ends in, and those the data no longer reaches) take the plain path.
//
// Both return true when every byte was there and the operator holds no error.
#pragma once

#include <bit>
#include <typeinfo>

#include "base/reflection/MemoryStream.h"
#include "engine/math/Vertex.h"

namespace ov {

namespace _sSerial {

template <VertexStruct V>
bool restoreVerticesPlain(palvoren::PrimitiveOperator& op, V* first, u32 count) {
  for (u32 i = 0; i < count; ++i) op >> first[i];
  return op.getError() == 0 && !op.hasShortRead();
}

template <VertexStruct V>
bool restoreVertices(palvoren::PrimitiveOperator& op, V* first, u32 count) {
  if constexpr (std::endian::native == std::endian::little) {
    palvoren::Stream* stream = op.getStream();
    // Exact types only: a derived operator or stream may transform the bytes.
    if (typeid(op) == typeid(palvoren::PrimitiveOperatorLE) && stream != nullptr &&
        typeid(*stream) == typeid(palvoren::MemoryStream)) {
      const u32 held = static_cast<palvoren::MemoryStream*>(stream)->getRemaining() / sizeof(V);
      const u32 whole = held < count ? held : count;
      const u32 bytes = whole * static_cast<u32>(sizeof(V));
      // A byte fetched by peek comes first: the stream then holds one more.
      const u32 got = stream->read(reinterpret_cast<unsigned char*>(first), bytes);
      if (got == bytes) {
        first += whole;
        count -= whole;
      }
    }
  }
  return restoreVerticesPlain(op, first, count);
}

}  // namespace _sSerial

}  // namespace ov
