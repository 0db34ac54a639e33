// _sAttribute: the render settings an immediate primitive carries from the
// frame it was queued in to the draw phase that draws it.
#include <iterator>

#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

// Columns: mode, source factor, destination factor.
const _sAttribute::BlendMode _sAttribute::_blendmode_tbl[kBlendModes] = {
    {_sScene::BLEND_ADD, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_INV_SRC_ALPHA},
    {_sScene::BLEND_ADD, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE},
    {_sScene::BLEND_ADD, _sScene::BLEND_ZERO, _sScene::BLEND_SRC_COLOR},
    {_sScene::BLEND_ADD, _sScene::BLEND_INV_DST_COLOR, _sScene::BLEND_ZERO},
    {_sScene::BLEND_ADD, _sScene::BLEND_INV_DST_COLOR, _sScene::BLEND_INV_SRC_ALPHA},
};

namespace {

// Translates vertex format bits into a shader description; 0x2 is always present and other format
// bits are ignored. Position, colour and first texture coordinate, 0x1 | 0x8 | 0x20, give 0x2 |
// 0x400 | 0x10000 = 0x10402.
u32 shaderDescOf(u32 formatBits) {
  u32 desc = 0x2;
  if ((formatBits & 0x2) != 0) desc |= 0x100;
  if ((formatBits & 0x8) != 0) desc |= 0x400;
  if ((formatBits & 0x20) != 0) desc |= 0x10000;
  return desc;
}

// Null while there is no shader manager; both callers pass that on unchanged.
_sShader* shaderOf(u32 formatBits) {
  return _sScene::pShaderManager != nullptr ? _sScene::pShaderManager->getShaderByDesc(shaderDescOf(formatBits))
                                            : nullptr;
}

}  // namespace

void _sAttribute::initialize() {
  pTexture = nullptr;
  ulTransformKind = kCameraProjection;
  bAlphaBlend = false;
  bPunchThrough = false;
  ulBlendMode = 0;
  ulCullMode = _sScene::CULL_NONE;
  ulColor = 0xFFFFFFFFu;
  ulFormat = 0;
  pShader = nullptr;
  ulThresholdNumber = 0;
  usSortGroup = 0;
  cDepthBias = 0;
  ulReserved = 0;
}

// Stores the shader for a later exec, whereas loadShader binds one at once and leaves pShader
// alone.
void _sAttribute::updateShader(u32 formatBits) { pShader = shaderOf(formatBits); }

void _sAttribute::loadShader(u32 formatBits) { _sRender::loadShader(shaderOf(formatBits)); }

void _sAttribute::loadTransformMatrix() {
  switch (ulTransformKind) {
    case kCameraProjection: _sRender::setProjectCameraMatrix(); break;
    case kScreen2D: _sRender::set2DScreenMatrix(); break;
    case kUnprojectZWorld: _sRender::setUnprojectZWorldMatrix(); break;
    case kUnprojectZView: _sRender::setUnprojectZViewMatrix(); break;
    // An unknown kind keeps the matrices already loaded.
    default: break;
  }
}

void _sAttribute::loadAlphaBlend() {
  _sRender::setEnableAlphaBlend(bAlphaBlend);
  _sRender::setEnablePunchThrough(bPunchThrough, ulThresholdNumber);
  // The last argument is false for blended primitives and true for opaque ones, the same pairing
  // terminateDirectRender uses for its two passes.
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_ON2, _sScene::CMP_LEQUAL, !bAlphaBlend);
}

void _sAttribute::loadState() {
  // Sort groups lie 128 apart: bias 5 in group 2 gives 5 + 256 = 261. Biases less than 128 apart
  // therefore cannot change the order of groups.
  _sRender::setDepthBias(static_cast<s32>(cDepthBias) + static_cast<s32>(usSortGroup) * 128, 0.0f);
  _sRender::setCullMode(static_cast<u8>(ulCullMode));
  _sRenderModel::setUVAnim({1, 1}, {0, 0}, 0);
}

void _sAttribute::exec() {
  _sRender::loadTexture(0, pTexture);
  // Clears the other units, so no texture from an earlier draw stays bound beside this one.
  for (u32 unit = 1; unit < _sShaderConstant::kTextureUnits; ++unit) _sRender::loadTexture(unit, nullptr);
  _sRenderModel::disableFog();
  loadTransformMatrix();
  loadAlphaBlend();
  // A mode outside the table leaves the current blend function in place.
  if (ulBlendMode < kBlendModes) {
    const BlendMode& b = _blendmode_tbl[ulBlendMode];
    _sRender::setBlendMode(b.mode, b.src, b.dst);
  }
  loadState();
  _sRender::loadShader(pShader);
}

}  // namespace ov
