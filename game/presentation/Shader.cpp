#include "game/presentation/Shader.h"

#include "engine/runtime/Camera.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/RenderLayers.h"

acpShader* g_pShader = nullptr;
ov::_sShader* g_pShaderWater = nullptr;
ov::_sShader* g_pShaderWaterSR = nullptr;
ov::_sShader* g_pShaderWater_spot = nullptr;
ov::_sShader* g_pShaderWaterSR_spot = nullptr;

namespace {

constexpr int kLayerFrame = 10;
constexpr int kLayerFinal = 2;

std::vector<ShadowStateCall> g_shadowStateCalls;

}  // namespace

acpShader::acpShader()
    : m_iRenderSizeX(static_cast<int>(ov::_sSystem::ulWindowSizeX)),
      m_iRenderSizeY(static_cast<int>(ov::_sSystem::ulWindowSizeY)) {
  const ov::_sSceneManager* layer2D =
      g_pSceneManager != nullptr ? g_pSceneManager->m_pSceneManager[VRBSceneManager::kLayer2D] : nullptr;
  if (layer2D != nullptr && layer2D->getAttachedCamera() != nullptr) {
    m_mtxSaved2DProjection = layer2D->getAttachedCamera()->mtxProj;
  }
}

acpShader::~acpShader() { terminateConstantTableParam(); }

int acpShader::initialize() {
  initFrameOffset();
  return 1;
}

void acpShader::execute() { exeFrameOffset(); }

void acpShader::initFrameOffset() {
  m_fFrameOffset = m_fDrawFrameOffset = m_fFrameOffsetTarget = 0.0f;
  m_bFlipDraw = false;
  m_bFlipPhase = true;
}

void acpShader::exeFrameOffset() {
  m_fDrawFrameOffset = m_fFrameOffset;
  if (m_bFlipDraw) {
    m_fFrameOffset = m_bFlipPhase ? 0.0f : 1.0f;
    m_bFlipPhase = !m_bFlipPhase;
    return;
  }
  // A target that is not a number counts as 0.
  const f32 t = m_fFrameOffsetTarget;
  m_fFrameOffset = t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
}

void acpShader::setColorClear(int layer, bool on) {
  if (g_pSceneManager == nullptr) return;
  VRBSceneManager::SViewportClearModeInfo* info = g_pSceneManager->getViewportClearModeInfo(layer);
  info->ucClearColor = on ? 1 : 0;
  if (ov::_sSceneManager* m = g_pSceneManager->m_pSceneManager[layer]) {
    m->setViewportClearMode(info->ucClearColor != 0, info->ucClearDepth != 0, info->color);
  }
}

void acpShader::setFrameClear(bool on) {
  m_bFrameClear = on;
  setColorClear(kLayerFrame, on);
}

void acpShader::setFrameClearFinal(bool on) { setColorClear(kLayerFinal, on); }

void acpShader::setFlipDrawMode(bool on) {
  if (on && !m_bFlipDraw) {
    setColorClear(kLayerFinal, false);
    m_bFlipDraw = true;
    m_bFlipPhase = m_fFrameOffset < 0.5f;
  } else if (!on && m_bFlipDraw) {
    setColorClear(kLayerFinal, true);
    m_bFlipDraw = false;
  }
}

void acpShader::setGameRenderSize() { setRenderSize(kGameRenderWidth, kGameRenderHeight); }

void acpShader::setMaxRenderSize() {
  setRenderSize(static_cast<int>(ov::_sSystem::ulWindowSizeX), static_cast<int>(ov::_sSystem::ulWindowSizeY));
}

void acpShader::setRenderSize(int width, int height) {
  m_iRenderSizeX = width;
  m_iRenderSizeY = height;
  ++m_iRenderSizeCalls;
}

void acpShader::reconfigureBackBuffer() { ++m_iRenderSizeCalls; }

void setStateShadowCasterReceiver(ov::_sSerial::_sSceneDatabase* database, bool flag) {
  g_shadowStateCalls.push_back({database, flag, true});
}

void setStateShadowReceiver(ov::_sSerial::_sSceneDatabase* database, bool flag) {
  g_shadowStateCalls.push_back({database, flag, false});
}

const std::vector<ShadowStateCall>& getShadowStateCalls() { return g_shadowStateCalls; }

void clearShadowStateCalls() { g_shadowStateCalls.clear(); }
