// The spider family's test rig: a test variant with stub hooks over a
// fixture row (two animations, a wait, a show and an appearing attack; the
// arena's body square on the chest) and a fighting row of 38 one-step
// sequences, in the arena (ArenaFixture.h) over level ground. SpiderFight
// makes its spiders set up at once.
//
//   TEST_F(SpiderFight, Something) { TTestSpider* s = fighter(TEnemySpiderBase::TYPE_WA); frame(); ... }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/tests/ArenaFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/TestEnemy.h"

namespace enemytest {
namespace spiderfixture {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The fixture row: two animations (one a call for the ground spider, so its
// model completes on the third call), a wait, a show and an appearing
// attack, the arena's body square on the chest.
inline const VRBEnemySOModule::SAnimationTable kAnimations[2] = {{"em_spider_wait.ixo", {0}}, {"em_spider_show.ixo", {0}}};
inline const SSequenceAnim kWaitSteps[1] = {{0, 1.0f, 0, nullptr, {1}}};
inline const SSequenceAnim kShowSteps[1] = {{1, 1.0f, 0, nullptr, {0}}};
inline const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
inline const SSequence kShow = {VRB_SEQ_CATEGORY_SHOW, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_SHOW), 1, kShowSteps};
inline const SSequence kAppearAttack = {VRB_SEQ_CATEGORY_APPEAR_ATTACK,
                                 vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_APPEAR_ATTACK), 1, kShowSteps};
inline const SSequence* const kSequences[3] = {&kWait, &kShow, &kAppearAttack};
inline const char* const kSequenceNames[3] = {"WAIT", "SHOW", "APPEARATTACK"};
inline const char* const kActionNames[1] = {"NONE"};
inline const VRBEnemyCollisionModelModule::SDataTable kCollisions[1] = {{"arena/col_arena_body.pvo", "j_chest"}};

inline SSpiderData row(const char* model) {
  SSpiderData r{};
  r.kind = 13;
  r.model = model;
  r.sequenceCount = 3;
  r.sequences = kSequences;
  r.animationCount = 2;
  r.animations = kAnimations;
  r.collisionCount = 1;
  r.collisions = kCollisions;
  r.sequenceNames = kSequenceNames;
  r.actionNames = kActionNames;
  return r;
}
inline const SSpiderData kRow = row("em_spider.efo");

// The fighting row: 38 one-step sequences on the wait animation (60
// frames), numbered as the variants number theirs: 13 to 18 the jump, 19 to
// 22 the landing, 22 to 29 and 34 to 37 the water spider A's catch.
constexpr int kFightSequences = 38;
inline const SSequence* const* fightSequences() {
  static const SSequence* table[kFightSequences];
  for (const SSequence*& sq : table) sq = &kWait;
  return table;
}
inline SSpiderData fightRow() {
  SSpiderData r = row("em_spider.efo");
  r.sequenceCount = kFightSequences;
  r.sequences = fightSequences();
  r.sequenceNames = nullptr;
  return r;
}
inline const SSpiderData kFight = fightRow();
inline const SSpiderData kNoPelvis = row("em_spider_nopelvis.efo");
inline const SSpiderData kMissing = row("em_spider_missing.efo");

inline SpeciesTables tables(const char* model, std::vector<std::string> joints) {
  SpeciesTables t;
  t.model = model;
  t.joints = std::move(joints);
  t.animations = {{kAnimations[0].file, 60}, {kAnimations[1].file, 30}};
  return t;
}

// The spiders' own files (the ground spider, water spiders A and B, the
// 360-degree spiders and their eyes): their models
// with the joints the tables and the code name, a motion of 60 frames for
// every file of their animation tables (the walks and the run carry the
// body ahead 1 a frame on "offset"; the rest stand still) and a box of 5
// each way for each shared collision row.
inline void addSpiderSetFiles(banktest::MountedBank& bank, const vrtest::TempDir& dir) {
  const struct {
    const char* model;
    const VRBEnemyAnimationTable* table;
    int size;
  } sets[] = {{"tt_spider_a.efo", Animation_Spider.data(), Animation_Spider_Size},
              {"tt_water_spider_a.efo", Animation_SpiderWA.data(), Animation_SpiderWA_Size},
              {"tt_water_spider_b.efo", Animation_SpiderWB.data(), Animation_SpiderWB_Size},
              {"su_camel_spider.efo", Animation_Spider360.data(), Animation_Spider360_Size},
              {"su_cave_spider.efo", Animation_Spider360amenbo.data(), Animation_Spider360amenbo_Size}};
  std::set<std::string> files;
  for (const auto& set : sets) {
    SpeciesTables t = tables(set.model, {"j_pelvis", "j_chest", "j_belly2"});
    bank.add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
    for (int i = 0; i < set.size; ++i) files.insert(set.table[i].file);
  }
  for (const std::string& file : files) {
    const bool walks = file.find("walk") != std::string::npos || file.find("run") != std::string::npos;
    bank.add("system/anim/" + file, fixtureAnimationBytes({file, 60, walks ? "offset" : "j_pelvis", walks ? 1.0f : 0.0f}));
  }
  const SpeciesTables eyes = tables("su_camel_spider_eye.efo", {"j_eye"});
  bank.add("system/model/" + eyes.model, fixtureModelBytes(speciesModel(eyes)));
  for (const SpiderCollisionRow& row : Collision_Spider) {
    bank.add(std::string("collision/") + row.m_pFileName,
             fixtureCollisionBytes({std::string(row.m_pJointName) + ".pvo", row.m_pJointName, 5.0f}, dir));
  }
}

// A variant with stub hooks: counts its motion hook.
class TTestSpider : public TEnemySpiderBase {
 public:
  TTestSpider(TYPE type, const SSpiderData& data, const _sMatrix34& m, const VRBEnemyOptionData* o = nullptr)
      : TEnemySpiderBase(type, data, m, o) {}
  // With m_bMapActions, action n plays sequence n + 10.
  int Act2Seq(int action) override { return m_bMapActions ? action + 10 : 0; }
  void esbProcessSequenceFunc(int sequence) override { m_iLastSequence = sequence; }
  void esbAnimLoopFunc() override {}
  void esbProcessMotionFunc() override {
    ++m_iMotionHooks;
    if (m_pBefore != nullptr) m_seen.push_back({*m_pBefore, *m_pAfter});
  }
  // Ends the carrying task (at once outside its own procedures).
  void end() { static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(this))->terminate(); }
  // Phase 2 is done: the lifetime limit is on.
  bool ready() const { return m_Modules.m_LifeModule.m_bLifetime; }
  int m_iMotionHooks = 0;
  bool m_bMapActions = false;
  int m_iLastSequence = -1;
  // Two counters of other tasks, read at each motion hook: where the
  // spider's calc runs among them.
  const int* m_pBefore = nullptr;
  const int* m_pAfter = nullptr;
  std::vector<std::pair<int, int>> m_seen;
};

inline _sVector3d columnOf(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

class SpiderBase : public ArenaRig {
 protected:
  void addSpeciesFiles() override {
    ArenaRig::addSpeciesFiles();
    for (const SpeciesTables& t :
         {tables("em_spider.efo", {"j_pelvis", "j_chest"}), tables("em_spider_nopelvis.efo", {"j_chest"})}) {
      bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
      for (const FixtureAnimation& a : speciesAnimations(t))
        bank->add("system/anim/" + a.file, fixtureAnimationBytes(a));
    }
  }
  void SetUp() override {
    ArenaRig::SetUp();
    world = std::make_unique<ArenaGround>();
  }
  void TearDown() override {
    TEnemySpiderBase::s_bInitAtOnce = false;
    TEnemySpiderBase::s_fDispScale = 1.0f;
    world.reset();
    ArenaRig::TearDown();
  }
  // A spider of the type standing on the level ground at x, z.
  TTestSpider* spider(TEnemySpiderBase::TYPE type = TEnemySpiderBase::TYPE_SPIDER, float x = -50, float z = -50,
                      const SSpiderData& data = kRow, const VRBEnemyOptionData* o = nullptr) {
    return new TTestSpider(type, data, at(x, 0, z), o);
  }
  // Frames until phase 2 is done (at most 10; -1 never).
  int framesToReady(TTestSpider* s) {
    for (int n = 1; n <= 10; ++n) {
      frame();
      if (s->ready()) return n;
    }
    return -1;
  }
  std::unique_ptr<ArenaGround> world;
};

class SpiderFight : public SpiderBase {
 protected:
  void SetUp() override {
    SpiderBase::SetUp();
    TEnemySpiderBase::s_bInitAtOnce = true;
  }
  void TearDown() override {
    TEnemySpiderBase::s_iDamageSeqChangeMode = 2;
    SpiderBase::TearDown();
  }
  TTestSpider* fighter(TEnemySpiderBase::TYPE type, float x = -50, float z = -50) { return spider(type, x, z, kFight); }
  static void reserveAll() {
    for (int i = 0; i < CAttackPointModule::kNum; ++i) gEnemyManager_reserveAttackPosition(nullptr, i);
  }
  static bool reserved(int i) { return !g_pEnemyManager->m_AttackPoint.isAttackPosFree(i); }
};

}  // namespace spiderfixture
}  // namespace enemytest
