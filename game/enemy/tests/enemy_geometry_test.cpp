// The enemy base's angles and turning, matrix scales, the Bezier curve, the
// points placed from the game camera (dropped onto a fixture floor through
// the enemy's own query record) and the engine access.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

namespace enemy_geometry_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

// The three helpers make right-handed rotations for column vectors, with the translation in the
// fourth column. rotY(pi / 2) takes local +z to world +x.
_sMatrix34 rotY(float a) {
  return {{{std::cos(a), 0, std::sin(a), 0}, {0, 1, 0, 0}, {-std::sin(a), 0, std::cos(a), 0}}};
}
_sMatrix34 rotX(float a) {
  return {{{1, 0, 0, 0}, {0, std::cos(a), -std::sin(a), 0}, {0, std::sin(a), std::cos(a), 0}}};
}
_sMatrix34 rotZ(float a) {
  return {{{std::cos(a), -std::sin(a), 0, 0}, {std::sin(a), std::cos(a), 0, 0}, {0, 0, 1, 0}}};
}

void expectNear(const _sVector3d& got, const _sVector3d& want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The rig is made after the base set-up and outlives the base teardown, so the camera is there as
// long as the enemies are. g_pVehicle is cleared because a test points it at a vehicle on its
// stack.
class EnemyGeometry : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    rig = std::make_unique<GameCameraRig>();
  }
  void TearDown() override {
    g_pVehicle = nullptr;
    EnemyFixture::TearDown();
    rig.reset();
  }
  // The ride camera at an eye looking at a target.
  void pose(_sVector3d eye, _sVector3d target) { rig->pose(eye, target); }
  acpMain& main() { return rig->main(); }
  acpCameraManager& cameras() { return rig->cameras(); }

  std::unique_ptr<GameCameraRig> rig;
};

// Angles are 16-bit words with 65536 to a full turn, and the difference b - a is wrapped into the
// half turn either way. From 32000 to -32000 that is -64000 + 65536 = 1536, the short way round.
TEST_F(EnemyGeometry, AngleDifferences) {
  struct Row {
    long a, b;
    int diff;
  };
  for (const Row r : {Row{32000, -32000, 1536},
                      {0, 100, 100},
                      {100, 0, -100},
                      {-32768, 32767, -1},
                      {0, 40000, -25536},
                      {65536 * 3, 65536 * 3 + 7, 7}}) {
    EXPECT_EQ(VRBEnemyBase::getAngleDiff(r.a, r.b), r.diff) << r.a << " " << r.b;
  }

  struct MatrixRow {
    const char* name;
    _sMatrix34 m;
    _sVector3d point;
    int diff;
  };
  _sMatrix34 turned = rotY(kPi / 2);  // local +z is world +x
  turned.m[0][3] = 10;
  // Here the difference is the bearing of the point seen from the matrix, 0 along its local +z and
  // positive toward local +x. Height plays no part: (1, 7, 1) lies at 45 degrees, an eighth of a
  // turn, 8192.
  const MatrixRow rows[] = {
      {"ahead", _sMatrix34::unit, {0, 0, 5}, 0},
      {"ahead right", _sMatrix34::unit, {1, 7, 1}, 8192},
      {"left", _sMatrix34::unit, {-1, 0, 0}, -16384},
      {"turned: ahead", turned, {20, 0, 0}, 0},
      {"turned: world +z is local -x", turned, {10, 0, 5}, -16384},
  };
  for (const MatrixRow& r : rows) EXPECT_EQ(VRBEnemyBase::getAngleDiff(&r.m, &r.point), r.diff) << r.name;

  // A mirrored matrix (negative determinant) and a nearly flat one give 0
  // and say so.
  _sMatrix34 mirrored = _sMatrix34::unit;
  mirrored.m[0][0] = -1;
  _sMatrix34 flat = _sMatrix34::unit;
  // The axes still point the right way, but the determinant is only about 1e-9, which is too small
  // for an angle.
  flat.m[0][0] = flat.m[1][1] = flat.m[2][2] = 1e-3f;
  const _sVector3d right{1, 0, 1};
  EXPECT_EQ(VRBEnemyBase::getAngleDiff(&mirrored, &right), 0);
  EXPECT_EQ(VRBEnemyBase::getAngleDiff(&flat, &right), 0);
  EXPECT_EQ(said("cannot get angle diff"), 2);
}

// The turn is the angle limited to the step on both sides, so a step of 0 never turns. directToAng
// adds it to the y rotation in radians: 200 words are 200 * pi / 32768, about 0.019. The rotation
// adds up over the rows, so each row measures from its own start.
TEST_F(EnemyGeometry, TurningIsLimitedToTheStep) {
  TTestEnemy* e = spawn(13);
  struct Row {
    long angle, step, turn;
  };
  for (const Row r : {Row{100, 200, 100},
                      {300, 200, 200},
                      {-300, 200, -200},
                      {200, 200, 200},
                      {-199, 200, -199},
                      {0, 200, 0},
                      {5, 0, 0},
                      {-5, 0, 0}}) {
    EXPECT_EQ(VRBEnemyBase::getTurn(r.angle, r.step), r.turn) << r.angle << " " << r.step;
    const float before = e->m_Modules.m_MoveModule.m_vRot.y;
    e->directToAng(r.angle, r.step);
    EXPECT_FLOAT_EQ(e->m_Modules.m_MoveModule.m_vRot.y - before, static_cast<float>(r.turn) * kPi / 32768.0f)
        << r.angle << " " << r.step;
  }

  // The vehicle's heading word itself is the angle turned by.
  const float before = e->m_Modules.m_MoveModule.m_vRot.y;
  e->directToVehicleDir(300);
  EXPECT_EQ(e->m_Modules.m_MoveModule.m_vRot.y, before) << "no vehicle";
  acpVehicle vehicle;
  vehicle.m_angle.y = 1000;
  g_pVehicle = &vehicle;
  e->directToVehicleDir(300);
  // The heading of 1000 is limited to 300 in this call. The next call allows 5000 and turns by the
  // full 1000, which makes 1300 since the start, although the enemy has turned in between.
  EXPECT_FLOAT_EQ(e->m_Modules.m_MoveModule.m_vRot.y - before, 300 * kPi / 32768.0f);
  e->directToVehicleDir(5000);
  EXPECT_FLOAT_EQ(e->m_Modules.m_MoveModule.m_vRot.y - before, 1300 * kPi / 32768.0f);
}

TEST_F(EnemyGeometry, RotationAnglesRoundTrip) {
  const _sVector3d angles[] = {{0.3f, -1.2f, 0.5f}, {-0.7f, 2.5f, -0.1f}, {0, 0, 0}};
  for (const _sVector3d& a : angles) {
    // The order matters: the functions take the matrix apart as Y times X times Z, and another
    // order here would give other angles.
    _sMatrix34 m = rotY(a.y) * rotX(a.x) * rotZ(a.z);
    m.m[0][3] = 4;
    m.m[1][3] = -5;
    m.m[2][3] = 6;
    _sVector3d translation, back, plain;
    VRBEnemyBase::getTransRotYXZ(&m, &translation, &back);
    VRBEnemyBase::getRotYXZ(&m, &plain);
    EXPECT_EQ(translation, (_sVector3d{4, -5, 6}));
    EXPECT_EQ(plain, back);
    // The angles may come in another turn's range: the matrix they make is
    // the one they came from.
    const _sMatrix34 again = rotY(back.y) * rotX(back.x) * rotZ(back.z);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(again.m[r][c], m.m[r][c], 1e-5) << r << c;
    }
  }
}

// The scale goes onto the columns of the rotation and leaves the translation column alone, so an
// enemy can be resized without moving it.
TEST_F(EnemyGeometry, MatrixScales) {
  _sMatrix34 m = rotY(0.4f) * rotX(-0.9f);
  m.m[0][3] = 7;
  m.m[2][3] = -3;
  const _sVector3d scale{2, 3, 4};
  VRBEnemyBase::setMatrixScale(&m, &scale);
  expectNear(VRBEnemyBase::getMatrixScale(&m), scale, 1e-5f, "scale");
  // A single number for the size: 3 is the mean of 2, 3 and 4, not the length of the scale vector,
  // which would be about 5.39.
  EXPECT_NEAR(VRBEnemyBase::getMatrixScaleLength(&m), 3, 1e-5);
  EXPECT_EQ(m.m[0][3], 7);
  EXPECT_EQ(m.m[2][3], -3);
  // The axes keep their directions.
  const _sMatrix34 r = rotY(0.4f) * rotX(-0.9f);
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(m.m[row][1], 3 * r.m[row][1], 1e-5) << row;
}

// The two offsets are relative to the ends, so the inner control points are p0 + o1 and p3 + o2.
// At t = 0.5 x is (3 * 8 + 8) / 8 = 4, and y and z are 3 * 8 / 8 = 3 each.
TEST_F(EnemyGeometry, BezierEndsAndMiddle) {
  const _sVector3d p0{0, 0, 0}, p3{8, 0, 0}, o1{0, 8, 0}, o2{0, 0, 8};
  _sVector3d out;
  VRBEnemyBase::getBezierPos(&out, &p0, &p3, 0, &o1, &o2);
  EXPECT_EQ(out, p0);
  VRBEnemyBase::getBezierPos(&out, &p0, &p3, 1, &o1, &o2);
  EXPECT_EQ(out, p3);
  // (p0 + 3 (p0 + o1) + 3 (p3 + o2) + p3) / 8.
  VRBEnemyBase::getBezierPos(&out, &p0, &p3, 0.5f, &o1, &o2);
  expectNear(out, {4, 3, 3}, 1e-6f, "middle");
}

TEST_F(EnemyGeometry, PointsPlacedFromTheCamera) {
  new_CollisionManager();
  {
    // The inner block makes the floor go before the collision manager it was made on is deleted.
    LevelSurface floor(vrbColliTools::kColourGround, "floor");
    TTestEnemy* e = spawn(13, 3, 14, 0);
    pose({0, 10, 0}, {0, 10, -50});
    // The enemy at (3, 14, 0) is 3 across and 4 up from the camera at (0, 10, 0).
    EXPECT_FLOAT_EQ(e->getSqDistToCamera(), 9 + 16);
    EXPECT_FLOAT_EQ(e->getDistToCamera(), 5);

    _sVector3d out;
    const _sVector3d offset{1, 2, -30};
    e->getPlayerPos(&out, &offset, false);
    // The camera looks along -z without any turn, so its space differs from the world's only by
    // the eye's position: 2 + 10 gives the height of 12.
    expectNear(out, {1, 12, -30}, 1e-4f, "camera space to the world");
    e->getPlayerPos(&out, &offset, true);
    expectNear(out, {1, 0, -30}, 1e-4f, "on the floor");
    const _sMatrix34 moved{{{1, 0, 0, 50}, {0, 1, 0, 5}, {0, 0, 1, 0}}};
    e->getPlayerPos0(&out, &moved, &offset, false);
    expectNear(out, {51, 7, -30}, 1e-4f, "a given matrix");
    // Off the floor the point stays where it is.
    const _sVector3d far{500, 2, 0};
    e->getPlayerPos0(&out, &moved, &far, true);
    // At x = 550 the point is past the floor's edge. The query finds nothing and the height stays
    // at 2 + 5 = 7.
    expectNear(out, {550, 7, 0}, 1e-4f, "no floor below");

    // Turned about y by pi plus the camera's y angle, then moved to it.
    pose({20, 10, 5}, {70, 10, 5});  // looking along +x
    const float theta = kPi + cameras().getCamera(2)->m_vAngle.y;
    const _sVector3d side{3, 4, 5};
    e->getPlayerPosFromYRot(&out, &side, false);
    // This is the rotation by theta about y written out, plus the camera's position. Only the y
    // angle is used, so the side offset keeps its height of 4 above the eye.
    expectNear(out,
               {std::cos(theta) * 3 + std::sin(theta) * 5 + 20, 4 + 10, -std::sin(theta) * 3 + std::cos(theta) * 5 + 5},
               1e-4f, "from the y angle");
    e->getPlayerPosFromYRot(&out, &side, true);
    EXPECT_NEAR(out.y, 0, 1e-4);
  }
  delete_CollisionManager();
}

TEST_F(EnemyGeometry, EngineAccess) {
  EXPECT_EQ(VRBEnemyBase::getSceneManager(), nullptr);
  main().m_iFrameCount = 1234;
  EXPECT_EQ(VRBEnemyBase::getCount(), 1234u);
  EXPECT_EQ(VRBEnemyBase::getCamera(2), cameras().getCamera(2));
  // With no main object the accessors fall back to 0 and null instead of reading through the
  // pointer.
  g_pAcpMain = nullptr;
  EXPECT_EQ(VRBEnemyBase::getCount(), 0u);
  EXPECT_EQ(VRBEnemyBase::getSceneManagerForShadow(), nullptr);
  VRBEnemyBase::addModel(nullptr);  // no main view: nothing
}

}  // namespace

}  // namespace enemy_geometry_test
}  // namespace enemytest
