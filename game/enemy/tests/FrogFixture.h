// The frog boss's ground: the boss rig (BossFixture.h) with the frog's
// fixture model, its 60 motions and its collision boxes in the bank, open
// water at kWaterY over x <= kWaterEdgeX (the base point to the camera's
// right, at x = +104, stands over no water), a stage ratio task, and the
// random generator seeded so that the frog's draws can be predicted.
//
// The fixture model has the body (tree 0: "offset" and every joint the
// frog's tables and code name) and the tongue (tree 1: "j_tongue26" down to
// the tip "j_tongue1"). Each motion is 60 frames long and holds the pelvis
// still, so every other joint keeps its place.
//
//   FrogRig::SetUp ...               (a TEST_F of a suite on FrogRig)
//   TEnemyBossFrog* f = frog();      // at (0, 0, -50), the camera at the origin looking down -z
//
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/enemy/tests/BossFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/SpeciesTables.h"
#include "game/stage/StageRatio.h"

namespace enemytest {

class FrogRig : public BossRig {
 protected:
  static constexpr float kWaterY = -5.0f;
  static constexpr float kWaterEdgeX = 100.0f;  // a cell edge of the water's division
  static constexpr int kMotionFrames = 60;
  static constexpr u32 kSeed = 4711;

  // The body's joints: the collision rows', the sights', the jaw and the
  // mouth.
  static std::vector<std::string> bodyJoints() {
    std::vector<std::string> out = {"j_jaw", "j_tongue", "j_neck", "j_collar_L", "j_collar_R", "j_bottom_mouth_L",
                                    "j_bottom_mouth_R", "j_mouth_crease", "j_eye_L", "j_eye_R"};
    for (const auto& row : frogboss::Collision_BossFrog) out.emplace_back(row.m_pJointName);
    return out;
  }
  // With `tongueJoints` nodes in the tongue (26: all), with or without the
  // jaw.
  static FixtureModel frogModel(int tongueJoints = 26, bool jaw = true) {
    std::vector<FixtureNode> body = {{"offset"}};
    float height = 0;
    for (const std::string& joint : bodyJoints()) {
      if (!jaw && joint == "j_jaw") continue;
      bool twice = false;
      for (const FixtureNode& n : body) twice = twice || n.name == joint;
      if (!twice) body.push_back({joint, "offset", {0, height += 1.0f, 0}});
    }
    std::vector<FixtureNode> tongue = {{"j_tongue26"}};
    for (int i = 25; i >= 27 - tongueJoints && i >= 1; --i) {
      tongue.push_back({"j_tongue" + std::to_string(i), "j_tongue" + std::to_string(i + 1), {0, 0, 0.4f}});
    }
    return {frogboss::kModel, {body, tongue}};
  }

  static constexpr int kKidnapMotionFrames = 120;
  // A swallowed character's model and motions.
  static SpeciesTables kidnapTables(int chara, bool head = true) {
    SpeciesTables t;
    t.model = VRBKidnapPair::kModel[chara];
    t.joints = {head ? "j_head" : "j_spine"};
    for (const auto& row : chara == 0 ? frogboss::BossFrog_Anim_Rik : frogboss::BossFrog_Anim_Mirel) {
      t.animations.emplace_back(row.file, kKidnapMotionFrames);
    }
    return t;
  }
  virtual bool kidnapHeads() const { return true; }

  void addSpeciesFiles() override {
    for (int chara = 0; chara < 2; ++chara) {
      const SpeciesTables t = kidnapTables(chara, kidnapHeads());
      bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
      for (const FixtureAnimation& row : speciesAnimations(t)) {
        bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
      }
    }
    bank->add(std::string("system/model/") + frogboss::kModel, fixtureModelBytes(model()));
    for (const VRBEnemyAnimationTable& row : frogboss::Animation_BossFrog) {
      bank->add(std::string("system/anim/") + row.file, fixtureAnimationBytes({row.file, kMotionFrames, "j_pelvis", 0}));
    }
    for (const auto& row : frogboss::Collision_BossFrog) {
      const std::string file = row.m_pFileName;
      bank->add(file, collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(1.0f)),
                                         dir.file(file.substr(file.rfind('/') + 1))));
    }
  }

  // The model the bank gets; a suite may take another.
  virtual FixtureModel model() const { return frogModel(); }

  void SetUp() override {
    BossRig::SetUp();
    vrbColliTools::DivisionBuilder rows(-200, -200, 200, 200, 4, 2);
    for (float x = -200; x < kWaterEdgeX; x += 100) {
      rows.plane(vrbColliTools::kColourWater, kWaterY, x, -200, x + 100, 0);
      rows.plane(vrbColliTools::kColourWater, kWaterY, x, 0, x + 100, 200);
    }
    water = std::make_unique<FixtureGround>(rows, "frog_water");
    ratio = new VRBStageRatio;
    ov::_sRandom::initRandMT(kSeed);
  }
  void TearDown() override {
    boat.reset();
    water.reset();
    BossRig::TearDown();
  }

  // The boat over a sea floor: land 30 below the water all over and a deck
  // 3 above the water from x -70 to 70, z -80 to -10 (where the frog lands,
  // 50 or 65 from the camera toward a base point).
  static constexpr float kDeckY = -2.0f;
  void addBoat() {
    vrbColliTools::DivisionBuilder rows(-200, -200, 200, 200, 4, 4);
    for (float x = -200; x < 200; x += 100) {
      for (float z = -200; z < 200; z += 100) rows.plane(vrbColliTools::kColourGround, kWaterY - 30, x, z, x + 100, z + 100);
    }
    rows.plane(vrbColliTools::kColourGround, kDeckY, -70, -80, 0, -10);
    rows.plane(vrbColliTools::kColourGround, kDeckY, 0, -80, 70, -10);
    boat = std::make_unique<FixtureGround>(rows, "frog_boat");
  }

  TEnemyBossFrog* frog() { return new TEnemyBossFrog(at(0, 0, -50), nullptr); }
  static void end(TEnemyBossFrog* f) { static_cast<ov::_sTask*>(f)->terminate(); }

  // One option record through the frog's hook, as its step would run it.
  static void command(TEnemyBossFrog* f, int number, float frame = 0, s32 argument = 0) {
    SAnimOptionData record{};
    record.frame = frame;
    record.command = number;
    record.argument.i = argument;
    f->ebProcessAnimOptionDataFunc(&record);
  }
  // The attack's sight command (10): PREPARE_EVENT moves on to
  // WAIT_BEGIN_EVENT once no sight is open.
  static void waitForSights(TEnemyBossFrog* f) { command(f, frogboss::CMD_WAIT_SIGHTS); }

  std::unique_ptr<FixtureGround> water;
  std::unique_ptr<FixtureGround> boat;
  VRBStageRatio* ratio = nullptr;
};

}  // namespace enemytest
