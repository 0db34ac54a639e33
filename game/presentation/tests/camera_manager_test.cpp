// The cameras without a display: the camera base's reset, projections and
// unprojection; the manager's start-up, latching, attachment, derived
// matrices and the debug switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/input/Interface.h"

namespace camera_manager_test {

namespace {

using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

class Cameras : public vrtest::PresentationTest {
 protected:
  void TearDown() override {
    g_ctxDebug.init();
    for (auto& record : _sInterface::devList) record = {};
    PresentationTest::TearDown();
  }
  // The clip coordinates of a world point through a camera's projection
  // and view.
  static void clip(const acpCamera& c, const _sVector3d& p, f32 out[4]) {
    _sMatrix44 m;
    m.setMul(c.mtxProj, c.mtxView);
    for (int r = 0; r < 4; ++r) out[r] = m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z + m.m[r][3];
  }
};

TEST_F(Cameras, InitSelectsTheDefaultCameraAndResetsEveryCamera) {
  vrtest::PresentationStack stack;
  acpCameraManager& cameras = stack.cameras();
  for (int slot = 0; slot < acpCameraManager::CAMERA_NUM; ++slot) {
    acpCamera* c = cameras.getCamera(slot);
    c->m_iActive = 1;
    c->m_mtxViewInv.m[0][3] = 5;
    c->m_mtxViewProj.m[1][1] = 5;
    c->m_mtxViewProjInv.m[2][2] = 5;
    c->vTarget = {1, 2, 3};
  }
  cameras.m_iPrevIndex = 4;
  cameras.m_iRequestIndex = cameras.m_iCurrentIndex = 3;
  cameras.init();
  EXPECT_EQ(cameras.m_iPrevIndex, 1);
  EXPECT_EQ(cameras.m_iRequestIndex, 1);
  EXPECT_EQ(cameras.m_iCurrentIndex, 1);
  for (int slot = 0; slot < acpCameraManager::CAMERA_NUM; ++slot) {
    SCOPED_TRACE(slot);
    const acpCamera* c = cameras.getCamera(slot);
    EXPECT_EQ(c->m_iActive, slot == acpCameraManager::CAMERA_SHADOW ? 1 : 0);
    EXPECT_EQ(c->m_mtxViewInv, _sMatrix34::unit);
    EXPECT_EQ(c->m_mtxViewProj, _sMatrix44::unit);
    EXPECT_EQ(c->m_mtxViewProjInv, _sMatrix44::unit);
    EXPECT_FLOAT_EQ(c->m_fFar, 6000.0f);         // initParam ran
    // Then the camera's init; the path camera, and the event camera without
    // a vehicle, keep the reset view until their first exec.
    const bool keepsReset = slot == acpCameraManager::CAMERA_SPLINE || slot == acpCameraManager::CAMERA_GAME_EVENT;
    EXPECT_EQ(c->vTarget, (keepsReset ? _sVector3d::unitNZ : _sVector3d{0, 0, -50}));
  }
  EXPECT_EQ(cameras.getCamera(7), nullptr);
  EXPECT_EQ(cameras.getCamera(-1), nullptr);
}

TEST_F(Cameras, ASelectionReachesTheLayersAtTheNextAttachAndTheCurrentIndexAtTheNextStart) {
  vrtest::PresentationStack stack;
  acpCameraManager& cameras = stack.cameras();
  stack.frame();
  // The game selects camera 5 after the frame's exec.
  cameras.select(5, true, false);
  EXPECT_EQ(cameras.m_iPrevIndex, 1);
  EXPECT_EQ(cameras.getCamera(5)->m_iActive, 1);
  EXPECT_EQ(stack.layer(8)->getAttachedCamera(), cameras.getCamera(1));
  EXPECT_EQ(cameras.m_iCurrentIndex, 1);
  cameras.start();
  EXPECT_EQ(cameras.m_iCurrentIndex, 5);
  cameras.attach();
  struct Attached {
    int layer, slot;
  };
  for (Attached a : {Attached{2, 1}, {3, 1}, {4, 1}, {5, 1}, {8, 5}, {10, 5}, {11, 6}, {9, 6}, {6, 1}, {7, 1}}) {
    EXPECT_EQ(stack.layer(a.layer)->getAttachedCamera(), cameras.getCamera(a.slot)) << a.layer;
  }
  // A requested index outside the table leaves layers 10 and 8 as they are;
  // select ignores such a slot.
  cameras.m_iRequestIndex = 9;
  cameras.attach();
  EXPECT_EQ(stack.layer(8)->getAttachedCamera(), cameras.getCamera(5));
  cameras.select(7, true, true);
  EXPECT_EQ(cameras.m_iRequestIndex, 9);
}

TEST_F(Cameras, ExecDerivesTheMatricesAndAnglesOfActiveCamerasOnly) {
  vrtest::PresentationStack stack;
  acpCamera* moved = stack.cameras().getCamera(2);
  acpCamera* idle = stack.cameras().getCamera(3);
  // Yaw 0.5 and pitch 0.3: the line of sight Ry(0.5) Rx(0.3) (0, 0, -1).
  const f32 yaw = 0.5f, pitch = 0.3f;
  const _sVector3d eye{10, 20, 30};
  const _sVector3d ahead{-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
  for (acpCamera* c : {moved, idle}) {
    c->vPosition = eye;
    c->vTarget = {eye.x + 50 * ahead.x, eye.y + 50 * ahead.y, eye.z + 50 * ahead.z};
    c->vUp = _sVector3d::unitPY;
    c->setLookAt();
  }
  moved->m_iActive = 1;
  idle->m_iActive = 2;  // only exactly 1 runs
  stack.cameras().exec();
  EXPECT_EQ(idle->m_mtxViewInv, _sMatrix34::unit);
  EXPECT_EQ(idle->m_mtxViewProj, _sMatrix44::unit);
  EXPECT_EQ(idle->m_vAngle, _sVector3d::zero);

  // Camera to world: columns right, up, backward; translation the eye.
  const _sMatrix34& w = moved->m_mtxViewInv;
  const f32 expected[3][4] = {
      {std::cos(yaw), std::sin(yaw) * std::sin(pitch), -ahead.x, eye.x},
      {0, std::cos(pitch), -ahead.y, eye.y},
      {-std::sin(yaw), std::cos(yaw) * std::sin(pitch), -ahead.z, eye.z},
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(w.m[r][c], expected[r][c], 2e-5) << r << c;
  }
  EXPECT_NEAR(moved->m_vAngle.x, pitch, 1e-5);
  EXPECT_NEAR(moved->m_vAngle.y, yaw, 1e-5);
  EXPECT_NEAR(moved->m_vAngle.z, 0, 1e-5);
  _sMatrix44 viewProj;
  viewProj.setMul(moved->mtxProj, moved->mtxView);
  EXPECT_EQ(moved->m_mtxViewProj, viewProj);
  const _sMatrix44 one = moved->m_mtxViewProj * moved->m_mtxViewProjInv;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(one.m[r][c], _sMatrix44::unit.m[r][c], 1e-3) << r << c;
  }
}

TEST_F(Cameras, AViewWithoutAPositiveDeterminantGetsTheIdentityRotation) {
  struct Row {
    const char* what;
    f32 rotation[3][3];
  };
  const Row rows[] = {
      {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"flat", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-8f}}},
      {"mirrored", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  vrtest::PresentationStack stack;
  acpCamera* c = stack.cameras().getCamera(4);
  c->m_iActive = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) c->mtxView.m[r][k] = row.rotation[r][k];
    }
    c->mtxView.m[0][3] = 1, c->mtxView.m[1][3] = 2, c->mtxView.m[2][3] = 3;
    stack.cameras().exec();
    const _sMatrix34 expected{{{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}}};
    EXPECT_EQ(c->m_mtxViewInv, expected);
  }
}

TEST_F(Cameras, ThePadCombinationTogglesTheDebugCamera) {
  vrtest::PresentationStack stack;
  acpCameraManager& cameras = stack.cameras();
  g_ctxDebug.m_bDebugCameraPad = true;
  g_ctxDebug.m_bDebugCameraCtrl = false;
  cameras.select(2, true, true);
  _sInterface::__sDevInfo& pad = _sInterface::devList[2];  // port mask 4
  struct Row {
    u32 status, trigger;
    s32 previous, requested;
    int debugActive;
  };
  const Row rows[] = {
      {0x2000000, 0, 1, 2, 0},          // held, not pressed
      {0, 0x10, 1, 2, 0},               // pressed, not held
      {0x2000000, 0x10, 2, 0, 1},       // both: to the debug camera
      {0x2000010, 0, 2, 0, 1},          // still held
      {0x2000000, 0x10, 0, 2, 0},       // again: back, previous 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.status << " " << row.trigger);
    pad.status = row.status;
    pad.trigger = row.trigger;
    cameras.exec();
    EXPECT_EQ(cameras.m_iPrevIndex, row.previous);
    EXPECT_EQ(cameras.m_iRequestIndex, row.requested);
    EXPECT_EQ(cameras.getCamera(0)->m_iActive, row.debugActive);
    EXPECT_EQ(cameras.getCamera(2)->m_iActive, 1);  // the switch leaves the ride camera running
  }
  // The same combination on the first pad does nothing.
  _sInterface::devList[1] = {};
  _sInterface::devList[1].status = 0x2000000;
  _sInterface::devList[1].trigger = 0x10;
  pad = {};
  cameras.exec();
  EXPECT_EQ(cameras.m_iRequestIndex, 2);
}

TEST_F(Cameras, TheReleaseSettingUndoesASwitchToTheDebugCameraUnlessHeld) {
  vrtest::PresentationStack stack;
  acpCameraManager& cameras = stack.cameras();
  // Defaults: the pad switch to camera 0 is undone in the same exec.
  g_ctxDebug.m_bDebugCameraPad = true;
  _sInterface::devList[2] = {};
  _sInterface::devList[2].status = 0x2000000;
  _sInterface::devList[2].trigger = 0x10;
  cameras.exec();
  EXPECT_EQ(cameras.m_iRequestIndex, 1);
  EXPECT_EQ(cameras.m_iPrevIndex, 0);
  EXPECT_EQ(cameras.getCamera(0)->m_iActive, 0);
  EXPECT_EQ(cameras.getCamera(1)->m_iActive, 1);
  // Hold selects it, with the debug camera's init, and keeps it.
  _sInterface::devList[2] = {};
  g_ctxDebug.m_bDebugCameraOn = true;
  cameras.getCamera(0)->vTarget = {7, 7, 7};
  for (int frame = 0; frame < 2; ++frame) {
    cameras.exec();
    EXPECT_EQ(cameras.m_iRequestIndex, 0);
    EXPECT_EQ(cameras.m_iPrevIndex, 1);
    EXPECT_EQ(cameras.getCamera(0)->m_iActive, 1);
  }
  EXPECT_EQ(cameras.getCamera(0)->vTarget, (_sVector3d{0, 0, -50}));
}

// The aspect is the whole window's, the game view, and the design frame
// (1360 x 768, 45 degrees high) shows whole: the design window sees it
// exactly, a 4:3 window keeps its width and sees 57.6 degrees high, the
// cabinet's 2048 x 768 wide screen keeps its height and sees 95.7 degrees
// wide.
TEST_F(Cameras, InitParamFollowsTheWindow) {
  struct Row {
    u32 width, height;
    f32 aspect, fov, halfAngle;
  };
  for (Row row :
       {Row{2048, 768, 2.6666667f, 0.78539819f, 0.83504427f}, Row{1920, 720, 2.6666667f, 0.78539819f, 0.83504427f},
        Row{1360, 768, 1.7708334f, 0.78539819f, 0.63285929f}, Row{640, 480, 1.3333334f, 1.0058820f, 0.63285929f}}) {
    _sSystem::ulWindowSizeX = row.width;
    _sSystem::ulWindowSizeY = row.height;
    acpCameraNorm camera;
    camera.initParam();
    EXPECT_FLOAT_EQ(camera.m_fAspect, row.aspect) << row.width;
    EXPECT_NEAR(camera.m_fFovY, row.fov, 1e-6) << row.width;
    EXPECT_NEAR(camera.m_fHalfAngleH, row.halfAngle, 1e-6) << row.width;
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.1f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 6000.0f);
    EXPECT_EQ(camera.mtxProj, _sMatrix44::unit);
    EXPECT_EQ(camera.vTarget, _sVector3d::unitNZ);
  }
}

TEST_F(Cameras, ProjectionsAndTheUnprojection) {
  vrtest::PresentationStack stack;
  acpCamera* camera = stack.cameras().getCamera(1);
  camera->vPosition = {2, 1, 5};
  camera->vTarget = {-3, 0, -20};
  camera->setLookAt();
  _sVector3d out;
  // A point on the eye plane: finite, with w taken as 2^-23.
  const _sVector3d onEyePlane{2 + 4, 1, 5};
  camera->getProject(&out, &onEyePlane, nullptr);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));

  // The pixel's point of normalised depth 0, then (far - near) x depth
  // further along the line from the eye.
  const _sVector3d pixel{300, 500, 0};
  _sVector3d p0;
  camera->getUnProject(&p0, &pixel, nullptr);
  f32 c[4];
  clip(*camera, p0, c);
  EXPECT_NEAR(c[2] / c[3], 0, 1e-4);
  camera->getProject(&out, &p0, nullptr);
  EXPECT_NEAR(out.x, 300, 0.05);
  EXPECT_NEAR(out.y, 500, 0.05);
  const _sVector3d deeper{300, 500, 0.25f};
  camera->getUnProject(&out, &deeper, nullptr);
  const _sVector3d step{out.x - p0.x, out.y - p0.y, out.z - p0.z};
  const _sVector3d line{p0.x - 2, p0.y - 1, p0.z - 5};
  const f32 length = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
  const f32 lineLength = std::sqrt(line.x * line.x + line.y * line.y + line.z * line.z);
  EXPECT_NEAR(length, (camera->fFar - camera->fNear) * 0.25f, 0.05f);
  EXPECT_NEAR((step.x * line.x + step.y * line.y + step.z * line.z) / (length * lineLength), 1, 1e-5);

  // The sprite space: 768 units high and int(768 x aspect) = 2048 wide about
  // the viewport's centre; the corners of the view reach its edges, which
  // are the window's.
  struct Corner {
    f32 x, y;            // pixel of the 2048 x 768 viewport
    f32 spriteX, spriteY;
  };
  for (Corner k :
       {Corner{2048, 0, 2048, 0}, Corner{0, 768, 0, 768}, Corner{1024, 384, 1024, 384}, Corner{512, 192, 512, 192}}) {
    const _sVector3d corner{k.x, k.y, 0};
    camera->getUnProject(&p0, &corner, nullptr);
    camera->getProjectSprite(&out, &p0, nullptr);
    EXPECT_NEAR(out.x, k.spriteX, 0.05) << k.x << ", " << k.y;
    EXPECT_NEAR(out.y, k.spriteY, 0.05) << k.x << ", " << k.y;
  }
}

}  // namespace

}  // namespace camera_manager_test
