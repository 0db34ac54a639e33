/*
 * Registers the seven u32 fields of a draw-call record with the reflection system, each defaulting
 * to 0; the table order is the file order, so moving an entry changes the stored layout.
 */
#include "engine/database/PrimitiveList.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sPrimitiveList, "_sSerial::_sPrimitiveList", Lib_sSerial,
                      PALVOREN_VALUE(primitiveType, "u32", 0, 0u),
                      PALVOREN_VALUE(primitiveNumber, "u32", 0, 0u),
                      PALVOREN_VALUE(indexStart, "u32", 0, 0u),
                      PALVOREN_VALUE(indexNumber, "u32", 0, 0u),
                      PALVOREN_VALUE(startNumber, "u32", 0, 0u),
                      PALVOREN_VALUE(endNumber, "u32", 0, 0u),
                      PALVOREN_VALUE(vertexNumber, "u32", 0, 0u))

}  // namespace _sSerial

}  // namespace ov
