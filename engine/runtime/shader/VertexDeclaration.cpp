/*
 * Translates a list of vertex elements into one GL attribute format per input slot. The base
 * object keeps the pointer to the element array and counts its entries; the declaration walks that
 * array, picks a slot by usage code and a format by type code from two constant tables, and
 * records both. The array must outlive the base, which does not copy it.
 */
#include "engine/runtime/shader/VertexDeclaration.h"

#include <iterator>

#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov {

namespace {

// Usage code -> the slots its elements fill, in list order. Codes missing
// here have no slot.
struct UsageSlots {
  u32 usage;
  // Number of leading entries of slots that are valid; the rest are zero filler.
  u8 count;
  u8 slots[4];
};
// usage | slots
constexpr UsageSlots kUsageSlots[] = {
    {0, 1, {_sVertexAttribute::kPosition}},
    {1, 2, {_sVertexAttribute::kWeight0, _sVertexAttribute::kWeight1}},
    {3, 1, {_sVertexAttribute::kNormal}},
    {5, 4, {_sVertexAttribute::kTexCoord0, _sVertexAttribute::kTexCoord1, _sVertexAttribute::kTexCoord2,
            _sVertexAttribute::kTexCoord3}},
    {6, 1, {_sVertexAttribute::kTangent}},
    {7, 1, {_sVertexAttribute::kBinormal}},
    {10, 1, {_sVertexAttribute::kColor}},
};

// Type code -> components, GL type, normalized. A zero count marks a code
// that sets only the offset.
struct TypeFormat {
  u8 count;
  u32 glType;
  u8 normalized;
};
constexpr GLenum kHalf = 0x140B;
// type:                 0 .. 16
constexpr TypeFormat kTypeFormats[] = {
    {1, GL_FLOAT, 0}, {2, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, {4, GL_FLOAT, 0},
    {4, GL_UNSIGNED_BYTE, 1}, {4, GL_UNSIGNED_BYTE, 0}, {2, GL_SHORT, 0}, {4, GL_SHORT, 0},
    {4, GL_UNSIGNED_BYTE, 1}, {2, GL_SHORT, 1}, {2, GL_SHORT, 1}, {2, GL_UNSIGNED_SHORT, 1},
    {4, GL_UNSIGNED_SHORT, 1}, {0, 0, 0}, {0, 0, 0}, {2, kHalf, 0}, {4, kHalf, 0},
};
// The type code is the row index, so a row added or dropped in the middle would shift the formats
// of all codes after it.
static_assert(std::size(kTypeFormats) == 17);

}  // namespace

_sVertexDeclarationBase::_sVertexDeclarationBase() { copyShaderName(m_name, kNameSize, "UNNAME"); }

_sVertexDeclarationBase::_sVertexDeclarationBase(const char* name, const OVVERTEXDECL* elements, u32 stride)
    : m_elements(elements), m_stride(stride) {
  copyShaderName(m_name, kNameSize, name);
  if (elements != nullptr) {
    // The list must end with an element whose offset is the end marker, or the scan runs past the
    // array. The marker itself is not counted.
    while (elements[m_elementNum].offset != kVertexDeclarationEnd) {
      ++m_elementNum;
    }
  }
}

_sVertexDeclaration::_sVertexDeclaration() {
  copyShaderName(m_name, kNameSize, "UNNAME");
  for (Attribute& a : m_attribute) a = {-1, 0, 0, 0};
}

_sVertexDeclaration::_sVertexDeclaration(const _sVertexDeclarationBase* base) : _sVertexDeclaration() {
  m_base = base;
  if (base == nullptr) {
    return;
  }
  copyShaderName(m_name, kNameSize, base->getName());
  const OVVERTEXDECL* elements = base->getDeclArray();
  // Counts the elements placed so far per usage row, so repeats take successive slots: the third
  // element of usage 5 lands in kTexCoord2, and a fifth is refused.
  u8 used[std::size(kUsageSlots)] = {};
  for (u32 i = 0; elements != nullptr && i < base->getElementNum(); ++i) {
    const OVVERTEXDECL& e = elements[i];
    u32 row = 0;
    while (row < std::size(kUsageSlots) && kUsageSlots[row].usage != e.usage) ++row;
    // The row check must come first, as an unknown usage leaves row one past the end of both
    // arrays.
    if (row == std::size(kUsageSlots) || used[row] == kUsageSlots[row].count) {
      _sDebug::putConsole("[_sVertexDeclaration] err: %s: element %u (usage %u) has no input slot; refused.",
                          m_name, i, e.usage);
      continue;
    }
    Attribute& a = m_attribute[kUsageSlots[row].slots[used[row]++]];
    a.offset = static_cast<s32>(e.offset);
    // Types 13, 14 and anything above 16 keep the default format with just the offset set. Type 4
    // gives four normalized unsigned bytes.
    if (e.type < std::size(kTypeFormats) && kTypeFormats[e.type].count != 0) {
      a.componentNum = kTypeFormats[e.type].count;
      a.type = kTypeFormats[e.type].glType;
      a.normalized = kTypeFormats[e.type].normalized;
    }
  }
}

}  // namespace ov
