/*
 * Sets up and runs the shader side of a frame: it resolves the shaders by name, makes the render
 * textures and frame buffers from tables, and binds each render layer to its target. The layers
 * object must exist first, since the constructor saves layer 1's projection and initialize binds
 * through g_pSceneManager. Each frame execute queues the pass callbacks into the layers, so it
 * belongs after their lists are begun, and it advances the offset, water, sky and spot values. The
 * back-map sizes are shared globals: one pair is the size allocated, the other the part in use.
 */
#include "game/presentation/Shader.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/database/Texture.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/ExtraShader.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"

acpShader* g_pShader = nullptr;
// The window's size; initialize overwrites these defaults with the system's values.
s32 FRONT_MAP_SIZE_X = 1360;
s32 FRONT_MAP_SIZE_Y = 768;
// The size the back textures are allocated with, which is also the upper limit for setRenderSize.
s32 BACK_MAP_SIZE_X = 1024;
s32 BACK_MAP_SIZE_Y = 768;
// The part of the back map in use, which can change without making the textures again.
s32 BACK_MAP_SIZE_X_NOW = 800;
s32 BACK_MAP_SIZE_Y_NOW = 600;

// These pointers come from the shader manager and are not released here. Each is null until
// initialize looks it up, and stays null when its name is not found.
ov::_sShader* g_pShaderSCT = nullptr;
ov::_sShader* g_pShaderSC = nullptr;
ov::_sShader* g_pShaderSCTW2 = nullptr;
ov::_sShader* g_pShaderSCW2 = nullptr;
ov::_sShader* g_pShaderSCTW4 = nullptr;
ov::_sShader* g_pShaderSCW4 = nullptr;
ov::_sShader* g_pShaderToneInitial = nullptr;
ov::_sShader* g_pShaderToneIterative = nullptr;
ov::_sShader* g_pShaderToneFinal = nullptr;
ov::_sShader* g_pShaderWater = nullptr;
ov::_sShader* g_pShaderWaterSR = nullptr;
ov::_sShader* g_pShaderWater_spot = nullptr;
ov::_sShader* g_pShaderWaterSR_spot = nullptr;
ov::_sShader* g_pShaderSkyDome = nullptr;
ov::_sShader* g_pShaderSkyDomeN = nullptr;
ov::_sShader* g_pShaderAddFrameT2 = nullptr;
ov::_sShader* g_pShaderGlare = nullptr;
ov::_sShader* g_pShaderTexCopy = nullptr;
ov::_sShader* g_pShaderTexClear = nullptr;
ov::_sShader* g_pShaderGaussianBlurH = nullptr;
ov::_sShader* g_pShaderGaussianBlurV = nullptr;

namespace {

using ov::_sScene;
using ov::_sSceneFrameBuffer;
using ov::_sSerial::_sTexture;

// Layers 10 and 8 draw into the same main frame buffer and 10 comes first, so the clear flag of
// layer 10 decides whether that buffer is cleared.
constexpr int kLayerFrame = 10;
constexpr int kLayerFinal = 2;

ov::_sShader* findShader(const char* name) {
  // Without a shader manager every lookup gives null, which replaceShader and the globals accept.
  return _sScene::pShaderManager != nullptr ? _sScene::pShaderManager->getShaderByName(name) : nullptr;
}

// The shader globals in their lookup order.
struct ShaderGlobal {
  ov::_sShader** global;
  const char* name;
};
const ShaderGlobal kShaderGlobals[] = {
    {&g_pShaderSCT, "VRB_writeZ_T_HW"},
    {&g_pShaderSC, "VRB_writeZ_HW"},
    {&g_pShaderSCTW2, "VRB_writeZ_T_W2_HW"},
    {&g_pShaderSCW2, "VRB_writeZ_W2_HW"},
    {&g_pShaderSCTW4, "VRB_writeZ_T_W4_HW"},
    {&g_pShaderSCW4, "VRB_writeZ_W4_HW"},
    {&g_pShaderToneInitial, "VRB_ToneInitial"},
    {&g_pShaderToneIterative, "VRB_ToneIterative"},
    {&g_pShaderToneFinal, "VRB_ToneFinal"},
    {&g_pShaderWater, "VRB_water_HVC"},
    {&g_pShaderWaterSR, "VRB_water_HVC_SR"},
    {&g_pShaderWater_spot, "VRB_water_HVC_spot"},
    {&g_pShaderWaterSR_spot, "VRB_water_HVC_SR_spot"},
    {&g_pShaderSkyDome, "VRB_LS_SkyDome_P"},
    {&g_pShaderSkyDomeN, "VRB_LS_SkyDomeN_P"},
    {&g_pShaderAddFrameT2, "VRB_AddFrameT2"},
    {&g_pShaderGlare, "VRB_Glare"},
    {&g_pShaderTexCopy, "VRB_TexCopy"},
    {&g_pShaderTexClear, "VRB_TexClear"},
    {&g_pShaderGaussianBlurH, "VRB_GaussianBlurH"},
    {&g_pShaderGaussianBlurV, "VRB_GaussianBlurV"},
};

// The engine shaders given the game's programs at start-up.
const char* const kReplacements[][2] = {
    {"VRB_baseTexture_HVC", "VRB_baseTexture_HVC_new"},
    {"VRB_baseTexture_HVC_SR", "VRB_baseTexture_HVC_SR_new"},
    {"VRB_baseTexture2_HVC", "VRB_baseTexture2_HVC_new"},
    {"VRB_baseTexture2_HVC_SR", "VRB_baseTexture2_HVC_SR_new"},
    {"VRB_water_HVC", "VRB_water_HVC_new"},
    {"VRB_water_HVC_SR", "VRB_water_HVC_SR_new"},
    {"s_L_B_T", "VRB_L_B_T"},
    {"s_L_B_T2", "VRB_L_B_T2"},
    {"s_L_B_T_W2", "VRB_L_B_T_W2"},
    {"s_L_B_T_W4", "VRB_L_B_T_W4"},
};
// The row order matters, because a later row can copy from a shader an earlier row changed.
// VRB_baseTexture_HVC first takes the programs of its _old shader; VRB_baseTexture_HVC_SR then
// copies VRB_baseTexture_HVC and so ends with the _old programs too. Swapped, it would get the
// ones from before.
const char* const kKeep60[][2] = {
    {"VRB_baseTexture_HVC", "VRB_baseTexture_HVC_old"},  {"VRB_baseTexture_HVC_SR", "VRB_baseTexture_HVC"},
    {"VRB_baseTexture2_HVC", "VRB_baseTexture2_HVC_old"}, {"VRB_baseTexture2_HVC_SR", "VRB_baseTexture2_HVC"},
    {"VRB_baseTexture_VC_SR", "VRB_baseTexture_VC"},     {"VRB_water_HVC", "VRB_water_HVC_old"},
    {"VRB_water_HVC_SR", "VRB_water_HVC_SR_old"},
};

// The texture records by member, their sizes, formats and samplers; the
// table's order is the order the GL images are made in.
enum class Sampler { kNone, kLinear, kNearest, kShadow };
struct TextureRow {
  // A pointer to member lets the same table drive both the creation and the release of the
  // textures.
  _sTexture* acpShader::*member;
  int width, height;  // 0: the back map's
  u32 format;
  Sampler sampler;
};
// Each texture a frame buffer row names must have a row here, or that buffer would be given a null
// attachment.
const TextureRow kTextures[] = {
    {&acpShader::m_pBackDepthTexture, 0, 0, _sScene::TEXFMT_DEPTH24, Sampler::kNone},
    {&acpShader::m_pBackColorTexture, 0, 0, _sScene::TEXFMT_RGBA16F, Sampler::kLinear},
    {&acpShader::m_pShadowDepthTexture, 1024, 1024, _sScene::TEXFMT_DEPTH24, Sampler::kShadow},
    {&acpShader::m_pGlareTexture1, 128, 128, _sScene::TEXFMT_RGBA8, Sampler::kLinear},
    {&acpShader::m_pGlareTexture2, 128, 128, _sScene::TEXFMT_RGBA8, Sampler::kLinear},
    {&acpShader::m_pGlareTexture3, 128, 128, _sScene::TEXFMT_RGBA8, Sampler::kLinear},
    {&acpShader::m_pDepth128Texture, 128, 128, _sScene::TEXFMT_DEPTH24, Sampler::kNone},
    {&acpShader::m_pToneTextureA, 84, 64, _sScene::TEXFMT_RGBA16F, Sampler::kNearest},
    {&acpShader::m_pToneTextureB, 84, 64, _sScene::TEXFMT_RGBA16F, Sampler::kNearest},
    {&acpShader::m_pToneDepthTexture, 84, 64, _sScene::TEXFMT_DEPTH24, Sampler::kNone},
    {&acpShader::m_pShadowColorTexture, 1024, 1024, _sScene::TEXFMT_RGBA8, Sampler::kNone},
};

struct FrameBufferRow {
  _sSceneFrameBuffer* acpShader::*member;
  int width, height;  // 0: the back map's
  u32 colorFormat;
  _sTexture* acpShader::*color;
  _sTexture* acpShader::*depth;
  u8 depthBits;
};
// Attachments are shared. The four 128 x 128 buffers use one depth texture, and the glare and
// vertical blur buffers both write m_pGlareTexture2. In layer order the glare goes into texture 2,
// the horizontal blur into texture 1 and the vertical blur back into texture 2, so these passes
// must not be reordered lightly.
const FrameBufferRow kFrameBuffers[] = {
    {&acpShader::m_pFrameBufferMain, 0, 0, _sScene::TEXFMT_RGBA16F, &acpShader::m_pBackColorTexture,
     &acpShader::m_pBackDepthTexture, 24},
    {&acpShader::m_pFrameBufferToneA, 84, 64, _sScene::TEXFMT_RGBA16F, &acpShader::m_pToneTextureA,
     &acpShader::m_pToneDepthTexture, 24},
    {&acpShader::m_pFrameBufferToneB, 84, 64, _sScene::TEXFMT_RGBA16F, &acpShader::m_pToneTextureB,
     &acpShader::m_pToneDepthTexture, 24},
    {&acpShader::m_pFrameBufferGlareHistory, 128, 128, _sScene::TEXFMT_RGBA8, &acpShader::m_pGlareTexture3,
     &acpShader::m_pDepth128Texture, 24},
    {&acpShader::m_pFrameBufferGlare, 128, 128, _sScene::TEXFMT_RGBA8, &acpShader::m_pGlareTexture2,
     &acpShader::m_pDepth128Texture, 24},
    {&acpShader::m_pFrameBufferBlurH, 128, 128, _sScene::TEXFMT_RGBA8, &acpShader::m_pGlareTexture1,
     &acpShader::m_pDepth128Texture, 24},
    {&acpShader::m_pFrameBufferBlurV, 128, 128, _sScene::TEXFMT_RGBA8, &acpShader::m_pGlareTexture2,
     &acpShader::m_pDepth128Texture, 24},
    {&acpShader::m_pFrameBufferShadow, 1024, 1024, _sScene::TEXFMT_RGBA8, &acpShader::m_pShadowColorTexture,
     &acpShader::m_pShadowDepthTexture, 32},
};

// Null without a layers object or when the layer was not made. The number is not checked and must
// lie in 0 to 11.
ov::_sSceneManager* layerOf(int n) {
  return g_pSceneManager != nullptr ? g_pSceneManager->m_pSceneManager[n] : nullptr;
}

void setLayerViewport(int n, s32 w, s32 h) {
  if (ov::_sSceneManager* m = layerOf(n)) {
    const ov::_sViewport v = {0, 0, w, h, w, h};
    m->setViewport(&v);
  }
}

}  // namespace

void replaceShader(const char* name, const char* source) {
  ov::_sShader* a = findShader(name);
  ov::_sShader* b = findShader(source);
  // Both shaders must exist before anything is changed, so a shader does not end up with only one
  // of its two programs replaced. The source keeps its programs.
  if (a != nullptr && b != nullptr) {
    a->setVertexShader(b->getVertexShader());
    a->setPixelShader(b->getPixelShader());
    ov::_sShaderManager::clearShadowingShader();
    return;
  }
  // A printed 0 marks the name that was not found.
  g_dbgConsole.errPrintf("replaceShader: %s(%x) %s(%x)\n", name, static_cast<unsigned>(reinterpret_cast<uintptr_t>(a)),
                         source, static_cast<unsigned>(reinterpret_cast<uintptr_t>(b)));
}

void dbgKeep60Shader() {
  for (const auto& pair : kKeep60) replaceShader(pair[0], pair[1]);
}

// Has to run after layer 1 got its camera. The projection saved here is what
// VRBSceneManager::begin writes back into that camera every frame.
acpShader::acpShader() {
  const ov::_sSceneManager* layer2D = layerOf(VRBSceneManager::kLayer2D);
  if (layer2D != nullptr && layer2D->getAttachedCamera() != nullptr) {
    m_mtxSaved2DProjection = layer2D->getAttachedCamera()->mtxProj;
  }
}

acpShader::~acpShader() { terminate(); }

int acpShader::initialize() {
  FRONT_MAP_SIZE_X = static_cast<s32>(ov::_sSystem::ulWindowSizeX);
  FRONT_MAP_SIZE_Y = static_cast<s32>(ov::_sSystem::ulWindowSizeY);
  // A window 640 wide gets a back map of exactly its own size, all of it in use: 640 x 480 gives
  // 640 x 480. Any other width, such as 1920, allocates 1024 x 768 and uses the game's render size
  // within it. This must be settled before the textures are made.
  if (FRONT_MAP_SIZE_X == 640) {
    BACK_MAP_SIZE_X = BACK_MAP_SIZE_X_NOW = 640;
    BACK_MAP_SIZE_Y = BACK_MAP_SIZE_Y_NOW = FRONT_MAP_SIZE_Y;
  } else {
    BACK_MAP_SIZE_X = 1024;
    BACK_MAP_SIZE_Y = 768;
    BACK_MAP_SIZE_X_NOW = static_cast<s32>(kGameRenderWidth);
    BACK_MAP_SIZE_Y_NOW = static_cast<s32>(kGameRenderHeight);
  }
  m_bFrameClear = true;
  initFrameOffset();

  if (_sScene::pShaderManager != nullptr) {
    // Runs ahead of the replacements and the lookups below, which both find their shaders by name.
    ExtraShader::init("./extraShader/Cg/shaderList.txt", "./extraShader/Cg/vs", "./extraShader/Cg/ps");
    for (const auto& pair : kReplacements) replaceShader(pair[0], pair[1]);
  }
  // A replacement changes the programs inside a shader and not the shader itself, so these
  // pointers remain right when replaceShader is called later.
  for (const ShaderGlobal& g : kShaderGlobals) *g.global = findShader(g.name);

  // The targets come before the binding, because bindLayers tests m_pFrameBufferMain to learn
  // whether there are any.
  createRenderTargets();
  bindLayers();

  initConstantTableParam();
  delete m_pLightScattering;
  m_pLightScattering = new vrbLightScattering;
  // Only setLightParams decides the result; shaders that were not found or absent render targets
  // do not make it 0.
  return setLightParams(0, true) ? 1 : 0;
}

void acpShader::createRenderTargets() {
  // Without a GL context (tests of the game logic) there is nothing to make
  // the targets in; the passes then find no targets and draw nothing.
  if (ov::g_hGLContext == nullptr) return;
  for (const TextureRow& row : kTextures) {
    this->*row.member = static_cast<_sTexture*>(_sTexture::getClassObject()->_create());
  }
  for (const TextureRow& row : kTextures) {
    _sTexture* t = this->*row.member;
    // The full back-map size is used here, not the size in use, so that setRenderSize can later go
    // up to it without new images.
    const u32 w = static_cast<u32>(row.width != 0 ? row.width : BACK_MAP_SIZE_X);
    const u32 h = static_cast<u32>(row.height != 0 ? row.height : BACK_MAP_SIZE_Y);
    _sScene::createRenderTexture(t, w, h, row.format);
    switch (row.sampler) {
      case Sampler::kNone:
        // This continues the for loop, not the switch, so a row without a sampler also skips
        // samplerPending below.
        continue;
      case Sampler::kLinear:
        t->magFilter = t->minFilter = 1;
        break;
      case Sampler::kNearest:
        t->magFilter = t->minFilter = 0;
        break;
      case Sampler::kShadow:
        t->magFilter = t->minFilter = 1;
        t->wrapU = t->wrapV = 3;
        break;
    }
    t->samplerPending = true;
  }
  // The frame buffers take the texture pointers as attachments, so they are made after all the
  // textures.
  for (const FrameBufferRow& row : kFrameBuffers) {
    auto* fb = new _sSceneFrameBuffer;
    _sSceneFrameBuffer::Param param;
    param.width = static_cast<u32>(row.width != 0 ? row.width : BACK_MAP_SIZE_X);
    param.height = static_cast<u32>(row.height != 0 ? row.height : BACK_MAP_SIZE_Y);
    param.colorFormat = row.colorFormat;
    param.depthBits = row.depthBits;
    param.useFBO = true;
    param.colorTexture = this->*row.color;
    param.depthTexture = this->*row.depth;
    fb->initialize(&param);
    this->*row.member = fb;
  }
  // Comes last: everything is made at the full size, and only then do the two back textures record
  // the smaller size in use.
  storeRenderSize();
}

void acpShader::bindLayers() {
  if (g_pSceneManager == nullptr) return;
  struct Binding {
    int layer;
    _sSceneFrameBuffer* acpShader::*frameBuffer;  // null: the window
    s32 w, h;                                    // 0: the window-facing size; -1: unchanged
  };
  const Binding bindings[] = {
      {1, nullptr, 0, 0},
      {2, nullptr, -1, -1},
      {10, &acpShader::m_pFrameBufferMain, 0, 0},
      {8, &acpShader::m_pFrameBufferMain, 0, 0},
      {5, &acpShader::m_pFrameBufferGlare, 128, 128},
      {7, &acpShader::m_pFrameBufferToneA, 64, 64},
      {11, &acpShader::m_pFrameBufferShadow, 1024, 1024},
      {9, &acpShader::m_pFrameBufferShadow, 1024, 1024},
      {4, &acpShader::m_pFrameBufferBlurH, 128, 128},
      {3, &acpShader::m_pFrameBufferBlurV, 128, 128},
      {6, &acpShader::m_pFrameBufferGlareHistory, 128, 128},
  };
  for (const Binding& b : bindings) {
    ov::_sSceneManager* m = layerOf(b.layer);
    if (m == nullptr) continue;
    // Without render targets the layers keep drawing into the window.
    const bool bind = b.frameBuffer == nullptr || m_pFrameBufferMain != nullptr;
    if (bind) m->attachFrameBuffer(b.frameBuffer != nullptr ? this->*b.frameBuffer : nullptr);
    if (bind && b.w >= 0) {
      // A size of 0 takes the window's, so layers 10 and 8 get a window-sized viewport here
      // although they draw into the back map; execute queues procSetViewport into both every
      // frame.
      setLayerViewport(b.layer, b.w != 0 ? b.w : FRONT_MAP_SIZE_X, b.h != 0 ? b.h : FRONT_MAP_SIZE_Y);
    }
    // Replaces the callbacks VRBSceneManager::init put on layer 1, with or without render targets.
    if (b.layer == 1) {
      m->setExecutePacketListStartCallback(procSpritePacketListStart, nullptr);
      m->setExecutePacketListEndCallback(procSpritePacketListEnd, nullptr);
    }
    if (b.layer == 5) {
      // Starts the tone pair in the state execute expects: with the toggle set, texture B is the
      // current one, while the table above has layer 7 drawing into buffer A.
      m_pToneTexture = m_pToneTextureB;
      m_bToneToggle = true;
    }
  }
}

void acpShader::execute() {
  exeFrameOffset();

  struct Packet {
    int layer;
    u32 kind;
    ov::_sSceneManager::Procedure proc;
    bool glare;
  };
  static constexpr Packet kPackets[] = {
      {11, 256, procGenShadowMapStart, false}, {11, 7, procGenShadowMapEnd, false}, {2, 2, procDrawFF, false},
      {8, 256, procSetViewport, false},        {10, 256, procSetViewport, false},   {6, 2, procDrawGlare0, true},
      {3, 2, procDrawGBV, true},               {4, 2, procDrawGBH, true},           {5, 2, procDrawGlare, true},
      {7, 2, procDrawToneAll, false},
  };
  for (const Packet& p : kPackets) {
    // With glare switched off in the debug context, layers 3 to 6 get no callback from here; the
    // shadow, viewport, tone and final passes are still queued.
    if (p.glare && !g_ctxDebug.m_bGlare) continue;
    if (ov::_sSceneManager* m = layerOf(p.layer)) m->addCallBack(p.kind, p.proc, nullptr);
  }

  // The texture and the buffer are chosen as opposites: with the toggle set, B is the current
  // texture and layer 7 draws into A, otherwise A is current and it draws into B. Changing only
  // one of the two choices would make the pass write the texture that is meant to hold the earlier
  // result.
  m_pToneTexture = m_bToneToggle ? m_pToneTextureB : m_pToneTextureA;
  ov::_sSceneManager* tone = layerOf(7);
  if (tone != nullptr && m_pFrameBufferMain != nullptr) {
    tone->attachFrameBuffer(m_bToneToggle ? m_pFrameBufferToneA : m_pFrameBufferToneB);
  }

  if (m_pLightScattering != nullptr) m_pLightScattering->execute();

  if (!isGamePaused()) {
    // fmod keeps the phase below 1, so 0.95 with a speed of 0.1 goes on at about 0.05. The phases
    // stand still while the game is paused.
    for (int i = 0; i < 4; ++i) m_fWaterWavePhase[i] = std::fmod(m_fWaterWavePhase[i] + m_fWaterWaveSpeed[i], 1.0f);
  }
  // Outside the pause test, so the sky keeps scrolling while the water stands still. It uses the
  // same four speeds.
  for (int i = 0; i < 4; ++i) m_fSkyScroll[i] += m_fWaterWaveSpeed[i];

  if (m_iSpotFadeFrames > 0) {
    // The last frame stores the target itself, so rounding in the added steps leaves no remainder.
    // A fade of 3 frames adds the step twice and then lands on the target.
    if (--m_iSpotFadeFrames == 0) {
      m_fSpotLengthSub = m_fSpotLengthTarget;
    } else {
      m_fSpotLengthSub += m_fSpotLengthStep;
    }
  }
}

void acpShader::terminate() {
  terminateConstantTableParam();
  for (const TextureRow& row : kTextures) {
    _sTexture*& t = this->*row.member;
    // Textures that were never made, or were already released, are skipped, so the loop can run
    // again.
    if (t == nullptr) continue;
    _sScene::destroyRenderTexture(t);
    // The record came from its class object's _create, so it is given up with unlink rather than
    // delete.
    t->unlink();
    t = nullptr;
  }
  // Only a second pointer to tone texture A or B, which the loop has released, so it is cleared
  // and not released again.
  m_pToneTexture = nullptr;
  delete m_pLightScattering;
  m_pLightScattering = nullptr;
  for (const FrameBufferRow& row : kFrameBuffers) {
    _sSceneFrameBuffer*& fb = this->*row.member;
    if (fb == nullptr) continue;
    fb->terminate();
    delete fb;
    fb = nullptr;
  }
}

void acpShader::initFrameOffset() {
  m_fFrameOffset = m_fDrawFrameOffset = m_fFrameOffsetTarget = 0.0f;
  m_bFlipDraw = false;
  m_bFlipPhase = true;
}

void acpShader::exeFrameOffset() {
  // Taken before the new offset is worked out, so the draw offset runs one call behind. This fits
  // the layers, whose packets are drawn in the frame after they were queued.
  m_fDrawFrameOffset = m_fFrameOffset;
  if (m_bFlipDraw) {
    // In flip mode the target is ignored and the offset alternates between 0 and 1 from call to
    // call.
    m_fFrameOffset = m_bFlipPhase ? 0.0f : 1.0f;
    m_bFlipPhase = !m_bFlipPhase;
    return;
  }
  // A target that is not a number counts as 0.
  const f32 t = m_fFrameOffsetTarget;
  // Clamps to the range 0 to 1: a target of 1.4 gives 1 and one of -0.2 gives 0.
  m_fFrameOffset = t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
}

// The layer must be in 0 to 11, since the record is used without a null test; the callers here
// pass 10 and 2. The flag is written to the record as well as the engine, so a later menu action
// applies the same value. The depth flag and colour stay as they were.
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
  // Reset on every call, even when the clear setting does not change.
  GlareInitFlag = false;
}

void acpShader::setFrameClearFinal(bool on) { setColorClear(kLayerFinal, on); }

// Acts only on a change of mode, so repeated calls do not restart the alternation.
void acpShader::setFlipDrawMode(bool on) {
  if (on && !m_bFlipDraw) {
    // With the colour clear off, layer 2 no longer wipes what was drawn before, which the two
    // alternating offsets would otherwise lose each frame.
    setColorClear(kLayerFinal, false);
    m_bFlipDraw = true;
    // Starts from the nearer end: an offset of 0.2 makes the next one 0, and 0.7 makes it 1.
    m_bFlipPhase = m_fFrameOffset < 0.5f;
  } else if (!on && m_bFlipDraw) {
    // Turns the clear on whatever setFrameClearFinal had chosen before. The offset follows its
    // target again from the next exeFrameOffset.
    setColorClear(kLayerFinal, true);
    m_bFlipDraw = false;
  }
}

void acpShader::setGameRenderSize() { setRenderSize(kGameRenderWidth, kGameRenderHeight); }

void acpShader::setMaxRenderSize() { setRenderSize(BACK_MAP_SIZE_X, BACK_MAP_SIZE_Y); }

// Each side is limited to 1 up to the allocated size: with a 1024 x 768 back map, a request for
// 2000 x 0 becomes 1024 x 1.
void acpShader::setRenderSize(int width, int height) {
  BACK_MAP_SIZE_X_NOW = width < 1 ? 1 : (width > BACK_MAP_SIZE_X ? BACK_MAP_SIZE_X : width);
  BACK_MAP_SIZE_Y_NOW = height < 1 ? 1 : (height > BACK_MAP_SIZE_Y ? BACK_MAP_SIZE_Y : height);
  storeRenderSize();
}

// Makes no new textures; it only writes the current size into the records again.
void acpShader::reconfigureBackBuffer() { storeRenderSize(); }

// Changes the recorded size alone, while the images keep the size they were made with. Both back
// textures must agree, as they are attached to the same frame buffer. Null ones are skipped, which
// covers calls made without render targets.
void acpShader::storeRenderSize() {
  for (_sTexture* t : {m_pBackColorTexture, m_pBackDepthTexture}) {
    if (t == nullptr) continue;
    t->width = static_cast<u16>(BACK_MAP_SIZE_X_NOW);
    t->height = static_cast<u16>(BACK_MAP_SIZE_Y_NOW);
  }
}
