// The game's math: binary angles with their edge rows, the rotation slerp,
// Y-X-Z angles, the 4 x 4 inverse and its singular matrices, and the float
// checks with their reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Angle.h"
#include "game/shell/util/FloatCheck.h"
#include "game/shell/util/Rotation.h"

namespace game_math_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

constexpr f32 kPi = 3.14159265358979323846f;

// Ry(y) Rx(x) Rz(z) with a translation.
_sMatrix34 rotYXZ(f32 x, f32 y, f32 z, _sVector3d t = {0, 0, 0}) {
  const f32 cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z), sz = std::sin(z);
  return {{{cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx, t.x},
           {cx * sz, cx * cz, -sx, t.y},
           {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx, t.z}}};
}

void expectNear(const _sMatrix34& got, const _sMatrix34& want, f32 tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << "[" << r << "][" << c << "]";
  }
}

class GameMath : public testing::Test {
 protected:
  void SetUp() override { *g_dbgConsole.getDebugOutFlag() = true; }
  void TearDown() override { *g_dbgConsole.getDebugOutFlag() = false; }
  vrtest::ConsoleCapture console;
};

TEST_F(GameMath, BinaryAngles) {
  struct Homing {
    s32 a, b, difference;
  };
  for (Homing h : {Homing{0, 0x8000, -32768},
                   {1, 65535, 2},
                   {1234, 1234, 0},
                   {0x18000, 0, -32768},
                   {100, 50, 50},
                   {50, 100, -50},
                   {-1, 1, -2}}) {
    EXPECT_EQ(getHomingAngle(h.a, h.b), h.difference) << h.a << " - " << h.b;
  }
  struct Speed {
    s32 a, b, speed;
  };
  for (Speed s : {Speed{0, 0x7FFF, 32767}, {0, 0x8000, -32768}, {65535, 1, 2}, {10, 5, -5}}) {
    EXPECT_EQ(GetAngleSpeed(s.a, s.b), s.speed) << s.a << " -> " << s.b;
  }
  struct Radians {
    s32 a;
    f32 radians;
  };
  for (Radians r : {Radians{0x4000, kPi / 2},
                    {0xFFFF, 0.0f},
                    {0x8000, -(kPi - kPi / 32768)},
                    {0, 0.0f},
                    {0x14000, kPi / 2},
                    {0xC000, -(kPi / 2 - kPi / 32768)}}) {
    EXPECT_FLOAT_EQ(vrbANG2RAD(r.a), r.radians) << std::hex << r.a;
  }
}

TEST_F(GameMath, HomingTurnsTheShorterWay) {
  struct Row {
    f32 rate;
    s32 target, current;
    s32 returned, after;
  };
  const Row rows[] = {
      {1.0f, 300, 100, 200, 300},       // lands on the target
      {1.0f, 65530, 10, 16, -6},        // the negative way by 16, not wrapped
      {0.5f, 0, 0x8000, 32768, 16384},  // a tie goes negative
      {0.25f, 1000, 0, 1000, 250},
  };
  for (const Row& r : rows) {
    vud::Long current = r.current;
    EXPECT_EQ(HomingAngle(r.rate, r.target, &current), r.returned) << r.target;
    EXPECT_EQ(static_cast<s32>(current), r.after) << r.target;
  }
}

TEST_F(GameMath, HomingWithinMinAndMax) {
  struct Row {
    f32 rate;
    s32 target, current, min, max;
    s32 step, after;
  };
  const Row rows[] = {
      {0.5f, 105, 100, 10, 100, 5, 105},      // below min: snaps onto the target
      {0.01f, 1000, 0, 20, 100, 20, 20},      // a small rate moves by min
      {0.9f, 1000, 0, 20, 100, 100, 100},     // held to max
      {0.5f, 65000, 0, 10, 1000, 268, -268},  // negative way
  };
  for (const Row& r : rows) {
    vud::Long current = r.current;
    EXPECT_EQ(HomingAngleMM(r.rate, r.target, &current, r.min, r.max), r.step) << r.target;
    EXPECT_EQ(static_cast<s32>(current), r.after) << r.target;
  }
}

TEST_F(GameMath, SettleTakesTheShorterWayRoundAcrossPi) {
  struct Row {
    _sVector3d current, target;
    f32 rate;
    _sVector3d after, targetAfter;
  };
  const f32 near = kPi - 0.1f;
  const Row rows[] = {
      // 0.2 apart across +-pi: the larger side loses 2 pi (the current x,
      // the target y), and half the short way ends on -pi.
      {{near, -near, 7}, {-near, near, 9}, 0.5f, {-kPi, -kPi, 7}, {-near, near - 2 * kPi, 9}},
      {{0.5f, -0.5f, 0}, {1.5f, 0.5f, 0}, 0.5f, {1.0f, 0.0f, 0}, {1.5f, 0.5f, 0}},
  };
  for (const Row& r : rows) {
    _sVector3d current = r.current, target = r.target;
    EXPECT_EQ(SettleRadYX(&current, &target, r.rate), &current);
    for (auto [got, want] : {std::pair{current.x, r.after.x},
                             {current.y, r.after.y},
                             {current.z, r.after.z},
                             {target.x, r.targetAfter.x},
                             {target.y, r.targetAfter.y},
                             {target.z, r.targetAfter.z}}) {
      EXPECT_NEAR(got, want, 1e-5);
    }
  }
}

TEST_F(GameMath, SlerpBetweenRotations) {
  const _sMatrix34 from = rotYXZ(0.3f, -0.4f, 0.2f, {5, 6, 7});
  const _sMatrix34 to = rotYXZ(-0.2f, 0.9f, 0.1f, {1, 2, 3});
  _sMatrix34 out;
  // t = 0 reproduces `from` with a zero translation column; t = 1 `to`.
  SlerpMatrix(&out, &from, &to, 0.0f);
  expectNear(out, rotYXZ(0.3f, -0.4f, 0.2f), 1e-5f);
  SlerpMatrixN(&out, &from, &to, 1.0f);
  expectNear(out, rotYXZ(-0.2f, 0.9f, 0.1f), 1e-5f);
  // Identical rotations take the linear weights: every t gives the same.
  for (f32 t : {0.25f, 0.5f, 0.75f}) {
    SlerpMatrix(&out, &from, &from, t);
    expectNear(out, rotYXZ(0.3f, -0.4f, 0.2f), 1e-5f);
  }
  // About y from 170 to -170 degrees: the quaternions' dot is negative, and
  // the shorter arc passes through 180 degrees, not 0.
  const _sMatrix34 a = rotYXZ(0, 170 * kPi / 180, 0), b = rotYXZ(0, -170 * kPi / 180, 0);
  SlerpMatrix(&out, &a, &b, 0.5f);
  expectNear(out, rotYXZ(0, kPi, 0), 1e-5f);
  // Half way between 0 and 90 degrees about z is 45 degrees.
  const _sMatrix34 zero = rotYXZ(0, 0, 0), quarter = rotYXZ(0, 0, kPi / 2);
  SlerpMatrix(&out, &zero, &quarter, 0.5f);
  expectNear(out, rotYXZ(0, 0, kPi / 4), 1e-5f);
}

TEST_F(GameMath, RotYXZRoundTrips) {
  // Rows in each branch of the decomposition: |cos y| above and below
  // |sin y|, and y past 90 degrees.
  const _sVector3d angles[] = {{0, 0, 0},           {0.3f, 0.2f, -0.1f}, {-0.7f, 1.2f, 0.5f},
                               {0.4f, -1.3f, 2.0f}, {1.0f, 2.5f, -2.5f}, {-1.2f, -2.8f, 0.3f}};
  for (const _sVector3d& a : angles) {
    const _sMatrix34 m = rotYXZ(a.x, a.y, a.z);
    _sVector3d back;
    acpGetRotYXZ(&m, back);
    expectNear(rotYXZ(back.x, back.y, back.z), m, 1e-5f);
    if (std::cos(a.x) > 0 && std::fabs(a.y) < kPi / 2) {
      EXPECT_NEAR(back.x, a.x, 1e-5);
      EXPECT_NEAR(back.y, a.y, 1e-5);
      EXPECT_NEAR(back.z, a.z, 1e-5);
    }
  }
}

TEST_F(GameMath, Inverse44) {
  const _sMatrix44 m = {{{2, 0, 1, 4}, {0, 0, 3, 1}, {1, 5, 0, 2}, {0.5f, 1, 1, 1}}};
  const _sMatrix44 inverse = calcInverse44(m);
  const _sMatrix44 one = inverse * m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(one.m[r][c], r == c ? 1.0f : 0.0f, 1e-4) << r << c;
  }
  // A perspective projection, as the cameras give it.
  const _sMatrix44 projection = {{{1.2f, 0, 0, 0}, {0, 1.6f, 0, 0}, {0, 0, -1.0002f, -0.20002f}, {0, 0, -1, 0}}};
  const _sMatrix44 back = projection * calcInverse44(projection);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.m[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << c;
  }
  EXPECT_FALSE(console.contains("calcInverse44"));

  // Singular: a row of zeros comes back silently, a zero pivot with a line.
  struct Row {
    const char* what;
    _sMatrix44 m;
    bool said;
  };
  const Row singular[] = {
      {"zero row", {{{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {1, 0, 0, 1}}}, false},
      {"equal rows", {{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, true},
      {"zero column", {{{0, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, true},
  };
  for (const Row& row : singular) {
    console.clear();
    EXPECT_EQ(calcInverse44(row.m), row.m) << row.what;
    EXPECT_EQ(console.contains("ERROR:calcInverse44: the matrix is singular"), row.said) << row.what;
  }
}

TEST_F(GameMath, FloatChecks) {
  const f32 inf = std::numeric_limits<f32>::infinity();
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  NaNcounter = 4;
  EXPECT_TRUE(FloatValueIsNaN(inf));
  EXPECT_TRUE(console.contains("ERROR:NaN detected. count-5"));
  EXPECT_TRUE(FloatValueIsNaN(-nan));
  EXPECT_FALSE(FloatValueIsNaN(std::numeric_limits<f32>::max()));
  EXPECT_EQ(NaNcounter, 6);

  struct Row {
    f32 x;
    bool epsilon, epsilon2;
  };
  for (Row r : {Row{1e-8f, true, false},
                {-1e-8f, true, false},
                {1e-22f, true, true},
                {1.1920929e-7f, false, false},
                {0.0f, true, true},
                {1.0f, false, false}}) {
    EXPECT_EQ(FloatValueIsEPSILON(r.x), r.epsilon) << r.x;
    EXPECT_EQ(FloatValueIsEPSILON2(r.x), r.epsilon2) << r.x;
  }

  // A matrix with two bad elements reports once, at the first.
  console.clear();
  _sMatrix34 m = _sMatrix34::unit;
  EXPECT_FALSE(Matrix34ValueIsNan(&m));
  m.m[1][2] = nan;
  m.m[2][3] = inf;
  EXPECT_TRUE(Matrix34ValueIsNan(&m));
  _sMatrix44 p = _sMatrix44::unit;
  p.m[3][3] = -inf;
  EXPECT_TRUE(Matrix44ValueIsNan(&p));
  EXPECT_FALSE(Matrix44ValueIsNan(nullptr));
  EXPECT_EQ(NaNcounter, 8);
  EXPECT_EQ(console.lines().size(), 2u);
}

}  // namespace

}  // namespace game_math_test
