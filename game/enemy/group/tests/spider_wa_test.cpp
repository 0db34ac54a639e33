// Water spider A on its own tables (the fixture model under its name): its
// set-up, action table and sounds; the attack chains of its starts; the
// approach 90 from the camera; the slower death flight with the water check;
// a crossing without water under it; the wait when the manager refuses, the
// attack only in the screen and in the clear.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWA.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_wa_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;
using WA = TEnemySpiderWA;

class WaterSpiderA : public SpiderFight {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    const SpeciesTables t = tables("tt_water_spider_a.efo", {"j_pelvis", "j_chest"});
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
  }
  WA* make(float x = -50, float z = -50) {
    return static_cast<WA*>(new_SpiderWaterA(at(x, 0, z), nullptr));
  }
  // The cues of the code asked for since the test began.
  int cues(u32 code) const {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.all()) n += e.id == code ? 1 : 0;
    return n;
  }
  audiotest::RequestLogScope log;
  static void end(WA* s) { static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(s))->terminate(); }
};

TEST_F(WaterSpiderA, ItsSetUpActionTableAndSounds) {
  WA* s = make();
  EXPECT_EQ(s->getKind(), 18);
  const VRBEnemyLifeModule& life = s->m_Modules.m_LifeModule;
  EXPECT_TRUE(life.m_bLifetime);
  EXPECT_EQ(life.m_iLifetime, 1800);
  EXPECT_EQ(s->m_fMotSpeed, 1.2f);
  EXPECT_EQ(s->m_Modules.m_CameraModule.m_fDistanceLimit, 100000.0f);
  EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, 2);

  s->m_iWalkSeq = 4;
  const struct {
    int action, sequence;
  } fixed[] = {{2, 4}, {3, 5}, {4, 9}, {5, 10}, {6, 8}, {9, 8}, {12, 52}, {0, 0}, {1, 0}, {7, 0}, {10, 0}, {21, 0}};
  for (const auto& c : fixed) EXPECT_EQ(s->Act2Seq(c.action), c.sequence) << c.action;
  ov::_sRandom::initRandMT(7);
  std::mt19937 predict(7);
  s->m_Modules.m_SOModule.setSequence(0, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s->Act2Seq(8), 22 + static_cast<int>(predict() & 3u));
    EXPECT_EQ(s->Act2Seq(11), 46 + static_cast<int>(predict() & 3u));
    EXPECT_EQ(s->Act2Seq(22), 53 + static_cast<int>(predict() % 9u));
  }
  // The looping side poses give the walk back.
  for (int pose : {6, 7}) {
    s->m_iWalkSeq = 0;
    s->m_Modules.m_SOModule.setSequence(pose, 0);
    s->esbAnimLoopFunc();
    EXPECT_EQ(s->m_iWalkSeq, 4);
  }
  using SM = VRBEnemySoundModule;
  const struct {
    SM::ITEM_SE item;
    int code;
  } sounds[] = {{SM::SE_FIRST, 0x12f4205}, {SM::SE_FREE1, -1},          {SM::SE_ATTACK, 0xff4206},
                {SM::SE_ATTACK_HIT, 0x4131800}, {SM::SE_HIT_NODAMAGE, -1}, {SM::SE_HIT, 0xff4811},
                {SM::SE_HIT_STAGE1, 0xff4209}, {SM::SE_HIT_STAGE2, 0xff4209}, {SM::SE_FREE8, -1},
                {SM::SE_SIGHT_BREAK, -1},      {SM::SE_DEATH, 0xff420d}};
  for (const auto& c : sounds) EXPECT_EQ(s->getSoundCodeFunc(c.item), c.code) << c.item;
  end(s);
}

// A first start (22 to 25) plays four or five sequences: a second start of
// the same side (n mod 3 = 0) or of the other side with that side's catch,
// hit and release (1), or none (2); a 90-degree start always four.
TEST_F(WaterSpiderA, TheAttackChainsOfItsStarts) {
  WA* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  for (u32 seed = 1; seed < 12; ++seed) {
    for (int start = 22; start <= 25; ++start) {
      SCOPED_TRACE(std::to_string(start) + " seed " + std::to_string(seed));
      ov::_sRandom::initRandMT(seed);
      std::mt19937 predict(seed);
      const u32 c = static_cast<u32>(predict()) % 3u;
      int i = start - 22;
      std::vector<int> want;
      if (c == 0) want.push_back(start + 4);
      if (c == 1) {
        i = (i & 1) == 0 ? i + 1 : i - 1;
        want.push_back(26 + i);
      }
      for (int base : {34, 38, 42}) want.push_back(base + i);
      so.clearStack();
      s->esbProcessSequenceFunc(start);
      std::vector<int> got;
      for (int n = so.popSequence().first; n >= 0; n = so.popSequence().first) got.push_back(n);
      EXPECT_EQ(got, want);
    }
    for (int start = 30; start <= 33; ++start) {
      ov::_sRandom::initRandMT(seed);
      std::mt19937 predict(seed);
      const int i = 2 * static_cast<int>(predict() & 1u);
      so.clearStack();
      s->esbProcessSequenceFunc(start);
      for (int base : {34, 38, 42}) EXPECT_EQ(so.popSequence().first, base + i) << start;
      EXPECT_EQ(so.popSequence().first, -1);
    }
  }
  end(s);
}

TEST_F(WaterSpiderA, TheApproachStandsNinetyFromTheCameraAndDeathIsSlower) {
  WA* s = make();
  const _sVector3d camera = columnOf(*gEnemyManager_getViewMatrixInv(), 3);
  ov::_sRandom::initRandMT(3);
  std::mt19937 predict(3);
  const float u = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
  const float a = u * 0.3f * 3.14159265f - 0.15f * 3.14159265f;
  s->m_Modules.m_AttackModule.beginToAttack();
  EXPECT_EQ(s->m_eAIMode, S::TO_ATTACK);
  EXPECT_NEAR(s->m_fDstDistPlus, 90.0f, 1e-4f);
  EXPECT_NEAR(s->m_fToAttackParam, a, 1e-5f);
  EXPECT_NEAR(length(s->m_vecDstOffset), 90.0f, 1e-3f);
  const _sVector3d pos = s->m_Modules.m_MoveModule.m_vPos;
  _sVector3d toward = {pos.x - camera.x, 0, pos.z - camera.z};
  toward = toward * (1.0f / length(toward));
  EXPECT_NEAR(dot(s->m_vecDstOffset, toward) / 90.0f, std::cos(a), 1e-3f);
  EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, 3);
  s->m_Modules.m_AttackModule.endToAttack();

  // Death: 0.2 along the damage direction, 2 upward, the water check on.
  s->m_Modules.m_LifeModule.m_vDamageDir = {0, 0, 5};
  s->m_bWaterCheck = false;
  s->beginDeathFunc();
  EXPECT_EQ(s->m_eAIMode, S::DEATH);
  EXPECT_NEAR(s->m_vecDeathVel.z, 0.2f, 1e-6f);
  EXPECT_NEAR(s->m_vecDeathVel.y, 2.0f, 1e-6f);
  EXPECT_TRUE(s->m_bWaterCheck);
  // Crossing without water under it (the arena's ground is land only) and
  // without the effects: nothing, and no fault.
  s->m_Modules.m_LifeModule.m_fLife = 0;
  s->shiftDiveFunc(true);
  s->shiftDiveFunc(false);
  EXPECT_EQ(cues(WA::kSplashCue), 0);
  // Over the arena's water, each crossing asks for the cue.
  s->m_Modules.m_MoveModule.m_vPos = {50, -5, 10};
  s->shiftDiveFunc(true);
  s->m_Modules.m_MoveModule.m_vPos = {50, 5, 10};
  s->shiftDiveFunc(false);
  EXPECT_EQ(cues(WA::kSplashCue), 2);
  end(s);
}

TEST(WaterSpiderASplash, TheBigSplashForADeadBodyGoingUnderOrACatchSurfacing) {
  const struct {
    bool underwater, alive;
    int sequence, piece;
  } cases[] = {{true, false, 0, 4},  {true, true, 0, 2},   {true, true, 34, 2}, {false, true, 34, 4},
               {false, true, 37, 4}, {false, true, 33, 2}, {false, true, 38, 2}, {false, false, 35, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(WA::splashPiece(c.underwater, c.alive, c.sequence), c.piece)
        << c.underwater << " " << c.alive << " " << c.sequence;
  }
}

// In the band 80 to 100 and on the ground, a refused attack waits in
// ATTACK_WAIT; allowed, in the screen with a clear line, it attacks; with
// the slope between it and the camera it holds its approach; off the
// screen it begins a new approach toward a new stand-off.
TEST_F(WaterSpiderA, InTheBandItWaitsWhenRefusedAndAttacksOnlyInTheScreenInTheClear) {
  one.sightOn = 1;
  g_pEnemyManager->setMinIntInAttack(-1);
  g_pEnemyManager->setMinIntToAttack(-1);
  struct Case {
    const char* what;
    _sVector3d eye, look;
    float x;  // where the spider stands, at z = -50
    bool allowed;
    S::AIMODE mode;
    bool newStandOff;
  };
  const Case cases[] = {
      {"refused", {-50, 20, 40}, {-50, 0, -50}, -50, false, S::ATTACK_WAIT, false},
      {"allowed", {-50, 20, 40}, {-50, 0, -50}, -50, true, S::ATTACK, false},
      {"the slope between", {60, 20, -50}, {-20, 0, -50}, -20, true, S::TO_ATTACK, false},
      {"off the screen", {-50, 20, 40}, {-50, 20, 200}, -50, true, S::TO_ATTACK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig->pose(c.eye, c.look);
    WA* s = make(c.x, -50);
    s->m_eAIMode = S::WAIT;
    frames(2);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    const _sVector3d pos = move.m_vPos;
    ov::_sRandom::initRandMT(5);
    s->m_Modules.m_AttackModule.beginToAttack();
    ASSERT_EQ(s->m_eAIMode, S::TO_ATTACK);
    const _sVector3d standOff = s->m_vecDstOffset;
    s->setMaxInAttackNum(c.allowed ? 5 : 0);
    for (int n = 0; n < 3 && s->m_eAIMode == S::TO_ATTACK; ++n) {
      move.m_vPos = pos;
      move.m_bOnGround = true;
      s->ebProcessAIFunc();
    }
    EXPECT_EQ(s->m_eAIMode, c.mode);
    EXPECT_EQ(s->m_Modules.m_AttackModule.isAttack(), c.mode == S::ATTACK);
    EXPECT_EQ(length(s->m_vecDstOffset - standOff) > 1e-3f, c.newStandOff);
    s->m_Modules.m_AttackModule.destruct();
    end(s);
  }
}

}  // namespace
}  // namespace spider_wa_test

}  // namespace enemytest
