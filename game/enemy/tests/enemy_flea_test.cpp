// Fleas on a fixture ground with a step and a hole, under the Game camera
// of the species tests' rig looking down -z: the flea's hops, leap, death and knock-off, the swarm's
// making, runs, attack orders and counts, and the flea manager's layouts
// and waves. Cues at the sound front end's request log, effects by the
// layouts the effect table looks up, damage at the players.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/Coin.h"

namespace enemytest {

namespace enemy_flea_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Ground of 200 x 200 around the origin: level at 0 where z < 0 and x < 0,
// a step up to 5 where z < 0 and x >= 0, level at 0 where z >= 0 and x < 0,
// and a hole (no ground) where z >= 0 and x >= 0.
struct StepAndHole : FixtureGround {
  // The builder splits the 200 x 200 square into 2 x 2 cells and each plane fills one of them: a
  // height, then its x and z bounds. The cell with x >= 0 and z >= 0 gets no plane, so a ground
  // query there finds nothing.
  StepAndHole()
      : FixtureGround(vrbColliTools::DivisionBuilder(-100, -100, 100, 100, 2, 2)
                          .plane(vrbColliTools::kColourGround, 0, -100, -100, 0, 0)
                          .plane(vrbColliTools::kColourGround, 5, 0, -100, 100, 0)
                          .plane(vrbColliTools::kColourGround, 0, -100, 0, 0, 100),
                      "fleaground") {}
};

float length(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Distance in the ground plane only, so two points that differ just in height count as 0 apart.
float horizontal(const _sVector3d& a, const _sVector3d& b) { return std::hypot(b.x - a.x, b.z - a.z); }

// The globals the game code reads (players, coin) point at members of this fixture, so they are
// set for each test and cleared again in TearDown. Fleas and flea managers are made with a bare
// new because they are tasks: the enemy manager destroys them, and a test must not delete them
// itself.
class Fleas : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  // The collision manager has to exist before the ground is made on it. The random seed is set
  // last, so every test starts from the same point of the sequence, whatever the set-up before it
  // drew.
  void SetUp() override {
    EnemyFixture::SetUp();
    ASSERT_TRUE(bank.open());
    rig = std::make_unique<GameCameraRig>(1360, 768);  // a game view of 1360 x 768, the window
    rig->pose({0, 20, 100}, {0, 0, 0});
    g_pFenwirth = new vrbFenwirth();
    g_pCoin = &coin;
    coin.flag = true;
    acpPlayer::s_bNoPlayer = false;
    // Both players are in play at 100 hp. Tests read the sum through hp(), so a hit is noticed
    // whichever player takes it.
    for (acpPlayer* p : {&one, &two}) {
      p->status = acpPlayer::STATUS_PLAY;
      p->sightOn = 1;
      p->hp = 100.0f;
    }
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    VRBEnemyAttackModule::s_iToAttackNum = VRBEnemyAttackModule::s_iInAttackNum = 0;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    ground = std::make_unique<StepAndHole>();
    ov::_sRandom::initRandMT(kSpeciesSeed);
  }
  // Runs against the order of the set-up: the ground goes before the collision manager it was made
  // on, and the tasks are destroyed while the players, the coin and the camera rig are still there
  // for them.
  void TearDown() override {
    ground.reset();
    delete_CollisionManager();
    EnemyFixture::TearDown();  // the tasks go with their manager
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pCoin = nullptr;
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    rig.reset();
    // TheFleaModelByStage points this at a loop on its own stack, so it must not stay set for the
    // next test.
    pGameLoop = nullptr;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A flea alone, at rest on the ground (it has no group).
  TEnemyFlea* flea(float x, float y, float z) { return new TEnemyFlea(at(x, y, z), nullptr); }
  // A group is driven here as its manager would: one update a frame, after
  // the fleas' own frame.
  void step(FleaGroup& group) {
    frame();
    group.calc();
  }
  int alive() const { return g_pEnemyManager->getEnemyNum(TEnemyFlea::kKind, true, -1); }
  // Counts the fleas the enemy manager still holds, dead ones included. A flea that has ended
  // drops out of it once a later frame has destroyed it.
  int registered() const { return g_pEnemyManager->getEnemyNum(TEnemyFlea::kKind, false, -1); }
  // Kills without a shot: life goes to 0 and the death begins within the call, so the flea is in
  // MODE_DEAD on return. Its group learns of it only in its next calc().
  static void kill(TEnemyFlea* f) {
    f->m_Modules.m_LifeModule.m_fLife = 0;
    f->beginDeath();
  }
  float hp() const { return one.hp + two.hp; }

  SpeciesBank bank;
  std::unique_ptr<GameCameraRig> rig;
  gsysCoin coin;
  acpPlayer one{0}, two{1};
  std::unique_ptr<StepAndHole> ground;
  LayoutLookups lookups;

  // The effects started: a flea's own death and the swarm's all-dead one
  // (near or far by the camera's distance).
  size_t lookedUp(const char* far, const char* near) const { return lookups.count(far) + lookups.count(near); }
  size_t deathEffects() const { return lookedUp("ny_dead_fly.fnr", "ny_dead_flyn.fnr"); }
  size_t allDeadEffects() const { return lookedUp("ny_dead_flyall.fnr", "ny_dead_flyalln.fnr"); }
};

// A straight course of pass points along -x at ground level 0.
const _sVector3d kCourse[] = {{-10, 0, -50}, {-40, 0, -50}, {-70, 0, -50}};

// Nobody gives this flea a run, as that is the work of a group, so 30 frames must leave its mode
// and position exactly as made. Kind 5 is the number that gEnemyManager_createEnemy takes for the
// flea manager.
TEST_F(Fleas, AFleaWithoutAGroupStaysIdle) {
  TEnemyFlea* f = flea(-10, 0, -20);
  frames(30);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_IDLE);
  EXPECT_EQ(f->getPos(), (_sVector3d{-10, 0, -20}));
  EXPECT_EQ(f->m_pModelPtnChg->m_iNow, 1) << "idle shows model 1";
  EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, 2);
  EXPECT_EQ(f->getKind(), 5);
}

TEST_F(Fleas, ModelByMode) {
  // Indexed by the mode's number, 0 to 13. The first and the last mode give -1, the rest a model
  // from 0 to 3, so a mode inserted in the middle shifts this table.
  const int want[] = {-1, 1, 1, 0, 0, 2, 2, 3, 3, 3, 2, 2, 2, -1};
  for (int mode = 0; mode <= 13; ++mode) EXPECT_EQ(TEnemyFlea::modelOfMode(mode), want[mode]) << mode;
}

// Follows one run of a single hop from start to finish. A flea without a group can be driven by
// hand: end position, number of hops and frames for the run are set first, then startMove() begins
// with a wait.
TEST_F(Fleas, AHopLandsOnTheStepWithItsApexAndCue) {
  audiotest::RequestLogScope cues;
  TEnemyFlea* f = flea(-10, 0, -20);
  f->setEndPos({10, 0, -20});
  f->setJumpNum(1);
  f->setMoveFrame(12);
  f->startMove();
  frames(9);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_WAIT) << "the first wait is 10 frames";
  EXPECT_EQ(f->m_pModelPtnChg->m_iNow, 0);

  // The hop starts in the next frame: its draw is the frame's only one.
  ov::_sRandom::initRandMT(77);
  // Draws the value the flea is about to get, then seeds again so that the flea draws the same
  // one. This holds only while the hop's start makes a single draw in that frame.
  const float r = ov::_sRandom::getRandMT_F32();
  ov::_sRandom::initRandMT(77);
  frame();
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_HOP);
  // The distance from the flea to the camera at (0, 20, 100) is about 122, well over the limit of
  // 15, so the first term is its full 4. With r = 0.5 the hop's height is 4 + 5 + 6 = 15.
  const float d = length({-10 - 0.0f, 0 - 20.0f, -20 - 100.0f});
  EXPECT_FLOAT_EQ(f->m_fJumpHight, 4 * std::min(d, 15.0f) / 15 + 10 * r + 6);
  // The run asked for height 0, but at x = 10 the ground is the step, so the end is raised to 5.
  EXPECT_EQ(f->m_vHopEnd, (_sVector3d{10, 5, -20})) << "snapped to the step below the landing point";
  EXPECT_EQ(f->m_iHopFrame, 12);
  ASSERT_EQ(cues.of("vrbAudio_request3d_add_base").size(), 1u);
  EXPECT_EQ(cues.of("vrbAudio_request3d_add_base")[0].id, TEnemyFlea::kHopCue);
  EXPECT_EQ(f->m_pModelPtnChg->m_iNow, 1);

  // Mid-hop: the apex above the straight line; the pitch only after it.
  frames(6);
  // After 6 of 12 frames t is 0.5. The straight line from height 0 to 5 is then at 2.5, and the
  // whole jump height is added on top of it.
  EXPECT_NEAR(f->getPos().y, 2.5f + f->m_fJumpHight, 1e-4f);
  const _sMatrix34& book = f->m_pModelPtnChg->m_Matrix;
  // This element is the y part of the model's up axis: 1 while the flea is upright, less as soon
  // as it pitches.
  EXPECT_NEAR(book.m[1][1], 1.0f, 1e-6f) << "no pitch at t = 0.5";
  frame();
  EXPECT_LT(f->m_pModelPtnChg->m_Matrix.m[1][1], 1.0f) << "pitched after mid-hop";
  // 6 + 1 + 5 frames make the 12 of the hop. On the last one the flea is exactly at its end but
  // still in MODE_HOP; the change to the wait takes one more frame.
  frames(5);
  EXPECT_EQ(f->getPos(), (_sVector3d{10, 5, -20})) << "landed at t = 1";
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_HOP);
  frame();
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_WAIT);
  // The wait after a hop is 4 or 5 frames, so the test reads the chosen length from the flea
  // instead of assuming it.
  EXPECT_TRUE(f->m_iWait == 4 || f->m_iWait == 5) << f->m_iWait;
  EXPECT_EQ(f->m_iHopDone, 1);
  frames(f->m_iWait);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_ARRIVED) << "all hops of the run done";
  EXPECT_EQ(f->m_iHopDone, 0);
  EXPECT_EQ(f->m_Modules.m_MoveModule.m_vPos, f->getPos());
}

// With no ground under the landing point there is nothing to snap to, so the hop keeps the height
// of the run's end, 0 here. The 11 frames are the first wait of 10 and the one that starts the
// hop.
TEST_F(Fleas, AHopWithoutGroundBelowLandsWhereTheRunSays) {
  TEnemyFlea* f = flea(-10, 0, 20);
  f->setEndPos({10, 0, 20});  // over the hole
  f->setJumpNum(1);
  f->setMoveFrame(10);
  f->startMove();
  frames(11);
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_HOP);
  EXPECT_EQ(f->m_vHopEnd, (_sVector3d{10, 0, 20}));
}

// The run's frames are divided among its hops as whole numbers, and 2 / 4 gives 0. The hop is held
// to at least 1 frame, since its progress is a fraction of that count and a division by 0 would
// make the position infinite or not a number.
TEST_F(Fleas, AHopTunedToNoFramesTakesOne) {
  TEnemyFlea* f = flea(-10, 0, -20);
  f->setEndPos({-20, 0, -20});
  f->setJumpNum(4);
  f->setMoveFrame(2);  // 2 / 4 would be 0 frames
  f->startMove();
  frames(11);
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_HOP);
  EXPECT_EQ(f->m_iHopFrame, 1);
  frame();
  EXPECT_TRUE(std::isfinite(f->getPos().x) && std::isfinite(f->getPos().y));
}

TEST_F(Fleas, TheLeapHitsOnFrame41ThenSinksAndEnds) {
  // The manager's immunity period is run out before the flea is made, because the test counts on
  // the hit costing hp.
  for (int n = 0; n < TEnemyManager::kImmunityFrames; ++n) frame();
  TEnemyFlea* f = flea(-10, 0, -20);
  // The order is a point on the screen, in pixels of the 1360 x 768 view plus a depth. It only
  // marks the flea; the next startMove() turns it into the leap.
  f->attack({340, 384, 0.01f});
  f->startMove();
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_LEAP_SETUP) << "a run with an attack order turns into the leap";
  frame();
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_LEAP);
  EXPECT_TRUE(f->m_Modules.m_AttackModule.isAttack());
  // The height grows with how far down the screen the target lies: 384 of 768 is half the view,
  // and half of 9 is 4.5.
  EXPECT_FLOAT_EQ(f->m_fJumpHight, 384.0f / 768.0f * 9);
  // The spin is limited to 20 degrees about x and z and to 40 about y, either way. The small extra
  // allows for rounding.
  for (float spin : {f->m_fSpinX, f->m_fSpinZ}) EXPECT_LE(std::fabs(spin), 20 * 3.14159265f / 180 + 1e-6f);
  EXPECT_LE(std::fabs(f->m_fSpinY), 40 * 3.14159265f / 180 + 1e-6f);
  _sVector3d world;
  const _sVector3d screen = {340, 384, 0.01f};
  // The leap flies to the world point behind the ordered screen point. The same call with the same
  // input under an unmoved camera must give the identical vector, hence the exact comparison.
  VRBEnemyBase::getUnProject(&world, &screen, &_sMatrix34::unit);
  EXPECT_EQ(f->m_vFlyTo, world);

  const float before = hp();
  int hitFrame = -1;
  // Frame 1 is the one after the flea entered the leap. Only the first loss of hp is noted, and
  // running on to 45 brings the flea past the hit into its sinking.
  for (int n = 1; n <= 45; ++n) {
    frame();
    if (hitFrame < 0 && hp() < before) hitFrame = n;
  }
  EXPECT_EQ(hitFrame, 41) << "the hit is on the leap's frame 41";
  const float after = hp();
  EXPECT_LT(after, before);
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_SINKING);
  EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, 0);
  EXPECT_EQ(f->m_pModelPtnChg->m_iNow, 2);
  const float y = f->getPos().y;
  frame();
  EXPECT_FLOAT_EQ(f->getPos().y, y - 1) << "it sinks a unit a frame";
  frames(15);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_SINKING_OUT);
  EXPECT_FALSE(f->m_Modules.m_AttackModule.isAttack());
  frames(10);
  EXPECT_TRUE(f->isEnd());
  // The flea has been through its sinking and its end since the hit, so equal hp shows that no
  // later frame struck again.
  EXPECT_EQ(hp(), after) << "the damage reaches the players once";
}

TEST_F(Fleas, FiatJumpNumAndFiatDestination) {
  struct Row {
    _sVector3d a, b;
    int runs;
  };
  // The count is the distance divided by 20, rounded down but at least 1: 19.9 gives 1, 50 gives
  // 2, and 130 gives 6 although 6.5 would fit.
  for (const Row& row : {Row{{0, 0, 0}, {0, 0, 0}, 1},
                         {{0, 0, 0}, {19.9f, 0, 0}, 1},
                         {{0, 0, 0}, {40, 0, 0}, 2},
                         {{0, 0, 0}, {0, 30, 40}, 2},
                         {{0, 0, 0}, {-130, 0, 0}, 6}}) {
    EXPECT_EQ(FleaGroup::fiatJumpNum(&row.a, &row.b), row.runs) << row.b.x << " " << row.b.y;
  }

  // Destinations are drawn at random, so each case is repeated 200 times and checked against its
  // bounds. The return value tells the two outcomes apart: true when the result is the spot at the
  // pass point, false when it is a stop on the way there.
  FleaGroup group(0, kCourse, 3);  // no flea is made
  const _sVector3d p = {0, 7, 0};
  for (int i = 0; i < 200; ++i) {
    _sVector3d out;
    // Near the pass point (< 20): the random spot within the radius.
    const _sVector3d nearFrom = {10, 0, 0};
    EXPECT_TRUE(group.fiatDestination(&out, &nearFrom, &p, false));
    EXPECT_LE(horizontal(out, p), 3.0f + 1e-4f);
    EXPECT_EQ(out.y, 7);
    // Far but told it is the last run: the spot itself, within 3.
    const _sVector3d farFrom = {100, 0, 0};
    EXPECT_TRUE(group.fiatDestination(&out, &farFrom, &p, true));
    EXPECT_LE(horizontal(out, p), 3.0f + 1e-4f);
    // Far: 20 to 29 toward the spot, at the start's height.
    EXPECT_FALSE(group.fiatDestination(&out, &farFrom, &p, false));
    const float run = horizontal(farFrom, out);
    EXPECT_GE(run, 20.0f - 1e-3f);
    EXPECT_LE(run, 29.0f + 1e-3f);
    EXPECT_EQ(out.y, 0);
  }
}

// The constructor makes the first flea and each update adds up to 5, so the count goes 1, 6, 11
// and so on to 46, then stops at 50 instead of 51 in the tenth update.
TEST_F(Fleas, AGroupOf50MakesFiveAnUpdate) {
  FleaGroup group(50, kCourse, 3);
  EXPECT_EQ(group.getFleaNum(), 1);
  EXPECT_EQ(group.getFleaLiveNum(), 1);
  EXPECT_EQ(registered(), 1);
  for (int n = 1; n <= 10; ++n) {
    step(group);
    EXPECT_EQ(group.getFleaNum(), std::min(50, 1 + 5 * n)) << n;
  }
  EXPECT_EQ(group.getFleaStartNum(), 50);
  EXPECT_EQ(registered(), 50);
  // The swarm's target on the screen stays off the edges: x from 136 to 1224 and y from 153.6 to
  // 614.4 in this view.
  const _sVector3d& a = group.getAttackPos();
  EXPECT_GE(a.x, 0.1f * 1360 - 1e-3f);
  EXPECT_LE(a.x, 0.9f * 1360 + 1e-3f);
  EXPECT_GE(a.y, 0.2f * 768 - 1e-3f);
  EXPECT_LE(a.y, 0.8f * 768 + 1e-3f);
  EXPECT_FLOAT_EQ(a.z, 10.0f / 1000.0f);
  for (int i = 0; i < 50; ++i) {
    TEnemyFlea* f = group.getFlea(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFleaGroup(), &group);
    // Pass point 0 is where the swarm is made, so the first point a flea heads for is number 1.
    EXPECT_EQ(f->getDestination() >= 1, true);
    // A start scattered by up to 3 on both x and z is at most 3 * sqrt(2), about 4.2, from the
    // point. The 30 leaves room for one run, which is 29 at the longest.
    EXPECT_LE(horizontal(f->m_vRunStart, kCourse[0]), 3 * std::sqrt(2.0f) + 30);
  }
}

// The three places at priority 3 go to the first fleas in slot order that are on the move. Flea 1
// leaps and stays at 1, flea 2 is dead and has 0, so fleas 0, 3 and 4 get them and the rest stay
// at 1.
TEST_F(Fleas, ThreeFleasOnTheMoveAreFollowedClosely) {
  FleaGroup group(8, kCourse, 3);
  step(group);
  step(group);
  ASSERT_EQ(group.getFleaNum(), 8);
  // Flea 1 leaps, flea 2 is dead: neither is raised.
  group.getFlea(1)->attack({300, 300, 0.01f});
  group.getFlea(1)->startMove();
  step(group);
  kill(group.getFlea(2));
  step(group);
  std::vector<int> priorities;
  for (int i = 0; i < 8; ++i) priorities.push_back(group.getFlea(i)->m_Modules.m_CameraModule.m_iPriority);
  EXPECT_EQ(priorities, (std::vector<int>{3, 1, 0, 3, 3, 1, 1, 1}));
  for (int n = 0; n < 60; ++n) step(group);
  // Within these 60 updates the knocked-off flea can end and leave its slot, which then reads as
  // null. As long as it is there its priority must stay 0.
  EXPECT_EQ(group.getFlea(2) == nullptr || group.getFlea(2)->m_Modules.m_CameraModule.m_iPriority == 0, true);
}

// Between the first two pass points lie 30 units, which makes 1 run even with the scatter of start
// and spot. The flea is then followed over the whole course until the group orders its attack.
TEST_F(Fleas, RunsLeadToTheLastPointAndTheOrderToLeap) {
  FleaGroup group(1, kCourse, 3);
  TEnemyFlea* f = group.getFlea(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_iRunMax, 1);
  EXPECT_EQ(f->m_fJumpNum, 1);
  EXPECT_GE(f->m_iMoveFrame, 25);
  EXPECT_LE(f->m_iMoveFrame, 34);
  // Every run done is handed the next within the update that sees it; the
  // attack order comes only near the last point after its runs.
  int lastDestination = 1;
  bool ordered = false;
  // The 2000 updates are just a limit against an endless loop; the attack order ends it earlier.
  for (int n = 0; n < 2000 && !ordered; ++n) {
    step(group);
    // A flea alone stays in MODE_ARRIVED after its run. Here calc() follows the flea's frame in
    // the same step and starts the next run, so that mode is never seen between steps.
    EXPECT_NE(f->getMode(), TEnemyFlea::MODE_ARRIVED);
    EXPECT_GE(f->getDestination(), lastDestination);
    lastDestination = f->getDestination();
    if (!f->m_bAttack) continue;
    ordered = true;
    EXPECT_EQ(f->getDestination(), 2);
    EXPECT_LE(horizontal(f->getPos(), kCourse[2]), 3.0f);
    EXPECT_GE(f->m_iRunCount, f->m_iRunMax);
    EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_LEAP_SETUP) << "the next run is the leap";
    const _sVector3d& aim = f->m_vAttackPos;
    // Each flea aims near the swarm's common target, at most 64 pixels off on either axis.
    EXPECT_LE(std::fabs(aim.x - group.getAttackPos().x), 64);
    EXPECT_LE(std::fabs(aim.y - group.getAttackPos().y), 64);
  }
  EXPECT_TRUE(ordered);
  step(group);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_LEAP);
}

// Follows a shot flea through its group's books. The live count drops in the next calc(), which
// also starts the knock-off, while the flea's slot is kept until the flight is over and a further
// calc() has seen the end.
TEST_F(Fleas, AShotFleaIsCountedDeadNextUpdateAndKnockedOff) {
  FleaGroup group(3, kCourse, 3);
  step(group);
  ASSERT_EQ(group.getFleaNum(), 3);
  TEnemyFlea* f = group.getFlea(0);
  kill(f);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_DEAD);
  EXPECT_EQ(group.getFleaLiveNum(), 3) << "not at once";
  EXPECT_EQ(allDeadEffects(), 0u);
  step(group);
  EXPECT_EQ(group.getFleaLiveNum(), 2);
  EXPECT_EQ(group.getFleaDeathNum(), 1);
  EXPECT_EQ(f->getMode(), TEnemyFlea::MODE_KNOCK_SETUP);
  frame();
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_KNOCKED);
  EXPECT_EQ(f->m_pModelPtnChg->m_iNow, 3);
  const float side = horizontal(f->m_vFlyFrom, f->m_vFlyTo);
  EXPECT_GE(side, 20 - 1e-3f);
  EXPECT_LE(side, 30 + 1e-3f);
  // A flight of 25 to the side, for example, rises 20.
  EXPECT_FLOAT_EQ(f->m_fJumpHight, 0.8f * side);
  EXPECT_GE(f->m_iHopFrame, 30);
  EXPECT_LE(f->m_iHopFrame, 49);
  // Across the line of sight: level and square to the way to the camera.
  const _sVector3d q = {f->m_vFlyTo.x - f->m_vFlyFrom.x, 0, f->m_vFlyTo.z - f->m_vFlyFrom.z};
  const _sVector3d eye = gEnemyManager_getCam()->vPosition;
  const _sVector3d d = {eye.x - f->m_vFlyFrom.x, 0, eye.z - f->m_vFlyFrom.z};
  // The dot product of the two directions divided by their lengths is the cosine of the angle
  // between them, so 0 means a right angle.
  EXPECT_NEAR((q.x * d.x + q.z * d.z) / (length(q) * length(d)), 0, 1e-5f);
  frames(f->m_iHopFrame);
  EXPECT_TRUE(f->isEnd());
  EXPECT_EQ(group.getFleaNum(), 3);
  // From here on the flea may already be destroyed, so the test asks only the group and the
  // manager and no longer uses f.
  step(group);
  EXPECT_EQ(group.getFleaNum(), 2) << "counted until the update after it ends";
  EXPECT_EQ(group.getFleaAwayNum(), 1);
  EXPECT_EQ(group.getFlea(0), nullptr);
  frame();
  EXPECT_EQ(registered(), 2);
}

// Made 30 below the ground and sent straight into the knock-off by startDeath(), without a group.
// The first frame sets the flight up, and by the second the flea must have been lifted to the
// ground's height of 0.
TEST_F(Fleas, AKnockedOffFleaUnderTheGroundComesUpOntoIt) {
  TEnemyFlea* f = flea(-10, -30, -20);
  f->startDeath();
  frames(2);
  ASSERT_EQ(f->getMode(), TEnemyFlea::MODE_KNOCKED);
  EXPECT_GE(f->getPos().y, -1e-4f) << "on or above the ground";
}

TEST_F(Fleas, TheLastOfASwarmGetsTheAllDeadEffect) {
  audiotest::RequestLogScope cues;
  FleaGroup group(2, kCourse, 3);
  step(group);
  kill(group.getFlea(0));
  // This update is what makes the other flea the last one: the live count falls to 1 here, and
  // beginDeath() goes by that count. Without it both would die as usual, as the next test shows.
  step(group);
  EXPECT_EQ(allDeadEffects(), 0u);
  TEnemyFlea* last = group.getFlea(1);
  kill(last);
  // The bits make the last flea skip its own death effect, which is why the count of those stays
  // at 1 below.
  EXPECT_EQ(last->getBeginDeathCtrlBit(), TEnemyFlea::kAllDeadSkip);
  EXPECT_EQ(allDeadEffects(), 1u);
  EXPECT_EQ(deathEffects(), 1u) << "only the first flea's";
  int allDead = 0;
  for (const vrbRequestLogEntry& e : cues.of("vrbAudio_request3d_add_base")) allDead += e.id == TEnemyFlea::kAllDeadCue;
  EXPECT_EQ(allDead, 1);
}

TEST_F(Fleas, TheLastTwoShotInOneFrameBothDieAsUsual) {
  FleaGroup group(2, kCourse, 3);
  step(group);
  kill(group.getFlea(0));
  kill(group.getFlea(1));
  EXPECT_EQ(allDeadEffects(), 0u) << "both saw two live fleas";
  EXPECT_EQ(deathEffects(), 2u);
}

TEST_F(Fleas, AGroupDeletedBeforeItsFleasEndLeavesThemNoPointer) {
  // On the heap, because the group has to be gone while its fleas still exist.
  auto* group = new FleaGroup(4, kCourse, 3);
  step(*group);
  step(*group);
  std::vector<TEnemyFlea*> fleas;
  for (int i = 0; i < 4; ++i) fleas.push_back(group->getFlea(i));
  kill(fleas[0]);
  kill(fleas[1]);
  group->calc();
  delete group;  // as the manager does once the swarm is empty
  // No frame has run since the delete, so the four fleas can still be read. Two of them were
  // alive, and the check at the end shows that they go with their group too.
  for (TEnemyFlea* f : fleas) EXPECT_EQ(f->getFleaGroup(), nullptr);
  frames(3);  // the fleas end and are destroyed without a group to leave
  EXPECT_EQ(registered(), 0);
}

TEST_F(Fleas, RefusedSetUpsLeaveAnEmptyGroup) {
  struct Row {
    int num;
    const _sVector3d* list;
    int points;
  };
  for (const Row& row : {Row{101, kCourse, 3}, Row{10, kCourse, 1}, Row{10, nullptr, 3}}) {
    // The group starts with a valid swarm of 5, so a refused init() has to clear what was there as
    // well as make nothing new.
    FleaGroup group(5, kCourse, 3);
    EXPECT_EQ(group.init(row.num, row.list, row.points), 0);
    EXPECT_EQ(group.getMode(), 0);
    EXPECT_EQ(group.getFleaNum(), 0);
    EXPECT_EQ(group.getFleaLiveNum(), 0);
    EXPECT_EQ(group.getFleaStartNum(), 0);
    group.calc();
    EXPECT_EQ(group.getFleaNum(), 0) << "makes nothing later either";
  }
}

// The flea manager.

class FleaManagers : public Fleas {
 protected:
  // The option lives only as long as this call, so the manager must take what it needs from it
  // while it is being constructed.
  FleaManager* make(int type, const _sVector3d& at_ = {0, 0, -50}) {
    FleaManager::SOptionData option;
    option.iType = type;
    return new FleaManager(at(at_.x, at_.y, at_.z), &option);
  }
  // Sizes of the swarms that exist, in slot order. Slots without a group are left out, so the
  // length of the result is the number of swarms.
  static std::vector<int> swarms(const FleaManager& m) {
    std::vector<int> out;
    for (int i = 0; i < FleaManager::kGroups; ++i) {
      if (const FleaGroup* g = m.getGroup(i)) out.push_back(g->getFleaStartNum());
    }
    return out;
  }
};

// The flea manager is not an enemy itself, so null is the expected result here and no sign of
// failure. It makes its first swarm at once, and that swarm its first flea.
TEST_F(FleaManagers, KindFiveMakesAManagerAndNoEnemy) {
  EXPECT_EQ(gEnemyManager_createEnemy(5, at(0, 0, -50), nullptr), nullptr);
  EXPECT_EQ(registered(), 1) << "the first flea of the one swarm";
}

TEST_F(FleaManagers, LayoutZeroFromAPlace) {
  VRBEnemyOptionData plain;
  auto* m = new FleaManager(at(0, 0, -50), &plain);  // an option of another class
  EXPECT_EQ(m->getType(), 0);
  EXPECT_TRUE(m->isStartAttack());
  EXPECT_EQ(swarms(*m), (std::vector<int>{50}));
  ASSERT_EQ(m->getPassListNum(), 1);
  ASSERT_EQ(m->getPassPointNum(0), 5);
  // D = (0, 0, 150) toward the camera, s = (-1, 0, 0) across it.
  const _sVector3d want[] = {{0, 0, -50}, {40, 0, -5}, {-30, 0, 25}, {6, 0, 55}, {-1, 0, 70}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(m->getPassPoint(0)[k].x, want[k].x, 1e-4f) << k;
    EXPECT_NEAR(m->getPassPoint(0)[k].y, want[k].y, 1e-4f) << k;
    EXPECT_NEAR(m->getPassPoint(0)[k].z, want[k].z, 1e-4f) << k;
  }
  EXPECT_EQ(m->getPoint(8), m->getPoint(6));
}

TEST_F(FleaManagers, LayoutOneByPlayers) {
  // With both players in play each of the two swarms has 30 fleas, with one player out only 25.
  // The status is read when a manager is made, so the second case needs a new one.
  EXPECT_EQ(swarms(*make(1)), (std::vector<int>{30, 30}));
  two.status = acpPlayer::STATUS_OUT;
  FleaManager* m = make(1);
  EXPECT_EQ(swarms(*m), (std::vector<int>{25, 25}));
  ASSERT_EQ(m->getPassListNum(), 2);
  EXPECT_EQ(m->getPassPointNum(0), 6);
  EXPECT_EQ(m->getPassPoint(1)[0], m->getPoint(2));
  EXPECT_EQ(m->getPassPoint(1)[1], m->getPoint(1));
}

TEST_F(FleaManagers, TheManagerEndsAFrameAfterItsLastSwarm) {
  FleaManager* m = make(0);
  frame();
  FleaGroup* g = m->getGroup(0);
  ASSERT_NE(g, nullptr);
  // Every flea made is ended from outside; the swarm empties.
  for (int n = 0; n < 12; ++n) frame();
  ASSERT_EQ(g->getFleaMakeNum(), 50);
  for (int i = 0; i < 50; ++i) {
    // Setting the mode directly skips the death with its effects and its flight, so the whole
    // swarm can empty within one frame.
    if (TEnemyFlea* f = g->getFlea(i)) f->m_iMode = TEnemyFlea::MODE_END;
  }
  frame();
  // The group is deleted by now and g must not be used any more; only the manager can be asked.
  EXPECT_EQ(m->getGroup(0), nullptr) << "freed in the frame its last flea left";
  EXPECT_TRUE(m->isFinish());
  frame();  // the task ends
  frame();
  EXPECT_EQ(registered(), 0);
}

TEST_F(FleaManagers, AManagerEndedWithFleasAliveEndsThem) {
  FleaManager* m = make(1);
  frames(3);
  EXPECT_GT(registered(), 10);
  // Both swarms are still being made at this point, so ending the manager has to stop the making
  // as well as remove the fleas already there.
  m->terminate();
  frames(2);
  EXPECT_EQ(registered(), 0);
}

// The stage picks the model when a flea is made. The first flea keeps the model of stage 3
// although the stage is 5 by the time it is checked.
TEST_F(FleaManagers, TheFleaModelByStage) {
  usrGameLoop loop;
  pGameLoop = &loop;
  loop.m_iStage = 3;
  TEnemyFlea* three = flea(0, 0, -20);
  loop.m_iStage = 5;
  TEnemyFlea* five = flea(0, 0, -20);
  ASSERT_NE(three->m_pSceneDatabase, nullptr);
  ASSERT_NE(five->m_pSceneDatabase, nullptr);
  EXPECT_NE(three->m_pSceneDatabase, five->m_pSceneDatabase);
  EXPECT_EQ(three->m_pSceneDatabase, g_pBankManager->getSceneDatabase("su_flea.efo", 0));
  EXPECT_EQ(five->m_pSceneDatabase, g_pBankManager->getSceneDatabase("su_flea_5.efo", 0));
}

// The probe shows a flea without a group idle where it was put, its mode
// clock counting the frames, and its death.
TEST_F(Fleas, TheProbeShowsAnIdleFleaAndItsDeath) {
  TEnemyFlea* f = flea(-10, 0, -20);
  frames(30);
  SpeciesState s = probe(*f);
  EXPECT_EQ(s.mode, TEnemyFlea::MODE_IDLE);
  EXPECT_EQ(s.position, (_sVector3d{-10, 0, -20}));
  EXPECT_EQ(s.velocity, _sVector3d::zero);
  EXPECT_EQ(s.clock("mode"), 30);
  EXPECT_FALSE(s.attacking);
  EXPECT_TRUE(s.alive);
  kill(f);
  // Without a group no calc() starts the knock-off, so the flea is still in MODE_DEAD a frame
  // later.
  frames(1);
  s = probe(*f);
  EXPECT_EQ(s.mode, TEnemyFlea::MODE_DEAD);
  EXPECT_FALSE(s.alive);
}

}  // namespace

}  // namespace enemy_flea_test
}  // namespace enemytest
