// The leech's modes on its fixture: the slots and the attack module, the
// waits, the crawl on walls and ceilings, the gathers, the hop and the leap,
// the cling, damage and death. The ride camera stands at (0, 20, 0) looking
// down -z.
#include "game/enemy/tests/LeechFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ObjSound.h"
#include "game/player/Player.h"

namespace enemytest {

namespace enemy_leech_modes_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kFrame = 1.0f / 60.0f;

class LeechModes : public LeechFixture {
 protected:
  void SetUp() override {
    LeechFixture::SetUp();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    LeechFixture::TearDown();
  }
  // A leech of the variety at p, its first mode `mode`, at rest.
  T* place(int variety, const V& p, int mode) {
    T* l = create(3);
    l->m_iVariety = variety;
    l->m_Core.m_matWorld = at(p.x, p.y, p.z);
    l->m_Core.m_matWorldPrev = l->m_Core.m_matWorld;
    l->m_Core.m_vVelocity = V::zero;
    l->m_Msd.preTranslateAllMass(p);
    l->m_iAIMode = mode;
    return l;
  }
  static int cues(u32 id) {
    int n = 0;
    for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.id == id ? 1 : 0;
    return n;
  }
  static bool ending(const T* l) { return l->m_Modules.m_LifeModule.m_bTerminate; }
  // Runs frames until the leech asks for `mode` or `limit` frames pass;
  // the frames run.
  int until(T* l, int mode, int limit) {
    for (int i = 1; i <= limit; ++i) {
      frame();
      if (l->m_iAIMode == mode) return i;
    }
    return -1;
  }
};

TEST_F(LeechModes, TheSlotTimerAndTheAttackModuleFollowTheHeldSlots) {
  T* a = place(3, {-2, 20, -30}, T::AIMODE_PROVOKE);
  T* b = place(3, {2, 20, -30}, T::AIMODE_PROVOKE);
  const VRBEnemyAttackModule& attackA = a->m_Modules.m_AttackModule;
  frame();  // both hop and take a slot
  EXPECT_EQ(T::s_iAttackNum, 2);
  EXPECT_FLOAT_EQ(T::s_fAttackWaitTimer, 0.2f);
  EXPECT_FALSE(attackA.isAttack());
  frame();  // held: 1/60 in all, and the attack begins
  EXPECT_NEAR(T::s_fAttackWaitTimer, 0.2f - kFrame, 1e-6f);
  EXPECT_TRUE(attackA.isAttack());
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 2);
  a->m_iAIMode = T::AIMODE_ESCAPE;
  frame();  // a gives its slot back and ends its attack in that frame
  EXPECT_FALSE(a->m_bAttackSlot);
  EXPECT_FALSE(attackA.isAttack());
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 1);
  EXPECT_EQ(T::s_iAttackNum, 1);
  EXPECT_LT(T::s_fAttackWaitTimer, 0.2f - kFrame);
  b->m_iAIMode = T::AIMODE_ESCAPE;
  frame();
  const float still = T::s_fAttackWaitTimer;
  frame();
  EXPECT_EQ(T::s_fAttackWaitTimer, still);  // nobody holds one: it stands
  EXPECT_EQ(T::s_iAttackNum, 0);
  EXPECT_FALSE(b->m_Modules.m_AttackModule.isAttack());
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 0);
}

TEST_F(LeechModes, TheStickWaitHopsFreezesAndGathersAfterItsTimeInView) {
  floor(0);
  T* l = place(0, {0, 0, -40}, T::AIMODE_WAIT);
  l->m_fWaitTime = 0.5f;
  frame();
  EXPECT_NE(l->m_Core.m_vVelocity.x, 0.0f);  // the hop
  frame();
  frame();
  const V landed = pos(l);
  for (int i = 0; i < 10; ++i) frame();
  expectNearly(pos(l), landed);
  // In view all along: gathers once its clock passes the wait time.
  const int frames = until(l, T::AIMODE_GATHER, 60);
  EXPECT_GT(frames, 0);
  EXPECT_GT(l->m_fAIModeSubTime, 0.5f);

  // Out of view every other half second: it never gathers, and the 30-s
  // limit sends it to escape.
  T* f = place(0, {0, 0, -40}, T::AIMODE_WAIT);
  f->m_fWaitTime = 0.5f;
  int turned = -1;
  for (int i = 0; i < 1900 && turned < 0; ++i) {
    camera({0, 20, 0}, (i / 25) % 2 == 0 ? V{0, 20, -50} : V{0, 20, 50});
    frame();
    if (f->m_iAIMode == T::AIMODE_GATHER) break;
    if (f->m_iAIMode == T::AIMODE_ESCAPE) turned = i;
  }
  EXPECT_EQ(f->m_iAIMode, T::AIMODE_ESCAPE);
  EXPECT_NEAR(static_cast<float>(turned), 1800, 3);
}

TEST_F(LeechModes, TheOtherWaitsByVariety) {
  floor(0);
  struct Case {
    const char* name;
    int variety;
    float wait;
    V at;
    int after;  // frames to the next mode; -1 none within 120
    int next;
  };
  const Case cases[] = {
      {"float wait ends by time", 1, 0.5f, {0, 0, 40}, 32, T::AIMODE_GATHER},  // behind the camera too
      {"float wait below 0 ends at once", 4, -0.3f, {0, 0, -40}, 1, T::AIMODE_GATHER},
      {"hover in view leaps after 0.5 s", 2, 9, {0, 30, -30}, 32, T::AIMODE_TOATTACK},
      {"hover nearer than 10 waits", 2, 9, {0, 20, -5}, -1, 0},
      {"no wait of its own", 3, 9, {0, 0, -40}, 1, T::AIMODE_GATHER},
      {"no wait of its own (7)", 7, 9, {0, 0, -40}, 1, T::AIMODE_GATHER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* l = place(c.variety, c.at, T::AIMODE_WAIT);
    l->m_fWaitTime = c.wait;
    const int frames = until(l, c.next, 120);
    if (c.after < 0) {
      EXPECT_EQ(frames, -1);
    } else {
      EXPECT_NEAR(frames, c.after, 1);  // the clock is a float sum
    }
    if (c.variety == 2) {
      // Hanging frozen where its first frame left it, out of the ground's reach.
      EXPECT_NEAR(pos(l).y, c.at.y, 0.1f);
      EXPECT_FALSE(ending(l));
      EXPECT_EQ(l->m_bAttackSlot, c.after > 0);
    }
    l->setTerminate(true);
    frame();
  }
  // The float wait cancels its tail's gravity for the frame.
  T* l = place(1, {0, 0, -40}, T::AIMODE_WAIT);
  frame();
  for (int i = 0; i < l->m_Msd.m_iMassNum; ++i) l->m_Msd.m_pMass[i]->m_vAccelWorld = V::zero;
  l->procAiModeWaitAdd();
  for (int i = 0; i < l->m_Msd.m_iMassNum; ++i) {
    EXPECT_FLOAT_EQ(l->m_Msd.m_pMass[i]->m_vAccelWorld.y, 98.0f * static_cast<float>(l->m_Msd.m_iStepNum));
  }
  // No free slot: the hover waits.
  T::s_iAttackNum = T::s_iAttackNumMax = 3;
  T* h = place(2, {0, 30, -30}, T::AIMODE_WAIT);
  EXPECT_EQ(until(h, T::AIMODE_TOATTACK, 90), -1);
  EXPECT_FALSE(ending(h));  // touching nothing, but not falling
}

TEST_F(LeechModes, TheCrawlHoldsToWallsAndCeilingsAndTurnsUprightWhenLost) {
  // A wall facing -x at x = 10 and a ceiling facing down at y = 40, both of
  // the land mask.
  // Both faces of each, whichever way the writer turns them.
  addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
              .wall(vrbColliTools::kColourGround, 10, 200, 10, -200, -50, 100)
              .wall(vrbColliTools::kColourGround, 10, -200, 10, 200, -50, 100)
              .quad(vrbColliTools::kColourGround, {-100, 40, -200}, {100, 40, -200}, {100, 40, 200}, {-100, 40, 200})
              .quad(vrbColliTools::kColourGround, {-100, 40, 200}, {100, 40, 200}, {100, 40, -200}, {-100, 40, -200}));
  VRBEnemyBase::s_iMaxInAttackNumCurrent = 0;  // gathering, never provoking
  struct Case {
    const char* name;
    V at;
    V up;       // the surface's normal, the body's back
    float (*gap)(const V&);
  };
  const Case cases[] = {
      {"wall", {9.9f, 20, -40}, {-1, 0, 0}, [](const V& p) { return 10 - p.x; }},
      {"ceiling", {0, 39.9f, -40}, {0, -1, 0}, [](const V& p) { return 40 - p.y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* l = place(3, c.at, T::AIMODE_GATHER);
    // Back along the normal, heading along -z.
    const V z = {0, 0, -1};
    const V x = {c.up.y * z.z - c.up.z * z.y, c.up.z * z.x - c.up.x * z.z, c.up.x * z.y - c.up.y * z.x};
    M& w = l->m_Core.m_matWorld;
    for (int r = 0; r < 3; ++r) {
      w.m[r][0] = r == 0 ? x.x : r == 1 ? x.y : x.z;
      w.m[r][1] = r == 0 ? c.up.x : r == 1 ? c.up.y : c.up.z;
      w.m[r][2] = r == 0 ? z.x : r == 1 ? z.y : z.z;
    }
    l->m_Core.m_matWorldPrev = w;
    for (int i = 0; i < 40; ++i) {
      frame();
      ASSERT_FALSE(ending(l)) << i;
      EXPECT_GE(c.gap(pos(l)), -0.05f) << i;
      EXPECT_LE(c.gap(pos(l)), T::s_fHightStick) << i;
    }
    const V back = column(l->m_Core.m_matWorld, 1);
    EXPECT_GT(back.x * c.up.x + back.y * c.up.y + back.z * c.up.z, 0.95f);
    EXPECT_FLOAT_EQ(l->m_Core.m_vAccelLocal.y, 0.0f);  // the push was used up by the step
    l->setTerminate(true);
    frame();
  }
  // Far from every surface, upside down: it falls and rights itself.
  T* l = place(3, {-50, 10, -60}, T::AIMODE_GATHER);
  vrbAiTurnLocal(l->m_Core.m_matWorld, 0, 3.0f);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_LT(pos(l).y, 10.0f);
  EXPECT_GT(column(l->m_Core.m_matWorld, 1).y, 0.9f);
}

TEST_F(LeechModes, TheRallyGoalStaysInTheWorldTheCameraGoalMovesWithTheCamera) {
  point("partsT_a__rly__lee01", {30, 0, -50});
  T* rally = place(0, {-30, 0, -50}, T::AIMODE_GATHER);
  T* cam = place(3, {-30, 0, -50}, T::AIMODE_GATHER);
  T::s_iAttackNumMax = 0;  // nobody provokes
  VRBEnemyBase::s_iMaxInAttackNumCurrent = 0;
  frame();
  expectNearly(vrbAiPos(rally->m_mtxTarget), {30, 0, -50});
  const V camGoal = vrbAiPos(cam->m_mtxTarget);
  EXPECT_GE(camGoal.z, -35.0f);
  EXPECT_LE(camGoal.z, -30.0f);
  EXPECT_EQ(camGoal.y, 0.0f);
  const V worldGoal = vrbAiGoalInWorld(cam->m_mtxTarget);
  camera({40, 20, 0}, {40, 20, -50});
  frame();
  expectNearly(vrbAiPos(rally->m_mtxTarget), {30, 0, -50});
  expectNearly(vrbAiPos(cam->m_mtxTarget), camGoal);
  expectNearly(vrbAiGoalInWorld(cam->m_mtxTarget), worldGoal + V{40, 0, 0});

  // No rally point: a world pose 50 ahead of the camera, fixed once chosen.
  clearWorld();
  T* fixed = place(1, {0, 0, -50}, T::AIMODE_GATHER);
  frame();
  const V goal = vrbAiPos(fixed->m_mtxTarget);
  EXPECT_NEAR(goal.z, -50, 1e-3f);
  EXPECT_NEAR(goal.x, 40, 3.001f);
  camera({0, 20, 0}, {0, 20, -50});
  frame();
  expectNearly(vrbAiPos(fixed->m_mtxTarget), goal);
}

TEST_F(LeechModes, AGathererProvokesInTheFirstFrameASlotIsFree) {
  floor(0);
  point("partsT_a__rly__lee01", {0, 0, -40});
  T* l = place(0, {0, 0, -40}, T::AIMODE_GATHER);
  T::s_iAttackNum = 3;
  for (int i = 0; i < 300; ++i) frame();  // long past its gather time, on its goal
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_GATHER);
  T::s_iAttackNum = 0;
  T::s_fAttackWaitTimer = 0.001f;
  frame();
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_GATHER);  // the timer must be down to 0
  T::s_fAttackWaitTimer = 0;
  frame();
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_PROVOKE);
  EXPECT_TRUE(l->m_bAttackSlot);

  // The camera gather also needs to be closer than 35 in depth.
  struct Case {
    float depth;
    bool provokes;
  };
  for (const Case c : {Case{-40, false}, Case{-34, true}}) {
    SCOPED_TRACE(c.depth);
    T::s_iAttackNum = 0;
    T::s_fAttackWaitTimer = 0;
    T* g = place(3, {10, 0, c.depth}, T::AIMODE_GATHER);
    int frames = 0;
    while (g->m_iAIMode == T::AIMODE_GATHER && frames < 150) {
      // Held in place away from its goal: only its depth matters once the
      // 2 s are over.
      g->m_Core.m_matWorld = at(10, 0, c.depth);
      frame();
      ++frames;
    }
    EXPECT_EQ(g->m_iAIMode == T::AIMODE_PROVOKE, c.provokes);
    if (c.provokes) {
      EXPECT_NEAR(static_cast<float>(frames), 122, 2);
    }
    g->setTerminate(true);
    frame();
  }
}

TEST_F(LeechModes, TheProvokeHopsStraightUpBellyToTheCameraThenLeaps) {
  floor(0);
  T* l = place(3, {3, 0, -30}, T::AIMODE_IDLE);
  frame();
  l->m_iAIMode = T::AIMODE_PROVOKE;
  float belly = -2;
  bool rose = false;
  int frames = 0;
  while (l->m_iAIMode == T::AIMODE_PROVOKE && frames < 120) {
    frame();
    ++frames;
    EXPECT_NEAR(pos(l).x, 3, 1e-3f);
    EXPECT_NEAR(pos(l).z, -30, 1e-3f);
    if (l->m_Core.m_vVelocity.y > 0) {
      rose = true;
      V to = V{0, 20, 0} - pos(l);
      to = to * (1.0f / length(to));
      const V down = column(l->m_Core.m_matWorld, 1) * -1.0f;
      const float facing = down.x * to.x + down.y * to.y + down.z * to.z;
      belly = std::fmax(belly, facing);
    }
  }
  EXPECT_TRUE(rose);
  EXPECT_GT(belly, 0.9f);
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_TOATTACK);
  EXPECT_GT(pos(l).y, -0.5f);

  // Out of view it ends; a cave leech lying on something stays.
  struct Case {
    int variety;
    bool ends;
  };
  for (const Case c : {Case{3, true}, Case{5, false}}) {
    SCOPED_TRACE(c.variety);
    T* o = place(c.variety, {0, 0, 40}, T::AIMODE_IDLE);
    frame();
    frame();
    ASSERT_TRUE(o->m_Core.m_bCollided);
    o->m_iAIMode = T::AIMODE_PROVOKE;
    frame();
    EXPECT_EQ(ending(o), c.ends);
  }
}

TEST_F(LeechModes, TheLeapCuesHomesClingsOrMisses) {
  struct Case {
    const char* name;
    int variety;
    u32 cue;
  };
  for (const Case c : {Case{"hover", 2, 0x00FF2201u}, Case{"other", 4, 0x1F242B04u}}) {
    SCOPED_TRACE(c.name);
    vrbRequestLog_clear();
    T* l = place(c.variety, {0, 15, -40}, T::AIMODE_TOATTACK);
    frame();
    EXPECT_EQ(cues(c.cue), 1);
    EXPECT_EQ(cues(c.cue == 0x00FF2201u ? 0x1F242B04u : 0x00FF2201u), 0);
    EXPECT_EQ(l->m_Core.m_vGravity.y, c.variety == 2 ? T::s_fAttackAeYc : T::s_fAttackAeYa);
    EXPECT_EQ(l->m_Msd.m_pMass[3]->m_vGravity.y, T::s_fAttackAeYa);
    l->setTerminate(true);
    frame();
  }

  // Homing near the camera keeps the speed.
  T* h = place(4, {0, 20, -10}, T::AIMODE_TOATTACK);
  frame();
  h->m_bAIModeJustChange = false;
  h->m_Core.m_vVelocity = {12, -3, 4};
  const float speed = length(h->m_Core.m_vVelocity);
  h->procAiModeTOAttack();
  EXPECT_NEAR(length(h->m_Core.m_vVelocity), speed, 1e-3f);
  EXPECT_NE(h->m_Core.m_vVelocity.x, 12.0f);
  h->setTerminate(true);
  frame();

  // One approach sound, started within 30 of the camera.
  const int before = TObjSound::s_iCountTotal;
  T* s = place(4, {0, 20, -40}, T::AIMODE_TOATTACK);
  frame();
  s->m_Core.m_matWorld = at(0, 20, -40);
  s->procAiModeTOAttack();
  EXPECT_EQ(TObjSound::s_iCountTotal, before);
  s->m_Core.m_matWorld = at(0, 20, -20);
  s->procAiModeTOAttack();
  s->procAiModeTOAttack();
  EXPECT_EQ(TObjSound::s_iCountTotal, before + 1);
  EXPECT_NE(s->m_ModeCompanion.get(), nullptr);

  // Reaching depth -4 in view clings; touching the ground in that frame
  // escapes instead (the hover leech ends).
  struct Reach {
    const char* name;
    int variety;
    bool ground;
    int mode;
    bool ends;
  };
  for (const Reach r : {Reach{"clings", 4, false, T::AIMODE_ATTACK, false},
                        Reach{"grounded", 4, true, T::AIMODE_ESCAPE, false},
                        Reach{"hover grounded", 2, true, T::AIMODE_ATTACK, true}}) {
    SCOPED_TRACE(r.name);
    T* l = place(r.variety, {0, 20, -10}, T::AIMODE_TOATTACK);
    frame();
    l->m_bAIModeJustChange = false;
    l->m_Core.m_matWorld = at(0, 19, -3.5f);
    l->m_Core.m_bLand = r.ground;
    l->procAiModeTOAttack();
    EXPECT_EQ(l->m_iAIMode, r.mode);
    EXPECT_EQ(ending(l), r.ends);
  }
}

TEST_F(LeechModes, TheClingBitesOncePerLoopRidesWithTheCameraAndLetsGo) {
  T* l = place(4, {0, 20, -6}, T::AIMODE_ATTACK);
  // A bite of a later loop shows as the loop's bite marked done.
  std::vector<float> biteFrames;
  frame();
  EXPECT_EQ(cues(0x04131802u), 1);
  EXPECT_EQ(cues(0x1F251908u), 1);
  // Slid to the clinging depth.
  EXPECT_NEAR(vrbAiCameraSpace(l->m_Core.m_matWorld).m[2][3], T::s_fAttackHitDepth, 1e-3f);
  const M cling = l->m_mtxTarget;
  EXPECT_FALSE(l->m_bAttackHit);
  bool marked = false;
  int frames = 1;
  int let = -1;
  while (frames < 400 && let < 0) {
    // The ride moves: the leech stays where it is on the screen.
    camera({0.1f * static_cast<float>(frames), 20, 0}, {0.1f * static_cast<float>(frames), 20, -50});
    frame();
    ++frames;
    if (l->m_bAttackHit && !marked) biteFrames.push_back(l->m_Modules.m_SOModule.getCurrentFrame());
    marked = l->m_bAttackHit;
    const M seen = vrbAiCameraSpace(l->m_Core.m_matWorld);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(seen.m[r][c], cling.m[r][c], 1e-3f);
    }
    if (l->m_iAIMode == T::AIMODE_ESCAPE) let = frames;
  }
  // After the first frame's bite, one a loop, each past frame 20.
  ASSERT_GE(biteFrames.size(), 2u);
  for (const float f : biteFrames) EXPECT_GT(f, 20.0f);
  EXPECT_GE(let, 120);
  EXPECT_LE(let, 120 + kLeechAttackFrames);
  EXPECT_GT(l->m_Modules.m_SOModule.getCurrentFrame(), 0.8f * kLeechAttackFrames);
  EXPECT_LE(biteFrames.size(), static_cast<size_t>(let / kLeechAttackFrames + 1));

  // Out of view it ends.
  T* o = place(4, {0, 20, -6}, T::AIMODE_ATTACK);
  const auto handle = o->_acpTask<T>::ulHandle;
  frame();
  camera({0, 20, 0}, {0, 20, 50});
  frame();
  frame();
  EXPECT_EQ(ov::_sIdManager::get(handle), nullptr);
}

TEST_F(LeechModes, EveryBiteTakesTheLeechsDamageOffThePlayersSharedLife) {
  // Nobody has joined: the enemy manager takes a hit off the shared life.
  acpPlayer::s_bNoPlayer = true;
  acpPlayer::s_fLife = 1000.0f;
  for (int n = 0; n < TEnemyManager::kImmunityFrames; ++n) frame();
  T* l = place(4, {0, 20, -6}, T::AIMODE_ATTACK);
  const float damage = VRBEnemyParamTbl[T::kKind].fAttackDamage;
  int bites = 0;
  bool marked = false;
  for (int n = 0; n < 400 && l->m_iAIMode == T::AIMODE_ATTACK; ++n) {
    SCOPED_TRACE(n);
    // The manager's immunity after a hit is its own pacing, not the
    // leech's: every bite finds it open.
    g_pEnemyManager->m_iDamageWindow = TEnemyManager::kImmunityFrames;
    const float before = acpPlayer::s_fLife;
    frame();
    const bool bit = n == 0 || (l->m_bAttackHit && !marked);
    marked = l->m_bAttackHit;
    bites += bit ? 1 : 0;
    EXPECT_FLOAT_EQ(before - acpPlayer::s_fLife, bit ? damage : 0.0f);
  }
  EXPECT_GE(bites, 3);  // the first frame's and at least two loops'
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 1000.0f - damage * static_cast<float>(bites));
  acpPlayer::s_bNoPlayer = false;
  acpPlayer::s_fLife = 100.0f;
}

TEST_F(LeechModes, DamageComesOnlyWithANewStageAndKnocksBackByGround) {
  T* l = place(3, {0, 0, -40}, T::AIMODE_GATHER);
  VRBEnemyLifeModule& life = l->m_Modules.m_LifeModule;
  life.m_bStageChanged = false;
  l->beginDamageFunc();
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_GATHER);
  life.m_bStageChanged = true;
  life.m_fAccumulated = 12;
  l->beginDamageFunc();
  EXPECT_EQ(l->m_iAIMode, T::AIMODE_DAMAGE);
  EXPECT_FALSE(life.m_bStageChanged);

  // The knock-back: away from the camera, a tenth on the ground, the same
  // upward part.
  for (const bool ground : {false, true}) {
    SCOPED_TRACE(ground);
    l->m_Core.m_matWorld = at(0, 0, -40);
    l->m_Core.m_bLand = ground;
    l->m_bAIModeJustChange = true;
    l->procAiModeDamage();
    V u = V{0, 20, 0} - V{0, 0, -40};
    u = u * (1.0f / length(u));
    const float g = ground ? 0.1f : 1.0f;
    expectNearly(l->m_Core.m_vVelocity, u * (-20.0f * g) + V{0, 15, 0});
    EXPECT_FLOAT_EQ(l->m_Core.m_fCollisionStartLength, 10.0f);
  }

  // After the damage time on the ground: the clinging leech escapes, the
  // gathering one gathers again (variety 2 always escapes).
  struct Case {
    int prev, variety, next;
  };
  for (const Case c : {Case{T::AIMODE_ATTACK, 4, T::AIMODE_ESCAPE}, Case{T::AIMODE_GATHER, 4, T::AIMODE_GATHER},
                       Case{T::AIMODE_GATHER, 2, T::AIMODE_ESCAPE}}) {
    SCOPED_TRACE(c.prev);
    l->m_iVariety = c.variety;
    l->m_iAIMode = T::AIMODE_DAMAGE;
    l->m_iAIModePrev = c.prev;
    l->m_bAIModeJustChange = false;
    l->m_Core.m_bLand = true;
    l->m_fAIModeTime = 0.9f;
    l->procAiModeDamage();
    EXPECT_EQ(l->m_iAIMode, T::AIMODE_DAMAGE);
    l->m_fAIModeTime = 1.01f;
    l->procAiModeDamage();
    EXPECT_EQ(l->m_iAIMode, c.next);
  }
}

// Where there is no direction to take, the unit vector of zero is straight
// up: a leaper on its goal homes upward at its speed, and a leech at the
// camera's own position is knocked straight down, the upward part added.
TEST_F(LeechModes, AtItsGoalOrAtTheCameraItsDirectionIsStraightUp) {
  T* h = place(4, {0, 20, -10}, T::AIMODE_TOATTACK);
  frame();
  h->m_bAIModeJustChange = false;
  h->m_Core.m_matWorld = at(0, 20, -10);
  h->m_mtxTarget = vrbAiCameraSpace(h->m_Core.m_matWorld);
  const V v = {12, -3, 4};
  h->m_Core.m_vVelocity = v;
  h->procAiModeTOAttack();
  // 10 in front of the camera the blend takes k = 0.05 of (0, 1, 0) x 13.
  const float s = length(v), k = 0.05f;
  const V blend = v * (1 - k) + V{0, k * s, 0};
  expectNearly(h->m_Core.m_vVelocity, blend * (s / length(blend)));
  EXPECT_EQ(h->m_iAIMode, T::AIMODE_TOATTACK);
  h->setTerminate(true);
  frame();

  struct Case {
    const char* name;
    void (T::*step)();
    float power, up;
    bool tail;  // mass 1 is pushed away too
  };
  for (const Case c :
       {Case{"damage", &T::procAiModeDamage, 20, 15, true}, Case{"death", &T::procAiModeDeath, 80, 30, false}}) {
    SCOPED_TRACE(c.name);
    T* l = place(3, {0, 20, 0}, T::AIMODE_GATHER);
    l->m_bAIModeJustChange = true;
    (l->*c.step)();
    expectNearly(l->m_Core.m_vVelocity, {0, c.up - c.power, 0});
    if (c.tail) expectNearly(l->m_Msd.m_pMass[1]->m_vVelocity, {0, -c.power, 0});
    l->setTerminate(true);
    frame();
  }
}

// Falling with no horizontal speed, a gathering leech has no heading to
// turn toward and keeps the one it has.
TEST_F(LeechModes, AGathererWithoutHorizontalSpeedKeepsItsHeading) {
  VRBEnemyBase::s_iMaxInAttackNumCurrent = 0;  // gathering, never provoking
  struct Case {
    const char* name;
    int variety;
    void (T::*step)();
  };
  for (const Case c : {Case{"rally", 0, &T::procAiModeGatherEC}, Case{"camera", 3, &T::procAiModeGatherCamera}}) {
    SCOPED_TRACE(c.name);
    T* l = place(c.variety, {-50, 10, -60}, T::AIMODE_GATHER);
    frame();
    ASSERT_FALSE(l->onGround());
    l->m_Core.m_vVelocity = {0, -3, 0};
    const V heading = column(l->m_Core.m_matWorld, 2);
    (l->*c.step)();
    expectNearly(column(l->m_Core.m_matWorld, 2), heading, 1e-5f);
    l->setTerminate(true);
    frame();
  }
}

TEST_F(LeechModes, TheDeadLeechSwellsOverItsLastSixthThenBurstsIntoItsLayout) {
  T* l = place(3, {0, 0, -40}, T::AIMODE_DEATH);
  frame();
  struct Case {
    int dead;
    float scale;
  };
  for (const Case c : {Case{0, 1}, Case{24, 1}, Case{27, 2.5f}, Case{30, 4}}) {
    SCOPED_TRACE(c.dead);
    l->m_Modules.m_SOModule.setScaleVector({1, 1, 1});
    l->m_Modules.m_LifeModule.m_iDeadCount = c.dead;
    l->procAiModeDeath();
    EXPECT_NEAR(l->m_Modules.m_SOModule.getScaleVector().x, c.scale, 1e-4f);
  }
  // Killed: flung away, the task ends after 30 frames and the layout shows.
  floor(0);
  T* k = place(3, {0, 1, -40}, T::AIMODE_GATHER);
  frame();
  k->m_Modules.m_LifeModule.decLife(1000);
  const auto handle = k->_acpTask<T>::ulHandle;
  int frames = 0;
  while (ov::_sIdManager::get(handle) != nullptr && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 33);
  int shown = 0;
  for (const vrbFenwirth::SSlot& s : m_layouts->m_slot) {
    shown += s.iState == vrbFenwirth::STATE_RUNNING && s.iDrawGroup == 0 ? 1 : 0;
  }
  EXPECT_EQ(shown, 1);
}

}  // namespace

}  // namespace enemy_leech_modes_test
}  // namespace enemytest
