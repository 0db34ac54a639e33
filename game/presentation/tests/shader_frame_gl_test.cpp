// The shader frame under Xvfb on a 2048 x 768 window with the game's shader
// set: its render targets and the layers bound to them, the tone atlas of
// the first frame and its levels as the scene changes, the composition of a
// flat scene over the whole window, and layer 11 writing no colour.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/Texture.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/Shader.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/debug/Console.h"
#include "testkit/TempDir.h"

namespace shader_frame_gl_test {

namespace {

using ov::g_gl;
using ov::_sSerial::_sTexture;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

// The game's set where the shader frame looks for it ("./extraShader/Cg"),
// the working directory there while the test runs.
class ShaderFrameGL : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    *g_dbgConsole.getDebugOutFlag() = true;  // the debug console's lines reach the capture
    m_root = std::make_unique<vrtest::GameShaderRoot>("shader_frame");
  }
  void TearDown() override {
    if (!IsSkipped()) {
      m_root.reset();
      *g_dbgConsole.getDebugOutFlag() = false;
    }
    PresentationGLSuite::TearDown();
  }

  // RGBA floats of a texture's level 0.
  static std::vector<float> texels(const _sTexture* t, int w, int h) {
    std::vector<float> out(static_cast<size_t>(w * h * 4));
    g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
    return out;
  }
  static float red(const std::vector<float>& t, int w, int x, int y) { return t[static_cast<size_t>((y * w + x) * 4)]; }

  // Layer 10 (the scene) cleared to a flat grey.
  static void flatScene(u8 grey) {
    VRBSceneManager::SViewportClearModeInfo* info = g_pSceneManager->getViewportClearModeInfo(10);
    info->color.r = info->color.g = info->color.b = grey;
    info->color.a = 255;
    g_pShader->setFrameClear(true);
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
};

TEST_F(ShaderFrameGL, InitializeMakesTheTargetsAndBindsTheLayers) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  EXPECT_EQ(FRONT_MAP_SIZE_X, kWidth);
  EXPECT_EQ(FRONT_MAP_SIZE_Y, kHeight);
  EXPECT_EQ(BACK_MAP_SIZE_X, 1024);
  EXPECT_EQ(BACK_MAP_SIZE_Y, 768);
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 800);
  EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, 600);

  const acpShader& s = *g_pShader;
  struct Tex {
    const _sTexture* t;
    GLint w, h, internal;
    int filter;  // -1: as made
  };
  const Tex textures[] = {
      {s.m_pBackDepthTexture, 1024, 768, GL_DEPTH_COMPONENT24, -1},
      {s.m_pDepth128Texture, 128, 128, GL_DEPTH_COMPONENT24, -1},
      {s.m_pShadowDepthTexture, 1024, 1024, GL_DEPTH_COMPONENT24, 1},
      {s.m_pBackColorTexture, 1024, 768, GL_RGBA16F_ARB, 1},
      {s.m_pGlareTexture1, 128, 128, GL_RGBA8, 1},
      {s.m_pGlareTexture2, 128, 128, GL_RGBA8, 1},
      {s.m_pGlareTexture3, 128, 128, GL_RGBA8, 1},
      {s.m_pShadowColorTexture, 1024, 1024, GL_RGBA8, -1},
      {s.m_pToneTextureA, 84, 64, GL_RGBA16F_ARB, 0},
      {s.m_pToneTextureB, 84, 64, GL_RGBA16F_ARB, 0},
      {s.m_pToneDepthTexture, 84, 64, GL_DEPTH_COMPONENT24, -1},
  };
  for (const Tex& t : textures) {
    SCOPED_TRACE(testing::Message() << t.w << " x " << t.h << " format " << std::hex << t.internal);
    ASSERT_NE(t.t, nullptr);
    ASSERT_NE(t.t->glTextureID, 0u);
    g_gl.glBindTexture(GL_TEXTURE_2D, t.t->glTextureID);
    GLint w = 0, h = 0, internal = 0;
    g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(w, t.w);
    EXPECT_EQ(h, t.h);
    EXPECT_EQ(internal, t.internal);
    if (t.filter >= 0) {
      EXPECT_EQ(t.t->magFilter, t.filter);
      EXPECT_EQ(t.t->minFilter, t.filter);
    }
  }
  // The scene's textures carry the render size.
  EXPECT_EQ(s.m_pBackColorTexture->width, 800);
  EXPECT_EQ(s.m_pBackDepthTexture->height, 600);
  EXPECT_EQ(s.m_pShadowDepthTexture->wrapU, 3);
  EXPECT_EQ(s.m_pShadowDepthTexture->wrapV, 3);

  struct Layer {
    int layer;
    const ov::_sSceneFrameBuffer* target;
    s32 w, h;
  };
  const Layer layers[] = {
      {1, nullptr, kWidth, kHeight},
      {10, s.m_pFrameBufferMain, kWidth, kHeight},
      {8, s.m_pFrameBufferMain, kWidth, kHeight},
      {5, s.m_pFrameBufferGlare, 128, 128},
      {7, s.m_pFrameBufferToneA, 64, 64},
      {11, s.m_pFrameBufferShadow, 1024, 1024},
      {9, s.m_pFrameBufferShadow, 1024, 1024},
      {4, s.m_pFrameBufferBlurH, 128, 128},
      {3, s.m_pFrameBufferBlurV, 128, 128},
      {6, s.m_pFrameBufferGlareHistory, 128, 128},
  };
  for (const Layer& l : layers) {
    SCOPED_TRACE(l.layer);
    EXPECT_EQ(stack.layer(l.layer)->getFrameBuffer(), l.target);
    ov::_sViewport v{};
    stack.layer(l.layer)->getViewport(&v);
    EXPECT_EQ(v.width, l.w);
    EXPECT_EQ(v.height, l.h);
    if (l.target != nullptr) {
      EXPECT_TRUE(l.target->getParam().useFBO);
      EXPECT_NE(l.target->getFrameBufferObject(), 0u);
    }
  }
  EXPECT_EQ(stack.layer(2)->getFrameBuffer(), nullptr);
  EXPECT_EQ(s.m_pToneTexture, s.m_pToneTextureB);
  EXPECT_TRUE(s.m_bToneToggle);

  // The swaps and the post-effect shaders.
  ov::_sShaderManager& shaders = m_root->set().manager();
  EXPECT_EQ(shaders.getShaderByName("VRB_baseTexture_HVC")->getVertexShader(),
            shaders.getShaderByName("VRB_baseTexture_HVC_new")->getVertexShader());
  for (ov::_sShader* g : {g_pShaderToneInitial, g_pShaderToneIterative, g_pShaderToneFinal, g_pShaderTexClear,
                          g_pShaderTexCopy, g_pShaderGlare, g_pShaderGaussianBlurH, g_pShaderGaussianBlurV,
                          g_pShaderAddFrameT2, g_pShaderWater, g_pShaderSkyDome}) {
    EXPECT_NE(g, nullptr);
  }
  console.clear();
  replaceShader("VRB_baseTexture_HVC", "VRB_no_such_shader");
  EXPECT_TRUE(console.contains("replaceShader: VRB_baseTexture_HVC("));
  EXPECT_TRUE(console.contains(" VRB_no_such_shader(0)"));
}

TEST_F(ShaderFrameGL, TheFirstFrameClearsTheToneAtlasAndStartsTheAdaptedValueAtTheKey) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  ToneInitFlag = 4;  // as at the program's start
  frameOffset(0);
  flatScene(128);
  frame(stack, [] {});
  const _sTexture* written = g_pShader->m_pToneTexture;
  ASSERT_NE(written, nullptr);
  const std::vector<float> atlas = texels(written, 84, 64);
  const float key = g_pShader->m_fToneKey;  // light row 0's
  EXPECT_NEAR(red(atlas, 84, 65, 40), std::log(key), 2e-3f);  // outside the level blocks
  EXPECT_NEAR(red(atlas, 84, 83, 63), std::log(key), 2e-3f);
  EXPECT_NEAR(red(atlas, 84, 66, 28), key, 1e-3f);
  // Level 0 holds the scene's log luminance.
  const float grey = 128.0f / 255.0f;
  EXPECT_NEAR(red(atlas, 84, 10, 10), std::log(1e-4f + grey), 5e-3f);
  EXPECT_EQ(ToneInitFlag, 3);

  // Frames 2 to 4 keep the key; frame 5 runs the final pass on level 2 of
  // frame 4, which came from level 1 of frame 3 and level 0 of frame 2.
  for (int i = 2; i <= 4; ++i) {
    frame(stack, [] {});
    EXPECT_NEAR(red(texels(g_pShader->m_pToneTexture, 84, 64), 84, 66, 28), key, 1e-3f) << i;
  }
  EXPECT_EQ(ToneInitFlag, 0);
  frame(stack, [] {});
  const float mean = 1e-4f + grey;  // exp of the mean log luminance of a flat scene
  const float adapted = key + (mean - key) * g_pShader->m_fToneRate;
  EXPECT_NEAR(red(texels(g_pShader->m_pToneTexture, 84, 64), 84, 66, 28), adapted, 2e-3f);
}

TEST_F(ShaderFrameGL, EachToneLevelFollowsTheLevelBelowOneFrameBehindAsTheSceneChanges) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  ToneInitFlag = 4;
  frameOffset(0);
  flatScene(128);
  for (int i = 0; i < 5; ++i) frame(stack, [] {});  // past the clears: the final pass runs
  // One texel of each level: 0 (64 x 64), 1 (16 x 16), 2 (4 x 4), 3 (adapted).
  struct Texel {
    int x, y;
  };
  constexpr Texel kLevels[4] = {{10, 10}, {70, 8}, {67, 21}, {66, 28}};
  auto levels = [&] {
    const std::vector<float> atlas = texels(g_pShader->m_pToneTexture, 84, 64);
    std::array<float, 4> out{};
    for (int n = 0; n < 4; ++n) out[static_cast<size_t>(n)] = red(atlas, 84, kLevels[n].x, kLevels[n].y);
    return out;
  };
  std::array<float, 4> before = levels();
  const float rate = g_pShader->m_fToneRate;
  for (u8 grey : {128, 32, 32, 32, 230, 230, 128}) {
    SCOPED_TRACE(static_cast<int>(grey));
    flatScene(grey);
    frame(stack, [] {});
    const std::array<float, 4> now = levels();
    // What the tone programs compute: ln(1e-4 + Y) of a flat scene, the mean
    // of last frame's level below, and a + (exp(m) - a) * rate.
    EXPECT_NEAR(now[0], std::log(1e-4f + static_cast<float>(grey) / 255.0f), 5e-3f);
    EXPECT_NEAR(now[1], before[0], 5e-3f);
    EXPECT_NEAR(now[2], before[1], 5e-3f);
    EXPECT_NEAR(now[3], before[3] + (std::exp(before[2]) - before[3]) * rate, 2e-3f);
    before = now;
  }
}

// The window is one wide screen: the picture spans it whatever the frame
// offset (the riders facing the front, 0, or the rear, 1), edge to edge.
TEST_F(ShaderFrameGL, AFlatSceneIsComposedOverTheWholeWindowWhateverTheFrameOffset) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  const u8 grey = 128;
  flatScene(grey);
  // Adapting at once, the adapted value is steady from frame 5 on, so the
  // window (whose read-back may lag a swap behind) shows it.
  ToneInitFlag = 4;
  g_pShader->m_fToneRate = 1.0f;
  for (f32 offset : {0.0f, 1.0f}) {
    SCOPED_TRACE(offset);
    frameOffset(offset);
    for (int i = 0; i < 8; ++i) frame(stack, [] {});
    // The value the composition program gives for the adapted texel it read.
    const std::vector<float> atlas = texels(g_pShader->m_pToneTexture, 84, 64);
    const float adapted = red(atlas, 84, 66, 28);
    const float e = (static_cast<float>(grey) / 255.0f) * g_pShader->m_fToneKey / adapted;
    const int want = static_cast<int>(std::lround(255.0f * e / (1.0f + e)));
    for (int x : {0, kWidth / 4, kWidth / 2, kWidth * 3 / 4, kWidth - 1}) {
      std::vector<u8> p(4, 0);
      g_gl.glReadPixels(x, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
      EXPECT_NEAR(p[0], want, 2) << x;
      EXPECT_NEAR(p[1], want, 2) << x;
    }
  }
}

TEST_F(ShaderFrameGL, TheGlareHistoryFadesByItsPersistenceAndTheFrameClearRestartsIt) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  flatScene(0);  // nothing bright: the new glare is black
  frame(stack, [] {});
  struct Row {
    bool frameClear;
    int glare;  // glare texture 2 after the frame, from 200 before
  };
  for (Row row : {Row{false, 196}, Row{true, 0}}) {
    SCOPED_TRACE(row.frameClear);
    if (row.frameClear) g_pShader->setFrameClear(true);
    EXPECT_EQ(GlareInitFlag, !row.frameClear);
    const std::vector<u8> fill(128 * 128 * 4, 200);
    g_gl.glBindTexture(GL_TEXTURE_2D, g_pShader->m_pGlareTexture2->glTextureID);
    g_gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, fill.data());
    frame(stack, [] {});
    EXPECT_TRUE(GlareInitFlag);
    // The history took the old glare (or black), then faded into the new one.
    const std::vector<float> history = texels(g_pShader->m_pGlareTexture3, 128, 128);
    EXPECT_NEAR(red(history, 128, 64, 64) * 255.0f, row.frameClear ? 0.0f : 200.0f, 1.0f);
    EXPECT_NEAR(history[(64 * 128 + 64) * 4 + 3], 1.0f, 1e-3f);
    const std::vector<float> glare = texels(g_pShader->m_pGlareTexture2, 128, 128);
    EXPECT_NEAR(red(glare, 128, 64, 64) * 255.0f, static_cast<float>(row.glare), 1.0f);
  }
}

TEST_F(ShaderFrameGL, LayerElevenWritesNoColourIntoTheShadowTarget) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  // A green quad over the whole 1024 x 1024 shadow target, in screen pixels
  // of the layer's viewport, in both windings.
  const ov::_sPolyVertexP quad[12] = {{0, 0, 0.5f},    {1024, 0, 0.5f},    {0, 1024, 0.5f},
                                      {1024, 0, 0.5f}, {1024, 1024, 0.5f}, {0, 1024, 0.5f},
                                      {0, 0, 0.5f},    {0, 1024, 0.5f},    {1024, 0, 0.5f},
                                      {1024, 0, 0.5f}, {0, 1024, 0.5f},    {1024, 1024, 0.5f}};
  constexpr size_t kMiddle = 512 * 1024 + 512;
  auto colour = [&] {
    const std::vector<float> t = texels(g_pShader->m_pShadowColorTexture, 1024, 1024);
    return std::array<float, 3>{t[kMiddle * 4], t[kMiddle * 4 + 1], t[kMiddle * 4 + 2]};
  };
  auto depthAt = [&] {
    std::vector<float> depth(1024 * 1024);
    g_gl.glBindTexture(GL_TEXTURE_2D, g_pShader->m_pShadowDepthTexture->glTextureID);
    g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth[kMiddle];
  };
  frame(stack, [] {});
  const std::array<float, 3> empty = colour();
  EXPECT_NEAR(depthAt(), 1.0f, 1e-3f);
  ASSERT_NE(empty, (std::array<float, 3>{0, 1, 0}));
  struct Row {
    int layer;  // 9 shares layer 11's target without its colour mask
    bool written;
  };
  for (Row row : {Row{9, true}, Row{11, false}}) {
    SCOPED_TRACE(row.layer);
    frame(stack, [&] {
      ov::_sPrimitive::pSceneManagerCurrent = stack.layer(row.layer);
      ov::_sPrimitive::uColorCurrent = 0xFF00FF00u;
      ov::_sPrimitive::drawPrimitive(quad, 12, ov::_sAttribute::kScreen2D, ov::_sScene::PRIM_TRIANGLES, 0x1);
    });
    EXPECT_EQ(colour(), row.written ? (std::array<float, 3>{0, 1, 0}) : empty);
    // The quad was drawn: its depth is there.
    EXPECT_NEAR(depthAt(), 0.5f, 1e-3f);
  }
}

// A scene frame with light no half float holds (an overflow to infinity,
// or NaN from a degenerate camera) reaches the adapted luminance through
// the mean; fed on itself, that value stayed infinite or NaN for good and
// every later picture was exposed white. The adaptation holds its last
// value through such frames and follows the scene once it is sound again.
TEST_F(ShaderFrameGL, ANonFiniteSceneFrameDoesNotPinTheAdaptedLuminance) {
  const struct {
    const char* name;
    float light;
  } rows[] = {{"infinite", INFINITY}, {"NaN", NAN}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
    ToneInitFlag = 4;
    frameOffset(0);
    flatScene(128);
    for (int i = 0; i < 6; ++i) frame(stack, [] {});
    auto adapted = [&] { return red(texels(g_pShader->m_pToneTexture, 84, 64), 84, 66, 28); };
    const float before = adapted();
    // A 16 x 16 patch of the scene's target, written while the scene layer
    // draws (after its clear).
    static std::vector<float> patch;
    patch.assign(16 * 16 * 4, r.light);
    const auto poison = [](void*) {
      GLint bound = 0;
      g_gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      g_gl.glBindTexture(GL_TEXTURE_2D, g_pShader->m_pBackColorTexture->glTextureID);
      g_gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_FLOAT, patch.data());
      g_gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    };
    for (int i = 0; i < 2; ++i) frame(stack, [&] { stack.layer(10)->addCallBack(256, poison, nullptr); });
    std::vector<float> after;
    for (int i = 0; i < 3; ++i) {
      frame(stack, [] {});
      after.push_back(adapted());
    }
    for (float a : after) EXPECT_TRUE(std::isfinite(a) && a > 0.0f) << a;
    // Sound again: from the held value towards the flat scene's mean.
    const float mean = 1e-4f + 128.0f / 255.0f;
    for (int i = 0; i < 40; ++i) frame(stack, [] {});
    EXPECT_NEAR(adapted(), mean, std::fabs(before - mean) + 2e-3f) << "before " << before;
  }
}

TEST_F(ShaderFrameGL, AStorySceneToneStandsStillAfterItsPermittedFrame) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  std::vector<bool> toggles;
  for (int i = 0; i < 2; ++i) {
    frame(stack, [] {});
    toggles.push_back(g_pShader->m_bToneToggle);
  }
  g_bTonePause = true;
  g_iTonePauseFlag = 1;
  for (int i = 0; i < 3; ++i) {
    frame(stack, [] {});
    toggles.push_back(g_pShader->m_bToneToggle);
  }
  g_bTonePause = false;
  frame(stack, [] {});
  toggles.push_back(g_pShader->m_bToneToggle);
  // Alternating, one more flip while paused, standing, then alternating again.
  const bool t = toggles[0];
  EXPECT_EQ(toggles, (std::vector<bool>{t, !t, t, t, t, !t}));
  EXPECT_EQ(g_iTonePauseFlag, 0);
  EXPECT_EQ(g_pShader->m_pToneTexture, t ? g_pShader->m_pToneTextureA : g_pShader->m_pToneTextureB);
}

TEST_F(ShaderFrameGL, WithoutTheListThePassesAreSkippedAndSaidSoOnce) {
  std::filesystem::current_path(m_root->set().dir().path());  // no "./extraShader" here
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  EXPECT_EQ(g_pShaderTexClear, nullptr);
  EXPECT_EQ(g_pShaderAddFrameT2, nullptr);
  ASSERT_NE(g_pShader->m_pFrameBufferMain, nullptr);
  ToneInitFlag = 4;  // the clears run too
  frameOffset(0);
  for (int i = 0; i < 3; ++i) frame(stack, [] {});
  for (const char* name : {"VRB_TexClear", "VRB_ToneInitial", "VRB_AddFrameT2", "VRB_GaussianBlurV"}) {
    EXPECT_EQ(consoleLinesWith(std::string("shader ") + name + " is missing; its pass is skipped."), 1) << name;
  }
  // Nothing was composed: the window stays as layer 2 cleared it.
  EXPECT_TRUE(hasColour(kWidth / 4, kHeight / 2, 0, 0, 0));
}

}  // namespace

}  // namespace shader_frame_gl_test
