// The path camera on a 100-frame camera path made with the animation writer
// and found through the bank manager, and the looping test camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

// The bank manager's headers come before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/BankManager.h"
// Then the rest.
#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "game/presentation/tests/CameraRig.h"
#include "game/stage/StageManager.h"

namespace camera_path_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

class PathCamera : public vrtest::CameraRig {
 protected:
  void SetUp() override {
    CameraRig::SetUp();
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    // The eye walks along +x one unit a frame, looking down -z.
    ixo::writer::Animation tables("campath", 100, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = tables.cameras.emplace_back();
    track.name = "cam";
    track.position = {0, 0, 0};
    track.target = {0, 0, -10};
    track.fovY = 0.8f;
    track.keys[0].samples.resize(100);
    std::iota(track.keys[0].samples.begin(), track.keys[0].samples.end(), 0.0f);
    track.keys[6].samples = track.keys[0].samples;  // target x
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(tables), 1);
    ixo::writer::Animation still("nocamera", 10, ixo::writer::kEditor);
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(still), 2);
    g_pBankManager = banks.get();
  }
  void TearDown() override {
    g_pBankManager = nullptr;
    stack.reset();
    ixo::AnimDatabase::terminate();
    CameraRig::TearDown();
  }

  // What the direction event does at its start: the file, the offset, slot
  // 3 selected with the ride camera left running, then the area flag.
  void startPath(const char* name, const V& offset, u8 areaRelative) {
    path().setCamSplineFile(name);
    path().setOffset(offset);
    cameras().select(acpCameraManager::CAMERA_SPLINE, false, true);
    path().m_bAreaRelative = areaRelative;
  }
  void rideThenPath(const char* name = "campath") {
    selectRide();
    frame();
    startPath(name, V::zero, 0);
  }
  // Runs the return to its end; the number of frames it took.
  int returnFrames() {
    int n = 0;
    while (path().m_iActive == 1 && n < 1000) {
      frame();
      ++n;
    }
    return n;
  }
  void expectHandedBack() {
    EXPECT_EQ(path().m_iActive, 0);
    EXPECT_EQ(path().m_bFinish, 1);
    EXPECT_EQ(cameras().m_iRequestIndex, acpCameraManager::CAMERA_GAME);
    EXPECT_EQ(cameras().m_iPrevIndex, acpCameraManager::CAMERA_SPLINE);
  }

  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
};

TEST_F(PathCamera, ShowsFrames0To98ThenReturnsOver51FramesAndHandsSlotTwoBack) {
  rideThenPath();
  for (int shown = 0; shown <= 98; ++shown) {
    ASSERT_EQ(path().m_iState, shown == 0 ? acpCameraSpline::STATE_START : acpCameraSpline::STATE_PATH);
    frame();
    EXPECT_FLOAT_EQ(path().m_pathCamera.vPosition.x, static_cast<f32>(shown));
    if (shown == 29) {
      EXPECT_FLOAT_EQ(path().m_fBlend, 1.0000004f);
    }
  }
  EXPECT_FLOAT_EQ(path().m_fBlend, 1.0000004f);
  EXPECT_EQ(path().m_iState, acpCameraSpline::STATE_RETURN);
  EXPECT_EQ(path().m_pAnimator, nullptr);
  EXPECT_EQ(path().getSplineFrame(), 0.0f);
  EXPECT_EQ(returnFrames(), 51);
  EXPECT_FLOAT_EQ(path().getSplineFrame(), 1.0199996f);
  expectHandedBack();
  // The return ends on the ride camera's eye.
  expectNear(path().vPosition, ride().vPosition, 1e-5f);
}

TEST_F(PathCamera, AnEndRequestWithoutBlendBackEndsThePathThenReturnsOneStep) {
  rideThenPath();
  for (int i = 0; i < 5; ++i) frame();
  path().setSplineEnd(0);
  frame();
  EXPECT_EQ(path().m_iState, acpCameraSpline::STATE_RETURN);
  EXPECT_EQ(path().m_iActive, 1);
  frame();
  EXPECT_FLOAT_EQ(path().getSplineFrame(), 0.02f);
  expectHandedBack();
}

TEST_F(PathCamera, TheHoldFlagKeepsTheFrameWhileTheBlendAndTheEndGoOn) {
  rideThenPath();
  for (int i = 0; i < 3; ++i) frame();
  path().m_bHold = 1;
  const f32 blend = path().m_fBlend;
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(path().getSplineFrame(), 3.0f);
  EXPECT_GT(path().m_fBlend, blend);
  path().setSplineEnd(1);
  frame();
  EXPECT_EQ(path().m_iState, acpCameraSpline::STATE_RETURN);
  EXPECT_EQ(returnFrames(), 51);
  expectHandedBack();
}

TEST_F(PathCamera, EyeAndTargetArePlacedWithTheAreaMatrixOrOnTheVehicle) {
  VRBStageManager stage;
  M area = rotY(kPi / 2);
  area.m[0][3] = 100;
  area.m[2][3] = -20;
  stage.m_areaSlot[3].mtxOffset = area;
  stage.m_iNowSlot = 3;
  vehicle.m_mtxWorld = vehicle.m_mtxReference = rotY(-kPi / 2);
  vehicle.m_vCoursePos = {0, 0, 7};
  vehicle.m_vEyePos = {1, 2, 3};
  const V offset{0, 3, 0};
  for (u8 areaRelative : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(areaRelative));
    selectRide();
    frame();
    startPath("campath", offset, areaRelative);
    // The first frame starts from the ride view, in world space.
    frame();
    const V start = ride().vPosition;
    // After 31 frames the blend has reached 1: the path's own points.
    for (int i = 1; i < 31; ++i) frame();
    const V eye = path().m_pathCamera.vPosition + offset;
    const V target = eye + V{0, 0, -50};
    if (areaRelative != 0) {
      expectNear(path().vPosition, apply(area, eye), 1e-3f);
      expectNear(path().vTarget, apply(area, target), 1e-3f);
    } else {
      M placed = vehicle.m_mtxWorld;
      placed.m[2][3] = 7;
      expectNear(path().vPosition, apply(vehicle.m_mtxReference, eye), 1e-3f);
      expectNear(path().vTarget, apply(placed, target), 1e-3f);
    }
    EXPECT_NE(path().vPosition, start);
    path().setSplineEnd(0);
    frame();
    frame();
  }
}

TEST_F(PathCamera, AMissingPathOrCameraTrackSkipsToTheReturnAndStillFinishes) {
  for (const char* name : {"nowhere.ixo", "nocamera"}) {
    SCOPED_TRACE(name);
    rideThenPath(name);
    EXPECT_EQ(path().m_pAnimator, nullptr);
    frame();
    EXPECT_EQ(path().m_iState, acpCameraSpline::STATE_RETURN);
    EXPECT_EQ(returnFrames(), 51);
    expectHandedBack();
  }
  EXPECT_TRUE(console.contains("cannot find [ nowhere.ixo ]"));
}

TEST_F(PathCamera, TheTestCameraLoopsItsAnimatorWithFmod) {
  acpCameraTestU camera;
  camera.initParam();
  ixo::AnimDatabase* database = ixo::AnimDatabase::get("campath");
  ASSERT_NE(database, nullptr);
  camera.m_pAnimator = std::make_unique<ixo::CameraAnimator>(database->_cameraPropertyVector[0], &camera);
  camera.m_fFrameCount = 3;
  camera.init();
  EXPECT_EQ(camera.vPosition.x, 0.0f);
  expectNear(camera.vDirection, {0, 0, -1}, 1e-6f);
  for (f32 expected : {1.0f, 2.0f, 0.0f, 1.0f}) {
    camera.exec();
    EXPECT_EQ(camera.m_fFrame, expected);
    EXPECT_EQ(camera.vPosition.x, expected);
  }
  camera.m_fFrameCount = 0;  // no count: frame 0, never NaN
  camera.exec();
  EXPECT_EQ(camera.m_fFrame, 0.0f);
}

}  // namespace

}  // namespace camera_path_test
