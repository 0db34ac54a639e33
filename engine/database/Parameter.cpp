#include "engine/database/Parameter.h"

namespace ov {

namespace _sSerial {

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const _sParameter& p) {
  // Through a fresh string: a name holding nothing is written as the empty
  // name, and the count always ends at the text's first NUL.
  const palvoren::String name(p.getName());
  op << name;
  return op << p.getValue();
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sParameter& p) {
  palvoren::String name;
  _sVariant value;
  op >> name;
  op >> value;
  p.setName(name.c_str());
  p.setValue(value);
  return op;
}

}  // namespace _sSerial

}  // namespace ov
