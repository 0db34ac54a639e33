// The presentation stand-ins without a display: the shader frame's offsets
// and clears, and the lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"

namespace presentation_test {

namespace {

using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

using Presentation = vrtest::PresentationTest;

// One stack serves all five rows, so each starts from the offset the row before left. A single
// execute() must carry the offset all the way to the clamped target, with no easing over frames.
TEST_F(Presentation, TheFrameOffsetFollowsItsTargetWithinZeroToOne) {
  vrtest::PresentationStack stack;
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Row {
    f32 target, offset;
  };
  // The row order matters for the last one: 2.0 leaves the offset at 1, so the NaN row passes only
  // if execute() really writes 0 instead of keeping the old value.
  for (Row row : {Row{-0.5f, 0}, {0.3f, 0.3f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {nan, 0}}) {
    g_pShader->m_fFrameOffsetTarget = row.target;
    // The draw offset trails by one execute(): in the 0.3 row the offset becomes 0.3 while the
    // draw offset takes the 0 held before. The old value therefore has to be read before the call.
    const f32 before = g_pShader->m_fFrameOffset;
    g_pShader->execute();
    EXPECT_EQ(g_pShader->m_fFrameOffset, row.offset) << row.target;
    EXPECT_EQ(g_pShader->m_fDrawFrameOffset, before);
  }
}

// The offset at the moment flip drawing is switched on picks the first phase: 0.3 gives 0 then 1,
// 0.7 gives 1 then 0. Each row gets a fresh stack, so no phase carries over.
TEST_F(Presentation, FlipDrawingAlternatesFromThePhaseChosenAtItsStart) {
  struct Row {
    f32 offset;
    f32 next, after;
  };
  for (Row row : {Row{0.3f, 0.0f, 1.0f}, Row{0.7f, 1.0f, 0.0f}}) {
    vrtest::PresentationStack stack;
    g_pShader->m_fFrameOffset = row.offset;
    g_pShader->setFlipDrawMode(true);
    // Both rows now hold the same 0.5. Had the second call chosen the phase afresh, both would
    // start alike, and one of the two expected sequences would fail.
    g_pShader->m_fFrameOffset = 0.5f;
    g_pShader->setFlipDrawMode(true);  // again: the first phase stays
    // Flip drawing turns off layer 2's colour clear for as long as it lasts. The layer's flag and
    // the scene manager's clear record must agree, and switching the mode off brings the clear
    // back.
    EXPECT_FALSE(stack.layer(2)->isEnableClearColor());
    EXPECT_EQ(g_pSceneManager->getViewportClearModeInfo(2)->ucClearColor, 0);
    g_pShader->execute();
    EXPECT_EQ(g_pShader->m_fFrameOffset, row.next) << row.offset;
    g_pShader->execute();
    EXPECT_EQ(g_pShader->m_fFrameOffset, row.after) << row.offset;
    g_pShader->setFlipDrawMode(false);
    EXPECT_TRUE(stack.layer(2)->isEnableClearColor());
    EXPECT_FALSE(g_pShader->m_bFlipDraw);
  }
}

TEST_F(Presentation, FrameClearAndRenderSize) {
  vrtest::PresentationStack stack;
  // The frame clear governs layer 10's colour only, so its depth clear must survive;
  // setFrameClearFinal further down acts on layer 2 instead.
  g_pShader->setFrameClear(false);
  EXPECT_FALSE(stack.layer(10)->isEnableClearColor());
  EXPECT_TRUE(stack.layer(10)->isEnableClearDepth());
  EXPECT_EQ(g_pSceneManager->getViewportClearModeInfo(10)->ucClearColor, 0);
  EXPECT_FALSE(g_pShader->m_bFrameClear);
  g_pShader->setFrameClear(true);
  EXPECT_TRUE(stack.layer(10)->isEnableClearColor());
  g_pShader->setFrameClearFinal(false);
  EXPECT_FALSE(stack.layer(2)->isEnableClearColor());

  // The render size lies within the back map (1024 x 768 on the 2048-wide
  // window) and is at least 1 x 1.
  EXPECT_EQ(FRONT_MAP_SIZE_X, 2048);
  EXPECT_EQ(BACK_MAP_SIZE_X, 1024);
  EXPECT_EQ(BACK_MAP_SIZE_Y, 768);
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 800);
  EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, 600);
  struct Case {
    int w, h, x, y;
  };
  // Width and height are limited separately: 4096 x 900 becomes 1024 x 768, and 0 x -5 becomes 1 x
  // 1. The last row is the upper limit itself, which must pass unchanged.
  const Case cases[] = {{640, 480, 640, 480}, {4096, 900, 1024, 768}, {0, -5, 1, 1}, {1024, 768, 1024, 768}};
  for (const Case& c : cases) {
    g_pShader->setRenderSize(c.w, c.h);
    EXPECT_EQ(BACK_MAP_SIZE_X_NOW, c.x) << c.w;
    EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, c.y) << c.h;
  }
  // The last case left 1024 x 768, so reading 800 here shows that the game size was set again.
  g_pShader->setGameRenderSize();
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 800);
  g_pShader->reconfigureBackBuffer();
  EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, 600);
  g_pShader->setMaxRenderSize();
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 1024);

  // Without the layers the clears change only the shader's own flag.
  delete g_pSceneManager;
  // delete leaves the global pointing at freed memory; it must be null before the next calls,
  // which test for missing layers.
  g_pSceneManager = nullptr;
  g_pShader->setFrameClear(false);
  g_pShader->setFlipDrawMode(true);
  EXPECT_TRUE(g_pShader->m_bFlipDraw);
}

TEST_F(Presentation, LightsAndStage) {
  {
    // The inner block ends the stack's life before the checks below it, which expect the light
    // slots to be empty again.
    vrtest::PresentationStack stack;
    acpLightManager& lights = *stack.main.m_pLightManager;
    // Light slots are numbered from 1, not 0, and the main light takes the first.
    for (u32 slot = 1; slot <= 4; ++slot) {
      ASSERT_NE(ov::_sLight::get(slot), nullptr);
      EXPECT_EQ(ov::_sLight::get(slot)->ulKind, 1u);
    }
    EXPECT_EQ(ov::_sLight::get(1), lights.m_pMainLight);
    EXPECT_TRUE(lights.m_pMainLight->bEnable);
    EXPECT_FALSE(lights.m_pSubLight[0]->bEnable);
    // All four slots are filled, yet the count is 1, so it is no measure of how many lights are
    // registered.
    EXPECT_EQ(ov::_sLight::LightInfo.ucCount, 1);
    // The shader frame's daylight model turned the main light to its sun.
    ASSERT_NE(g_pShader->m_pLightScattering, nullptr);
    EXPECT_NEAR(ov::_sSerial::length(lights.m_pMainLight->vDirection), 1.0f, 1e-4f);
    EXPECT_EQ(lights.m_pMainLight->vDiffuse, ov::_sSerial::_sVector4d::one);
  }
  for (u32 slot = 1; slot <= 4; ++slot) EXPECT_EQ(ov::_sLight::get(slot), nullptr);
  EXPECT_EQ(ov::_sLight::LightInfo.ucCount, 0);

  acpStage stage;
  // The same stage object is initialised three times. Stage 5 after stage 3 shows that init()
  // turns the effect shadow back on and doesn't merely clear it.
  for (int s : {1, 3, 5}) {
    stage.init(s);
    EXPECT_EQ(stage.m_bEffectShadow, s != 3) << s;
  }
}

}  // namespace

namespace {

// The callback packets a layer holds, in queue order.
std::vector<ov::scenePacket::Procedure> callbacks(vrtest::PresentationStack& stack, int layer) {
  std::vector<ov::scenePacket::Procedure> out;
  for (u32 i = 0; i < stack.layer(layer)->getPacketNumber(); ++i) {
    const ov::scenePacket* p = stack.layer(layer)->getPacket(i);
    // Packets of other kinds are skipped, so models queued in the same layer don't disturb the
    // comparison.
    if (p->kind == ov::scenePacket::kCallBack) out.push_back(p->callback.proc);
  }
  return out;
}

TEST_F(Presentation, EachFrameQueuesThePostEffectsIntoTheirLayers) {
  using P = std::vector<ov::scenePacket::Procedure>;
  struct Row {
    int layer;
    P glareOn, glareOff;
  };
  const Row rows[] = {
      {11, {procGenShadowMapStart, procGenShadowMapEnd}, {procGenShadowMapStart, procGenShadowMapEnd}},
      {10, {procSetViewport}, {procSetViewport}},
      {8, {procSetViewport}, {procSetViewport}},
      {7, {procDrawToneAll}, {procDrawToneAll}},
      {6, {procDrawGlare0}, {}},
      {5, {procDrawGlare}, {}},
      {4, {procDrawGBH}, {}},
      {3, {procDrawGBV}, {}},
      {2, {procDrawFF}, {procDrawFF}},
      {1, {}, {}},
  };
  // A new stack for each setting keeps the first pass's packets out of the second. Whole lists are
  // compared, so a missing, extra or reordered callback fails; without glare, layers 6 to 3 must
  // hold none.
  for (bool glare : {true, false}) {
    vrtest::PresentationStack stack;
    g_ctxDebug.m_bGlare = glare;
    stack.frame();
    for (const Row& row : rows) EXPECT_EQ(callbacks(stack, row.layer), glare ? row.glareOn : row.glareOff) << row.layer;
  }
  // The debug context is global and the last pass left glare off, so it is switched on again for
  // the tests that follow.
  g_ctxDebug.m_bGlare = true;
}

TEST_F(Presentation, WaterPhasesStandStillWhilePausedAndTheSkyScrollMoves) {
  vrtest::PresentationStack stack;
  acpShader& s = *g_pShader;
  // The first three speeds are exact in binary, so 0.75 + 0.25 reaches exactly 1 and wraps to 0. A
  // sum just short of 1 would stay near 1 and miss the expected value.
  const f32 speed[4] = {0.25f, -0.5f, 0.75f, -0.3f};
  std::copy(speed, speed + 4, s.m_fWaterWaveSpeed);
  std::fill(s.m_fWaterWavePhase, s.m_fWaterWavePhase + 4, 0.5f);
  std::fill(s.m_fSkyScroll, s.m_fSkyScroll + 4, 0.0f);
  s.execute();
  // The remainder keeps the sum's sign: 0.5 - 0.3 stays 0.2, -0.5 + 0.5 is 0.
  const f32 once[4] = {0.75f, 0.0f, 0.25f, 0.2f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.m_fWaterWavePhase[i], once[i], 1e-6f) << i;
  s.execute();
  // Second frame: 0.75 + 0.25 and 0.25 + 0.75 wrap to 0, 0 - 0.5 stays -0.5, and 0.2 - 0.3 crosses
  // zero to -0.1 without being lifted into the positive range.
  const f32 twice[4] = {0.0f, -0.5f, 0.0f, -0.1f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.m_fWaterWavePhase[i], twice[i], 1e-6f) << i;
  for (int i = 0; i < 4; ++i) EXPECT_GT(s.m_fWaterWavePhase[i], -1.0f);

  // Each flag is raised alone for one frame, so every one of the three must stop the water by
  // itself. These three frames and the two before make the five counted for the sky.
  for (bool* pause : {&g_bContinuePause, &g_bStageScorePause, &g_ctxDebug.m_bPause}) {
    *pause = true;
    s.execute();
    *pause = false;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.m_fWaterWavePhase[i], twice[i], 1e-6f) << i;
  }
  // The sky scroll ran five frames at the speeds, without a wrap.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.m_fSkyScroll[i], 5 * speed[i], 1e-5f) << i;
  // Single-stepping the debug pause moves the water again.
  g_ctxDebug.m_bPause = g_ctxDebug.m_bStep = true;
  s.execute();
  g_ctxDebug.m_bPause = g_ctxDebug.m_bStep = false;
  // Phase 0 stood at 0 through the pauses, so one stepped frame brings it to 0 + 0.25.
  EXPECT_NEAR(s.m_fWaterWavePhase[0], 0.25f, 1e-6f);
}

TEST_F(Presentation, ASpotFadeReachesItsTargetOnItsLastFrame) {
  vrtest::PresentationStack stack;
  acpShader& s = *g_pShader;
  struct Row {
    int frames;
    f32 step;
  };
  // Only the -10 row arrives by its own steps: 90, 80, 70, 60. The 2.5 row moves away, up to 122.5
  // after nine frames, and must still land on 60 at the tenth; the one-frame row never shows its
  // step.
  for (Row row : {Row{1, 5.0f}, Row{4, -10.0f}, Row{10, 2.5f}}) {
    s.m_fSpotLengthSub = 100.0f;
    s.m_fSpotLengthTarget = 60.0f;
    s.m_fSpotLengthStep = row.step;
    s.m_iSpotFadeFrames = row.frames;
    for (int n = 1; n < row.frames; ++n) {
      s.execute();
      EXPECT_FLOAT_EQ(s.m_fSpotLengthSub, 100.0f + static_cast<f32>(n) * row.step) << row.frames;
    }
    s.execute();
    EXPECT_EQ(s.m_fSpotLengthSub, 60.0f) << row.frames;
    // One frame past the end checks that a finished fade adds no further step.
    s.execute();
    EXPECT_EQ(s.m_fSpotLengthSub, 60.0f) << row.frames;
  }
  // Stage 3's fade, one frame after the stage default.
  stack.main.m_pLightManager->setStageDefault(3, 17);
  s.execute();
  // The rows left 60 behind, so 100 has to come from the stage default and the frame run after it.
  EXPECT_EQ(s.m_fSpotLengthSub, 100.0f);
}

TEST_F(Presentation, TheBlurWeightsAreNormalisedOverBothSides) {
  f32 w[8];
  calcGaussianWeights(9.0f, w);
  f32 sum = 0;
  for (f32 x : w) sum += x;
  // Half of the full weight, because each of the eight weights serves two samples, one on either
  // side.
  EXPECT_NEAR(sum, 0.5f, 1e-6f);
  // The expected numbers fit exp(-x * x / (2 * 9 * 9)) at x = 1, 3 ... 15, scaled so the eight sum
  // to 0.5: the first is 0.9938 / 10.436 = 0.0952, the last 0.2494 / 10.436 = 0.0239.
  EXPECT_NEAR(w[0], 0.0952f, 1e-4f);
  EXPECT_NEAR(w[7], 0.0239f, 1e-4f);
  for (int i = 1; i < 8; ++i) EXPECT_LT(w[i], w[i - 1]) << i;
}

TEST_F(Presentation, SetUpWithoutGraphicsMakesNoTargetsAndTearsDownCleanly) {
  vrtest::PresentationStack stack;
  // The stack is built without its render target option, so the frame buffer and back texture stay
  // null while the light scattering object is still made.
  EXPECT_EQ(g_pShader->m_pFrameBufferMain, nullptr);
  EXPECT_EQ(g_pShader->m_pBackColorTexture, nullptr);
  EXPECT_NE(g_pShader->m_pLightScattering, nullptr);
  g_pShader->terminate();
  g_pShader->terminate();  // again: everything is null and skipped
  EXPECT_EQ(g_pShader->m_pLightScattering, nullptr);
}

}  // namespace

}  // namespace presentation_test
