/*
 * Registers the shape record: two required weak links, so a shape holds no reference to either.
 */
#include "engine/database/Shape.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sShape, "_sSerial::_sShape", Lib_sSerial,
                      PALVOREN_LINK(state, palvoren::WEAK, 1),
                      PALVOREN_LINK(displayList, palvoren::WEAK, 1))

}  // namespace _sSerial

}  // namespace ov
