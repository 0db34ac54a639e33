// The spiders' script commands on a registry mixing the spider kinds 13 to
// 19, groups, a dead spider and an enemy whose kind says spider but is not
// one: which spiders each command touches, the queue entries with their
// arrangement targets and drawn entries, the statics for later spiders,
// and a bad range that would divide by zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/enemy/group/EnemySpiderGround.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_command_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;
using S360 = TEnemySpider360;

class SpiderCommand : public SpiderFight {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    addSpiderSetFiles(*bank, dir);
  }
  void SetUp() override {
    SpiderFight::SetUp();
    vrbSetSpeciesMaker(nullptr);  // the real spiders by kind, not the test species
    ground = new_Spider(at(-50, 0, -50), nullptr);
    ground->setGroupID(1);
    a = make(S::TYPE_360, 1, -40);
    b = make(S::TYPE_360AMENBO, 1, -30);
    p = make(S::TYPE_360P, 2, -20);
    five = make(S::TYPE_SPIDER5, 1, -60);
    fiveOther = make(S::TYPE_SPIDER5, 2, -70);
    dead = make(S::TYPE_360, 1, -80);
    dead->m_Modules.m_LifeModule.m_fLife = 0;
    impostor = new TTestEnemy(14, at(-10, 0, -10));
    impostor->setGroupID(1);
  }
  void TearDown() override {
    EnemySpider_resetStaticParam();
    S::s_bInitAtOnce = true;
    SpiderFight::TearDown();
  }
  S360* make(S::TYPE type, int group, float z) {
    auto* s = static_cast<S360*>(gEnemyManager_createEnemy(kindOf(type), at(-45, 0, z), nullptr));
    s->setGroupID(group);
    return s;
  }
  static int kindOf(S::TYPE t) { return SpiderData[t].kind; }
  static void command(std::vector<int> ip, std::vector<float> fp = {}) {
    ip.resize(4);
    fp.resize(4);
    EnemySpiderCommand(ip.data(), fp.data());
  }
  VRBEnemyBase* ground = nullptr;
  S360 *a = nullptr, *b = nullptr, *p = nullptr, *five = nullptr, *fiveOther = nullptr, *dead = nullptr;
  TTestEnemy* impostor = nullptr;
};

TEST_F(SpiderCommand, WhichSpidersEachCommandTouches) {
  auto* g = dynamic_cast<S*>(ground);
  ASSERT_NE(g, nullptr);
  // 1: only ground spiders walk away; the attack positions slide.
  command({1, 600}, {0, 0, 0.01f});
  EXPECT_TRUE(g->m_bWalkAway);
  for (S360* s : {a, b, p, five}) EXPECT_FALSE(s->m_bWalkAway);
  const CAttackPointModule& points = g_pEnemyManager->m_AttackPoint;
  EXPECT_EQ(points.m_iSlideFrames, 600);
  EXPECT_EQ(points.m_vSlideStep, (_sVector3d{0, 0, 0.01f}));

  // 3 and 4: queued for the living 360 spiders of the group only.
  command({3, 1});
  command({4, 1});
  for (S360* s : {a, b, five}) {
    ASSERT_EQ(s->m_listCommand.size(), 2u);
    EXPECT_EQ(s->m_listCommand.front().type, 2);
    EXPECT_EQ(s->m_listCommand.back().type, 3);
  }
  for (S360* s : {p, fiveOther, dead}) EXPECT_TRUE(s->m_listCommand.empty());

  // 6: kinds 14 and 16 only.
  command({6}, {50, -5});
  for (S360* s : {a, b, dead}) {
    EXPECT_TRUE(s->m_bDeathHeight);
    EXPECT_EQ(s->m_fDeathHeightMax, 50);
    EXPECT_EQ(s->m_fDeathHeightMin, -5);
  }
  for (S360* s : {p, five}) EXPECT_FALSE(s->m_bDeathHeight);
  EXPECT_FALSE(g->m_bDeathHeight);

  // 8: present ground spiders and later ones.
  command({8, 2});
  EXPECT_EQ(g->m_Modules.m_MoveModule.getCollisionSideMode(), VRBEnemyMoveModule::COLLISION_CIRCLE);
  EXPECT_NE(a->m_Modules.m_MoveModule.getCollisionSideMode(), VRBEnemyMoveModule::COLLISION_CIRCLE);
  VRBEnemyBase* later = new_Spider(at(-60, 0, -40), nullptr);
  EXPECT_EQ(dynamic_cast<S*>(later)->m_Modules.m_MoveModule.getCollisionSideMode(),
            VRBEnemyMoveModule::COLLISION_CIRCLE);

  // 5, 9, 10: statics; 10 only for later spiders.
  command({5, 0});
  EXPECT_FALSE(S::s_bInitAtOnce);
  command({5, 3});
  EXPECT_TRUE(S::s_bInitAtOnce);
  command({9, 1});
  EXPECT_TRUE(S::s_bAttackCenter);
  const _sVector3d before = a->m_Modules.m_SOModule.getScaleVector();
  command({10}, {2});
  EXPECT_EQ(S::s_fDispScale, 2.0f);
  EXPECT_EQ(a->m_Modules.m_SOModule.getScaleVector(), before);
  S360* big = make(S::TYPE_360, 3, -90);
  EXPECT_EQ(big->m_Modules.m_SOModule.getScaleVector(), before * 2.0f);

  // 11: kind 17 of the group only (no wildcard); 12: every kind 17.
  command({11, -1});
  EXPECT_NE(five->m_eAIMode, S::MISSILE_WAIT);
  command({11, 1});
  EXPECT_EQ(five->m_eAIMode, S::MISSILE_WAIT);
  EXPECT_NE(fiveOther->m_eAIMode, S::MISSILE_WAIT);
  EXPECT_NE(a->m_eAIMode, S::MISSILE_WAIT);
  command({12});
  EXPECT_EQ(five->m_eAIMode, S::MISSILE);
  EXPECT_EQ(fiveOther->m_eAIMode, S::MISSILE);
  EXPECT_NE(a->m_eAIMode, S::MISSILE);

  // 13: p = -1 sets priority and default 0 and blocks the spider's own
  // changes; p = 2 unblocks.
  command({13, -1, -1});
  for (S360* s : {five, fiveOther}) {
    EXPECT_FALSE(s->m_bCamPrio);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, 0);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iDefaultPriority, 0);
  }
  EXPECT_TRUE(a->m_bCamPrio);
  five->beginToAttackFunc();  // would raise the priority to 3
  EXPECT_EQ(five->m_Modules.m_CameraModule.m_iPriority, 0);
  command({13, 1, 2});
  EXPECT_TRUE(five->m_bCamPrio);
  EXPECT_EQ(five->m_Modules.m_CameraModule.m_iPriority, 2);
  EXPECT_FALSE(fiveOther->m_bCamPrio);

  // 14 and 15: the destination mode and the walk speed; fp[1] unused.
  command({14, -1, 1});
  command({15, 2}, {33, 7});
  EXPECT_EQ(five->m_iDstMode, 1);
  EXPECT_EQ(fiveOther->m_iDstMode, 1);
  EXPECT_EQ(a->m_iDstMode, 0);
  EXPECT_EQ(fiveOther->m_fMotSpdParam, 33);
  EXPECT_EQ(five->m_fMotSpdParam, 40);

  // 0 and 16 do nothing; 7 ends the ground spiders off screen.
  command({0, 1}, {9});
  command({16, 1}, {9});
  EXPECT_EQ(S::s_fDispScale, 2.0f);
  later->m_pModules->m_MoveModule.m_vPos = {0, 0, 50};  // behind the camera
  g->m_Modules.m_MoveModule.m_vPos = {0, 0, -60};
  command({7});
  EXPECT_TRUE(later->getTerminate());
  EXPECT_FALSE(g->getTerminate());
  EXPECT_FALSE(a->getTerminate());

  // The reset restores the four statics.
  EnemySpider_resetStaticParam();
  EXPECT_EQ(S::s_CollisionSideMode, VRBEnemyMoveModule::COLLISION_SEGMENT);
  EXPECT_FALSE(S::s_bAttackCenter);
  EXPECT_EQ(S::s_fDispScale, 1.0f);
  EXPECT_FALSE(S::s_bInitAtOnce);
  // The entry points of 5, 9 and 10 take their word first.
  int one[1] = {1};
  float three[1] = {3};
  EnemySpider_setInitAtOnce(one);
  EnemySpider_setAttackCenter(one);
  EnemySpider_setDispScale(one, three);
  EXPECT_TRUE(S::s_bInitAtOnce);
  EXPECT_TRUE(S::s_bAttackCenter);
  EXPECT_EQ(S::s_fDispScale, 3.0f);
}

// 2: each spider of the group to a drawn one of the entries 3 to 6 of the
// kind's arrangement keys; a key without a point is said and queues
// nothing; a range of 0 is said and takes the entry itself.
TEST_F(SpiderCommand, TargetPositionsFromTheArrangement) {
  new_VRBEnemyArrange();
  ASSERT_NE(g_pEnemyArrange, nullptr);
  std::list<VRBArrangeArrayElemEnecon> entries;
  std::vector<std::unique_ptr<ov::_sSerial::_sBone>> bones;
  // Entries 3 to 5 have points above the arena's hole (nothing under
  // them); entry 6 has none.
  for (int n = 3; n <= 5; ++n) {
    const char* key = nullptr;
    VRBEnemyArrange_getStrKey(14, n, &key, nullptr);
    bones.push_back(std::make_unique<ov::_sSerial::_sBone>());
    bones.back()->name = key;
    bones.back()->mtxLocal = at(-50, 5, 10.0f * static_cast<float>(n));
    entries.push_back({bones.back().get(), 0});
    VRBArrangeArrayElem point;
    point.entry = &entries.back();
    g_pEnemyArrange->activeList().push_back(point);
  }
  const char* key6 = nullptr;
  VRBEnemyArrange_getStrKey(14, 6, &key6, nullptr);

  const u32 seed = 21;
  ov::_sRandom::initRandMT(seed);
  std::mt19937 predict(seed);
  console.clear();
  command({2, 1, -3}, {14, 4});
  // Registry order: a, b, five (the dead spider and the impostor draw nothing).
  for (S360* s : {a, b, five}) {
    const int n = 3 + static_cast<int>(static_cast<u32>(predict()) % 4u);
    SCOPED_TRACE(n);
    if (n == 6) {
      EXPECT_TRUE(s->m_listCommand.empty());
    } else {
      ASSERT_EQ(s->m_listCommand.size(), 1u);
      EXPECT_EQ(s->m_listCommand.front().type, 1);
      EXPECT_EQ(s->m_listCommand.front().pos, (_sVector3d{-50, 5, 10.0f * static_cast<float>(n)}));
    }
  }
  EXPECT_TRUE(dead->m_listCommand.empty());
  EXPECT_TRUE(p->m_listCommand.empty());
  for (S360* s : {a, b, five}) s->m_listCommand.clear();

  // A fixed entry without a point, and one with.
  console.clear();
  command({2, 2, 6}, {14, 0});
  EXPECT_TRUE(p->m_listCommand.empty());
  EXPECT_EQ(said(std::string("spider(360):cannot get ") + key6), 2);  // p and fiveOther
  command({2, 2, 4}, {14, 0});
  ASSERT_EQ(p->m_listCommand.size(), 1u);
  EXPECT_EQ(p->m_listCommand.front().pos, (_sVector3d{-50, 5, 40}));
  EXPECT_EQ(fiveOther->m_listCommand.size(), 1u);
  // A range of 0: said, the entry -n taken, no draw.
  console.clear();
  ov::_sRandom::initRandMT(seed);
  command({2, 2, -5}, {14, 0});
  EXPECT_EQ(said("spider(360):range 0"), 2);
  ASSERT_EQ(p->m_listCommand.size(), 2u);
  EXPECT_EQ(p->m_listCommand.back().pos, (_sVector3d{-50, 5, 50}));
  EXPECT_EQ(ov::_sRandom::getRandMT_U32(), static_cast<u32>(std::mt19937(seed)()));
  // Hostile words: a range no int holds is a range of 0; the lowest entry
  // and a kind no int holds are folded by the arrangement, and said.
  console.clear();
  command({2, 2, -5}, {14, std::nanf("")});
  EXPECT_EQ(said("spider(360):range 0"), 2);
  command({2, 2, INT_MIN}, {1e30f, 4});
  command({2, 2, 3}, {-1e30f, 0});
  EXPECT_GE(said("Illegal Index"), 1);
  g_pEnemyArrange->activeList().clear();
  delete_VRBEnemyArrange();
}

}  // namespace
}  // namespace spider_command_test

}  // namespace enemytest
