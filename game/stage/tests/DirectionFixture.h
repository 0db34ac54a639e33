// Fixture of the direction tests: a game task manager that the directions
// join, stepped one game frame at a time, and the chain's statics checked
// empty after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"

namespace directiontest {

class DirectionTasks {
 public:
  DirectionTasks() {
    ov::_sIdManager::initialize();
    m_tasks = new _acpTaskManager;
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  ~DirectionTasks() {
    setEnemiesAlive(0);
    delete_EnemyManager();
    delete m_tasks;  // every direction left ends with its manager
    EXPECT_EQ(TDirection::s_iCount, 0);
    EXPECT_EQ(TDirection::s_pLast, nullptr);
  }
  DirectionTasks(const DirectionTasks&) = delete;
  DirectionTasks& operator=(const DirectionTasks&) = delete;

  // One game frame of the task walk.
  void frame() { m_tasks->execute(); }
  // Game tasks alive (directions and anything else).
  int tasks() const { return m_tasks->getCount(0); }

  // Steps up to `frames` frames: the first frame on which `acted` turned
  // true and the frame after whose walk the chain had lost a direction
  // (0 when it did not happen).
  struct Timing {
    int act = 0;
    int end = 0;
  };
  Timing run(int frames, const std::function<bool()>& acted) {
    Timing t;
    const int count = TDirection::s_iCount;
    for (int f = 1; f <= frames && (t.act == 0 || t.end == 0); ++f) {
      frame();
      if (t.act == 0 && acted()) t.act = f;
      if (t.end == 0 && TDirection::s_iCount < count) t.end = f;
    }
    return t;
  }

  // n live enemies of the test species in this task walk, the enemy
  // manager made with the first; the newest ended first.
  void setEnemiesAlive(int n) {
    if (n > 0 && g_pEnemyManager == nullptr) new_EnemyManager();
    while (static_cast<int>(m_enemies.size()) < n) {
      m_enemies.push_back(new enemytest::TTestEnemy(3, ov::_sSerial::_sMatrix34::unit));
    }
    while (static_cast<int>(m_enemies.size()) > n) {
      m_enemies.back()->end();
      m_enemies.pop_back();
    }
  }

 private:
  _acpTaskManager* m_tasks = nullptr;
  std::vector<enemytest::TTestEnemy*> m_enemies;
};

}  // namespace directiontest
