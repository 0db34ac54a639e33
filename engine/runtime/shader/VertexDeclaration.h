// Vertex declarations: a vertex layout as a list of elements
// (_sVertexDeclarationBase), and its GL form (_sVertexDeclaration): one
// attribute description per input slot, in the slot order of
// _sVertexAttribute, so that drawing code can pair a declaration with a
// vertex program.
//
// The element list belongs to the caller and must outlive the declarations
// built from it. An element whose usage has no input slot (also a third blend
// weight or a fifth texture coordinate set) is refused with a console report;
// the other elements are used.
//
// No GL calls; any thread.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/shader/Shader.h"

namespace ov {

// One element: offset 0xFFFFFFFF ends a list.
struct OVVERTEXDECL {
  u32 offset;    // bytes from the start of a vertex
  u32 type;      // component format code
  u32 reserved;  // not read
  u32 usage;     // input kind code
};
static_assert(sizeof(OVVERTEXDECL) == 16);

inline constexpr u32 kVertexDeclarationEnd = 0xFFFFFFFFu;

class _sVertexDeclarationBase {
 public:
  static constexpr u32 kNameSize = 256;

  // Name "UNNAME", no elements.
  _sVertexDeclarationBase();
  // Keeps the list (not copied) and counts its elements up to the end marker.
  _sVertexDeclarationBase(const char* name, const OVVERTEXDECL* elements, u32 stride);

  const char* getName() const { return m_name; }
  const OVVERTEXDECL* getDeclArray() const { return m_elements; }
  u32 getStrideSize() const { return m_stride; }
  u32 getElementNum() const { return m_elementNum; }
  // Forgets the list; the count and stride stay.
  void destroy() { m_elements = nullptr; }

 private:
  char m_name[kNameSize];
  const OVVERTEXDECL* m_elements = nullptr;
  u32 m_stride = 0;
  u32 m_elementNum = 0;
};

class _sVertexDeclaration {
 public:
  static constexpr u32 kNameSize = 256;
  static constexpr u32 kRecords = 16;

  struct Attribute {
    s32 offset;        // -1: the slot is empty
    s32 componentNum;
    u32 type;          // GL component type
    u8 normalized;
  };

  // Name "UNNAME", no base, every record empty.
  _sVertexDeclaration();
  // The records of the base's elements; the name is the base's.
  explicit _sVertexDeclaration(const _sVertexDeclarationBase* base);

  const char* getName() const { return m_name; }
  const Attribute* getDeclArray() const { return m_attribute; }
  u32 getStrideSize() const { return m_base != nullptr ? m_base->getStrideSize() : 0; }
  u32 getElementNum() const { return m_base != nullptr ? m_base->getElementNum() : 0; }
  void destroy() {}

 private:
  char m_name[kNameSize];
  Attribute m_attribute[kRecords];
  const _sVertexDeclarationBase* m_base = nullptr;
};

}  // namespace ov
