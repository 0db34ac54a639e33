// The cameras without a display: the camera base's reset, projections and
// unprojection; the manager's selection, attachment and derived matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/tests/PresentationTest.h"

namespace {

using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

using Cameras = vrtest::PresentationTest;

TEST_F(Cameras, CamerasAreSelectedLatchedAndAttached) {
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


TEST_F(Cameras, ExecDerivesTheMatricesOfActiveCamerasOnly) {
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


TEST_F(Cameras, InitParamFollowsTheWindow) {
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


TEST_F(Cameras, ProjectionOfTheEyePlaneAndBackFromTheScreen) {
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


}  // namespace
