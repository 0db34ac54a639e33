// acpCameraShadow: slot 6 of the camera manager, the camera the shadow map
// is drawn through (layers 11 and 9). Every frame it takes the view of the
// camera the game requested and fits a projection of the main light's
// shadow to it and to a fixed region around the camera (800 wide, 450 high,
// from 200 behind to 500 ahead, in view axes): orthographic while the light
// runs within about 20 degrees of the view axis (|cos| >= 0.94; the shadow
// bias select clear), else a trapezoidal shadow map (select set). The shader
// frame receives the select and the texture matrix B x S x V from world
// space into the map's [0, 1] texture space (S the fit, V the view, B the
// bias that also moves by half a texel of the 1024-texel map).
//
// A fit whose matrix is not finite (a degenerate view or light) is not
// used: the projection and the texture matrix stay those of the last good
// frame, said once on the console until a fit succeeds again. Without a
// camera manager, a light manager or its main light the camera keeps its
// projection.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowGeometry.h"

class acpCameraShadow : public acpCamera {
 public:
  static constexpr f32 kNear = 0.1f;
  static constexpr f32 kFar = 750.0f;
  // The fit is orthographic from this |cos| between view axis and light on.
  static constexpr f32 kOrthoCos = 0.94f;
  // Shadow clip space to texture space.
  static const ov::_sSerial::_sMatrix44 s_mtxBias;

  acpCameraShadow();
  ~acpCameraShadow() override;
  acpCameraShadow(const acpCameraShadow&) = delete;
  acpCameraShadow& operator=(const acpCameraShadow&) = delete;

  // At the origin looking down -z; active (so it runs after every manager
  // init); the requested camera's perspective, view and projection.
  void init() override;
  void exec() override;

  vrbBoxList* m_pBoxList = nullptr;  // owned; empty between frames

 private:
  bool m_bSaidDegenerate = false;
};
