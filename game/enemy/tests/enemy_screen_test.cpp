// The enemy base's screen functions with a 2048 x 768 window (the game view:
// the picture spans the window) and cameras of known pose, field of view,
// aspect, near and far: projections against hand values, the screen tests'
// borders, the layout coordinates and the unprojections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemy_screen_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;
constexpr float kAspect = 8.0f / 3.0f;  // the window's

class EnemyScreen : public testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<enemytest::GameCameraRig>();
    // The ride camera at the origin looking down -z, tan(fov / 2) = 1.
    pose(2, {0, 0, 0}, {0, 0, -50}, kPi / 2, kAspect, 1, 1001);
  }
  void TearDown() override { rig.reset(); }

  void pose(int slot, _sVector3d eye, _sVector3d target, float fov, float aspect, float near, float far) {
    acpCamera* c = cameras().getCamera(slot);
    c->vPosition = eye;
    c->vTarget = target;
    c->setPerspective(fov, aspect, near, far);
    c->setLookAt();
    c->m_iActive = 1;
    cameras().exec();
  }

  acpCameraManager& cameras() { return rig->cameras(); }

  std::unique_ptr<enemytest::GameCameraRig> rig;
};

void expectNear(const _sVector3d& got, const _sVector3d& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(EnemyScreen, ProjectionsAgainstHandValues) {
  // x = 1024 (x / (aspect d)) + 1024, y = -384 (y / d) + 384 with d the depth.
  struct Row {
    _sVector3d point, screen;
  };
  const Row rows[] = {
      {{0, 0, -100}, {1024, 384, 100}},
      {{3, -2, -40}, {1024 + 1024 * 3 / (kAspect * 40), 384 + 384 * 2.0f / 40, 40}},
      {{-60, 45, -90}, {1024 - 1024 * 60 / (kAspect * 90), 384 - 384 * 45.0f / 90, 90}},
      {{10, 0, -10}, {1024 + 1024 * 10 / (kAspect * 10), 384, 10}},
  };
  for (const Row& r : rows) {
    _sVector3d out;
    VRBEnemyBase::getProjectXYZ(&out, &r.point, 2, &_sMatrix34::unit);
    expectNear(out, r.screen, 1e-2f, "getProjectXYZ");
    VRBEnemyBase::getProject(&out, &r.point, 2, &_sMatrix34::unit);
    expectNear(out, {r.screen.x, r.screen.y, r.screen.z / 16777215.0f}, 1e-2f, "getProject");
    // The sprite screen: 768 lines, trunc(768 x 8/3) = 2048 wide, centred
    // on the 2048-wide viewport: the game view's pixels.
    VRBEnemyBase::getProjectSprite(&out, &r.point, 2, &_sMatrix34::unit);
    expectNear(out, {r.screen.x, r.screen.y, r.screen.z / 16777215.0f}, 1e-2f, "getProjectSprite");

    _sVector3d back;
    VRBEnemyBase::getProjectXYZ(&out, &r.point, 2, nullptr);
    VRBEnemyBase::getUnProjectXYZ(&back, &out, 2, nullptr);
    expectNear(back, r.point, 1e-3f, "round trip");
  }
  // A sprite width is truncated: aspect 1.3 gives 998, not 998.4.
  pose(3, {0, 0, 0}, {0, 0, -50}, kPi / 2, 1.3f, 1, 1001);
  _sVector3d out;
  const _sVector3d side{13, 0, -10};  // clip x / w = 1
  VRBEnemyBase::getProjectSprite(&out, &side, 3, nullptr);
  EXPECT_NEAR(out.x, 1024 + 499, 1e-2);

  // A point in the camera plane: clip w is held at 2^-23, values stay finite.
  const _sVector3d plane{5, 1, 0};
  VRBEnemyBase::getProject(&out, &plane, 2, nullptr);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
  EXPECT_FLOAT_EQ(out.z, 1.1920929e-7f / 16777215.0f);
}

TEST_F(EnemyScreen, ProjectedLengths) {
  const _sVector3d ahead{0, 0, -100};
  // (h / 2) / (tan(fov / 2) d) r = 384 / 100 x 10.
  EXPECT_NEAR(VRBEnemyBase::getProjectLength(&ahead, 10, 2, &_sMatrix34::unit), 38.4, 1e-4);
  // The matrix moves the point first: 200 away, half the size.
  _sMatrix34 back = _sMatrix34::unit;
  back.m[2][3] = -100;
  EXPECT_NEAR(VRBEnemyBase::getProjectLength(&ahead, 10, 2, &back), 19.2, 1e-4);
  // Behind the camera the size keeps its sign away; in its plane it is 0.
  const _sVector3d behind{0, 0, 100}, plane{7, 3, 0};
  EXPECT_NEAR(VRBEnemyBase::getProjectLength(&behind, 10, 2, nullptr), 38.4, 1e-4);
  EXPECT_EQ(VRBEnemyBase::getProjectLength(&plane, 10, 2, nullptr), 0.0f);
}

TEST_F(EnemyScreen, ScreenTests) {
  const _sVector3d centre{0, 0, -100};  // projects to (1024, 384) exactly
  struct Row {
    int mx, my;
    bool in;
  };
  for (const Row r : {Row{1023, 0, true}, {1024, 0, false}, {0, 383, true}, {0, 384, false}, {-10, -10, true}}) {
    EXPECT_EQ(VRBEnemyBase::isInScreen(&centre, r.mx, r.my, 2, 0), r.in) << r.mx << " " << r.my;
  }
  // A sphere wholly behind the camera is out, whatever the margins.
  const _sVector3d behind{0, 0, 50};
  EXPECT_FALSE(VRBEnemyBase::isInScreen(&behind, -5000, -5000, 2, 10));
  EXPECT_FALSE(VRBEnemyBase::isInScreen(&behind, 10, 2));
  // A sphere around the camera is in with its centre behind it.
  const _sVector3d around{0, 0, 3};
  EXPECT_TRUE(VRBEnemyBase::isInScreen(&around, 5, 2));
  // Off the view's left edge by less than its projected radius: in.
  const _sVector3d left{-272, 0, -100};  // x = 1024 - 1024 x 1.02 = -20.5
  EXPECT_FALSE(VRBEnemyBase::isInScreen(&left, 0.001f, 2));
  EXPECT_TRUE(VRBEnemyBase::isInScreen(&left, 10, 2));  // 38 pixels of radius
  // Nearly in the camera plane, off to the side: a projected radius past
  // any int is held to a finite margin; the point lies far outside it.
  const _sVector3d plane{1000, 0, -1e-6f};
  EXPECT_GT(VRBEnemyBase::getProjectLength(&plane, 10, 2, nullptr), 3e9f);
  EXPECT_FALSE(VRBEnemyBase::isInScreen(&plane, 10, 2));
  const _sVector3d planeInside{2, 0, -1e-6f};
  EXPECT_TRUE(VRBEnemyBase::isInScreen(&planeInside, 10, 2));
}

TEST_F(EnemyScreen, LayoutCoordinatesAndDrawSizes) {
  EXPECT_EQ(VRBEnemyBase::getDrawSizeX(), 2048);
  EXPECT_EQ(VRBEnemyBase::getDrawSizeY(), 768);
  struct Row {
    _sVector3d screen;
    float margin;
    float x, y;
  };
  const Row rows[] = {
      {{600, 100, 9}, 10, -424, 284},
      {{3000, 900, 9}, 10, 1014, -374},
      {{-50, -50, 9}, 0, -1024, 384},
      // Bounds crossed by a margin past the half size: the lower bound is
      // taken first.
      {{0, 0, 9}, 1200, 176, 816},
      {{2000, 700, 9}, 1200, -176, 816},
      {{1024, 800, 9}, 600, 0, 216},
  };
  for (const Row& r : rows) {
    _sVector3d out;
    VRBEnemyBase::toFenwirthRegion(&out, &r.screen, r.margin);
    EXPECT_EQ(out, (_sVector3d{r.x, r.y, 0})) << r.screen.x << " " << r.margin;
  }
}

TEST_F(EnemyScreen, UnprojectionsTakeTheRideCamera) {
  // The current camera (3) has another depth range: 2000 against 1000.
  pose(3, {50, 0, 0}, {50, 0, -50}, kPi / 2, kAspect, 1, 2001);
  cameras().m_iCurrentIndex = 3;
  const _sVector3d screen{1024, 384, 0.05f};
  _sVector3d out;
  VRBEnemyBase::getUnProject(&out, &screen, nullptr);
  expectNear(out, {0, 0, -100}, 1e-3f, "camera 2 at 0.05 of camera 3's range");
  VRBEnemyBase::getUnProjectXYZFromNear(&out, 1024, 384, 30, nullptr);
  expectNear(out, {0, 0, -30}, 1e-3f, "from near");
  const _sVector3d inVector{1024, 384, 30};
  _sVector3d fromVector;
  VRBEnemyBase::getUnProjectXYZFromNear(&fromVector, &inVector, nullptr);
  EXPECT_EQ(fromVector, out);
}

}  // namespace

}  // namespace enemy_screen_test
