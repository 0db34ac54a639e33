// The spider boss's option commands in the enemy arena (SpiderBossFixture.h):
// the attack waits, the jump at the screen and its length, the holds before
// the camera and the release, the strikes at their frames whatever the
// animation's speed, the first fight's death staging and landings, the
// river fall, the phase, sight and ground commands, and the commands that
// need what is not there (no vehicle, no node, a jump of no frames).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "audio/frontend/vrb_request_log.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/boss/tests/SpiderBossFixture.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace spider_option_test {
namespace {

// Counts logged requests made through the named call. With a file name the entry's file must match
// and the id is ignored; without one the id must match.
int requests(const char* call, u32 id = 0, const char* file = nullptr) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
    if (std::string(e.call) != call) continue;
    if (file != nullptr ? e.file == file : e.id == id) ++n;
  }
  return n;
}
int cues(u32 id) { return requests("vrbAudio_request_add_base", id); }
int osq(const char* name) { return requests("test_request_osq", 0, name); }

// Walks the live direction list. The death test compares this count before and after a frame, so a
// new stage event shows as a net increase within that frame.
int directions() {
  int n = 0;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) ++n;
  return n;
}

// Columns 0 to 2 are the matrix's axes and column 3 is its position, so the tests can check a
// facing or a place by column. The axes may carry scale, which is why many checks pass them
// through unit() first.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
_sVector3d unit(const _sVector3d& v) { return v / std::sqrt(ov::_sSerial::dot(v, v)); }

// The cubic Bezier from p0 to p3 with the control points p0 + o1 and p3 + o2.
_sVector3d bezier(const _sVector3d& p0, const _sVector3d& p3, float t, const _sVector3d& o1, const _sVector3d& o2) {
  // Both control points are offsets from their own end of the curve. For the jump, {0, 100, 0} and
  // {0, 150, 0} put them 100 above the start and 150 above the end point.
  const _sVector3d p1 = p0 + o1, p2 = p3 + o2;
  const float s = 1.0f - t;
  return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

// Fixture for running single option commands by hand. A test sets the step's clock, hands one
// entry to the boss's handler and reads the result, so most checks need no model frame. It also
// keeps a vehicle for the ride and logs sound requests, so cues can be counted.
class SpiderOptions : public SpiderBoss {
 protected:
  void SetUp() override {
    SpiderBoss::SetUp();
    vrbRequestLog_enable(true);
    // Clearing after the base set-up drops whatever it may have requested, so the counts in a test
    // begin at zero.
    vrbRequestLog_clear();
    g_pVehicle = &vehicle;
  }
  void TearDown() override {
    // The enemies end while g_pVehicle still points at a live vehicle, since their last frame may
    // read it. The pointer is cleared afterwards because the vehicle dies with the fixture.
    killAll();
    g_pVehicle = nullptr;
    // The jump length is a static and outlives the test; the test of a jump of no frames sets it
    // to 0, which would otherwise carry over into later tests.
    Spider::s_iJumpFrameNumber = 150;
    vrbRequestLog_enable(false);
    SpiderBoss::TearDown();
  }
  // A boss of the variant in the phase, a frame run, playing `sequence`
  // from `step`.
  Spider* boss(int variant, int phase, int sequence = -1, int step = 0) {
    Spider* s = create(variant, at(-50, 0, -50));
    frame();
    s->modules().m_PhaseModule.setPhase(phase);
    // A negative sequence leaves the boss in whatever sequence its first frame chose.
    if (sequence >= 0) s->so().setSequenceForce(sequence, -1, step);
    return s;
  }
  // The step's clock as a frame of the model leaves it.
  static void clock(Spider* s, float previous, float current, int stepFrame) {
    // The two animation times form the window a command tests its entry frame against. A window
    // from 24.5 to 25.5 passes frame 25, while 71 to 72 is too late for an entry at 70. The step's
    // frame count is separate and can advance while the animation times stand still.
    VRBEnemySOModule& so = s->so();
    so.m_previous.frame = previous;
    so.m_current.frame = current;
    so.m_iFramesInStep = stepFrame;
  }
  static void run(Spider* s, int command, float at = 0, s32 a = 0) {
    // Value initialisation zeroes the fields that are not set here, so a command sees no leftover
    // data.
    SAnimOptionData e{};
    e.frame = at;
    e.command = command;
    e.argument.i = a;
    s->ebProcessAnimOptionDataFunc(&e);
  }
  static void runRecord(Spider* s, int command, const void* p, float at = 0) {
    SAnimOptionData e{};
    e.frame = at;
    e.command = command;
    // Commands that take a record read the pointer member of the argument, not the integer one.
    // The record must stay alive for the whole call.
    e.argument.p = p;
    s->ebProcessAnimOptionDataFunc(&e);
  }
  acpCameraGame& rideCamera() {
    // The cast is unchecked and relies on the CAMERA_GAME slot holding an acpCameraGame.
    return *static_cast<acpCameraGame*>(rig->cameras().getCamera(acpCameraManager::CAMERA_GAME));
  }
  static void place(Spider* s, const _sVector3d& p) {
    // The position is kept in both the move module and the model's world matrix. Both are written
    // so that a command reading either one sees the same place. The matrix is built from the
    // position alone, so any turn the boss had is lost.
    s->move().m_vPos = p;
    const _sMatrix34 m = at(p.x, p.y, p.z);
    s->so().setWorldMatrix(&m);
  }
  void killAll() {
    // The loop runs over a copy, so it stays valid even if ending an enemy changes the manager's
    // own list.
    for (VRBEnemyBase* e : std::vector<VRBEnemyBase*>(*gEnemyManager_getEnemyBasePtr())) e->setTerminate(true);
    frame();
  }

  acpVehicle vehicle;
};

// --- the attack waits ------------------------------------------------------------

TEST_F(SpiderOptions, TheArmWaitWalksInAfterTheTimeOutAndStrikesOnlyWithinNinety) {
  Spider* s = boss(0, 1, BOSS_SPIDER_SEQ_ATTACK_ARM, 1);
  place(s, {0, 0, -200});
  run(s, 1);
  EXPECT_EQ(s->m_fStandoff, Spider::kStandoff) << "nothing before the time-out";
  EXPECT_EQ(cues(0x475104), 0);

  // The flag is set by hand in place of running the sights down to their time-out.
  s->m_bTimeUpSeen = true;
  for (int i = 0; i < 3; ++i) run(s, 1);
  EXPECT_EQ(s->m_fStandoff, 5.0f);
  // The speed uses the shortened standoff: (200 - 5) * 0.2 / 38 is about 1.026. With the old
  // standoff the value would differ, so this also shows that the new one is in use.
  EXPECT_NEAR(s->so().m_fRequestedSpeed, (200.0f - 5.0f) * 0.2f / 38.0f, 1e-4f);
  EXPECT_EQ(cues(0x475104), 1) << "the time-up cue once";
  EXPECT_FALSE(s->so().m_bAdvanceNow);
  EXPECT_TRUE(s->m_bTimeUpSeen);

  // At 200 the time-out alone did not start the strike; at 89, just inside the limit of 90, the
  // same command does, and it uses up the time-up flag.
  place(s, {0, 0, -89});
  run(s, 1);
  EXPECT_TRUE(s->so().m_bAdvanceNow) << "the strike step";
  EXPECT_FALSE(s->m_bTimeUpSeen);
  EXPECT_EQ(cues(0x475104), 1);
}

TEST_F(SpiderOptions, TheBodyWaitStrikesAtOnceAndTheSideWaitGivesUpTheEvent) {
  Spider* s = boss(0, 1, BOSS_SPIDER_SEQ_ATTACK_BODY, 2);
  // An offset other than the unit matrix, so that the reset at the strike can be seen.
  const _sMatrix34 tilted = at(1, 2, 3);
  s->so().setOffsetMatrix(&tilted);
  run(s, 2);
  EXPECT_EQ(s->so().getCurrentSequenceAnimation(), 2) << "waits while the sights run";
  s->m_bTimeUpSeen = true;
  run(s, 2);
  EXPECT_EQ(s->so().getCurrentSequenceAnimation(), 4);
  EXPECT_EQ(*s->so().getOffsetMatrix(), _sMatrix34::unit);
  EXPECT_FALSE(s->m_bTimeUpSeen);
  EXPECT_TRUE(s->m_bTimeUpSoundPlayed);

  Spider* side = boss(0, 3);
  side->m_iAttackSide = 0;
  // The gate and the request must both be set before calcSightFunc opens the event. The assertion
  // on event 4 matters because without a running event the later isInEvent check would prove
  // nothing.
  Spider::s_bEnableSightON = true;
  side->m_bSightRequest = true;
  side->calcSightFunc();
  ASSERT_EQ(side->modules().m_PhaseModule.getEventID(), 4);
  side->so().setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_BODY_L, -1, 1);
  // Puts a saved sequence on the stack, so the empty stack checked below shows that giving up the
  // event also drops what was waiting to resume.
  side->so().pushSequence();
  side->m_bTimeUpSeen = true;
  console.clear();
  run(side, 3);
  EXPECT_EQ(said("timeup in bodyr"), 1);
  const VRBEnemyPhaseModule& ph = side->modules().m_PhaseModule;
  EXPECT_FALSE(ph.isInEvent());
  // The event counts as ended but not as a success: one event, no successes.
  EXPECT_EQ(ph.getEventCount(), 1);
  EXPECT_EQ(ph.getEventSuccessCount(), 0);
  EXPECT_EQ(side->so().getCurrentSequence(), BOSS_SPIDER_SEQ_WALK_FORWARD_A);
  EXPECT_TRUE(side->so().m_stack.empty());
  EXPECT_FALSE(side->m_bTimeUpSeen);
}

// --- the jump --------------------------------------------------------------------

TEST_F(SpiderOptions, TheJumpLastsAsLongAsTheSightsAndFliesTheEasedCurveToTheScreen) {
  // Each row gives the state at the jump's start and the length expected from it. Outside the last
  // fight the sights' remaining time is used but raised to at least 150: 300 stays 300, while 100
  // becomes 150 and the sights' counter is raised with it. A timeOut of -1 skips the counter
  // check.
  struct Row {
    const char* name;
    int variant;
    bool sights;
    int left;  // frames to the sights' time-out
    int frames, timeOut;
    float rise;
  };
  const Row rows[] = {
      // name                       var sights left frames time-out rise
      {"sights with 300 left", 0, true, 300, 300, 300, 100},
      {"sights with 100 left", 0, true, 100, 150, 150, 100},
      {"no sights (first fight)", 0, false, 0, 150, -1, 100},
      {"last fight, no sights", 3, false, 0, 150, -1, 300},
      {"last fight keeps its sights' length", 3, true, 200, 240, 200, 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Spider* s =
        boss(r.variant, r.variant == 3 ? 14 : 3,
             r.variant == 3 ? BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5 : BOSS_SPIDER_SEQ_ATTACK_JUMP, r.variant == 3 ? 0 : 1);
    if (r.sights) {
      VRBEnemySightModule& sights = s->modules().m_SightModule;
      // The sights open with 600 frames and are then cut to the row's value, so the remaining time
      // comes from the row and not from the sight data.
      sights.initSight(Sight_BossSpider_AttackBodyR.level[0].count, Sight_BossSpider_AttackBodyR.level[0].rows, 600);
      sights.setCounterToTimeUp(r.left);
    }
    // Only the last fight with sights may keep this value. In the other rows it is stale and has
    // to be replaced; with 100 frames left, for example, the result must be 150 and not 240.
    s->m_iJumpFrames = 240;  // what the last fight's sight start leaves
    const _sVector3d start = {-50, 0, -50};
    place(s, start);
    // A target away from the start point makes it visible that the last fight replaces it with
    // (-50, 0, -50).
    s->m_vTarget = _sVector3d::zero;
    clock(s, 0, 0, 0);
    run(s, 4);
    EXPECT_EQ(s->m_iJumpFrames, r.frames);
    if (r.timeOut >= 0) {
      EXPECT_EQ(s->modules().m_SightModule.getCounterToTimeUp(), r.timeOut);
    }
    expectNear(s->m_vJumpStart, start, "the jump starts where the boss stood");
    if (r.variant == 3) expectNear(s->m_vTarget, start, "the last fight returns to its start");
    EXPECT_TRUE(s->move().m_bSkipOnce) << "off the ground";
    // On the first frame the boss faces the screen: its back into it, its
    // head up the screen (the camera looks down -z).
    const _sMatrix34& w = *s->so().getWorldMatrix(0);
    expectNear(unit(column(w, 1)), {0, 0, -1}, "up");
    expectNear(unit(column(w, 2)), {0, 1, 0}, "front");
    // Each frame: the point of the eased curve, approached by the eased share.
    const _sVector3d end = {0, -10, -40};
    int advanced = -1;
    _sVector3d p = s->move().m_vPos;
    // Command 4 has already handled the first frame, so the flight is followed from n = 2. The
    // bound reaches one frame past the length because the step advances only in the frame after t
    // first reaches 1: a jump of 150 advances at n = 151.
    for (int n = 2; n <= r.frames + 1 && advanced < 0; ++n) {
      const float t = std::fmin(static_cast<float>(n) / static_cast<float>(r.frames), 1.0f);
      // The easing maps 0 to 0, 0.5 to 0.5 and 1 to 1, and is flat around the middle: t = 0.25
      // already gives 4 * (-0.015625) + 0.5 = 0.4375.
      const float u = 4.0f * (t - 0.5f) * (t - 0.5f) * (t - 0.5f) + 0.5f;
      // The boss moves the share u of the way from its present position to the curve point, so it
      // trails the curve early on. At u = 1 the whole distance is covered and it lands exactly on
      // the end point.
      const _sVector3d want = p + (bezier(start, end, u, {0, r.rise, 0}, {0, 150, 0}) - p) * u;
      clock(s, 0, 1, n - 2);
      run(s, 5);
      // The next expectation starts from the position actually reached, so rounding differences do
      // not add up over 300 frames.
      p = s->move().m_vPos;
      ASSERT_NEAR(p.x, want.x, 1e-3f) << n;
      ASSERT_NEAR(p.y, want.y, 1e-3f) << n;
      ASSERT_NEAR(p.z, want.z, 1e-3f) << n;
      if (s->so().m_bAdvanceNow) advanced = n;
    }
    EXPECT_EQ(advanced, r.frames + 1) << "the next step once t passed 1";
    expectNear(p, end, "before the screen");
    EXPECT_TRUE(s->so().m_bHoldAtEnd);
    // The row's boss is ended and given a frame to go before the next one is created.
    s->setTerminate(true);
    frame();
  }
}

TEST_F(SpiderOptions, AJumpOfNoFramesHasArrivedAtOnce) {
  // Without sights the last fight takes its length from this static, so it has to be zero before
  // command 4 reads it.
  Spider::s_iJumpFrameNumber = 0;
  Spider* s = boss(3, 14, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 0);
  place(s, {-50, 0, -50});
  clock(s, 0, 0, 0);
  run(s, 4);
  EXPECT_EQ(s->m_iJumpFrames, 0);
  clock(s, 0, 0, 0);
  run(s, 5);
  EXPECT_TRUE(s->so().m_bAdvanceNow);
  expectNear(s->move().m_vPos, {0, -10, -40}, "at the end point");
  // The share of the flight done is a frame count over the length. With a length of 0 that
  // division could put infinity or NaN into the matrix, so a finite element is checked as well as
  // the position.
  EXPECT_TRUE(std::isfinite(s->so().getWorldMatrix(0)->m[0][0]));
}

TEST_F(SpiderOptions, HoldsKeepTheBossBeforeTheMovingVehicleAndTheReleaseKeepsOnlyTheYaw) {
  struct Row {
    const char* name;
    int command;
    // entryFrame is the frame written in the command's entry and animFrame is where the animation
    // stands. Command 7 holds while the animation is before its entry: with 25 it holds at 24 and
    // lets go at 25.
    float entryFrame, animFrame;
    bool vehicle, holds;
  };
  const Row rows[] = {
      {"6 holds", 6, 0, 40, true, true},
      {"7 before its frame", 7, 25, 24, true, true},
      {"7 from its frame", 7, 25, 25, true, false},
      {"no vehicle: nothing", 6, 0, 40, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Spider* s = boss(0, 3, BOSS_SPIDER_SEQ_ATTACK_JUMP, 3);
    g_pVehicle = r.vehicle ? &vehicle : nullptr;
    // The vehicle is placed before the first run, in which the command notes how the boss stands
    // relative to it; the second run has to keep that relation.
    vehicle.m_vPos = {0, 0, 10};
    const _sVector3d p = {-5, -10, -40};
    place(s, p);
    // A wrong priority is planted so that the check below can tell that the command writes its
    // own.
    s->modules().m_CameraModule.setPriority(0);
    clock(s, r.animFrame - 1, r.animFrame, 0);
    run(s, r.command, r.entryFrame);
    // A holding boss takes over the same shift, from (-5, -10, -40) to (0, -9, -60).
    vehicle.m_vPos += {5, 1, -20};
    // Cleared between the runs, so that the second run has to set it again by itself.
    s->move().m_bSkipOnce = false;
    clock(s, r.animFrame - 1, r.animFrame, 1);
    run(s, r.command, r.entryFrame);
    if (r.holds) {
      expectNear(s->move().m_vPos, p + _sVector3d{5, 1, -20}, "with the vehicle");
      EXPECT_TRUE(s->move().m_bSkipOnce);
      EXPECT_EQ(s->modules().m_CameraModule.m_iPriority, Spider::kCameraPriority) << "the priority reset";
      const _sMatrix34& w = *s->so().getWorldMatrix(0);
      expectNear(unit(column(w, 1)), {0, 0, -1}, "its back into the screen");
    } else {
      expectNear(s->move().m_vPos, p, "left where it was");
      EXPECT_FALSE(s->move().m_bSkipOnce);
    }
    s->setTerminate(true);
    frame();
  }
  // The last row left the pointer null; the release below runs with a vehicle again.
  g_pVehicle = &vehicle;

  // The release at its frame: the yaw of a leaning, turned body kept, then
  // a tenth of the way to the target point every frame.
  Spider* s = boss(3, 14, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 2);
  _sMatrix34 r = _sMatrix34::unit;
  // Yaw and pitch are both non-zero, so keeping the whole rotation and dropping it entirely would
  // both fail the checks.
  const float yaw = 0.5f, pitch = 0.4f;
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Ry(yaw) Rx(pitch)
  r.m[0][0] = cy, r.m[0][1] = sy * sp, r.m[0][2] = sy * cp;
  r.m[1][0] = 0, r.m[1][1] = cp, r.m[1][2] = -sp;
  r.m[2][0] = -sy, r.m[2][1] = cy * sp, r.m[2][2] = cy * cp;
  const _sVector3d p = {-40, 5, -60};
  r.m[0][3] = p.x, r.m[1][3] = p.y, r.m[2][3] = p.z;
  // The matrix is set directly because place() would write one without the turn. Its front axis is
  // (sy * cp, -sp, cy * cp); flattened and scaled back to length one it becomes (sy, 0, cy), the
  // front expected after the release.
  s->so().setWorldMatrix(&r);
  s->move().m_vPos = p;
  s->m_vTarget = {-50, 0, -50};
  s->move().m_vMove = _sVector3d::zero;
  clock(s, 23, 24, 20);
  run(s, 8, 25);
  EXPECT_EQ(s->move().m_vMove, _sVector3d::zero) << "nothing before its frame";
  clock(s, 24.5f, 25.5f, 21);
  run(s, 8, 25);
  const _sMatrix34& w = *s->so().getWorldMatrix(0);
  expectNear(column(w, 1), {0, 1, 0}, "upright");
  expectNear(column(w, 2), {sy, 0, cy}, "the yaw kept");
  expectNear(column(w, 3), p, "where it was");
  // The way to the target is (-10, -5, 10), so one run adds (-1, -0.5, 1) to the move.
  expectNear(s->move().m_vMove, (s->m_vTarget - p) * 0.1f, "a tenth toward the target");
  clock(s, 30, 31, 26);
  run(s, 8, 25);
  // No frame runs in between, so the boss has not moved and the pending move is not used up. The
  // second run adds the same tenth again, which makes two tenths.
  expectNear(s->move().m_vMove, (s->m_vTarget - p) * 0.2f, "every frame from its frame");
}

// --- strikes -----------------------------------------------------------------------

TEST_F(SpiderOptions, EachAttackStrikesOnceAtItsFrameWhateverTheAnimationsSpeed) {
  // The frame at which command 9 has to strike in each sequence. The command looks it up by the
  // sequence being played, so the entry's own frame is set to 77 to show that it plays no part.
  struct Row {
    int sequence;
    float frame;
  };
  const Row rows[] = {
      {BOSS_SPIDER_SEQ_ATTACK_ARM, 21},  {BOSS_SPIDER_SEQ_ATTACK_BODY, 15},       {BOSS_SPIDER_SEQ_ATTACK_BODY_R, 15},
      {BOSS_SPIDER_SEQ_ATTACK_JUMP, 15}, {BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 5}, {BOSS_SPIDER_SEQ_ATTACK_SPIDER, 0},
  };
  Spider* s = boss(0, 1);
  VRBEnemyAttackModule& attack = s->modules().m_AttackModule;
  for (const Row& r : rows) {
    // A speed of 3 steps over frames and 0.7 does not fall on whole ones, so a test for equality
    // with the strike frame would miss; the strike has to be found by the window passing it.
    for (float speed : {1.0f, 0.5f, 3.0f, 0.7f}) {
      SCOPED_TRACE(testing::Message() << r.sequence << " at speed " << speed);
      s->so().setSequenceForce(r.sequence, -1, 0);
      attack.endAttack();
      int hits = 0;
      float hitAt = -1;
      // Starting one step below zero makes the first window end at 0. A strike at frame 0
      // therefore falls in the second window, from 0 to the speed.
      for (float f = -speed; f < 40.0f; f += speed) {
        // Each window gets a fresh attack, so m_bHitDone speaks for that window alone and a second
        // strike would be counted.
        attack.endAttack();
        attack.beginAttack();
        clock(s, f, f + speed, 1);
        run(s, 9, 77);  // the entry's own frame is not used
        if (attack.m_bHitDone) {
          ++hits;
          hitAt = f + speed;
        }
      }
      EXPECT_EQ(hits, 1);
      // The strike belongs to the window that starts at or before its frame and ends after it. For
      // frame 21 at speed 3 the window from 18 to 21 does not strike; the one from 21 to 24 does.
      EXPECT_GT(hitAt, r.frame);
      EXPECT_LE(hitAt, r.frame + speed);
    }
  }
  attack.endAttack();
}

// --- the first fight's death -----------------------------------------------------------

TEST_F(SpiderOptions, TheFirstFightsDeathSlowsTheRideFallsFourLoopsAndReleasesIt) {
  Spider* s = boss(0, 4, BOSS_SPIDER_SEQ_DEAD, 0);
  VRBStageManager& st = *stage;
  // The value -1 marks that no course has been requested, so the request for course 1 can be told
  // apart from the starting state.
  st.m_iCourseReq = -1;
  // Reference vehicles that only convert the expected speeds. Comparing m_fTgtSpeed with theirs
  // avoids repeating the conversion of setTgtSpeed here.
  acpVehicle slow, fast;
  slow.setTgtSpeed(5, 180);
  fast.setTgtSpeed(75, 180);
  vehicle.setTgtSpeed(40, 60);
  // The first step.
  frames(2);
  EXPECT_EQ(osq("karidowen.osq"), 1);
  EXPECT_EQ(vehicle.m_fTgtSpeed, slow.m_fTgtSpeed);
  // The looping fall: its stage event as it starts, its end after the
  // fourth loop; then the ride goes on as the last step begins.
  int fallFrames = 0, stepOneLoops = 0;
  bool event41 = false, event42 = false;
  // The limit of 1500 frames keeps a sequence that never reaches step 3 from hanging the test; the
  // assertion after the loop then reports it.
  for (int i = 0; i < 1500 && s->so().getCurrentSequenceAnimation() < 3; ++i) {
    // Step and direction count are read before the frame, so an event can be tied to the frame in
    // which the step changed.
    const int step = s->so().getCurrentSequenceAnimation();
    const int before = directions();
    frame();
    const int now = s->so().getCurrentSequenceAnimation();
    if (now == 1) {
      if (step == 0) event41 = directions() > before;
      ++fallFrames;
      // Overwritten on each frame of the fall, so it ends up holding the loop count of the last
      // one.
      stepOneLoops = s->so().getCurrentAnimLoopCount();
    }
    if (now == 3) event42 = directions() > before;
    if (now < 3) {
      EXPECT_EQ(st.m_iCourseReq, -1);
      EXPECT_EQ(vehicle.m_fTgtSpeed, slow.m_fTgtSpeed);
    }
  }
  ASSERT_EQ(s->so().getCurrentSequenceAnimation(), 3);
  EXPECT_TRUE(event41) << "direction event 41";
  EXPECT_EQ(stepOneLoops, 4);
  // Four loops are complete and a fifth is not: the fall may take 441 to 599 frames.
  EXPECT_GT(fallFrames, 4 * 110);
  EXPECT_LT(fallFrames, 5 * 120);
  EXPECT_EQ(vehicle.m_fTgtSpeed, fast.m_fTgtSpeed);
  EXPECT_TRUE(event42) << "direction event 42";
  EXPECT_EQ(st.m_iCourseReq, 1);
  EXPECT_EQ(osq("karidowen.osq"), 1);
}

// Commands 16 and 17 share one landing rule, so both go through the same rows. Touching the ground
// or reaching 120 frames is enough for the first condition, but the animation must also have
// stopped.
TEST_F(SpiderOptions, ALandingWaitsForTheGroundOrOneHundredTwentyFramesAndTheStoppedAnimation) {
  struct Row {
    const char* name;
    float height;
    int stepFrame;
    bool stopped, lands;
  };
  const Row rows[] = {
      {"in the air", 30, 50, true, false},
      {"in the air too long", 30, 120, true, true},
      {"down", 0, 10, true, true},
      {"down, still playing", 0, 10, false, false},
  };
  for (int command : {16, 17}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << command << " " << r.name);
      vrbRequestLog_clear();
      Spider* s = boss(0, 3, BOSS_SPIDER_SEQ_DAMAGE_JUMP_NEW, 0);
      place(s, {-50, r.height, -50});
      acpCameraGame& cam = rideCamera();
      // Starting from no shake, the 30 frames checked below can only come from this landing.
      cam.m_shakeWave.m_iRemain = 0;
      clock(s, 0, 0, 0);
      run(s, command);
      EXPECT_TRUE(s->so().m_bHoldAtEnd);
      ixo::Animation* anim = s->so().getAnimation(s->so().getCurrentAnimation());
      ASSERT_NE(anim, nullptr);
      // The state is forced by hand because no model frame runs between the two calls that could
      // play the animation to its end.
      anim->_state = r.stopped ? ixo::Animation::STATE_STOP : ixo::Animation::STATE_PLAY;
      s->so().m_bAdvanceNow = false;
      clock(s, 10, 10, r.stepFrame);
      run(s, command);
      EXPECT_EQ(s->so().m_bAdvanceNow, r.lands);
      EXPECT_EQ(osq("karijumpdown.osq"), r.lands ? 1 : 0);
      EXPECT_EQ(cam.m_shakeWave.m_iRemain, r.lands ? 30 : 0);
      if (r.lands) {
        EXPECT_EQ(cam.m_shakeWave.m_vAmplitude, (_sVector3d{1.1f, 4.6f, 3.2f}));
      }
      s->setTerminate(true);
      frame();
    }
  }
}

// --- the river -----------------------------------------------------------------------

TEST_F(SpiderOptions, TheRiverFallPushesTheBossAsideFallsToTheWaterSplashesOnceAndSinks) {
  // Over the arena's water (x, z 0..100 at y = 0).
  Spider* s = boss(2, 12, BOSS_SPIDER_SEQ_DAMAGE_STAGE5, 0);
  const _sMatrix34* pelvis = s->so().getNodeWorldMatrix("j_pelvis");
  ASSERT_NE(pelvis, nullptr);
  place(s, {50, 20, 10});
  // Moving the boss does not by itself refresh the node matrices this test depends on. The tree is
  // updated after each placement so that the pelvis is where the fall looks for the water.
  s->so().updateTree();
  const _sVector3d left = s->so().getVecLeft();
  s->move().m_vMove = _sVector3d::zero;
  // Given some life first, so that the drop to zero is seen to come from the command.
  s->modules().m_LifeModule.m_fLife = 300.0f;
  clock(s, 0, 0, 0);
  run(s, 27);
  expectNear(s->move().m_vMove, {left.x * 1.5f, 5.0f, left.z * 1.5f}, "the push");
  EXPECT_EQ(s->modules().m_LifeModule.m_fLife, 0.0f);
  EXPECT_TRUE(s->so().m_bHoldAtEnd);
  // Above the water it falls on at its velocity.
  s->move().m_vMove = _sVector3d::zero;
  s->move().m_Fall.m_vVelocity = {0, -3, 0};
  s->move().m_bOnGround = false;
  clock(s, 1, 2, 5);
  run(s, 27);
  expectNear(s->move().m_vMove, {0, -3, 0}, "falling");
  EXPECT_FALSE(s->so().m_bAdvanceNow);
  // Its pelvis under the water: the next step.
  place(s, {50, -30, 10});
  s->so().updateTree();
  s->move().m_vMove = _sVector3d::zero;
  clock(s, 2, 3, 6);
  run(s, 27);
  EXPECT_TRUE(s->so().m_bAdvanceNow);
  expectNear(s->move().m_vMove, _sVector3d::zero, "no fall");
  // The landing splash, once, after ten frames with ground contact.
  s->move().m_bOnGround = true;
  // The step frames go on past ten while the boss stays on the ground, so a splash repeated in
  // later frames would raise the cue count above one.
  for (int stepFrame : {10, 11, 12, 40}) {
    clock(s, 3, 4, stepFrame);
    run(s, 27);
  }
  EXPECT_EQ(cues(0x9463A0A), 1);
  EXPECT_TRUE(s->m_bWallLandingDone);
  // Sinking: along its left and down, with no ground under it any more.
  s->move().m_vMove = _sVector3d::zero;
  run(s, 28);
  expectNear(s->move().m_vMove, s->so().getVecLeft() + _sVector3d{0, -1, 0}, "sinking");
  EXPECT_FALSE(s->move().m_bGroundCollision);
  // The end after 120 frames.
  clock(s, 49.5f, 50.5f, 50);
  // The entry at frame 50 lies within the window from 49.5 to 50.5, and its argument 120 becomes
  // the remaining lifetime.
  run(s, 26, 50, 120);
  EXPECT_TRUE(s->modules().m_LifeModule.m_bLifetime);
  EXPECT_EQ(s->modules().m_LifeModule.m_iLifetime, 120);
}

// --- the cabinet ----------------------------------------------------------------------

// Its sequences' seat vibrations (type 8 runs until stopped) end with the
// boss, unless another request has taken the seat since.
TEST_F(SpiderOptions, TheSeatVibrationItLeavesRunningStopsWithTheBoss) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    Spider* s = boss(0, 1, BOSS_SPIDER_SEQ_WALK_FORWARD_A, 0);
    clock(s, 0, 0.5f, 0);
    runRecord(s, 35, &dead_a_ctrlseat_param);
    ASSERT_EQ(g_pSeatManager->m_iVibFrames, -1) << "running until stopped";
    int other = -1;
    // The later request gets an id of its own. When the boss ends it must recognise that the seat
    // no longer runs its vibration and leave this one alone.
    if (replaced) other = g_pSeatManager->setVib0(0, 0, 60, 2);
    s->setTerminate(true);
    frame();
    if (replaced) {
      EXPECT_EQ(g_pSeatManager->m_iVibId, other);
      EXPECT_GT(g_pSeatManager->m_iVibFrames, 0) << "the other request runs on";
    } else {
      EXPECT_NE(g_pSeatManager->m_iVibFrames, -1) << "stopped with the boss";
    }
    // In the replaced case the other vibration is still running, and the seat manager is shared,
    // so it is stopped here.
    g_pSeatManager->stopVib(-1);
  }
}

// --- phases, sights, ground and the rest -------------------------------------------------

TEST_F(SpiderOptions, PhaseSightGroundAndIdleCommandsActAtTheirFrames) {
  // 31: the phase ends only in the phase named.
  Spider* s = boss(3, 13, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 0);
  clock(s, 0, 0, 0);
  run(s, 31, 0, 14);
  // The command only leaves a request; the phase changes when the module checks it. Naming phase
  // 14 while in 13 leaves the phase as it was.
  s->modules().m_PhaseModule.checkPhaseRequest();
  EXPECT_EQ(s->phase(), 13);
  run(s, 31, 0, 13);
  s->modules().m_PhaseModule.checkPhaseRequest();
  EXPECT_EQ(s->phase(), 14);
  // 32: the sight request while no event ended in the phase.
  s->m_bSightRequest = false;
  clock(s, 0, 0, 0);
  run(s, 32);
  EXPECT_TRUE(s->m_bSightRequest);
  s->m_bSightRequest = false;
  // Stands in for an event that has ended in this phase, after which the command no longer asks
  // for sights.
  s->modules().m_PhaseModule.m_iEventCount = 1;
  run(s, 32);
  EXPECT_FALSE(s->m_bSightRequest);
  // 33: ground snapping at its frame.
  s->move().m_bStickToGround = true;
  clock(s, 0, 1, 1);
  run(s, 33, 0, 0);
  EXPECT_FALSE(s->move().m_bStickToGround);
  clock(s, 69.5f, 70.5f, 70);
  run(s, 33, 70, 1);
  EXPECT_TRUE(s->move().m_bStickToGround);
  clock(s, 71, 72, 72);
  s->move().m_bStickToGround = false;
  run(s, 33, 70, 1);
  EXPECT_FALSE(s->move().m_bStickToGround) << "only at its frame";
  // 0, 14 and 25 change nothing; neither does a command past the table.
  const _sVector3d p = s->move().m_vPos;
  for (int command : {0, 14, 25, 37, -1}) {
    vrbRequestLog_clear();
    // The argument is a cue number, so a command that wrongly played a sound would leave an entry
    // in the log.
    run(s, command, 0, 0x475105);
    EXPECT_EQ(s->move().m_vPos, p);
    EXPECT_TRUE(vrbRequestLog_entries().empty()) << command;
  }
  // 19 and 18 at their frames.
  vrbRequestLog_clear();
  clock(s, 9.5f, 10.5f, 10);
  run(s, 19, 10, 0x94C5700);
  // Two entries share one window, and only the one at frame 10 lies between 9.5 and 10.5.
  run(s, 19, 14, 0x94C5701);
  EXPECT_EQ(cues(0x94C5700), 1);
  EXPECT_EQ(cues(0x94C5701), 0);
  // 18, 34 and 36 at their frames: the stream, the seat's position, the air.
  vrbRequestLog_clear();
  ASSERT_NE(g_pAirManager, nullptr);
  g_pAirManager->m_iType = 0;
  const s32 rear[2] = {3, 2};
  clock(s, 99.5f, 100.5f, 100);
  // The three entries at frame 22 are long past in this window and must do nothing. The same
  // commands are then repeated at frame 100, which the window does pass.
  run(s, 18, 22, 9);
  runRecord(s, 34, rear, 22);
  runRecord(s, 36, &show01_ctrlair_param, 22);
  EXPECT_TRUE(vrbRequestLog_entries().empty());
  EXPECT_EQ(g_pAirManager->m_iType, 0);
  // Read after the late entries have run, so the change checked below comes from the entry at
  // frame 100.
  const int target = g_pSeatManager->m_iTarget;
  run(s, 18, 100, 9);
  runRecord(s, 34, rear, 100);
  runRecord(s, 36, &show01_ctrlair_param, 100);
  EXPECT_EQ(requests("test_request_omq", 0, vrbSoundGetOMQFileName(9)), 1);
  EXPECT_NE(g_pSeatManager->m_iTarget, target) << "turned to the rear";
  EXPECT_GT(g_pSeatManager->m_iTarget, vrbSeatManager::kRearAbove);
  EXPECT_EQ(g_pAirManager->m_iType, 4);
  // 10: the sequence at its own speed, the steering's next request dropped.
  run(s, 10);
  EXPECT_TRUE(s->m_bFrameSpeedSkip);
  EXPECT_EQ(s->so().m_fRequestedSpeed, 1.0f);
  // 15: the camera on the pelvis, the next step past frame 10.
  clock(s, 0, 0, 0);
  run(s, 15);
  EXPECT_NE(s->modules().m_CameraModule.m_ulBone, s->so().getNodeID("j_mouth", 0));
  EXPECT_FALSE(s->so().m_bAdvanceNow);
  clock(s, 10, 10.5f, 11);
  run(s, 15);
  EXPECT_TRUE(s->so().m_bAdvanceNow);
}

}  // namespace
}  // namespace spider_option_test
}  // namespace enemytest
