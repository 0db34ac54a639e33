// The material half of the render state cache: a render state and its
// textures applied in one call, and fog from the current scene manager.
// These members of _sRender are defined here, beside the scene managers,
// because they read the scene database's records (states, textures, images).
#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/database/State.h"
#include "engine/database/Texture.h"
#include "engine/database/TextureImage.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

using _sSerial::_sState;
using _sSerial::_sTexture;
using _sSerial::_sTextureImage;

namespace {

constexpr u32 kTextureUnits = _sShaderConstant::kTextureUnits;
static_assert(kTextureUnits == 16, "the render state cache drives units 0 to 15");

f32 channel(u8 value) { return static_cast<f32>(value) / 255.0f; }

// A float truncated toward zero into an int, saturating (a file decides the
// depth bias and its rate).
s32 truncate(f32 value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return std::numeric_limits<s32>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<s32>::min();
  return static_cast<s32>(value);
}

void selectUnit(u32 unit) {
  if (g_glh_helper.has(GLCap::multi_texture)) g_gl.glActiveTextureARB(GL_TEXTURE0 + unit);
}

// Table entries of texture fields, 0 for values outside the tables.
GLenum magFilterOf(const _sTexture& t) { return t.magFilter < 3 ? _sRender::filter_table[t.magFilter] : 0; }
GLenum wrapOf(u8 wrap) { return wrap < 4 ? _sRender::wrap_table[wrap] : 0; }

// One sampler setting each; the callers decide when they apply.
void applyMagFilter(GLenum target, const _sTexture& t) {
  if (const GLenum filter = magFilterOf(t)) g_gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void applyMinFilter(GLenum target, const _sTexture& t) {
  if (const GLenum filter = _sRender::getMinFilter(t.minFilter, t.mipFilter)) {
    g_gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
  }
}

void applyLODBias(GLenum target, const _sTexture& t) {
  g_gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, _sScene::fTextureLODBiasBase + t.lodBias);
}

// Both wraps, and only when the current table has both modes.
void applyWrap(GLenum target, const _sTexture& t) {
  const GLenum s = wrapOf(t.wrapU), w = wrapOf(t.wrapV);
  if (s == 0 || w == 0) return;
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, s);
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, w);
}

void applyAnisotropy(GLenum target, const _sTexture& t) {
  if (g_glh_helper.has(GLCap::texture_filter_anisotropic)) {
    g_gl.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<f32>(t.anisoNumber));
  }
}

// A depth texture sampled with comparison.
void applyCompare(GLenum target, const _sTexture& t) {
  constexpr u8 kBoth = _sTexture::FLAG_DEPTH | _sTexture::FLAG_COMPARE;
  if ((t.runtimeFlag & kBoth) != kBoth) return;
  g_gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE);
  g_gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
}

void disableUnit(u32 unit) {
  selectUnit(unit);
  g_gl.glDisable(GL_TEXTURE_2D);
}

// The state last reported for carrying more textures than units, so that a
// state drawn every frame is reported once.
const _sState* g_reportedState = nullptr;

}  // namespace

void _sRender::loadState(const _sState* state, const _sModel* model) {
  if (state == nullptr) return;
  const u32 modelFlags = model != nullptr ? model->ulFlags : 0;

  setCullMode(state->cullMode);

  if (state->depthTest != 0) {
    if (!bk_isEnableDepthTest) {
      bk_isEnableDepthTest = true;
      g_gl.glEnable(GL_DEPTH_TEST);
    }
  } else if (bk_isEnableDepthTest) {
    bk_isEnableDepthTest = false;
    g_gl.glDisable(GL_DEPTH_TEST);
  }

  if ((modelFlags & _sModel::FLAG_FORCED_BLEND_MODE) != 0) {
    setBlendMode(model->getBlendMode(), model->getBlendFactorSrc(), model->getBlendFactorDst());
  } else {
    setBlendMode(static_cast<_sScene::BLEND_MODE>(state->blendMode),
                 static_cast<_sScene::BLEND_FACTOR>(state->blendSrc),
                 static_cast<_sScene::BLEND_FACTOR>(state->blendDst));
  }

  // The depth test ends on with less-or-equal for every material that is
  // not forced to blend; its own switch shows only under forced alpha.
  if ((modelFlags & _sModel::FLAG_FORCED_ALPHA) != 0) {
    setEnableAlphaBlend(true);
  } else if (state->fillType == 0) {
    setEnablePunchThrough(false, 0);
    setEnableAlphaBlend(false);
    setDepthMode(_sScene::DEPTHBUFFER_ON, _sScene::CMP_LEQUAL, true);
  } else if (state->fillType == 1) {
    setEnablePunchThrough(true, state->alphaRef);
    setEnableAlphaBlend(false);
    setDepthMode(_sScene::DEPTHBUFFER_ON, _sScene::CMP_LEQUAL, true);
  } else {
    setEnablePunchThrough(false, state->alphaRef);
    setEnableAlphaBlend(true);
    setDepthMode(_sScene::DEPTHBUFFER_ON, _sScene::CMP_LEQUAL, false);
  }

  const _sSceneManager* manager = _sSceneManager::getCurrent();
  if (manager != nullptr && manager->getEnableForcedPunchThrough() && bk_isAlphaBlend) {
    setEnablePunchThrough(true, manager->getForcedPunchThroughThresholdNumber());
  }

  executeTexture(state);

  setDepthBias(truncate(static_cast<f32>(state->depthBias) * state->depthBiasRate), state->depthBiasSlope);
}

void _sRender::executeTexture(const _sState* state) {
  if (state == nullptr) return;
  const s32 count = state->texture.getSize();
  u32 bound = count > 0 ? static_cast<u32>(count) : 0;
  // The UV constants hold 16 units: the textures past them are left out.
  if (bound > kTextureUnits) {
    if (g_reportedState != state) {
      g_reportedState = state;
      _sDebug::putConsole("[_sRender] err: state [%s] has %u textures; units 0 to %u draw the first %u.",
                          state->name.isEmpty() ? "" : state->name.c_str(), bound, kTextureUnits - 1,
                          kTextureUnits);
    }
    bound = kTextureUnits;
  }
  for (u32 i = 0; i < bound; ++i) loadTexture(i, state->texture[static_cast<s32>(i)]);
  for (u32 i = bound; i < kTextureUnits; ++i) disableUnit(i);
}

void _sRender::loadTexture(u32 unit, const _sTexture* texture) {
  if (unit >= kTextureUnits) {
    _sDebug::putConsole("[_sRender] err: loadTexture() unit %u is not one of 0 to %u.", unit, kTextureUnits - 1);
    return;
  }
  if (texture == nullptr) {
    disableUnit(unit);
    return;
  }
  selectUnit(unit);
  const GLenum target = texture->glTarget != 0 ? texture->glTarget : GL_TEXTURE_2D;
  if (texture->glTextureID != 0) {
    g_gl.glEnable(target);
    g_gl.glBindTexture(target, texture->glTextureID);
  } else {
    g_gl.glDisable(target);
  }

  // The sampler flag belongs to the binding, not to the record's contents.
  auto* t = const_cast<_sTexture*>(texture);
  if (_sTextureImage* image = texture->textureImage) {
    // The image's cache is that of its GL texture, which every texture of the
    // image shares: a setting goes to GL only when it differs from the last.
    if (image->isResetMagFilter(texture->magFilter)) applyMagFilter(target, *texture);
    if (image->isResetMinMipFilter(texture->minFilter, texture->mipFilter)) applyMinFilter(target, *texture);
    if (image->isResetLODBias(texture->lodBias)) applyLODBias(target, *texture);
    const bool wrapU = image->isResetWrapU(texture->wrapU);
    const bool wrapV = image->isResetWrapV(texture->wrapV);
    if (wrapU || wrapV) applyWrap(target, *texture);
    if (image->isResetAnisoNumber(texture->anisoNumber)) applyAnisotropy(target, *texture);
    if (texture->samplerPending) {
      t->samplerPending = false;
      const u8 levels = image->getMaxMipmapLevel();
      g_gl.glTexParameterf(target, GL_TEXTURE_MAX_LOD, levels == 0 ? 12.0f : static_cast<f32>(levels - 1));
      applyCompare(target, *texture);
    }
  } else if (texture->samplerPending) {
    t->samplerPending = false;
    applyWrap(target, *texture);
    applyAnisotropy(target, *texture);
    applyCompare(target, *texture);
    applyMagFilter(target, *texture);
    applyMinFilter(target, *texture);
    applyLODBias(target, *texture);
  }

  _sShaderConstant* constants = _sScene::pShaderManager != nullptr ? _sScene::pShaderManager->getShaderConstant()
                                                                    : nullptr;
  if (constants != nullptr) {
    constants->uvBaseScale[unit] = {texture->uvScale.x, texture->uvScale.y, 0, 0};
    constants->uvBaseOffset[unit] = {texture->uvOffset.x, texture->uvOffset.y, 0, 0};
    constants->uvSetIndex[unit] = texture->uvSetIndex;
  }
}

void _sRender::setEnableFog(bool on) {
  const _sSceneManager* manager = _sSceneManager::getCurrent();
  if (!on || manager == nullptr) {
    if (bk_isFog) {
      bk_isFog = false;
      g_gl.glDisable(GL_FOG);
    }
    return;
  }
  _sScene::FOG_KIND kind;
  f32 density, fogNear, fogFar;
  _sSerial::_sColor8 color;
  manager->getFog(&kind, &density, &fogNear, &fogFar, &color);
  if (kind == _sScene::FOG_NONE || kind >= std::size(fog_list)) return;
  if (!bk_isFog) {
    bk_isFog = true;
    g_gl.glEnable(GL_FOG);
  }
  g_gl.glFogi(GL_FOG_MODE, static_cast<GLint>(fog_list[kind]));
  g_gl.glFogf(GL_FOG_DENSITY, density);
  g_gl.glFogf(GL_FOG_START, fogNear);
  g_gl.glFogf(GL_FOG_END, fogFar);
  const GLfloat rgba[4] = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
  g_gl.glFogfv(GL_FOG_COLOR, rgba);
}

}  // namespace ov
