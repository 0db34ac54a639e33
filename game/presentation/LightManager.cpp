/*
 * Lights the scene from six colour records, the sun's angles and the current camera, and applies
 * presets to those records and to the shader frame. setStageDefault, setStageEvent and
 * setLightParams write m_color without touching the lights; calcSunLight and calcCamLight copy it
 * into them, so a new preset shows when those next run. setSunLight stores the angles and places
 * the main light at once, and exec repeats that while m_bSun is set, so new colours reach it too.
 * The shader frame and the manager may be absent during start-up, and the preset functions then
 * skip the part concerned.
 */
#include "game/presentation/LightManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "engine/runtime/System.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

using ov::_sLight;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

namespace {

// Used twice: as the 45-degree field of view of the default lights and as the limit on the sun's
// height.
constexpr f32 kQuarterPi = 0.7853982f;
constexpr f32 kSunDistance = 5000.0f;
constexpr f32 kDegPerRad = 57.29578f;
// The camera light's turn from the view: 15 degrees right, 30 degrees down.
constexpr f32 kCamLightYaw = -0.2617994f;
constexpr f32 kCamLightPitch = -0.5235988f;

using ColourSet = _sVector4d[acpLightManager::COLOR_NUM];

// Main diffuse, ambient, specular; sub diffuse, ambient, specular.
constexpr ColourSet kBaseSet = {{1, 1, 1, 1},          {0.4f, 0.4f, 0.4f, 1}, {1, 1, 1, 1},
                                {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 1},          {0.4f, 0.4f, 0.4f, 1}};
constexpr ColourSet kDimSet = {{0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1},
                               {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1},          {0.1f, 0.1f, 0.1f, 1}};

// One row of fixed lighting for a stage, or for a run of its areas up to lastArea.
struct StageDefault {
  int stage;
  int lastArea;
  const ColourSet* colours;
  int preset;     // -1: the water-wave preset stays
  bool spotFade;  // the spot length goes to 100 at the next frame
};

// Columns: stage, last area the row covers (rows of a stage in area order),
// colour set, water-wave preset, spot fade. Any other stage: kOtherStage.
constexpr StageDefault kStageDefaults[] = {
    {1, INT_MAX, &kBaseSet, 6, false},  {2, 2, &kBaseSet, 1, false},        {2, 14, &kBaseSet, 3, false},
    {2, INT_MAX, &kBaseSet, -1, false}, {3, 16, &kDimSet, 5, true},         {3, INT_MAX, &kBaseSet, 5, true},
    {5, INT_MAX, &kBaseSet, 0, false},  {6, INT_MAX, &kBaseSet, 10, false},
};
// Returned directly when no row matches, so its stage and lastArea are never compared.
constexpr StageDefault kOtherStage{0, INT_MAX, &kBaseSet, 0, false};

// A row's colours in the order of the manager's records.
constexpr _sVector4d VRB_LIGHT_PARAM::*kRecordColours[] = {&VRB_LIGHT_PARAM::main_difcol, &VRB_LIGHT_PARAM::main_ambcol,
                                                           &VRB_LIGHT_PARAM::main_specol, &VRB_LIGHT_PARAM::sub_difcol,
                                                           &VRB_LIGHT_PARAM::sub_ambcol,  &VRB_LIGHT_PARAM::sub_specol};
// setLightParams walks this list and m_color with one index, so both need the same length and
// order.
static_assert(std::size(kRecordColours) == acpLightManager::COLOR_NUM);

// A row's tone and spot-light values and where they go in the shader frame;
// the spot length sub is also the target, so that no fade is under way.
struct ShaderValue {
  f32 VRB_LIGHT_PARAM::*row;
  f32 acpShader::*frame;
};
constexpr ShaderValue kShaderValues[] = {
    {&VRB_LIGHT_PARAM::tone_rate, &acpShader::m_fToneRate},
    {&VRB_LIGHT_PARAM::tone_key, &acpShader::m_fToneKey},
    {&VRB_LIGHT_PARAM::spot_angle_add, &acpShader::m_fSpotAngleAdd},
    {&VRB_LIGHT_PARAM::spot_angle_mul, &acpShader::m_fSpotAngleMul},
    {&VRB_LIGHT_PARAM::spot_angle_max, &acpShader::m_fSpotAngleMax},
    {&VRB_LIGHT_PARAM::spot_angle_pow, &acpShader::m_fSpotAnglePow},
    {&VRB_LIGHT_PARAM::spot_length_sub, &acpShader::m_fSpotLengthSub},
    {&VRB_LIGHT_PARAM::spot_length_sub, &acpShader::m_fSpotLengthTarget},
    {&VRB_LIGHT_PARAM::spot_length_mul, &acpShader::m_fSpotLengthMul},
    {&VRB_LIGHT_PARAM::spot_length_pow, &acpShader::m_fSpotLengthPow},
};

// The first match wins, which is why a stage's rows must rise by lastArea. Stage 2, area 10 fails
// the row ending at 2 and takes the one ending at 14, preset 3; area 15 falls through to the
// INT_MAX row, which keeps the preset.
const StageDefault& stageDefault(int stage, int area) {
  for (const StageDefault& d : kStageDefaults) {
    if (d.stage == stage && area <= d.lastArea) return d;
  }
  return kOtherStage;
}

// Three colours into a light: ambient, diffuse and specular from the records
// diffuse, ambient, specular starting at `first`.
void takeColours(_sLight* light, const _sVector4d* first) {
  // Relies on the enum's order, so `first` must point at MAIN_DIFFUSE or SUB_DIFFUSE with its two
  // followers behind it.
  light->vDiffuse = first[0];
  light->vAmbient = first[1];
  light->vSpecular = first[2];
}

// A light at (0, 1000, 0) shining down, with the three colours.
void placeDefault(_sLight* light, const _sVector4d* colours) {
  takeColours(light, colours);
  light->vPosition = {0.0f, 1000.0f, 0.0f};
  light->vTarget = _sVector3d::zero;
  light->vDirection = _sVector3d::unitNY;
  light->setLookAt();
  // A window height of 0 is replaced by 1 to keep the aspect ratio finite.
  const f32 height = _sSystem::ulWindowSizeY != 0 ? static_cast<f32>(_sSystem::ulWindowSizeY) : 1.0f;
  light->setPerspective(kQuarterPi, static_cast<f32>(_sSystem::ulWindowSizeX) / height, 0.1f, 4000.0f);
}

}  // namespace

acpLightManager* getGameLightManager() { return g_pAcpMain != nullptr ? g_pAcpMain->m_pLightManager : nullptr; }

acpLightManager::acpLightManager() {
  m_pMainLight = new _sLight;
  m_pMainLight->initialize(1, 1);
  for (int i = 0; i < kSubLights; ++i) {
    m_pSubLight[i] = new _sLight;
    m_pSubLight[i]->initialize(1, static_cast<u32>(2 + i));
  }
}

acpLightManager::~acpLightManager() {
  // Taken by reference so that the member itself becomes null. terminate comes before delete, or
  // the engine's tables would still point at a freed light.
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
  // Must come first: it whitens the records and clears the sun flag, and the stage's colours then
  // replace the white. The lights themselves keep white until their next update.
  setDefaultLight();
  setStageDefault(0, 0);
}

void acpLightManager::exec() {
  if (m_bSun) calcSunLight();
  calcCamLight();
}

void acpLightManager::setSunLight(float azimuth, float elevation) {
  m_fSunAzimuth = azimuth;
  // Negative means up here. A sun 20 degrees high arrives as -0.349 and is stored as -0.785; one
  // at -1.2 is stored unchanged.
  m_fSunElevation = elevation < -kQuarterPi ? elevation : -kQuarterPi;
  calcSunLight();
}

void acpLightManager::calcSunLight() {
  takeColours(m_pMainLight, &m_color[MAIN_DIFFUSE]);
  const f32 ce = std::cos(m_fSunElevation);
  // For azimuth 0 and elevation -pi/4 this is (0, 0.707, 0.707), which puts the light at about (0,
  // 3536, 3536).
  const _sVector3d towards{std::sin(m_fSunAzimuth) * ce, -std::sin(m_fSunElevation), std::cos(m_fSunAzimuth) * ce};
  const _sVector3d p = towards * kSunDistance;
  m_pMainLight->vPosition = p;
  // The light looks back from its place to the origin, hence the negated position brought to unit
  // length.
  m_pMainLight->vDirection = -p / ov::_sSerial::length(p);
  m_pMainLight->setLookAt();
}

void acpLightManager::calcCamLight() {
  _sLight* light = m_pSubLight[0];
  // Needed at every call because setDefaultLight switches the sub lights off. Enabling and colours
  // come before the camera test, so they are updated even when the position is not.
  light->enable(true);
  takeColours(light, &m_color[SUB_DIFFUSE]);
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  const acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameras->m_iCurrentIndex) : nullptr;
  if (camera == nullptr) return;
  const f32 cb = std::cos(kCamLightPitch);
  // In view space the camera looks along -z. The two turns give about (0.224, -0.5, -0.837):
  // right, down and forward, already of unit length.
  const _sVector3d v{-std::sin(kCamLightYaw) * cb, std::sin(kCamLightPitch), -std::cos(kCamLightYaw) * cb};
  const _sMatrix34& r = camera->m_mtxViewInv;
  // Only the rotation part of the matrix is applied; its translation has no place in a direction.
  const _sVector3d d{r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
                     r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
                     r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
  light->vPosition = camera->vPosition;
  light->vTarget = camera->vPosition + d;
  light->vDirection = d / ov::_sSerial::length(d);
  light->setLookAt();
}

void acpLightManager::setDefaultLight() {
  m_pMainLight->enable(true);
  // The records are whitened before placeDefault copies them into the lights.
  std::fill(std::begin(m_color), std::end(m_color), _sVector4d::one);
  // exec then leaves the main light alone, though a call of setSunLight still places it.
  m_bSun = false;
  placeDefault(m_pMainLight, &m_color[MAIN_DIFFUSE]);
  for (_sLight* light : m_pSubLight) {
    light->enable(false);
    placeDefault(light, &m_color[SUB_DIFFUSE]);
  }
}

void acpLightManager::setStageDefault(int stage, int area) {
  const StageDefault& d = stageDefault(stage, area);
  // Copied before the shader test, so the colours are set even when there is no shader frame.
  std::copy_n(*d.colours, COLOR_NUM, m_color);
  // Before start-up has made the shader frame there is nothing to preset.
  if (g_pShader == nullptr) return;
  if (d.preset >= 0) setWaterWave(1, d.preset);
  if (d.spotFade) {
    g_pShader->m_fSpotLengthTarget = 100.0f;
    g_pShader->m_iSpotFadeFrames = 1;
    // With a single frame the step is the whole distance left: from 40 the step is 60.
    g_pShader->m_fSpotLengthStep = 100.0f - g_pShader->m_fSpotLengthSub;
  }
}

void acpLightManager::setStageEvent(int) { std::copy_n(kBaseSet, COLOR_NUM, m_color); }

bool setLightParams(const VRB_LIGHT_PARAM& record, bool wflg) {
  // setParam takes a pointer to non-const, so it gets a copy and the constant row stays untouched.
  LSParam block = record.ls;
  f32 north = 0.0f;
  if (!wflg && g_pStageManager != nullptr) {
    // The yaw of the current area's placement.
    const _sMatrix34& m = g_pStageManager->getNowOffsetMatrix();
    // The third column is the placement's turned z axis. For a yaw of 90 degrees the two elements
    // are 1 and 0, and atan2 gives pi/2.
    north = std::atan2(m.m[0][2], m.m[2][2]);
  }
  if (acpShader* shader = g_pShader) {
    vrbLightScattering* scattering = shader->m_pLightScattering;
    if (scattering != nullptr) scattering->setParam(&block);
    // A fade still running would otherwise go on changing the spot length set below.
    shader->m_iSpotFadeFrames = 0;
    shader->m_fSpotLengthStep = 0.0f;
    // Kept outside the parameter block, so it is set separately, in degrees, and outlasts later
    // setParam calls.
    if (scattering != nullptr) scattering->m_solar.m_fNorthOffset = north * kDegPerRad;
    for (const ShaderValue& v : kShaderValues) shader->*v.frame = record.*v.row;
    // execute begins by loading m_param; without this copy the next one would put the old settings
    // back.
    if (scattering != nullptr) scattering->getParam(&scattering->m_param);
  }
  if (acpLightManager* lights = getGameLightManager()) {
    for (int i = 0; i < acpLightManager::COLOR_NUM; ++i) lights->m_color[i] = record.*kRecordColours[i];
    lights->m_fNorthAngle = north;
  }
  return true;
}

bool setLightParams(int row, bool wflg) {
  // Tested before llp is indexed, so a bad row never reads outside the table.
  if (row < 0 || row >= LLP_MAX) {
    g_dbgConsole.errPrintf("[setLightParams] there is no light parameter row %d (rows 0 to %d).\n", row, LLP_MAX - 1);
    return false;
  }
  return setLightParams(llp[row], wflg);
}
