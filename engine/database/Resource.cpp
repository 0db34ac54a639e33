/*
 * Registers the two name strings that derived records inherit, both optional and empty by default.
 */
#include "engine/database/Resource.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sResource, "_sSerial::_sResource", Lib_sSerial,
                      PALVOREN_VALUE(name, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(fullName, "palvoren::String", 0, ""))

}  // namespace _sSerial

}  // namespace ov
