// The plant boss and its parts in the enemy arena: the stalk and the four
// part models with every joint their tables and code name, their
// animations, a box collision file under each collision row's path, and
// the arm bulbs' model.
//
//   PlantRig::SetUp ...                       (a TEST_F of a suite on PlantRig)
//   TEnemyBossPlant* b = plantBoss();         // built up: it creates no parts
//   placeBoss(b, at(0, 0, -50));              // its "offset" node, which the parts take
//   auto* arm = armA(b, 2);                   // slot 2, linked after the boss
//   step();                                   // the arena's frame
//
// The joints hang from "offset" at heights 1, 2, 3 ... in table order
// (SpeciesTables.h); jointHeight gives a joint's. Header only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/enemy/tests/ArenaFixture.h"
#include "game/enemy/tests/PlantMotionFrames.h"
#include "game/enemy/tests/SpeciesTables.h"

namespace enemytest {

namespace plant {

// The rows of a part: the joints its code asks for, then its sight rows'
// and collision rows' joints, and its animations. The animations' still
// track sits on the first joint, which holds it at its parent: arm A's
// starts with "offset" so that its tip and pelvis keep their heights.
inline SpeciesTables tables(const VRBPlantPartTraits& t, std::vector<std::string> codeJoints,
                            int (*frames)(int row) = nullptr) {
  SpeciesTables out;
  out.model = t.data->model;
  out.joints = std::move(codeJoints);
  for (int i = 0; i < t.sightRow->count; ++i) out.joints.emplace_back(t.sightRow->sights[i].joint);
  for (int i = 0; i < t.data->collisionCount; ++i) out.joints.emplace_back(t.data->collisions[i].m_pJointName);
  for (int i = 0; i < t.data->animationCount; ++i) {
    out.animations.emplace_back(t.data->animations[i].file, frames != nullptr ? frames(i) : kAnimationFrames);
  }
  return out;
}

// The stalk: the joints of its collision rows and of its parts' slots,
// "j_pelvis" first so that "offset" holds still.
inline SpeciesTables stalkTables() {
  SpeciesTables out;
  out.model = EnemyBossPlantData.model;
  for (const auto& row : Collision_BossPlant) out.joints.emplace_back(row.m_pJointName);
  for (const __plant_arm_a_data& row : ArmA_PosRot_Table) out.joints.emplace_back(row.joint);
  for (int i = 0; i < EnemyBossPlantData.animationCount; ++i) {
    out.animations.emplace_back(EnemyBossPlantData.animations[i].file, kAnimationFrames);
  }
  return out;
}

// The arm bulbs: a root node and its box.
inline SpeciesTables bulbTables() {
  SpeciesTables out;
  out.model = TEnemyBossPlant::name_arm_base;
  return out;
}

// armA: the frames of each of arm A's animation rows.
inline std::vector<SpeciesTables> allTables(int (*armA)(int row) = armAFrames) {
  std::vector<SpeciesTables> out = {
      stalkTables(),
      bulbTables(),
      tables(TEnemyPlantArmA::kTraits, {"offset", "j_syokusyututa_a1", "j_pelvis", "j_syokusyututa_a3"}, armA),
      tables(TEnemyPlantArmB::kTraits, {"j_syokusyututa_b1"}),
      tables(TEnemyPlantFlowerL::kTraits, {"j_pelvis"}),
      tables(TEnemyPlantFlowerS::kTraits, {"j_pelvis"}),
  };
  for (const SPlantSightData& s : debug_SightData_PlantArmA) out[2].joints.emplace_back(s.joint);
  return out;
}

}  // namespace plant

class PlantRig : public ArenaRig {
 protected:
  using Mat34 = ov::_sSerial::_sMatrix34;
  using Vec3 = ov::_sSerial::_sVector3d;

  void addSpeciesFiles() override {
    ArenaRig::addSpeciesFiles();
    std::vector<SpeciesTables> all = plant::allTables(armAFrames());
    for (SpeciesTables& t : all) {
      for (const std::string& gone : missingJoints()) std::erase(t.joints, gone);
      bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
      for (const FixtureAnimation& row : speciesAnimations(t)) {
        bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
      }
    }
    std::set<std::string> boxes;
    for (const auto& row : Collision_BossPlant) {
      if (!boxes.insert(row.m_pFileName).second) continue;
      bank->add(std::string("collision/enemy/") + row.m_pFileName,
                collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(0.4f)), dir.file("stalk.pvo")));
    }
    for (const auto* traits : {&TEnemyPlantArmA::kTraits, &TEnemyPlantArmB::kTraits, &TEnemyPlantFlowerL::kTraits,
                               &TEnemyPlantFlowerS::kTraits}) {
      for (int i = 0; i < traits->data->collisionCount; ++i) {
        const std::string file = traits->data->collisions[i].m_pFileName;
        if (!boxes.insert(file).second) continue;
        bank->add("collision/enemy/" + file,
                  collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(0.4f)), dir.file("plant.pvo")));
      }
    }
  }

  // Joints a suite's models leave out.
  virtual std::vector<std::string> missingJoints() const { return {}; }
  // The lengths of arm A's animation rows a suite plays.
  virtual int (*armAFrames() const)(int row) { return plant::armAFrames; }

  // The height of a joint above "offset" in its model (0 when absent).
  float jointHeight(const VRBPlantPartTraits& traits, const std::string& joint) const {
    for (const SpeciesTables& t : plant::allTables()) {
      if (t.model != traits.data->model) continue;
      const FixtureModel m = speciesModel(t);
      for (size_t i = 0; i < m.skeletons[0].size(); ++i) {
        if (m.skeletons[0][i].name == joint) return m.skeletons[0][i].offset.y;
      }
    }
    return 0.0f;
  }

  // A boss past its build-up (ready, with no parts) that the suite's own
  // parts hang on; not the one live boss of the factory.
  TEnemyBossPlant* plantBoss() {
    auto* b = new TEnemyBossPlant(at(0, 0, -50), nullptr);
    b->ready = true;
    return b;
  }
  // The boss's model placed at m: its "offset" node, which the parts read,
  // follows at once and stays there frame after frame.
  static void placeBoss(TEnemyBossPlant* b, const Mat34& m) {
    VRBEnemySOModule& so = b->so();
    if (ov::_sTree* tree = so.getTree(0)) tree->mtxBase = m;
    b->modules.m_MoveModule.m_vPos = {m.m[0][3], m.m[1][3], m.m[2][3]};
    so.updateTree();
  }
  static int id(TEnemyBossPlant* b) { return static_cast<int>(b->ulHandle); }
  static TEnemyPlantArmA* armA(TEnemyBossPlant* b, int slot, const Mat34* placement = nullptr) {
    return static_cast<TEnemyPlantArmA*>(new_EnemyPlantArmA(Mat34::unit, nullptr, placement, b ? id(b) : -1, slot));
  }
  static TEnemyPlantArmB* armB(TEnemyBossPlant* b, int slot, float scale = 1.0f, const Mat34* placement = nullptr) {
    return static_cast<TEnemyPlantArmB*>(
        new_EnemyPlantArmB(Mat34::unit, nullptr, placement, b ? id(b) : -1, slot, scale));
  }
  static TEnemyPlantFlowerL* flowerL(TEnemyBossPlant* b, int slot = 0) {
    return static_cast<TEnemyPlantFlowerL*>(new_EnemyPlantFlowerL(Mat34::unit, nullptr, nullptr, b ? id(b) : -1, slot));
  }
  static TEnemyPlantFlowerS* flowerS(TEnemyBossPlant* b, int slot = 0) {
    return static_cast<TEnemyPlantFlowerS*>(new_EnemyPlantFlowerS(Mat34::unit, nullptr, nullptr, b ? id(b) : -1, slot));
  }
  // A part of kind 25 to 28 on the boss.
  static TEnemyPlantPart* part(int kind, TEnemyBossPlant* b, int slot = 0) {
    switch (kind) {
      case 25: return armA(b, slot);
      case 26: return armB(b, slot);
      case 27: return flowerL(b, slot);
      default: return flowerS(b, slot);
    }
  }
  // Wakes a part of any kind in mode 0.
  static bool wake(TEnemyPlantPart* p) {
    return set_wakeup_child_arm_a(p, 0) || set_wakeup_child_arm_b(p, 0, 0, 0) || set_wakeup_child_flower_l(p, 0) ||
           set_wakeup_child_flower_s(p, 0);
  }
  static bool alive(u32 handle) { return ov::_sIdManager::get(handle) != nullptr; }
};

}  // namespace enemytest
