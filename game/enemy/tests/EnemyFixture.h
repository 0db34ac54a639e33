// The enemy framework's tests' ground: a game task manager of their own, the
// random generator reseeded, the stand-in log emptied, the console
// collected, the test species as the species maker (spiders and bosses made
// by kind are test enemies) and an enemy manager.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace enemytest {

inline ov::_sSerial::_sMatrix34 at(float x, float y, float z) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

// The Game camera of a camera manager active at an eye looking at a target
// with a field of view of pi / 2 and aspect 4 : 3, between near and far
// (the species tests' rig, GameCameraRig.h, poses its camera with it).
inline void poseRideCamera(acpCameraManager& cameras, const ov::_sSerial::_sVector3d& eye,
                           const ov::_sSerial::_sVector3d& target, float nearZ = 1, float farZ = 1001) {
  acpCamera* c = cameras.getCamera(acpCameraManager::CAMERA_GAME);
  c->vPosition = eye;
  c->vTarget = target;
  c->setPerspective(3.14159265f / 2, 4.0f / 3.0f, nearZ, farZ);
  c->setLookAt();
  c->m_iActive = 1;
  cameras.exec();
}

// Every species test starts the one random generator from this seed, so a
// test predicts the draws a species orders with a second generator seeded
// alike (std::mt19937's default seed is the same number).
inline constexpr u32 kSpeciesSeed = 5489;

class EnemyFixture : public testing::Test {
 protected:
  void SetUp() override {
    ov::_sIdManager::initialize();
    ov::_sRandom::initRandMT(kSpeciesSeed);
    g_standInLog.clear();
    m_tasks = new _acpTaskManager;
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    *g_dbgConsole.getDebugOutFlag() = true;
    vrbSetSpeciesMaker(TTestEnemy::make);
    new_EnemyManager();
    console.clear();
  }
  void TearDown() override {
    delete_EnemyManager();
    vrbSetSpeciesMaker(nullptr);
    delete m_tasks;
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  // A test enemy of the kind, made directly (whether the kind's species is
  // real or not); the manager registers it.
  TTestEnemy* spawn(int kind, float x = 0, float y = 0, float z = 0) { return new TTestEnemy(kind, at(x, y, z)); }
  void frame() { m_tasks->execute(); }
  int said(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  _acpTaskManager* m_tasks = nullptr;
  vrtest::ConsoleCapture console;
};

}  // namespace enemytest
