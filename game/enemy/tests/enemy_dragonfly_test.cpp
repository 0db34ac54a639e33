// The dragonfly on its fixture model "ny_snakefeeder.efo" with a still ride
// camera at the origin looking down -z: placement by variety, the refusals,
// the hit sphere, the slot limit, damage, the wing sound and the banking,
// the lost-ground limit, death, the script's escape, and a whole run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/object/ObjSound.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Model.h"
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

namespace enemy_dragonfly_test {
namespace {

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using T = TEnemyDragonfly;
using V = _sVector3d;

int requests(const char* call) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += std::string(e.call) == call ? 1 : 0;
  return n;
}

class Dragonfly : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    EnemyFixture::SetUp();
    ASSERT_TRUE(bank.open());
    rig = std::make_unique<GameCameraRig>();
    rig->pose({0, 0, 0}, {0, 0, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    T::s_eVarietyCreate = 0;
    T::s_vCreateCameraOffsetPos = {40, 30, 5};
    T::s_iAttackNum = 0;
    T::s_fAttackWaitTimer = 0;
    VRBEnemyBase::s_iMaxInAttackNumCurrent = 2;
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    _sRandom::initRandMT(11);
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    ground.reset();
    delete_CollisionManager();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    EnemyFixture::TearDown();  // the tasks go before the camera they read
    rig.reset();
  }
  // A floor at height y under the whole scene.
  void floor(float y) {
    ground = std::make_unique<FixtureGround>(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                                                 .plane(vrbColliTools::kColourGround, y, -900, -900, 900, 900),
                                             "ground");
  }
  T* create() { return dynamic_cast<T*>(gEnemyManager_createEnemy(3, at(0, 0, 0), nullptr)); }
  static V pos(const T* d) { return vrbAiPos(d->m_Core.m_matWorld); }
  static bool alive(vud::ULong handle) { return ov::_sIdManager::get(handle) != nullptr; }

  SpeciesBank bank;
  std::unique_ptr<GameCameraRig> rig;
  std::unique_ptr<FixtureGround> ground;
};

TEST_F(Dragonfly, VarietyZeroStartsInFrontOfTheCameraWithinItsOffsets) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    T* d = create();
    ASSERT_NE(d, nullptr);
    const V p = pos(d);
    EXPECT_GE(p.x, -40.0f);
    EXPECT_LE(p.x, 40.0f);
    EXPECT_GE(p.y, 20.0f);
    EXPECT_LE(p.y, 40.0f);
    EXPECT_GE(-p.z, 200.0f);
    EXPECT_LE(-p.z, 205.0f);
    EXPECT_EQ(d->m_iAIMode, T::AIMODE_FRAMEIN);
    EXPECT_EQ(d->m_iVariety, 0);
  }
}

TEST_F(Dragonfly, ZeroOffsetsAreDrawnAndTheDrawsComeInOrder) {
  T::s_vCreateCameraOffsetPos = {0, 0, 0};
  _sRandom::initRandMT(3);
  float r[10];
  for (float& x : r) x = _sRandom::getRandMT_F32();
  _sRandom::initRandMT(3);
  T* d = create();
  ASSERT_NE(d, nullptr);
  const float X = -120 + 240 * r[0], Y = 50 + 30 * r[1], Z = 50 + 30 * r[2];
  const V p = pos(d);
  EXPECT_NEAR(p.x, -X + 2 * X * r[3], 1e-3f);
  EXPECT_NEAR(p.y, Y - 10 + 20 * r[4], 1e-3f);
  EXPECT_NEAR(p.z, -Z + Z * r[5] - 200, 1e-3f);
  EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.x, -30 + 60 * r[6]);
  EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.y, -10 + 20 * r[7]);
  EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.z, -30 + 60 * r[8]);
  EXPECT_FLOAT_EQ(d->m_Core.m_fRestitution, 0.1f + 0.2f * r[9]);
  EXPECT_EQ(d->m_Core.m_fMass, 0.1f);
  EXPECT_FALSE(d->m_Core.m_bSlopeSlip);
}

TEST_F(Dragonfly, RefusedVarietiesAllocateNothing) {
  struct Case {
    const char* name;
    int variety;
    int after;  // s_eVarietyCreate afterwards
  };
  const Case cases[] = {{"variety 1 without a point", 1, 0}, {"variety 2", 2, 2}, {"variety -3", -3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = gEnemyManager_getEnemyNumAll(-1, -1);
    T::s_eVarietyCreate = c.variety;
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(gEnemyManager_getEnemyNumAll(-1, -1), before);
    EXPECT_EQ(T::s_pLast, nullptr);
    EXPECT_EQ(T::s_eVarietyCreate, c.after);
  }
  T::s_eVarietyCreate = 0;
}

TEST_F(Dragonfly, TheHitSphereIsLargerForVarietyZeroWithAPlayerMissing) {
  acpPlayer one{0}, two{1};
  EXPECT_EQ(create()->m_Collision.m_Data.m_fRadius, 6.0f);  // nobody in the game
  one.status = two.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  g_pPlayer2 = &two;
  EXPECT_EQ(create()->m_Collision.m_Data.m_fRadius, 5.0f);
  g_pPlayer2 = nullptr;
  T* d = create();
  EXPECT_EQ(d->m_Collision.m_Data.m_fRadius, 6.0f);
  EXPECT_EQ(d->m_Collision.m_Data.m_iType, 0x400);
  T::s_eVarietyCreate = 1;
  T* direct = new T(T::kModel, _sMatrix34::unit, nullptr, 5);  // the task manager ends it
  EXPECT_EQ(direct->m_Collision.m_Data.m_fRadius, 5.0f);
  T::s_eVarietyCreate = 0;
}

TEST_F(Dragonfly, TheSlotLimitFollowsTheFrameworksLimitFromTheFirstFrame) {
  T::s_iAttackNumMax = 3;
  create();
  VRBEnemyBase::s_iMaxInAttackNumCurrent = 2;
  frame();
  EXPECT_EQ(T::s_iAttackNumMax, 2);
  VRBEnemyBase::s_iMaxInAttackNumCurrent = 4;
  frame();
  EXPECT_EQ(T::s_iAttackNumMax, 4);
}

TEST_F(Dragonfly, ThreeWaitingWithALimitOfTwoStartOnlyTwoRuns) {
  std::vector<T*> flies = {create(), create(), create()};
  for (T* d : flies) d->m_iAIMode = T::AIMODE_WAIT;
  for (int i = 0; i < 8; ++i) frame();
  int running = 0;
  for (T* d : flies) running += d->m_bAttackSlot ? 1 : 0;
  EXPECT_EQ(running, 2);
  EXPECT_EQ(T::s_iAttackNum, 2);
  int waiting = 0;
  for (T* d : flies) waiting += d->m_iAIModeNow == T::AIMODE_WAIT ? 1 : 0;
  EXPECT_EQ(waiting, 1);
}

TEST_F(Dragonfly, DamageLastsTwoFramesThenTheModeBeforeRunsItsEntryAgain) {
  T* d = create();
  frame();
  frame();
  ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_FRAMEIN);
  d->beginDamageFunc();
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_DAMAGE);
  d->beginDamageFunc();  // a second hit does not restart it
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_DAMAGE);
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_FRAMEIN);
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_FRAMEIN);
  EXPECT_TRUE(d->m_bAIModeJustChange);
}

TEST_F(Dragonfly, AHitInTheVeryFirstUpdateReturnsToModeZero) {
  T* d = create();
  d->m_Modules.m_LifeModule.m_fDamage = 1;
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_DAMAGE);
  EXPECT_EQ(d->m_iAIModePrev, T::AIMODE_NONE);
  frame();
  frame();
  EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_NONE);
}

TEST_F(Dragonfly, TheWingSoundStartsOnlyInToAttackWhileRisingAndEndsAtTheFirstFall) {
  T* d = create();
  d->m_Core.m_vVelocity = {0, 1, 0};
  d->m_iAIMode = T::AIMODE_WAIT;
  d->procGimick();
  EXPECT_EQ(requests("vrbAudio_request3d_keep_add_base"), 0);
  d->m_iAIMode = T::AIMODE_TOATTACK;
  d->procGimick();
  EXPECT_EQ(requests("vrbAudio_request3d_keep_add_base"), 1);
  EXPECT_TRUE(d->m_WingSound.held());  // an id of 0 is kept like a live one
  d->m_iAIMode = T::AIMODE_WAIT;
  d->procGimick();
  EXPECT_EQ(requests("vrbAudio_request3d_keep_add_base"), 1);
  EXPECT_TRUE(d->m_WingSound.held());
  d->m_Core.m_vVelocity = {0, -1, 0};
  d->m_Core.m_matWorldPrev = d->m_Core.m_matWorld;
  d->m_Core.m_matWorldPrev.m[1][3] += 1;
  d->procGimick();
  EXPECT_FALSE(d->m_bRising);
  EXPECT_FALSE(d->m_WingSound.held());
}

TEST_F(Dragonfly, AnUprightDragonflyNotMovingSidewaysRollsByMinusTwoTenths) {
  T* d = create();
  d->m_Core.m_matWorld = _sMatrix34::unit;
  d->m_Core.m_matWorldPrev = _sMatrix34::unit;
  d->m_Core.m_vAngVelocity = V::zero;
  d->procGimick();
  d->procGimick();
  EXPECT_FLOAT_EQ(d->m_Core.m_vAngVelocity.z, -0.4f);
}

TEST_F(Dragonfly, CameraTargetsExactlyWhileTheStaticVarietyIsOne) {
  auto* camera = new VRBAutoCamera;  // a task of the fixture's manager
  g_pAutoCamera = camera;
  T* d = create();
  struct Case {
    int mode, cls;
  };
  for (const Case c : {Case{0, 2}, {1, 2}, {2, 0}, {3, 0}, {6, 3}, {7, 1}, {9, 1}, {12, 0}}) {
    SCOPED_TRACE(c.mode);
    camera->m_iTargetNum = 0;
    d->m_iAIMode = c.mode;
    T::s_eVarietyCreate = 0;
    d->ebProcessPostFunc();
    EXPECT_EQ(camera->m_iTargetNum, 0);
    T::s_eVarietyCreate = 1;
    d->ebProcessPostFunc();
    ASSERT_EQ(camera->m_iTargetNum, 1);
    EXPECT_EQ(camera->m_target[0].cls, c.cls);
    EXPECT_EQ(camera->m_target[0].weight, d->m_Core.m_fCollisionR);
  }
  T::s_eVarietyCreate = 0;
}

TEST_F(Dragonfly, TheWaitClockStartsBetweenMinusTwoTenthsAndOnePointEight) {
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    _sRandom::initRandMT(static_cast<u32>(seed));
    T* d = create();
    d->m_iAIMode = T::AIMODE_WAIT;
    T::s_iAttackNumMax = 0;  // no run: the wait is what is watched
    frame();
    ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_WAIT);
    EXPECT_GE(d->m_fAIModeTime, -0.2f);
    EXPECT_LT(d->m_fAIModeTime, 1.8f);
    // A start below 0.8 hovers (state 0), one of 0.8 or more flies (1).
    EXPECT_EQ(d->m_iWaitState, d->m_fAIModeTime < 0.8f ? 0 : 1);
  }
}

TEST_F(Dragonfly, AFlyingDragonflyIsReAimedOnlyBeyondFortyOfItsGoal) {
  T* d = create();
  d->m_iAIMode = d->m_iAIModeNow = T::AIMODE_WAIT;
  d->m_bAIModeJustChange = false;
  d->m_mtxTarget = _sMatrix34::unit;
  vrbAiSetPos(d->m_mtxTarget, {0, 0, -100});
  d->m_iWaitState = 1;
  d->m_fAIModeTime = 1.0f;
  d->m_Core.m_matWorld = _sMatrix34::unit;
  vrbAiSetPos(d->m_Core.m_matWorld, {30, 0, -100});  // 30 from the goal
  d->m_Core.m_vVelocity = {1, 2, 3};
  d->procAiModeWait();
  EXPECT_EQ(d->m_Core.m_vVelocity.x, 1.0f);
  EXPECT_EQ(d->m_Core.m_vVelocity.z, 3.0f);
  vrbAiSetPos(d->m_Core.m_matWorld, {41, 0, -100});
  d->procAiModeWait();
  EXPECT_NEAR(d->m_Core.m_vVelocity.x, -50.0f, 1e-3f);
  // More than 10 behind the camera asks for the end.
  EXPECT_FALSE(d->getTerminate());
  vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, 11});
  d->procAiModeWait();
  EXPECT_TRUE(d->getTerminate());
}

// A goal exactly where the dragonfly is gives no direction; the unit
// vector of zero is straight up, so it climbs at its full speed instead of
// taking a velocity of NaN.
TEST_F(Dragonfly, FrameInAndEscapeAtTheirOwnGoalFlyStraightUp) {
  struct Case {
    const char* name;
    int mode;
    void (T::*step)();
  };
  for (const Case c : {Case{"frame-in", T::AIMODE_FRAMEIN, &T::procAiModeFrameIn},
                       Case{"escape", T::AIMODE_ESCAPE, &T::procAiModeEscape}}) {
    SCOPED_TRACE(c.name);
    T* d = create();
    d->m_iAIMode = d->m_iAIModeNow = c.mode;
    d->m_bAIModeJustChange = false;
    d->m_Core.m_matWorld = at(10, 5, -120);
    d->m_mtxTarget = d->m_Core.m_matWorld;  // the camera stands at the origin unturned
    d->m_Core.m_vVelocity = {7, -8, 9};
    (d->*c.step)();
    // No ride vehicle, so no drift.
    EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.y, 128.0f);
    EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.z, 0.0f);
    d->setTerminate(true);
    frame();
  }
}

TEST_F(Dragonfly, VarietyOneAttacksOnlyAfterMoreThanFourTenthsInViewWithoutABreak) {
  T* d = create();
  d->m_iVariety = 1;
  d->m_iAIMode = T::AIMODE_WAIT;
  T::s_iAttackNumMax = 5;
  const auto still = [&](float z) {
    d->m_Core.m_matWorld = _sMatrix34::unit;
    vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, z});
    d->m_Core.m_vVelocity = V::zero;
    d->m_iNoContactFrames = 0;
  };
  int frames = 0;
  for (; frames < 20; ++frames) {
    still(-100);
    frame();
  }
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_WAIT);
  still(100);  // behind the camera for one frame
  frame();
  EXPECT_EQ(d->m_fAIModeSubTime, 0.0f);
  int inView = 0;
  while (d->m_iAIMode == T::AIMODE_WAIT && inView < 60) {
    still(-100);
    frame();
    ++inView;
  }
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_TOATTACK);
  // The first frame back counts one sixtieth; the float sum of 24 of them
  // (0.400000125) is the first above 0.4.
  EXPECT_EQ(inView, 24);
}

TEST_F(Dragonfly, TheStrikePoseStaysFixedOnTheScreenWhileTheCameraMoves) {
  T* d = create();
  d->m_Core.m_matWorld = _sMatrix34::unit;
  vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, -12});
  d->m_Core.m_vVelocity = V::zero;
  d->m_iAIMode = T::AIMODE_ATTACK;
  frame();
  ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_ATTACK);
  ASSERT_EQ(d->m_iAIMode, T::AIMODE_ATTACK);
  const _sMatrix34 pose = d->m_mtxTarget;
  rig->pose({3, 1, 0}, {3, 1, -50});
  frame();
  const _sMatrix34 seen = vrbAiCameraSpace(d->m_Core.m_matWorld);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(seen.m[i][j], pose.m[i][j], 1e-4f) << i << " " << j;
  }
}

TEST_F(Dragonfly, TheSpeedBandsTheBuzzAndTheGiveUp) {
  T* d = create();
  d->m_iAIMode = d->m_iAIModeNow = T::AIMODE_TOATTACK;
  d->m_bAIModeJustChange = false;
  d->m_mtxTarget = _sMatrix34::unit;
  vrbAiSetPos(d->m_mtxTarget, {0, 0, -10});
  const auto at = [&](float x, float z, V velocity) {
    d->m_Core.m_matWorld = _sMatrix34::unit;
    vrbAiSetPos(d->m_Core.m_matWorld, {x, 0, z});
    d->m_mtxAttachView = _sMatrix34::unit;  // no camera attach step yet
    d->m_Core.m_vVelocity = velocity;
    d->m_Core.m_vAccelWorld = V::zero;
  };
  // The middle band (25 from the aim point): speed 5 through the blend.
  at(0, -35, {0, 0, 100});
  d->procAiModeTOAttack();
  EXPECT_FLOAT_EQ(d->m_Core.m_vVelocity.z, 0.9f * 100 + 0.1f * 5);
  // The near band off screen (behind the camera): pushed away from it.
  at(0, 2, V::zero);
  d->procAiModeTOAttack();
  EXPECT_GT(d->m_Core.m_vVelocity.z, 50.0f);

  // The buzz: within 30, no launch, at most once a second.
  const int sounds = TObjKindCount<TObjSound>::s_iCountTotal;
  at(0, -35, V::zero);
  d->m_fAIModeSubTime = 1.0f;
  d->procAiModeTOAttack();
  EXPECT_EQ(TObjKindCount<TObjSound>::s_iCountTotal, sounds + 1);
  EXPECT_EQ(d->m_fAIModeSubTime, 0.0f);
  d->m_fAIModeSubTime = 0.9f;
  d->procAiModeTOAttack();
  EXPECT_EQ(TObjKindCount<TObjSound>::s_iCountTotal, sounds + 1);
  at(0, -45, V::zero);  // 35 away: the dash
  d->m_fAIModeSubTime = 1.0f;
  d->procAiModeTOAttack();
  EXPECT_EQ(TObjKindCount<TObjSound>::s_iCountTotal, sounds + 1);
  at(0, -35, V::zero);  // the launch playing
  d->m_Modules.m_SOModule.requestSequence(T::Sequence_ATTACK01, -1);
  d->procAiModeTOAttack();
  EXPECT_EQ(TObjKindCount<TObjSound>::s_iCountTotal, sounds + 1);

  // After 20 s the run gives up.
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_TOATTACK);
  d->m_fAIModeTime = 20.01f;
  d->procAiModeTOAttack();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_ESCAPE);
}

// Each band through its whole step from a still camera at the origin: the
// off-screen reaction (pushed away from the camera, drawn toward the world
// point at the centre of the view at the body's depth), then the 0.9 / 0.1
// blend toward the band's speed along the way to the aim point 10 in front
// of the camera (its height dropped far above any ground).
TEST_F(Dragonfly, EachBandReactsOffScreenThenBlendsTowardItsSpeed) {
  T* d = create();
  d->m_iAIMode = d->m_iAIModeNow = T::AIMODE_TOATTACK;
  d->m_bAIModeJustChange = false;
  d->m_fAIModeSubTime = 0;  // no buzz
  d->m_mtxTarget = _sMatrix34::unit;
  vrbAiSetPos(d->m_mtxTarget, {0, 0, -10});
  const auto unit = [](const V& v) { return v * (1.0f / length(v)); };
  struct Row {
    const char* band;
    V at;
    float speed;
    bool push, recover;  // the off-screen reaction
    V toAim;             // the blend's direction
    int mode;            // the mode after the step
  };
  const Row rows[] = {
      {"near, behind the camera: pushed and recovered", {0, 5, 5}, 60, true, true, {0, 0, -1}, T::AIMODE_TOATTACK},
      {"near, in view at depth -10: handed over", {4, 0, -10}, 60, false, false, {-1, 0, 0}, T::AIMODE_ATTACK},
      {"middle, off screen: recovered", {25, 0, -10}, 5, false, true, {-1, 0, 0}, T::AIMODE_TOATTACK},
      {"middle, in view", {0, 0, -35}, 5, false, false, {0, 0, 1}, T::AIMODE_TOATTACK},
      {"far, off screen: recovered", {60, 0, -10}, 30, false, true, {-1, 0, 0}, T::AIMODE_TOATTACK},
      {"start, off screen: no reaction", {150, 0, -10}, 100, false, false, {-1, 0, 0}, T::AIMODE_TOATTACK},
  };
  const V before{3, -2, 1};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.band);
    d->m_iAIMode = T::AIMODE_TOATTACK;
    d->m_Core.m_matWorld = _sMatrix34::unit;
    vrbAiSetPos(d->m_Core.m_matWorld, r.at);
    d->m_mtxAttachView = _sMatrix34::unit;
    d->m_Core.m_vVelocity = before;
    const V centre =
        vrbAiUnProjectAtDepth(VRBEnemyBase::getDrawSizeX() / 2, VRBEnemyBase::getDrawSizeY() / 2, r.at);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    d->procAiModeTOAttack();
    V want = before;
    if (r.push) want = want + unit(r.at) * 120.0f;  // away from the camera
    if (r.recover) want = want + unit(centre - r.at) * 30.0f;
    want = want * 0.9f + r.toAim * (0.1f * r.speed);
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, want.x, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.y, want.y, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, want.z, 1e-3f);
    EXPECT_EQ(d->m_iAIMode, r.mode);
  }

  // The middle band's speed is reached over frames, a tenth of the way each.
  d->m_iAIMode = T::AIMODE_TOATTACK;
  V v{0, 0, 100};
  int frames = 0;
  for (; frames < 100 && v.z > 5.2f; ++frames) {
    d->m_Core.m_matWorld = _sMatrix34::unit;
    vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, -35});
    d->m_mtxAttachView = _sMatrix34::unit;
    d->m_Core.m_vVelocity = v;
    d->procAiModeTOAttack();
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, 0.9f * v.z + 0.5f, 1e-3f);
    v = d->m_Core.m_vVelocity;
  }
  EXPECT_GT(frames, 20) << "95 above it shrinks by a tenth a frame";
  EXPECT_LT(frames, 60);
  EXPECT_GT(v.z, 5.0f) << "approached, never passed";
}

TEST_F(Dragonfly, AnAttackWhileAnotherEnemyStrikesOrOutOfViewTurnsToEscape) {
  T* d = create();
  d->m_Core.m_matWorld = _sMatrix34::unit;
  vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, -12});
  d->m_iAIMode = d->m_iAIModeNow = T::AIMODE_ATTACK;
  d->m_bAIModeJustChange = true;
  ++VRBEnemyAttackModule::s_iInAttackNum;  // another enemy strikes
  d->procAiModeAttack();
  --VRBEnemyAttackModule::s_iInAttackNum;
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_ESCAPE);
  d->m_iAIMode = T::AIMODE_ATTACK;
  vrbAiSetPos(d->m_Core.m_matWorld, {0, 0, 30});  // behind the camera
  d->procAiModeAttack();
  EXPECT_EQ(d->m_iAIMode, T::AIMODE_ESCAPE);
  EXPECT_FALSE(d->m_Modules.m_AttackModule.m_bAttack);
}

TEST_F(Dragonfly, ItsBodyLeavesTheSeparationTerminalWithIt) {
  T* d = create();
  ASSERT_NE(TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal, nullptr);
  const int cells = TVrbObjModulePhysicsCoreTerminal::s_iCount;
  create();
  EXPECT_EQ(TVrbObjModulePhysicsCoreTerminal::s_iCount, cells + 1);
  static_cast<_acpTask<T>*>(d)->terminate();
  EXPECT_EQ(TVrbObjModulePhysicsCoreTerminal::s_iCount, cells);
  frame();  // the terminal's frame pairs what is left
}

TEST_F(Dragonfly, SixtyOneFramesWithoutContactEndIt) {
  T* d = create();
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_FALSE(d->m_Modules.m_LifeModule.m_bTerminate);
  EXPECT_EQ(d->m_iNoContactFrames, 60);
  frame();
  EXPECT_TRUE(d->m_Modules.m_LifeModule.m_bTerminate);
}

TEST_F(Dragonfly, DeathFallsSpinsFadesAndEndsSixtyFramesLater) {
  T* d = create();
  frame();
  const vud::ULong handle = d->_acpTask<T>::ulHandle;
  d->m_Modules.m_LifeModule.m_fDamage = 100;
  frame();
  ASSERT_EQ(d->m_iAIModeNow, T::AIMODE_DEATH);
  EXPECT_EQ(d->m_Core.m_vGravity.y, -294.0f);
  EXPECT_EQ(d->m_Core.m_fCollisionR, 3.0f);
  int after = 0;
  while (alive(handle) && after < 200) {
    d->m_iNoContactFrames = 0;  // no ground here: the death is what is watched
    frame();
    ++after;
    if (after == 30 && alive(handle)) {
      const ov::_sTree* tree = d->m_Modules.m_SOModule.getTree(0);
      ASSERT_NE(tree, nullptr);
      // 1 - 30/60 in the alpha byte of every model of the tree.
      for (const auto& [index, node] : tree->mapModelNode) {
        EXPECT_NEAR(node->getModel()->getTransparency(), 0.5f, 0.01f);
      }
    }
  }
  // The life module's count of 60 starts in the frame after death and ends
  // the task once it has reached 60.
  EXPECT_EQ(after, 61);
}

TEST_F(Dragonfly, TheScriptSendsEveryLivingDragonflyButTheDyingIntoEscape) {
  std::vector<T*> flies = {create(), create(), create()};
  flies[1]->m_iAIMode = T::AIMODE_DEATH;
  flies[2]->m_iGroup = 4;
  T::sSetAllAIMODE(3);
  EXPECT_EQ(flies[0]->m_iAIMode, T::AIMODE_ESCAPE);
  EXPECT_EQ(flies[1]->m_iAIMode, T::AIMODE_DEATH);
  EXPECT_EQ(flies[2]->m_iAIMode, T::AIMODE_ESCAPE);
}

TEST_F(Dragonfly, AVarietyZeroRunStrikesOnceAndEnds) {
  acpPlayer one{0};
  one.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  T* d = create();
  const vud::ULong handle = d->_acpTask<T>::ulHandle;
  std::vector<int> modes;
  int hitFrame = -1;
  float hitAnimFrame = -1;
  for (int f = 0; f < 60 * 40 && alive(handle); ++f) {
    const bool wasHit = d->m_Modules.m_AttackModule.m_bHitDone;
    frame();
    if (!alive(handle)) break;
    if (modes.empty() || modes.back() != d->m_iAIModeNow) modes.push_back(d->m_iAIModeNow);
    if (!wasHit && d->m_Modules.m_AttackModule.m_bHitDone) {
      hitFrame = f;
      hitAnimFrame = d->m_Modules.m_SOModule.getCurrentFrame();
    }
    d->m_iNoContactFrames = 0;  // no ground here: the run is what is watched
  }
  EXPECT_FALSE(alive(handle));
  const std::vector<int> want = {T::AIMODE_FRAMEIN, T::AIMODE_WAIT, T::AIMODE_TOATTACK, T::AIMODE_ATTACK,
                                 T::AIMODE_ESCAPE};
  EXPECT_EQ(modes, want);
  EXPECT_GE(hitFrame, 0);
  EXPECT_GT(hitAnimFrame, 5.0f);
}

// The probe counts a dragonfly's frames without contact up to the frame
// that ends it, and shows its body where the frame matrix has it.
TEST_F(Dragonfly, TheProbeCountsTheFramesWithoutContact) {
  T* d = create();
  for (int i = 0; i < 60; ++i) frame();
  const SpeciesState s = probe(*d);
  EXPECT_EQ(s.clock("no contact"), 60);
  EXPECT_EQ(s.position, pos(d));
  EXPECT_EQ(s.velocity, d->m_Core.m_vVelocity);
  EXPECT_TRUE(s.alive);
  EXPECT_EQ(s.time("wait"), -1.0f) << "the fish's and the leech's time, not the dragonfly's";
}

}  // namespace

}  // namespace enemy_dragonfly_test
}  // namespace enemytest
