// Horsefly flight: the aims, fly-away, the flight parameters, escapes,
// keeping in line and the dive.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/enemy/tests/HorseflyFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "platform/arcade/input/Interface.h"

namespace enemytest {

namespace horsefly_flight_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

class HorseflyFlight : public HorseflyFixture {
 protected:
  // Expected aims are built with the enemy base's own unprojection, so the rows name pixels and a
  // depth instead of world numbers that depend on the camera.
  static _sVector3d screen(float x, float y, float depth) {
    _sVector3d p;
    VRBEnemyBase::getUnProjectXYZ(&p, x, y, depth, -1, nullptr);
    return p;
  }
  // This tests a box, not a sphere: with r = 10 a point may be 10 off on all three axes at once,
  // about 17.3 away in a straight line.
  static bool within(const _sVector3d& p, const _sVector3d& centre, float r) {
    return std::fabs(p.x - centre.x) <= r && std::fabs(p.y - centre.y) <= r && std::fabs(p.z - centre.z) <= r;
  }
};

// Runs calcTarget() twice for every aim type, once as the base aim and once as the aim in force,
// because the two take different branches and often give different targets.
TEST_F(HorseflyFlight, EveryAimAsBaseAimAndAsAimInForce) {
  _sInterface::mousePosX = 300;
  _sInterface::mousePosY = 200;
  g_pEnemyManager->m_AttackPoint.m_pos[0].vPos = {1, 2, 3};
  TTestEnemy* boss = spawn(13, 40, 0, -100);
  boss->m_Modules.m_MoveModule.m_vPos = {40, 0, -100};
  const u32 bossHandle = boss->ulHandle;
  // Four types are expected to fall back to the mouse pointer at depth 80 when they are the base
  // aim: AIMPOS_NONE, AIMPOS_2D, AIMPOS_MOUSE and AIMPOS_FLYAWAY.
  const _sVector3d pointer = screen(300, 200, 80);
  // A row that expects this far-off value back says that the aim leaves the target alone.
  const _sVector3d marker{500, 500, 500};  // the target before the step
  using Check = std::function<bool(const _sVector3d&)>;
  // Both helpers return a lambda that copies the wanted point, since the parameter is gone by the
  // time the check runs.
  const auto exactly = [](_sVector3d want) { return [want](const _sVector3d& p) { return length(p - want) < 1e-3f; }; };
  const auto near = [](_sVector3d want) { return [want](const _sVector3d& p) { return within(p, want, 10); }; };
  struct Row {
    Fly::AIMPOS_TYPE type;
    Check asBase;   // a free horsefly whose aim in force is AIMPOS_NONE
    Check inForce;  // the aim in force
  };
  // With the aim in force m_vecAim is {100, 150, 40}. AIMPOS_2D uses x and y as pixels at depth
  // 80, while AIMPOS_PLAYER also takes the 40 as its depth.
  const Row rows[] = {
      {Fly::AIMPOS_NONE, exactly(pointer), exactly(pointer)},
      {Fly::AIMPOS_2D, exactly(pointer), exactly(screen(100, 150, 80))},
      {Fly::AIMPOS_3D, near({10, 20, -50}), exactly({7, 8, 9})},
      {Fly::AIMPOS_3DOFFSET_ABS, exactly(marker), exactly(marker)},
      {Fly::AIMPOS_3DOFFSET_CAM, exactly(marker), exactly(marker)},
      {Fly::AIMPOS_MOUSE, exactly(pointer), exactly(pointer)},
      {Fly::AIMPOS_VEHICLE, near({0, 38, 0}), exactly(marker)},
      {Fly::AIMPOS_ENEMY, exactly({40, 50, -100}), exactly({40, 50, -100})},
      {Fly::AIMPOS_PLAYER, exactly(_sVector3d::zero), exactly(screen(100, 150, 40))},
      {Fly::AIMPOS_BACK, near({1, 12, 3}), exactly(marker)},
      {Fly::AIMPOS_FLYAWAY, exactly(pointer), exactly(marker + _sVector3d{0, 1, 0})},
  };
  // A new aim type without a row here stops the build.
  static_assert(std::size(rows) == Fly::AIMPOS_NUM);
  for (const Row& r : rows) {
    for (bool inForce : {false, true}) {
      SCOPED_TRACE(std::to_string(r.type) + (inForce ? " in force" : " as base"));
      Fly* f = fly(0, 0, -80);
      // The option is an offset for AIMPOS_BACK, {1, 2, 3} + {0, 10, 0} = {1, 12, 3}, but the
      // hover point itself for AIMPOS_3D.
      f->m_vecOptionParam = r.type == Fly::AIMPOS_BACK ? _sVector3d{0, 10, 0} : _sVector3d{10, 20, -50};
      f->m_idTgtEnemy = bossHandle;
      // Added to the boss at {40, 0, -100}, this gives the {40, 50, -100} expected from
      // AIMPOS_ENEMY.
      f->m_vecTgtEnemyOffset = {0, 50, 0};
      f->m_vecTgtPos = marker;
      if (inForce) {
        f->m_eAimType = r.type;
        f->m_vecAim = r.type == Fly::AIMPOS_3D ? _sVector3d{7, 8, 9} : _sVector3d{100, 150, 40};
      } else {
        f->m_eAimTypeBase = r.type;
      }
      f->calcTarget();
      EXPECT_TRUE((inForce ? r.inForce : r.asBase)(f->m_vecTgtPos))
          << f->m_vecTgtPos.x << ", " << f->m_vecTgtPos.y << ", " << f->m_vecTgtPos.z;
      // This marks the horsefly to end; the frame() after the loops lets the marked ones go.
      f->setTerminate(true);
    }
  }
  frame();

  // A stale handle leaves the target where it was.
  Fly* f = fly();
  f->m_eAimTypeBase = Fly::AIMPOS_ENEMY;
  f->m_idTgtEnemy = bossHandle;
  f->m_vecTgtPos = marker;
  // The qualified call ends the boss at once, without a frame, while the horsefly still holds its
  // handle.
  boss->_sTask::terminate();
  f->m_vecTgtPos = marker;
  f->calcTarget();
  EXPECT_EQ(f->m_vecTgtPos, marker);
}

TEST_F(HorseflyFlight, TheBaseAimsFollowTheirReferences) {
  // Base AIMPOS_3D hovers: the target jumps round the point every frame.
  Fly* hover = fly();
  hover->m_eAimTypeBase = Fly::AIMPOS_3D;
  hover->m_vecOptionParam = {0, 0, -80};
  std::vector<_sVector3d> seen;
  for (int n = 0; n < 5; ++n) {
    hover->calcTarget();
    EXPECT_TRUE(within(hover->m_vecTgtPos, {0, 0, -80}, 10));
    seen.push_back(hover->m_vecTgtPos);
  }
  EXPECT_NE(seen[0], seen[1]);

  // Base AIMPOS_VEHICLE trails 30 frames of the vehicle's motion once the
  // swarm has a group (no jeep here: its position is the origin).
  Fly* trail = fly();
  trail->m_eAimTypeBase = Fly::AIMPOS_VEHICLE;
  trail->m_vecAllyPos = {5, 0, 0};
  trail->calcTarget();
  EXPECT_TRUE(within(trail->m_vecTgtPos, {0, 38, 0}, 10));
  // m_vecAllyPos is the vehicle's position from the step before, so a move from {5, 0, 0} to the
  // origin is a speed of {-5, 0, 0}.
  EXPECT_EQ(trail->m_vecOffsetSpd, (_sVector3d{-5, 0, 0}));
  fly();
  // One member is asked for and three horseflies are free, so the group takes just the one made
  // above and leaves the others.
  Group::s_iMemberNum = 1;
  new Group(0);  // catches the newest, so trail stays free
  ASSERT_EQ(trail->getGroupPtr(), nullptr);
  trail->m_vecAllyPos = {5, 0, 0};
  trail->calcTarget();
  // Thirty frames behind a speed of -5 is 0 - 30 * -5 = 150 on x; the 38 on y is the same height
  // as without a group.
  EXPECT_TRUE(within(trail->m_vecTgtPos, {150, 38, 0}, 10));

  // An AIMPOS_3D aim in force with base AIMPOS_BACK moves with attack
  // position 0, and so do the queued points.
  g_pEnemyManager->m_AttackPoint.m_vSpeed[0] = {1, 0, 2};
  Fly* back = fly();
  back->m_eAimTypeBase = Fly::AIMPOS_BACK;
  back->m_eAimType = Fly::AIMPOS_3D;
  back->m_vecAim = {100, 0, 0};
  back->m_vecTgtPos = {500, 500, 500};  // far: no advance
  back->m_aimQueue.push_back({Fly::AIMPOS_3D, _sVector3d{0, 0, 0}});
  back->m_aimQueue.push_back({Fly::AIMPOS_2D, _sVector3d{0, 0, 0}});
  back->calcTarget();
  // The aim {100, 0, 0} moves by the attack position's speed {1, 0, 2}. The queued AIMPOS_3D point
  // moves alike, but the AIMPOS_2D one holds pixels and must stay.
  EXPECT_EQ(back->m_vecTgtPos, (_sVector3d{101, 0, 2}));
  EXPECT_EQ(back->m_aimQueue[0].second, (_sVector3d{1, 0, 2}));
  EXPECT_EQ(back->m_aimQueue[1].second, (_sVector3d{0, 0, 0}));
  g_pEnemyManager->m_AttackPoint.m_vSpeed[0] = _sVector3d::zero;
}

TEST_F(HorseflyFlight, FlyAwayTakesEveryHorseflyOfTheSwarmUntilANewManager) {
  Fly* a = fly();
  new Group(0);
  int iv[3] = {5, 0, 0};
  float xyz[3] = {0, 0, 0};
  EnemyHorseflyCommand(iv, xyz);
  EXPECT_EQ(Manager::s_vecFlyAway, (_sVector3d{0, 0, 1}));
  EXPECT_EQ(a->getGroupPtr(), nullptr);  // the groups ended, the members free
  // Made after the command, this one must be taken as well: the fly-away state belongs to the
  // swarm, not to the members present when it was given.
  Fly* later = fly();
  frame();
  for (Fly* f : {a, later}) {
    EXPECT_EQ(f->m_eAimType, Fly::AIMPOS_FLYAWAY);
    EXPECT_EQ(f->m_vecFlyAway, (_sVector3d{0, 0, 1}));
  }
  for (int n = 0; n < 3; ++n) {
    frame();
    EXPECT_NEAR(length(a->m_vecTgtPos - a->m_vecTgtPosOld - _sVector3d{0, 0, 1}), 0, 1e-4) << n;
    EXPECT_EQ(a->m_eAimType, Fly::AIMPOS_FLYAWAY);
  }
  float direction[3] = {0, 3, 4};
  EnemyHorsefly_setFlyAway(direction);
  // The direction is normalised: {0, 3, 4} has length 5 and becomes {0, 0.6, 0.8}.
  EXPECT_NEAR(length(Manager::s_vecFlyAway - _sVector3d{0, 0.6f, 0.8f}), 0, 1e-6);
  a->setTerminate(true);
  later->setTerminate(true);
  frames(2);
  // The old manager must be gone first, because it is the making of a new one that resets the
  // static fly-away state.
  ASSERT_EQ(swarm(), nullptr);
  Fly* fresh = fly();
  EXPECT_FALSE(Manager::s_bFlyAway);
  EXPECT_EQ(Manager::s_vecFlyAway, (_sVector3d{0, 1, 0}));
  frame();
  EXPECT_NE(fresh->m_eAimType, Fly::AIMPOS_FLYAWAY);
}

TEST_F(HorseflyFlight, ParametersGlideTowardTheirDraws) {
  Fly* f = fly();
  f->m_fAccelLimit = 0;
  f->m_fAccelLimitTgt = 1;
  f->m_fSpdMax = 2;
  f->m_fSpdMaxTgt = 1;
  f->calcParam();
  // Both gaps are 1, so one call moves each value by 0.1 toward its target, whether up (0 to 0.1)
  // or down (2 to 1.9).
  EXPECT_FLOAT_EQ(f->m_fAccelLimit, 0.1f);
  EXPECT_FLOAT_EQ(f->m_fSpdMax, 1.9f);
  struct Row {
    int state;
    float accelLow, accelHigh, speedLow, speedHigh;
  };
  for (const Row& r : {Row{0, 0.2f, 0.3f, 1.7f, 2.5f}, Row{1, 0.12f, 0.13f, 0.6f, 0.8f}, Row{2, 0.5f, 0.6f, 2.0f, 2.5f}}) {
    for (int n = 0; n < 50; ++n) {
      // The targets are random, hence 50 draws against the range. A true second argument also puts
      // the maximum speed on its target at once, with no glide.
      f->setParamByState(r.state, n % 2 == 0);
      EXPECT_GE(f->m_fAccelLimitTgt, r.accelLow);
      EXPECT_LE(f->m_fAccelLimitTgt, r.accelHigh);
      EXPECT_GE(f->m_fSpdMaxTgt, r.speedLow);
      EXPECT_LE(f->m_fSpdMaxTgt, r.speedHigh);
      if (n % 2 == 0) {
        EXPECT_EQ(f->m_fSpdMax, f->m_fSpdMaxTgt);
      }
    }
  }
}

TEST_F(HorseflyFlight, AnEscapeFleesAShotOnceIn30Frames) {
  acpPlayerManager players;
  g_pPlayerManager = &players;
  acpCollisionData shot;
  shot.start = {-100, 5, -80};
  shot.end = {100, 5, -80};
  g_pPlayerManager->m_shotList.push_back(&shot);

  Fly* f = fly();
  f->m_vecPos = {0, 0, -80};
  _sVector3d offset;
  ASSERT_TRUE(f->isReadyToEscape(offset));
  // The offset points from the horsefly to the nearest point of the shot's line: the line runs
  // along x at y = 5, so it is {0, 5, 0}.
  EXPECT_EQ(offset, (_sVector3d{0, 5, 0}));
  f->beginEscape(offset);
  EXPECT_TRUE(f->m_bEscape);
  EXPECT_EQ(f->m_iEscapeItvl, 0);
  EXPECT_GE(f->m_fSpdMax, 2.0f);
  EXPECT_NEAR(length(f->m_vecSpd - _sVector3d{0, -f->m_fSpdMax, 0}), 0, 1e-5);
  ASSERT_EQ(f->m_aimQueue.size(), 1u);
  EXPECT_EQ(f->m_aimQueue[0].first, Fly::AIMPOS_3D);
  // The flight point lies 30 units from the horsefly, directly away from the shot.
  EXPECT_EQ(f->m_aimQueue[0].second, (_sVector3d{0, -30, -80}));
  EXPECT_FALSE(f->isReadyToEscape(offset));  // escaping
  f->m_bEscape = false;
  f->m_iEscapeItvl = 29;
  EXPECT_FALSE(f->isReadyToEscape(offset));  // too soon
  f->m_iEscapeItvl = 30;
  // The interval has passed and no escape is running, so distance alone can refuse here.
  f->m_vecPos = {0, -6, -80};
  EXPECT_FALSE(f->isReadyToEscape(offset));  // 11 away

  // Exactly on the shot's line: the speed stays and nothing is queued.
  Fly* on = fly();
  on->m_vecSpd = {1, 2, 3};
  on->beginEscape(_sVector3d::zero);
  EXPECT_TRUE(on->m_bEscape);
  EXPECT_EQ(on->m_vecSpd, (_sVector3d{1, 2, 3}));
  EXPECT_TRUE(on->m_aimQueue.empty());
  // The next advance with an empty queue ends it.
  on->m_eAimType = Fly::AIMPOS_NONE;
  on->calcTarget();
  EXPECT_FALSE(on->m_bEscape);

  // In a group that attacks no point is queued, and past half the attack
  // time nobody escapes.
  Group::s_iMemberNum = 1;
  Fly* member = fly(0, 0, -80);
  Group* g = new Group(0);
  ASSERT_EQ(member->getGroupPtr(), g);
  g->setCalcMode(Group::CALC_MODE_ATTACK);
  member->m_vecPos = {0, 0, -80};
  member->beginEscape({0, 5, 0});
  EXPECT_TRUE(member->m_aimQueue.empty());
  member->m_bEscape = false;
  member->m_iEscapeItvl = 30;
  // Half of the 240 attack frames is 120, which still allows an escape; 121 does not.
  g->m_iModeCount = 120;
  EXPECT_TRUE(member->isReadyToEscape(offset));
  g->m_iModeCount = 121;
  EXPECT_FALSE(member->isReadyToEscape(offset));

  // The list holds the address of the local shot, which is destroyed before players, so it is
  // emptied while both still exist.
  players.m_shotList.clear();
  g_pPlayerManager = nullptr;
}

TEST_F(HorseflyFlight, MembersKeepInLineOneOvertakeAFrame) {
  Fly* a = fly();
  Fly* b = fly();
  Fly* c = fly();
  Group* g = new Group(0);  // a, b, c front to back
  ASSERT_EQ(g->getMyRank(a), 0);
  struct Row {
    const char* name;
    _sVector3d gap;  // front member minus this one
    bool pushed;
  };
  for (const Row& r : {Row{"close", {3, 4, 0}, true}, Row{"at 10", {6, 8, 0}, false}, Row{"coinciding", {0, 0, 0}, false}}) {
    SCOPED_TRACE(r.name);
    // Equal maximum speeds keep anyone from overtaking, so the ranks hold while the spacing is
    // tested.
    a->m_fSpdMax = b->m_fSpdMax = c->m_fSpdMax = 1;
    b->m_vecPos = {0, 0, -80};
    a->m_vecPos = b->m_vecPos + r.gap;
    b->m_vecSpd = _sVector3d::zero;
    b->m_fAccelLimit = 1000;  // the steering is the whole way to the target
    b->calcTarget();
    const _sVector3d steer = b->m_vecTgtPos - b->m_vecPos;
    // The push is 0.1 long and points away from the member in front: a gap of {3, 4, 0} gives
    // {-0.06, -0.08, 0}. Coinciding members have no direction to be pushed in.
    const _sVector3d push = r.pushed ? r.gap * (-0.1f / length(r.gap)) : _sVector3d::zero;
    EXPECT_NEAR(length(b->m_vecAccel - (steer + push)), 0, 1e-4);
  }
  // The fastest at the back overtakes one place a frame.
  c->m_fSpdMax = 3;
  b->m_fSpdMax = 2;
  a->m_fSpdMax = 1;
  // The order goes from a, b, c to a, c, b, then c, a, b, and after b's own step c, b, a.
  c->calcTarget();
  EXPECT_EQ(g->getMyRank(c), 1);
  c->calcTarget();
  EXPECT_EQ(g->getMyRank(c), 0);
  b->calcTarget();
  EXPECT_EQ(g->getMyRank(b), 1);  // a, the slowest, is last now
  EXPECT_EQ(g->getMyRank(a), 2);
}

TEST_F(HorseflyFlight, TheSpeedStaysWithinItsLimitAndTheMoveModuleTakesThePosition) {
  Fly* f = fly();
  f->m_eAimTypeBase = Fly::AIMPOS_3DOFFSET_ABS;  // the target stays
  f->m_vecPos = {0, 0, -80};
  f->m_vecTgtPos = {100, 0, -80};
  f->m_fSpdMax = 2;
  f->m_fAccelLimit = 0.5f;
  f->m_vecSpd = _sVector3d::zero;
  for (int n = 1; n <= 6; ++n) {
    f->calcTarget();
    EXPECT_NEAR(length(f->m_vecAccel), 0.5f, 1e-5);
    // The speed grows 0.5 a frame, reaches 2 at n = 4 and stays there, although the acceleration
    // is still 0.5 long.
    EXPECT_NEAR(f->m_vecSpd.x, std::min(2.0f, 0.5f * n), 1e-5);
    EXPECT_EQ(f->m_Modules.m_MoveModule.m_vPos, f->m_vecPos + f->m_vecSpd);
    EXPECT_TRUE(f->m_Modules.m_MoveModule.m_bSkipOnce);
    // calcTarget() writes the new position to the move module and not to m_vecPos, so the test
    // carries it over for the next step.
    f->m_vecPos = f->m_Modules.m_MoveModule.m_vPos;
  }
}

TEST_F(HorseflyFlight, WallsClipTheTargetAndBounceTheFlight) {
  HorseflyWall wall(vrbColliTools::kColourGround, -50);
  {
    Fly* f = fly();
    f->m_eAimTypeBase = Fly::AIMPOS_3DOFFSET_ABS;  // the target stays
    f->m_vecPos = {0, 0, -20};
    f->m_vecTgtPos = {0, 0, -80};
    f->calcTarget();
    EXPECT_NEAR(length(f->m_vecTgtPos - _sVector3d{0, 0, -50}), 0, 1e-3);
    f->_sTask::terminate();
  }
  struct Row {
    const char* name;
    float from, speed;  // z of the horsefly and its speed toward the wall
  };
  for (const Row& r : {Row{"half past the wall", -49.5f, 1.0f}, Row{"capped", -49.5f, 2.5f},
                       Row{"from further", -48.0f, 2.5f}}) {
    SCOPED_TRACE(r.name);
    Fly* f = fly();
    f->m_eAimTypeBase = Fly::AIMPOS_3DOFFSET_ABS;
    f->m_vecPos = {0, 0, r.from};
    f->m_vecTgtPos = f->m_vecPos;
    // Without acceleration the given speed reaches the wall unchanged, and any difference
    // afterwards comes from the bounce.
    f->m_fAccelLimit = 0;
    f->m_fSpdMax = r.speed;
    f->m_vecSpd = {0, 0, -r.speed};
    f->calcTarget();
    // Twice the mirrored rest of the move, never above the maximum speed.
    const float rest = r.speed - (r.from - -50.0f);
    // The three rows have 0.5, 2 and 0.5 of their move left at the wall, giving speeds of 1, 2.5
    // (4 capped) and 1 away from it.
    EXPECT_NEAR(f->m_vecSpd.z, std::min(2 * rest, r.speed), 1e-4);
    EXPECT_NEAR(f->m_Modules.m_MoveModule.m_vPos.z, -50.0f + f->m_vecSpd.z, 1e-4);
    f->_sTask::terminate();
  }
}

TEST_F(HorseflyFlight, TheDiveReachesTheRectangleAndHitsOnceOnScreen) {
  main().m_iFrameCount = 1000;  // past every sound item's first interval
  g_pFenwirth = new vrbFenwirth();
  struct Row {
    const char* name;
    float x;  // of the rectangle point
    bool hits;
  };
  for (const Row& r : {Row{"on screen", 1500, true}, Row{"off screen", 2200, false}}) {
    SCOPED_TRACE(r.name);
    // Start and end of the region are equal, so the random draw can give one point only.
    Fly::s_fAttackRegionSX = Fly::s_fAttackRegionEX = r.x;
    Fly::s_fAttackRegionSY = Fly::s_fAttackRegionEY = 384;
    Fly* f = fly(0, 0, -80);
    // The pointer may dangle once the dive ends, so the handle is kept to ask whether the horsefly
    // still lives.
    const u32 handle = f->ulHandle;
    frame();
    const int before = VRBEnemyBase::getInAttackNum();
    f->setAttack();
    EXPECT_EQ(VRBEnemyBase::getInAttackNum(), before + 1);  // no limit asked
    vrbRequestLog_clear();
    // The dive takes 30 frames; after 31 the horsefly is on the point at depth 8, still alive and
    // silent, and the next frame ends it.
    frames(31);
    ASSERT_TRUE(alive(f, handle));
    _sVector3d seen;
    VRBEnemyBase::getProjectXYZ(&seen, &f->m_vecPos, -1, nullptr);
    EXPECT_NEAR(seen.x, r.x, 1e-2);
    EXPECT_NEAR(seen.y, 384, 1e-2);
    EXPECT_NEAR(seen.z, 8, 1e-3);
    EXPECT_EQ(requests.of("vrbAudio_request3d_add_base").size(), 0u);
    frame();
    int hits = 0;
    // Other sounds may use the same request, so the hit is counted by its id.
    for (const vrbRequestLogEntry& e : requests.of("vrbAudio_request3d_add_base")) hits += e.id == 0x04131802u ? 1 : 0;
    EXPECT_EQ(hits, r.hits ? 1 : 0);
    EXPECT_FALSE(alive(f, handle));
    EXPECT_EQ(VRBEnemyBase::getInAttackNum(), before);
  }
  delete g_pFenwirth;
  g_pFenwirth = nullptr;
}

}  // namespace

}  // namespace horsefly_flight_test
}  // namespace enemytest
