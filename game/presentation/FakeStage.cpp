/*
 * Times requests to copy a rectangle of the screen and works out a world quad facing the camera
 * that covers the same number of pixels. init has to run first, since it attaches calc. From then
 * on calc turns the one-shot and periodic triggers into a request and rebuilds the quad, while
 * execCallBack, reached through the end-of-draw function, counts the request down and clears it.
 * buildQuad and getScreenAxisByZ must work from the same camera slot and depth, or the quad's
 * centre and its edges would not belong together.
 */
#include "game/presentation/FakeStage.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/database/Texture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/layout/FNScene.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"

TFakeStage* g_pFakeStage = nullptr;

s32 TFakeStage::s_iTexLeft = 0;
s32 TFakeStage::s_iTexTop = 0;
s32 TFakeStage::s_iTexWidth = 512;
s32 TFakeStage::s_iTexHeight = 256;

namespace {

using ov::_sSerial::_sTexture;
using ov::_sSerial::_sVector2d;
using ov::_sSerial::_sVector3d;

// Null before the scene manager exists, so callers test the result; n must be a valid index of the
// layer array.
ov::_sSceneManager* layer(int n) { return g_pSceneManager != nullptr ? g_pSceneManager->m_pSceneManager[n] : nullptr; }

_sVector3d scaled(const _sVector3d& v, f32 s) { return {v.x * s, v.y * s, v.z * s}; }
_sVector3d sum(const _sVector3d& a, const _sVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The quad as a strip: its texture corners, and which way each corner lies
// from the centre along the camera's right and up axes.
struct Corner {
  _sVector2d uv;
  f32 right, up;
};
// Left upper, left lower, right upper, right lower: in this order a strip's two triangles share
// the diagonal. The v coordinate runs against the up axis, so v = 0 belongs to up = +1.
constexpr Corner kCorners[4] = {{{0, 0}, -1, 1}, {{0, 1}, -1, -1}, {{1, 0}, 1, 1}, {{1, 1}, 1, -1}};

}  // namespace

TFakeStage::~TFakeStage() { release(); }

void TFakeStage::release() {
  if (m_pTexture != nullptr) {
    // The render texture is destroyed while the object is still held; after unlink the pointer
    // must not be used. Nulling it makes a second release, such as the destructor's after an
    // explicit one, do nothing here.
    ov::_sScene::destroyRenderTexture(m_pTexture);
    m_pTexture->unlink();
    m_pTexture = nullptr;
  }
  // Compared first so that releasing one task does not clear the pointer to another.
  if (g_pFakeStage == this) g_pFakeStage = nullptr;
}

void TFakeStage::init() {
  const ov::_sSceneManager* main = layer(VRBSceneManager::kLayerMain);
  const ov::_sSceneManager* screen = layer(VRBSceneManager::kLayer2D);
  m_pFrameBuffer = main != nullptr ? main->pFrameBuffer : nullptr;
  if (m_pFrameBuffer != nullptr && screen != nullptr && m_pFrameBuffer->getWidth() > 0 &&
      m_pFrameBuffer->getHeight() > 0) {
    // Both sides are cast before dividing to keep the fraction: a viewport 1280 wide over a buffer
    // 1024 wide gives 1.25. Without usable sizes the scales keep their earlier values.
    m_fScaleX = static_cast<f32>(screen->viewport.width) / static_cast<f32>(m_pFrameBuffer->getWidth());
    m_fScaleY = static_cast<f32>(screen->viewport.height) / static_cast<f32>(m_pFrameBuffer->getHeight());
  }
  // A second init reuses the texture object instead of losing the first one.
  if (m_pTexture == nullptr) m_pTexture = static_cast<_sTexture*>(_sTexture::getClassObject()->_create());
  if (m_pFrameBuffer != nullptr) {
    const auto& param = m_pFrameBuffer->getParam();
    const u32 format = param.colorTexture != nullptr ? param.colorTexture->format : param.colorFormat;
    ov::_sScene::createRenderTexture(m_pTexture, static_cast<u32>(s_iTexWidth), static_cast<u32>(s_iTexHeight), format);
  }
  for (int i = 0; i < 4; ++i) m_vertex[i] = {_sVector3d::zero, kCorners[i].uv};
  m_vCenter = {static_cast<f32>(acpShader::kGameRenderWidth) * 0.5f,
               static_cast<f32>(acpShader::kGameRenderHeight) * 0.5f};
  m_fDepth = kDefaultDepth;
  m_bRequestCopy = false;
  m_iCopyCountdown = 0;
  m_iCopyPeriod = 0;
  m_bCopyOnce = false;
  m_bRebuildQuad = true;
  attachProc(_acpTaskManager::LEVEL_CALC, &TFakeStage::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TFakeStage::draw);
}

int TFakeStage::cameraSlot() {
  // Play is tested first, so a story scene running in status 1 still gets the spline camera.
  if (g_GameStatus == 1) return acpCameraManager::CAMERA_SPLINE;
  const bool scene = g_pFNScene != nullptr && !g_pFNScene->m_bIdle;
  return scene ? acpCameraManager::CAMERA_SCENE : acpCameraManager::CAMERA_GAME;
}

void TFakeStage::calc() {
  const u32 frame = ov::_sSystem::ulCount;
  // The period is checked before the modulo, which keeps 0 from dividing. A period of 30 asks at
  // frames 0, 30, 60; a one-shot falling on such a frame is used up by the same request.
  if (m_bCopyOnce || (m_iCopyPeriod > 0 && frame % static_cast<u32>(m_iCopyPeriod) == 0)) {
    setRequestCopyFrameBuffer(true);
    m_bCopyOnce = false;
  }
  // The flag is not cleared here, so the quad follows the camera at every calc while it is set.
  if (m_bRebuildQuad) buildQuad(cameraSlot());
}

void TFakeStage::buildQuad(int slot) {
  acpCameraManager* cameras = acpCameraManager::getMain();
  const acpCamera* camera = cameras != nullptr ? cameras->getCamera(slot) : nullptr;
  if (camera == nullptr) return;
  const f32 range = camera->m_fFar - camera->m_fNear;
  // Screen z is the depth as a share of the near-to-far range: 600 over a range of 6000 gives 0.1.
  // An empty range gives 0 rather than a division by zero.
  const _sVector3d screen{m_vCenter.x, m_vCenter.y, range > 0 ? m_fDepth / range : 0.0f};
  _sVector3d centre;
  camera->getUnProject(&centre, &screen, nullptr);
  _sVector3d right, up;
  getScreenAxisByZ(&right, &up, m_fDepth, slot);
  // The axes are world units per pixel, so half the size in pixels is the factor: at 512 x 256,
  // corner 0 lies 256 pixels left of and 128 above the centre.
  const f32 halfW = static_cast<f32>(s_iTexWidth) * 0.5f, halfH = static_cast<f32>(s_iTexHeight) * 0.5f;
  for (int i = 0; i < 4; ++i) {
    m_vertex[i].position =
        sum(centre, sum(scaled(right, kCorners[i].right * halfW), scaled(up, kCorners[i].up * halfH)));
  }
}

void TFakeStage::setRequestCopyFrameBuffer(bool request) {
  m_bRequestCopy = request;
  // Each new request starts the countdown afresh, even when one is still pending.
  if (request) m_iCopyCountdown = kCopyDelay;
}

std::string TFakeStage::dumpName(const char* prefix) {
  char name[64];
  for (int n = 0; n < kDumpNames; ++n) {
    std::snprintf(name, sizeof name, "%s%03d.dds", prefix, n);
    std::error_code error;
    // With the error_code form a failed lookup counts as a name that does not exist, so that name
    // is returned.
    if (!std::filesystem::exists(name, error)) return name;
  }
  std::snprintf(name, sizeof name, "%s%03d.dds", prefix, 0);
  g_dbgConsole.printf("overwrite(%s)\n", name);
  return name;
}

void TFakeStage::execCallBack() {
  // The countdown moves only while a request is open. From 2, the first call leaves 1 and returns,
  // the second reaches 0 and goes on.
  if (!m_bRequestCopy || --m_iCopyCountdown > 0) return;
  // Where the copy and the dumps would go; writing them is left to whoever
  // makes the task.
  if (m_bDumpFrameBuffer) dumpName("framebuffer");
  if (m_bDumpTexture) dumpName("texture");
  m_bRequestCopy = false;
}

void new_FakeStage() {}

void delete_FakeStage() {}

void FakeStageExecCallBack() {
  if (g_pFakeStage != nullptr) g_pFakeStage->execCallBack();
}

bool FakeStageIsRequestCopyFrameBuffer() { return g_pFakeStage != nullptr && g_pFakeStage->isRequestCopyFrameBuffer(); }

void getScreenAxisByZ(_sVector3d* xAxis, _sVector3d* yAxis, f32 distance, int cameraSlot) {
  *xAxis = *yAxis = _sVector3d::zero;
  acpCameraManager* cameras = acpCameraManager::getMain();
  const acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameraSlot) : nullptr;
  const ov::_sSceneManager* main = layer(VRBSceneManager::kLayerMain);
  // Leaves both axes zero, which shrinks a quad built from them to its centre point.
  if (camera == nullptr || main == nullptr || main->viewport.width <= 0 || main->viewport.height <= 0) return;
  // Half the height of the view at that distance. For a field of view of 90 degrees and distance
  // 600 it is 600; over half of a 720-pixel viewport, one pixel is about 1.67 units.
  const f32 spread = distance * std::tan(camera->m_fFovY * 0.5f);
  const f32 halfW = static_cast<f32>(main->viewport.width) * 0.5f;
  const f32 halfH = static_cast<f32>(main->viewport.height) * 0.5f;
  // The first two columns of the inverse view matrix are the camera's right and up axes in world
  // space.
  const ov::_sSerial::_sMatrix34& inv = camera->m_mtxViewInv;
  *xAxis = scaled({inv.m[0][0], inv.m[1][0], inv.m[2][0]}, spread * camera->m_fAspect / halfW);
  *yAxis = scaled({inv.m[0][1], inv.m[1][1], inv.m[2][1]}, spread / halfH);
}
