// The turn towards the camera (150) played through the runtime on the
// module test kit, with the current camera's eye placed about a leaf at the
// origin: each mode's turn against the matrices it should give, the
// approach, and the rotation arc it is built on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Camera.h"
#include "layout/modules/FnmCamera.h"
#include "layout/tests/ModuleFixtures.h"

namespace turn_camera_test {

namespace {

using modtest::Mom;

// The base for the three turned helpers, and itself the expected value in rows where the leaf must
// neither turn nor move.
ZvMatrix unitMatrix() {
  ZvMatrix m;
  ZvMatrixInit(&m);
  return m;
}
// Angles count 65536 to a full turn, so 16384 is a quarter and 32768 a half.
ZvMatrix turnedY(s32 angle) {
  ZvMatrix m = unitMatrix();
  ZvMatrixRotateY(&m, angle);
  return m;
}
ZvMatrix turnedX(s32 angle) {
  ZvMatrix m = unitMatrix();
  ZvMatrixRotateX(&m, angle);
  return m;
}
ZvMatrix turnedZ(s32 angle) {
  ZvMatrix m = unitMatrix();
  ZvMatrixRotateZ(&m, angle);
  return m;
}
// A matrix of rotation columns c0, c1, c2 and a translation.
ZvMatrix columns(KfVector c0, KfVector c1, KfVector c2, KfVector t = {0, 0, 0, 0}) {
  // Elements go row by row, one component of each vector per row, so the translation lands in
  // elements 3, 7 and 11. The fourth component of the vectors is dropped.
  return {{c0.x, c1.x, c2.x, t.x, c0.y, c1.y, c2.y, t.y, c0.z, c1.z, c2.z, t.z, 0, 0, 0, 1}};
}

void expectMatrix(const ZvMatrix& got, const ZvMatrix& want, const std::string& name) {
  // One angle unit is about 0.0001 radian and moves a sine or cosine at 45° by about 0.00007, so
  // the tolerance absorbs a rounding of one unit.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << name << " element " << i;
}

class TurnCamera : public modtest::ModuleSuite {
 protected:
  // The leaf matrix after one frame with the eye at `eye`.
  ZvMatrix turned(const Mom& mom, KfVector eye) {
    // Drops the trunk of the row before, so that the frame run below plays this row's momentum.
    trunks.clear();
    savedCamera->SetPosition(&eye);
    FnkTrunk& t = play({{mom}});
    const std::vector<modtest::Shot> shots = run(t, 1);
    return shots.empty() ? unitMatrix() : shots[0].matrix;
  }
};

// The approach is a distance moved towards the eye, and 0 turns the leaf in place. The axis
// matters to mode 2: 0 is X, 1 is Y, 2 is Z, and another value leaves the rotation alone.
Mom turn(int mode, float approach = 0, int axis = 0) { return Mom{150}.i(mode).f(approach).i(axis); }

TEST_F(TurnCamera, EachModeTurnsTheLeafAsItSays) {
  struct Row {
    const char* name;
    Mom mom;
    KfVector eye;
    ZvMatrix want;
  };
  // The 8191 rows are 45° cut to whole units, one short of 8192. About X the sign is negative
  // because a positive turn takes +Z towards -Y, while the eye is at +Y. In the diagonal row the
  // eye (3, 4, 0) is 5 away, so an approach of 5 ends on it, and axis 3 keeps the rotation out of
  // the result.
  const std::vector<Row> rows = {
      {"mode 0 already facing the camera along +Z", turn(0), {0, 0, 10, 0}, unitMatrix()},
      {"mode 0 facing exactly away: a half turn about Y", turn(0), {0, 0, -10, 0}, turnedY(32768)},
      {"mode 0 with the eye along +X: +Z turns onto +X", turn(0), {10, 0, 0, 0}, turnedY(16384)},
      {"mode 1: side, the camera's up and the direction to the eye",
       turn(1),
       {10, 0, 0, 0},
       columns({0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0})},
      {"mode 2 about Y", turn(2, 0, 1), {10, 0, 10, 0}, turnedY(8191)},
      {"mode 2 about X", turn(2, 0, 0), {0, 10, 10, 0}, turnedX(-8191)},
      {"mode 2 about Z", turn(2, 0, 2), {10, 10, 0, 0}, turnedZ(8191)},
      {"mode 2 with another axis does not turn", turn(2, 0, 3), {10, 10, 0, 0}, unitMatrix()},
      {"another mode does nothing, nor moves", turn(3, 5), {10, 10, 0, 0}, unitMatrix()},
      {"an approach equal to the distance puts the leaf on the eye",
       turn(0, 10),
       {0, 0, 10, 0},
       columns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 0})},
      {"an approach along the diagonal",
       turn(2, 5, 3),
       {3, 4, 0, 0},
       columns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 0, 0})},
      {"a leaf on the eye has no direction and stays", turn(1, 5), {0, 0, 0, 0}, unitMatrix()},
  };
  // With a unit view the camera's up is the world's +Y, which the mode 1 row relies on: up (0, 1,
  // 0) cross direction (1, 0, 0) gives its side column (0, 0, -1).
  savedCamera->_pCamera->mtxView = ov::_sSerial::_sMatrix34::unit;
  for (const Row& r : rows) expectMatrix(turned(r.mom, r.eye), r.want, r.name);
}

TEST_F(TurnCamera, ModeOneTakesTheUpAxisOfTheCamerasView) {
  // A camera rolled a quarter turn: its up axis is the world's -X.
  const KfVector eye{0, 0, 10, 0};
  savedCamera->SetPosition(&eye);
  // The second row of the view is the camera's up in the world, here (-1, 0, 0). Crossed with the
  // direction (0, 0, 1) it gives the side (0, 1, 0), the first column expected below.
  savedCamera->_pCamera->mtxView = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}};
  trunks.clear();
  FnkTrunk& t = play({{turn(1)}});
  const std::vector<modtest::Shot> shots = run(t, 1);
  ASSERT_EQ(shots.size(), 1u);
  expectMatrix(shots[0].matrix, columns({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}), "rolled");
}

TEST_F(TurnCamera, WithoutACurrentCameraTheLeafStays) {
  const KfVector eye{10, 0, 0, 0};
  savedCamera->SetPosition(&eye);
  FnkTrunk& t = play({{turn(0, 3)}});
  // The camera goes after the trunk is set up but before its first frame. With it, this eye and
  // approach would turn the leaf a quarter about Y and move it to x = 3.
  withoutCamera();
  const std::vector<modtest::Shot> shots = run(t, 2);
  ASSERT_EQ(shots.size(), 2u);
  expectMatrix(shots[1].matrix, unitMatrix(), "no camera");
}

// Opposite directions have no single shortest arc, so the result is 0 and the matrix must leave
// the from vector where it is. Mode 0 still has to give a half turn about Y in that case, as the
// first test expects.
TEST(TurnCameraArc, TheArcTakesFromOntoToAndRefusesOpposites) {
  struct Row {
    KfVector from, to;
    s32 result;
  };
  // The square root of one half, which keeps (0, h, h) at unit length like the other directions.
  const float h = 0.70710678f;
  const Row rows[] = {
      {{0, 0, 1, 0}, {1, 0, 0, 0}, 1},
      {{1, 0, 0, 0}, {0, h, h, 0}, 1},
      {{0, 1, 0, 0}, {0, 1, 0, 0}, 1},
      {{0, 0, 1, 0}, {0, 0, -1, 0}, 0},
  };
  for (const Row& r : rows) {
    // Left unset on purpose of the checks below: the arc has to fill the matrix itself, also when
    // it returns 0.
    ZvMatrix arc;
    EXPECT_EQ(_fnmTurnCamera::_RotationArc(&arc, &r.from, &r.to), r.result);
    KfVector got{};
    ZvMatrixCalcVector(&got, &arc, &r.from);
    const KfVector want = r.result != 0 ? r.to : r.from;
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
    EXPECT_EQ(arc.m[3], 0.0f);
    EXPECT_EQ(arc.m[15], 1.0f);
  }
}

}  // namespace

}  // namespace turn_camera_test
