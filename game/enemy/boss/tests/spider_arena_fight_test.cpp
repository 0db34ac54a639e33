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
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace spider_arena_fight_test {
namespace {

// phase: the phases leaving it may lead to (all three fights).
const std::map<int, std::set<int>> kFlow = {
    {0, {1}}, {1, {2, 5}}, {2, {3}},   {3, {4}},   {5, {6}},   {6, {8}},   {7, {8, 9}},
    {8, {7}}, {9, {10}},   {10, {11}}, {11, {12}}, {13, {14}}, {14, {15}},
};
constexpr float kShotPower = 200.0f;
constexpr float kLegStep = 3.0f;  // the stand-in legs' pace a frame

class SpiderArenaFight : public SpiderBoss {
 protected:
  // The stage-5 minions' model and motions beside the boss's.
  void addSpeciesFiles() override {
    SpiderBoss::addSpeciesFiles();
    spiderfixture::addSpiderSetFiles(*bank, dir);
  }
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
    sequences.insert(b->so().getCurrentSequence());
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
  void run(int n) {
    for (int i = 0; i < n; ++i) step();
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
    if (len <= kLegStep) return;
    // On the surface under it (up the arena's slope too); never off the land.
    const _sVector3d p = b->move().m_vPos + d * (kLegStep / len);
    if (vrbGetCollisionV({p.x, p.y + 100.0f, p.z}, 0x100) == 0) return;
    b->move().m_vPos = {p.x, vrbGetColliPosRef()->y, p.z};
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
  std::set<int> phases, sequences;
  bool seen(std::initializer_list<int> wanted) const {
    for (int w : wanted) {
      if (sequences.count(w) == 0) return false;
    }
    return true;
  }
  std::deque<Row> trace;
  std::function<void()> stageTurn = [] {};
};

// Eight stage-5 spiders a script put into their wait gather at the boss's
// anchors; its throw slides it forward until frame 65, where every waiting
// spider flies at the riders, with the shake, the seat and the air. The
// missiles shot down die; the others hit the riders as their sights run
// out. The phase ends with the boss alone, in a "05a_" area, after 300
// frames.
TEST_F(SpiderArenaFight, TheMinionsGatherAreThrownAndThePhaseEndsWithTheBossAlone) {
  shooting = false;
  // Land all round: the anchors spread as wide as the arena's land, and the
  // slide runs 130 on.
  const LevelSurface wide(vrbColliTools::kColourGround, "wide", 400.0f);
  Spider* s = make(Spider::VARIANT_STAGE5);
  _sMatrix34 m = at(-60, 0, -50);
  m.m[0][0] = 0, m.m[0][2] = 1, m.m[2][0] = -1, m.m[2][2] = 0;
  s->so().setWorldMatrix(&m);
  s->move().m_vPos = {-60, 0, -50};
  frame();
  s->modules().m_PhaseModule.setPhase(5);
  s->initSpiderMissile();
  std::vector<TEnemySpiderBase*> minions;
  for (int i = 0; i < 8; ++i) {
    const float x = -90.0f + 10.0f * static_cast<float>(i);
    minions.push_back(dynamic_cast<TEnemySpiderBase*>(gEnemyManager_createEnemy(17, at(x, 0, -20), nullptr)));
    ASSERT_NE(minions.back(), nullptr);
  }
  // Their models come over several frames.
  run(40);
  int ip[3] = {11, minions[0]->getGroupID(), 0};
  float fp[4] = {};
  EnemySpiderCommand(ip, fp);
  std::vector<float> before;
  for (TEnemySpiderBase* e : minions) {
    ASSERT_EQ(e->m_eAIMode, TEnemySpiderBase::MISSILE_WAIT);
    before.push_back(length(*s->getMinionAnchor(e->m_iMissileWaitSlot) - e->m_Modules.m_MoveModule.m_vPos));
  }
  run(120);
  for (size_t i = 0; i < minions.size(); ++i) {
    TEnemySpiderBase* e = minions[i];
    const _sVector3d* anchor = s->getMinionAnchor(static_cast<int>(e->getID() % 4));
    ASSERT_NE(anchor, nullptr);
    EXPECT_LT(length(*anchor - e->m_Modules.m_MoveModule.m_vPos), before[i] - 20.0f) << "minion " << i;
  }

  // The script's word that the minions came, and enough frames for a crowd.
  command(2);
  s->modules().m_PhaseModule.m_iCounter = 1200;
  ASSERT_GT(runUntil([&] { return s->so().getCurrentSequence() == BOSS_SPIDER_SEQ_ATTACK_SPIDER; }, 5), 0);
  acpCameraGame& cam = *static_cast<acpCameraGame*>(rig->cameras().getCamera(acpCameraManager::CAMERA_GAME));
  cam.m_shakeWave.m_iRemain = 0;
  ASSERT_NE(g_pAirManager, nullptr);
  g_pAirManager->m_iType = 0;
  int slid = 0;
  while (s->so().getCurrentFrame() < 64.0f && slid < 200) {
    const _sVector3d at = s->move().m_vPos;
    const _sVector3d front = s->so().getVecFront();
    step();
    const _sVector3d d = s->move().m_vPos - at;
    EXPECT_NEAR(d.x * front.x + d.z * front.z, 2.0f, 0.3f) << "frame " << s->so().getCurrentFrame();
    ++slid;
    for (TEnemySpiderBase* e : minions) ASSERT_EQ(e->m_eAIMode, TEnemySpiderBase::MISSILE_WAIT);
  }
  EXPECT_GT(slid, 60);
  runUntil([&] { return minions[0]->m_eAIMode == TEnemySpiderBase::MISSILE; }, 5);
  for (TEnemySpiderBase* e : minions) EXPECT_EQ(e->m_eAIMode, TEnemySpiderBase::MISSILE);
  EXPECT_EQ(cam.m_shakeWave.m_iRemain, 30);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, -1) << "the seat shakes";
  ASSERT_NE(g_pAirManager, nullptr);
  EXPECT_EQ(g_pAirManager->m_iType, 4) << "the air blast";

  // Half of them shot at as they come: those die; the rest hit the riders
  // as their sights run out.
  const float life = acpPlayer::s_fLife + one.hp + two.hp;
  std::vector<u32> ids;
  std::vector<float> lastLife(minions.size(), 0.0f);
  std::vector<int> ended(minions.size(), 0);  // 1 shot down, 2 ended alive
  for (TEnemySpiderBase* e : minions) ids.push_back(e->getTaskID());
  auto minion = [&](size_t i) -> TEnemySpiderBase* {
    return ov::_sIdManager::get(ids[i]) != nullptr ? minions[i] : nullptr;
  };
  for (int f = 0; f < 400 && gEnemyManager_getEnemyNumAlive() > 1; ++f) {
    for (size_t i = 0; f % 2 == 0 && i < 4; ++i) {
      TEnemySpiderBase* e = minion(i);
      if (e == nullptr || !e->m_Modules.m_LifeModule.isAlive()) continue;
      const _sMatrix34* p = e->m_Modules.m_SOModule.getNodeWorldMatrix("j_chest");
      if (p != nullptr && shootAt(where(*p), kShotPower) != 0) break;
    }
    for (size_t i = 0; i < minions.size(); ++i) {
      if (TEnemySpiderBase* e = minion(i)) lastLife[i] = e->m_Modules.m_LifeModule.m_fLife;
    }
    step();
    for (size_t i = 0; i < minions.size(); ++i) {
      if (ended[i] == 0 && minion(i) == nullptr) ended[i] = lastLife[i] <= 0.0f ? 1 : 2;
    }
  }
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 1) << "only the boss is left";
  // 1: shot down, 2: reached the riders (a shot may pass through a second).
  int reached = 0;
  for (size_t i = 0; i < ended.size(); ++i) {
    EXPECT_NE(ended[i], 0) << "minion " << i;
    if (i < 4) {
      EXPECT_EQ(ended[i], 1) << "minion " << i;
    }
    reached += ended[i] == 2 ? 1 : 0;
  }
  EXPECT_GT(reached, 0);
  EXPECT_LT(acpPlayer::s_fLife + one.hp + two.hp, life) << "the missiles not shot hit";

  // Alone: the phase ends in a "05a_" area after 300 frames.
  s->modules().m_PhaseModule.m_iCounter = 0;
  EXPECT_LT(runUntil([&] { return s->phase() != 5; }, 60), 0) << "not outside 05a_";
  areaNamed("parts05a_c");
  const int n = runUntil([&] { return s->phase() != 5; }, 400);
  EXPECT_GT(n, 240);
  EXPECT_EQ(s->phase(), 6);
}

TEST_F(SpiderArenaFight, TheLastFightFromItsAppearanceToTheFinalBlow) {
  make(Spider::VARIANT_STAGE5_LAST);
  const int n = runUntil([&] { return !alive(); }, 3000);
  ASSERT_GT(n, 0) << "the boss never ended";
  EXPECT_EQ(phases, (std::set<int>{13, 14, 15}));
  EXPECT_TRUE(
      seen({BOSS_SPIDER_SEQ_APPEAR_STAGE5_LAST, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, BOSS_SPIDER_SEQ_DEAD_STAGE5}));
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
  EXPECT_TRUE(seen({BOSS_SPIDER_SEQ_APPEAR_SHOW01, BOSS_SPIDER_SEQ_ATTACK_BODY, BOSS_SPIDER_SEQ_RUN,
                    BOSS_SPIDER_SEQ_ATTACK_BODY_L, BOSS_SPIDER_SEQ_DAMAGE_JUMP_NEW, BOSS_SPIDER_SEQ_DEAD}))
      << "the facing fight, the chase, the left side's attack, its jump's sights shot through and the death";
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

TEST_F(SpiderArenaFight, TheStageFiveFightFromItsBodyAttacksToItsFallIntoTheRiver) {
  // Land all round while the minions gather (the anchors spread as wide as
  // the arena's land); the arena alone from the side fights on, its water
  // the river.
  auto wide = std::make_unique<LevelSurface>(vrbColliTools::kColourGround, "wide", 400.0f);
  areaNamed("parts04a");
  make(Spider::VARIANT_STAGE5);
  std::vector<u32> minions;
  int minionGroup = 0;
  bool sidesBoth = false, overRiver = false, sank = false;
  stageTurn = [&] {
    Spider* s = b;
    Spider::s_bEnableSightON = true;
    switch (s->phase()) {
      case 5:
        // The script brings four minions, puts them into their wait and
        // says they came; the boss alone, the course reaches "05a_".
        if (minions.empty()) {
          for (int i = 0; i < 4; ++i) {
            VRBEnemyBase* e =
                gEnemyManager_createEnemy(17, at(-60.0f + 15.0f * static_cast<float>(i), 0, -20), nullptr);
            minions.push_back(e->getTaskID());
            minionGroup = e->getGroupID();
          }
        } else if (s->modules().m_PhaseModule.getCounter() == 40) {
          int ip[3] = {11, minionGroup, 0};
          float fp[4] = {};
          EnemySpiderCommand(ip, fp);
          command(2);
        }
        if (gEnemyManager_getEnemyNumAlive() == 1 && !minions.empty()) areaNamed("parts05a_b");
        break;
      case 6:
        wide.reset();
        s->move().m_vPos = {-50, 0, -50};
        // The arena is narrower than the course: the first side within it.
        s->m_fDefaultStandoff = s->m_fStandoff = 80.0f;
        areaNamed("parts06a");
        break;
      case 7: sidesBoth = true; break;
      case 8:
        // The wall the course reaches once both sides fought.
        g_bNextSpiderWallJump = sidesBoth;
        break;
      case 10: areaNamed("parts07a"); break;
      case 12:
        // Its fall: over the river beside the course.
        if (!overRiver) s->move().m_vPos = {50, 10, 10};
        overRiver = true;
        if (s->so().getCurrentSequence() == BOSS_SPIDER_SEQ_DAMAGE_STAGE5) {
          sank = sank || s->so().getCurrentSequenceAnimation() == 1;
        }
        break;
      default: break;
    }
    walkSides();
  };
  const int n = runUntil([&] { return !alive(); }, 30000);
  ASSERT_GT(n, 0) << "the boss never ended";
  EXPECT_EQ(phases, (std::set<int>{1, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(seen({BOSS_SPIDER_SEQ_ATTACK_BODY, BOSS_SPIDER_SEQ_ATTACK_SPIDER, BOSS_SPIDER_SEQ_ATTACK_BODY_L,
                    BOSS_SPIDER_SEQ_ATTACK_BODY_R, BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE,
                    BOSS_SPIDER_SEQ_DAMAGE_STAGE5}));
  EXPECT_TRUE(sank) << "it reached the water and sank";
  expectNothingLeft(id);
}

TEST_F(SpiderArenaFight, AShooterThatNeverShootsTakesTheStrikeOfEveryTimeOut) {
  shooting = false;
  stageTurn = [&] { walkSides(); };
  const auto quiet = [&](int events) {
    if (!alive()) return true;
    const VRBEnemyPhaseModule& ph = b->modules().m_PhaseModule;
    return ph.getEventCount() >= events && !ph.isInEvent() &&
           !spiderAttackOrDamage(b->so().getCurrentSequenceCategory());
  };
  // The facing fight: the arm's and body's strikes.
  make(Spider::VARIANT_FIRST);
  Spider::s_bEnableSightON = true;  // the script's switch
  float life = acpPlayer::s_fLife + one.hp + two.hp;
  ASSERT_GT(runUntil([&] { return quiet(4); }, 8000), 0);
  EXPECT_EQ(b->modules().m_PhaseModule.getEventSuccessCount(), 0);
  EXPECT_EQ(strikes, b->modules().m_PhaseModule.getEventCount()) << "a strike for every time-out";
  EXPECT_TRUE(seen({BOSS_SPIDER_SEQ_ATTACK_ARM, BOSS_SPIDER_SEQ_ATTACK_BODY}));
  EXPECT_LT(acpPlayer::s_fLife + one.hp + two.hp, life) << "the riders were hit";
  EXPECT_EQ(b->phase(), 1);

  // The side fight: the left side's time-out becomes the jump at the
  // screen, which strikes as it holds there.
  b->setTerminate(true);
  frame();
  strikes = 0;
  sequences.clear();
  make(Spider::VARIANT_FIRST);
  Spider::s_bEnableSightON = true;
  frame();
  // As the chase ends.
  b->modules().m_PhaseModule.setPhase(2);
  b->setNextPhase();
  life = acpPlayer::s_fLife + one.hp + two.hp;
  ASSERT_GT(runUntil([&] { return quiet(2); }, 8000), 0);
  ASSERT_TRUE(alive());
  EXPECT_TRUE(seen({BOSS_SPIDER_SEQ_ATTACK_BODY_L, BOSS_SPIDER_SEQ_ATTACK_JUMP}));
  EXPECT_EQ(b->modules().m_PhaseModule.getEventSuccessCount(), 0);
  EXPECT_EQ(strikes, 1) << "the side attack's time-out is the jump's strike";
  EXPECT_LT(acpPlayer::s_fLife + one.hp + two.hp, life);
}

}  // namespace
}  // namespace spider_arena_fight_test
}  // namespace enemytest
