// The presentation stand-ins without a display: the shader frame's offsets
// and clears, and the lights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/debug/Console.h"

namespace {

using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

using Presentation = vrtest::PresentationTest;

TEST_F(Presentation, TheFrameOffsetFollowsItsTargetWithinZeroToOne) {
  vrtest::PresentationStack stack;
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Row {
    f32 target, offset;
  };
  for (Row row : {Row{-0.5f, 0}, {0.3f, 0.3f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {nan, 0}}) {
    g_pShader->m_fFrameOffsetTarget = row.target;
    const f32 before = g_pShader->m_fFrameOffset;
    g_pShader->execute();
    EXPECT_EQ(g_pShader->m_fFrameOffset, row.offset) << row.target;
    EXPECT_EQ(g_pShader->m_fDrawFrameOffset, before);
  }
}

TEST_F(Presentation, FlipDrawingAlternatesFromThePhaseChosenAtItsStart) {
  struct Row {
    f32 offset;
    f32 next, after;
  };
  for (Row row : {Row{0.3f, 0.0f, 1.0f}, Row{0.7f, 1.0f, 0.0f}}) {
    vrtest::PresentationStack stack;
    g_pShader->m_fFrameOffset = row.offset;
    g_pShader->setFlipDrawMode(true);
    g_pShader->m_fFrameOffset = 0.5f;
    g_pShader->setFlipDrawMode(true);  // again: the first phase stays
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
  const Case cases[] = {{640, 480, 640, 480}, {4096, 900, 1024, 768}, {0, -5, 1, 1}, {1024, 768, 1024, 768}};
  for (const Case& c : cases) {
    g_pShader->setRenderSize(c.w, c.h);
    EXPECT_EQ(BACK_MAP_SIZE_X_NOW, c.x) << c.w;
    EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, c.y) << c.h;
  }
  g_pShader->setGameRenderSize();
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 800);
  g_pShader->reconfigureBackBuffer();
  EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, 600);
  g_pShader->setMaxRenderSize();
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 1024);

  // Without the layers the clears change only the shader's own flag.
  delete g_pSceneManager;
  g_pSceneManager = nullptr;
  g_pShader->setFrameClear(false);
  g_pShader->setFlipDrawMode(true);
  EXPECT_TRUE(g_pShader->m_bFlipDraw);

  clearShadowStateCalls();
  setStateShadowCasterReceiver(nullptr, true);
  setStateShadowReceiver(nullptr, false);
  ASSERT_EQ(getShadowStateCalls().size(), 2u);
  EXPECT_TRUE(getShadowStateCalls()[0].casterReceiver && getShadowStateCalls()[0].flag);
  EXPECT_FALSE(getShadowStateCalls()[1].casterReceiver || getShadowStateCalls()[1].flag);
}

TEST_F(Presentation, LightsAndStage) {
  {
    vrtest::PresentationStack stack;
    acpLightManager& lights = *stack.main.m_pLightManager;
    for (u32 slot = 1; slot <= 4; ++slot) {
      ASSERT_NE(ov::_sLight::get(slot), nullptr);
      EXPECT_EQ(ov::_sLight::get(slot)->ulKind, 1u);
    }
    EXPECT_EQ(ov::_sLight::get(1), lights.m_pMainLight);
    EXPECT_TRUE(lights.m_pMainLight->bEnable);
    EXPECT_FALSE(lights.m_pSubLight[0]->bEnable);
    EXPECT_EQ(ov::_sLight::LightInfo.ucCount, 1);
    // The shader frame's daylight model turned the main light to its sun.
    ASSERT_NE(g_pShader->m_pLightScattering, nullptr);
    EXPECT_NEAR(ov::_sSerial::length(lights.m_pMainLight->vDirection), 1.0f, 1e-4f);
    EXPECT_EQ(lights.m_pMainLight->vDiffuse, ov::_sSerial::_sVector4d::one);
  }
  for (u32 slot = 1; slot <= 4; ++slot) EXPECT_EQ(ov::_sLight::get(slot), nullptr);
  EXPECT_EQ(ov::_sLight::LightInfo.ucCount, 0);

  acpStage stage;
  for (int s : {1, 3, 5}) {
    stage.init(s);
    EXPECT_EQ(stage.m_iFlag, s == 3 ? 0 : 1) << s;
  }
}

}  // namespace
