// _sParameter: a named user parameter of a render state or a bone: a name, a
// _sVariant value and a user ID for the application.
//
// Stream layout: the name in the operator's string encoding (a 16-bit count N,
// then N bytes holding the text and its NUL), then the value's 28 bytes. The
// user ID is neither written nor read, so it does not survive a save and
// reload.
//
// Reading takes the name up to the first NUL of its stored bytes (bytes
// without a NUL are cut within their count and terminated); a stored count of
// 0 gives the empty name and a negative one is a read failure. Writing a name
// of 32767 bytes or more fails (the operator's error flag) rather than
// writing a count that reads back as something else.
#pragma once

#include "base/reflection/PrimitiveField.h"
#include "base/reflection/String.h"
#include "engine/database/Variant.h"

namespace ov {

namespace _sSerial {

class _sParameter {
 public:
  // The empty name, a default variant (integer 0) and user ID 0.
  _sParameter() = default;

  // Copies the text and its NUL; null gives the empty name.
  void setName(const char* name) { strName.set(name != nullptr ? name : ""); }
  // The name's text; null only for a name holding nothing at all.
  const char* getName() const { return strName.c_str(); }

  void setValue(const _sVariant& value) { vValue = value; }
  const _sVariant& getValue() const { return vValue; }

  void setUserID(vud::ULong id) { ulUserID = id; }
  vud::ULong getUserID() const { return ulUserID; }

 private:
  palvoren::String strName;
  _sVariant vValue;
  vud::ULong ulUserID = 0u;
};

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const _sParameter& p);
// Replaces the name and the value; the user ID keeps what it held.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sParameter& p);

}  // namespace _sSerial

}  // namespace ov

// Storage size 0: a parameter's stream length depends on its name, so files
// carry each one's size and a reader that lacks the field can skip it.
PALVOREN_VALUE_TYPE(::ov::_sSerial::_sParameter, "_sSerial::_sParameter", 0, ::ov::_sSerial::Lib_sSerial)
