// An enemy manager in a running game on a ride board, with the seat and air
// managers and the layout table; nobody plays until a test says so (the
// shared-life game without players counts as someone in play). Test
// enemies are behind the factories; the stand-in log starts empty and the
// random generator from the species tests' seed.
#pragma once

#include <gtest/gtest.h>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/util/StandInLog.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace enemytest {

class EnemyCabinet : public cbordtest::CbordTest {
 protected:
  void SetUp() override {
    CbordTest::SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    g_pCoin = new gsysCoin;
    g_pCoin->flag = true;
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    g_pFenwirth = new vrbFenwirth();
    ov::_sIdManager::initialize();
    ov::_sRandom::initRandMT(kSpeciesSeed);
    g_standInLog.clear();
    m_tasks = new _acpTaskManager;
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    vrbSetSpeciesMaker(TTestEnemy::make);
    new_EnemyManager();
    acpPlayer::s_bNoPlayer = false;
    acpPlayer::s_fLife = 100.0f;
    TEnemyManager::s_bNoDamage = false;
    VRBEnemyAttackModule::s_iToAttackNum = VRBEnemyAttackModule::s_iInAttackNum = 0;
  }
  void TearDown() override {
    delete_EnemyManager();
    m_tasks->execute();  // the manager's task ends
    vrbSetSpeciesMaker(nullptr);
    delete m_tasks;
    acpPlayer::s_bNoPlayer = false;
    TEnemyManager::s_bNoDamage = false;
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    CbordTest::TearDown();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) m_tasks->execute();
  }
  TEnemyManager& manager() { return *g_pEnemyManager; }

  _acpTaskManager* m_tasks = nullptr;
};

}  // namespace enemytest
