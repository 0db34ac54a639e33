// The spider boss's whole fights in the enemy arena (SpiderBossFixture.h),
// made through kind 22 as a set-up script makes them, with a ride vehicle
// standing by: a shooter that breaks every sight as it shows (and every
// flying piece of a broken lantern) takes each variant from its appearance
// to its end; a shooter that never shoots takes the strikes of every
// time-out. The arena's fixture motions carry the boss nowhere, so the test
// stands in for the stage and the legs: it names the areas the course would
// reach, lets the script's switches on, walks the boss past the lanterns
// and to the side points it heads for. Every frame checks that the phase
// changed only along the fight's table and that the life stayed above its
// floor until the final blow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "game/enemy/boss/tests/SpiderBossFixture.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace spider_arena_fight_test {
namespace {

// phase: the phases leaving it may lead to (all three fights).
const std::map<int, std::set<int>> kFlow = {
    {0, {1}}, {1, {2, 5}}, {2, {3}},  {3, {4}},   {5, {6}},   {6, {8}},   {7, {8, 9}},
    {8, {7}}, {9, {10}},   {10, {11}}, {11, {12}}, {13, {14}}, {14, {15}},
};
constexpr float kShotPower = 200.0f;
constexpr float kLegStep = 3.0f;  // the stand-in legs' pace a frame

class SpiderArenaFight : public SpiderBoss {
 protected:
  void SetUp() override {
    SpiderBoss::SetUp();
    g_pVehicle = &vehicle;
    shared = acpPlayer::s_fLife;
    acpPlayer::s_fLife = 1.0e6f;
    one.hp = two.hp = 1.0e6f;
    one.sightOn = two.sightOn = 1;  // in play: the players take hits
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("the fight's last frames (frame phase seq step event count ok life sights):\n");
      for (const Row& r : trace) {
        std::printf("%6d %3d %3d %3d %3d %3d %3d %8.1f %2d\n", r.frame, r.phase, r.sequence, r.step, r.event, r.count,
                    r.ok, r.life, r.sights);
      }
    }
    for (VRBEnemyBase* e : std::vector<VRBEnemyBase*>(*gEnemyManager_getEnemyBasePtr())) e->setTerminate(true);
    frame();
    g_pVehicle = nullptr;
    acpPlayer::s_fLife = shared;
    g_bNextSpiderWallJump = false;
    SpiderBoss::TearDown();
  }

  Spider* make(int variant) {
    b = create(variant, at(-50, 0, -50));
    id = b->getTaskID();
    return b;
  }
  bool alive() const { return ov::_sIdManager::get(id) != nullptr; }

  // One frame: the stage's turn, the shooter's turn every other frame, the
  // frame; then the checks.
  void step() {
    const int before = b->phase();
    stageTurn();
    if (turn) shoot();
    turn = !turn;
    const bool hitBefore = b->modules().m_AttackModule.m_bHitDone && b->modules().m_AttackModule.isAttack();
    frame();
    ++frameNo;
    if (!alive()) return;
    const VRBEnemyAttackModule& attack = b->modules().m_AttackModule;
    if (!hitBefore && attack.m_bHitDone && attack.isAttack()) ++strikes;
    const int after = b->phase();
    phases.insert(after);
    if (after != before) {
      const auto next = kFlow.find(before);
      EXPECT_TRUE(next != kFlow.end() && next->second.count(after) != 0)
          << "frame " << frameNo << ": phase " << before << " to " << after;
    }
    const VRBEnemyPhaseModule& ph = b->modules().m_PhaseModule;
    if (!b->m_bFinalBlow && b->variant() != Spider::VARIANT_STAGE5_LAST) {
      EXPECT_GE(b->modules().m_LifeModule.m_fLife, b->m_fLifeFloor) << "frame " << frameNo;
    }
    if (!b->m_bFinalBlow) {
      EXPECT_GT(b->modules().m_LifeModule.m_fLife, 0.0f) << "frame " << frameNo;
    }
    trace.push_back({frameNo, after, b->so().getCurrentSequence(), b->so().getCurrentSequenceAnimation(),
                     ph.getEventID(), ph.getEventCount(), ph.getEventSuccessCount(), b->modules().m_LifeModule.m_fLife,
                     b->modules().m_SightModule.getValidNumber()});
    if (trace.size() > 40) trace.pop_front();
  }
  int runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      step();
      if (HasFatalFailure()) return -1;
      if (done()) return i;
    }
    return -1;
  }

  // The shooter: the boss's first open sight, else a flying lantern piece
  // that can be shot.
  void shoot() {
    if (!shooting || !alive()) return;
    VRBEnemySightModule& sights = b->modules().m_SightModule;
    for (int i = 0; i < sights.getNumber(); ++i) {
      const VRBSightBase::SSight* s = sights.getSight(i);
      if (s == nullptr || !s->on || s->life <= 0 || s->reticleSlot < 0) continue;
      if (!g_pFenwirth->m_slot[s->reticleSlot].bVisible) continue;
      shootLine(s->pos * 2.0f, {0, 0, 0}, kShotPower);
      ++shots;
      return;
    }
    for (TFlyingObject* d : debris()) {
      for (u32 i = 0; i < d->m_uPieceNum; ++i) {
        const TFlyingObject::SPiece& p = d->m_pPiece[i];
        if (!p.alive || !p.sights()) continue;
        if (shootAt(where(p.node->mtxW), kShotPower) != 0) {
          ++pieceShots;
          return;
        }
      }
    }
  }
  std::vector<TFlyingObject*> debris() {
    std::vector<TFlyingObject*> out;
    for (u32 g = 0; g < m_tasks->ulGroupCount; ++g) {
      for (s32 i = 0; i < m_tasks->getCount(g); ++i) {
        if (auto* d = dynamic_cast<TFlyingObject*>(m_tasks->get(g, static_cast<u32>(i)))) out.push_back(d);
      }
    }
    return out;
  }

  // The stand-in legs: a step toward the point the boss heads for.
  void walkToward(const _sVector3d& target) {
    _sVector3d d = target - b->move().m_vPos;
    d.y = 0;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len > kLegStep) b->move().m_vPos += d * (kLegStep / len);
  }
  void walkSides() {
    const int p = b->phase();
    const bool side = p == 3 || p == 7 || p == 8 || p == 9;
    if (side && !spiderAttackOrDamage(b->so().getCurrentSequenceCategory()) &&
        !b->modules().m_PhaseModule.isInEvent()) {
      walkToward(b->m_vTarget);
    }
  }

  struct Row {
    int frame, phase, sequence, step, event, count, ok;
    float life;
    int sights;
  };
  Spider* b = nullptr;
  u32 id = 0;
  acpVehicle vehicle;
  float shared = 0;
  bool shooting = true;
  bool turn = true;
  int shots = 0, pieceShots = 0, strikes = 0, frameNo = 0;
  std::set<int> phases;
  std::deque<Row> trace;
  std::function<void()> stageTurn = [] {};
};

TEST_F(SpiderArenaFight, TheLastFightFromItsAppearanceToTheFinalBlow) {
  make(Spider::VARIANT_STAGE5_LAST);
  const int n = runUntil([&] { return !alive(); }, 3000);
  ASSERT_GT(n, 0) << "the boss never ended";
  EXPECT_EQ(phases, (std::set<int>{13, 14, 15}));
  EXPECT_GT(shots, 0);
  expectNothingLeft(id);
}

TEST_F(SpiderArenaFight, TheFirstFightFromItsAppearanceThroughTheChaseAndSidesToItsDeath) {
  areaNamed("parts08a");
  make(Spider::VARIANT_FIRST);
  int lantern = 0;
  bool lanternsGone = false;
  stageTurn = [&] {
    Spider* s = b;
    if (s->phase() == 1) Spider::s_bEnableSightON = true;  // the script's switch
    if (s->phase() == 2) {
      if (!s->m_bLanternsMade) {
        areaNamed("parts09a_a");
        return;
      }
      // The chase: the boss passes each lantern, one every 8 frames, 50 in
      // front of it (beyond the arena's land: back on it the next frame).
      if (lantern < kTourouTableSize && ov::_sIdManager::get(s->m_hLanterns) != nullptr) {
        if (frameNo % 8 == 0) {
          const _sMatrix34& m = *s->m_pLanterns->getMatrix(lantern++);
          s->move().m_vPos = {m.m[0][3], 0.0f, m.m[2][3] + 50.0f};
        } else if (frameNo % 8 == 1) {
          s->move().m_vPos = {-50, 0, -50};
        }
      } else {
        lanternsGone = ov::_sIdManager::get(s->m_hLanterns) == nullptr;
        areaNamed("parts10a_a");
      }
    }
    walkSides();
  };
  const int n = runUntil([&] { return b->phase() == 4 && b->so().getCurrentSequenceAnimation() == 3; }, 20000);
  ASSERT_GT(n, 0) << "the death's staging never ended";
  EXPECT_EQ(phases, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(lanternsGone) << "every lantern broke as the boss passed";
  EXPECT_GT(pieceShots, 0) << "the debris was shot down";
  EXPECT_EQ(stage->m_iCourseReq, 1);
  // The stage removes the boss; the ride's rumble its event 42 started is
  // the stage's own.
  b->setTerminate(true);
  frame();
  g_pSeatManager->stopBaseVib(-1);
  expectNothingLeft(id);
}

TEST_F(SpiderArenaFight, AShooterThatNeverShootsTakesTheStrikeOfEveryTimeOut) {
  shooting = false;
  make(Spider::VARIANT_FIRST);
  Spider::s_bEnableSightON = true;
  stageTurn = [&] { walkSides(); };
  const float life = acpPlayer::s_fLife + one.hp + two.hp;
  ASSERT_GT(runUntil([&] { return b->modules().m_PhaseModule.getEventCount() >= 4 && !b->modules().m_PhaseModule.isInEvent() &&
                                  !spiderAttackOrDamage(b->so().getCurrentSequenceCategory()); },
                     8000),
            0);
  const VRBEnemyPhaseModule& ph = b->modules().m_PhaseModule;
  EXPECT_EQ(ph.getEventSuccessCount(), 0);
  EXPECT_EQ(strikes, ph.getEventCount()) << "a strike for every time-out";
  EXPECT_LT(acpPlayer::s_fLife + one.hp + two.hp, life) << "the riders were hit";
  EXPECT_EQ(b->phase(), 1);
}

}  // namespace
}  // namespace spider_arena_fight_test
}  // namespace enemytest
