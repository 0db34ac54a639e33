// The frog's death flights on its fixture stage (the thrown one along the
// shot, the flung one on the physics body with its landing alignment), the
// surface alignment, and the frog boss's spawner.
#include <cmath>
#include <numbers>
#include <set>

#include "game/enemy/group/EnemyFrogManager.h"
#include "game/enemy/group/tests/FrogFixture.h"

namespace enemytest {

namespace frog_death_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

using FrogDeath = FrogFixture;
using FrogSpawner = FrogFixture;

// A shot's worth of damage, taken in the frog's next frame.
void kill(TEnemyFrog* f) { f->m_Modules.m_LifeModule.m_fDamage = 1000.0f; }

// Column c of the rotation part is where the model's own axis c points in the world. Column 1 is
// the model's up, the one the tests below follow.
_sVector3d axis(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// Returns a reference, so a test that compares the pose across a frame has to copy the matrix or
// an axis of it first.
const _sMatrix34& model(const TEnemyFrog* f) { return *f->m_Modules.m_SOModule.getWorldMatrix(0); }

// Runs one thrown death from the hit to STATE_END, over water and over land, and pins the frame
// numbers of the cry, the fade and the end. The two rows differ in distance, end height, sequence
// and tumble speed, but share the whole clock.
TEST_F(FrogDeath, AThrownFrogFliesAlongTheShotAndLandsOrSinks) {
  struct Row {
    const char* name;
    int variant;
    float x;
    float distance;
    float endY;
    bool ground;
  };
  const Row rows[] = {
      {"plain on the pond", F::VARIANT_PLAIN, 200, 130, -15, false},
      {"machine gun on land", F::VARIANT_MACHINEGUN, -250, 80, 0, true},
  };
  for (const Row& r : rows) {
    VRBEnemyAttackModule::s_iInAttackNum = 50;  // the machine-gun frog stands still
    F* f = frog(r.variant, r.x, 0, -100);
    // Keeps the plain frog, which leaps by its own countdown without asking for an attack slot,
    // from leaving before the hit.
    f->m_iAttackWait = 1000;
    frames(2);
    // Read after two frames because the first one settles the frog onto its surface; the flight's
    // end is measured from this settled place.
    const _sVector3d start = f->m_Modules.m_MoveModule.m_vPos;
    // The length of the hit direction must not scale the throw. With a length of 5 the pond row
    // still has to end 130 away, not 650.
    f->m_Collision.m_vecHitDir = {0, 0, -5};
    kill(f);
    // The death and the throw's set-up come in one frame.
    frames(1);
    ASSERT_EQ(f->m_iState, F::STATE_DEATH_TUMBLE) << r.name;
    // On land the death sequence is fixed. In the water it is one of the sequences 5 to 7, so the
    // test accepts the range.
    const int seq = f->m_Modules.m_SOModule.getCurrentSequence();
    if (r.ground) {
      EXPECT_EQ(seq, F::SEQ_DEAD_SC04) << r.name;
    } else {
      EXPECT_TRUE(seq >= 5 && seq <= 7) << r.name << " " << seq;
    }
    // The flight keeps its end point in the hop's field. From z = -100 the pond row ends at -230
    // and the land row at -180.
    EXPECT_NEAR(f->m_vHopEnd.z, start.z - r.distance, 1e-3f) << r.name;
    EXPECT_NEAR(f->m_vHopEnd.y, r.endY, 1e-3f) << r.name;
    // The tumble: a tenth of the rates in the water, whole on land.
    const _sVector3d up = axis(model(f), 1);
    frames(1);
    // The angle in degrees between the up axes before and after one frame. The clamp matters
    // because rounding can push the dot product of two unit vectors just past 1, where acos gives
    // NaN.
    const float turned = std::acos(std::clamp(dot(up, axis(model(f), 1)), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    if (r.ground) {
      EXPECT_GT(turned, 10.0f) << r.name;
    } else {
      EXPECT_EQ(f->m_iFooting, F::FOOT_WATER) << r.name;
      EXPECT_LT(turned, 2.0f) << r.name;
    }
    // The cue log keeps growing over the rows, so the cry is counted against this baseline rather
    // than against zero.
    const int cries = cues(0xFF4003);
    while (f->m_iStateTime < 9) frames(1);
    EXPECT_EQ(cues(0xFF4003), cries) << r.name;
    // The loop above stops at state time 9, so this one frame reaches 10, where the cry has to
    // come.
    frames(1);
    EXPECT_EQ(cues(0xFF4003), cries + 1) << r.name << ": the cry at frame 10";
    // 10 + 44 = 54, the last frame at full opacity. The fade then takes six frames: 55 shows 5/6,
    // and 60 shows nothing.
    frames(44);
    EXPECT_EQ(opacity(f), 1.0f) << r.name << ": the fade starts at frame 54";
    frames(1);
    EXPECT_NEAR(opacity(f), 5.0f / 6.0f, 0.01f) << r.name;
    frames(5);
    EXPECT_EQ(f->m_iStateTime, 60) << r.name;
    EXPECT_NEAR(opacity(f), 0.0f, 0.01f) << r.name;
    // Fully faded at 60, the frog is still in its death state; the change to STATE_END takes one
    // more frame.
    EXPECT_EQ(f->m_iState, F::STATE_DEATH_TUMBLE) << r.name;
    // The place is held loosely, to a fifth of the distance: 26 for the throw of 130 and 16 for
    // the one of 80.
    EXPECT_NEAR(f->m_Modules.m_MoveModule.m_vPos.z, start.z - r.distance, 0.2f * r.distance) << r.name;
    frames(1);
    EXPECT_EQ(f->m_iState, F::STATE_END) << r.name;
    // The counter is static and outlives the frog, so it has to go back to 0 or it would hold back
    // frogs made later.
    VRBEnemyAttackModule::s_iInAttackNum = 0;
  }
}

// The horizontal half of the shooter's sight sets the sign of the X spin and the vertical half
// that of the Y spin. The Z spin has no sign. Thrown and flung frogs follow the same rule with
// different sizes, 13 against 14 for X.
TEST_F(FrogDeath, TheTumbleSignsFollowTheShootersSightQuadrant) {
  const float w = VRBEnemyBase::getDrawSizeX(), h = VRBEnemyBase::getDrawSizeY();
  struct Row {
    int player;
    float sx, sy;
    float throwX, flingX, y;
  };
  // The exact middle counts as left and top, so it gives positive spins. Players -1 and 5 stand
  // for no known shooter: the sight is at the bottom right, which would turn both signs for player
  // 0, and yet the spins stay positive.
  const Row rows[] = {
      {0, w / 2, h / 2, 13, 14, 10},      {1, w / 4, h / 4, 13, 14, 10},  {0, w, h, -13, -14, -10},
      {0, w * 0.75f, h / 4, -13, -14, 10}, {-1, w, h, 13, 14, 10},        {5, w, h, 13, 14, 10},
  };
  for (const Row& r : rows) {
    for (int variant : {F::VARIANT_MACHINEGUN, F::VARIANT_OAR}) {
      // For -1 and 5 the sight goes to player one, so a frog that wrongly fell back on that player
      // would show negative spins.
      acpPlayer& p = r.player == 1 ? two : one;
      p.screenX = r.sx;
      p.screenY = r.sy;
      F* f = frog(variant, 200, 0, -100);
      frames(1);
      f->m_Collision.m_iPlayer = r.player;
      kill(f);
      frames(1);
      // The variant decides the kind of death here: the oar frog is flung on the physics body, the
      // machine-gun frog thrown along the shot.
      const bool fling = variant == F::VARIANT_OAR;
      EXPECT_EQ(f->m_fSpinX, fling ? r.flingX : r.throwX) << r.player << " " << r.sx << " " << variant;
      EXPECT_EQ(f->m_fSpinY, r.y) << r.player << " " << r.sy << " " << variant;
      EXPECT_EQ(f->m_fSpinZ, fling ? 5.0f : 2.0f);
    }
  }
}

// Checks the launch velocity against a formula worked out from the sight. A sight at the left edge
// sends the frog to the right, and one below 0.7 of the height sends it upward.
TEST_F(FrogDeath, AFlungFrogLeavesAlongTheViewAndTheAim) {
  const float w = VRBEnemyBase::getDrawSizeX(), h = VRBEnemyBase::getDrawSizeY();
  struct Row {
    float sx, sy;
  };
  // The middle gives (0, -0.2, -1) before scaling, slightly downward. The right edge at 0.7 of the
  // height gives (-1, 0, -1), a level flight with about -91.9 on both x and z.
  for (const Row& r : {Row{w / 2, h / 2}, Row{0, 0}, Row{w, h * 0.7f}}) {
    one.screenX = r.sx;
    one.screenY = r.sy;
    F* f = frog(F::VARIANT_OAR, 200, 0, -100);
    frames(1);
    f->m_Collision.m_iPlayer = 0;
    kill(f);
    frames(1);
    ASSERT_EQ(f->m_iState, F::STATE_DEATH_FLIGHT);
    // The ride camera looks along -z with +y up: its right is +x.
    _sVector3d v{1.0f - 2.0f * r.sx / w, r.sy / h - 0.7f, -1.0f};
    v = v / std::sqrt(dot(v, v));
    // Read in the frame of the death, while the velocity is still the launch's own: 130 long,
    // whatever the aim.
    const _sVector3d got = f->m_Body.m_vVelocity;
    EXPECT_NEAR(got.x, 130 * v.x, 1e-3f) << r.sx;
    EXPECT_NEAR(got.y, 130 * v.y, 1e-3f) << r.sy;
    EXPECT_NEAR(got.z, 130 * v.z, 1e-3f);
    EXPECT_EQ(f->m_Body.m_iCollisionMode, 10);
    EXPECT_EQ(f->m_Sphere.m_Sphere.m_iType, 0x700);
  }
}

// A Game camera whose turn has collapsed to nothing (no forward, no up)
// gives the launch no direction: the unit vector of zero is straight up,
// also when the aim's sideways part cancels what is left (sight at the
// right edge).
TEST_F(FrogDeath, AFlungFrogWithoutAViewToLeaveAlongGoesStraightUp) {
  const float w = VRBEnemyBase::getDrawSizeX(), h = VRBEnemyBase::getDrawSizeY();
  acpCamera* camera = rig->cameras().getCamera(acpCameraManager::CAMERA_GAME);
  for (const float sx : {w / 2, w}) {
    SCOPED_TRACE(sx);
    one.screenX = sx;
    one.screenY = h / 2;
    F* f = frog(F::VARIANT_OAR, 200, 0, -100);
    frames(1);
    // Clears just the 3x3 turn; the fourth column, the camera's place, stays as it was.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) camera->m_mtxViewInv.m[i][j] = 0;
    }
    f->m_Collision.m_iPlayer = 0;
    kill(f);
    frames(1);
    ASSERT_EQ(f->m_iState, F::STATE_DEATH_FLIGHT);
    EXPECT_FLOAT_EQ(f->m_Body.m_vVelocity.x, 0.0f);
    // The fallback direction keeps the full launch speed, so all 130 goes into y.
    EXPECT_FLOAT_EQ(f->m_Body.m_vVelocity.y, 130.0f);
    EXPECT_FLOAT_EQ(f->m_Body.m_vVelocity.z, 0.0f);
    // Puts the camera's turn back, since the next pass of the loop settles a new frog before it
    // clears the turn again.
    rig->pose({0, 20, 100}, {0, 20, 0});
  }
}

// Feeds the body a made-up contact and checks what the flight does with its normal. A floor or a
// slope ends the flight and aligns the model, an overhang leaves the frog flying, and a zero
// normal ends the flight without turning the model.
TEST_F(FrogDeath, AFlungFrogComesToRestAlignedToWhatItHit) {
  struct Row {
    const char* name;
    _sVector3d normal;
    int state;     // after the contact's frame
    bool aligned;  // the model's up axis is the normal
  };
  // Brings (0.3, 0.9, 0.3) to unit length: its squares add up to 0.99, so s is about 1.005. The
  // model's up axis is compared with this normal directly, which needs a unit vector.
  const float s = 1.0f / std::sqrt(0.09f + 0.81f + 0.09f);
  const Row rows[] = {
      {"flat ground", {0, 1, 0}, F::STATE_DEATH_FALL, true},
      {"a slope", {0.3f * s, 0.9f * s, 0.3f * s}, F::STATE_DEATH_FALL, true},
      {"an overhang", {0, -1, 0}, F::STATE_DEATH_FLIGHT, false},
      {"no normal", {0, 0, 0}, F::STATE_DEATH_FALL, false},
  };
  // The body counts any ground below it as a contact, so the frog stands
  // off the stage, shot from the bottom of the view: it flies upward until
  // the contact the test gives it.
  one.screenX = VRBEnemyBase::getDrawSizeX() / 2;
  // At the bottom edge the launch's upward part is 1 - 0.7 = 0.3 before scaling, which makes about
  // 37 of the 130 point up.
  one.screenY = VRBEnemyBase::getDrawSizeY();
  VRBEnemyAttackModule::s_iInAttackNum = 50;  // the frog stands where it is
  for (const Row& r : rows) {
    F* f = frog(F::VARIANT_OAR, 500, 20, -100);
    frames(1);
    f->m_Collision.m_iPlayer = 0;
    kill(f);
    frames(3);
    ASSERT_EQ(f->m_iState, F::STATE_DEATH_FLIGHT) << r.name;
    // A copy, not a reference, because the row without a normal compares the turn before and after
    // the contact.
    const _sMatrix34 before = model(f);
    // The flag, the normal and the place are all set before the next frame, which is the one that
    // reads them.
    f->m_Body.m_bCollided = true;
    f->m_Body.m_vContactNormal = r.normal;
    f->m_Body.m_vContactPos = {500, 0, -150};
    const int cries = cues(0xFF4003);
    frames(1);
    EXPECT_EQ(f->m_iState, r.state) << r.name;
    // A contact sounds the cry even when it does not end the flight, as with the overhang. The
    // bound is a minimum, so further cries in that frame are accepted.
    EXPECT_GE(cues(0xFF4003), cries + 1) << r.name;
    const _sMatrix34& m = model(f);
    if (r.aligned) {
      const _sVector3d up = axis(m, 1);
      EXPECT_NEAR(up.x, r.normal.x, 1e-4f) << r.name;
      EXPECT_NEAR(up.y, r.normal.y, 1e-4f) << r.name;
      EXPECT_EQ(f->m_Modules.m_SOModule.getCurrentSequence(), F::SEQ_DEAD_SC04) << r.name;
    } else if (r.state == F::STATE_DEATH_FALL) {
      // No alignment: the turn stands as the flight left it.
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], before.m[i][j]) << r.name;
      }
    }
    // Building a std::string makes this compare the text; two bare pointers would compare
    // addresses.
    if (r.name == std::string("flat ground")) {
      // Facing the camera at (0, 20, 100) from the contact point.
      _sMatrix34 frame = _sMatrix34::unit;
      frame.m[0][3] = 500;
      frame.m[2][3] = -150;
      const _sVector3d eye{0, 20, 100};
      // The angle comes in units where 32768 is half a turn, so 16384 would become a quarter turn
      // of pi / 2. The frame has no turn of its own, which makes the difference the yaw itself.
      const float yaw = static_cast<float>(VRBEnemyBase::getAngleDiff(&frame, &eye)) * 3.14159265f / 32768.0f;
      EXPECT_NEAR(f->m_fLandYaw, yaw, 1e-5f);
    }
    if (r.name == std::string("a slope")) {
      // On a slope the yaw matches the heading of the normal's level part: x and z are both 0.3,
      // so it is 45 degrees. The camera lies in another direction from the contact point and plays
      // no part in this value.
      EXPECT_NEAR(f->m_fLandYaw, std::numbers::pi_v<float> / 4, 1e-5f);
    }
  }
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// Below a squared speed of 80 the flung frog is stopped dead, and the death still runs out by its
// clock without any contact.
TEST_F(FrogDeath, AFlungFrogSlowerThanRootEightyStopsFadesAndEnds) {
  one.screenX = VRBEnemyBase::getDrawSizeX() / 2;
  one.screenY = VRBEnemyBase::getDrawSizeY();
  F* f = frog(F::VARIANT_OAR, 500, 20, -100);  // off the stage: nothing below to touch
  frames(1);
  f->m_Collision.m_iPlayer = 0;
  kill(f);
  frames(3);
  ASSERT_EQ(f->m_iState, F::STATE_DEATH_FLIGHT);
  // The limit is on the square, about 8.94 in speed, so 8.5 lies just under it.
  f->m_Body.m_vVelocity = {8.5f, 0, 0};  // 72.25 squared
  frames(1);
  EXPECT_EQ(f->m_Body.m_vVelocity.x, 0.0f);
  // Off the water the fade starts at frame 45; the frog ends after frame 90.
  for (int i = 0; i < 100 && f->m_iStateTime < 90; ++i) frames(1);
  // Either death state is accepted, because the end depends on the state's clock reaching 90 and
  // not on which of the two it runs in.
  EXPECT_TRUE(f->m_iState == F::STATE_DEATH_FLIGHT || f->m_iState == F::STATE_DEATH_FALL);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_END);
}

// Kills the frog in mid-leap. The attack has to end in the same frame, or it would go on counting
// as an attacker while it dies.
TEST_F(FrogDeath, ADeathDuringTheLeapEndsTheAttackAndRowFourKeepsTheCamera) {
  struct Row {
    int row;
    int priorityAt40;
  };
  for (const Row& r : {Row{4, 0}, Row{-1, 0}, Row{2, 0}}) {
    F* f = frog(F::VARIANT_MACHINEGUN, -150, 0, 40, r.row);
    ASSERT_TRUE(runUntil(f, F::STATE_LEAP));
    frames(5);
    ASSERT_TRUE(f->m_Modules.m_AttackModule.isAttack());
    // Sets a default different from the leap's own priority, so the check below can tell a return
    // to the default from a leap priority left standing.
    f->m_Modules.m_CameraModule.m_iDefaultPriority = 4;
    kill(f);
    frames(1);
    EXPECT_FALSE(f->m_Modules.m_AttackModule.isAttack()) << r.row;
    EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, 4) << r.row;
    frames(40);
    // Forty frames into the death the priority has dropped to 0, except for row 4, which holds its
    // 4.
    EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, r.row == 4 ? 4 : 0) << r.row;
    // Sees the frog out before the next row makes its own, so that no attack or camera claim is
    // left over.
    ASSERT_TRUE(runUntil(f, F::STATE_END));
  }
}

// Covers the two cases where the cross product is zero and gives no axis, then a general pair. The
// first two are compared exactly, the last within rounding.
TEST(FrogRotateV, TurnsOneDirectionOntoAnother) {
  _sMatrix34 m;
  TEnemyFrog::rotateV(&m, {0, 1, 0}, {0, 1, 0});
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
  }
  // Opposite directions allow any axis across them. The expected choice is a half turn about x,
  // which flips y and z.
  TEnemyFrog::rotateV(&m, {0, 1, 0}, {0, -1, 0});
  const float half[3][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], half[i][j]);
  }
  // A general pair against Rodrigues' formula in double precision.
  const _sVector3d a{0.2f, 0.9f, -0.3f}, b{-0.5f, 0.4f, 0.7f};
  TEnemyFrog::rotateV(&m, a, b);
  // The axis is a x b, normalised below. Neither input has unit length (0.94 and 0.90 squared), so
  // rotateV has to cope with lengths itself.
  const double ax = a.y * b.z - a.z * b.y, ay = a.z * b.x - a.x * b.z, az = a.x * b.y - a.y * b.x;
  const double kl = std::sqrt(ax * ax + ay * ay + az * az);
  const double k[3] = {ax / kl, ay / kl, az / kl};
  const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
  const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
  // The dot product is 0.05 and the lengths multiply to about 0.92, so the turn is close to 87
  // degrees.
  const double angle = std::acos((double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb));
  const double c = std::cos(angle), s = std::sin(angle);
  const double skew[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // One element of cos * I + sin * K + (1 - cos) * k * kT, where K is the cross-product matrix
      // of the axis built above.
      const double want = (i == j ? c : 0.0) + s * skew[i][j] + (1 - c) * k[i] * k[j];
      EXPECT_NEAR(m.m[i][j], want, 1e-6) << i << j;
    }
    EXPECT_EQ(m.m[i][3], 0.0f);
  }
  // It turns a onto b's direction.
  const _sVector3d turned{m.m[0][0] * a.x + m.m[0][1] * a.y + m.m[0][2] * a.z,
                          m.m[1][0] * a.x + m.m[1][1] * a.y + m.m[1][2] * a.z,
                          m.m[2][0] * a.x + m.m[2][1] * a.y + m.m[2][2] * a.z};
  // A rotation keeps a's length, so the result is scaled by lb / la, about 0.98, before it is
  // compared with b.
  EXPECT_NEAR(turned.x * lb / la, b.x, 1e-5f);
  EXPECT_NEAR(turned.y * lb / la, b.y, 1e-5f);
}

// Pins the whole wait table for three totals. The waits fall by a few frames a release with a
// larger drop after the fourth, but the last one can rise again: with 20 frogs the table ends 3,
// 7.
TEST(FrogSpawnerWaits, ShortenAsTheReleaseGoesOn) {
  struct Row {
    int total;
    std::vector<int> waits;
  };
  const Row rows[] = {
      {20, {68, 65, 62, 59, 41, 38, 36, 34, 32, 29, 27, 25, 22, 20, 18, 16, 13, 11, 3, 7}},
      {30, {68, 66, 64, 62, 44, 42, 41, 39, 38, 36, 35, 33, 32, 30, 28,
            27, 25, 24, 22, 21, 20, 18, 17, 15, 13, 12, 11, 9,  3,  6}},
      {2, {68, 38}},
  };
  for (const Row& r : rows) {
    std::vector<int> got;
    for (int count = 0; count < r.total; ++count) got.push_back(FrogManager::releaseWait(count, r.total));
    EXPECT_EQ(got, r.waits) << r.total;
  }
}

// Frames from one release to the next while fewer than seven are alive.
std::vector<int> releaseGaps(FrogFixture& fx, FrogManager* m, int releases) {
  std::vector<int> gaps;
  // -1 marks that no release has been seen yet. The first one just sets the starting frame, so n
  // gaps take n + 1 releases.
  int last = -1, count = m->m_iCount;
  for (int frame = 0; frame < 3000 && static_cast<int>(gaps.size()) < releases; ++frame) {
    fx.frames(1);
    if (m->m_iCount != count) {
      if (last >= 0) gaps.push_back(frame - last);
      last = frame;
      count = m->m_iCount;
    }
  }
  return gaps;
}

// Plays the calls in the order a boss makes them: init, number, place, start. Init comes first
// because it sets the number to its default, which setAttackNum then replaces.
TEST_F(FrogSpawner, TheBossesCallsReleaseTwentyFrogsAtShorteningWaits) {
  FrogManager* m = FrogManager::getInstance();
  m->init();
  m->setAttackNum(20);
  m->setPos({200, 0, -150});
  m->startAttack();
  EXPECT_TRUE(m->isStartAttack());
  const std::vector<int> gaps = releaseGaps(*this, m, 4);
  // A gap is the wait plus the frame of the release itself: 68 + 1 = 69, then 66, 63 and 60.
  EXPECT_EQ(gaps, (std::vector<int>{69, 66, 63, 60}));
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate(), 5);
  for (int i = 0; i < 3000 && !m->isFinish(); ++i) frames(1);
  EXPECT_TRUE(m->isFinish());
  EXPECT_EQ(m->m_iCount, 20);
  // Type 6 is the frog and group 0 the plain variant, the kind this spawner releases.
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(6, 0), 0);
  FrogManager::deleteInstance();
  EXPECT_EQ(FrogManager::my, nullptr);
}

// With the full seven alive, neither the release nor its wait moves on, while the spawner's own
// frame count still runs to 100.
TEST_F(FrogSpawner, SevenAliveHoldTheReleaseAndItsCountdown) {
  for (int i = 0; i < 7; ++i) {
    F* f = frog(F::VARIANT_PLAIN, 200 + i, 0, -300);
    f->m_iAttackWait = 100000;  // they wait on the water
  }
  FrogManager* m = FrogManager::getInstance();
  m->setPos({200, 0, -150});
  m->startAttack();
  frames(100);
  EXPECT_EQ(m->m_iCount, 0);
  EXPECT_EQ(m->m_iWait, 0);
  EXPECT_EQ(m->m_iFrame, 100);
  FrogManager::deleteInstance();
}

TEST_F(FrogSpawner, NoFrogsToReleaseFinishesOnceNoPlainFrogLives) {
  F* f = frog(F::VARIANT_PLAIN, 200, 0, -300);
  f->m_iAttackWait = 100000;
  FrogManager* m = FrogManager::getInstance();
  m->init();
  m->setAttackNum(0);
  m->startAttack();
  frames(3);
  EXPECT_FALSE(m->isFinish());
  f->setTerminate(true);
  frames(3);
  EXPECT_TRUE(m->isFinish());
  // The one creation is the test's own frog, so the spawner finished without releasing any.
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate(), 1);
  FrogManager::deleteInstance();
}

// Four spawners release six frogs apiece. The memory of the last sides must outlive a deleted
// spawner, or a run of three could form where two of them meet.
TEST_F(FrogSpawner, NeverThreeInARowOnOneSideAlsoAcrossSpawners) {
  const _sVector3d centre{200, 0, -150};
  std::vector<int> sides;
  for (int round = 0; round < 4; ++round) {
    FrogManager* m = FrogManager::getInstance();
    m->init();
    m->setAttackNum(6);
    m->setPos(centre);
    m->startAttack();
    int count = 0;
    for (int i = 0; i < 600 && m->m_iCount < 6; ++i) {
      const int before = gEnemyManager_getTotalEnemyNumCreate();
      frames(1);
      if (m->m_iCount != count) {
        count = m->m_iCount;
        // Exactly one frog was made in this frame, so the last one in the manager's list is the
        // one released.
        ASSERT_EQ(gEnemyManager_getTotalEnemyNumCreate(), before + 1);
        const auto* f = static_cast<const TEnemyFrog*>(gEnemyManager_getEnemyBasePtr()->back());
        // The side of the line from the centre to the camera at (0, 20, 100).
        const _sVector3d d{0 - centre.x, 0, 100 - centre.z};
        const _sVector3d p = f->m_vSpawnPos - centre;
        // The sign of the level cross product tells the side. Here d is (-200, 0, 250): a frog 50
        // further along +x gives -12500, so -1, and one 50 along -x gives 1.
        sides.push_back(d.x * p.z - d.z * p.x > 0 ? 1 : -1);
        EXPECT_FLOAT_EQ(f->m_vSpawnPos.y, 100.0f);
      }
    }
    FrogManager::deleteInstance();
  }
  ASSERT_EQ(sides.size(), 24u);
  // The index runs over the joins too: frog 6, the first of the second spawner, is checked against
  // frogs 4 and 5 of the first.
  for (size_t i = 2; i < sides.size(); ++i) {
    EXPECT_FALSE(sides[i] == sides[i - 1] && sides[i] == sides[i - 2]) << i;
  }
}

TEST_F(FrogSpawner, AReleasedFrogLandsAtOnceAndLeapsOnceSettled) {
  FrogManager* m = FrogManager::getInstance();
  m->init();
  m->setAttackNum(1);
  m->setPos({200, 0, -150});
  m->startAttack();
  frames(1);
  ASSERT_EQ(m->m_iCount, 1);
  const auto* f = static_cast<const TEnemyFrog*>(gEnemyManager_getEnemyBasePtr()->back());
  EXPECT_EQ(f->m_vSpawnPos.y, 100.0f);
  // Allows up to two more frames for settling, since the new frog need not have had its own first
  // frame when it was released.
  for (int i = 0; i < 2 && f->m_iState == F::STATE_APPEAR; ++i) frames(1);
  EXPECT_EQ(f->m_Modules.m_MoveModule.m_vPos.y, 0.0f);
  EXPECT_EQ(f->m_iState, F::STATE_WAIT);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_LEAP);
  FrogManager::deleteInstance();
}

TEST_F(FrogSpawner, DeletedAndMadeAgainInOneFrameTheNewOneStays) {
  // The old spawner is the running task: its end waits for the walk's end.
  struct Boss : _acpTask<Boss> {
    Boss() { attachProc(_acpTaskManager::LEVEL_CALC, &Boss::calc); }
    void calc() {
      FrogManager::deleteInstance();
      made = FrogManager::getInstance();
      // Runs the swap once. On a second frame it would delete the new spawner and overwrite the
      // pointer the test compares.
      detachProc(_acpTaskManager::LEVEL_CALC);
    }
    FrogManager* made = nullptr;
  };
  FrogManager* old = FrogManager::getInstance();
  old->startAttack();
  auto* boss = new Boss;
  frames(2);
  ASSERT_NE(boss->made, nullptr);
  // The old spawner's late end must not clear the shared pointer, which by then belongs to the new
  // one.
  EXPECT_EQ(FrogManager::my, boss->made);
  EXPECT_EQ(FrogManager::getInstance(), boss->made);
  // A spawner started without init has the values init gives.
  EXPECT_EQ(boss->made->m_iAttackNum, 30);
  EXPECT_EQ(boss->made->m_iAliveMax, 7);
  EXPECT_FALSE(boss->made->isStartAttack());
  FrogManager::deleteInstance();
}

}  // namespace

}  // namespace frog_death_test
}  // namespace enemytest
