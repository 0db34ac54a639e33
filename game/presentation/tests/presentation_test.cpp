// The presentation stand-ins without a display: the layer table, the frame's
// begin, the cameras' selection and attachment, the derived matrices, the
// shader frame's offsets and clears, and the lights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/debug/Console.h"

namespace {

using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

class Presentation : public testing::Test {
 protected:
  void SetUp() override {
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
    *g_dbgConsole.getDebugOutFlag() = true;  // the shell's messages reach the capture
  }
  void TearDown() override { *g_dbgConsole.getDebugOutFlag() = false; }
  vrtest::ConsoleCapture console;
};

TEST_F(Presentation, TheLayerTable) {
  struct Row {
    int layer;
    u32 packets;
    int camera;  // slot attached at creation; -1 layer 1's own camera
    bool colour, depth;
    _sColor8 clear;
  };
  const Row rows[] = {
      {11, 1024, 6, true, true, {255, 255, 255, 255}}, {10, 512, 1, true, true, {0, 0, 0, 255}},
      {9, 512, 6, false, false, {255, 255, 255, 255}}, {8, 1024, 1, false, false, {30, 30, 30, 255}},
      {7, 32, 1, false, false, {0, 0, 0, 255}},        {6, 16, 1, false, false, {0, 0, 0, 255}},
      {5, 16, 1, false, false, {128, 0, 0, 255}},      {4, 16, 1, false, false, {0, 0, 0, 255}},
      {3, 16, 1, false, false, {0, 0, 0, 255}},        {2, 64, 1, true, false, {0, 0, 0, 0}},
      {1, 1024, -1, false, false, {0, 0, 0, 255}},
  };
  vrtest::PresentationStack stack;
  EXPECT_EQ(_sSceneManager::get(0), nullptr);
  EXPECT_EQ(_sSceneManager::get(12), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layer);
    _sSceneManager* m = stack.layer(row.layer);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(_sSceneManager::get(row.layer), m);
    EXPECT_EQ(m->getPacketCapacity(), row.packets);
    EXPECT_EQ(m->isEnableClearColor(), row.colour);
    EXPECT_EQ(m->isEnableClearDepth(), row.depth);
    EXPECT_EQ(m->getBackgroundColor(), row.clear);
    const VRBSceneManager::SViewportClearModeInfo* info = g_pSceneManager->getViewportClearModeInfo(row.layer);
    EXPECT_EQ(info->ucClearColor, row.colour);
    EXPECT_EQ(info->color, row.clear);
    if (row.camera >= 0) {
      EXPECT_EQ(m->getAttachedCamera(), stack.cameras().getCamera(row.camera));
    } else {
      ASSERT_NE(m->getAttachedCamera(), nullptr);
      EXPECT_EQ(m->getAttachedCamera()->eProjKind, ov::_sCamera::PROJ_ORTHO);
    }
  }
  EXPECT_EQ(g_pSceneManager->getViewportClearModeInfo(-1), nullptr);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(12), nullptr);
  EXPECT_EQ(g_pSceneManager->getName(8), nullptr);
  EXPECT_EQ(g_pSceneManager->create(8, 16), nullptr);  // exists already
  EXPECT_EQ(g_pSceneManager->create(0, 16), nullptr);
  EXPECT_FALSE(console.contains("ERROR"));
}

TEST_F(Presentation, TheLayersLeaveTheTableWithTheirObject) {
  {
    vrtest::PresentationStack stack;
    EXPECT_NE(_sSceneManager::get(5), nullptr);
  }
  for (u32 n = 1; n <= 11; ++n) EXPECT_EQ(_sSceneManager::get(n), nullptr) << n;
}

TEST_F(Presentation, LayersMadeBeforeTheCamerasHaveNoneAndSaySo) {
  g_pAcpMain = nullptr;
  VRBSceneManager layers;
  EXPECT_EQ(layers.m_pSceneManager[11]->getAttachedCamera(), nullptr);
  EXPECT_NE(layers.m_pSceneManager[1]->getAttachedCamera(), nullptr);
  EXPECT_TRUE(console.contains("before the camera manager"));
}

TEST_F(Presentation, BeginRecordsTheCountOfTheFrameBeforeAndBeginsTheLists) {
  vrtest::PresentationStack stack;
  stack.frame();
  for (int n = 1; n <= 11; ++n) EXPECT_TRUE(stack.layer(n)->isBeginPacketList()) << n;
  // Three callbacks on layer 8 and one on layer 1 during this frame.
  auto nothing = [](void*) {};
  for (int i = 0; i < 3; ++i) stack.layer(8)->addCallBack(256, nothing, nullptr);
  stack.layer(1)->addCallBack(256, nothing, nullptr);
  for (int n = 1; n <= 11; ++n) stack.layer(n)->initializePacketList();  // the draw phase
  stack.frame();
  EXPECT_EQ(g_pSceneManager->getPerfInfo(8)->ulPacketNumber, 3u);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(1)->ulPacketNumber, 1u);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(10)->ulPacketNumber, 0u);
  EXPECT_EQ(stack.layer(8)->getPacketNumber(), 0u);
  EXPECT_TRUE(stack.layer(1)->isEnableOrthoScale());
  EXPECT_EQ(stack.layer(1)->ulOrthoScaleWidth, 1360u);
  EXPECT_EQ(stack.layer(1)->ulOrthoScaleHeight, 768u);
  EXPECT_FALSE(console.contains("without a camera"));
}

TEST_F(Presentation, CamerasAreSelectedLatchedAndAttached) {
  vrtest::PresentationStack stack;
  acpCameraManager& cameras = stack.cameras();
  EXPECT_EQ(cameras.m_iPrevIndex, 1);
  EXPECT_EQ(cameras.m_iRequestIndex, 1);
  EXPECT_EQ(cameras.m_iCurrentIndex, 1);
  for (int slot = 0; slot < acpCameraManager::CAMERA_NUM; ++slot) EXPECT_EQ(cameras.getCamera(slot)->m_iActive, 0);
  EXPECT_EQ(cameras.getCamera(7), nullptr);
  EXPECT_EQ(cameras.getCamera(-1), nullptr);

  // The game selects camera 5 after the frame's attach: the layers change on
  // the next attach, the current index on the next start.
  stack.frame();
  cameras.m_iPrevIndex = cameras.m_iRequestIndex;
  cameras.m_iRequestIndex = 5;
  cameras.getCamera(5)->m_iActive = 1;
  EXPECT_EQ(stack.layer(8)->getAttachedCamera(), cameras.getCamera(1));
  EXPECT_EQ(cameras.m_iCurrentIndex, 1);
  stack.frame();
  EXPECT_EQ(cameras.m_iCurrentIndex, 5);
  struct Attached {
    int layer, slot;
  };
  for (Attached a : {Attached{2, 1}, {3, 1}, {4, 1}, {5, 1}, {8, 5}, {10, 5}, {11, 6}, {9, 6}, {6, 1}, {7, 1}}) {
    EXPECT_EQ(stack.layer(a.layer)->getAttachedCamera(), cameras.getCamera(a.slot)) << a.layer;
  }
  // A requested index outside the table leaves layers 10 and 8 as they are.
  cameras.m_iRequestIndex = 9;
  cameras.attach();
  EXPECT_EQ(stack.layer(8)->getAttachedCamera(), cameras.getCamera(5));
}

TEST_F(Presentation, ExecDerivesTheMatricesOfActiveCamerasOnly) {
  vrtest::PresentationStack stack;
  acpCamera* moved = stack.cameras().getCamera(2);
  acpCamera* idle = stack.cameras().getCamera(3);
  for (acpCamera* c : {moved, idle}) {
    c->vPosition = {10, 20, 30};
    c->vTarget = {10, 20, -30};
    c->setLookAt();
  }
  moved->m_iActive = 1;
  idle->m_iActive = 2;  // only exactly 1 runs
  stack.cameras().exec();
  EXPECT_EQ(idle->m_mtxViewInv, _sMatrix34::unit);
  EXPECT_EQ(idle->m_mtxViewProj, _sMatrix44::unit);
  // camera to world: the camera sits at its position; view x its inverse is
  // the identity, and so is view-projection x its inverse.
  EXPECT_NEAR(moved->m_mtxViewInv.m[0][3], 10, 1e-4);
  EXPECT_NEAR(moved->m_mtxViewInv.m[1][3], 20, 1e-4);
  EXPECT_NEAR(moved->m_mtxViewInv.m[2][3], 30, 1e-4);
  const _sMatrix34 one = moved->mtxView * moved->m_mtxViewInv;
  const _sMatrix44 two = moved->m_mtxViewProj * moved->m_mtxViewProjInv;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(one.m[r][c], _sMatrix34::unit.m[r][c], 1e-4) << r << c;
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(two.m[r][c], _sMatrix44::unit.m[r][c], 1e-3) << r << c;
  }
}

TEST_F(Presentation, InitParamFollowsTheWindow) {
  struct Row {
    u32 width, height;
    f32 aspect, fov;
  };
  for (Row row : {Row{2048, 768, 1.3333334f, 1.0058820f}, Row{1360, 768, 0.8854167f, 1.3836716f}}) {
    _sSystem::ulWindowSizeX = row.width;
    _sSystem::ulWindowSizeY = row.height;
    acpCameraNorm camera;
    camera.initParam();
    EXPECT_FLOAT_EQ(camera.m_fAspect, row.aspect) << row.width;
    EXPECT_NEAR(camera.m_fFovY, row.fov, 1e-6) << row.width;
    EXPECT_NEAR(camera.m_fHalfAngleH, 0.63285929f, 1e-6);
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.1f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 6000.0f);
    EXPECT_EQ(camera.mtxProj, _sMatrix44::unit);
    EXPECT_EQ(camera.vTarget, _sVector3d::unitNZ);
  }
}

TEST_F(Presentation, ProjectionOfTheEyePlaneAndBackFromTheScreen) {
  vrtest::PresentationStack stack;
  acpCamera* camera = stack.cameras().getCamera(1);
  _sVector3d out;
  const _sVector3d onEyePlane{5, 0, 0};
  camera->getProject(&out, &onEyePlane, nullptr);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
  // A point ahead projects near the centre of the 2048 x 768 viewport; the
  // screen centre at depth fraction 0 unprojects onto the line of sight.
  const _sVector3d ahead{0, 0, -100};
  camera->getProject(&out, &ahead, nullptr);
  EXPECT_NEAR(out.x, 1024, 1e-3);
  EXPECT_NEAR(out.y, 384, 1e-3);
  const _sVector3d centre{1024, 384, 0.5f};
  camera->getUnProject(&out, &centre, nullptr);
  EXPECT_NEAR(out.x, 0, 1e-3);
  EXPECT_NEAR(out.y, 0, 1e-3);
  EXPECT_LT(out.z, -2000);
}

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

  EXPECT_EQ(g_pShader->m_iRenderSizeX, 2048);
  g_pShader->setGameRenderSize();
  EXPECT_EQ(g_pShader->m_iRenderSizeX, 800);
  EXPECT_EQ(g_pShader->m_iRenderSizeY, 600);
  g_pShader->reconfigureBackBuffer();
  g_pShader->setMaxRenderSize();
  EXPECT_EQ(g_pShader->m_iRenderSizeY, 768);
  EXPECT_EQ(g_pShader->m_iRenderSizeCalls, 3);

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
    EXPECT_EQ(lights.m_pMainLight->vDirection, _sVector3d::unitNY);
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
