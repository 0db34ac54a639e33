// The mantis boss in the enemy arena: its model, animations and collision
// boxes, the two kidnap models, the leg-trail layout, the arena's ground and
// a stage manager whose current area lies where a test puts it.
//
//   MantisRig::SetUp ...                      (a TEST_F of a suite on MantisRig)
//   areaAt({-50, 0, -50});                    // level ground
//   TEnemyBossMantis* m = mantis();
//   step();                                   // the arena's frame
//
// The fixture model carries every joint the boss's tables and code name
// (SpeciesTables.h stacks them above "offset"); the kidnap models carry
// "j_head". Header only.
#pragma once

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/tests/ArenaFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesTables.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/Main.h"
#include "game/stage/StageManager.h"

namespace enemytest {

namespace mantis {

inline constexpr int kAnimationFrames = 200;  // every motion, long enough for the kidnap rows' frame windows

// The joints the boss's code asks for beside its tables'.
inline const char* const kCodeJoints[] = {"j_pelvis", "j_antena_a1_L", "j_antena_a1_R", "j_body_2", "j_body_6"};

inline SpeciesTables tables() {
  SpeciesTables t;
  t.model = TEnemyBossMantis::kModel;
  for (const char* j : kCodeJoints) t.joints.emplace_back(j);
  for (const auto& row : Collision_BossMantis) t.joints.emplace_back(row.m_pJointName);
  for (const SMantisSightSet* sets : {Sight_BossMantis_phase1, Sight_BossMantis_phase3}) {
    for (int s = 0; s < (sets == Sight_BossMantis_phase1 ? 2 : 3); ++s) {
      for (int r = 0; r < sets[s].count; ++r) t.joints.emplace_back(sets[s].rows[r].joint);
    }
  }
  std::set<std::string> files;
  for (const auto& row : Animation_BossMantis) {
    if (files.insert(row.file).second) t.animations.emplace_back(row.file, kAnimationFrames);
  }
  return t;
}

inline SpeciesTables kidnapTables(int chara) {
  SpeciesTables t;
  t.model = chara == 0 ? "si_calder.efo" : "si_pessa.efo";
  t.joints = {"j_head"};
  for (const auto& row : chara == 0 ? BossMantis_Anim_Rik : BossMantis_Anim_Mirel) {
    t.animations.emplace_back(row.file, kAnimationFrames);
  }
  return t;
}

}  // namespace mantis

class MantisRig : public ArenaRig {
 protected:
  void addSpeciesFiles() override {
    ArenaRig::addSpeciesFiles();
    std::vector<SpeciesTables> all = {mantis::tables(), mantis::kidnapTables(0), mantis::kidnapTables(1)};
    for (SpeciesTables& t : all) {
      for (const std::string& gone : missingJoints()) std::erase(t.joints, gone);
    }
    for (const SpeciesTables& t : all) {
      bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
      for (const FixtureAnimation& row : speciesAnimations(t)) {
        bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
      }
    }
    std::set<std::string> boxes;
    for (const auto& row : Collision_BossMantis) {
      if (!boxes.insert(row.m_pFileName).second) continue;
      bank->add(std::string("collision/enemy/") + row.m_pFileName,
                collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(0.4f)), dir.file("mantis.pvo")));
    }
    banktest::LayoutPair pair = banktest::layoutPair("menu", 24);
    bank->add("system/other/fenwirth/qv_mantis_blur01.fnd", std::move(pair.fnd));
    bank->add("system/other/fenwirth/qv_mantis_blur01.fnr", std::move(pair.fnr));
  }
  void SetUp() override {
    ArenaRig::SetUp();
    ground = std::make_unique<ArenaGround>();
    stage = std::make_unique<VRBStageManager>();
  }
  void TearDown() override {
    stage.reset();
    ground.reset();
    ArenaRig::TearDown();
  }

  // Joints a suite's models leave out (of the boss's and the kidnap
  // models alike).
  virtual std::vector<std::string> missingJoints() const { return {}; }

  // The current area's origin.
  void areaAt(const ov::_sSerial::_sVector3d& p) {
    ov::_sSerial::_sMatrix34& m = stage->getStageAreaDataPtr(0)->mtxOffset;
    m = ov::_sSerial::_sMatrix34::unit;
    m.m[0][3] = p.x;
    m.m[1][3] = p.y;
    m.m[2][3] = p.z;
  }
  // The riders turn to a point: the vehicle, which the game camera rides
  // with, is turned to face it (yaw, then pitch) and the camera takes the
  // turn (it eases toward the vehicle's matrix).
  static void faceRidersTo(acpVehicle& vehicle, const ov::_sSerial::_sVector3d& p) {
    const float yaw = std::atan2(-p.x, -p.z), pitch = std::atan2(p.y, std::hypot(p.x, p.z));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    vehicle.m_mtxWorld = {{{cy, sy * sp, sy * cp, 0}, {0, cp, -sp, 0}, {-sy, cy * sp, cy * cp, 0}}};
    g_pAcpMain->m_pCameraManager->exec();
  }
  TEnemyBossMantis* mantis() {
    VRBEnemyBase* e = new_EnemyBossMantis(at(0, 0, -50), nullptr);
    return static_cast<TEnemyBossMantis*>(e);
  }

  std::unique_ptr<ArenaGround> ground;
  std::unique_ptr<VRBStageManager> stage;
};

}  // namespace enemytest
