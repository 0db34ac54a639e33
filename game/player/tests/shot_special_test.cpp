// The oar stroke, the slingshot pellet and the elephant's attacks in a live
// collision world, frame by frame: their timing, the lines they test, what
// they strike and the cues, marks and effects they leave.
#include "game/player/tests/ShotWorld.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/player/Vehicle.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"

namespace shottest {

namespace shot_special_test {
namespace {

// Compares axis by axis within 1e-4, since the expected points are worked out by hand and rounding
// differs slightly.
void expectNear(const V3& got, const V3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// Fixture for the oar, the pellet and the elephant. These tasks may end inside frame(), so the
// tests take ulHandle at once and ask alive() before reading through the task pointer again.
class SpecialShots : public ShotWorld {
 protected:
  void SetUp() override {
    ShotWorld::SetUp();
    // The vehicle is a member and so outlives the test body. Tests move it or give it a velocity
    // directly, and TearDown drops the pointer before the base teardown.
    g_pVehicle = &vehicle;
  }
  void TearDown() override {
    g_bContinuePause = false;
    g_ctxDebug.m_bPause = false;
    g_pVehicle = nullptr;
    ShotWorld::TearDown();
  }
  static void aimFrom(int player, const V3& aim, const V3& origin) {
    gan_v[player][0] = aim.x;
    gan_v[player][1] = aim.y;
    gan_v[player][2] = aim.z;
    (player == 0 ? col_pos1P : col_pos2P) = origin;
    (player == 0 ? gan_pos1P : gan_pos2P) = origin + V3{1, -1, 0};
  }
  // A swing waits 4 frames, then moves for 10. Its box is 8 wide and 13 deep, centred 10 ahead,
  // and the sweep vector is 2.5 long.
  static tskPlayerShotOar* swing(int player) {
    return new tskPlayerShotOar(4, 10, 10.0f, 8.0f, 13.0f, 2.5f, player, false, 2);
  }
  // A thrown oar has no box, so its sizes are zero; the 10 is its speed along the aim.
  static tskPlayerShotOar* throwOar(int player) {
    return new tskPlayerShotOar(4, 10, 0.0f, 0.0f, 0.0f, 10.0f, player, true, 2);
  }
  static tskPlayerShotPachinko* pellet(int player) { return new tskPlayerShotPachinko(60.0f, 8, 60, 4.0f, player, 3); }
  // Whether the task still runs (its handle resolves).
  static bool alive(u32 id) { return ov::_sIdManager::get(id) != nullptr; }
  // Cue ids of one request function, in order.
  static std::vector<u32> cues(const audiotest::RequestLogScope& log, const char* call) {
    // The log's own order is kept, so comparing whole vectors checks the order of cues as well as
    // their ids.
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : log.of(call)) out.push_back(e.id);
    return out;
  }

  acpVehicle vehicle;
};

// Within a player's three cues the id falls by one as the aim moves up a band: 0x40d0205 at -300,
// 0x40d0204 at 0 and 0x40d0203 at 300. An aim of 2000 gives the same cue as 300. The origin at
// height 300 keeps the ground's own cues out of the log.
TEST_F(SpecialShots, TheOarSwingCueComesByRowAndBand) {
  struct Row {
    int player;
    float aimY;
    u32 cue;
  };
  const Row rows[] = {
      {0, -300, 0x40d0205}, {0, 0, 0x40d0204}, {0, 300, 0x40d0203},  {1, -300, 0x40c0202},
      {1, 0, 0x40c0201},    {1, 300, 0x40c0200},
      // The debug mouse beyond the window: kept to the table's ends.
      {0, 2000, 0x40d0203}, {1, -2000, 0x40c0202},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.player << " " << r.aimY);
    audiotest::RequestLogScope log;
    aimFrom(r.player, {0, r.aimY, -500}, {0, 300, 0});
    tskPlayerShotOar* oar = swing(r.player);
    const u32 id = oar->ulHandle;
    // The cue is due in the fifth frame, so four frames must pass in silence first.
    for (int f = 1; f <= 4; ++f) frame();
    EXPECT_TRUE(log.all().empty());
    frame();
    EXPECT_EQ(cues(log, "vrbAudio_request_add_base"), std::vector<u32>{r.cue});
    oar->terminate();
    EXPECT_FALSE(alive(id));
  }
}

// Follows a swing that meets nothing through its whole life: four waiting frames, ten moving ones,
// and the end in the fifteenth.
TEST_F(SpecialShots, TheOarSweepsTenFramesAlongFourCornersThenEnds) {
  audiotest::RequestLogScope log;
  aimFrom(0, {0, 0, -500}, {0, 300, 0});
  tskPlayerShotOar* oar = swing(0);
  const u32 id = oar->ulHandle;
  const V3 sweep = {0, 2.5f / -1.414f, 2.5f / -1.414f};
  expectNear(oar->m_vSweep, sweep);
  // Corners: (-4, 1, 6.5), (-4, 1, -6.5), (4, 1, -6.5), (4, 1, 6.5) plus
  // (0, 10, -10), from the origin; the centre 10 ahead.
  const V3 corners[4] = {{-4, 311, -3.5f}, {-4, 311, -16.5f}, {4, 311, -16.5f}, {4, 311, -3.5f}};
  for (int i = 0; i < 4; ++i) expectNear(oar->m_vEnd[i], corners[i]);
  expectNear(oar->m_vEnd[4], {0, 300.2f, -10});
  std::vector<int> moving;
  V3 lastEnd = oar->m_vEnd[0];
  for (int f = 1; f <= 16 && alive(id); ++f) {
    frame();
    // The oar can end inside the frame just run, so the handle is asked before any of its members
    // are read.
    if (!alive(id)) {
      EXPECT_EQ(f, 15);
      break;
    }
    // Age 0 means the oar is still waiting; its lines have not moved yet.
    if (oar->m_iAge == 0) continue;
    moving.push_back(f);
    // The corner lines are five sweeps long but advance three per frame, so consecutive lines
    // overlap by two sweeps, or 5 units, and leave no gap between frames.
    for (int i = 0; i < 4; ++i) expectNear(oar->m_vEnd[i] - oar->m_vStart[i], sweep * 5.0f);
    expectNear(oar->m_vEnd[0] - lastEnd, sweep * 3.0f);
    // The fifth line is not swept: it keeps pointing 10 straight ahead.
    expectNear(oar->m_vEnd[4] - oar->m_vStart[4], V3{0, 0, -10});
    lastEnd = oar->m_vEnd[0];
  }
  EXPECT_EQ(moving, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(log.all().size(), 1u);  // the swing cue only
}

TEST_F(SpecialShots, AnOarOnAnEnemyPlaysBothCuesAndLeavesNothing) {
  audiotest::RequestLogScope log;
  aimFrom(0, {0, 0, -500}, {0, 50, 0});
  // The power checked below is a base of 150 times this factor: 150 * 0.7 = 105.
  paramtest::putDifficulty({0, 0.0f, 1.0f, true});  // a pair's 0.7
  const M34 bodyAt = at(0, 52, -12);
  Sphere body(10, 0x407, &bodyAt);  // BODY, ENEMY
  tskPlayerShotOar* oar = swing(0);
  const u32 id = oar->ulHandle;
  // The fifth frame is the first in which the oar tests its lines, so the hit, the swing cue and
  // the end all fall into it.
  for (int f = 1; f <= 5; ++f) frame();
  EXPECT_FALSE(alive(id));
  EXPECT_TRUE(body.m_bHit);
  EXPECT_FLOAT_EQ(body.m_fPower, 105.0f);
  EXPECT_EQ(body.m_iShotID, 0);
  EXPECT_EQ(body.m_iPlayer, 0);
  // The swing cue of the fifth frame, the striking player's enemy cue.
  EXPECT_EQ(cues(log, "vrbAudio_request_add_base"), (std::vector<u32>{0x40d0204, 0x4124812}));
  const auto positional = log.of("vrbAudio_request3d_add_base");
  ASSERT_EQ(positional.size(), 1u);
  // The positional cue is one of two, so both are accepted; its position must be exactly the point
  // of the hit.
  EXPECT_TRUE(positional[0].id == 0x40c0201 || positional[0].id == 0x40d0204) << std::hex << positional[0].id;
  EXPECT_TRUE(body.m_HitResult.pos == positional[0].position);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
  EXPECT_TRUE(g_pEnemyManager->m_impacts.empty());
  EXPECT_TRUE(grassHits().empty());
}

TEST_F(SpecialShots, AThrownOarTestsFromOneStepOut) {
  audiotest::RequestLogScope log;
  vehicle.m_vVelocity = {0, 0, -1};
  aimFrom(1, {0, 0, -500}, {0, 50, 0});
  // Forward: 10 along the aim plus the vehicle's -1: the first segment
  // runs from z = -11 to z = -22.11.
  const M34 behindAt = at(0, 50, -5), aheadAt = at(0, 50, -20);
  // This sphere spans z = -2 to -8, short of the first segment's start at -11, so a thrown oar
  // misses whatever is that close. The other spans -19 to -21, inside the segment.
  Sphere behind(3, 0x407, &behindAt);
  Sphere ahead(1, 0x407, &aheadAt);
  tskPlayerShotOar* oar = throwOar(1);
  expectNear(oar->m_vForward, {0, 0, -11});
  for (int f = 1; f <= 4; ++f) frame();
  // Nothing is tested during the wait, even with an enemy already in the path.
  EXPECT_FALSE(ahead.m_bHit);
  frame();
  EXPECT_FALSE(behind.m_bHit);
  EXPECT_TRUE(ahead.m_bHit);
  EXPECT_EQ(ahead.m_iPlayer, 1);
  EXPECT_EQ(cues(log, "vrbAudio_request_add_base"), (std::vector<u32>{0x40c0201, 0x412481d}));
}

TEST_F(SpecialShots, PausesHoldTheOarAndItsSwingCue) {
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug pause" : "continue pause");
    audiotest::RequestLogScope log;
    aimFrom(0, {0, 0, -500}, {0, 300, 0});
    tskPlayerShotOar* oar = swing(0);
    frame();
    g_ctxDebug.m_bPause = debug;
    g_bContinuePause = !debug;
    for (int f = 0; f < 10; ++f) frame();
    // One frame ran before the pause. Ten paused frames later both counters still show just that
    // one step, so paused frames do not count at all.
    EXPECT_EQ(oar->m_iSwingCueDelay, 4);
    EXPECT_EQ(oar->m_iStartDelay, 3);
    g_ctxDebug.m_bPause = g_bContinuePause = false;
    // Counting resumes at the second frame: silence up to the fourth, then the cue and the first
    // move in the fifth, as without a pause.
    for (int f = 2; f <= 4; ++f) frame();
    EXPECT_TRUE(log.all().empty());
    frame();
    EXPECT_EQ(log.all().size(), 1u);
    EXPECT_EQ(oar->m_iAge, 1);
    oar->terminate();
  }
}

// The aim falls 5 in 100, about 3 units per 60-unit step. The lower line goes from 0.5 to -2.5 and
// meets the ground near z = -10; the upper goes from 5.5 to 2.5 and stays above it.
TEST_F(SpecialShots, APelletLeavesAfterItsFlashAndStopsOnTheGroundByItsLowerLine) {
  audiotest::RequestLogScope log;
  // Down 3 units a frame: the lower line (1 below) crosses the ground in
  // the first moving frame, the upper line (4 above) stays clear.
  aimFrom(0, {0, -5, -100}, {0, 1.5f, 0});
  tskPlayerShotPachinko* shot = pellet(0);
  const u32 id = shot->ulHandle;
  EXPECT_EQ(cues(log, "vrbAudio_request_add_base"), std::vector<u32>{0x9191401});
  ASSERT_EQ(g_pPlayerManager->m_shotList.size(), 1u);
  const acpCollisionData* segment = g_pPlayerManager->m_shotList.front();
  EXPECT_EQ(segment->start, (V3{0, 1.5f, 0}));
  // The listed segment reaches one step ahead of the pellet from the moment it is built, so it
  // already has length while the pellet waits.
  EXPECT_EQ(segment->end, segment->start + shot->m_vStep);
  expectNear(shot->m_vStart[1], {0, 5.5f, 0});
  expectNear(shot->m_vStart[2], {0, 0.5f, 0});
  for (int f = 1; f <= 8; ++f) {
    frame();
    // The flash starts in the sixth frame, while the pellet itself waits through all eight. A
    // negative slot means no flash yet.
    EXPECT_EQ(shot->m_iFlashSlot >= 0, f >= 6) << f;
    EXPECT_EQ(shot->m_iAge, 0);
    EXPECT_EQ(segment->start, (V3{0, 1.5f, 0}));
  }
  // The slot number is read now because the next frame ends the pellet.
  const vrbFenwirth::SSlot& flash = g_pFenwirth->m_slot[shot->m_iFlashSlot];
  EXPECT_EQ(flash.iDrawGroup, 0);
  EXPECT_EQ(flash.pPos, &gan_pos1P);
  EXPECT_EQ(flash.vDir, shot->m_vStep);
  frame();  // the ninth: the segments built at construction are tested
  EXPECT_FALSE(alive(id));
  EXPECT_TRUE(g_pPlayerManager->m_shotList.empty());
  ASSERT_EQ(g_pBulletMarkManager->m_iDataNum, 1);
  EXPECT_NEAR(g_pBulletMarkManager->m_pFirst->m_mtxLocal.m[0][0], 1.0f, 1e-5f);
  ASSERT_EQ(grassHits().size(), 1u);
  const vrbFenwirth::SSlot& hit = g_pFenwirth->m_slot[grassHits()[0]];
  EXPECT_EQ(hit.vPos.x, 0.0f);
  EXPECT_EQ(hit.vPos.y, 0.0f);
  EXPECT_LT(hit.vPos.z, 0.0f);
  // Unlike a gun shot, a pellet striking the ground reports no impact to the enemy manager.
  EXPECT_TRUE(g_pEnemyManager->m_impacts.empty());
}

TEST_F(SpecialShots, APelletFliesItsLifeTestingBeforeItAdvances) {
  aimFrom(1, {0, 100, -100}, {0, 10, 0});
  const M34 bodyAt = at(0, 10, -50);
  Sphere body(1, 0x10407, &bodyAt);  // passable: reported, flown through
  tskPlayerShotPachinko* shot = pellet(1);
  const u32 id = shot->ulHandle;
  const V3 step = shot->m_vStep;
  // The waiting frames are run off first; they do not use up the pellet's life.
  for (int f = 1; f <= 8; ++f) frame();
  int frames = 8;
  while (alive(id) && frames < 100) {
    // Taken before the frame to show the order inside it: afterwards the listed segment still
    // begins here, while the pellet's own start is already one step further on.
    const V3 start = shot->m_vStart[0];
    frame();
    ++frames;
    if (!alive(id)) break;
    EXPECT_EQ(g_pPlayerManager->m_shotList.front()->start, start);
    EXPECT_EQ(shot->m_vStart[0], start + step);
  }
  // Eight waiting frames, 60 of flight and one more in which the pellet ends.
  EXPECT_EQ(frames, 8 + 61);
  EXPECT_FALSE(body.m_bHit);  // the centre line is never tested
}

// The distances fit a blast centre 35 ahead of the vehicle: z = 35 first, then 135 after the move
// to 100. The enemy at 94 is 59 and then 41 away and is struck twice; the one at 150 is 115 and
// then 15 away and is struck once.
TEST_F(SpecialShots, TheTrampleBlastsAheadOfTheVehicleAsItIsAtEachBlast) {
  enemytest::TTestEnemy* edge = new enemytest::TTestEnemy(3, at(0, 0, -25));  // exactly 60 from the first
  enemytest::TTestEnemy* near = new enemytest::TTestEnemy(3, at(0, 0, 94));
  enemytest::TTestEnemy* later = new enemytest::TTestEnemy(3, at(0, 0, 150));  // near the second only
  auto damage = [](enemytest::TTestEnemy* e) { return e->m_Modules.m_LifeModule.m_fDamageOutside; };
  ElephantAttack();
  std::vector<int> blasts;
  for (int f = 1; f <= 40; ++f) {
    // The vehicle moves between the blasts, so a centre fixed at the start of the attack would
    // miss the enemy at 150.
    if (f == 20) vehicle.m_vPos = {0, 0, 100};
    const float before = damage(near) + damage(later);
    frame();
    // A blast shows as a change in damage. The enemy at the edge is left out of the sum and
    // checked on its own.
    if (damage(near) + damage(later) != before) blasts.push_back(f);
  }
  EXPECT_EQ(blasts, (std::vector<int>{5, 38}));
  // The radius of 60 is exclusive: an enemy at exactly that distance takes nothing.
  EXPECT_EQ(damage(edge), 0.0f);
  EXPECT_EQ(damage(near), 100.0f);
  EXPECT_EQ(damage(later), 50.0f);
  const PlayerShotRecord& r = getPlayerShotRecords().back();
  EXPECT_EQ(r.kind, PlayerShotRecord::ElephantBomb);
  // The first blast comes after 5 frames and the second 33 later, which is the 38 seen above.
  EXPECT_EQ(r.args, (std::vector<double>{5, 33, 60, 60}));
}

TEST_F(SpecialShots, TheTuskSweepTestsOutThenBack) {
  vehicle.m_vPos = {10, 0, 0};
  vehicle.m_mtxWorld = M34{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
  g_PlayerShotCounter = 4;
  auto* sweep = new tskElephantShot(1, 2, 10.0f, 5.0f, 0.0f, 4.0f, 2.5f);
  const u32 id = sweep->ulHandle;
  // The sweep takes its id from the same counter as the players' shots.
  EXPECT_EQ(sweep->m_iShotID, 4);
  EXPECT_EQ(sweep->m_iFlags, 1);
  EXPECT_FLOAT_EQ(sweep->m_fPower, 50.0f);
  // Points (x along the sweep, y across, z the height) through the
  // transpose of the turn: world (10 - z, y, x).
  struct Row {
    int frame;
    V3 start[2], end[2];
  };
  // The two lines are 10 long, at height 5 and 2 to either side, and shift by 2.5 a frame. Going
  // out they start at z = 5, then 2.5; coming back they point the other way and move from -5 to 0
  // in two frames.
  const Row rows[] = {
      {2, {{5, 2, 5}, {5, -2, 5}}, {{5, 2, -5}, {5, -2, -5}}},
      {3, {{5, 2, 2.5f}, {5, -2, 2.5f}}, {{5, 2, -7.5f}, {5, -2, -7.5f}}},
      {8, {{5, 2, -5}, {5, -2, -5}}, {{5, 2, 5}, {5, -2, 5}}},
      {10, {{5, 2, 0}, {5, -2, 0}}, {{5, 2, 10}, {5, -2, 10}}},
  };
  int f = 0;
  for (const Row& r : rows) {
    while (f < r.frame) {
      frame();
      ++f;
    }
    SCOPED_TRACE(f);
    for (int i = 0; i < 2; ++i) {
      expectNear(sweep->m_vStart[i], r.start[i]);
      expectNear(sweep->m_vEnd[i], r.end[i]);
    }
  }
  EXPECT_TRUE(alive(id));
  frame();  // the eleventh: the back phase is done
  EXPECT_FALSE(alive(id));

  // On a body: one of its two cues, then the end.
  audiotest::RequestLogScope log;
  // The centre lies on the first line of the out phase, which runs at x = 5, y = 2 from z = 5 to
  // -5, so the hit comes in the second frame.
  const M34 bodyAt = at(5, 2, 0);
  Sphere body(1, 0x407, &bodyAt);
  sweep = new tskElephantShot(1, 2, 10.0f, 5.0f, 0.0f, 4.0f, 2.5f);
  const u32 second = sweep->ulHandle;
  frame();
  frame();
  EXPECT_FALSE(alive(second));
  EXPECT_TRUE(body.m_bHit);
  const auto played = cues(log, "vrbAudio_request_add_base");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0] == 0x40c0201 || played[0] == 0x40c0202);
}

}  // namespace

}  // namespace shot_special_test
}  // namespace shottest
