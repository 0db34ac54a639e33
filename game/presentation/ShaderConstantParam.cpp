/*
 * Looks up the shader constants that the game writes itself and fills them while models are drawn.
 * A table built once pairs shaders with blocks of handles in one flat array. During a draw, a
 * callback loads the current shape's state, finds the block by the state's shader, writes
 * matrices, scattering, water or spot values through its handles, then draws the display list. The
 * values come from the shader frame, the current layer's view and the current model. The
 * installers at the end hang such callbacks on states or models, so the table has to exist before
 * the callbacks can write constants.
 */
#include "game/presentation/ShaderConstantParam.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sRender;
using ov::_sShader;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sState;
using ov::_sSerial::_sVector4d;
namespace sp = shader_param;

// The row order carries meaning: blockOf tells the layout from the row number, full blocks first,
// then shadow, then spot, and the sky domes are fetched by row index. Each top is the sum of the
// blocks before it. With 16 shared entries and 26 in a full block, row 1 starts at 16 + 26 = 42. A
// new row therefore goes at the end of its own group, and the tops after it move.
const ShaderParamTop shader_param_top_list[sp::kRows] = {
    {"VRB_baseTexture_HVC", sp::kPostEffects + 0 * sp::kFull},
    {"VRB_baseTexture_HVC_SR", sp::kPostEffects + 1 * sp::kFull},
    {"VRB_baseTexture2_HVC", sp::kPostEffects + 2 * sp::kFull},
    {"VRB_baseTexture2_HVC_SR", sp::kPostEffects + 3 * sp::kFull},
    {"VRB_LS_SkyDome_P", sp::kPostEffects + 4 * sp::kFull},
    {"VRB_LS_SkyDomeN_P", sp::kPostEffects + 5 * sp::kFull},
    {"VRB_water_HVC", sp::kPostEffects + 6 * sp::kFull},
    {"VRB_water_HVC_SR", sp::kPostEffects + 7 * sp::kFull},
    {"VRB_baseTexture_HVC_spot", sp::kPostEffects + 8 * sp::kFull},
    {"VRB_baseTexture_HVC_SR_spot", sp::kPostEffects + 9 * sp::kFull},
    {"VRB_baseTexture2_HVC_spot", sp::kPostEffects + 10 * sp::kFull},
    {"VRB_baseTexture2_HVC_SR_spot", sp::kPostEffects + 11 * sp::kFull},
    {"VRB_water_HVC_spot", sp::kPostEffects + 12 * sp::kFull},
    {"VRB_water_HVC_SR_spot", sp::kPostEffects + 13 * sp::kFull},
    {"VRB_W2_baseTexture_HVC_SR_new", sp::kPostEffects + 14 * sp::kFull},
    {"VRB_dryAndWet_Sm_VC_SR", sp::kPostEffects + 15 * sp::kFull},
    {"VRB_EVP_dryAndWet_Sm_VC_SR", sp::kPostEffects + 16 * sp::kFull},
    {"VRB_normalMapShader_SpecMask_VC_SR", sp::kPostEffects + 17 * sp::kFull + 0 * sp::kShadow},
    {"VRB_W4_skinShader_SR", sp::kPostEffects + 17 * sp::kFull + 1 * sp::kShadow},
    {"VRB_W2_cloth_N_SR", sp::kPostEffects + 17 * sp::kFull + 2 * sp::kShadow},
    {"VRB_W2_eyeShader_SR", sp::kPostEffects + 17 * sp::kFull + 3 * sp::kShadow},
    {"VRB_W2_normalMapShader_S_SR", sp::kPostEffects + 17 * sp::kFull + 4 * sp::kShadow},
    {"VRB_W2_baseTexture_VC_spot", sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 0 * sp::kSpot},
    {"VRB_W2_stencilGlowCreature_N_Sm_VC_spot", sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 1 * sp::kSpot},
    {"VRB_W2_normalMapShader_SpecMask_VC_spot", sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 2 * sp::kSpot},
    {"VRB_baseTexture_VC_spot", sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 3 * sp::kSpot},
    {"VRB_normalMapShader_SpecMaskA_VC_spot", sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 4 * sp::kSpot},
};
// Ties the last block's end to the size of the handle array, so a changed row or block count that
// is not carried through stops the build.
static_assert(sp::kPostEffects + 17 * sp::kFull + 5 * sp::kShadow + 5 * sp::kSpot == sp::kEntries);

namespace {

// One handle to look up. The vertex flag picks which program's constant table is searched; a
// parameter used by both programs needs two entries, as mtxWorld34 has.
struct Lookup {
  const char* shader;  // null: the block's shader
  bool vertex;
  const char* parameter;
};

// Entries 0 to 15.
constexpr Lookup kPostEffectParams[sp::kPostEffects] = {
    {"VRB_ToneInitial", true, "cvs_vToneMapSize"},   {"VRB_ToneIterative", true, "cvs_vToneMapSize"},
    {"VRB_ToneFinal", true, "cvs_vToneMapSize"},     {"VRB_ToneFinal", false, "cps_vToneMapSize"},
    {"VRB_TexClear", false, "vClearColor"},          {"VRB_Glare", false, "vGlareA"},
    {"VRB_Glare", false, "vGlareB"},                 {"VRB_GaussianBlurH", true, "vGlareMapSize"},
    {"VRB_GaussianBlurH", true, "vGlareOffset"},     {"VRB_GaussianBlurH", false, "vGlareWeight0"},
    {"VRB_GaussianBlurH", false, "vGlareWeight1"},   {"VRB_GaussianBlurV", true, "vGlareMapSize"},
    {"VRB_GaussianBlurV", true, "vGlareOffset"},     {"VRB_GaussianBlurV", false, "vGlareWeight0"},
    {"VRB_GaussianBlurV", false, "vGlareWeight1"},   {"VRB_AddFrameT2", false, "vToneKey"},
};

// A full block; a shadow block is its first two entries.
constexpr Lookup kFullParams[sp::kFull] = {
    {nullptr, true, "mtxShadowTexBias"},   {nullptr, false, "mtxShadowTexBias"},
    {nullptr, true, "mtxWorld34"},         {nullptr, false, "mtxWorld34"},
    {nullptr, true, "mtxWorldView34"},     {nullptr, false, "mtxWorldView34"},
    {nullptr, true, "cvsData0"},           {nullptr, true, "cvsData1"},
    {nullptr, true, "cvsData2"},           {nullptr, true, "cvsData3"},
    {nullptr, true, "cvsData4"},           {nullptr, false, "cpsData0"},
    {nullptr, false, "cpsData1"},          {nullptr, false, "cpsData2"},
    {nullptr, false, "cpsData3"},          {nullptr, false, "cpsData4"},
    {nullptr, true, "cvsWaterWaveData0"},  {nullptr, true, "cvsWaterWaveData1"},
    {nullptr, false, "cpsWaterWaveData0"}, {nullptr, false, "cpsWaterWaveData1"},
    {nullptr, false, "cpsSpotParam0"},     {nullptr, false, "cpsSpotParam1"},
    {nullptr, false, "cpsWorldLightDir"},  {nullptr, true, "cvsf4WaterLevel0"},
    {nullptr, true, "cvsf4WaterLevel1"},   {nullptr, false, "cpsSkyParam0"},
};

// setSpotParamConstant2 writes this block by plain positions 0 to 3, so this order and that
// function have to change together.
constexpr Lookup kSpotParams[sp::kSpot] = {
    {nullptr, false, "cpsSpotParam0"},
    {nullptr, false, "cpsSpotParam1"},
    {nullptr, false, "cpsWorldLightDir"},
    {nullptr, true, "mtxWorldView34"},
};

// The block layout of a row.
struct BlockKind {
  // Points at the first of count lookups; the handle at position k of a block belongs to
  // params[k].
  const Lookup* params;
  int count;
};
// Shadow rows reuse the full list with a smaller count, which works because the two shadow matrix
// lookups stand first in it.
BlockKind blockOf(int row) {
  if (row < sp::kFullRows) return {kFullParams, sp::kFull};
  if (row < sp::kFullRows + sp::kShadowRows) return {kFullParams, sp::kShadow};
  return {kSpotParams, sp::kSpot};
}

// False means that the shader, its program or its constant table is missing. True does not promise
// that the parameter exists: that is told by the index in the record, which set and setArray test
// before writing.
bool lookUp(const char* shaderName, const char* parameter, bool vertex, acpShaderConstantParam* record) {
  // Reset before the early returns, so a failed lookup leaves a handle that the setters skip.
  record->m_param.index = -1;
  const ov::_sShaderManager* manager = ov::_sScene::pShaderManager;
  const _sShader* shader = manager != nullptr && shaderName != nullptr ? manager->getShaderByName(shaderName) : nullptr;
  if (shader == nullptr) return false;
  // The casts bring both arms of the conditional to the one base type it needs.
  const ov::_sShaderProgram* program = vertex ? static_cast<const ov::_sShaderProgram*>(shader->getVertexShader())
                                              : static_cast<const ov::_sShaderProgram*>(shader->getPixelShader());
  ov::_sShaderConstantTable* table = program != nullptr ? program->getShaderConstTable() : nullptr;
  if (table == nullptr) return false;
  record->m_pTable = table;
  table->getParameter(parameter, &record->m_param);
  return true;
}

// Once per shader the engine lacks.
void reportMissing(std::set<std::string>& said, const char* shader) {
  // The insert reports true only for a name not yet in the set, so a shader with 26 failing
  // lookups gives one line.
  if (said.insert(shader).second) {
    ov::_sDebug::putConsole("[acpShader] warning: shader[%s] is not registered; its constants are not written.",
                            shader);
  }
}

// The current layer's view (identity outside a layer's draw).
const _sMatrix34& currentView() {
  // Returned by reference, so the result follows the layer's own matrix and is not a snapshot.
  const ov::_sSceneManager* manager = ov::_sSceneManager::getCurrent();
  return manager != nullptr ? manager->mtxView : _sMatrix34::unit;
}

// The current model's world-view matrix as four column vectors (w 0, 0, 0, 1).
void worldViewColumns(_sVector4d out[4]) {
  // Without a model or a world matrix the unit matrix stands in, so the result is then the plain
  // view.
  const ov::_sModel* model = _sRender::getCurrentModel();
  const _sMatrix34 world = model != nullptr && model->getWorldMatrix() != nullptr ? *model->getWorldMatrix()
                                                                                   : _sMatrix34::unit;
  // View stands on the left: a point goes through the model's world matrix first, then the view.
  const _sMatrix34 wv = currentView() * world;
  // Turns the rows of the 3x4 matrix into columns. A world-view that only moves by (5, 6, 7) gives
  // (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0) and (5, 6, 7, 1).
  for (int c = 0; c < 4; ++c) out[c] = {wv.m[0][c], wv.m[1][c], wv.m[2][c], c == 3 ? 1.0f : 0.0f};
}

// The spot terms and the light direction of the camera spot light. False
// without a shader frame.
bool spotVectors(_sVector4d out[3]) {
  // Fills all three vectors or none; on false the caller's array stays unset and must not be
  // written to the shader.
  const acpShader* frame = g_pShader;
  if (frame == nullptr) return false;
  out[0] = {frame->m_fSpotAngleAdd, frame->m_fSpotAngleMul, frame->m_fSpotAngleMax, frame->m_fSpotAnglePow};
  // The third component is fixed at 0; the power stays in w, as in the angle vector.
  out[1] = {frame->m_fSpotLengthSub, frame->m_fSpotLengthMul, 0.0f, frame->m_fSpotLengthPow};
  // The current game camera's view direction in the layer's view axes, with
  // w 1, normalised over all four components.
  ov::_sSerial::_sVector3d c{0.0f, 0.0f, -1.0f};
  // Each link of the chain may be null; the direction then stays at (0, 0, -1).
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (const acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameras->m_iCurrentIndex) : nullptr) {
    c = camera->vDirection;
  }
  // Only the 3x3 part is applied, since a direction must not pick up the view's translation.
  const _sMatrix34& r = currentView();
  _sVector4d n{r.m[0][0] * c.x + r.m[0][1] * c.y + r.m[0][2] * c.z,
               r.m[1][0] * c.x + r.m[1][1] * c.y + r.m[1][2] * c.z,
               r.m[2][0] * c.x + r.m[2][1] * c.y + r.m[2][2] * c.z, 1.0f};
  // The w of 1 keeps the length at 1 or more, so the division never meets zero. It also shortens
  // the direction: (0, 0, -1) under a unit view has length 1.414 and becomes (0, 0, -0.707,
  // 0.707).
  const f32 len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w);
  out[2] = {n.x / len, n.y / len, n.z / len, n.w / len};
  return true;
}

// Null when there is no shader frame, no state, or no row for the state's shader. A block that is
// not null thus proves the state is not null, and the callbacks rely on this when they read its
// shader.
acpShaderConstantParam* blockOfState(const _sState* state) {
  return g_pShader != nullptr && state != nullptr ? g_pShader->getShaderConstantParamTop(state->pShader) : nullptr;
}

// The common frame of the model callbacks up to the constants; the state.
const _sState* beginShape() {
  // Stands in for the engine's own set-up of a shape: state, texture animation, material, then
  // shader. Callers write their constants after this and before drawShape, so that the values are
  // in place when the display list runs.
  const _sState* state = _sRender::getCurrentState();
  ov::_sModel* model = _sRender::getCurrentModel();
  const s32 index = _sRender::getCurrentStateIndex();
  _sRender::loadState(state, model);
  ov::_sRenderModel::setUVAnim(state, model, index);
  ov::_sRenderModel::setMaterial(state, model, index);
  ov::_sRenderModel::execShader(state);
  return state;
}

// Ends a callback. A shape whose callback returns before this call is not drawn by it.
void drawShape() { _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr); }

// Converting a float outside the integer's range is undefined in C++, so such values become 0. The
// negated test also catches NaN, for which both comparisons are false. 2147483520 is the largest
// float below 2^31; the limits themselves give 0 too. Inside the range the fraction is dropped:
// -7.9 becomes -7.
s32 truncated(f32 v) {
  if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
  return static_cast<s32>(v);
}

// Draws a sky dome shape with settings made by hand instead of beginShape. The row and the name
// must mean the same shader, because the name is used only when the table does not exist.
void skyDome(int row, const char* name) {
  // The dome is left out of the shadow map layer, so it casts no shadow there.
  if (g_pSceneManager != nullptr &&
      ov::_sSceneManager::getCurrent() == g_pSceneManager->m_pSceneManager[VRBSceneManager::kLayerShadowMap]) {
    return;
  }
  const _sState* state = _sRender::getCurrentState();
  if (state != nullptr) {
    _sRender::setCullMode(state->cullMode);
    // Depth mode is fixed here and not taken from the state, unlike culling and the blend factors.
    _sRender::setDepthMode(ov::_sScene::DEPTHBUFFER_ON, ov::_sScene::CMP_LEQUAL, true);
    _sRender::setBlendMode(static_cast<ov::_sScene::BLEND_MODE>(state->blendMode),
                           static_cast<ov::_sScene::BLEND_FACTOR>(state->blendSrc),
                           static_cast<ov::_sScene::BLEND_FACTOR>(state->blendDst));
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    // Only the first texture is bound; the size test keeps a state without textures from being
    // indexed.
    if (state->texture.getSize() > 0) _sRender::loadTexture(0, state->texture[0]);
    // The product is formed in float and then cut to a whole number: a bias of 3 at a rate of 0.5
    // gives 1.5 and is passed as 1.
    _sRender::setDepthBias(truncated(static_cast<f32>(state->depthBias) * state->depthBiasRate),
                           state->depthBiasSlope);
  }
  const _sShader* shader = nullptr;
  if (g_pShader != nullptr && g_pShader->m_pShaderConstantParamList != nullptr) {
    // The row may hold null when the engine lacks the shader; the block lookup below then gives
    // null as well and the constants are skipped.
    shader = g_pShader->m_pShaderConstantParamList[row].m_pShader;
  } else if (ov::_sScene::pShaderManager != nullptr) {
    shader = ov::_sScene::pShaderManager->getShaderByName(name);
  }
  _sRender::loadShader(shader);
  // Constants are written after the shader is loaded and before the shape is drawn. The scroll is
  // read anew on each draw, so the step made by the frame's execute shows without any further
  // call.
  if (acpShaderConstantParam* block = g_pShader != nullptr ? g_pShader->getShaderConstantParamTop(shader) : nullptr) {
    setWorldMatrixConstant(shader, block);
    setLSPixelConstant(shader, block);
    const f32* s = g_pShader->m_fSkyScroll;
    block[sp::kSkyParam].set({s[0], s[1], s[2], s[3]});
  }
  drawShape();
}

// Runs apply on the state of each shape in the model, passing over empty shapes and shapes without
// a state. If shapes share a state, apply meets it more than once, so it should give the same
// result when repeated.
template <class Apply>
void forEachShapeState(ov::_sModel* model, Apply apply) {
  const ov::_sSerial::_sShapeHeader* header = model != nullptr ? model->getShapeHeader() : nullptr;
  if (header == nullptr) return;
  const u16 count = static_cast<u16>(header->getShapeNumber());
  for (u32 i = 0; i < count; ++i) {
    const ov::_sSerial::_sShape* shape = header->getShape(static_cast<s32>(i));
    if (shape != nullptr && shape->state != nullptr) apply(*shape->state);
  }
}

// Visits the models of a tree through its map of model nodes; a null tree, null nodes and nodes
// without a model are passed over.
template <class Apply>
void forEachTreeModel(ov::_sTree* tree, Apply apply) {
  if (tree == nullptr) return;
  for (auto& [index, node] : tree->mapModelNode) {
    if (ov::_sModel* model = node != nullptr ? node->getModel() : nullptr) apply(model);
  }
}

// Stores the bare pointers and copies nothing, so the data and the descriptor must live as long as
// the state can still be drawn. The cast drops const only to fit the state's field.
void installOnState(_sState& state, acpCallBack fn, void* data, const ShadowUserData* descriptor) {
  state.fpCallBack = fn;
  state.pCallBackData = data;
  state.pUserData = const_cast<ShadowUserData*>(descriptor);
  // Added with an or, so the state's other flags survive.
  state.ulStateFlags |= _sState::FLAG_USER_DRAW;
}

}  // namespace

// A handle that was never looked up or whose lookup failed has a negative index, and the write is
// dropped. Callers can therefore write a whole block without asking which constants the shader
// really has.
void acpShaderConstantParam::set(const _sVector4d& value) const {
  if (m_param.index >= 0 && m_pTable != nullptr) m_pTable->setVector(&m_param, value);
}

// Same test as set; values must point to at least count vectors.
void acpShaderConstantParam::setArray(u32 count, const _sVector4d* values) const {
  if (m_param.index >= 0 && m_pTable != nullptr) m_pTable->setVectorArray(&m_param, count, values);
}

// Fills one handle outside the table; the result has the same meaning as that of lookUp.
bool getVertexShaderParam(const char* shader, const char* parameter, acpShaderConstantParam* record) {
  return lookUp(shader, parameter, true, record);
}

bool getPixelShaderParam(const char* shader, const char* parameter, acpShaderConstantParam* record) {
  return lookUp(shader, parameter, false, record);
}

// Rebuilds the rows from scratch, so calling it again does not leak the old ones. It points into
// the handle array and does not create it.
void acpShader::initConstantTableParamList() {
  terminateConstantTableParamList();
  m_pShaderConstantParamList = new acpShaderConstantParamList[sp::kRows];
  const ov::_sShaderManager* manager = ov::_sScene::pShaderManager;
  for (int row = 0; row < sp::kRows; ++row) {
    acpShaderConstantParamList& r = m_pShaderConstantParamList[row];
    // A shader the engine lacks leaves null here. Such a row is never matched, since the search
    // returns early for a null shader.
    r.m_pShader = manager != nullptr ? manager->getShaderByName(shader_param_top_list[row].name) : nullptr;
    // Without the handle array the top stays null; the list alone can still tell which shader a
    // row has.
    r.m_pTop = m_pShaderConstantParam != nullptr ? m_pShaderConstantParam + shader_param_top_list[row].top : nullptr;
  }
}

// The order matters: the old table goes first, then the array is allocated, and only then are the
// rows built, because each row's top is an address inside the array. The handles are filled last,
// through those tops.
void acpShader::initConstantTableParam() {
  terminateConstantTableParam();
  m_pShaderConstantParam = new acpShaderConstantParam[sp::kEntries];
  initConstantTableParamList();
  // Shared by both loops, so a shader named in each is still reported once.
  std::set<std::string> said;
  for (int i = 0; i < sp::kPostEffects; ++i) {
    const Lookup& l = kPostEffectParams[i];
    if (!lookUp(l.shader, l.parameter, l.vertex, &m_pShaderConstantParam[i])) reportMissing(said, l.shader);
  }
  for (int row = 0; row < sp::kRows; ++row) {
    const char* name = shader_param_top_list[row].name;
    const BlockKind kind = blockOf(row);
    acpShaderConstantParam* block = m_pShaderConstantParamList[row].m_pTop;
    // Only as many entries as the row's kind has are filled; going further would overwrite the
    // start of the next row's block.
    for (int k = 0; k < kind.count; ++k) {
      if (!lookUp(name, kind.params[k].parameter, kind.params[k].vertex, &block[k])) reportMissing(said, name);
    }
  }
}

// Searches the rows in order and compares shader addresses, so the rows must come from the same
// set of engine shaders as the states being drawn.
acpShaderConstantParam* acpShader::getShaderConstantParamTop(const _sShader* shader) const {
  if (shader == nullptr || m_pShaderConstantParamList == nullptr) return nullptr;
  for (int row = 0; row < sp::kRows; ++row) {
    if (m_pShaderConstantParamList[row].m_pShader == shader) return m_pShaderConstantParamList[row].m_pTop;
  }
  return nullptr;
}

// Asks the engine for the shader first, so a name it does not know ends as null in the search
// above.
acpShaderConstantParam* acpShader::getShaderConstantParamTop(const char* name) const {
  const ov::_sShaderManager* manager = ov::_sScene::pShaderManager;
  return manager != nullptr && name != nullptr ? getShaderConstantParamTop(manager->getShaderByName(name)) : nullptr;
}

// The list owns only its rows; the blocks they point to belong to the handle array. Clearing the
// pointer makes a second call do nothing.
void acpShader::terminateConstantTableParamList() {
  delete[] m_pShaderConstantParamList;
  m_pShaderConstantParamList = nullptr;
}

// Drops the rows along with the array, since their tops would otherwise point into freed memory.
// Blocks handed out earlier are invalid after this.
void acpShader::terminateConstantTableParam() {
  terminateConstantTableParamList();
  delete[] m_pShaderConstantParam;
  m_pShaderConstantParam = nullptr;
}

void setWorldMatrixConstant(const _sShader*, acpShaderConstantParam* block) {
  const ov::_sModel* model = _sRender::getCurrentModel();
  const _sMatrix34 m = model != nullptr && model->getWorldMatrix() != nullptr ? *model->getWorldMatrix()
                                                                               : _sMatrix34::unit;
  _sVector4d world[3];
  // Vector i holds column i of the 3x3 part, with the translation's component i in w. A world
  // matrix that only moves by (5, 6, 7) gives (1, 0, 0, 5), (0, 1, 0, 6) and (0, 0, 1, 7). The
  // world-view below is packed otherwise: four vectors, with the translation in the last.
  for (int i = 0; i < 3; ++i) world[i] = {m.m[0][i], m.m[1][i], m.m[2][i], m.m[i][3]};
  block[sp::kWorldVS].setArray(3, world);
  block[sp::kWorldPS].setArray(3, world);
  _sVector4d wv[4];
  worldViewColumns(wv);
  block[sp::kWorldViewVS].setArray(4, wv);
  block[sp::kWorldViewPS].setArray(4, wv);
}

// Writes nothing without the daylight model. The colours and the sun direction fill xyz, and the
// scalar terms ride along in the w components to save constants.
void setLSPixelConstant(const _sShader*, acpShaderConstantParam* block) {
  const vrbLightScattering* ls = g_pShader != nullptr ? g_pShader->m_pLightScattering : nullptr;
  if (ls == nullptr) return;
  const auto rgb = [](const f32* c, f32 w) { return _sVector4d{c[0], c[1], c[2], w}; };
  const _sVector4d data[5] = {
      rgb(ls->m_fRayleighScaled, ls->m_fPhase[0]), rgb(ls->m_fMieScaled, ls->m_fPhase[1]),
      rgb(ls->m_fInvSum, ls->m_fOutFactor),        rgb(ls->m_fSunColor, ls->m_fInFactor),
      rgb(ls->m_fSunDirection, ls->m_fPhase[2]),
  };
  // The same five vectors go to both programs. Adding k to the base works because the five data
  // entries of each program lie side by side in the full layout.
  for (int k = 0; k < 5; ++k) {
    block[sp::kLSDataVS + k].set(data[k]);
    block[sp::kLSDataPS + k].set(data[k]);
  }
}

// Needs a full block. The phases change with the frame's execute, while the middle two components
// of the second vertex vector are fixed at 1.
void setWaterWaveConstant(const _sShader*, acpShaderConstantParam* block) {
  const acpShader* f = g_pShader;
  if (f == nullptr) return;
  const f32* p = f->m_fWaterWavePhase;
  block[sp::kWaterWaveVS].set({p[0], p[1], p[2], p[3]});
  block[sp::kWaterWaveVS + 1].set({f->m_fWaterVertexData1X, 1.0f, 1.0f, f->m_fWaterVertexData1W});
  const f32* d0 = f->m_fWaterPixelData0;
  const f32* d1 = f->m_fWaterPixelData1;
  block[sp::kWaterWavePS].set({d0[0], d0[1], d0[2], d0[3]});
  block[sp::kWaterWavePS + 1].set({d1[0], d1[1], d1[2], d1[3]});
}

// For full blocks, where the spot entries lie at named offsets; spot blocks have their own version
// below.
void setSpotParamConstant(const _sShader*, acpShaderConstantParam* block) {
  _sVector4d v[3];
  if (!spotVectors(v)) return;
  block[sp::kSpotParam0].set(v[0]);
  block[sp::kSpotParam1].set(v[1]);
  block[sp::kWorldLightDir].set(v[2]);
}

// For spot blocks only: it writes positions 0 to 3 directly. In a full block those positions are
// the shadow and world matrices, which would be overwritten with spot values.
void setSpotParamConstant2(const _sShader*, acpShaderConstantParam* block) {
  _sVector4d v[3];
  if (spotVectors(v)) {
    for (int k = 0; k < 3; ++k) block[k].set(v[k]);
  }
  // Written even without a shader frame, since the matrix depends only on the layer and the model.
  _sVector4d wv[4];
  worldViewColumns(wv);
  block[3].setArray(4, wv);
}

// The two levels are statics of the boss class, so every model drawn through here gets the same
// pair.
void setWaterLevelConstant(const _sShader*, acpShaderConstantParam* block) {
  block[sp::kWaterLevel].set(TEnemyBossFrog::s_vecWaterLevel[0]);
  block[sp::kWaterLevel + 1].set(TEnemyBossFrog::s_vecWaterLevel[1]);
}

// Plain user draw: the shape is set up and drawn with no extra constants.
void procCallBackND(void*) {
  beginShape();
  drawShape();
}

// Belongs on states whose shader is in a spot row. With a shader outside the table the shape is
// still drawn, just without these constants.
void procCallBackND_Const(void*) {
  const _sState* state = beginShape();
  if (acpShaderConstantParam* block = blockOfState(state)) setSpotParamConstant2(state->pShader, block);
  drawShape();
}

// Belongs on states whose shader has a full block. The setters use offsets across the whole
// layout, so with a shorter block they would reach into the handles of the rows that follow.
void procCallBackNDLSG(void*) {
  const _sState* state = beginShape();
  if (acpShaderConstantParam* block = blockOfState(state)) {
    const _sShader* shader = state->pShader;
    setWorldMatrixConstant(shader, block);
    setLSPixelConstant(shader, block);
    setWaterWaveConstant(shader, block);
    setSpotParamConstant(shader, block);
    setWaterLevelConstant(shader, block);
  }
  drawShape();
}

void procCallBackSkyDome(void*) { skyDome(sp::kRowSkyDome, "VRB_LS_SkyDome_P"); }

void procCallBackSkyDomeN(void*) { skyDome(sp::kRowSkyDomeN, "VRB_LS_SkyDomeN_P"); }

void checkCallBackErr(ov::_sModel*, _sState*) {}

// Covers all states of a database at once, whichever models use them. The loop stops at the
// smaller of the stated count and the real array size, and skips null entries.
void setStateCallBackByDB(ov::_sSerial::_sSceneDatabase* database, acpCallBack fn, void* data,
                          const ShadowUserData* descriptor) {
  if (database == nullptr) return;
  const u16 count = static_cast<u16>(database->getStateNumber());
  for (u32 i = 0; i < count && i < static_cast<u32>(database->state.getSize()); ++i) {
    if (_sState* state = database->getState(static_cast<s32>(i))) installOnState(*state, fn, data, descriptor);
  }
}

// Changes the states themselves, so another model that uses the same state draws through the
// callback too.
void setStateCallBackByModel(ov::_sModel* model, acpCallBack fn, void* data, const ShadowUserData* descriptor) {
  forEachShapeState(model, [&](_sState& state) { installOnState(state, fn, data, descriptor); });
}

void setStateCallBackByTree(ov::_sTree* tree, acpCallBack fn, void* data, const ShadowUserData* descriptor) {
  forEachTreeModel(tree, [&](ov::_sModel* model) { setStateCallBackByModel(model, fn, data, descriptor); });
}

// Swaps only the function and its data. The user data and the user-draw flag stay as they were,
// unlike with the other state installers.
void setStateCallBack(ov::_sModel* model, acpCallBack fn, void* data) {
  forEachShapeState(model, [&](_sState& state) {
    state.fpCallBack = fn;
    state.pCallBackData = data;
  });
}

// Hangs the callback on the model and leaves its states untouched. The descriptor pointer is
// handed over as it is, so keep the object alive while the model may be drawn.
void setModelCallBackByModel(ov::_sModel* model, acpCallBack fn, void* data, const ShadowUserData* descriptor) {
  if (model == nullptr) return;
  model->setCallBack(fn, data);
  model->enableUserDraw(true);
  model->setUserData(const_cast<ShadowUserData*>(descriptor));
}

void setModelCallBackByTree(ov::_sTree* tree, acpCallBack fn, void* data, const ShadowUserData* descriptor) {
  forEachTreeModel(tree, [&](ov::_sModel* model) { setModelCallBackByModel(model, fn, data, descriptor); });
}
