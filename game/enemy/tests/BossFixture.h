// The test boss's ground (TestBoss.h): in a running game on a ride board
// with the layout table, a live collision manager, two players and the Game
// camera on the species tests' rig (GameCameraRig.h) at the origin looking
// down -z (2048 x 768 window). Layouts the
// sights and blurs start ("ok_sp_game.fnr", "mn_boss_cutter01.fnr") come
// from the layout writer, after another one so that no slot the bosses use
// has data number 0.
//
// The boss stands at (0, 0, -50). A shot from (0, y, 0) down -z meets
// the chest box at z = -50; the three sights of kRows stand 1 nearer the
// camera, so their spheres meet it first.
//
// frame() runs the task walk and then advances the game's frame count: a
// shot between two frames belongs to the frame that follows, as the
// players' shots come before the enemies in the walk.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/tests/CabinetFixture.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/TestBoss.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/GameParam.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/shell/tests/BankFixtures.h"

namespace enemytest {

class BossRig : public EnemyCabinet {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    EnemyCabinet::SetUp();
    rig = std::make_unique<GameCameraRig>();
    rig->main().m_iFrameCount = 1000;  // past every sound item's first interval
    rig->pose({0, 0, 0}, {0, 0, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    one.index = 0;
    two.index = 1;
    one.status = two.status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    paramtest::putDifficulty(paramtest::kSightPlain);
    *g_dbgConsole.getDebugOutFlag() = true;
    openBank();
    console.clear();
  }
  void TearDown() override {
    EnemyCabinet::TearDown();
    bank.reset();
    // What the layouts released without the layout runtime running.
    QvContainer::DeleteAll();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    delete_CollisionManager();
    rig.reset();
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  void openBank() {
    for (const FixtureModel& row : fixtureModels()) bank->add("system/model/" + row.file, fixtureModelBytes(row));
    for (const FixtureAnimation& row : fixtureAnimations()) {
      bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    vrbColliTools::BlockBuilder b;
    b.group(vrbColliTools::kColourWall);
    b.triangle({-5, -5, 0}, {-5, 5, 0}, {5, 5, 0});
    b.triangle({-5, -5, 0}, {5, 5, 0}, {5, -5, 0});
    bank->add("collision/enemy/tt_spider_a/col_colli_j_chest.pvo",
             collisionFileBytes(vrbColliTools::makeCollisionObject(b.words()), dir.file("chest.pvo")));
    addSpeciesFiles();
    for (const char* name : {"a_first", "mn_boss_cutter01", "ok_sp_game"}) {
      banktest::LayoutPair pair = banktest::layoutPair("menu", 24);
      bank->add(std::string("system/other/fenwirth/") + name + ".fnd", std::move(pair.fnd));
      bank->add(std::string("system/other/fenwirth/") + name + ".fnr", std::move(pair.fnr));
    }
    ASSERT_TRUE(bank->open());
  }

  // A suite's own species files, added before the bank opens.
  virtual void addSpeciesFiles() {}

  TTestBoss* boss(int kind = 20) { return new TTestBoss(kind, at(0, 0, -50)); }
  void frame() {
    m_tasks->execute();
    ++rig->main().m_iFrameCount;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A player's shot from (0, y, 0) down -z; the answer's type word.
  static int shoot(float y, float power, int player = 0, u32 user = 0) {
    return shootLine({0, y, -100}, {0, y, 0}, power, player, user);
  }
  // A player's shot along the segment, as the gun's query reports it.
  static int shootLine(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, float power,
                       int player = 0, u32 user = 0) {
    static s32 shotId = 0;
    VRBCollisionCheckModule shot;
    shot.m_iFlags = VRBCollisionCheckModule::FLAG_REPORT |
                    (player == 0 ? VRBCollisionCheckModule::FLAG_PLAYER1 : VRBCollisionCheckModule::FLAG_PLAYER2);
    shot.m_fPower = power;
    shot.m_iShotID = ++shotId;
    shot.m_uUserWord = user;
    return shot.getCollisionL(a, b);
  }
  int said(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Running slots of the layout table started on a trunk.
  static int slotsOnTrunk(int trunk) {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
      n += s.iState == vrbFenwirth::STATE_RUNNING && s.iTrunkNo == trunk ? 1 : 0;
    }
    return n;
  }
  static int runningSlots() {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) n += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    return n;
  }

  std::unique_ptr<GameCameraRig> rig;
  acpPlayer one{0};
  acpPlayer two{1};
  vrtest::TempDir dir{"boss"};
  std::unique_ptr<banktest::MountedBank> bank = std::make_unique<banktest::MountedBank>("boss");
  vrtest::ConsoleCapture console;
};

}  // namespace enemytest
