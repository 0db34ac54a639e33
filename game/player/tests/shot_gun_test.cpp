// Machine-gun shots flying through a live collision world, frame by frame:
// what they report, pass and stop on, the mark, impact and effect they
// leave, their life, speed, spread, pauses, ids, muzzle flashes and cues;
// and how near the live shots pass a point.
#include "game/player/tests/ShotWorld.h"

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/collision/CollisionType.h"
#include "game/player/Vehicle.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"

namespace shottest {

namespace shot_gun_test {
namespace {

// Fixture for gun shots in ShotWorld's collision world. A test aims with aimFrom(), fires with
// fire(), then steps the world with frame() and reads the traces left in the shared managers: the
// shot list, the bullet marks, the enemy manager's impacts and the effect slots.
class GunShots : public ShotWorld {
 protected:
  // Pauses and global pointers outlive a test, so they are reset here. The pointers go to null
  // before the base teardown because some tests aim them at locals of the test body, which are
  // already destroyed by now.
  void TearDown() override {
    g_ctxDebug.m_bPause = g_ctxDebug.m_bStep = false;
    g_bContinuePause = false;
    pGameLoop = nullptr;
    g_pVehicle = nullptr;
    ShotWorld::TearDown();
  }
  // The player's aim ray (camera space), shot origin and muzzle.
  static void aimFrom(int player, const V3& aim, const V3& origin) {
    // The aim need not be a unit vector: the shot takes its direction from it and its speed from
    // the constructor. Origin and muzzle are set one unit apart in x and y, so a test can tell
    // which of the two a value came from.
    gan_v[player][0] = aim.x;
    gan_v[player][1] = aim.y;
    gan_v[player][2] = aim.z;
    (player == 0 ? col_pos1P : col_pos2P) = origin;
    (player == 0 ? gan_pos1P : gan_pos2P) = origin + V3{1, -1, 0};
  }
  // Speed 60 and a life of 60 frames; spread defaults to none, so the path is exact. Callers never
  // delete the returned task: it ends by a hit, by its age or by terminate().
  static tskPlayerShotGun* fire(int player, float spread = 0.0f) {
    return new tskPlayerShotGun(60.0f, 60, spread, player, 1);
  }
  // A live shot keeps its collision segment in this list, so the size tells whether a shot has
  // ended without touching its pointer.
  static size_t liveShots() { return g_pPlayerManager->m_shotList.size(); }
  static int effects() { return static_cast<int>(grassHits().size()); }
};

TEST_F(GunShots, AShotPassesThePassableAndStopsOnTheGround) {
  for (int player : {0, 1}) {
    SCOPED_TRACE(player);
    // Down and forward from (0, 50, 0): 60 units a frame along (0, -1, -1).
    aimFrom(player, {0, -100, -100}, {0, 50, 0});
    paramtest::putDifficulty(paramtest::kAttackStrongest);  // 1.16
    // The path obeys y = 50 + z. One frame covers 60 / sqrt(2) = 42.4 on both axes, ending near
    // (0, 7.6, -42.4). The body's centre (0, 15, -35) lies on that line, so both obstacles fall
    // within the first frame and the ground within the second.
    const M34 wallAt = at(0, 40, -20), bodyAt = at(0, 15, -35);
    Wall wall(wallBlock(vrbColliTools::kColourThrough), &wallAt);
    Sphere body(5, 0x10400, &bodyAt);
    g_PlayerShotCounter = 7;
    tskPlayerShotGun* shot = fire(player);
    EXPECT_EQ(shot->m_iShotID, 7);
    EXPECT_EQ(g_PlayerShotCounter, 8);
    // Bit 0 is set for both players; the next bit up names the player, 2 for the first and 4 for
    // the second.
    EXPECT_EQ(shot->m_iFlags, player == 0 ? 3 : 5);
    EXPECT_EQ(shot->m_iType, ~0xE000);
    EXPECT_EQ(liveShots(), 1u);

    frame();  // through the wall and the body
    // The casts give the braced list one element type; without them the two pointer types could
    // not be deduced together.
    for (const VRBCollisionGridModule* m : {static_cast<VRBCollisionGridModule*>(&wall),
                                            static_cast<VRBCollisionGridModule*>(&body)}) {
      EXPECT_TRUE(m->m_bHit);
      // A base power of 10 times the difficulty's 1.16.
      EXPECT_FLOAT_EQ(m->m_fPower, 11.6f);
      EXPECT_EQ(m->m_iShotID, 7);
      EXPECT_EQ(m->m_iPlayer, player);
    }
    // Being reported as hit is separate from stopping: the passable modules above hold the hit
    // data, yet the shot has left no effect or mark and still flies.
    EXPECT_EQ(effects(), 0);
    EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
    EXPECT_EQ(liveShots(), 1u);

    frame();  // onto the ground at (0, 0, -50)
    EXPECT_EQ(liveShots(), 0u);
    ASSERT_EQ(g_pBulletMarkManager->m_iDataNum, 1);
    const TBulletMarkManager::CData& mark = *g_pBulletMarkManager->m_pFirst;
    // The reference direction: in the ground, across the plane of
    // incidence (y-z).
    EXPECT_NEAR(mark.m_mtxLocal.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(mark.m_mtxLocal.m[1][0], 0.0f, 1e-5f);
    EXPECT_NEAR(mark.m_mtxLocal.m[2][0], 0.0f, 1e-5f);
    EXPECT_NEAR(mark.m_mtxLocal.m[2][3], -50.0f, 1e-3f);
    // front() on an empty list would be undefined, so this has to abort the test and not merely
    // fail.
    ASSERT_FALSE(g_pEnemyManager->m_impacts.empty());
    EXPECT_NEAR(g_pEnemyManager->m_impacts.front().first.z, -50.0f, 1e-3f);
    EXPECT_EQ(g_pEnemyManager->m_impacts.front().second, player);
    ASSERT_EQ(effects(), 1);
    const vrbFenwirth::SSlot& hit = g_pFenwirth->m_slot[grassHits()[0]];
    EXPECT_EQ(hit.iDrawGroup, 0);
    EXPECT_NEAR(hit.vPos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.vPos.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.vPos.z, -50.0f, 1e-3f);
    // The second player's pass expects no marks and no effects after its first frame, so the first
    // player's mark and grass slots must be gone before the loop turns.
    g_pBulletMarkManager->del(&M34::unit);
    frame();
    for (const int slot : grassHits()) g_pFenwirth->del(slot);
  }
}

// Both enemies stand inside the first 60-unit step, at 30 and 45 ahead, so a single frame decides
// which of them is struck. Bit 0x10000 in the front sphere's type is what lets the shot through to
// the back one.
TEST_F(GunShots, AShotStopsInTheFirstEnemyUnlessItsSphereLetsItThrough) {
  struct Row {
    const char* name;
    s32 frontType;  // the front enemy's sphere
    int frontKind;
    bool backHit;
    int combo;
  };
  const Row rows[] = {
      {"an enemy", 0x400, 3, false, 1},
      {"a passable sphere", 0x10400, 3, true, 1},
      {"a boss outside its sights", 0x400, 21, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    acpPlayer& one = *g_pPlayer1;
    // The combo state is put back for each row. All rows fire with id 20, so a comboShotId left
    // from the row before would make the new hit look already counted.
    one.status = acpPlayer::STATUS_PLAY;
    one.combo = 0;
    one.comboShotId = -1;
    auto* front = new enemytest::TTestEnemy(r.frontKind, at(0, 10, -30));
    auto* back = new enemytest::TTestEnemy(3, at(0, 10, -45));
    front->m_Collision.m_Data.m_iType = r.frontType;
    // One frame links their spheres; they then keep still and keep their hits.
    front->m_bFrame = back->m_bFrame = true;
    // The spheres must be in the grid before the shot is fired, or its first step would find
    // nothing to hit.
    frame();
    front->m_bFrame = back->m_bFrame = false;
    aimFrom(0, {0, 0, -100}, {0, 10, 0});
    g_PlayerShotCounter = 20;
    fire(0);
    frame();
    EXPECT_TRUE(front->m_Collision.m_bHit);
    EXPECT_EQ(front->m_Collision.m_iShotID, 20);
    EXPECT_EQ(front->m_Collision.m_iPlayer, 0);
    EXPECT_EQ(back->m_Collision.m_bHit, r.backHit);
    EXPECT_EQ(liveShots(), 0u);
    // In the passable row the shot strikes two enemies but the combo rises by one, since the
    // second hit carries the id already noted in comboShotId. The boss takes the hit as well, yet
    // adds nothing.
    EXPECT_EQ(one.combo, r.combo) << "each enemy hit counts once for the shot";
    if (r.combo != 0) {
      EXPECT_EQ(one.comboShotId, 20);
    }
    // Enemies left standing would block the next row's shot at the same places.
    front->end();
    back->end();
  }
}

// The shot climbs away from the ground. It flies for its 60 frames and leaves the list on the
// 61st, and the cap of 100 turns an endless shot into a failure instead of a hang.
TEST_F(GunShots, AShotMeetingNothingEndsAfterItsLife) {
  aimFrom(0, {0, 100, -100}, {0, 50, 0});
  fire(0);
  int frames = 0;
  while (liveShots() != 0 && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_EQ(frames, 61);
  EXPECT_EQ(effects(), 0);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
}

// A mark needs a direction across the plane of incidence. Falling straight down, the step is
// parallel to the ground's normal, so that plane is undefined and the mark is left out, while the
// effect and the impact still come.
TEST_F(GunShots, AShotMeetingASurfaceAlongItsNormalLeavesNoMark) {
  aimFrom(0, {0, -100, 0}, {0, 50, 0});
  fire(0);
  frame();
  EXPECT_EQ(liveShots(), 0u);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
  EXPECT_EQ(effects(), 1);
  EXPECT_EQ(g_pEnemyManager->m_impacts.size(), 1u);
}

// The aim is 400 long but the step is 60, so only its direction counts. Stage 6 triples the speed
// to 180. The vehicle's velocity is added in world space, unturned by the camera: (0, 0, 3) gives
// (-60, 0, 3).
TEST_F(GunShots, TheStepIsTheAimAtTheSpeedOfTheStagePlusTheVehicle) {
  usrGameLoop loop;
  pGameLoop = &loop;
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  // The camera turned a quarter about y: camera -z is world -x.
  look(M34{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}});
  aimFrom(0, {0, 0, -400}, {0, 50, 0});
  struct Row {
    int stage;
    V3 vehicle;
    V3 step;
  };
  const Row rows[] = {
      {1, {0, 0, 0}, {-60, 0, 0}},
      {6, {0, 0, 0}, {-180, 0, 0}},
      {1, {0, 0, 3}, {-60, 0, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    loop.m_iStage = r.stage;
    vehicle.m_vVelocity = r.vehicle;
    tskPlayerShotGun* shot = fire(0);
    vehicle.m_vVelocity = {5, 5, 5};  // later motion does not count
    const V3 from = shot->m_vPos;
    frame();
    // The stored step and the distance really moved are both checked, so a step that is right but
    // applied differently would show.
    for (const V3& got : {shot->m_vStep, shot->m_vPos - from}) {
      EXPECT_NEAR(got.x, r.step.x, 1e-3f);
      EXPECT_NEAR(got.y, r.step.y, 1e-3f);
      EXPECT_NEAR(got.z, r.step.z, 1e-3f);
    }
    shot->terminate();
  }
}

TEST_F(GunShots, TheSpreadStaysWithinTenPixelUnits) {
  const float depth = 400.0f;
  aimFrom(0, {30, -20, -depth}, {0, 50, 0});
  float widest[2] = {0, 0};
  for (int i = 0; i < 200; ++i) {
    tskPlayerShotGun* shot = fire(0, 10.0f);
    // Back to the aim plane at the aim's depth (the camera is unturned).
    const float k = depth / -shot->m_vStep.z;
    const float dx = shot->m_vStep.x * k - 30.0f, dy = shot->m_vStep.y * k + 20.0f;
    EXPECT_LE(std::fabs(dx), 10.0f + 1e-3f);
    EXPECT_LE(std::fabs(dy), 10.0f + 1e-3f);
    widest[0] = std::fmax(widest[0], std::fabs(dx));
    widest[1] = std::fmax(widest[1], std::fabs(dy));
    shot->terminate();
  }
  // The bounds above would also hold with no spread at all; these two demand that 200 shots come
  // close to the full 10 on both axes.
  EXPECT_GT(widest[0], 9.0f);
  EXPECT_GT(widest[1], 9.0f);
}

TEST_F(GunShots, PausesHoldTheShotAndItsLateCue) {
  struct Row {
    const char* name;
    bool debugPause, step, continuePause;
    bool holds;
  };
  const Row rows[] = {
      {"debug pause", true, false, false, true},
      {"debug pause, one step", true, true, false, false},
      {"continue pause", false, false, true, true},
  };
  aimFrom(0, {0, 0, -100}, {0, 50, 0});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    audiotest::RequestLogScope log;
    tskPlayerShotGun* shot = nullptr;
    // A shot whose cue comes with its first frame.
    while (shot == nullptr || shot->m_iCueDelay == 0) {
      if (shot != nullptr) shot->terminate();
      // The delay is drawn at random, so shots are fired until one has a nonzero delay. A shot
      // with delay 0 has already logged its cue, which must not be counted for the one kept.
      vrbRequestLog_clear();
      shot = fire(0);
    }
    ASSERT_TRUE(log.of("vrbAudio_request_add_gun_ics").empty());
    g_ctxDebug.m_bPause = r.debugPause;
    g_ctxDebug.m_bStep = r.step;
    g_bContinuePause = r.continuePause;
    const V3 from = shot->m_vPos;
    for (int i = 0; i < 3; ++i) frame();
    // The row's flag is compared with three signs at once: age, position and cue either all stand
    // still or all move on.
    EXPECT_EQ(shot->m_iAge == 0, r.holds);
    EXPECT_EQ(shot->m_vPos == from, r.holds);
    EXPECT_EQ(log.of("vrbAudio_request_add_gun_ics").empty(), r.holds);
    g_ctxDebug.m_bPause = g_ctxDebug.m_bStep = false;
    g_bContinuePause = false;
    frame();
    // A held shot plays its cue now, one frame after release. The stepped shot played it earlier
    // and must not repeat it, so the count is one in both cases.
    EXPECT_EQ(log.of("vrbAudio_request_add_gun_ics").size(), 1u);
    shot->terminate();
  }
}

TEST_F(GunShots, IdsRiseAcrossBothPlayersAndFlashesFollowTheMuzzle) {
  aimFrom(0, {0, 0, -100}, {0, 50, 0});
  aimFrom(1, {0, 0, -100}, {5, 50, 0});
  const int order[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    tskPlayerShotGun* shot = fire(order[i]);
    EXPECT_EQ(shot->m_iShotID, i);
    for (int slot : shot->m_iMuzzleSlot) {
      ASSERT_GE(slot, 0);
      const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
      EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
      EXPECT_EQ(s.iDrawGroup, 0);
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_PPOS_DIR);
      // The slot keeps the address of the player's muzzle and not a copy of the position, which is
      // how the flash follows the gun as it moves.
      EXPECT_EQ(s.pPos, order[i] == 0 ? &gan_pos1P : &gan_pos2P);
      EXPECT_EQ(s.vDir, shot->m_vStep);
    }
    EXPECT_NE(g_pFenwirth->m_slot[shot->m_iMuzzleSlot[0]].iDataNo,
              g_pFenwirth->m_slot[shot->m_iMuzzleSlot[1]].iDataNo);
  }
  EXPECT_EQ(g_PlayerShotCounter, 4);
}

TEST_F(GunShots, TheCueAimsByTheHeightAndHalfTheShotsSoundLate) {
  audiotest::RequestLogScope log;
  // A fixed seed makes the random delays repeat, so the count of late cues at the end does not
  // vary from run to run.
  ov::_sRandom::initRandMT(5489);
  const float heights[] = {-384, -192, 0, 100, 383};
  int late = 0, shots = 0;
  for (float y : heights) {
    for (int k = 0; k < 4; ++k) {
      aimFrom(0, {0, y, -500}, {0, 50, 0});
      vrbRequestLog_clear();
      const u32 fired = ov::_sSystem::ulCount;
      tskPlayerShotGun* shot = fire(0);
      const int delay = shot->m_iCueDelay;
      // Heights from -384 to 384 map onto 0 to 1000, and the cast drops the fraction: -384 gives
      // 0, -192 gives 250, 0 gives 500, 100 gives 630 and 383 gives 998.
      EXPECT_EQ(shot->m_iCueAim, static_cast<int>((y / 768.0f + 0.5f) * 1000.0f));
      frame();
      const auto cues = log.of("vrbAudio_request_add_gun_ics");
      ASSERT_EQ(cues.size(), 1u);
      EXPECT_EQ(cues[0].id, static_cast<u32>(shot->m_iCueAim));
      // With delay 0 the cue is logged in the frame of firing, with delay 1 in the next. Summing
      // the delays therefore counts the late shots.
      EXPECT_EQ(cues[0].frame, fired + static_cast<u32>(delay));
      late += delay;
      ++shots;
      shot->terminate();
    }
  }
  EXPECT_GT(late, 0);
  EXPECT_LT(late, shots);
}

TEST_F(GunShots, TheNearestLiveShotPassesAtItsDistance) {
  std::list<acpCollisionData*>& list = g_pPlayerManager->m_shotList;
  const V3 kept = {9, 9, 9};
  V3 offset = kept;
  // With no shot to measure, the function returns 1000000 and leaves the caller's offset as it
  // was.
  EXPECT_EQ(acpPlayer::getDistToNearestBullet({0, 0, 0}, offset), 1000000.0f);
  EXPECT_EQ(offset, kept);

  acpCollisionData far{{-10, 1000, 0}, {10, 1000, 0}};  // exactly 1000 away
  acpCollisionData still{{3, 0, 0}, {3, 0, 0}};           // no length: skipped
  acpPlayer::addList(&far);
  acpPlayer::addList(&still);
  // The limit is exclusive: a shot at exactly 1000 counts as none. The zero-length one is only 3
  // away, so it would have won had it not been skipped.
  EXPECT_EQ(acpPlayer::getDistToNearestBullet({0, 0, 0}, offset), 1000000.0f);
  EXPECT_EQ(offset, kept);

  // Past its start: the start is nearest, the offset keeps only what lies
  // across the segment.
  acpCollisionData along{{0, 0, 0}, {10, 0, 0}};
  acpPlayer::addList(&along);
  // From (-5, 3, 0) to the start is (5, -3, 0), of length sqrt(25 + 9). Taking away the part along
  // the segment leaves (0, -3, 0), so the offset's length need not equal the distance returned.
  EXPECT_FLOAT_EQ(acpPlayer::getDistToNearestBullet({-5, 3, 0}, offset), std::sqrt(34.0f));
  EXPECT_EQ(offset, (V3{0, -3, 0}));

  // Two at 3: the newer one wins.
  list.clear();
  acpCollisionData older{{0, 3, 0}, {10, 3, 0}}, newer{{0, -3, 0}, {10, -3, 0}};
  acpPlayer::addList(&older);
  acpPlayer::addList(&newer);
  EXPECT_FLOAT_EQ(acpPlayer::getDistToNearestBullet({5, 0, 0}, offset), 3.0f);
  EXPECT_EQ(offset, (V3{0, -3, 0}));
  // The list holds pointers to locals of this test, so it must be emptied before they go out of
  // scope.
  list.clear();
}

}  // namespace

}  // namespace shot_gun_test
}  // namespace shottest
