// The water strider's tests' ground: the enemy framework's fixture on the
// water world (WaterWorld.h), the random generator reseeded to 5489, the
// start value of the attack types, no enemy attacking, and no registry (the
// enemy set-up's is ended) until a test makes one as the set-up does.
#pragma once

#include <memory>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/tests/WaterWorld.h"

namespace enemytest {

class GerrisFixture : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { WaterWorld::openScene(); }
  static void TearDownTestSuite() { WaterWorld::closeScene(); }
  void SetUp() override {
    EnemyFixture::SetUp();
    // The enemy manager's set-up made a registry: a test makes its own.
    if (group_root != nullptr) group_root->terminate();
    world = std::make_unique<WaterWorld>();
    ASSERT_TRUE(world->open());
    TEnemyGerris::type_attack = 2;
    VRBEnemyAttackModule::s_iToAttackNum = VRBEnemyAttackModule::s_iInAttackNum = 0;
  }
  void TearDown() override {
    EnemyFixture::TearDown();
    world.reset();
    group_root = nullptr;
    VRBEnemyBase::endGroupID();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  TEnemyGerris* create(float x = 0, float y = 0, float z = 0) {
    return dynamic_cast<TEnemyGerris*>(gEnemyManager_createEnemy(7, at(x, y, z), nullptr));
  }
  // The registry as the enemy set-up makes it.
  TEnemyGroupRoot* registry() {
    group_root = new TEnemyGroupRoot;
    return group_root;
  }
  // Whether the task behind the handle lives (read the handle while it does).
  static bool alive(u32 task) { return ov::_sIdManager::get(task) != nullptr; }

  std::unique_ptr<WaterWorld> world;
};

// Loading takes the constructor's call and one animation row a frame, then
// the set-up's frame.
constexpr int kLoadFrames = 62;

}  // namespace enemytest
