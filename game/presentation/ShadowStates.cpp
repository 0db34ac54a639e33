/*
 * Draws shapes either as depth into the shadow map or as surfaces that sample it, and installs
 * these draws on states and models. Each callback ignores its argument's contents and takes state,
 * model and display list from _sRender. The combined callbacks compare the scene manager now
 * drawing with one slot of g_pSceneManager to choose between casting and the other draw. Both
 * sides share g_pShader: casting reads its biases, receiving its depth texture and shadow matrix,
 * so the casters' layer has to be drawn before a receiver samples the map. The installers pair
 * each role's callback with the descriptor that routes it.
 */
#include "game/presentation/ShadowStates.h"

#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/shell/BankManager.h"

using ov::_sRender;
using ov::_sScene;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sState;
using ov::_sSerial::_sVector4d;
namespace sp = shader_param;

namespace {

// Values of _sState::fillType tested here; casting treats every other value as opaque.
constexpr u8 kFillPunchThrough = 1;
constexpr u8 kFillBlended = 2;
constexpr u32 kShadowUnit = 7;

// Compares manager pointers, not layer numbers. The null test on the current manager keeps an
// empty slot from matching when nothing is being drawn. `layer` indexes the array unchecked.
bool onLayer(int layer) {
  return g_pSceneManager != nullptr && ov::_sSceneManager::getCurrent() != nullptr &&
         ov::_sSceneManager::getCurrent() == g_pSceneManager->m_pSceneManager[layer];
}

// Converting a float outside the s32 range is undefined, so such values give 0 rather than a
// clamped limit. NaN fails both comparisons and gives 0 too. The fraction is dropped towards zero:
// -3.7 becomes -3.
s32 truncated(f32 v) { return v > -2147483520.0f && v < 2147483520.0f ? static_cast<s32>(v) : 0; }

// The depth-only shader of a caster: vertex-blended models by their
// state's influences (2, else 4), textured for punch-through.
const ov::_sShader* casterShader(const ov::_sModel* model, const _sState& state, bool textured) {
  // A null model takes the unblended shaders at the end.
  if (model != nullptr && model->isVertexBlendModel()) {
    if (state.maxInfluence == 2) return textured ? g_pShaderSCTW2 : g_pShaderSCW2;
    return textured ? g_pShaderSCTW4 : g_pShaderSCW4;
  }
  return textured ? g_pShaderSCT : g_pShaderSC;
}

// The receiving draw; `lsg` adds the scattering, water and spot constants.
void receive(bool lsg) {
  const _sState* state = _sRender::getCurrentState();
  ov::_sModel* model = _sRender::getCurrentModel();
  const s32 index = _sRender::getCurrentStateIndex();
  _sRender::loadState(state, model);
  ov::_sRenderModel::setUVAnim(state, model, index);
  const ov::_sSerial::_sTexture* shadow = g_pShader != nullptr ? g_pShader->m_pShadowDepthTexture : nullptr;
  _sRender::loadTexture(kShadowUnit, shadow);
  if (shadow != nullptr) {
    // Outside the map nothing casts: the border is the far depth.
    static constexpr GLfloat kBorder[4] = {1, 1, 1, 1};
    // glTexParameterfv acts on the texture bound to the active unit, so this has to follow the
    // load of the shadow texture.
    ov::g_gl.glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, kBorder);
  }
  ov::_sRenderModel::setMaterial(state, model, index);
  ov::_sRenderModel::execShader(state);
  // Null without a shader frame, a state or a constant block for the state's shader; the shape is
  // then still drawn, only without the constants below.
  acpShaderConstantParam* block =
      g_pShader != nullptr && state != nullptr ? g_pShader->getShaderConstantParamTop(state->pShader) : nullptr;
  if (block != nullptr) {
    const _sMatrix34& world =
        model != nullptr && model->getWorldMatrix() != nullptr ? *model->getWorldMatrix() : _sMatrix34::unit;
    _sMatrix44 p;
    // Matrices hold the translation in the last column, so the world matrix on the right is
    // applied to a vertex first and the shadow matrix second. Swapping them would break the lookup
    // for every model not at the origin.
    p.setMul(g_pShader->m_mtxShadowTexture, world);
    _sVector4d rows[4];
    for (int r = 0; r < 4; ++r) rows[r] = {p.m[r][0], p.m[r][1], p.m[r][2], p.m[r][3]};
    block[sp::kShadowTexBiasVS].setArray(4, rows);
    block[sp::kShadowTexBiasPS].setArray(4, rows);
    if (lsg) {
      // The state needs no test here, because a block is looked up only for a non-null state.
      const ov::_sShader* shader = state->pShader;
      setWorldMatrixConstant(shader, block);
      setLSPixelConstant(shader, block);
      setWaterWaveConstant(shader, block);
      setSpotParamConstant(shader, block);
      setWaterLevelConstant(shader, block);
    }
  }
  _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

// A model without self-shadow draws its opaque and punch-through shapes on
// layer 10 (before it casts on layer 9) and its blended shapes on layer 8.
bool drawnWithoutSelfShadow() {
  // The test excludes one layer per kind instead of selecting one: a blended state is skipped on
  // kLayerCastersNoSelf, any other on kLayerMain, and on all remaining layers both are drawn. A
  // null state counts as not blended.
  const _sState* state = _sRender::getCurrentState();
  const bool blended = state != nullptr && state->fillType == kFillBlended;
  return !(blended ? onLayer(VRBSceneManager::kLayerCastersNoSelf) : onLayer(VRBSceneManager::kLayerMain));
}

// The two draws and the layer are template arguments, so each instance is an ordinary function
// that fits the engine's callback type and needs no data of its own. Without a scene manager the
// layer test fails and Other runs.
template <void (*Cast)(void*), void (*Other)(void*), int Layer>
void castOn(void* data) {
  if (onLayer(Layer)) {
    Cast(data);
  } else {
    Other(data);
  }
}

// The roles: their plain and light-scattering callbacks and descriptor.
struct Role {
  acpCallBack plain, lsg;
  const ShadowUserData* descriptor;
  acpCallBack callBack(bool flag) const { return flag ? lsg : plain; }
};

}  // namespace

// Colour writes go off before any test, so they are off even when nothing is drawn, and they are
// not turned back on here.
void procCallBackSC(void*) {
  _sRender::setColorMask(false, false, false, false);
  const _sState* state = _sRender::getCurrentState();
  const ov::_sModel* model = _sRender::getCurrentModel();
  if (state == nullptr) return;
  // Either flag is enough: the model installers mark the model, the state installers the single
  // states.
  const bool user = (model != nullptr && (model->ulFlags & ov::_sModel::FLAG_USER_DRAW) != 0) ||
                    (state->ulStateFlags & _sState::FLAG_USER_DRAW) != 0;
  if (!user || state->fillType == kFillBlended) return;
  _sRender::setCullMode(state->cullMode);
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_ON, _sScene::CMP_LEQUAL, true);
  bool textured = false;
  if (state->fillType == kFillPunchThrough) {
    _sRender::setEnablePunchThrough(true, state->alphaRef);
    _sRender::setEnableAlphaBlend(false);
    // The alpha test needs the texture, so punch-through casters load their first one on unit 0
    // and take a textured shader.
    if (state->texture.getSize() > 0) _sRender::loadTexture(0, state->texture[0]);
    textured = true;
  } else {
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
  }
  // Each part is truncated before it is added. With depthBias 3 and rate 2.5 the state gives 7; a
  // frame bias of 1.25 then adds 1 when m_bShadowBiasSelect is set (8), else 12 from 12.5 (19).
  // Multiplying by ten before truncation keeps the first decimal.
  s32 bias = truncated(static_cast<f32>(state->depthBias) * state->depthBiasRate);
  f32 slope = state->depthBiasSlope;
  if (const acpShader* frame = g_pShader) {
    bias += frame->m_bShadowBiasSelect ? truncated(frame->m_fShadowDepthBias)
                                       : truncated(10.0f * frame->m_fShadowDepthBias);
    slope += frame->m_fShadowSlopeBias;
  }
  _sRender::setDepthBias(bias, slope);
  if (ov::_sShaderConstant* constant = _sRender::getShaderConstant()) {
    // Maps 0 to 255 onto 0 to 1; the model's transparency scales it only under FLAG_FORCED_ALPHA.
    // Opacity 255 with a transparency of 0.5 gives 0.5.
    f32 alpha = static_cast<f32>(state->opacity) / 255.0f;
    if (model != nullptr && (model->ulFlags & ov::_sModel::FLAG_FORCED_ALPHA) != 0) alpha *= model->getTransparency();
    constant->opacity = alpha;
  }
  _sRender::loadShader(casterShader(model, *state, textured));
  _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

void procCallBackSR(void*) { receive(false); }

void procCallBackSRLSG(void*) { receive(true); }

void procCallBackSR_NS(void*) {
  if (drawnWithoutSelfShadow()) receive(false);
}

void procCallBackSRLSG_NS(void*) {
  if (drawnWithoutSelfShadow()) receive(true);
}

void procCallBackSCSR(void* data) { castOn<procCallBackSC, procCallBackSR, VRBSceneManager::kLayerShadowMap>(data); }

void procCallBackSCSRLSG(void* data) {
  castOn<procCallBackSC, procCallBackSRLSG, VRBSceneManager::kLayerShadowMap>(data);
}

// Caster-only models never reach receive(): outside the shadow map they go to the plain draw.
void procCallBackSCND(void* data) {
  castOn<procCallBackSC, procCallBackND_Const, VRBSceneManager::kLayerShadowMap>(data);
}

void procCallBackSCNDLSG(void* data) {
  castOn<procCallBackSC, procCallBackNDLSG, VRBSceneManager::kLayerShadowMap>(data);
}

// Two layer tests in a row: off the caster layer, procCallBackSR_NS makes its own and may draw
// nothing.
void procCallBackSCSR_NS(void* data) {
  castOn<procCallBackSC, procCallBackSR_NS, VRBSceneManager::kLayerShadowNoSelf>(data);
}

void procCallBackSCSRLSG_NS(void* data) {
  castOn<procCallBackSC, procCallBackSRLSG_NS, VRBSceneManager::kLayerShadowNoSelf>(data);
}

namespace {

// Callback and descriptor have to agree: the descriptor's self-shadow byte decides which layer
// gets the caster, and the callback casts only on the layer compiled into it. Change one and the
// other must follow.
constexpr Role kCasterReceiver{procCallBackSCSR, procCallBackSCSRLSG, &SUD_SCSR};
constexpr Role kCaster{procCallBackSCND, procCallBackSCNDLSG, &SUD_SCND};
constexpr Role kReceiver{procCallBackSR, procCallBackSRLSG, &SUD_NDSR};
constexpr Role kCasterReceiverNoSelf{procCallBackSCSR_NS, procCallBackSCSRLSG_NS, &SUD_SCSR_NS};

// Gives null without a bank manager or a name, which the database installers accept.
ov::_sSerial::_sSceneDatabase* databaseNamed(const char* name) {
  return g_pBankManager != nullptr && name != nullptr ? g_pBankManager->getSceneDatabase(name, 0) : nullptr;
}

}  // namespace

// The name form only looks up the database and calls the overload below it. The descriptor is
// passed by address, which is fine because the SUD_ constants live as long as the program.
#define VRB_SHADOW_ROLE_INSTALLERS(RoleName, role)                                              \
  void setStateShadow##RoleName(const char* name, bool flag) {                                 \
    setStateShadow##RoleName(databaseNamed(name), flag);                                        \
  }                                                                                             \
  void setStateShadow##RoleName(ov::_sSerial::_sSceneDatabase* database, bool flag) {           \
    setStateCallBackByDB(database, role.callBack(flag), nullptr, role.descriptor);              \
  }                                                                                             \
  void setStateShadow##RoleName(ov::_sModel* model, bool flag) {                                \
    setStateCallBackByModel(model, role.callBack(flag), nullptr, role.descriptor);              \
  }                                                                                             \
  void setStateShadow##RoleName(ov::_sTree* tree, bool flag) {                                  \
    setStateCallBackByTree(tree, role.callBack(flag), nullptr, role.descriptor);                \
  }                                                                                             \
  void setModelShadow##RoleName(ov::_sModel* model, bool flag) {                                \
    setModelCallBackByModel(model, role.callBack(flag), nullptr, role.descriptor);              \
  }                                                                                             \
  void setModelShadow##RoleName(ov::_sTree* tree, bool flag) {                                  \
    setModelCallBackByTree(tree, role.callBack(flag), nullptr, role.descriptor);                \
  }
// Each line defines six functions, matching the header's macro of the same name.
VRB_SHADOW_ROLE_INSTALLERS(CasterReceiver, kCasterReceiver)
VRB_SHADOW_ROLE_INSTALLERS(Caster, kCaster)
VRB_SHADOW_ROLE_INSTALLERS(Receiver, kReceiver)
VRB_SHADOW_ROLE_INSTALLERS(CasterReceiverNoSelf, kCasterReceiverNoSelf)
#undef VRB_SHADOW_ROLE_INSTALLERS
