// The frogs' ground: a running game on the ride board (seat and air
// managers, the layout table), the enemy manager, two players in play, the
// Game camera on the species tests' rig (GameCameraRig.h) at (0, 20, 100)
// looking along -z over a 2048 x 768 window, and a bank with the frog's
// model ("j_chest"), its 16 animations and its collision file. The stage,
// 500 deep from z = -400 to 100, in strips along x:
//   -300 .. -100  land at y = 0
//   -100 ..    0  water at y = 0 over land at y = -5 (shallow)
//      0 ..  100  water at y = 0 over land at y = -20
//    100 ..  300  a pond: water at y = 0 over its bottom at y = -100
// Outside it there is nothing to stand on. The generator is seeded at the
// start of every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/tests/CabinetFixture.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

// The frog's model and animations: every animation 60 frames ("wait03"
// reaches frames 30 and 50), the jump 21.
inline std::vector<FixtureAnimation> frogAnimations() {
  std::vector<FixtureAnimation> rows;
  for (const VRBEnemySOModule::SAnimationTable& row : Animation_Frog) {
    const std::string file = row.file;
    rows.push_back({file, file == "kw_sfrog_jump01.ixo" ? 21 : 60, "j_chest", 0.0f});
  }
  return rows;
}

// The frog's model, animations and collision file into the bank, the
// collision file written through `dir`.
inline void addFrogFiles(banktest::MountedBank& bank, const vrtest::TempDir& dir) {
  bank.add("system/model/tt_kid_frog.efo",
           fixtureModelBytes({"tt_kid_frog.efo", {{{"offset"}, {"j_chest", "offset", {0, 1, 0}}}}}));
  for (const FixtureAnimation& row : frogAnimations()) bank.add("system/anim/" + row.file, fixtureAnimationBytes(row));
  bank.add("collision/enemy/" + std::string(Collision_Frog[0].m_pFileName),
           fixtureCollisionBytes({"col_colli_j_chest.pvo", "j_chest", 1.0f}, dir));
}

struct FrogStage : FixtureGround {
  FrogStage()
      : FixtureGround(vrbColliTools::DivisionBuilder(-300, -400, 100, 500, 6, 1)
                          .plane(vrbColliTools::kColourGround, 0, -300, -400, -200, 100)
                          .plane(vrbColliTools::kColourGround, 0, -200, -400, -100, 100)
                          .plane(vrbColliTools::kColourWater, 0, -100, -400, 0, 100)
                          .plane(vrbColliTools::kColourGround, -5, -100, -400, 0, 100)
                          .plane(vrbColliTools::kColourWater, 0, 0, -400, 100, 100)
                          .plane(vrbColliTools::kColourGround, -20, 0, -400, 100, 100)
                          .plane(vrbColliTools::kColourWater, 0, 100, -400, 200, 100)
                          .plane(vrbColliTools::kColourGround, -100, 100, -400, 200, 100)
                          .plane(vrbColliTools::kColourWater, 0, 200, -400, 300, 100)
                          .plane(vrbColliTools::kColourGround, -100, 200, -400, 300, 100),
                      "frog_stage") {}
};

class FrogFixture : public EnemyCabinet {
 public:
  using EnemyCabinet::frames;

 protected:
  using F = TEnemyFrog;

  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }

  void SetUp() override {
    EnemyCabinet::SetUp();
    rig = std::make_unique<GameCameraRig>();
    rig->main().m_iFrameCount = 1000;
    rig->pose({0, 20, 100}, {0, 20, 0});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    stage = new FrogStage;
    g_pAirManager->m_iType = 0;
    players(2);
    pGameLoop = &loop;
    loop.m_iStage = 2;
    F::s_rr_f = F::s_r_f = 0;
    addFrogFiles(bank, vrtest::TempDir("frog_colli"));
    ASSERT_TRUE(bank.open());
    // The enemy manager lets attacks start 40 frames after its start.
    frames(41);
  }
  void TearDown() override {
    delete stage;
    delete_CollisionManager();
    pGameLoop = nullptr;
    g_pPlayer1 = g_pPlayer2 = nullptr;
    rig.reset();
    F::s_rr_f = F::s_r_f = 0;
    EnemyCabinet::TearDown();
  }

  // Players 1 and 2 (n = 2) or player 1 alone in play.
  void players(int n) {
    one.status = acpPlayer::STATUS_PLAY;
    two.status = n == 2 ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    one.sightOn = 1;
    two.sightOn = n == 2 ? 1 : 0;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }

  // A frog of the variant at the point, with a group row (-1: no option).
  F* frog(int variant, float x, float y, float z, int row = -1) {
    F::SOptionData option;
    option.iGroupParam = row;
    return new F(at(x, y, z), row >= 0 ? &option : nullptr, variant);
  }
  // Frames until the frog is in the state (at most n); true when it got there.
  bool runUntil(const F* f, int state, int n = 400) {
    for (int i = 0; i < n && f->m_iState != state; ++i) frames(1);
    return f->m_iState == state;
  }
  // The opacity of the frog's model (its first model's alpha byte).
  static float opacity(const F* f) {
    const ov::_sTree* tree = f->m_Modules.m_SOModule.getTree(0);
    if (tree == nullptr || tree->mapModelNode.empty()) return -1.0f;
    return tree->mapModelNode.begin()->second->getModel()->getTransparency();
  }
  // The cues of the code asked for since the log scope began.
  int cues(u32 code) const {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.all()) n += e.id == code ? 1 : 0;
    return n;
  }

  std::unique_ptr<GameCameraRig> rig;
  usrGameLoop loop;
  acpPlayer one{0}, two{1};
  FrogStage* stage = nullptr;
  banktest::MountedBank bank{"frog"};
  audiotest::RequestLogScope log;
};

}  // namespace enemytest
