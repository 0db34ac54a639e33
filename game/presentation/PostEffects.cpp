// The post effects: tone reduction and adaptation, glare (history, bright
// pass, separable blur) and the composition over the whole window (the
// cabinet's one wide screen), each a callback packet of its layer drawn into
// that layer's target.
#include <cmath>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/ImmediateGL.h"

s32 ToneInitFlag = 4;
bool GlareInitFlag = false;
bool g_bTonePause = false;
s32 g_iTonePauseFlag = 0;

namespace {

using ov::_sScene;
using ov::_sRender;
using ov::_sSerial::_sVector4d;

// The quads' vertices: position, then one or two coordinate pairs.
struct VertexT1 {
  f32 x, y, z, u, v;
};
struct VertexT2 {
  f32 x, y, z, u0, v0, u1, v1;
};
VertexT1 vertList[4];
VertexT2 vertListT2[4];
VertexT2 vertListF[4];

struct Range {
  f32 a, b, c, e;  // [a, b] x [c, e]
};

// The strip (-1, 1), (-1, -1), (1, 1), (1, -1) with its coordinates.
void buildQuad(VertexT1* q, Range r, f32 x0 = -1.0f, f32 x1 = 1.0f) {
  q[0] = {x0, 1, 0, r.a, r.e};
  q[1] = {x0, -1, 0, r.a, r.c};
  q[2] = {x1, 1, 0, r.b, r.e};
  q[3] = {x1, -1, 0, r.b, r.c};
}
void buildQuad(VertexT2* q, Range r0, Range r1, f32 x0 = -1.0f, f32 x1 = 1.0f) {
  q[0] = {x0, 1, 0, r0.a, r0.e, r1.a, r1.e};
  q[1] = {x0, -1, 0, r0.a, r0.c, r1.a, r1.c};
  q[2] = {x1, 1, 0, r0.b, r0.e, r1.b, r1.e};
  q[3] = {x1, -1, 0, r0.b, r0.c, r1.b, r1.c};
}

constexpr u32 kDescT1 = 33;
constexpr u32 kDescT2 = 97;

void drawT1() { drawVerticesUP_GLDX(_sScene::PRIM_TRIANGLE_STRIP, 4, vertList, kDescT1); }

ov::_sSceneManager* currentLayer() { return _sScene::pCurrentSceneManager; }

// The frame every pass shares: direct render, no depth; afterwards depth
// back on and the engine's program cache forgotten.
struct PassFrame {
  PassFrame() {
    _sScene::initializeDirectRender();
    if (ov::_sSceneManager* m = currentLayer()) m->enableDepthBuffer(false);
    _sRender::setEnableWriteDepth(false);
  }
  ~PassFrame() {
    if (ov::_sSceneManager* m = currentLayer()) m->enableDepthBuffer(true);
    _sRender::setEnableWriteDepth(true);
    ov::_sShaderManager::clearShadowingShader();
    _sScene::terminateDirectRender();
  }
};

// A pass whose shader is missing is skipped, said once per shader.
bool bind(ov::_sShader* shader, const char* name) {
  if (shader == nullptr) {
    static std::vector<const char*> said;
    for (const char* s : said) {
      if (s == name) return false;
    }
    said.push_back(name);
    g_dbgConsole.errPrintf("post effect: shader %s is missing; its pass is skipped.\n", name);
    return false;
  }
  _sRender::loadShader(shader);
  return true;
}

const acpShaderConstantParam* param(int entry) {
  return g_pShader->m_pShaderConstantParam != nullptr ? &g_pShader->m_pShaderConstantParam[entry] : nullptr;
}
void setParam(int entry, f32 x, f32 y, f32 z, f32 w) {
  if (const acpShaderConstantParam* p = param(entry)) p->set(_sVector4d{x, y, z, w});
}

// The post-effect entries of the constant handles.
enum : int {
  kToneInitialSize = 0,
  kToneIterativeSize = 1,
  kToneFinalSizeVS = 2,
  kToneFinalSizePS = 3,
  kClearColor = 4,
  kGlareA = 5,
  kGlareB = 6,
  kBlurHMapSize = 7,
  kBlurHOffset = 8,
  kBlurHWeight0 = 9,
  kBlurHWeight1 = 10,
  kBlurVMapSize = 11,
  kBlurVOffset = 12,
  kBlurVWeight0 = 13,
  kBlurVWeight1 = 14,
  kToneKey = 15,
};

// An engine viewport (y downwards from the top of the reference height, here
// the viewport's own height) set in GL only. The layer keeps the viewport the
// shader frame bound it with: the game's screen projections read the main
// layers' (the game view is that whole window-facing size), and a
// render-size one stored there put sights and aim points off the game view.
void setViewport(s32 x, s32 y, s32 w, s32 h) {
  const ov::_sViewport v = {x, y, w, h, w, h};
  _sRender::setViewport(&v);
}

void clearTo(f32 r, f32 g, f32 b, f32 a) {
  if (!bind(g_pShaderTexClear, "VRB_TexClear")) return;
  setParam(kClearColor, r, g, b, a);
  drawT1();
}

f32 ratioX() { return static_cast<f32>(BACK_MAP_SIZE_X_NOW) / static_cast<f32>(BACK_MAP_SIZE_X); }
f32 ratioY() { return static_cast<f32>(BACK_MAP_SIZE_Y_NOW) / static_cast<f32>(BACK_MAP_SIZE_Y); }

void blurPass(bool vertical) {
  PassFrame frame;
  acpShader& s = *g_pShader;
  buildQuad(vertList, {0, 1, 0, 1});
  _sRender::loadTexture(0, vertical ? s.m_pGlareTexture1 : s.m_pGlareTexture2);
  const f32 hw = static_cast<f32>(ov::_sSystem::ulWindowSizeX) * 0.5f;
  const f32 hh = static_cast<f32>(ov::_sSystem::ulWindowSizeY) * 0.5f;
  f32 w[8];
  calcGaussianWeights(s.m_fBlurWidth, w);
  const int base = vertical ? kBlurVMapSize : kBlurHMapSize;
  if (bind(vertical ? g_pShaderGaussianBlurV : g_pShaderGaussianBlurH,
           vertical ? "VRB_GaussianBlurV" : "VRB_GaussianBlurH")) {
    setParam(base, 1.0f / hw, 1.0f / hh, 0, 0);
    if (vertical) {
      setParam(base + 1, 0, 16.0f / hh, 0, 0);
    } else {
      setParam(base + 1, 16.0f / hw, 0, 0, 0);
    }
    setParam(base + 2, w[0], w[1], w[2], w[3]);
    setParam(base + 3, w[4], w[5], w[6], w[7]);
    drawT1();
  }
  if (!vertical) return;
  // The history fades into the new glare by the persistence.
  _sRender::loadTexture(0, s.m_pGlareTexture3);
  if (g_pShaderTexCopy == nullptr) {
    bind(nullptr, "VRB_TexCopy");
    return;
  }
  _sRender::setEnableAlphaBlend(true);
  _sRender::setBlendMode(_sScene::BLEND_ADD, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_INV_SRC_ALPHA);
  ov::_sShaderConstant* constants = _sScene::pShaderManager->getShaderConstant();
  const f32 opacity = constants->opacity;
  constants->opacity = s.m_fGlarePersistence;
  bind(g_pShaderTexCopy, "VRB_TexCopy");
  drawT1();
  constants->opacity = opacity;
  _sRender::setEnableAlphaBlend(false);
}

}  // namespace

void calcGaussianWeights(f32 sigma, f32 weights[8]) {
  f32 sum = 0;
  for (int i = 0; i < 8; ++i) {
    const f32 d = static_cast<f32>(2 * i + 1);
    weights[i] = std::exp(-0.5f * d * d / (sigma * sigma));
    sum += 2.0f * weights[i];
  }
  for (int i = 0; i < 8; ++i) weights[i] /= sum;
}

bool isGamePaused() { return g_bContinuePause || g_bStageScorePause || g_ctxDebug.isUpdatePaused(); }

// Without render targets (a shader frame set up before a GL context) the
// layers draw into the window and the passes draw nothing.
static bool hasTargets() { return g_pShader != nullptr && g_pShader->m_pFrameBufferMain != nullptr; }

void procDrawToneAll(void*) {
  if (!hasTargets()) return;
  PassFrame frame;
  acpShader& s = *g_pShader;
  const f32 key = s.m_fToneKey;
  if (ToneInitFlag > 2) {
    setViewport(0, 0, 84, 64);
    buildQuad(vertList, {0, 1, 0, 1});
    const f32 l = std::log(key);
    clearTo(l, l, l, 1);
  }
  // Level 0: the scene's log luminance.
  setViewport(0, 0, 64, 64);
  buildQuad(vertList, {0, ratioX(), 0, ratioY()});
  _sRender::loadTexture(0, s.m_pBackColorTexture);
  if (bind(g_pShaderToneInitial, "VRB_ToneInitial")) {
    setParam(kToneInitialSize, 1.0f / static_cast<f32>(BACK_MAP_SIZE_X_NOW),
             1.0f / static_cast<f32>(BACK_MAP_SIZE_Y_NOW), 0, 0);
    drawT1();
  }
  // Levels 1 and 2 from last frame's atlas.
  _sRender::loadTexture(0, s.m_pToneTexture);
  setViewport(66, 0, 16, 16);
  buildQuad(vertList, {0, 16.0f / 21.0f, 0, 1});
  if (bind(g_pShaderToneIterative, "VRB_ToneIterative")) {
    setParam(kToneIterativeSize, 1.0f / 84.0f, 1.0f / 64.0f, 0, 0);
    drawT1();
    setViewport(66, -20, 4, 4);
    buildQuad(vertList, {66.0f / 84.0f, 82.0f / 84.0f, 0, 0.25f});
    bind(g_pShaderToneIterative, "VRB_ToneIterative");
    drawT1();
  }
  // Level 3: the adapted luminance.
  setViewport(66, -28, 1, 1);
  buildQuad(vertList, {66.0f / 84.0f, 70.0f / 84.0f, 20.0f / 64.0f, 24.0f / 64.0f});
  if (ToneInitFlag > 0) {
    --ToneInitFlag;
    clearTo(key, key, key, 1);
  } else if (bind(g_pShaderToneFinal, "VRB_ToneFinal")) {
    setParam(kToneFinalSizeVS, 1.0f / 84.0f, 1.0f / 64.0f, 0, 0);
    setParam(kToneFinalSizePS, 66.5f / 84.0f, 28.5f / 64.0f, key, s.m_fToneRate);
    drawT1();
  }
  // The toggle: stands still while paused, after the permitted frames.
  if (!(isGamePaused() || g_bTonePause) || g_iTonePauseFlag > 0) s.m_bToneToggle = !s.m_bToneToggle;
  if (g_iTonePauseFlag > 0) --g_iTonePauseFlag;
  s.m_pToneTexture = s.m_bToneToggle ? s.m_pToneTextureB : s.m_pToneTextureA;
}

void procDrawGlare0(void*) {
  if (!hasTargets()) return;
  PassFrame frame;
  buildQuad(vertList, {0, 1, 0, 1});
  _sRender::loadTexture(0, g_pShader->m_pGlareTexture2);
  if (!GlareInitFlag) {
    GlareInitFlag = true;
    clearTo(0, 0, 0, 1);
  } else if (bind(g_pShaderTexCopy, "VRB_TexCopy")) {
    drawT1();
  }
}

void procDrawGlare(void*) {
  if (!hasTargets()) return;
  PassFrame frame;
  acpShader& s = *g_pShader;
  buildQuad(vertListT2, {0, ratioX(), 0, ratioY()},
            {66.0f / 84.0f, 67.0f / 84.0f, 28.0f / 64.0f, 29.0f / 64.0f});
  _sRender::loadTexture(0, s.m_pBackColorTexture);
  _sRender::loadTexture(1, s.m_pToneTexture);
  if (!bind(g_pShaderGlare, "VRB_Glare")) return;
  setParam(kGlareA, s.m_fGlareScale[0], s.m_fGlareScale[1], s.m_fGlareScale[2], s.m_fToneKey);
  setParam(kGlareB, s.m_fGlareBias[0], s.m_fGlareBias[1], s.m_fGlareBias[2], s.m_fToneRate);
  drawVerticesUP_GLDX(_sScene::PRIM_TRIANGLE_STRIP, 4, vertListT2, kDescT2);
}

void procDrawGBH(void*) {
  if (hasTargets()) blurPass(false);
}

void procDrawGBV(void*) {
  if (hasTargets()) blurPass(true);
}

void procDrawFF(void*) {
  if (!hasTargets()) return;
  PassFrame frame;
  acpShader& s = *g_pShader;
  // The picture fills the window whatever the frame offset: the window is
  // one wide screen, not a front and a rear half.
  buildQuad(vertListF, {0, ratioX(), 0, ratioY()}, {0, 1, 0, 1});
  _sRender::loadTexture(0, s.m_pBackColorTexture);
  _sRender::loadTexture(1, s.m_pGlareTexture2);
  _sRender::loadTexture(2, s.m_pToneTexture);
  if (!bind(g_pShaderAddFrameT2, "VRB_AddFrameT2")) return;
  setParam(kToneKey, s.m_fToneKey, s.m_fToneKey, 66.5f / 84.0f, 28.5f / 64.0f);
  drawVerticesUP_GLDX(_sScene::PRIM_TRIANGLE_STRIP, 4, vertListF, kDescT2);
}

void procSetViewport(void*) {
  if (!hasTargets()) return;
  setViewport(0, 0, BACK_MAP_SIZE_X_NOW, BACK_MAP_SIZE_Y_NOW);
}

// The 2D layer is clipped to the picture: the whole window.
void procSpritePacketListStart(void*) {
  _sRender::setScissor(0, 0, static_cast<s32>(ov::_sSystem::ulWindowSizeX),
                       static_cast<s32>(ov::_sSystem::ulWindowSizeY));
  _sRender::setEnableScissorTest(true);
}

void procSpritePacketListEnd(void*) { _sRender::setEnableScissorTest(false); }

void procGenShadowMapStart(void*) { _sRender::setColorMask(false, false, false, false); }

void procGenShadowMapEnd(void*) { _sRender::setColorMask(true, true, true, true); }
