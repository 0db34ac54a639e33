/*
 * Describes the bone class to the reflection system: its registered name, its library, and for its
 * stored fields a kind, type name and creation value.
 */
#include "engine/database/Bone.h"

#include "engine/database/ShapeHeader.h"

namespace ov {

namespace _sSerial {

// The entries stand in file order, not in the member order of the class: shapeHeader is stored
// first although parentName is declared first. Moving an entry therefore changes the stored
// layout. The value of scale has its own parentheses because the preprocessor would otherwise
// split it at the commas inside the braces.
PALVOREN_DEFINE_CLASS(_sBone, "_sSerial::_sBone", Lib_sSerial,
                      PALVOREN_LINK(shapeHeader, palvoren::WEAK, 1),
                      PALVOREN_VALUE(parentName, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(vertexBlendTarget, "bool", 0, false),
                      PALVOREN_VALUE(mtxLocal, "_sMatrix34", 0, _sMatrix34::unit),
                      PALVOREN_VALUE(mtxDefault, "_sMatrix34", 0, _sMatrix34::unit),
                      PALVOREN_VALUE(parentIndex, "s32", 0, vud::Long(0)),
                      PALVOREN_VALUE(blendIndex, "s32", 0, vud::Long(0)),
                      PALVOREN_VALUE(shapeHeaderIndex, "s32", 0, vud::Long(0)),
                      PALVOREN_VALUE(isInstance, "bool", 0, false),
                      PALVOREN_LINK(parent, palvoren::WEAK, 0),
                      PALVOREN_LINK(child, palvoren::WEAK, 0),
                      PALVOREN_LINK(sibling, palvoren::WEAK, 0),
                      PALVOREN_ARRAY(userParameter, "_sParameter", 0),
                      PALVOREN_VALUE(scale, "_sVector3d", 0, (_sVector3d{1.0f, 1.0f, 1.0f})),
                      PALVOREN_VALUE(rotation, "_sVector3d", 0, _sVector3d::zero),
                      PALVOREN_VALUE(quaternion, "_sQuaternion", 0, _sQuaternion::unit),
                      PALVOREN_VALUE(translation, "_sVector3d", 0, _sVector3d::zero))

}  // namespace _sSerial

}  // namespace ov
