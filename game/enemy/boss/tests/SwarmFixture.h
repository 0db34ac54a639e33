// The butterfly boss's swarm on the boss rig (BossFixture.h): a boss
// driven by hand (its root matrix and velocity written by the test, no
// model), a ride vehicle at the origin, the three mini models (six poses
// each) and the trail layout in the bank, both players in play.
//
// The Game camera sits at the origin looking down -z, so camera space is
// the world; the boss stands at (0, 0, -300) facing +z, so formation A
// (behind the boss along its -z) lies between z -430 and -620.
//
//   TEST_F(Swarm, ...) {
//     TEnemyBossBtfly* b = makeBoss();   // manager made, bone(128)
//     frames(1);
//   }
//
// Header only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/enemy/tests/BossFixture.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameLoop.h"

namespace enemytest {

class SwarmRig : public BossRig {
 protected:
  void SetUp() override {
    BossRig::SetUp();
    vehicle = std::make_unique<acpVehicle>();
    g_pVehicle = vehicle.get();
    setIsBothPlayerInPlay();
  }
  void TearDown() override {
    // The tasks go first: they read the vehicle while they end.
    killAll();
    g_pVehicle = nullptr;
    vehicle.reset();
    BossRig::TearDown();
  }
  void addSpeciesFiles() override {
    if (!withModels) return;
    for (const char* file : BtflyMiniManager::kModels) {
      FixtureModel m{file, {}};
      for (int i = 0; i < TEnemyBtflyMini::kBookModels; ++i) m.skeletons.push_back({{"pose" + std::to_string(i)}});
      bank->add(std::string("system/model/") + file, fixtureModelBytes(m));
    }
    banktest::LayoutPair pair = banktest::layoutPair("menu", 24);
    bank->add("system/other/fenwirth/mn_childbutterfly_tail01.fnd", std::move(pair.fnd));
    bank->add("system/other/fenwirth/mn_childbutterfly_tail01.fnr", std::move(pair.fnr));
  }

  // The boss at (0, 0, -300) facing +z; its swarm made unless `swarm` is
  // false.
  TEnemyBossBtfly* makeBoss(bool swarm = true) {
    b = new TEnemyBossBtfly();
    b->m_mtxRoot = at(0, 0, -300);
    if (swarm) b->makeSwarm();
    return b;
  }
  BtflyMiniManager& mgr() { return *b->miniManager; }
  std::vector<TEnemyBtflyMini*> minis() const {
    std::vector<TEnemyBtflyMini*> out;
    if (b == nullptr || b->miniManager == nullptr) return out;
    for (TEnemyBtflyMini* m : b->miniManager->slots) {
      if (m != nullptr) out.push_back(m);
    }
    return out;
  }
  int countIn(int state) const {
    int n = 0;
    for (const TEnemyBtflyMini* m : minis()) n += m->state == state ? 1 : 0;
    return n;
  }
  static bool alive(u32 id) { return ov::_sIdManager::get(id) != nullptr; }
  // Ends every task of the test's manager now (boss, manager, minis).
  void killAll() {
    if (b != nullptr) static_cast<ov::_sTask*>(b)->terminate();
    b = nullptr;
    frames(2);
  }

  bool withModels = true;
  std::unique_ptr<acpVehicle> vehicle;
  TEnemyBossBtfly* b = nullptr;
};

}  // namespace enemytest
