// The enemy framework's projections through the stand-in cameras: a world
// point projected into the game view comes back from the screen within a
// small tolerance, for several cameras and placements; the current game
// camera; a missing camera is said, not followed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

namespace enemy_base_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

class EnemyProjection : public testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<enemytest::GameCameraRig>();
  }
  void TearDown() override { rig.reset(); }

  // Camera `slot` at an eye looking at a target, with its matrices derived.
  void place(int slot, _sVector3d eye, _sVector3d target) {
    acpCamera* c = cameras().getCamera(slot);
    c->vPosition = eye;
    c->vTarget = target;
    // The path camera takes its projection at its first exec in play; give
    // every camera the stored perspective here.
    c->setPerspective(c->m_fFovY, c->m_fAspect, c->m_fNear, c->m_fFar);
    c->setLookAt();
    c->m_iActive = 1;
    cameras().exec();
  }

  acpMain& main() { return rig->main(); }
  acpCameraManager& cameras() { return rig->cameras(); }
  std::unique_ptr<enemytest::GameCameraRig> rig;
};

TEST_F(EnemyProjection, AProjectedPointComesBackFromTheScreen) {
  struct Row {
    int camera;
    _sVector3d eye, target, point;
  };
  const Row rows[] = {
      {2, {0, 0, 0}, {0, 0, -50}, {3, -2, -40}},
      {2, {10, 5, 20}, {0, 0, 0}, {-4, 1, -8}},
      {3, {-100, 30, 0}, {0, 0, 10}, {-60, 20, 5}},
      {5, {0, 2, 0}, {50, 2, 0}, {80, -10, 30}},
  };
  for (const Row& r : rows) {
    place(r.camera, r.eye, r.target);
    _sVector3d screen, back;
    VRBEnemyBase::getProjectXYZ(&screen, &r.point, r.camera, nullptr);
    EXPECT_GT(screen.z, 0.0f);  // in front of the camera
    VRBEnemyBase::getUnProjectXYZ(&back, &screen, r.camera, nullptr);
    EXPECT_NEAR(back.x, r.point.x, 1e-4) << r.camera;
    EXPECT_NEAR(back.y, r.point.y, 1e-4) << r.camera;
    EXPECT_NEAR(back.z, r.point.z, 1e-4) << r.camera;
  }
}

TEST_F(EnemyProjection, TheGameViewIsTheWholeWindowAndTheCurrentGameCamera) {
  place(2, {0, 0, 0}, {0, 0, -50});
  _sVector3d screen;
  const _sVector3d ahead{0, 0, -100};
  VRBEnemyBase::getProjectXYZ(&screen, &ahead, 2, nullptr);
  EXPECT_NEAR(screen.x, 1024, 1e-3);  // the centre of 0 .. 2048
  EXPECT_NEAR(screen.y, 384, 1e-3);
  EXPECT_NEAR(screen.z, 100, 1e-3);
  // A point on the eye plane gives finite values.
  const _sVector3d side{5, 0, 0};
  VRBEnemyBase::getProjectXYZ(&screen, &side, 2, nullptr);
  EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y));

  struct Row {
    int current, used;
  };
  for (Row r : {Row{1, 2}, {2, 2}, {3, 3}, {5, 5}, {0, 2}, {6, 2}}) {
    cameras().m_iCurrentIndex = r.current;
    EXPECT_EQ(VRBEnemyBase::getCamera(-1), cameras().getCamera(r.used)) << r.current;
  }
  // The caller's matrix acts in camera space before the camera's own.
  const _sMatrix34 lift{{{1, 0, 0, 0}, {0, 1, 0, 7}, {0, 0, 1, 0}}};
  _sVector3d plain, lifted;
  VRBEnemyBase::getUnProjectXYZ(&plain, 300, 200, 50, 2, nullptr);
  VRBEnemyBase::getUnProjectXYZ(&lifted, 300, 200, 50, 2, &lift);
  EXPECT_NEAR(lifted.y - plain.y, 7, 1e-4);
}

TEST_F(EnemyProjection, AMissingCameraIsSaid) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  _sVector3d out{1, 2, 3};
  const _sVector3d in{1, 1, 1};
  VRBEnemyBase::getUnProjectXYZ(&out, &in, 9, nullptr);
  EXPECT_EQ(out, _sVector3d::zero);
  acpCameraManager* const kept = main().m_pCameraManager;
  main().m_pCameraManager = nullptr;
  VRBEnemyBase::getProjectXYZ(&out, &in, 2, nullptr);
  main().m_pCameraManager = kept;
  *g_dbgConsole.getDebugOutFlag() = false;
  EXPECT_TRUE(console.contains("there is no camera 9"));
  EXPECT_TRUE(console.contains("there is no camera 2"));
}

}  // namespace

}  // namespace enemy_base_test
