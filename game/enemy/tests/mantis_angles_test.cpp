// The Euler angles of a rotation: every Ry * Rx * Rz with a pitch inside
// (-pi/2, pi/2) comes back as its own angles, translation or not; a forward
// axis straight up or down and a zero matrix take the fixed answers, never a
// NaN; the matrix handed in is left as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/boss/EnemyBossMantis.h"

namespace mantis_angles_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;
constexpr float kTolerance = 2e-4f;

_sMatrix34 rotation(float x, float y, float z, _sVector3d t) {
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
              sz = std::sin(z);
  const _sMatrix34 ry{{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx{{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const _sMatrix34 rz{{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  _sMatrix34 m = ry * rx * rz;
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  return m;
}

TEST(CalcMax2Ang, ARotationGivesBackItsAngles) {
  struct Row {
    float x, y, z;
    _sVector3d t;
  };
  const Row rows[] = {
      {0, 0, 0, {0, 0, 0}},           {0.3f, 0, 0, {1, 2, 3}},          {0, 1.2f, 0, {0, 0, 0}},
      {0, 0, -2.5f, {0, 0, 0}},       {0.5f, -2.0f, 1.0f, {-50, 4, 9}}, {-1.4f, 3.0f, -3.0f, {0, 0, 0}},
      {1.5f, -3.1f, 3.1f, {7, 7, 7}}, {-0.7f, 2.2f, 0.01f, {0, 0, 0}},  {0.01f, -0.01f, -1.57f, {0, 100, 0}},
  };
  for (const Row& row : rows) {
    _sMatrix34 m = rotation(row.x, row.y, row.z, row.t);
    const _sMatrix34 before = m;
    _sVector3d out{9, 9, 9};
    calc_max2ang(m, out);
    EXPECT_NEAR(out.x, row.x, kTolerance) << row.x << " " << row.y << " " << row.z;
    EXPECT_NEAR(out.y, row.y, kTolerance) << row.x << " " << row.y << " " << row.z;
    EXPECT_NEAR(out.z, row.z, kTolerance) << row.x << " " << row.y << " " << row.z;
    EXPECT_EQ(m, before);
  }
}

TEST(CalcMax2Ang, SpecialDirectionsAndDegenerateMatrices) {
  struct Row {
    const char* name;
    _sMatrix34 m;
    _sVector3d expected;
  };
  const Row rows[] = {
      // Forward (third column) straight up: pitch -pi/2, yaw 0.
      {"forward up", {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}}, {-kPi / 2, 0, 0}},
      // Straight down: pitch pi/2.
      {"forward down", {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}}, {kPi / 2, 0, 0}},
      // Forward along x with no z: yaw exactly pi/2.
      {"forward along x", {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}}, {0, kPi / 2, 0}},
      {"forward along -x", {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}}, {0, -kPi / 2, 0}},
      // Upside down about z: the roll's sine is 0 and its cosine negative.
      {"rolled half a turn", {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}}}, {0, 0, kPi}},
      {"zero matrix", _sMatrix34::zero, {kPi / 2, 0, kPi}},
      {"zero rotation, a translation", {{{0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}}}, {kPi / 2, 0, kPi}},
  };
  for (const Row& row : rows) {
    _sMatrix34 m = row.m;
    _sVector3d out{9, 9, 9};
    calc_max2ang(m, out);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z)) << row.name;
    EXPECT_NEAR(out.x, row.expected.x, kTolerance) << row.name;
    EXPECT_NEAR(out.y, row.expected.y, kTolerance) << row.name;
    EXPECT_NEAR(out.z, row.expected.z, kTolerance) << row.name;
    EXPECT_EQ(m, row.m) << row.name;
  }
}

}  // namespace

}  // namespace mantis_angles_test
