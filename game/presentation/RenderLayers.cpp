#include "game/presentation/RenderLayers.h"

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sColor8;

VRBSceneManager* g_pSceneManager = nullptr;

namespace {

// Only the two clear flags and the colour differ between rows.
constexpr VRBSceneManager::SViewportClearModeInfo clearMode(bool colour, bool depth, _sColor8 c) {
  return {colour, depth, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c};
}

constexpr _sColor8 kWhite{255, 255, 255, 255};
constexpr _sColor8 kBlack{0, 0, 0, 255};

}  // namespace

// Columns: layer, packet capacity, camera slot at creation, clear mode
// (clears colour, clears depth, clear colour as red, green, blue, alpha).
const VRBSceneManager::SCreateParam VRBSceneManager::SceneManagerCreateParamTbl[kCreateParams] = {
    {11, 1024, acpCameraManager::CAMERA_SHADOW, clearMode(true, true, kWhite)},  // shadow map
    {10, 512, acpCameraManager::CAMERA_NORM, clearMode(true, true, kBlack)},     // main buffer, cleared
    {9, 512, acpCameraManager::CAMERA_SHADOW, clearMode(false, false, kWhite)},  // casters seen from the light
    {8, 1024, acpCameraManager::CAMERA_NORM, clearMode(false, false, {30, 30, 30, 255})},  // the 3D scene
    {7, 32, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // tone pass
    {6, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // glare history
    {5, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, {128, 0, 0, 255})},  // glare
    {4, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // horizontal blur
    {3, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // vertical blur
    {2, 64, acpCameraManager::CAMERA_NORM, clearMode(true, false, {0, 0, 0, 0})},  // composition
    {1, 1024, -1, clearMode(false, false, kBlack)},                               // 2D layouts
};

VRBSceneManager::VRBSceneManager() : m_pSceneManager{}, m_clearMode{}, m_perfInfo{} { init(); }

VRBSceneManager::~VRBSceneManager() { terminate(); }

void VRBSceneManager::init() {
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (cameras == nullptr) {
    g_dbgConsole.errPrintf("[VRBSceneManager] the render layers are made before the camera manager\n");
  }
  for (const SCreateParam& row : SceneManagerCreateParamTbl) {
    _sSceneManager* m = create(row.layer, static_cast<int>(row.packets));
    if (m == nullptr) continue;
    if (row.cameraSlot >= 0 && cameras != nullptr) m->attachCamera(cameras->getCamera(row.cameraSlot));
    m->setViewportClearMode(row.clear.ucClearColor != 0, row.clear.ucClearDepth != 0, row.clear.color);
    m_clearMode[row.layer] = row.clear;
  }
  if (_sSceneManager* layer2D = m_pSceneManager[kLayer2D]) {
    layer2D->attachCamera(&m_camera2D);
    placeCamera2D();
  }
}

_sSceneManager* VRBSceneManager::create(int layer, int packets) {
  if (layer < 1 || layer >= kLayers || m_pSceneManager[layer] != nullptr) return nullptr;
  auto* m = new _sSceneManager;
  m->createPacketList(packets > 0 ? static_cast<u32>(packets) : 0u);
  m->initialize(static_cast<u32>(layer));
  m_pSceneManager[layer] = m;
  return m;
}

void VRBSceneManager::terminate() {
  for (int layer = 1; layer < kLayers; ++layer) {
    if (m_pSceneManager[layer] == nullptr) continue;
    m_pSceneManager[layer]->terminate();
    delete m_pSceneManager[layer];
    m_pSceneManager[layer] = nullptr;
  }
}

void VRBSceneManager::placeCamera2D() {
  _sSceneManager* layer2D = m_pSceneManager[kLayer2D];
  if (layer2D == nullptr) return;
  layer2D->enableOrthoScale(true);
  layer2D->setOrthoScaleWindowSize(kOrthoWidth, kOrthoHeight);
  // The camera spans the viewport's pixels around its centre; the ortho
  // scale maps the 1360 x 768 design space onto them. Depth: z = 0 lies
  // just behind the near plane, so 2D drawn into the window's depth buffer
  // stays in front of the 3D scene there.
  s32 x = 0, y = 0, w = 0, h = 0;
  layer2D->getViewport(&x, &y, &w, &h);
  const f32 halfW = static_cast<f32>(w > 0 ? w : 1) * 0.5f;
  const f32 halfH = static_cast<f32>(h > 0 ? h : 1) * 0.5f;
  m_camera2D.setOrtho(-halfH, halfH, -halfW, halfW, -1.0f, 1000.0f);
}

void VRBSceneManager::begin() {
  placeCamera2D();
  for (int layer = 1; layer < kLayers; ++layer) {
    _sSceneManager* m = m_pSceneManager[layer];
    if (m == nullptr) continue;
    m_perfInfo[layer].ulPacketNumber = m->getPacketNumber();
    m->beginPacketList();
  }
}

VRBSceneManager::SViewportClearModeInfo* VRBSceneManager::getViewportClearModeInfo(int layer) {
  return validLayer(layer) ? &m_clearMode[layer] : nullptr;
}

VRBSceneManager::SPerfInfo* VRBSceneManager::getPerfInfo(int layer) {
  return validLayer(layer) ? &m_perfInfo[layer] : nullptr;
}
