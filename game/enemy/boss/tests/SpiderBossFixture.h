// The spider boss in the enemy arena: the fixture models carry every joint
// the boss's tables, sights and code name, stacked above "offset"
// (SpeciesTables.h); the boss stands over the arena's level ground (x and z
// -100..0), where the hole beyond x = -100 has no land. A stage manager
// with one area (kArea, named by areaNamed), the waiting spider's
// arrangement point and a story-scene player stand by; create makes kind 22
// through the enemy manager as a set-up script does. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/boss/tests/SpiderPropsFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjOso.h"
#include "game/stage/StageManager.h"

namespace enemytest {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Spider = TEnemyBossSpider;

// The joints the boss's code asks for beside its collision rows'.
inline const char* const kCodeJoints[] = {"j_mouth",  "j_chest",  "j_pelvis", "j_jaw3_L",
                                          "j_jaw3_R", "j_belly1", "j_belly3"};

inline SpeciesTables spiderTables(const char* model, const VRBEnemyCollisionModelModule::SDataTable* rows, int n) {
  SpeciesTables t;
  t.model = model;
  for (const char* j : kCodeJoints) t.joints.emplace_back(j);
  for (int i = 0; i < n; ++i) t.joints.emplace_back(rows[i].m_pJointName);
  std::set<std::string> files;
  for (const auto& row : Animation_BossSpiderStage5) {
    if (files.insert(row.file).second) t.animations.emplace_back(row.file, 120);
  }
  return t;
}

inline void expectNear(const _sVector3d& a, const _sVector3d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

class SpiderBoss : public SpiderPropsRig {
 protected:
  static constexpr _sVector3d kArea = {-50, 0, -50};
  static constexpr _sVector3d kWaitPoint = {-30, 0, -70};

  void addSpeciesFiles() override {
    SpiderPropsRig::addSpeciesFiles();
    const SpeciesTables all[] = {
        spiderTables("tt_cobalt_spider.efo", Collision_BossSpider, Collision_BossSpider_Size),
        spiderTables("su_mushroom_spider.efo", Collision_BossSpiderStage5, Collision_BossSpiderStage5_Size)};
    for (SpeciesTables t : all) {
      for (const std::string& gone : missingJoints()) std::erase(t.joints, gone);
      bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
      for (const FixtureAnimation& row : speciesAnimations(t)) {
        if (t.model == all[0].model) bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
      }
    }
    std::set<std::string> boxes;
    for (const auto* table : {Collision_BossSpider, Collision_BossSpiderStage5}) {
      for (int i = 0; i < Collision_BossSpiderStage5_Size - (table == Collision_BossSpider ? 1 : 0); ++i) {
        if (boxes.insert(table[i].m_pFileName).second) {
          bank->add(std::string("collision/") + table[i].m_pFileName,
                    collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(0.4f)), dir.file("spi.pvo")));
        }
      }
    }
  }
  void SetUp() override {
    SpiderPropsRig::SetUp();
    ground = std::make_unique<ArenaGround>();
    stage = std::make_unique<VRBStageManager>();
    _sMatrix34& m = stage->getStageAreaDataPtr(0)->mtxOffset;
    m = at(kArea.x, kArea.y, kArea.z);
    areaNamed("parts01b");
    point(Spider::kWaitPoint, kWaitPoint);
    g_pFNScene = &scene;
    Spider::s_iType = 0;
    // The rig's maker answers kind 22 with a test enemy: the real factory here.
    vrbSetSpeciesMaker(nullptr);
  }
  void TearDown() override {
    g_pFNScene = nullptr;
    Spider::s_iType = 0;
    Spider::s_bEnableSightON = Spider::s_bSpiderChildrenAppeared = false;
    stage.reset();
    ground.reset();
    SpiderPropsRig::TearDown();
  }

  // Joints a suite's models leave out.
  virtual std::vector<std::string> missingJoints() const { return {}; }

  void areaNamed(const char* name) {
    area = {};
    area.partName = name;
    stage->getStageAreaDataPtr(0)->pArea = &area;
  }
  static void command(int a, int b = 0) {
    int ip[3] = {a, b, 0};
    float fp[4] = {};
    EnemyBossSpiderCommand(ip, fp);
  }
  // Kind 22 through the enemy manager, as a set-up script makes it.
  static Spider* create(int type, const _sMatrix34& m) {
    command(3, type);
    return static_cast<Spider*>(gEnemyManager_createEnemy(22, m, nullptr));
  }
  static TObjOsoMushroom* mushroom(s32 id) {
    return dynamic_cast<TObjOsoMushroom*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
  }
  static bool alive(s32 id) { return id != 0 && ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }
  static _sMatrix34 node(Spider* s, const char* name) { return *s->so().getNodeWorldMatrix(name); }

  std::unique_ptr<ArenaGround> ground;
  std::unique_ptr<VRBStageManager> stage;
  _sm_stage_data_tbl area = {};
  vrbFNScene scene;
};

}  // namespace enemytest
