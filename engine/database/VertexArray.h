// Vertex-array records: one record class per vertex format, 78 in all, each
// holding one value array "array" of the format's vertex structure. All of
// them derive from the abstract _sVertexArray, through which a geometry
// reaches the vertices of any format as one contiguous block.
//
// The classes, their registrars, field classes, element type names and the
// vertex descriptor of each format are generated from the one list of vertex
// formats (SSERIAL_VERTEX_FORMATS, engine/math/Vertex.h).
//
// Ownership: a record owns its vertex block (vud::Platform::raw_malloc). A
// block exists only while the count is above 0 and then holds exactly count
// times the element size. A resize drops the old contents. A resize whose
// byte size cannot be held leaves count 0 and no block, which fails a file
// load (the reader checks the count it asked for).
//
// Thread rules: a record belongs to whoever holds it; no locking.
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/ReflectionKit.h"
#include "base/reflection/Vector.h"
#include "engine/math/Vertex.h"
#include "engine/serial/Lib_sSerial.h"

namespace ov {

namespace _sSerial {

// The vertex descriptor bits of a geometry, one per component of a vertex.
enum VertexDescBit : u32 {
  kDescPosition = 0x1,
  kDescNormal = 0x2,
  kDescTangent = 0x4,
  kDescColor = 0x8,
  kDescTexCoord0 = 0x20,
  kDescTexCoord1 = 0x40,
  kDescTexCoord2 = 0x80,
  kDescTexCoord3 = 0x100,
  kDescBlend0 = 0x200 | 0x400,  // a blend word needs both bits
  kDescBlend1 = 0x800 | 0x1000,
  kDescShortNormal = 0x2000,
  kDescShortTangent = 0x4000,
};

// The descriptor that lays a vertex out as a format with these components.
constexpr u32 vertexDescOf(const VertexComponents& c) {
  u32 desc = kDescPosition;
  if (c.normal == VertexNormal::Float) desc |= kDescNormal | (c.tangent ? kDescTangent : 0u);
  if (c.normal == VertexNormal::Short) desc |= kDescShortNormal | (c.tangent ? kDescShortTangent : 0u);
  if (c.color) desc |= kDescColor;
  if (c.texSets >= 1) desc |= kDescTexCoord0;
  if (c.texSets >= 2) desc |= kDescTexCoord1;
  if (c.blendWords >= 1) desc |= kDescBlend0;
  if (c.blendWords >= 2) desc |= kDescBlend1;
  return desc;
}

// Abstract: its class object makes no records and reports isConcrete 0.
class _sVertexArray : public palvoren::Object {
  PALVOREN_CLASS(_sVertexArray, palvoren::Object)
 public:
  // The first vertex of the block, null when the record holds none.
  virtual void* getBuffer() = 0;
  // Resizes the block to n vertices; the old contents are dropped. A count
  // whose byte size cannot be held (or that the allocator refuses) leaves
  // count 0 and no block.
  virtual void setVertexNumber(vud::ULong n) = 0;
  virtual vud::ULong getVertexNumber() const = 0;
  // Bytes of one vertex.
  virtual u32 getStrideSize() const = 0;
};

// The one body of the 78 format records.
template <typename V>
class VertexArrayOf : public _sVertexArray {
 public:
  using Vertex = V;
  static constexpr u32 kStrideSize = sizeof(V);
  static constexpr u32 kVertexDesc = vertexDescOf(V::kComponents);

  void* getBuffer() override { return array.data(); }
  void setVertexNumber(vud::ULong n) override {
    // The serialized count is 32-bit signed: anything larger is refused.
    array.setSize(n <= 0x7FFFFFFFu ? static_cast<s32>(n) : 0);
  }
  vud::ULong getVertexNumber() const override { return static_cast<vud::ULong>(array.getSize()); }
  u32 getStrideSize() const override { return kStrideSize; }

  palvoren::Vector<V> array;
};

#define SSERIAL_VERTEX_ARRAY_CLASS(code, ...)                     \
  class _sVertexArray##code : public VertexArrayOf<_sVertex##code> { \
    PALVOREN_CLASS(_sVertexArray##code, _sVertexArray)            \
  };
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_ARRAY_CLASS)
#undef SSERIAL_VERTEX_ARRAY_CLASS

// The class object of each format, in list order (null before start-up).
palvoren::ClassObject* vertexArrayClass(int format);

}  // namespace _sSerial

}  // namespace ov
