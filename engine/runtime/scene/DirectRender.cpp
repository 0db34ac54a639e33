// The direct-render state: immediate geometry drawn in screen space from
// inside the draw phase (callback packets, the debug overlay, the game), and
// the state the scene manager's packets expect afterwards. Members of
// _sScene defined here, beside the scene managers they read.
#include "engine/runtime/Camera.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

namespace {

void texturingOff() {
  for (u32 unit = 0; unit < _sShaderConstant::kTextureUnits; ++unit) _sRender::loadTexture(unit, nullptr);
}

void commonState() {
  _sRender::setVertexBuffer(nullptr);
  _sRender::setDepthBias(0, 0.0f);
}

void alphaBlendOfSourceAlpha() {
  _sRender::setBlendMode(_sScene::BLEND_ADD, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_INV_SRC_ALPHA);
}

}  // namespace

void _sScene::initializeDirectRender() {
  _sRender::set2DScreenMatrix();
  commonState();
  texturingOff();
  _sRender::setMaterialColor({1, 1, 1, 1});
  _sRender::setCullMode(_sScene::CULL_NONE);
  alphaBlendOfSourceAlpha();
  _sRenderModel::disableFog();
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_NONE, _sScene::CMP_LEQUAL, false);
  _sRender::setEnableAlphaBlend(false);
  _sRender::setEnablePunchThrough(false, _sRender::bk_ulThresholdNumber);
  g_gl.glDisable(GL_LIGHTING);
  _sRenderModel::setUVAnim({1, 1}, {0, 0}, 0);
}

void _sScene::terminateDirectRender() {
  commonState();
  _sRender::setMaterialColor({1, 1, 1, 1});
  _sRender::setCullMode(_sScene::CULL_FRONT);
  alphaBlendOfSourceAlpha();
  _sRender::setEnableFog(true);

  const _sSceneManager* manager = _sSceneManager::getCurrent();
  const _sCamera* camera = manager != nullptr ? manager->getAttachedCamera() : nullptr;
  const auto kind = camera != nullptr && camera->eProjKind == _sCamera::PROJ_ORTHO ? _sScene::DEPTHBUFFER_ON
                                                                                    : _sScene::DEPTHBUFFER_ON2;
  if ((_sSystem::ulFlags & _sSystem::FLAG_TRANSPARENT_PASS) != 0) {
    _sRender::setDepthMode(kind, _sScene::CMP_LEQUAL, false);
    _sRender::setEnableAlphaBlend(true);
    _sRender::setEnablePunchThrough(true, 4);
  } else {
    _sRender::setDepthMode(kind, _sScene::CMP_LEQUAL, true);
    _sRender::setEnableAlphaBlend(false);
    _sRender::setEnablePunchThrough(true, 254);
  }
  if (manager != nullptr && (manager->ulFlags & _sSceneManager::FLAG_NO_DEPTH_BUFFER) != 0) {
    _sRender::setDepthMode(_sScene::DEPTHBUFFER_NONE, _sScene::CMP_LEQUAL, false);
  }
  texturingOff();
  g_gl.glUseProgramObjectARB(0);
  // The engine's programs are bound through the shader manager's registers;
  // they are forgotten so that the next shader is bound again.
  _sShaderManager::clearShadowingShader();
}

}  // namespace ov
