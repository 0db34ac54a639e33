// The play the model benchmarks run in: the system, a task system, the enemy
// manager and the species' fixture bank, with test enemies that carry the
// fixture model ("em_test.efo") and a benchmark's animations and sequences.
// A benchmark that needs more (the collision world) builds it in its own
// play before it adds the enemies. Header only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/TestEnemy.h"

namespace enemybench {

class ModelPlay {
 public:
  ModelPlay() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    enemytest::SpeciesBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
  }
  virtual ~ModelPlay() {
    delete_EnemyManager();
    delete tasks;
    bank.reset();
    enemytest::SpeciesBank::TearDownTestSuite();
  }
  ModelPlay(const ModelPlay&) = delete;
  ModelPlay& operator=(const ModelPlay&) = delete;

  // Opens the bank and adds n enemies at the matrices place(i) gives, each
  // with the animations and sequences of the tables (the enemy manager
  // owns them).
  template <size_t Rows, size_t Sequences, class Place>
  void addEnemies(int n, const VRBEnemySOModule::SAnimationTable (&rows)[Rows],
                  const SSequence* const (&sequences)[Sequences], Place place) {
    bank = std::make_unique<enemytest::SpeciesBank>();
    bank->open();
    for (int i = 0; i < n; ++i) {
      const ov::_sSerial::_sMatrix34 placed = place(i);
      auto* e = new enemytest::TTestEnemy(3, placed);
      VRBEnemySOModule& so = e->m_Modules.m_SOModule;
      so.initSceneObject("em_test.efo", static_cast<int>(Rows), rows);
      so.initSequence(static_cast<u32>(Sequences), sequences);
      so.setWorldMatrix(&placed);
      enemies.push_back(e);
    }
  }

  _acpTaskManager* tasks = nullptr;
  std::unique_ptr<enemytest::SpeciesBank> bank;
  std::vector<enemytest::TTestEnemy*> enemies;
};

}  // namespace enemybench
