// A ground spider from its factory in the arena, on its own tables with a
// motion for every file they name (the walks and the run move the body
// ahead): it walks to its attack position, approaches, jumps at the
// screen, catches the ride, hits the players with the attack type of its
// hit sequence, lets go and walks again; shot down, it flies its death
// flight and fades out once its death sequence has played, within the 600
// frames a dead enemy is kept at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderGround.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/layout/FenwirthEffectTables.h"
#include "game/player/Player.h"

namespace enemytest {

namespace spider_arena_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;

// The trunks of the players' damage overlay an attack type starts.
std::set<int> overlayTrunks(int attackType) {
  using namespace fenwirth_effect;  // NOLINT(google-build-using-namespace)
  const DamageRow* chosen = &kDamageOther;
  for (const DamageRow& row : kDamage) {
    if (row.type == attackType && (row.kind == kAnyKind || row.kind == 13)) {
      chosen = &row;
      break;
    }
  }
  return {chosen->choices, chosen->choices + chosen->count};
}

class SpiderArena : public SpiderBase {
 protected:
  void addSpeciesFiles() override {
    SpiderBase::addSpeciesFiles();
    addSpiderSetFiles(*bank, dir);
  }
  void SetUp() override {
    SpiderBase::SetUp();
    // A wide level ground under the ride and the spider, wherever the
    // catch carries it.
    world.reset();
    ground = std::make_unique<LevelSurface>(vrbColliTools::kColourGround, "spider_arena", 300);
    one.sightOn = two.sightOn = 1;
    acpPlayer::s_fLife = 1000.0f;
    // The ride, with no vehicle, looks down -z; the attack positions stand
    // 100 ahead of it, within the ground spider's reach for its jump.
    placeAttackPositions(100.0f);
    rig->pose({0, 20, 0}, {0, 0, -100});
    frames(41);  // the manager lets attacks start 40 frames after its start
  }
  static void placeAttackPositions(float ahead) {
    CAttackPointModule& points = g_pEnemyManager->m_AttackPoint;
    points.m_vBaseDirection = {0, 0, -1};
    for (int i = 0; i < CAttackPointModule::kNum; ++i) {
      points.m_pos[i].vPos = points.m_pos[i].vPrev = {static_cast<float>(i % 4) * 10.0f, 0, -ahead};
    }
  }
  // A frame, with the spider's mode and sequence noted when they change.
  void watch(TEnemySpider* s) {
    frame();
    if (ov::_sIdManager::get(id) == nullptr) return;
    const int sequence = s->m_Modules.m_SOModule.getCurrentSequence();
    if (modes.empty() || modes.back() != s->m_eAIMode) modes.push_back(s->m_eAIMode);
    if (sequences.empty() || sequences.back() != sequence) sequences.push_back(sequence);
  }
  int firstOf(int from, int to) const {
    for (int s : sequences) {
      if (s >= from && s <= to) return s;
    }
    return -1;
  }
  // The last damage overlay started, -1 for none.
  static int overlayTrunk() {
    int trunk = -1;
    for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
      if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo == g_pFenwirth->getDataNo("ok_sp_game.fnr", 0)) {
        trunk = s.iTrunkNo;
      }
    }
    return trunk;
  }
  void TearDown() override {
    ground.reset();
    SpiderBase::TearDown();
  }
  std::unique_ptr<LevelSurface> ground;
  u32 id = 0;
  std::vector<S::AIMODE> modes;
  std::vector<int> sequences;
};

TEST_F(SpiderArena, AGroundSpiderWalksAttacksCatchesHitsLetsGoAndDiesShot) {
  ov::_sRandom::initRandMT(11);
  auto* s = static_cast<TEnemySpider*>(new_Spider(at(0, 0, -150), nullptr));
  id = s->getTaskID();
  // Up to the hit: the walk to its position, the approach, the jump at the
  // screen and the catch.
  const float life = acpPlayer::s_fLife;
  float nearest = 1e9f;  // to the held position, walking there
  int hitSequence = -1, trunk = -1;
  for (int n = 0; n < 1500 && hitSequence < 0; ++n) {
    watch(s);
    if ((s->m_eAIMode == S::NONE || s->m_eAIMode == S::TO_WAIT) && s->m_iAttackPos >= 0) {
      nearest = std::min(nearest, length(*gEnemyManager_getAttackPosition(s->m_iAttackPos) -
                                         s->m_Modules.m_MoveModule.m_vPos));
    }
    if (acpPlayer::s_fLife < life) {
      hitSequence = s->m_Modules.m_SOModule.getCurrentSequence();
      trunk = overlayTrunk();
    }
  }
  ASSERT_GE(hitSequence, 0) << "the players were never hit";
  EXPECT_LT(nearest, 25.0f) << "it never came to its attack position";
  const auto mode = [&](S::AIMODE m) { return std::find(modes.begin(), modes.end(), m) - modes.begin(); };
  EXPECT_LT(mode(S::TO_ATTACK), mode(S::ATTACK)) << "no approach before the attack";
  const int start = firstOf(13, 18), catchSeq = firstOf(19, 22);
  EXPECT_GE(start, 13) << "no jump at the screen";
  EXPECT_GE(catchSeq, 19) << "no catch";
  EXPECT_GE(hitSequence, 23);
  EXPECT_LE(hitSequence, 26);
  EXPECT_EQ(hitSequence - 23, catchSeq - 19) << "the catch and the hit are of one draw";
  // The players' damage overlay is one of the attack type's.
  const int attackType = S::hitOf(S::TYPE_SPIDER, hitSequence, 0).attack;
  EXPECT_EQ(overlayTrunks(attackType).count(trunk), 1u) << "trunk " << trunk << " for attack type " << attackType;

  // The release, then the walk again.
  bool released = false, walking = false;
  for (int n = 0; n < 600 && !walking; ++n) {
    watch(s);
    const int q = s->m_Modules.m_SOModule.getCurrentSequence();
    released = released || (q >= 27 && q <= 33);
    walking = released && !s->m_Modules.m_AttackModule.isAttack() && (q == 1 || q == 4 || q == 5 || q == 6);
  }
  EXPECT_TRUE(released);
  EXPECT_TRUE(walking);

  // Shot at the chest until it dies: the fixture's shot box is a square
  // facing the spider's front, so the shots come from there.
  bool dead = false;
  for (int n = 0; n < 300 && !dead; ++n) {
    if (n % 2 == 0) {
      const _sMatrix34* chest = s->m_Modules.m_SOModule.getNodeWorldMatrix("j_chest");
      ASSERT_NE(chest, nullptr);
      const _sVector3d c = columnOf(*chest, 3), front = columnOf(*chest, 2) * 40.0f;
      shootLine(c - front, c + front, 200.0f);
    }
    watch(s);
    dead = s->m_eAIMode == S::DEATH;
  }
  ASSERT_TRUE(dead);
  // The death flight: thrown up, falling back to the ground. Its death
  // sequence played out with nothing stacked, the body fades for 60
  // frames and the task ends, within the 600 frames the life module gives
  // a dead enemy at most.
  const float y0 = s->m_Modules.m_MoveModule.m_vPos.y;
  float top = y0;
  int frames = 0, fadeFrom = -1;
  while (ov::_sIdManager::get(id) != nullptr && frames < 700) {
    ++frames;
    watch(s);
    if (ov::_sIdManager::get(id) == nullptr) break;
    top = std::max(top, s->m_Modules.m_MoveModule.m_vPos.y);
    if (fadeFrom < 0 && s->m_Modules.m_LifeModule.m_bSecondCount) fadeFrom = frames;
  }
  EXPECT_GT(top, y0 + 4.0f) << "the body was not thrown up";
  ASSERT_GT(fadeFrom, 0) << "the death sequence never ended";
  EXPECT_NEAR(frames - fadeFrom, VRBEnemyLifeModule::kSecondLimit, 1);
  EXPECT_LE(frames, VRBEnemyLifeModule::kDeadLimit);
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
  EXPECT_TRUE(gEnemyManager_isNoEnemy());
}

// Each kind that walks up to strike, from its factory in the arena on its
// own tables, facing the riders as a wave places it: it walks up, approaches
// and strikes the players. The 360-degree spider's destination lies on the
// ground ahead of the camera, found by a query down from above it. Before
// a ride that stands, a ground spider whose attack position lies as far
// ahead as the front formation puts it backs towards the riders into its
// reach, and the cave spider, come in under the camera, walks back out
// into its band.
TEST_F(SpiderArena, EveryWalkingKindReachesTheRidersAndStrikes) {
  struct Case {
    const char* name;
    VRBEnemyBase* (*make)(const _sMatrix34&, const VRBEnemyOptionData*);
    float places = 100.0f;  // how far ahead the attack positions stand
    float from = 150.0f;    // and the spider
  };
  const Case cases[] = {
      {"ground spider", &new_Spider},
      {"ground spider, front formation", &new_Spider, 180.0f, 200.0f},
      {"water spider A", &new_SpiderWaterA},
      {"water spider B, front formation", &new_SpiderWaterB, 180.0f, 200.0f},
      {"360-degree spider", &new_Spider360},
      {"cave spider", &new_Spider360amenbo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ov::_sRandom::initRandMT(11);
    acpPlayer::s_fLife = 1000.0f;
    placeAttackPositions(c.places);
    auto* s = static_cast<S*>(c.make(at(0, 0, -c.from), nullptr));
    id = s->getTaskID();
    bool approached = false;
    for (int n = 0; n < 3000 && acpPlayer::s_fLife == 1000.0f; ++n) {
      frame();
      ASSERT_NE(ov::_sIdManager::get(id), nullptr) << "gone after " << n << " frames";
      approached = approached || s->m_eAIMode == S::TO_ATTACK || s->m_eAIMode == S::ATTACK;
    }
    EXPECT_TRUE(approached);
    EXPECT_LT(acpPlayer::s_fLife, 1000.0f) << "never struck; mode " << s->m_eAIMode << " at "
                                            << s->m_Modules.m_MoveModule.m_vPos.x << ", "
                                            << s->m_Modules.m_MoveModule.m_vPos.z;
    static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(s))->terminate();
    frames(2);
  }
}

}  // namespace
}  // namespace spider_arena_test

}  // namespace enemytest
