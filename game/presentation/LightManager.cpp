#include "game/presentation/LightManager.h"

#include "engine/runtime/System.h"

using ov::_sLight;
using ov::_sSystem;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

namespace {

enum { kMainDiffuse, kMainAmbient, kMainSpecular, kSubDiffuse, kSubAmbient, kSubSpecular };

// A light at (0, 1000, 0) shining down, with the three colours.
void placeDefault(_sLight* light, const _sVector4d* colours) {
  light->vDiffuse = colours[0];
  light->vAmbient = colours[1];
  light->vSpecular = colours[2];
  light->vPosition = {0.0f, 1000.0f, 0.0f};
  light->vTarget = _sVector3d::zero;
  light->vDirection = _sVector3d::unitNY;
  light->setLookAt();
  const f32 height = _sSystem::ulWindowSizeY != 0 ? static_cast<f32>(_sSystem::ulWindowSizeY) : 1.0f;
  light->setPerspective(0.7853982f, static_cast<f32>(_sSystem::ulWindowSizeX) / height, 0.1f, 4000.0f);
}

}  // namespace

acpLightManager::acpLightManager() {
  m_pMainLight = new _sLight;
  m_pMainLight->initialize(1, 1);
  for (int i = 0; i < kSubLights; ++i) {
    m_pSubLight[i] = new _sLight;
    m_pSubLight[i]->initialize(1, static_cast<u32>(2 + i));
  }
}

acpLightManager::~acpLightManager() {
  for (_sLight*& light : m_pSubLight) {
    light->terminate();
    delete light;
    light = nullptr;
  }
  m_pMainLight->terminate();
  delete m_pMainLight;
  m_pMainLight = nullptr;
}

void acpLightManager::init() {
  m_fNorthAngle = 0.0f;
  setDefaultLight();
}

void acpLightManager::setDefaultLight() {
  m_pMainLight->enable(true);
  for (_sVector4d& c : m_color) c = _sVector4d::one;
  m_bSun = false;
  placeDefault(m_pMainLight, &m_color[kMainDiffuse]);
  for (_sLight* light : m_pSubLight) {
    light->enable(false);
    placeDefault(light, &m_color[kSubDiffuse]);
  }
}
