// The giant water bugs' ground: a running game on the ride board (seat and
// air managers, the layout table), the enemy manager and the group
// registry, a pond of water at y = 0 from -300 to 300 each way, the Game
// camera on the species tests' rig (GameCameraRig.h) at (0, 20, 0) looking
// along -z over a 2048 x 768 window, and a
// bank with the species' fixture models and animations and the bug's
// collision files. The generator is seeded at the start of every test.
#pragma once

#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/group/EnemyLethocerus.h"
#include "game/enemy/tests/CabinetFixture.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/Main.h"

namespace enemytest {

// The bug's collision files: {file as the table spells it, joint, half size}.
inline const std::vector<FixtureCollision>& lethocerusCollisions() {
  static const std::vector<FixtureCollision> rows = {
      {"us_col/col_colli_j_body.pvo", "j_body", 1.0f},
      {"us_col/col_colli_j_forearm1_L.pvo", "j_forearm1_L", 0.25f},
      {"us_col/col_colli_j_forearm2_L.pvo", "j_forearm2_L", 0.25f},
      {"us_col/col_colli_j_forearm3_L.pvo", "j_forearm3_L", 0.25f},
      {"us_col/col_colli_j_head2.pvo", "j_head2", 0.5f},
  };
  return rows;
}

// A level water surface of 600 x 600 at y = 0 around the origin.
struct Pond : LevelSurface {
  Pond() : LevelSurface(vrbColliTools::kColourWater, "pond", 300) {}
};

class LethocerusFixture : public EnemyCabinet {
 protected:
  using L = TEnemyLethocerus;

  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }

  void SetUp() override {
    EnemyCabinet::SetUp();
    rig = std::make_unique<GameCameraRig>();
    rig->main().m_iFrameCount = 1000;
    rig->pose({0, 20, 0}, {0, 20, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    pond = new Pond;
    group_root = new TEnemyGroupRoot;
    g_pAirManager->m_iType = 0;
    resetStatics();
    for (const FixtureModel& row : fixtureModels()) bank.add("system/model/" + row.file, fixtureModelBytes(row));
    for (const FixtureAnimation& row : fixtureAnimations()) {
      bank.add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    const vrtest::TempDir dir("lethocerus_colli");
    for (const FixtureCollision& row : lethocerusCollisions()) {
      // Written flat in the temporary folder, filed under the table's path.
      const FixtureCollision flat = {row.file.substr(row.file.rfind('/') + 1), row.joint, row.half};
      bank.add("collision/enemy/" + row.file, fixtureCollisionBytes(flat, dir));
    }
    ASSERT_TRUE(bank.open());
  }
  void TearDown() override {
    // The bugs and the registry end with the task manager, the registry
    // clearing group_root as it goes.
    delete pond;
    delete_CollisionManager();
    rig.reset();
    resetStatics();
    EnemyCabinet::TearDown();
  }
  static void resetStatics() {
    L::vpos = {0, 0, 0};
    L::iAirID = 0;
    L::hit_count_reset = false;
    L::enecon_id = 0;
    L::debug_flag = -1;
    L::app_side_now = -1;
    VRBEnemyAttackModule::s_iToAttackNum = VRBEnemyAttackModule::s_iInAttackNum = 0;
  }

  // One bug as the set-up script makes it: debug_flag 1, the side, the group.
  L* scripted(int group, int side = 0) {
    L::debug_flag = 1;
    L::app_side_now = side;
    VRBEnemyBase::beginGroupID(group);
    auto* bug = dynamic_cast<L*>(gEnemyManager_createEnemy(9, ov::_sSerial::_sMatrix34::unit, nullptr));
    VRBEnemyBase::endGroupID();
    return bug;
  }
  // A bug made outside the script, at the matrix's position.
  L* atMatrix(float x, float y, float z) {
    return dynamic_cast<L*>(gEnemyManager_createEnemy(9, at(x, y, z), nullptr));
  }
  // Frames until the bug has made its first appearance (at most n).
  static bool surfaced(const L* bug) { return bug->m_Modules.m_SOModule.getCurrentSequence() >= 0; }
  void runUntilSurfaced(L* bug, int n = 200) {
    for (int i = 0; i < n && !surfaced(bug); ++i) frames(1);
  }
  std::unique_ptr<GameCameraRig> rig;
  Pond* pond = nullptr;
  banktest::MountedBank bank{"lethocerus"};
  // After the bank: the lookups go to the bank's manager, which holds no layouts.
  LayoutLookups lookups;
};

}  // namespace enemytest
