// The dango's ground for its tests and its benchmark: its models (the spine
// "i_spine_7_mass_02" with six first-child descendants 2 units apart, the
// pelvis, the antennae, a 40-node branch and a model without the spine),
// its four 30-frame animations and its collision file, written by the
// scene database, animation and collision writers into a bank of their own;
// the Game camera on the species tests' rig (GameCameraRig.h) at the origin
// looking down -z in a window of 1360 x 768; a collision manager with a
// ground at y = -20 that slopes up beyond x = 100 and ends at x = 200.
#pragma once

#include <gtest/gtest.h>

// The AI-mode frame before the GL headers, which define None.
#include "game/enemy/ai/EnemyDango.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/ai/EnemyDango.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

inline std::vector<FixtureNode> dangoSkeleton() {
  std::vector<FixtureNode> nodes = {{"i_pelvis_mass_01"}, {"i_spine_7_mass_02", "i_pelvis_mass_01", {0, 1, 1}}};
  const char* const spine[] = {"i_spine_6_mass_03", "i_spine_5_mass_04", "i_spine_4_mass_05",
                               "i_spine_3_mass_06", "i_spine_2_mass_07", "i_spine_1"};
  std::string parent = "i_spine_7_mass_02";
  for (const char* name : spine) {
    nodes.push_back({name, parent, {0, 0, -2}});
    parent = name;
  }
  return nodes;
}

inline std::vector<FixtureNode> longSkeleton(int count) {
  std::vector<FixtureNode> nodes = {{TEnemyDango::kRootBone}};
  for (int i = 1; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%d", i);
    nodes.push_back({name, nodes.back().name, {0, 0, -1}});
  }
  return nodes;
}

inline const std::vector<FixtureModel>& dangoModels() {
  static const std::vector<FixtureModel> rows = {
      {"su_dango.efo", {dangoSkeleton()}},
      {"su_white_dango.efo", {dangoSkeleton()}},
      {"su_dango_5.efo", {dangoSkeleton()}},
      {"su_dango_antenna.efo", {{{"j_dango_mass_04"}, {"j_dango_mass_05", "j_dango_mass_04", {0, 0, 1}}}}},
      {"su_white_dango_antenna.efo", {{{"j_dango_mass_04"}, {"j_dango_mass_05", "j_dango_mass_04", {0, 0, 1}}}}},
      {"su_dango_long.efo", {longSkeleton(40)}},
      {"su_dango_bare.efo", {{{"offset"}}}},
      {"su_dango_short.efo", {[] {
         std::vector<FixtureNode> nodes = dangoSkeleton();
         nodes.pop_back();  // no "i_spine_1"
         return nodes;
       }()}},
  };
  return rows;
}

class DangoBank {
 public:
  DangoBank() {
    for (const FixtureModel& row : dangoModels()) m_bank.add("system/model/" + row.file, fixtureModelBytes(row));
    for (int i = 1; i <= 4; ++i) {
      char file[48];
      std::snprintf(file, sizeof file, "enemy/dango/kw_dan_pose0%d.ixo", i);
      const FixtureAnimation pose = {file, 30, "i_pelvis_mass_01", 0.0f};
      m_bank.add("system/anim/" + pose.file, fixtureAnimationBytes(pose));
    }
    const vrtest::TempDir dir("dango_colli");
    m_bank.add("collision/enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo",
               collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(1.0f)), dir.file("segment.pvo")));
  }
  bool open() { return m_bank.open(); }

 private:
  banktest::MountedBank m_bank{"dango"};
};

class DangoFixture : public EnemyFixture {
 protected:
  using T = TEnemyDango;
  using V = ov::_sSerial::_sVector3d;
  using M = ov::_sSerial::_sMatrix34;

  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    EnemyFixture::SetUp();
    ASSERT_TRUE(bank.open());
    rig = std::make_unique<GameCameraRig>(1360, 768);
    rig->pose({0, 0, 0}, {0, 0, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    ground = std::make_unique<FixtureGround>(
        vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
            .plane(vrbColliTools::kColourGround, -20, -900, -900, 100, 900)
            .quad(vrbColliTools::kColourGround, {100, -20, -900}, {200, 80, -900}, {200, 80, 900}, {100, -20, 900}),
        "ground");
    T::s_eVarietyCreate = 0;
    T::s_vCreateOffset = V::zero;
    T::s_iAttackNum = 0;
    T::s_fAttackWaitTimer = 0;
  }
  void TearDown() override {
    ground.reset();
    delete_CollisionManager();
    EnemyFixture::TearDown();  // the tasks go before the camera they read
    rig.reset();
  }

  T* create(int variety) {
    T::s_eVarietyCreate = variety;
    return dynamic_cast<T*>(gEnemyManager_createEnemy(variety == T::VARIETY_WHITE ? 2 : 1, at(0, 0, 0), nullptr));
  }
  static V pos(const T* d) { return vrbAiPos(d->m_Core.m_matWorld); }
  // The dango's registrations in the separation terminal.
  static int registered(const T* d) {
    const auto* t = TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal;
    int n = 0;
    for (auto* c = t != nullptr ? t->m_pCellHead : nullptr; c != nullptr; c = c->m_pNext) {
      n += c->m_iTaskID == d->taskHandle() ? 1 : 0;
    }
    return n;
  }

  DangoBank bank;
  std::unique_ptr<GameCameraRig> rig;
  std::unique_ptr<FixtureGround> ground;
};

}  // namespace enemytest
