/*
 * Ties the camera record's members to their names, type names and starting values for the
 * reflection library, and defines the two start-up registrars.
 */
#include "layout/Vud/FenwirthCameraResource.h"

namespace fenwirth_vud {

using ov::_sSerial::_sVector3d;

// The rows set the order of the fields in files, which differs from the order of declaration in
// the class; moving a row changes the file layout. The type names are plain strings, so the
// compiler does not check them against the members.
PALVOREN_DEFINE_CLASS_MEMBERS(FenwirthCameraResource, "fenwirth_vud::FenwirthCameraResource", Libfenwirth_vud,
                              PALVOREN_VALUE(_cameraID, "palvoren::u8", 1, 0),
                              PALVOREN_VALUE(_position, "_sVector3d", 1, _sVector3d::zero),
                              PALVOREN_VALUE(_target, "_sVector3d", 1, _sVector3d::zero),
                              PALVOREN_VALUE(_upVector, "_sVector3d", 1, _sVector3d::zero),
                              PALVOREN_VALUE(_fFovY, "f32", 1, 0.0f),
                              PALVOREN_VALUE(_fAspect, "f32", 1, 0.0f),
                              PALVOREN_VALUE(_fNear, "f32", 1, 1.0f),
                              PALVOREN_VALUE(_fFar, "f32", 1, 1000.0f),
                              PALVOREN_VALUE(_width, "u32", 1, 0u),
                              PALVOREN_VALUE(_height, "u32", 1, 0u),
                              PALVOREN_VALUE(_bPerspective, "bool", 1, true))

// Constructed in this order at start-up; either order registers the same
// library and class.
Libfenwirth_vudRegister __gLibfenwirth_vudRegister;
FenwirthCameraResourceRegister __gFenwirthCameraResourceRegister;

}  // namespace fenwirth_vud
