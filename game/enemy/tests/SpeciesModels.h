// The species' models, animations and collision files for the enemy tests:
// one table of models (skeletons of named nodes with their parents and
// offsets, one small box on each skeleton's first node), one of animations
// (frame count and one node moving along z) and one of collision rows (a
// collision data file and the joint that carries it), written with the scene
// database, animation and collision data writers into a bank the bank
// manager serves (banktest::MountedBank). Use it
// in a suite that keeps the scene tables up (SpeciesBank::SetUpTestSuite /
// TearDownTestSuite). Later species add rows, nothing else. Header only.
//
//   enemytest::SpeciesBank bank;
//   ASSERT_TRUE(bank.open());   // "em_test.efo", "em_wait.ixo", ... are found
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyCollision.h"
#include "game/shell/tests/BankFixtures.h"
#include "testkit/TempDir.h"

namespace enemytest {

struct FixtureNode {
  std::string name;
  std::string parent{};  // empty: a root
  ov::_sSerial::_sVector3d offset{0, 0, 0};
};

// A model file as a species spells it, one skeleton per entry.
struct FixtureModel {
  std::string file;
  std::vector<std::vector<FixtureNode>> skeletons;
};

// An animation of `frames` frames whose node `node` moves `zPerFrame` along
// z each frame from `zStart`.
struct FixtureAnimation {
  std::string file;
  int frames;
  std::string node;
  float zPerFrame;
  float zStart = 0.0f;
};

inline const std::vector<FixtureModel>& fixtureModels() {
  static const std::vector<FixtureModel> rows = {
      // file           skeletons: nodes (name, parent, offset)
      {"em_test.efo",
       {{{"offset"}, {"j_pelvis", "offset", {0, 1, 0}}, {"j_chest", "j_pelvis", {0, 0.5f, 0}}},
        {{"w_root"}, {"w_tip", "w_root", {0, 0, 1}}}}},
      {"em_nopelvis.efo", {{{"offset"}, {"j_body", "offset", {0, 1, 0}}}}},
      {"tt_spider_a.efo", {{{"offset"}, {"j_pelvis", "offset", {0, 1, 0}}, {"j_chest", "j_pelvis", {0, 0.5f, 0}}}}},
      {"ny_snakefeeder.efo", {{{"offset"}, {"j_body", "offset", {0, 0.5f, 0}}}}},
      {"td_obj_sphere_rockball.efo", {{{"offset"}}}},
      // The flea's flip-books: four poses each.
      {"su_flea.efo", {{{"pose0"}}, {{"pose1"}}, {{"pose2"}}, {{"pose3"}}}},
      {"su_flea_5.efo", {{{"pose0"}}, {{"pose1"}}, {{"pose2"}}, {{"pose3"}}}},
      {"tt_water_spider_b.efo",
       {{{"offset"}, {"j_belly2", "offset", {0, 1, 0}}, {"j_chest", "j_belly2", {0, 0, 1}}}}},
      {"ny_lethocerus.efo",
       {{{"offset"},
         {"j_pelvis", "offset", {0.5f, 1, 0.25f}},
         {"j_body", "j_pelvis", {0, 0.5f, 0}},
         {"j_head2", "j_body", {0, 0, 1}},
         {"j_forearm1_L", "j_body", {1, 0, 0.5f}},
         {"j_forearm2_L", "j_forearm1_L", {0.5f, 0, 0}},
         {"j_forearm3_L", "j_forearm2_L", {0.5f, 0, 0}},
         {"j_forearm1_R", "j_body", {-1, 0, 0.5f}},
         {"j_forearm2_R", "j_forearm1_R", {-0.5f, 0, 0}},
         {"j_forearm3_R", "j_forearm2_R", {-0.5f, 0, 0}}}}},
      {"ny_horsefly.efo", {{{"wing_0"}}, {{"wing_1"}}, {{"wing_2"}}, {{"wing_3"}}}},
  };
  return rows;
}

inline const std::vector<FixtureAnimation>& fixtureAnimations() {
  static const std::vector<FixtureAnimation> rows = {
      // file           frames  node        z per frame  z at 0
      {"em_wait.ixo", 60, "j_pelvis", 0.0f},
      {"em_damage.ixo", 20, "j_chest", 0.0f},
      {"em_dead.ixo", 30, "j_pelvis", 0.0f},
      {"em_walk.ixo", 30, "offset", 1.0f},
      {"em_lean.ixo", 30, "j_chest", 0.0f, 4.0f},
      {"kw_spi_wait01.ixo", 60, "j_pelvis", 0.0f},
      {"kw_spi_damage_p01.ixo", 20, "j_chest", 0.0f, 0.5f},
      {"kw_spi_dead_sc01.ixo", 30, "j_pelvis", 0.0f, -0.5f},
      {"enemy/dra/kw_dra_dam01.ixo", 20, "j_body", 0.0f},
      {"enemy/dra/kw_dra_dead01.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_dead02.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_fly01.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_fly02.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_fly03.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_fly04.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_attack01.ixo", 70, "j_body", 0.0f},
      {"enemy/dra/kw_dra_attack02.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_attack03.ixo", 30, "j_body", 0.0f},
      {"enemy/dra/kw_dra_attack04.ixo", 70, "j_body", 0.0f},
      {"enemy/dra/kw_dra_attack05.ixo", 70, "j_body", 0.0f},
      // The water strider: walk01 and jump01 loop by their sequences; the
      // attacks, damage and death are long enough for frames 0, 3, 10, 20 and 56.
      {"kw_wspb_attack01a.ixo", 30, "j_chest", 0.0f},
      {"kw_wspb_attack02a.ixo", 30, "j_chest", 0.0f},
      {"kw_wspb_attack03a.ixo", 30, "j_chest", 0.0f},
      {"kw_wspb_attack04a.ixo", 30, "j_chest", 0.0f},
      {"kw_wspb_attack01b.ixo", 24, "j_chest", 0.0f},
      {"kw_wspb_attack02b.ixo", 24, "j_chest", 0.0f},
      {"kw_wspb_attack03b.ixo", 24, "j_chest", 0.0f},
      {"kw_wspb_attack04b.ixo", 24, "j_chest", 0.0f},
      {"kw_wspb_attack01c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_attack02c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_attack03c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_attack04c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_dam01.ixo", 12, "j_chest", 0.0f},
      {"kw_wspb_dam02.ixo", 12, "j_chest", 0.0f},
      {"kw_wspb_dam03.ixo", 12, "j_chest", 0.0f},
      {"kw_wspb_dam04.ixo", 12, "j_chest", 0.0f},
      {"kw_wspb_dead01.ixo", 64, "j_chest", 0.0f},
      {"kw_wspb_dead02.ixo", 40, "j_chest", 0.0f},
      {"kw_wspb_dead03.ixo", 40, "j_chest", 0.0f},
      {"kw_wspb_show01.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show02.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show03.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show04a.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show04b.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show04c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show05a.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show05b.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_show05c.ixo", 20, "j_chest", 0.0f},
      {"kw_wspb_walk01.ixo", 40, "j_chest", 0.0f},
      {"kw_wspb_walk02.ixo", 40, "j_chest", 0.0f},
      {"kw_wspb_jump01.ixo", 20, "j_chest", 0.0f},
      // the giant water bug's, long enough for the frames its behaviour names
      {"kw_tag_attack01a.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack01b.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack01c.ixo", 80, "j_pelvis", 0.0f},
      {"kw_tag_attack01d.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack02a.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack02b.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack02c.ixo", 10, "j_pelvis", 0.0f},
      {"kw_tag_attack02d.ixo", 40, "j_pelvis", 0.0f},
      {"kw_tag_attack02e.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack03a.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack03b.ixo", 30, "j_pelvis", 0.0f},
      {"kw_tag_attack03c.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack04a.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack04b.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_attack04c.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_dam01.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_dam02.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_dam03.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_dead01.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_dead02.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_dead03.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_dead04.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_dead05.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_dead06.ixo", 60, "j_pelvis", 0.0f},
      {"kw_tag_hide01.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_hide02.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_hide03.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_show01.ixo", 40, "j_pelvis", 0.0f},
      {"kw_tag_show02.ixo", 40, "j_pelvis", 0.0f},
      {"kw_tag_swim01.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_wait01.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_wait02a.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_wait02b.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_wait02c.ixo", 20, "j_pelvis", 0.0f},
      {"kw_tag_wait02d.ixo", 20, "j_pelvis", 0.0f},
  };
  return rows;
}

// A collision row: the file as a species' table spells it, holding a wall
// square of `half` each way at z = 0 in the joint's space (facing +z), and
// the joint that carries it.
struct FixtureCollision {
  std::string file;
  std::string joint;
  float half;
};

inline const std::vector<FixtureCollision>& fixtureCollisions() {
  static const std::vector<FixtureCollision> rows = {
      // file             joint      half size
      {"col_em_chest.pvo", "j_chest", 0.5f},
  };
  return rows;
}

// The collision rows as a species hands them to its collision module.
inline const std::vector<VRBEnemyCollisionModelModule::SDataTable>& fixtureCollisionTable() {
  static const std::vector<VRBEnemyCollisionModelModule::SDataTable> table = [] {
    std::vector<VRBEnemyCollisionModelModule::SDataTable> out;
    for (const FixtureCollision& row : fixtureCollisions()) out.push_back({row.file.c_str(), row.joint.c_str()});
    return out;
  }();
  return table;
}

// A collision data object as the writer saves it at `path`; the object's
// reference is given up. Empty when it could not be written.
inline banktest::Bytes collisionFileBytes(palvoren::Object* object, const std::string& path) {
  const bool saved = vrbColliTools::saveObject(object, path);
  object->unlink();
  banktest::Bytes bytes;
  if (!saved) return bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// A wall square of `half` each way at z = 0 in its own space, facing +z.
inline std::vector<s32> wallSquare(float half) {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourWall);
  b.triangle({-half, -half, 0}, {-half, half, 0}, {half, half, 0});
  b.triangle({-half, -half, 0}, {half, half, 0}, {half, -half, 0});
  return b.words();
}

// The row's file, written through `dir`.
inline banktest::Bytes fixtureCollisionBytes(const FixtureCollision& row, const vrtest::TempDir& dir) {
  return collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(row.half)), dir.file(row.file));
}

inline banktest::Bytes fixtureModelBytes(const FixtureModel& row) {
  const std::string name = row.file.substr(0, row.file.find('.'));
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  int n = 0;
  for (const std::vector<FixtureNode>& nodes : row.skeletons) {
    const std::string skeletonName = name + "_" + std::to_string(n++);
    ov::sdb::Mesh box = b.addBox(skeletonName + "_box", {.size = {0.2f, 0.2f, 0.2f}});
    auto* shape = b.addShapeHeader(skeletonName + "_body", {{box, material}});
    auto* skeleton = b.addSkeleton(skeletonName);
    bool first = true;
    for (const FixtureNode& node : nodes) {
      b.addBone(skeleton, node.name,
                {.parent = node.parent, .shapeHeader = first ? shape : nullptr, .translation = node.offset});
      first = false;
    }
  }
  return b.bytes();
}

inline banktest::Bytes fixtureAnimationBytes(const FixtureAnimation& row) {
  ixo::writer::Animation anim(row.file.substr(0, row.file.find('.')), row.frames, ixo::writer::kCompact);
  ixo::writer::NodeTrack& track = anim.nodes.emplace_back();
  track.name = row.node;
  for (int frame = 0; frame < row.frames; ++frame) {
    track.translationKeys[2].samples.push_back(row.zStart + row.zPerFrame * static_cast<f32>(frame));
  }
  return ixo::writer::bytes(anim);
}

// Every row of the three tables in the system bank.
class SpeciesBank {
 public:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }

  SpeciesBank() {
    for (const FixtureModel& row : fixtureModels()) m_bank.add("system/model/" + row.file, fixtureModelBytes(row));
    for (const FixtureAnimation& row : fixtureAnimations()) {
      m_bank.add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    const vrtest::TempDir dir("species_colli");
    for (const FixtureCollision& row : fixtureCollisions()) {
      m_bank.add("collision/enemy/" + row.file, fixtureCollisionBytes(row, dir));
    }
  }
  bool open() { return m_bank.open(); }

 private:
  banktest::MountedBank m_bank{"species"};
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace enemytest
