// Camera directions on the camera manager: a 100-frame camera path made
// with the animation writer and flown by the spline camera (to its own end,
// cut at an end frame, held at a pause point), and a target of the
// automatic camera placed in the Game camera's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

// The bank manager's headers come before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/BankManager.h"
// Then the rest.
#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "game/player/tests/CamTargets.h"
#include "game/presentation/tests/CameraRig.h"
#include "game/shell/GameLoop.h"
#include "game/stage/Direction.h"
#include "game/stage/tests/DirectionFixture.h"

namespace direction_camera_test {

namespace {

using directiontest::DirectionTasks;

class CameraDirections : public vrtest::CameraRig {
 protected:
  void SetUp() override {
    CameraRig::SetUp();
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    ixo::writer::Animation tables("campath", 100, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = tables.cameras.emplace_back();
    track.name = "cam";
    track.position = {0, 0, 0};
    track.target = {0, 0, -10};
    track.fovY = 0.8f;
    track.keys[0].samples.resize(100);
    std::iota(track.keys[0].samples.begin(), track.keys[0].samples.end(), 0.0f);
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(tables), 1);
    g_pBankManager = banks.get();
    g_GameStatus = 0;
    selectRide();
    frame();
  }
  void TearDown() override {
    tasks.reset();
    g_GameStatus = 0;
    g_pBankManager = nullptr;
    stack.reset();
    ixo::AnimDatabase::terminate();
    CameraRig::TearDown();
  }

  // A game frame: the directions, then the cameras.
  void gameFrame() {
    tasks->frame();
    frame();
  }
  TDirectionCamera* pathDirection(float length, bool endFlag) {
    auto* d = new TDirectionCamera(TDirectionCamera::MODE_PATH, length, 0.0f, true, endFlag);
    d->setSplineFile("campath");
    return d;
  }
  // Game frames until the chain is empty; the spline frame after each.
  std::vector<f32> flyOut() {
    std::vector<f32> frames;
    while (TDirection::s_iCount > 0 && frames.size() < 1000) {
      gameFrame();
      frames.push_back(path().getSplineFrame());
    }
    return frames;
  }

  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
};

TEST_F(CameraDirections, APathOfNegativeLengthRunsToItsEndAndTheDirectionEndsWithIt) {
  pathDirection(-1.0f, true);
  gameFrame();
  EXPECT_EQ(cameras().m_iRequestIndex, acpCameraManager::CAMERA_SPLINE);
  EXPECT_EQ(cameras().m_iPrevIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(path().m_iActive, 1);
  EXPECT_EQ(g_GameStatus, 1);
  const std::vector<f32> frames = flyOut();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 98.0f) << "the path's last shown frame";
  EXPECT_EQ(path().m_bFinish, 1);
  EXPECT_EQ(TDirection::s_iCount, 0);
  EXPECT_EQ(g_GameStatus, 0) << "put back at the end";
  EXPECT_EQ(cameras().m_iRequestIndex, acpCameraManager::CAMERA_GAME);
}

TEST_F(CameraDirections, AnEndFrameCutsThePathShort) {
  TDirectionCamera* d = pathDirection(40.0f, true);
  EXPECT_EQ(d->m_clock.life, 43.0f);
  const std::vector<f32> frames = flyOut();
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(*std::max_element(frames.begin(), frames.end()), 45.0f);
  EXPECT_EQ(TDirection::s_iCount, 0);
}

TEST_F(CameraDirections, APausePointHoldsThePathForItsFrames) {
  TDirectionCamera* d = pathDirection(-1.0f, true);
  d->setPausePoint(20.0f, 30);
  EXPECT_EQ(d->m_iPauseFrames, 30);
  const std::vector<f32> frames = flyOut();
  // The first spline frame above 20 starts the hold.
  const auto first = std::find_if(frames.begin(), frames.end(), [](f32 f) { return f > 20.0f; });
  ASSERT_NE(first, frames.end());
  const auto moved = std::find_if(first, frames.end(), [&](f32 f) { return f != *first; });
  ASSERT_NE(moved, frames.end());
  EXPECT_EQ(moved - first, 30 + 1) << "the frame it reached, then 30 held";
  EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 98.0f) << "resumed to the end";

  // A pause of 0 frames is one frame.
  auto* other = new TDirectionCamera(TDirectionCamera::MODE_PATH, 10.0f, 0.0f, false, true);
  other->setPausePoint(5.0f, 0);
  EXPECT_EQ(other->m_iPauseFrames, 1);
  TDirection::AllClear();
}

TEST_F(CameraDirections, ATargetIsPlacedOnceInTheGameCameraAndRegisteredEveryReadyFrame) {
  acpCamera& game = ride();
  game.m_mtxViewInv = rotY(kPi / 2);
  game.vPosition = {10.0f, 1.0f, 0.0f};
  const V point{0.0f, 0.0f, -5.0f};
  auto* d = new TDirectionCamera(TDirectionCamera::MODE_TARGET, 0.5f, 0.25f, true, false);
  d->setTargetCam(&point, 3, 4);
  vrtest::makeCollectingAutoCamera();
  const DirectionTasks::Timing t = tasks->run(100, [] { return g_pAutoCamera->m_iTargetNum > 0; });
  EXPECT_EQ(g_GameStatus, 0) << "put back at the end";
  // Turned by the camera's rotation, moved to its position: (5, 1, 0), the
  // same point on every frame although placed only once.
  const std::vector<vrtest::CamTarget> targets = vrtest::takeCamTargets();
  for (const vrtest::CamTarget& target : targets) {
    EXPECT_NEAR(target.position.x, 5.0f, 1e-5f) << target;
    EXPECT_NEAR(target.position.y, 1.0f, 1e-5f) << target;
    EXPECT_NEAR(target.position.z, 0.0f, 1e-5f) << target;
    EXPECT_EQ(target.weight, 5.0f) << target;
    EXPECT_EQ(target.flags, 3) << target;
    EXPECT_EQ(target.cls, 4) << target;
  }
  EXPECT_EQ(static_cast<int>(targets.size()), t.end - t.act);
  EXPECT_GT(targets.size(), 10u);
}

TEST_F(CameraDirections, TheTargetSetsTheGameStatusFromItsFirstReadyFrame) {
  auto* d = new TDirectionCamera(TDirectionCamera::MODE_TARGET, 1.0f, 0.1f, true, false);
  d->setTargetCam(&V::zero, 0, 0);
  for (int f = 0; f < 6; ++f) tasks->frame();
  EXPECT_EQ(g_GameStatus, 0);
  tasks->frame();
  tasks->frame();
  EXPECT_EQ(g_GameStatus, 1);
  TDirection::AllClear();
  EXPECT_EQ(g_GameStatus, 0);
}

}  // namespace

}  // namespace direction_camera_test
