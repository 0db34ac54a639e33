// _sVariant: one typed user value of a scene database: a 32-bit float, a
// 32-bit signed integer or a colour, with the type code that says which is
// meant. Nothing checks the type code: any number is stored and streamed
// unchanged, and every getter returns its stored value whatever the code.
//
// The typed constructors and setters keep the two values the code does not
// select at zero; setVariantType and the setInternalValue* setters change one
// member only.
//
// Stream layout (28 bytes, each scalar in the operator's byte order): type
// code (u32), integer (s32), float (f32), colour x, y, z, w (four f32). The
// integer comes before the float, the reverse of their order in memory.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/ValueStream.h"
#include "engine/math/Vector.h"

namespace ov {

namespace _sSerial {

class _sVariant {
 public:
  enum TYPE : u32 {
    TYPE_F32 = 0,
    TYPE_S32 = 1,
    TYPE_COLOR = 2,
  };

  // Type code 1 (integer), every value zero.
  _sVariant() = default;
  _sVariant(float value) : ulType(TYPE_F32), fValue(value) {}  // NOLINT: implicit, as a value
  _sVariant(vud::Long value) : ulType(TYPE_S32), slValue(value) {}  // NOLINT
  _sVariant(const _sVector4d& value) : ulType(TYPE_COLOR), vColor(value) {}  // NOLINT
  // A plain int would silently pick the float form; say which is meant.
  _sVariant(int) = delete;

  bool operator==(const _sVariant&) const = default;

  // Zeroes the three values; the type code stays.
  void clear();
  void setF32(float value);
  void setS32(vud::Long value);
  void setColor(const _sVector4d& value);

  void setVariantType(vud::ULong type) { ulType = type; }
  vud::ULong getVariantType() const { return ulType; }

  float getF32() const { return fValue; }
  vud::Long getS32() const { return slValue; }
  const _sVector4d& getColor() const { return vColor; }
  float getInternalValueF32() const { return fValue; }
  vud::Long getInternalValueS32() const { return slValue; }
  _sVector4d getInternalValueColor() const { return vColor; }
  void setInternalValueF32(float value) { fValue = value; }
  void setInternalValueS32(vud::Long value) { slValue = value; }
  void setInternalValueColor(const _sVector4d& value) { vColor = value; }

 private:
  friend struct StreamMembers<_sVariant>;

  u32 ulType = TYPE_S32;
  f32 fValue = 0.0f;
  s32 slValue = 0;
  _sVector4d vColor = _sVector4d::zero;
};

// The stream order: type code, integer, float, colour.
SSERIAL_STREAM_MEMBERS(_sVariant, &V::ulType, &V::slValue, &V::fValue, &V::vColor);

// Reading fills a temporary and replaces all four members at once, so a
// variant is never left half old and half new.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sVariant& v);

}  // namespace _sSerial

}  // namespace ov

SSERIAL_FIELD_TYPE(_sVariant)
