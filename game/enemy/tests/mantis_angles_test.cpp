// The Euler angles of a rotation: every Ry * Rx * Rz with a pitch inside
// (-pi/2, pi/2) comes back as its own angles, translation or not; a forward
// axis straight up or down and a zero matrix take the fixed answers, never a
// NaN; the matrix handed in is left as it was. The angles from one point
// toward another with their special directions, the area name that is never
// null, and the flying debug drive's stick ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/stage/StageManager.h"

namespace mantis_angles_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;
constexpr float kTolerance = 2e-4f;

// Roll is applied first, then pitch, then yaw. The product's forward column is (sin y cos x, -sin
// x, cos y cos x), free of the roll, so yaw and pitch can be read from it alone. The translation
// is written in afterward and does not affect the angles.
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
  // Pitch stays inside a quarter turn and yaw and roll inside a half turn, since only there is the
  // answer unique. A yaw of 3.5, for example, would come back as about -2.78.
  const Row rows[] = {
      {0, 0, 0, {0, 0, 0}},           {0.3f, 0, 0, {1, 2, 3}},          {0, 1.2f, 0, {0, 0, 0}},
      {0, 0, -2.5f, {0, 0, 0}},       {0.5f, -2.0f, 1.0f, {-50, 4, 9}}, {-1.4f, 3.0f, -3.0f, {0, 0, 0}},
      {1.5f, -3.1f, 3.1f, {7, 7, 7}}, {-0.7f, 2.2f, 0.01f, {0, 0, 0}},  {0.01f, -0.01f, -1.57f, {0, 100, 0}},
  };
  for (const Row& row : rows) {
    _sMatrix34 m = rotation(row.x, row.y, row.z, row.t);
    const _sMatrix34 before = m;
    // The nines make a component that is never written fail the comparison.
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
  // Half a turn of roll could be pi or -pi for the same rotation; the row asks for +pi. The two
  // zero matrices have no direction at all and must still give the same fixed angles, with the
  // translation ignored.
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

TEST(CalcMax2Ang, TenThousandSeededRotationsComeBack) {
  // A fixed seed makes a failing index repeatable with the same standard library; the
  // distributions may give other values in another one.
  std::mt19937 rng(209);
  // The small margin keeps yaw and roll off the seam at pi, where rounding could return the same
  // turn with the opposite sign and fail the comparison by 2 pi.
  std::uniform_real_distribution<float> turn(-kPi + 1e-3f, kPi - 1e-3f);
  std::uniform_real_distribution<float> pitch(-kPi / 2 + 0.01f, kPi / 2 - 0.01f);
  // Counts matrix elements that are off by more than 1e-4; it is not the size of the largest
  // error.
  int worst = 0;
  for (int i = 0; i < 10000; ++i) {
    const float x = pitch(rng), y = turn(rng), z = turn(rng);
    _sMatrix34 m = rotation(x, y, z, {0, 0, 0});
    _sVector3d out{9, 9, 9};
    calc_max2ang(m, out);
    // Near the poles yaw and roll share the turn; compare the rotation they
    // make rather than the angles there.
    const _sMatrix34 back = rotation(out.x, out.y, out.z, {0, 0, 0});
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (std::fabs(back.m[r][c] - m.m[r][c]) > 1e-4f) ++worst;
      }
    }
    // At a pitch of 1.4 its cosine is down to about 0.17, which magnifies rounding in yaw and roll
    // roughly sixfold. That is why those two get the wider 1e-3.
    if (std::fabs(x) < 1.4f) {
      EXPECT_NEAR(out.x, x, kTolerance) << i;
      EXPECT_NEAR(out.y, y, 1e-3f) << i;
      EXPECT_NEAR(out.z, z, 1e-3f) << i;
    }
  }
  EXPECT_EQ(worst, 0);
}

TEST(AnglesBetweenPoints, PitchYawAndDistanceFromOToP) {
  struct Row {
    const char* name;
    _sVector3d p, o;
    float yaw, pitch, distance;
  };
  const float h2 = std::sqrt(2.0f);
  // With d = p - o, yaw is atan2(dx, dz) and pitch is atan2(-dy, horizontal length). For (2, -1,
  // 0) that gives pi/2 and atan2(1, 2), a positive pitch for a target below. Equal points have no
  // direction and take the fixed pitch pi/2 with distance 0.
  const Row rows[] = {
      {"p = o", {3, 4, 5}, {3, 4, 5}, 0, kPi / 2, 0},
      {"straight above", {3, 9, 5}, {3, 4, 5}, 0, -kPi / 2, 5},
      {"straight below", {3, 1, 5}, {3, 4, 5}, 0, kPi / 2, 3},
      {"d = (-1, 0, 0)", {-1, 0, 0}, {0, 0, 0}, -kPi / 2, 0, 1},
      {"d = (-1, 1, 0)", {0, 1, 0}, {1, 0, 0}, -kPi / 2, -kPi / 4, h2},
      {"d = (2, -1, 0)", {2, -1, 0}, {0, 0, 0}, kPi / 2, std::atan2(1.0f, 2.0f), std::sqrt(5.0f)},
      {"general", {1, -2, 3}, {-1, 1, 1}, std::atan2(2.0f, 2.0f), std::atan2(3.0f, std::sqrt(8.0f)),
       std::sqrt(17.0f)},
      {"behind", {-3, 4, -4}, {0, 0, 0}, std::atan2(-3.0f, -4.0f), std::atan2(-4.0f, 5.0f), std::sqrt(41.0f)},
  };
  for (const Row& row : rows) {
    _sVector3d out{7, 7, 7};
    const float d = get_angle_ppos_opos_YX(row.p, row.o, out);
    EXPECT_NEAR(out.y, row.yaw, 1e-6f) << row.name;
    EXPECT_NEAR(out.x, row.pitch, 1e-6f) << row.name;
    // Only pitch and yaw are written; the caller's third component must survive.
    EXPECT_EQ(out.z, 7.0f) << row.name;
    EXPECT_NEAR(d, row.distance, 1e-5f) << row.name;
  }
}

TEST(AnglesBetweenPoints, TheYawAloneAndItsHorizontalDistance) {
  struct Row {
    const char* name;
    _sVector3d d;
    float yaw, distance;
  };
  const Row rows[] = {
      {"along +x", {2, 5, 0}, kPi / 2, 2},
      {"along -x", {-3, -1, 0}, -kPi / 2, 3},
      {"vertical", {0, 8, 0}, 0, 0},
      {"general", {-1, 9, -1}, std::atan2(-1.0f, -1.0f), std::sqrt(2.0f)},
  };
  for (const Row& row : rows) {
    _sVector3d out{7, 7, 7};
    // The rows hold differences, so both points are shifted by (1, 2, 3) to show that neither is
    // taken as the origin. Height is ignored: (2, 5, 0) measures 2, and a purely vertical
    // difference gives yaw 0 and distance 0.
    const float d = get_angle_ppos_opos_Y({row.d.x + 1, row.d.y + 2, row.d.z + 3}, {1, 2, 3}, out);
    EXPECT_NEAR(out.y, row.yaw, 1e-6f) << row.name;
    EXPECT_EQ(out.x, 7.0f) << row.name;
    EXPECT_EQ(out.z, 7.0f) << row.name;
    EXPECT_NEAR(d, row.distance, 1e-6f) << row.name;
  }
}

TEST(StagePartName, NeverNullWithoutAStage) {
  // The premise of the test: a stage manager left behind by another test would make the empty
  // names below meaningless, so it stops here.
  ASSERT_EQ(g_pStageManager, nullptr);
  for (int n = -4; n <= 4; ++n) {
    const char* name = get_stage_part_name(n);
    ASSERT_NE(name, nullptr) << n;
    EXPECT_STREQ(name, "") << n;
  }
}

TEST(DebugDriveFly, SticksToCoarseAndFineRanges) {
  _sInterface::PORT_NUMBER port(1);
  // This is the live record of the port, edited in place below; the saved copy is written back at
  // the end so that later tests find the stick as it was.
  _sInterface::__sDevInfo* dev = _sInterface::getPortInfo(port);
  const _sInterface::__sDevInfo saved = *dev;
  // u = (v >> 5) + 1024: 0, 1024 and 2047 for the stick's ends and rest.
  struct Stick {
    s16 v;
    float coarse, fine;
  };
  // The middle row is computed, not written as 0, because the scaling leaves a stick at rest
  // slightly off: 1024 * 0.0009770396 - 1 is about 0.0005.
  const Stick sticks[] = {
      {-32768, -1.0f, -0.0625f},
      {0, 1024 * 0.0009770396f - 1, 1024 * 0.000061064973f - 0.0625f},
      {32767, 2047 * 0.0009770396f - 1, 2047 * 0.000061064973f - 0.0625f},
  };
  // Checks on the table itself: rest is near 0 and the far end reaches 1 in the coarse range and
  // 1/16 in the fine one.
  EXPECT_NEAR(sticks[1].coarse, 0.0f, 1e-3f);
  EXPECT_NEAR(sticks[2].coarse, 1.0f, 1e-3f);
  EXPECT_NEAR(sticks[2].fine, 0.0625f, 1e-4f);
  for (const Stick& x : sticks) {
    for (const Stick& y : sticks) {
      for (const bool turn : {false, true}) {
        SCOPED_TRACE(std::to_string(x.v) + " " + std::to_string(y.v) + (turn ? " turning" : ""));
        dev->stickBX = x.v;
        dev->stickBY = y.v;
        // Bit 25 switches the drive from sliding to turning; 0x100 is set in both modes.
        dev->status = turn ? (1u << 25) | 0x100u : 0x100u;
        _sVector3d move{9, 9, 9}, rot{9, 9, 9};
        debug_enemy_drive_fly(move, rot, port);
        // The forward move follows the Y stick in both modes, so while turning that stick moves
        // and pitches at once. The X stick slides or yaws, never both, and its sign is reversed in
        // either use.
        EXPECT_NEAR(move.z, y.coarse, 1e-6f);
        EXPECT_EQ(move.y, 0.0f);
        EXPECT_NEAR(move.x, turn ? 0.0f : -x.coarse, 1e-6f);
        EXPECT_NEAR(rot.x, turn ? y.fine : 0.0f, 1e-7f);
        EXPECT_NEAR(rot.y, turn ? -x.fine : 0.0f, 1e-7f);
        EXPECT_EQ(rot.z, 0.0f);
      }
    }
  }
  *dev = saved;
}

}  // namespace

}  // namespace mantis_angles_test
