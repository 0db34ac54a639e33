// The mantis boss's movement and AI in the enemy arena: the keep-distance
// step, the ground probes on flat ground, the slope and a hole, the flight
// step, the pre-transform hook's facing and orientation, the root-motion
// capture, the start step, phase transitions driven through the vehicle and
// the stage areas, the flight legs' end points, the look back, the
// on-screen window, the phase-6 sight delay and the small queries.
#include "game/enemy/tests/MantisFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/player/Vehicle.h"
#include "game/screens/GameParam.h"
#include "game/stage/StageArea.h"

#include "engine/runtime/scene/Node.h"

namespace enemytest {

namespace mantis_ai_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

// With column vectors this turns +z toward +x: forward, the third column, is (sin a, 0, cos a).
// Yaw 0 therefore faces +z and yaw pi/2 faces +x, which the expected moves below rely on.
_sMatrix34 rY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
// The forward column here is (0, -sin a, cos a), so a positive pitch points the nose down and a
// negative one points it up.
_sMatrix34 rX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
// Overwrites the translation column instead of composing a second transform. The matrix comes in
// by value, so the caller's own copy keeps its old translation.
_sMatrix34 moved(_sMatrix34 m, const _sVector3d& t) {
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  return m;
}
void expectNear(const _sMatrix34& a, const _sMatrix34& b, const char* what) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
  }
}

// Each test writes the boss's fields by hand and then calls a single step on it, so a result
// depends on that step and the fields set before it. The fixture's own vehicle stands in for the
// global one, which lets a test place it or take it away.
class MantisAi : public MantisRig {
 protected:
  void SetUp() override {
    MantisRig::SetUp();
    // Saved after the base SetUp has run, so TearDown can hand the base back the pointer it left
    // here. The swap comes before the boss is fetched.
    ride = g_pVehicle;
    g_pVehicle = &vehicle;
    areaAt({-50, 0, -50});
    m = mantis();
    // The same 1000 that lifeShare multiplies by, so a share of 0.69 means 690 life points out of
    // 1000.
    m->modules().m_LifeModule.setLifeMax(1000.0f);
  }
  // The boss ends, and a frame runs, while the fixture's vehicle is still the global one. Only
  // then does the old pointer return; it has to, because the vehicle is a member and dies with the
  // fixture.
  void TearDown() override {
    if (m != nullptr) {
      static_cast<ov::_sTask*>(m)->terminate();
      frame();
    }
    g_pVehicle = ride;
    MantisRig::TearDown();
  }
  // Stage entry 0 is pointed at the fixture's own array, so the entry is good only as long as the
  // fixture lives. A second call replaces the name in the same slot.
  void area(const char* name) {
    areas[0] = {};
    areas[0].partName = name;
    stage->getStageAreaDataPtr(0)->pArea = &areas[0];
  }
  void lifeShare(float share) { m->modules().m_LifeModule.m_fLife = 1000.0f * share; }
  // A category-0 sequence plays (the boss is free).
  void free() { m->so().setSequenceForce(SEQ_WAIT01R, -1, 0); }

  _sm_stage_data_tbl areas[1] = {};
  acpVehicle vehicle;
  acpVehicle* ride = nullptr;
  TEnemyBossMantis* m = nullptr;
};

// Each call covers the remaining gap divided by the remaining frames. From 130 to 100 in 3 frames
// that is 30/3, 20/2 and 10/1, hence equal steps of 10. With 0 frames the whole 30 goes at once.
TEST_F(MantisAi, KeepDistanceClosesTheGapInEqualStepsFacingTheTarget) {
  struct Case {
    int frames;
    std::vector<float> steps;  // the move's length toward the target, frame by frame
  };
  const Case cases[] = {{3, {10, 10, 10}}, {0, {30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    m->m_iDistanceFrames = c.frames;
    m->m_fDistanceTarget = 100.0f;
    m->m_vAngleToTarget.y = 0.3f;
    float distance = 130.0f;
    for (float want : c.steps) {
      // The step changes the move and not the measured distance, so the test feeds in the
      // shrinking gap itself: 130, then 120, then 110.
      m->m_fDistance = distance;
      m->m_vMove = {99, 99, 99};  // assigned, not added to
      m->calc_move_distance(2.0f);
      // The argument 2 is a step to the side, along (cos yaw, -sin yaw), and the closing step runs
      // along (sin yaw, cos yaw). The two are summed.
      EXPECT_NEAR(m->m_vMove.x, 2.0f * std::cos(0.3f) + want * std::sin(0.3f), 1e-4f);
      EXPECT_EQ(m->m_vMove.y, 0.0f);
      EXPECT_NEAR(m->m_vMove.z, -2.0f * std::sin(0.3f) + want * std::cos(0.3f), 1e-4f);
      EXPECT_EQ(m->m_fAngleY, 0.3f);
      distance -= want;
    }
    // Holds for the case that started at 0 too: the counter stops at zero and does not go
    // negative.
    EXPECT_EQ(m->m_iDistanceFrames, 0);
  }
}

// The expected values put the front probe 65 ahead of the boss and the rear one 15 behind, 80
// apart. In the front-hole case the rear finds height 0 and the front takes the boss's own 7, so
// the line at the boss is 7 * 15 / 80 = 1.3125 high.
TEST_F(MantisAi, GroundProbesFollowFlatGroundTheSlopeAndKeepTheHeightOverAHole) {
  struct Case {
    const char* what;
    _sVector3d at;
    float yaw;
    float y, pitch;
  };
  const float s = ArenaGround::kSlope;
  const Case cases[] = {
      {"flat", {-50, 7, -75}, 0.0f, 0.0f, 0.0f},
      {"up the slope", {25, 0, -50}, kPi / 2, 25.0f * s, std::atan2(-80.0f * s, 80.0f)},
      {"down the slope", {75, 75.0f * s, -50}, -kPi / 2, 75.0f * s, std::atan2(80.0f * s, 80.0f)},
      {"the front probe over a hole: the line to the boss's own height", {-50, 7, -30}, 0.0f, 7.0f - 65.0f * 7.0f / 80.0f,
       std::atan2(-7.0f, 80.0f)},
      {"a hole", {-50, 7, 50}, 0.0f, 7.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->m_vPos = c.at;
    // A wrong pitch to start from, so the level cases pass only if the step really writes 0.
    m->m_fAngleX = 1.0f;
    m->attach_ground(c.yaw);
    EXPECT_NEAR(m->m_vPos.y, c.y, 1e-3f);
    EXPECT_NEAR(m->m_fAngleX, c.pitch, 1e-4f);
  }
}

// The rows differ only in how the height is handled. Action 16 spreads the way to 50 above the
// target over the frames left; actions 13 and 14 creep by 0.5 toward 850 above it; action 12
// leaves the height alone.
TEST_F(MantisAi, TheFlightStepFollowsItsThreeRules) {
  struct Case {
    int action, frames;
    float targetY, posY;
    float wantY;
  };
  const Case cases[] = {
      {16, 10, 0, 0, 5.0f},              // (50 + 0 - 0) / 10
      {16, 0, 0, 20, 30.0f},             // the whole difference
      {13, 0, 0, 0, 0.5f},               // 450 + 400 above: climb
      {14, 0, 0, 900, -0.5f},            // above the band: sink
      {13, 0, 0, 850.2f, 0.0f},          // within half a unit: hold
      {12, 0, 0, 0, 0.0f},               // no height rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " y " << c.posY);
    VRBEnemyMoveModule& move = m->modules().m_MoveModule;
    // Starts from nonzero values because the flight step adds to the module's move. A step that
    // assigned instead would lose the 1, 2 and 3 in the sums below.
    move.m_vMove = {1, 2, 3};
    m->m_iAction = c.action;
    m->m_iDistanceFrames = c.frames;
    m->m_vTarget = {0, c.targetY, 0};
    m->m_vPos = {0, c.posY, 0};
    m->m_fAngleY = kPi / 2;
    m->m_fSwayOffset = 4.0f;
    m->m_fSpeed = 3.0f;
    m->m_fBank = 1.0f;
    m->m_fBankOut = 0.0f;
    m->calc_move_flying();
    EXPECT_NEAR(move.m_vMove.x, 1.0f + 3.0f, 1e-4f);  // the speed along +x
    // At yaw pi/2 the sideways axis is -z, so a sway of 4 gives 3 - 4 = -1. The move uses the sway
    // from before this call's decay, 4 and not 3.8.
    EXPECT_NEAR(move.m_vMove.z, 3.0f - 4.0f, 1e-4f);  // the sway across
    EXPECT_NEAR(move.m_vMove.y, 2.0f + c.wantY, 1e-4f);
    EXPECT_NEAR(m->m_fSwayOffset, 3.8f, 1e-5f);
    // The bank is eased in: from 0 toward 1, one call covers 3/32 of the way. The roll angle then
    // takes the eased value, not the requested one.
    EXPECT_NEAR(m->m_fBankOut, 0.09375f, 1e-6f);
    EXPECT_EQ(m->m_fAngleZ, m->m_fBankOut);
  }
}

TEST_F(MantisAi, ThePreTransformHookFacesTheVehicleAndReplacesOnlyLastFramesRotation) {
  struct Case {
    const char* what;
    bool flying, rootMotion, vehicle;
    float wantYaw;
  };
  // Yaw is atan2(dx, dz). From (-50, -50) to the vehicle at (0, 40) that is atan2(50, 90), about
  // 0.507.
  const float toVehicle = std::atan2(0.0f - -50.0f, 40.0f - -50.0f);
  const Case cases[] = {
      {"on the ground", false, false, true, toVehicle},
      {"flying", true, false, true, 0.7f},
      {"without a vehicle", false, false, false, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pVehicle = c.vehicle ? &vehicle : nullptr;
    vehicle.m_vPos = {0, 0, 40};
    m->m_vPos = {-50, 0, -50};
    m->m_bFlying = c.flying;
    m->m_bOffsetMotion = c.rootMotion;
    m->m_fAngleY = 0.7f;
    // Pitch and roll are zeroed so that the expected orientation is a plain turn about Y.
    m->m_fAngleX = m->m_fAngleZ = 0.0f;
    // The model carries last frame's rotation times something of its own.
    const _sMatrix34 own = moved(rX(0.25f), {-50, 0, -50});
    m->m_mtxRot = rY(0.1f);
    const _sMatrix34 world = m->m_mtxRot * own;
    m->so().setWorldMatrix(&world);
    // The hook has to take last frame's rotation off the model before it applies the new one. If
    // it only multiplied, the old turn of 0.1 would stay in and the model would turn further every
    // frame.
    m->ebProcessTransformPreFunc();
    EXPECT_NEAR(m->m_fAngleY, c.wantYaw, 1e-5f);
    expectNear(*m->so().getWorldMatrix(0), rY(m->m_fAngleY) * own, "the model");
    // The stored matrix must be the rotation just applied, since the next call removes exactly
    // this one.
    expectNear(m->m_mtxRot, rY(m->m_fAngleY), "m_mtxRot");
  }
  // The last row leaves the global vehicle null; it is put back before TearDown runs another
  // frame.
  g_pVehicle = &vehicle;
}

TEST_F(MantisAi, RootMotionTakesTheOffsetStepOnlyInTheCatchSequences) {
  ov::_sNode* node = m->so().getSceneNode("offset");
  ASSERT_NE(node, nullptr);
  // A reference into the node itself, so each assignment to it below changes the matrix that the
  // hook reads.
  _sMatrix34& local = static_cast<ov::_sSceneNode*>(node)->mtxL;
  const _sMatrix34 first = moved(rY(0.2f), {1, 2, 3});
  const _sMatrix34 second = moved(rY(0.5f), {2, 2, 7});

  m->m_iSeqId = SEQ_ATTACK6A_RIK;
  local = first;
  m->ebProcessMotion_postUpdateLocalMatrixFunc();
  EXPECT_TRUE(m->m_bOffsetMotion);
  expectNear(m->m_mtxOffsetDelta, first, "the first frame's step is the whole matrix");
  local = second;
  m->ebProcessMotion_postUpdateLocalMatrixFunc();
  _sMatrix34 inverse;
  inverse.setInverse34(first);
  // The step is expressed in the previous frame's own axes. The translations differ by (1, 0, 4),
  // and turned back by 0.2 that becomes about (0.185, 0, 4.119).
  expectNear(m->m_mtxOffsetDelta, inverse * second, "later frames: last inverse times current");

  // A mirrored row negates x and z of the translation.
  m->so().m_current.animation = 33;  // run01r_R, mirrored
  // With the previous matrix back at unit, the step is once more the whole of the first matrix, so
  // the mirroring shows as bare sign changes: (1, 2, 3) becomes (-1, 2, -3).
  m->m_mtxOffsetPrev = _sMatrix34::unit;
  local = first;
  m->ebProcessMotion_postUpdateLocalMatrixFunc();
  EXPECT_EQ(m->m_mtxOffsetDelta.m[0][3], -1.0f);
  EXPECT_EQ(m->m_mtxOffsetDelta.m[1][3], 2.0f);
  EXPECT_EQ(m->m_mtxOffsetDelta.m[2][3], -3.0f);

  // The angles come back through the orientation: a turn of 0.2 about Y.
  m->m_bFlying = true;
  m->m_fAngleX = m->m_fAngleY = m->m_fAngleZ = 0.0f;
  // Written directly, without the mirroring. The root-motion flag is still set from the calls
  // above, and flying keeps the hook from overriding the yaw by facing the vehicle.
  m->m_mtxOffsetDelta = first;
  // Both moves are cleared so that the 3 along z can come only from the captured step.
  m->modules().m_MoveModule.m_vMove = _sVector3d::zero;
  m->m_vMove = _sVector3d::zero;
  m->ebProcessTransformPreFunc();
  EXPECT_NEAR(m->m_fAngleY, 0.2f, 1e-5f);
  EXPECT_NEAR(m->modules().m_MoveModule.m_vMove.z, 3.0f, 1e-5f);

  // Any other sequence clears it.
  m->m_iSeqId = SEQ_ATTACK9B;
  m->ebProcessMotion_postUpdateLocalMatrixFunc();
  EXPECT_FALSE(m->m_bOffsetMotion);
  // Resetting the previous matrix as well as the step matters: the next catch then starts from
  // unit instead of jumping by the difference to an old catch's last frame.
  EXPECT_EQ(m->m_mtxOffsetDelta, _sMatrix34::unit);
  EXPECT_EQ(m->m_mtxOffsetPrev, _sMatrix34::unit);
  EXPECT_EQ(m->m_mtxWorld, *m->so().getWorldMatrix(0));
}

TEST_F(MantisAi, TheStartStepKeepsTheFramesAndAimsAtTheVehicle) {
  vehicle.m_vPos = {0, 10, 40};
  m->so().setSequenceForce(SEQ_WAIT01R, -1, 0);
  m->ebProcessStartFunc();
  EXPECT_EQ(m->m_iSeqId, SEQ_WAIT01R);
  // The previous frame is -1 when the sequence has just changed, so a test for frame 0 being
  // passed can succeed on the very first frame.
  EXPECT_EQ(m->m_fFramePrev, -1.0f) << "a new sequence";
  const float f = m->m_fFrame;
  // The second call sees the same sequence, so the frame read by the first call moves into the
  // previous-frame field.
  m->ebProcessStartFunc();
  EXPECT_EQ(m->m_fFramePrev, f);
  EXPECT_EQ(m->m_iSeqIdPrev, SEQ_WAIT01R);
  const _sVector3d p = m->m_vPos;
  EXPECT_EQ(m->m_vTarget, vehicle.m_vPos);
  // The distance is horizontal only; the vehicle's height of 10 enters the pitch alone. A target
  // above the boss gives a negative pitch.
  EXPECT_NEAR(m->m_fDistance, std::hypot(0.0f - p.x, 40.0f - p.z), 1e-3f);
  EXPECT_NEAR(m->m_vAngleToTarget.y, std::atan2(0.0f - p.x, 40.0f - p.z), 1e-5f);
  EXPECT_NEAR(m->m_vAngleToTarget.x, std::atan2(-(10.0f - p.y), std::hypot(0.0f - p.x, 40.0f - p.z)), 1e-5f);

  // Without a vehicle the last target stands; without a stage manager the
  // area is "" and the course-bound steps wait.
  g_pVehicle = nullptr;
  m->ebProcessStartFunc();
  EXPECT_EQ(m->m_vTarget, vehicle.m_vPos);
  // From here on there is no stage manager. Phase 1 action 2 leaves only when the area and course
  // are right, so with an empty area name it must stay.
  stage.reset();
  EXPECT_STREQ(get_stage_part_name(0), "");
  m->m_iPhase = 1;
  m->m_iAction = 2;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAction, 2);
  g_pVehicle = &vehicle;
}

// {phase, action, inputs} -> {phase, action, what was called}.
TEST_F(MantisAi, PhaseTransitions) {
  struct Case {
    const char* what;
    int phase, action;
    const char* area;
    float course, life, speedReading;
    bool sightTimeUp;
    int wantPhase, wantAction;
  };
  // Most rows come in pairs on either side of a limit. Course 15 and 25 already count as reached,
  // while a speed reading of 1.0 still counts as running and 0.9 as stopped.
  const Case cases[] = {
      {"phase 0 waits for the distance frames", 0, 0, "", 0, 1, 10, false, 0, 0},
      {"phase 1 attack under 70% in parts04b_01 branches", 1, 1, "parts04b_01", 0, 0.69f, 10, true, 1, 2},
      {"phase 1 attack above 70% stays", 1, 1, "parts04b_01", 0, 0.71f, 10, true, 1, 1},
      {"phase 1 attack elsewhere stays", 1, 1, "parts04c", 0, 0.5f, 10, true, 1, 1},
      {"parts04c before 15 waits", 1, 2, "parts04c", 14.9f, 1, 10, false, 1, 2},
      {"parts04c at 15 requests the jump", 1, 2, "parts04c", 15, 1, 10, false, 1, 3},
      {"parts04e before 25 waits", 2, 5, "parts04e", 24, 1, 10, false, 2, 5},
      {"parts04e at 25 jumps", 2, 5, "parts04e", 25, 1, 10, false, 2, 6},
      {"the vehicle runs", 2, 6, "parts04e", 30, 1, 1.0f, false, 2, 6},
      {"the vehicle stops", 2, 6, "parts04e", 30, 1, 0.9f, false, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->m_iPhase = c.phase;
    m->m_iAction = c.action;
    // The rows share one boss, so everything an earlier row could have changed is set again. Five
    // frames left is what keeps the phase 0 row waiting.
    m->m_iDistanceFrames = 5;
    m->m_iAttackStep = 0;
    m->m_bSightTimeUp = c.sightTimeUp;
    m->m_bJumpRequest = false;
    stage->m_iCourseReq = -1;
    area(c.area);
    lifeShare(c.life);
    vehicle.m_fDistance = c.course;
    vehicle.m_fSpeedReading = c.speedReading;
    vehicle.m_fTgtSpeed = 0.0f;
    free();
    m->ebProcessAIFunc();
    EXPECT_EQ(m->m_iPhase, c.wantPhase);
    EXPECT_EQ(m->m_iAction, c.wantAction);
    if (c.phase == 1 && c.action == 1) {
      const bool branched = c.wantAction == 2;
      // The stage's request field was preset to -1, so that value surviving means no branch was
      // asked for.
      EXPECT_EQ(stage->m_iCourseReq, branched ? 1 : -1);
      EXPECT_EQ(m->m_iAttackStep, 1) << "the attack started in any case";
      // On the branch the target speed is 1.5 times the reading over 216: 15 / 216, about 0.069
      // for a reading of 10. In the other rows it keeps the 0 set above.
      EXPECT_NEAR(vehicle.m_fTgtSpeed, branched ? 1.5f * 10.0f / 216.0f : 0.0f, 1e-5f);
    }
    if (c.phase == 1 && c.action == 2) {
      EXPECT_EQ(m->m_bJumpRequest, c.wantAction == 3);
    }
    if (c.phase == 2 && c.action == 5 && c.wantAction == 6) {
      // The jump is checked as a requested sequence, not as the current one.
      EXPECT_EQ(m->so().getRequestedSequence(), SEQ_JUMP01A);
      EXPECT_EQ(m->m_iDistanceFrames, 180);
      EXPECT_EQ(m->m_fDistanceTarget, TEnemyBossMantis::fDistanceNeutralPhase3);
    }
  }
  // Phase 0 goes on once the distance frames are spent, with the sight delay.
  m->m_iPhase = m->m_iAction = 0;
  m->m_iDistanceFrames = 0;
  m->ebProcessAIFunc();
  // Two runs are made before the check, so it does not say which of them changes the phase.
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iPhase, 1);
  EXPECT_EQ(m->m_iAction, 1);
  EXPECT_EQ(m->m_iSightDelay, 90);
  // Without a vehicle the branch still comes, the speed-up does not.
  g_pVehicle = nullptr;
  m->m_iAction = 1;
  m->m_iAttackStep = 0;
  // The branch row of the table has the sight time up too; only the vehicle differs here.
  m->m_bSightTimeUp = true;
  area("parts04b_01");
  lifeShare(0.5f);
  free();
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAction, 2);
  g_pVehicle = &vehicle;
}

TEST_F(MantisAi, ThePhaseTwoBreakNeedsADamageSequenceStartingThisFrame) {
  area("parts04d_01");
  lifeShare(0.5f);
  m->m_iPhase = 2;
  m->m_iAction = 3;
  m->m_iPhase2SightCount = 2;
  m->so().setSequenceForce(SEQ_DAMAGE01, -1, 0);
  // The recorded sequence equals the one playing, which marks it as old. Setting the record to -1
  // further down makes the same sequence look new, with nothing else about the damage changed.
  m->m_iSeqId = SEQ_DAMAGE01;  // already running last frame
  m->m_fFrame = 0.0f;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAction, 3) << "a damage sequence already running does not count";
  m->m_iSeqId = -1;  // it begins now
  m->m_fFrame = -1;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAction, 4);
  EXPECT_EQ(m->m_iDistanceFrames, 120);
  EXPECT_EQ(m->m_fDistanceTarget, 125.0f);
}

TEST_F(MantisAi, TheLandingPauseLastsByTheGameStartCodeAndQueuesTheWalk) {
  struct Case {
    u8 code;
    int pause;
  };
  for (const Case c : {Case{12, 94}, Case{13, 60}}) {
    SCOPED_TRACE(c.pause);
    // The code selects the length of the pause: 12 gives 94 frames and 13 gives 60.
    g_pCbord->m_uGameMotion = c.code;
    m->m_iPhase = 2;
    m->m_iAction = 6;
    // Far more than the 94 runs at most in the loop below, so the distance frames do not run out
    // during the pause.
    m->m_iDistanceFrames = 1000;
    vehicle.m_fSpeedReading = 0.5f;
    vehicle.m_vPos = {0, 0, 40};
    free();
    m->ebProcessAIFunc();
    // Stops the test here if the boss has not landed, since the frame counts below mean nothing
    // without the pause.
    ASSERT_EQ(m->m_iAction, 7);
    EXPECT_EQ(m->m_iBossWait, c.pause);
    int catchAt = -1;
    for (int f = 1; f <= c.pause; ++f) {
      m->ebProcessAIFunc();
      // Keeps only the first frame on which the camera offset shows -3, as later frames may show
      // it again.
      if (m->modules().m_CameraModule.m_vOffset.y == -3.0f && catchAt < 0) catchAt = f;
      if (f < c.pause) {
        EXPECT_EQ(m->so().getFrameSpeed(), 0.0f) << f;
      }
    }
    // The camera dips 20 frames before the pause ends: at frame 74 of 94, or 40 of 60.
    EXPECT_EQ(catchAt, c.pause - 20);
    EXPECT_EQ(m->so().getFrameSpeed(), 1.0f);
    // Without this reset the second case would find the first one's offset and record frame 1.
    m->modules().m_CameraModule.m_vOffset = {0, 0, 0};
  }
}

TEST_F(MantisAi, TheSideTestAndItsTimer) {
  struct Case {
    float a;  // the boss's angle around the vehicle from the arena axis
    int side;
    bool turn;
  };
  // A turn is due when the boss is on the positive side with side 1, or on the negative side with
  // side 0. An angle of 0 goes with the negative side.
  const Case cases[] = {{0.5f, 1, true}, {0.5f, 0, false}, {-0.5f, 0, true}, {-0.5f, 1, false}, {0.0f, 0, true},
                        {0.0f, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " side " << c.side);
    m->m_vTarget = {0, 0, 0};
    m->m_fArenaAngle = 0.3f;
    // The target is the origin, so this puts the boss 100 away at the axis angle 0.3 plus the
    // row's own angle.
    m->m_vPos = {100.0f * std::sin(0.3f + c.a), 0, 100.0f * std::cos(0.3f + c.a)};
    m->m_iSide = c.side;
    EXPECT_EQ(m->set_action_phase4(), c.turn);
    // The timer is set whether or not a turn is due. Only its range is checked, 90 to 179.
    EXPECT_GE(m->m_iTurnTimer, 90);
    EXPECT_LE(m->m_iTurnTimer, 179);
  }
}

TEST_F(MantisAi, TheGroundFightEndsInTheCatchWithTwoPlayersAndTheTakeOffWithOne) {
  for (bool two : {true, false}) {
    SCOPED_TRACE(two ? "two players" : "one player");
    // The loop variable hides the fixture's member of the same name, hence the explicit this.
    this->two.status = two ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    area("parts04e");
    lifeShare(0.2f);
    vehicle.m_fDistance = 30.0f;
    m->m_iPhase = 3;
    m->m_iAction = 8;
    m->m_iSide = 1;
    m->m_bAttachGround = true;
    free();
    m->ebProcessAIFunc();
    EXPECT_EQ(m->m_iPhase, two ? 4 : 3);
    EXPECT_EQ(m->m_iAction, two ? 10 : 11);
    EXPECT_EQ(m->so().getCurrentSequence(), two ? SEQ_ATTACK6AL_MIR : SEQ_ATTACK9A_);
    EXPECT_EQ(m->modules().m_CameraModule.m_iPriority, two ? 3 : 5);
    // The catch stays on the ground, while the take-off has to let go of it or the ground probes
    // would hold the boss down.
    EXPECT_EQ(m->m_bAttachGround, two);
    if (two) {
      EXPECT_EQ(m->m_iKidnapTarget, 1);
    }
  }
}

TEST_F(MantisAi, FlightLegsEndWhereTheirPhaseSays) {
  struct Case {
    int phase, count, finish;
    float side;  // the boss's side angle
    _sVector3d want;
  };
  // The arena: the vehicle at the origin, its axis +z.
  const float r = TEnemyBossMantis::Phase5_away_distance;
  const float t1 = 0.7f * kPi;
  // The second phase 5 leg lies 126 degrees off the axis, on the side away from the boss: side 0.5
  // gives about (-0.81 r, 400, -0.59 r). Phase 6 crosses over as well, to x 190 or -190, until a
  // finish count of 10 sends it behind on the axis.
  const Case cases[] = {
      {5, 0, 0, 0.5f, {0, 400, r}},
      {5, 1, 0, 0.5f, {r * std::sin(-t1), 400, r * std::cos(-t1)}},
      {5, 1, 0, -0.5f, {r * std::sin(t1), 400, r * std::cos(t1)}},
      {6, 2, 0, -0.5f, {190, 600, 700}},
      {6, 2, 0, 0.5f, {-190, 600, 700}},
      {6, 2, 10, 0.5f, {0, 600, -700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " count " << c.count << " side " << c.side);
    vehicle.m_vPos = {0, 0, 0};
    m->m_vTarget = {0, 0, 0};
    m->m_fArenaAngle = 0.0f;
    m->m_iPhase = c.phase;
    m->m_iAction = 12;
    m->m_iPhase5SightCount = c.count;
    m->m_iFinishCount = c.finish;
    m->m_iAttackStep = 0;
    m->m_bFinished = true;
    // The boss's place is given through its world matrix, 100 out at the row's side angle; its
    // position field is not set here.
    const _sMatrix34 at = moved(_sMatrix34::unit, {100 * std::sin(c.side), 0, 100 * std::cos(c.side)});
    m->so().setWorldMatrix(&at);
    m->ebProcessAIFunc();
    EXPECT_EQ(m->m_iAction, 13);
    EXPECT_NEAR(m->m_vFlyTarget.x, c.want.x, 1e-2f);
    EXPECT_NEAR(m->m_vFlyTarget.y, c.want.y, 1e-2f);
    EXPECT_NEAR(m->m_vFlyTarget.z, c.want.z, 1e-2f);
    if (c.phase == 6 && c.finish == 0) {
      // The flag records the side the boss left from, the opposite of where the leg ends. The look
      // back later turns by it.
      EXPECT_EQ(m->m_bAwaySide, c.side >= 0.0f);
    }
  }
  // Phase 6 begins with the first leg after two phase-5 sight sets.
  m->m_iPhase = 5;
  m->m_iAction = 12;
  m->m_iPhase5SightCount = 2;
  m->m_iFinishCount = 0;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iPhase, 6);
}

TEST_F(MantisAi, ThePhaseSixLookBackTurnsItsForcedWayAndTheApproachWaits) {
  // Aim straight ahead (yaw 0); the boss faces -3: the shorter way is up,
  // the forced way for away side 1 is down, past -pi.
  m->m_iPhase = 6;
  m->m_iAction = 14;
  m->m_iTurnFrames = 0;  // k = 1: the whole way at once
  m->m_bAwaySide = true;
  m->m_fAngleY = -3.0f;
  const _sMatrix34 at = moved(_sMatrix34::unit, {0, 0, -100});
  m->so().setWorldMatrix(&at);
  vehicle.m_vPos = {0, -40, 0};
  m->ebProcessAIFunc();
  // Going down from -3 means turning by about -3.283 to -2 pi, so a result near 0 also shows that
  // the angle is wrapped back into range.
  EXPECT_NEAR(m->m_fAngleY, 0.0f, 1e-4f);
  m->m_fAngleY = 3.0f;  // from above: the forced way is down, the short way
  // The action is set again so that the second turn starts from the look back, whatever the first
  // run left there.
  m->m_iAction = 14;
  m->ebProcessAIFunc();
  EXPECT_NEAR(m->m_fAngleY, 0.0f, 1e-4f);

  // The approach: speed from the distance less 50 over the frames; an
  // attack only once fewer than 40 approach frames remain.
  m->m_iAction = 15;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iDistanceFrames, 188);
  // The 100 is the horizontal distance; the 40 of height between boss and vehicle is not in it.
  // The speed comes to about 0.266 a frame.
  EXPECT_NEAR(m->m_fSpeed, (100.0f - 50.0f) / 188.0f, 1e-5f);
  EXPECT_EQ(m->m_iAction, 16);
  free();
  m->m_bSightTimeUp = true;
  // Each run takes one frame off before it compares, so 41 is seen as 40 and the next run sees 39.
  m->m_iDistanceFrames = 41;
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAttackStep, 0) << "40 left: too early";
  m->ebProcessAIFunc();
  EXPECT_EQ(m->m_iAttackStep, 1) << "39 left";
}

TEST_F(MantisAi, TheOnScreenWindowAndTheSightDelayByDifficulty) {
  // The camera at the origin looking down -z. The window is x 384 to 640
  // and y from 0 of a 1024 x 768 view, taken as shares of the 2048 x 768
  // game view: x 768 to 1280, straight ahead in it.
  struct Case {
    _sVector3d at;
    bool passes;
  };
  m->m_iPhase = 5;
  // Points at given pixels, 100 in front of the camera.
  auto pixel = [](float x, float y) {
    _sVector3d p;
    VRBEnemyBase::getUnProjectXYZ(&p, x, y, 100.0f, -1, nullptr);
    return p;
  };
  // The half-pixel points straddle the window's left and right edges. The point behind the camera
  // would project to the middle, so it needs a depth test to fail. Pixel 512 is the middle of a
  // 1024-wide view and must fail in the 2048-wide one.
  const Case cases[] = {
      {{0, 0, -100}, true},       {{0, 0, 100}, false},       {pixel(768.5f, 384), true},
      {pixel(1279.5f, 384), true}, {pixel(767.5f, 384), false}, {pixel(1280.5f, 384), false},
      {pixel(1000, 767.5f), true}, {pixel(1000, 0.5f), true},   {pixel(512, 384), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
    m->m_iAction = 14;
    m->m_iTurnFrames = 10;
    // The window test is fed through the move module's position, not through the boss's own field.
    m->modules().m_MoveModule.m_vPos = c.at;
    m->ebProcessAIFunc();
    EXPECT_EQ(m->m_iAction == 15, c.passes);
  }
  struct Level {
    float level;
    int delay;
  };
  for (const Level l : {Level{-4, 108}, Level{0, 117}, Level{4, 126}}) {
    g_GameParam.m_fDynamicLevel = l.level;
    m->m_iPhase = 6;
    m->m_iAction = 15;
    m->ebProcessAIFunc();
    EXPECT_EQ(m->m_iSightDelay, l.delay) << l.level;
  }
  // The level is a global that outlives the fixture, so it goes back to 0 for the tests that
  // follow.
  g_GameParam.m_fDynamicLevel = 0;
}

TEST_F(MantisAi, SmallQueries) {
  for (int action : {0, 6, 7, 8, 9, 10}) {
    // The choice may be random, so it is drawn twenty times and the bounds must hold for each
    // draw.
    for (int n = 0; n < 20; ++n) {
      const int next = TEnemyBossMantis::get_action_move_next(action, false);
      if (action < 7 || action > 9) {
        EXPECT_EQ(next, 7);
      } else {
        EXPECT_NE(next, action) << "never the same without its flag";
        EXPECT_GE(next, 7);
        EXPECT_LE(next, 9);
      }
      const int any = TEnemyBossMantis::get_action_move_next(action, true);
      EXPECT_GE(any, 7);
      EXPECT_LE(any, 9);
    }
  }
  // Pairs of the current action and the one that must follow without the flag. The answer is
  // fixed, so one call for each is enough.
  const int plain[][2] = {{6, 9}, {7, 8}, {8, 9}, {9, 8}, {10, 9}};
  for (const auto& p : plain) EXPECT_EQ(TEnemyBossMantis::get_action_move_next2(p[0], false), p[1]) << p[0];
  for (int n = 0; n < 20; ++n) {
    // With the flag, 7 and 9 may repeat or go to 8. Either answer passes; the test does not demand
    // that both turn up.
    const int r7 = TEnemyBossMantis::get_action_move_next2(7, true);
    const int r9 = TEnemyBossMantis::get_action_move_next2(9, true);
    EXPECT_TRUE(r7 == 7 || r7 == 8);
    EXPECT_TRUE(r9 == 9 || r9 == 8);
  }
  g_GameParam.m_fDynamicLevel = 4;
  EXPECT_FLOAT_EQ(TEnemyBossMantis::get_difficulty_system(2.0f, false), 2.0f);
  EXPECT_FLOAT_EQ(TEnemyBossMantis::get_difficulty_system(2.0f, true), 0.0f);
  g_GameParam.m_fDynamicLevel = 0;

  m->m_iSeqId = 5;
  m->m_fFramePrev = 9.0f;
  m->m_fFrame = 10.0f;
  // A frame counts when it lies after the previous frame and up to the current one. With 9 and 10,
  // frame 10 is reached now and frame 9 was already spent on the last step.
  EXPECT_TRUE(m->check_frame_step_over(5, 10.0f));
  EXPECT_FALSE(m->check_frame_step_over(5, 9.0f));
  EXPECT_FALSE(m->check_frame_step_over(6, 10.0f));
  m->m_fFramePrev = -1.0f;
  m->m_fFrame = 3.0f;
  EXPECT_TRUE(m->frameReached(0.0f)) << "frame 0 on the first frame of a sequence, whatever its frame";
}

}  // namespace
}  // namespace mantis_ai_test

}  // namespace enemytest
