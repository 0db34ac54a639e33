/*
 * Gives a variant a new type by zeroing all three values before storing one, so that the defaulted
 * operator==, which compares every member, does not see leftovers of the earlier type.
 */
#include "engine/database/Variant.h"

namespace ov {

namespace _sSerial {

void _sVariant::clear() {
  fValue = 0.0f;
  slValue = 0;
  vColor = _sVector4d::zero;
}

void _sVariant::setF32(float value) {
  clear();
  ulType = TYPE_F32;
  fValue = value;
}

void _sVariant::setS32(vud::Long value) {
  clear();
  ulType = TYPE_S32;
  slValue = value;
}

void _sVariant::setColor(const _sVector4d& value) {
  clear();
  ulType = TYPE_COLOR;
  vColor = value;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sVariant& v) {
  _sVariant read;
  stream_detail::transfer<stream_detail::Read>(op, read);
  v = read;
  return op;
}

}  // namespace _sSerial

}  // namespace ov
