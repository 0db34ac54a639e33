// The camera records of layout resource files (".fnr"): one reflected object
// of class "fenwirth_vud::FenwirthCameraResource" per camera made with the
// layout tool, in the reflection library "fenwirth_vud" (version 1002; files
// of versions 1000 to 1002 are read). The layout data instance turns each
// into a QvCamera (layout/render/QvCamera.h).
//
// The fields are written to files in registration order, which puts _width
// and _height before _bPerspective. Field classes are the kit's, named
// "fenwirth_vud::<member>Field". The library and the class register
// themselves at start-up (two registrars) or on first use.
//
// Objects are reference counted (palvoren::Object). Registration runs on the
// main thread at start-up.
#pragma once

#include "base/reflection/ReflectionKit.h"
#include "engine/math/ValueStream.h"

namespace fenwirth_vud {

class Libfenwirth_vud : public palvoren::LibraryOf<Libfenwirth_vud> {
 public:
  static constexpr int kVersion = 1002;
  const char* getLibraryName() const override { return "fenwirth_vud"; }
  int getVersion() const override { return kVersion; }
  bool testVersion(int version) const override { return isVersionWithin(version, 1000, kVersion); }
};

class FenwirthCameraResource : public palvoren::Object {
  PALVOREN_CLASS(FenwirthCameraResource, palvoren::Object)
 public:
  u8 _cameraID;                            // layout camera id, 0 to 47
  ov::_sSerial::_sVector3d _position;      // eye
  ov::_sSerial::_sVector3d _target;        // look-at point
  ov::_sSerial::_sVector3d _upVector;      // zero stands for +Y
  float _fFovY;                            // vertical field of view, degrees
  float _fAspect;                          // as the tool stored it; not read
  float _fNear;
  float _fFar;
  bool _bPerspective;                      // false: orthographic
  u32 _width;                              // reference window size, pixels
  u32 _height;
};

using FenwirthCameraResourceClass = palvoren::TypedClassObject;
using Libfenwirth_vudRegister = palvoren::LibraryRegister<Libfenwirth_vud>;
using FenwirthCameraResourceRegister = palvoren::ClassRegister<FenwirthCameraResource>;
extern Libfenwirth_vudRegister __gLibfenwirth_vudRegister;
extern FenwirthCameraResourceRegister __gFenwirthCameraResourceRegister;

}  // namespace fenwirth_vud
