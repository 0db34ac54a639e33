// acpLightManager: the game's lights. Four directional engine lights (kind 1)
// in engine light slots 1 (the main light) and 2 to 4 (the sub lights, the
// first of them the camera light).
//
// Stand-in: what it leaves out. init sets the default lights only (the main
// light enabled, white, shining straight down from (0, 1000, 0); the sub
// lights disabled); exec does nothing: no sun from the light scattering, no
// camera light, no light-parameter table, stage defaults or water presets.
//
// Ownership: the four lights belong to the manager. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Light.h"

class acpLightManager {
 public:
  static constexpr int kSubLights = 3;

  // Creates the four lights and registers them as kind 1 in slots 1 to 4.
  acpLightManager();
  // Takes the lights out of the engine's tables and deletes them.
  ~acpLightManager();
  acpLightManager(const acpLightManager&) = delete;
  acpLightManager& operator=(const acpLightManager&) = delete;

  // North angle 0, then the default lights.
  void init();
  void exec() {}
  // Main light on, every colour record white, sun flag off; every light at
  // (0, 1000, 0) looking down with the record colours.
  void setDefaultLight();

  ov::_sLight* m_pMainLight = nullptr;
  ov::_sLight* m_pSubLight[kSubLights] = {};
  // Main diffuse, ambient, specular; sub diffuse, ambient, specular.
  ov::_sSerial::_sVector4d m_color[6] = {};
  bool m_bSun = false;
  f32 m_fSunAzimuth = 0;
  f32 m_fSunElevation = 0;
  f32 m_fNorthAngle = 0;  // radians
};
