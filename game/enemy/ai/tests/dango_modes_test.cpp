// The dango's modes on its fixture models with the ride camera at the
// origin looking down -z (camera space is world space here): the entry, the
// gathering and its triggers, the approach, the strike, the damage
// reactions and the burst.
#include "game/enemy/ai/tests/DangoFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/object/ObjLookAtTarget.h"
#include "game/player/Player.h"

namespace enemytest {

namespace dango_modes_test {
namespace {

using ov::_sRandom;

// Counts the cue's requests since the log was last cleared, so a test that wants one phase alone
// clears the log just before it.
int requests(unsigned long cue) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.id == cue ? 1 : 0;
  return n;
}

// The stand-in log's lines that begin with `prefix`.
int logged(const std::string& prefix) {
  // rfind from position 0 can match only at the very start of the text, so a line that holds the
  // prefix further on isn't counted.
  int n = 0;
  for (const SStandInCall& c : g_standInLog.calls()) n += c.text.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

class DangoModes : public DangoFixture {
 protected:
  // The request log is shared by the whole program, so it is emptied here; otherwise requests of
  // an earlier test would enter the counts.
  void SetUp() override {
    DangoFixture::SetUp();
    g_pFenwirth = new vrbFenwirth();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    // The player pointers refer to members of this fixture and must not outlive it. The two
    // gathering speeds are statics that several tests set to 0, so they get their values back
    // here.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    T::s_fGatherVelocity = 50;
    T::s_fGatherVelocityE = 60;
    DangoFixture::TearDown();
  }
  // A dango of the variety standing at p in `mode` from the next frame on.
  T* at(int variety, const V& p, int mode) {
    T* d = create(variety);
    vrbAiSetPos(d->m_Core.m_matWorld, p);
    // The previous matrix is set to the new place as well, so that the transfer is not taken for a
    // movement. The masses are then shifted by the distance from the head mass to p, which puts
    // the head on p and keeps the chain's shape.
    d->m_Core.m_matWorldPrev = d->m_Core.m_matWorld;
    d->m_Msd.preTranslateAllMass(p - d->m_Msd.m_pMass[0]->m_vPos);
    d->m_iAIMode = mode;
    // Alone in the terminal, its own masses would be the body's partners.
    d->reRegister(false);
    return d;
  }
  // Runs frames until the mode in force is `mode`; the frames it took, or -1.
  int framesUntil(T* d, int mode, int limit) {
    for (int i = 1; i <= limit; ++i) {
      frame();
      // Returns as soon as the mode is either requested or in force. A requested mode takes effect
      // in the following frame, so the result may be one less than the frame in which its work
      // begins.
      if (d->m_iAIModeNow == mode || d->m_iAIMode == mode) return i;
    }
    return -1;
  }
  // Curls it into a ball standing in mode 3 (no work), taking damage again.
  void curl(T* d) {
    d->m_iAIMode = 3;
    for (int i = 0; i < 60 && !d->gimicMarumari(true); ++i) frame();
    // The call that completes the ball still leaves it protected from damage. One more frame and
    // one more call end that, and callers that deal damage depend on it.
    frame();
    d->gimicMarumari(true);
  }
  void bothPlayersIn() {
    one.status = two.status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }

  acpPlayer one{0}, two{1};
};

TEST_F(DangoModes, TheEntryFlingsItAtItsGoalAndItApproachesOnlyInViewAfterHalfASecond) {
  struct Case {
    const char* name;
    int variety;
    float z;        // start depth (negative: in front of the camera)
    float gravity;  // constant vertical acceleration of the entry
    bool approaches;
  };
  const Case cases[] = {{"in front", 1, -100, -160, true},
                        {"white in front", T::VARIETY_WHITE, -100, -200, true},
                        {"behind the camera", 1, 100, -160, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = at(c.variety, {0, 0, c.z}, T::AIMODE_ENTRY);
    _sRandom::initRandMT(9);
    // The entry takes its goal from the first draw: x = 4r - 2, between -2 and 2, with y and z at
    // 0. A draw of 0.75 puts the goal at x = 1. The generator is then seeded again so that the
    // dango draws the same number.
    const float r = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(9);
    frame();
    EXPECT_EQ(d->m_Core.m_vGravity.y, c.gravity);
    const V dir = getVecNormalize(V{4 * r - 2, 0, 0} - V{0, 0, c.z});
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, 30 * dir.x, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, 30 * dir.z, 1e-3f);
    int frames = 1;
    // The limit of 45 frames, 0.75 s, lies well past the half second, so a dango behind the camera
    // has had its chance to change mode.
    while (d->m_iAIModeNow == T::AIMODE_ENTRY && frames < 45) {
      frame();
      ++frames;
    }
    if (c.approaches) {
      EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_TOATTACK);
      EXPECT_EQ(frames, 32);  // 0.5 s passed in frame 31; the mode changes a frame later
    } else {
      EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_ENTRY);
    }
    d->setTerminate(true);
    frame();
  }
}

// On its goal the dango has no direction to fly in. The goal comes from the third draw after the
// seed, so that one is read first; then the generator is seeded again and advanced past the
// factory's two, which leaves the same number for the entry.
TEST_F(DangoModes, AnEntryStartingAtItsGoalIsFlungStraightUp) {
  _sRandom::initRandMT(13);
  T* d = create(1);
  const float r = _sRandom::getRandMT_F32();
  _sRandom::initRandMT(13);
  _sRandom::getRandMT_F32();
  _sRandom::getRandMT_F32();  // the factory's two draws
  ASSERT_EQ(d->m_iAIMode, T::AIMODE_ENTRY);
  vrbAiSetPos(d->m_Core.m_matWorld, {4 * r - 2, 0, 0});
  frame();
  EXPECT_NEAR(d->m_Core.m_vVelocity.x, 0, 1e-5f);
  EXPECT_NEAR(d->m_Core.m_vVelocity.z, 0, 1e-5f);
  // The upward speed of 30 has already lost one frame of gravity: 30 - 160 / 60 = 27.33.
  EXPECT_NEAR(d->m_Core.m_vVelocity.y, 30 - 160.0f / 60, 1e-3f);
}

TEST_F(DangoModes, AGathererWithinReachGoesOnlyWithAFreeSlot) {
  struct Case {
    int attacking;
    float wait;
    bool goes;
  };
  // A slot is free while fewer than 6 attack, and the wait timer must have run out as well: with 5
  // attacking it goes at a wait of 0, but not at 0.1.
  for (const Case c : {Case{0, 0, true}, {5, 0, true}, {6, 0, false}, {5, 0.1f, false}}) {
    SCOPED_TRACE(std::to_string(c.attacking) + " attacking, wait " + std::to_string(c.wait));
    T::s_fGatherVelocity = 0;  // stays where it is
    T* d = at(0, {0, -18, -80}, T::AIMODE_GATHER);
    frame();
    T::s_iAttackNum = c.attacking;
    T::s_fAttackWaitTimer = c.wait;
    // The first frame fills in the goal matrix, so the dango can be set on its goal only
    // afterwards. The counters are also written after that frame, which keeps it from going too
    // early.
    vrbAiSetPos(d->m_Core.m_matWorld, vrbAiGoalInWorld(d->m_mtxTarget) + V{0, -18, 0});
    frame();
    frame();
    // Provoking may already have given way to the approach by now, so either mode counts as having
    // gone.
    EXPECT_EQ(d->m_iAIModeNow == T::AIMODE_PROVOKE || d->m_iAIModeNow == T::AIMODE_TOATTACK, c.goes);
    d->setTerminate(true);
    frame();
    T::s_iAttackNum = 0;
  }
}

// At x = -400 the dangos are far from their goals, so nearness to the goal cannot set them off.
// The depth that counts as too near lies between 70 and 90 for the normal ones and between 25 and
// 40 for stage 5; a place behind the camera counts as too near also.
TEST_F(DangoModes, TooNearTheCameraItGoesAfterItsFirstSecondWithoutAFreeSlot) {
  struct Case {
    const char* name;
    int variety;
    float z;
    bool goes;
  };
  const Case cases[] = {{"70 in front", 0, -70, true},
                        {"90 in front", 0, -90, false},
                        {"behind", 3, 10, true},
                        {"stage 5 at 40", T::VARIETY_STAGE5, -40, false},
                        {"stage 5 at 25", T::VARIETY_STAGE5, -25, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T::s_fGatherVelocity = T::s_fGatherVelocityE = 0;
    T* d = at(c.variety, {-400, -18, c.z}, T::AIMODE_GATHER);
    T::s_iAttackNum = 6;  // no slot free
    const int frames = framesUntil(d, T::AIMODE_PROVOKE, 90);
    if (c.goes) {
      EXPECT_EQ(frames, 62);  // past 1 s of the mode, which began in the first frame
      // It takes a slot although 6 are in use, so the count may rise above the limit that holds
      // for the ordinary way in.
      EXPECT_EQ(T::s_iAttackNum, 7);
    } else {
      EXPECT_EQ(frames, -1);
    }
    d->setTerminate(true);
    frame();
    T::s_iAttackNum = 0;
  }
}

TEST_F(DangoModes, ABallRammingACrawlerSetsItOff) {
  struct Case {
    const char* name;
    bool pusherIsBall;
    bool byMass;
    float push;  // a frame's push
    bool goes;
    int setPieces;
  };
  // The push is a distance per frame: 2.0 is 120 units a second and sets the crawler off, 1.5 is
  // 90 and does not. The pusher must be a ball. A push on one of the masses works like one on the
  // body, but without the set piece.
  const Case cases[] = {{"ball, body, fast", true, false, 2.0f, true, 1},
                        {"ball, body, slow", true, false, 1.5f, false, 0},
                        {"crawler, body, fast", false, false, 2.0f, false, 0},
                        {"ball, mass, fast", true, true, 2.0f, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T::s_fGatherVelocity = 0;
    T* crawler = at(0, {-400, -18, -300}, T::AIMODE_GATHER);
    T* pusher = at(0, {-300, -18, -300}, 3);
    if (c.pusherIsBall) curl(pusher);
    // Curling the pusher runs many frames in which the crawler may have left its mode, so the mode
    // is requested again and given two frames to settle.
    crawler->m_iAIMode = T::AIMODE_GATHER;
    frame();
    frame();
    ASSERT_EQ(crawler->m_iAIModeNow, T::AIMODE_GATHER);
    VrbObjModulePhysicsCore& pushed = c.byMass ? *crawler->m_Msd.m_pMass[2] : crawler->m_Core;
    // These fields take the place of a real collision: the flag, the partner's task handle, the
    // push and its position, as the next frame will find them.
    pushed.m_bSqueezed = true;
    pushed.m_iSqueezeTaskID = pusher->taskHandle();
    pushed.m_vSqueeze = {c.push, 0, 0};
    pushed.m_vSqueezePos = {-350, -18, -300};
    console.clear();
    frame();
    EXPECT_EQ(crawler->m_iAIMode == T::AIMODE_PROVOKE || crawler->m_iAIModeNow == T::AIMODE_PROVOKE, c.goes);
    EXPECT_EQ(said("mn_hit_eachisopoda01.fnr"), c.setPieces);
    crawler->setTerminate(true);
    pusher->setTerminate(true);
    frame();
  }
}

TEST_F(DangoModes, TheApproachJumpsToItsGoalAtHalfTheHorizontalSpeed) {
  for (const int variety : {0, int{T::VARIETY_WHITE}}) {
    SCOPED_TRACE(variety);
    T* d = at(variety, {0, -18, -200}, T::AIMODE_TOATTACK);
    _sRandom::initRandMT(17);
    const float r = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(17);
    // A bare physics core with the same place and gravity computes the full jump to the goal, with
    // a height of 10. The dango must show half of that core's horizontal speed, so the expectation
    // follows the trajectory code instead of copying its numbers.
    VrbObjModulePhysicsCore model;
    model.m_matWorld = d->m_Core.m_matWorld;
    model.m_vGravity.y = variety == 2 ? -200 : -160;
    model.setTrajectoryJump(V{4 * r - 2, 0, -80} - pos(d), 10);
    vrbRequestLog_clear();
    frame();
    EXPECT_TRUE(d->m_bAttackSlot);
    EXPECT_EQ(requests(T::kSoundJump), 1);
    EXPECT_EQ(d->m_Core.m_vGravity.y, model.m_vGravity.y);
    EXPECT_EQ(d->m_Msd.m_pMass[3]->m_vGravity.y, model.m_vGravity.y);
    // One step of the body has run since.
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, model.m_vVelocity.x / 2, 0.05f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, model.m_vVelocity.z / 2, 0.05f);
    if (variety == 2) {
      EXPECT_NEAR(d->m_Core.m_vVelocity.y, 0.0f, 0.1f);  // rolls off: only a step of gravity, bounced
    } else {
      EXPECT_GT(d->m_Core.m_vVelocity.y, 10.0f);
    }
    d->setTerminate(true);
    frame();
  }
}

// A ball in the approach, far in front of the camera and in view, its
// procedure called directly with nothing touched.
class DangoApproach : public DangoModes {
 protected:
  T* ball(int variety, const V& p = {0, -18, -300}) {
    T* d = at(variety, p, 3);
    curl(d);
    // Both the requested mode and the mode in force are set, and the change flag is cleared, so
    // the procedure runs as in the middle of the approach. With the flag set it would also do the
    // work of the first frame, the jump.
    d->m_iAIMode = d->m_iAIModeNow = T::AIMODE_TOATTACK;
    d->m_bAIModeJustChange = false;
    d->m_Core.m_bLand = d->m_Core.m_bHitV = d->m_Core.m_bHitS = false;
    d->m_mtxTarget = M::unit;
    vrbAiSetPos(d->m_mtxTarget, {0, 40, -80});  // high above: no low push
    return d;
  }
};

// A speed of 300 is above every cap in the table, so the length left after one call is the cap
// itself. A white ball may fly at 150 shortly after being knocked back; at 0.2 s that still holds,
// at 0.4 s it is back to 70.
TEST_F(DangoApproach, SpeedCapsByVariety) {
  struct Case {
    const char* name;
    int variety;
    int previous;
    float time;
    float cap;
  };
  const Case cases[] = {{"0", 0, 3, 1, 60},
                        {"1", 1, 3, 1, 40},
                        {"3", 3, 3, 1, 60},
                        {"white", T::VARIETY_WHITE, 3, 1, 70},
                        {"stage 5", T::VARIETY_STAGE5, 3, 1, 70},
                        {"white just knocked back", T::VARIETY_WHITE, T::AIMODE_KNOCKBACK, 0.2f, 150},
                        {"white knocked back a while ago", T::VARIETY_WHITE, T::AIMODE_KNOCKBACK, 0.4f, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = ball(c.variety);
    d->m_iAIModePrev = c.previous;
    d->m_fAIModeTime = c.time;
    d->m_Core.m_vVelocity = {300, 0, 0};
    d->procAiModeTOAttack();
    EXPECT_NEAR(getVecLength(d->m_Core.m_vVelocity), c.cap, 1e-3f);
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoApproach, StrikesWithinTwentyFiveOnceBackFromAStrikeAfterHalfASecondAndGivesUpWhenSlowAndFar) {
  struct Case {
    const char* name;
    float z;
    int previous;
    float time;
    float speed;
    int mode;
  };
  // The camera is at the origin, so z is the distance: 20 is within reach, 300 is not. After a
  // strike the ball must wait half a second, or it would strike again from the same spot. To give
  // up it needs all three conditions: more than 5 s, slow and far.
  const Case cases[] = {{"far", -300, 3, 1, 0, T::AIMODE_TOATTACK},
                        {"within reach", -20, 3, 0.1f, 0, T::AIMODE_ATTACK},
                        {"back from a strike, early", -20, T::AIMODE_ATTACK, 0.4f, 0, T::AIMODE_TOATTACK},
                        {"back from a strike, later", -20, T::AIMODE_ATTACK, 0.6f, 0, T::AIMODE_ATTACK},
                        {"slow and far after 5 s", -300, 3, 5.1f, 10, T::AIMODE_GATHER},
                        {"slow and far before 5 s", -300, 3, 4.9f, 10, T::AIMODE_TOATTACK},
                        {"fast and far after 5 s", -300, 3, 5.1f, 55, T::AIMODE_TOATTACK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = ball(0, {0, 0, c.z});
    d->m_iAIModePrev = c.previous;
    d->m_fAIModeTime = c.time;
    d->m_Core.m_vVelocity = {0, 0, -c.speed};
    d->procAiModeTOAttack();
    EXPECT_EQ(d->m_iAIMode, c.mode);
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoApproach, SetPiecesOfRammingBallsAtMostEveryTwentyFrames) {
  T* d = ball(0);
  frame();
  console.clear();
  for (int i = 0; i < 41; ++i) {
    // The contact is written again before each frame so that it is present throughout. With at
    // least 20 frames between set pieces, 41 frames have room for three: in the first, the 21st
    // and the 41st.
    d->m_Core.m_bHitS = true;
    d->m_Core.m_vSqueeze = {6, 0, 0};  // 360 a second
    d->m_Core.m_vSqueezePos = pos(d);
    frame();
  }
  EXPECT_EQ(said("mn_hit_eachisopoda01.fnr"), 3);
}

TEST_F(DangoModes, TheStrikeClingsHitsOnceThenFlingsItBackTumbling) {
  T* d = at(0, {0, 0, -20}, 3);
  curl(d);
  vrbRequestLog_clear();
  d->m_iAIMode = T::AIMODE_TOATTACK;
  // The first frame puts the approach in force and the second requests the strike, which therefore
  // begins in the third.
  ASSERT_EQ(framesUntil(d, T::AIMODE_ATTACK, 3), 2);
  frame();  // the strike
  ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_ATTACK);
  EXPECT_TRUE(d->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(requests(T::kSoundStrike), 1);
  // The greater mass and the smaller separation radius belong to the strike alone; the end of the
  // test checks that both are taken back.
  EXPECT_EQ(d->m_Core.m_fMass, 10.0f);
  EXPECT_EQ(d->m_Core.m_fSqueezeR, 6.0f);
  // Moved along its own z axis, which the spinning ball has turned away.
  EXPECT_LT(vrbAiCameraSpace(d->m_Core.m_matWorld).m[2][3], -20.0f);
  // During the strike the target matrix holds the place in camera space, so it is turned back into
  // world space to compare with the body. That is how the ball clings to the view.
  const V stuck = vrbAiPos(vrbAiWorldFromCamera(d->m_mtxTarget));
  const M tumble = d->m_Core.m_matRot;
  for (int i = 0; i < 12; ++i) {  // 0.2 s
    frame();
    ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_ATTACK);
    EXPECT_NEAR(getVecLength(pos(d) - stuck), 0, 0.1f) << i;
  }
  frame();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_TOATTACK);
  // The fling goes up and away from the camera, which looks down -z. It comes in the 13th frame
  // after the hit, once 0.2 s have passed, and makes no second strike sound.
  EXPECT_GT(d->m_Core.m_vVelocity.y, 50.0f);
  EXPECT_LT(d->m_Core.m_vVelocity.z, -150.0f);
  EXPECT_NE(d->m_Core.m_matRot.m[0][1], tumble.m[0][1]);
  EXPECT_EQ(requests(T::kSoundStrike), 1);
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_TOATTACK);
  EXPECT_EQ(d->m_Core.m_fMass, 0.1f);  // the mode change resets them
  EXPECT_EQ(d->m_Core.m_fSqueezeR, 13.0f);
}

TEST_F(DangoModes, AStrikeBeginningOutOfViewHurtsNobody) {
  // 40 to the side at a depth of 20 is about 63 degrees off the view axis. The strike is given up
  // in its first frame and the ball goes back to the approach.
  T* d = at(0, {40, 0, -20}, 3);
  curl(d);
  d->m_iAIMode = T::AIMODE_ATTACK;
  frame();
  EXPECT_FALSE(d->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_TOATTACK);
  EXPECT_EQ(requests(T::kSoundStrike), 0);
}

TEST_F(DangoModes, DamageReactionsByVarietyStageAndBallState) {
  struct Case {
    const char* name;
    int variety;
    bool ball;
    int mode;
    bool pastThreshold;
    V velocity;  // before
    V expect;
    int modeAfter;
  };
  // The shot hits one unit to the right of the body: dir = (1, 0, 0), and
  // the shot's side is the right one (s = -S).
  const Case cases[] = {
      {"normal ball past the threshold", 0, true, 6, true, {0, 0, 0}, {-200, 30, 0}, 6},
      {"stage-5 ball past the threshold", 4, true, 6, true, {0, 7, 0}, {-200, 7, -10}, 6},
      {"gathering crawler past the threshold", 0, false, 4, true, {5, 0, 5}, {0, 0, 0}, 6},
      {"variety 0 below", 0, false, 6, false, {0, 0, 0}, {-90, -90, -125}, 6},
      {"variety 1 below", 1, false, 6, false, {0, 0, 0}, {-90, -90, -90}, 6},
      {"white coming on fast", 2, false, 6, false, {0, 0, 30}, {0, 0, 5}, 6},
      {"white coming on slowly", 2, false, 6, false, {0, 0, 10}, {0, 0, 10}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = at(c.variety, {0, -18, -200}, 3);
    if (c.ball) curl(d);
    frame();
    // The reaction is called directly with no frame in between, so the mode in force has to be
    // written along with the requested one, and the velocity only after the last frame, which
    // would have changed it.
    d->m_iAIMode = d->m_iAIModeNow = c.mode;
    d->m_Core.m_vVelocity = c.velocity;
    d->m_Collision.m_HitResult.pos = pos(d) + V{1, 0, 0};
    d->m_Modules.m_LifeModule.m_bStageChanged = c.pastThreshold;
    d->beginDamageFunc();
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, c.expect.x, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.y, c.expect.y, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, c.expect.z, 1e-3f);
    EXPECT_EQ(d->m_iAIMode, c.modeAfter);
    // The reaction uses up the threshold flag, so one crossing is answered once.
    EXPECT_FALSE(d->m_Modules.m_LifeModule.m_bStageChanged);
    EXPECT_EQ(d->m_Core.m_fCollisionStartLength, 10.0f);
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoModes, AWhiteBallKnockedBackRestartsItsClockAndCountsAsKnockedBack) {
  T* d = at(T::VARIETY_WHITE, {0, -18, -200}, 3);
  curl(d);
  d->m_fAIModeTime = 2;
  d->m_Core.m_vVelocity = V::zero;
  d->m_Collision.m_HitResult.pos = pos(d) + V{-1, 0, 0};  // from the left: s = +100
  d->m_Modules.m_LifeModule.m_bStageChanged = true;
  d->beginDamageFunc();
  EXPECT_EQ(d->m_fAIModeTime, 0.0f);
  // The knock-back is entered as the previous mode while the clock starts at 0. The approach reads
  // these two together, which is what gives a white ball its higher speed cap just afterwards.
  EXPECT_EQ(d->m_iAIModePrev, T::AIMODE_KNOCKBACK);
  EXPECT_NEAR(d->m_Core.m_vVelocity.x, 100, 1.0f);
  EXPECT_EQ(d->m_Core.m_vVelocity.y, 50.0f);
  EXPECT_NEAR(d->m_Core.m_vVelocity.z, -10, 1.0f);
}

TEST_F(DangoModes, NoReactionWhileRollingUp) {
  T* d = at(0, {0, -18, -200}, 3);
  frame();
  d->gimicMarumari(true);
  ASSERT_TRUE(d->isNoDamageMode());
  d->m_Core.m_vVelocity = {1, 2, 3};
  d->m_Modules.m_LifeModule.m_bStageChanged = true;
  d->beginDamageFunc();
  EXPECT_EQ(d->m_Core.m_vVelocity, (V{1, 2, 3}));
  // The flag has to stay set, because a reaction suppressed during the rolling up must not use up
  // the threshold.
  EXPECT_TRUE(d->m_Modules.m_LifeModule.m_bStageChanged);
  EXPECT_EQ(d->m_Core.m_fCollisionStartLength, 1.0f);
}

TEST_F(DangoModes, DeathBurstsIntoEightSegmentsAndPlaysItsLayoutUntilTheTaskEnds) {
  // A death in the life module's step (a shot pending at the frame) and one
  // dealt between two frames (a direct kill) both run the death mode twice:
  // the task ends the frame after the death.
  struct Case {
    const char* name;
    int variety;
    const char* parts;
    int lookAt;
    bool between;
  };
  const Case cases[] = {{"shot", 0, "ny_dango_parts.efo", 0, false},
                        {"shot, white", T::VARIETY_WHITE, "ny_whitedango_parts.efo", 1, false},
                        {"killed between frames", 0, "ny_dango_parts.efo", 0, true},
                        {"killed between frames, white", T::VARIETY_WHITE, "ny_whitedango_parts.efo", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = at(c.variety, {0, -18, -200}, 3);
    frame();
    // The task deletes itself within the next frames, so the handle is kept and looked up instead
    // of the pointer. After the second frame d must not be used any more.
    const vud::ULong handle = d->_acpTask<T>::ulHandle;
    const int targets = TObjLookAtTarget::s_iCountTotal;
    g_standInLog.clear();
    console.clear();
    VRBEnemyLifeModule& life = d->m_Modules.m_LifeModule;
    if (c.between) {
      life.m_fLife = 0;
      d->beginDeath();
    } else {
      // Damage of one more than the remaining life is certain to kill in the life module's step;
      // the other way sets the life to 0 and calls the death directly.
      life.m_fDamage = life.m_fLife + 1;
    }
    frame();
    ASSERT_NE(ov::_sIdManager::get(handle), nullptr);
    EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_DEATH);
    frame();
    EXPECT_EQ(ov::_sIdManager::get(handle), nullptr);
    // The mode runs in two frames but bursts in only one of them: 8 segments, not 16. The layout
    // is asked for in both, hence the 2 below. The white dango also leaves one look-at target
    // behind.
    EXPECT_EQ(logged("TObjSphere(" + std::string(c.parts)), 8);  // once
    EXPECT_EQ(logged("TObjSphere::setLife(ny_hit_dragonfly01.fnr, -1, 20)"), 8);
    EXPECT_EQ(TObjLookAtTarget::s_iCountTotal - targets, c.lookAt);
    EXPECT_EQ(said("ny_dead_isopoda01.fnr"), 2);  // every frame of the mode
  }
}

// The model lacks its last spine node, so 7 of the 8 segments appear and the missing one is named
// once on the console. The burst goes on past the gap instead of stopping there.
TEST_F(DangoModes, ASegmentWhoseNodeTheModelLacksIsSkippedWithOneLine) {
  T::s_eVarietyCreate = 0;
  T* d = new T("su_dango_short.efo", M::unit, nullptr, T::kRootBone);
  d->m_iAIMode = 3;
  frame();
  g_standInLog.clear();
  console.clear();
  d->m_iAIMode = T::AIMODE_DEATH;
  frame();
  EXPECT_EQ(logged("TObjSphere(ny_dango_parts.efo"), 7);
  EXPECT_EQ(said("i_spine_1"), 1);
}

TEST_F(DangoApproach, ContactPushesByVarietyModeTimeDepthAndPlayers) {
  struct Case {
    const char* name;
    int variety;
    int previous;
    float time;
    float z;
    bool both;
    float push;  // toward the camera (+z)
  };
  // Varieties 0 and 4 wait a second before they push, and variety 0 a shorter time with both
  // players in. Variety 1 needs no such wait. A white ball pushes only after a knock-back, more
  // weakly when near, and with both players in 16 becomes 20 and 4 becomes 16.
  const Case cases[] = {{"0 after 1 s", 0, 3, 1.1f, -300, false, 20},
                        {"0 before 1 s", 0, 3, 0.9f, -300, false, 0},
                        {"0 after 0.8 s with both", 0, 3, 0.9f, -300, true, 20},
                        {"0 near", 0, 3, 1.1f, -90, false, 0},
                        {"1 far", 1, 3, 0.1f, -300, false, 20},
                        {"1 at 50", 1, 3, 0.1f, -50, false, 0},
                        {"white not knocked back", 2, 3, 4, -300, true, 0},
                        {"white knocked back", 2, T::AIMODE_KNOCKBACK, 4, -300, false, 16},
                        {"white knocked back, both", 2, T::AIMODE_KNOCKBACK, 4, -300, true, 20},
                        {"white knocked back, near", 2, T::AIMODE_KNOCKBACK, 4, -90, false, 4},
                        {"white knocked back, near, both", 2, T::AIMODE_KNOCKBACK, 4, -90, true, 16},
                        {"stage 5 after 1 s", 4, 3, 1.1f, -300, false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_pPlayer1 = g_pPlayer2 = nullptr;
    if (c.both) bothPlayersIn();
    T* d = ball(c.variety, {0, -18, c.z});
    d->m_iAIModePrev = c.previous;
    d->m_fAIModeTime = c.time;
    // Starting from rest, the z velocity after one call is the push itself. The landing flag
    // supplies the contact without which there is none.
    d->m_Core.m_vVelocity = V::zero;
    d->m_Core.m_bLand = true;
    d->procAiModeTOAttack();
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, c.push, 1e-3f);
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoApproach, OutOfViewItIsSteeredBackTowardTheScreenCentreButNotTheWhite) {
  for (const int variety : {0, int{T::VARIETY_WHITE}}) {
    SCOPED_TRACE(variety);
    T* d = ball(variety, {-600, -18, -300});
    d->m_fAIModeTime = 1;
    d->m_Core.m_vVelocity = V::zero;
    d->procAiModeTOAttack();
    // The point aimed at is the middle of the 1360 x 768 window, taken at the dango's own depth,
    // so the steering of 15 is mostly sideways. A normal ball also gets 4.5 away from the camera;
    // a white one gets neither.
    const V centre = vrbAiUnProjectAtDepth(680, 384, pos(d));
    const V steer = getVecNormalize(centre - pos(d)) * 15;
    const V expect = variety == 2 ? V::zero : steer + V{0, 0, -4.5f};
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, expect.x, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, expect.z, 1e-3f);
    if (variety == 0) {
      EXPECT_GT(expect.x, 10);  // toward the middle of the view
    }
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoModes, TheCrawlSurgesTwiceASecondAndSticksOneRadiusAboveASlope) {
  // At x = 150 the slope is at y = 30, so 32 starts it about one radius above the ground.
  T* d = at(0, {150, 32, -300}, T::AIMODE_GATHER);  // over the slope y = x - 120
  T::s_iAttackNum = 6;  // no slot: it keeps crawling
  for (int i = 0; i < 20; ++i) {
    frame();
    // The crawl puts it one radius above the ground along its own down axis,
    // where it probes (the body's ground test then follows in its step).
    d->m_fAIModeTime = 0.25f;
    d->procAiModeGather();
    V hit;
    // The probe reaches 3 units along the body's own down axis, further than the radius of 2, so
    // it still meets the ground when the dango sits at the right height.
    ASSERT_TRUE(d->m_Core.getCollisionV({0, -3, 0}, 0x100, &hit, nullptr)) << i;
    EXPECT_NEAR(getVecLength(pos(d) - hit), 2.0f, 0.05f) << i;  // the last turn tips the probe a little
    EXPECT_GT(pos(d).x, 100.0f);  // still on the slope
  }
  struct Case {
    float time, speed;
  };
  // The speed follows 50 x |sin(2 pi t)| + 0.1, which peaks twice a second: 50.1 at 0.25 s, 0.1 at
  // 0.5 s and 35.46 at 0.125 s. The remainder of 0.1 keeps the velocity from becoming zero between
  // two surges.
  for (const Case c : {Case{0.25f, 50.1f}, {0.5f, 0.1f}, {0.125f, 50 * std::sqrt(0.5f) + 0.1f}}) {
    SCOPED_TRACE(c.time);
    d->m_fAIModeTime = c.time;
    d->procAiModeGather();
    EXPECT_NEAR(getVecLength(d->m_Core.m_vVelocity), c.speed, 1e-3f);
  }
  T::s_iAttackNum = 0;
}

TEST_F(DangoModes, AfterThirtySecondsOfGatheringItGoesWhenASlotIsFree) {
  T::s_fGatherVelocity = 0;
  T* d = at(0, {-400, -18, -300}, T::AIMODE_GATHER);
  frame();
  frame();
  // A frame adds 1/60 s, so 29.95 becomes about 29.967 and stays below 30, while 29.99 becomes
  // about 30.007 and passes it. The place is far from both the goal and the camera, which leaves
  // time as the only trigger.
  d->m_fAIModeTime = 29.95f;
  frame();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_GATHER);
  d->m_fAIModeTime = 29.99f;
  frame();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_PROVOKE);
  EXPECT_TRUE(d->m_bAttackSlot);
  frame();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_TOATTACK);
}

// The probe follows a dango's entry into its approach: the mode in force,
// its time at 0 in the frame the approach takes effect, and the body.
TEST_F(DangoModes, TheProbeFollowsTheEntryIntoTheApproach) {
  T* d = at(1, {0, 0, -100}, T::AIMODE_ENTRY);
  frame();
  EXPECT_EQ(probe(*d).mode, T::AIMODE_ENTRY);
  int frames = 1;
  while (probe(*d).mode == T::AIMODE_ENTRY && frames < 45) {
    frame();
    ++frames;
  }
  const SpeciesState s = probe(*d);
  EXPECT_EQ(s.mode, T::AIMODE_TOATTACK);
  EXPECT_EQ(frames, 32);
  // The count of 32 agrees with the entry test, and the mode's time is exactly 0 because the probe
  // reads the very frame in which the approach takes effect.
  EXPECT_FLOAT_EQ(s.time("mode"), 0.0f);
  EXPECT_EQ(s.position, pos(d));
  EXPECT_EQ(s.velocity, d->m_Core.m_vVelocity);
  d->setTerminate(true);
  frame();
}

}  // namespace

}  // namespace dango_modes_test
}  // namespace enemytest
