// The leech's ground: its two models (one skeleton: "offset", the soft-body
// chain "j_body_5" > "j_body_4" > ... > "j_body_1" going back along -z, an
// inner node beside each outer one with a small sideways offset, and
// "j_head_1" ahead), an attack animation of 40 frames that holds the inner
// nodes at scale 1.5, the wait animation, the death layout, the Game camera
// on the species tests' rig (GameCameraRig.h) at (0, 20, 0) looking down -z
// in a window of 640 x 480, a collision manager for land and walls, the arrangement
// with points laid by hand, and an automatic camera that keeps what it is
// given.
//
//   LeechFixture: floor(0); point("nrm__lee", {0, 0, -60});
//   TEnemyLeech* l = create(4);
//
// Header only.
#pragma once

// The leech before the model fixtures: the GL headers they bring define
// names the AI frame uses.
#include <gtest/gtest.h>

#include "game/enemy/ai/EnemyLeech.h"
#include "game/enemy/tests/SpeciesModels.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/player/tests/CamTargets.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

inline constexpr int kLeechAttackFrames = 40;
inline constexpr float kInnerScale = 1.5f;

// The chain's nodes: outer j_body_5 .. j_body_1, 1 apart along -z.
inline std::vector<FixtureNode> leechSkeleton() {
  std::vector<FixtureNode> nodes = {{"offset"}, {"j_body_5", "offset", {0, 0.5f, 0}}, {"j_head_1", "offset", {0, 0.5f, 1}}};
  for (int i = 4; i >= 1; --i) {
    const std::string parent = "j_body_" + std::to_string(i + 1);
    nodes.push_back({"j_body_" + std::to_string(i), parent, {0, 0, -1}});
    nodes.push_back({"j_body_inner_" + std::to_string(i), parent, {0.25f, 0, -1}});
  }
  return nodes;
}

inline banktest::Bytes leechAttackBytes() {
  ixo::writer::Animation anim("tt_leech_attack", kLeechAttackFrames, ixo::writer::kCompact);
  for (int i = 1; i <= 4; ++i) {
    ixo::writer::NodeTrack& track = anim.nodes.emplace_back();
    track.name = "j_body_inner_" + std::to_string(i);
    for (int frame = 0; frame < kLeechAttackFrames; ++frame) {
      track.translationKeys[0].samples.push_back(0.25f);
      track.translationKeys[1].samples.push_back(0.0f);
      track.translationKeys[2].samples.push_back(-1.0f);
      for (auto& s : track.scaleKeys) s.samples.push_back(kInnerScale);
    }
  }
  return ixo::writer::bytes(anim);
}

class LeechFixture : public EnemyFixture {
 protected:
  using T = TEnemyLeech;
  using V = ov::_sSerial::_sVector3d;
  using M = ov::_sSerial::_sMatrix34;

  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }

  void SetUp() override {
    EnemyFixture::SetUp();
    m_bank = std::make_unique<banktest::MountedBank>("leech");
    for (const char* file : {"tt_leech.efo", "su_cave_leech.efo"}) {
      m_bank->add(std::string("system/model/") + file, fixtureModelBytes({file, {leechSkeleton()}}));
    }
    m_bank->add("system/anim/enemy/leech/tt_leech_attack.ixo", leechAttackBytes());
    m_bank->add("system/anim/enemy/leech/tt_leech_wait.ixo",
               fixtureAnimationBytes({"enemy/leech/tt_leech_wait.ixo", 30, "j_body_5", 0.0f}));
    const banktest::LayoutPair pair = banktest::layoutPair();
    m_bank->add("system/effect/ny_dead_leech01.fnd", pair.fnd);
    m_bank->add("system/effect/ny_dead_leech01.fnr", pair.fnr);
    ASSERT_TRUE(m_bank->open());
    m_layouts = std::make_unique<vrbFenwirth>();
    g_pFenwirth = m_layouts.get();
    m_rig = std::make_unique<GameCameraRig>(640, 480);
    camera({0, 20, 0}, {0, 20, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    new_VRBEnemyArrange();
    m_autoCamera = vrtest::makeCollectingAutoCamera();
    g_pAutoCamera = m_autoCamera;
    T::s_eVarietyCreate = 0;
    T::s_fScale = 1.0f;
    const float offset[4] = {50, 0, -80, 10};
    std::copy(std::begin(offset), std::end(offset), T::s_vCreateOffset);
    T::s_iAttackNum = 0;
    T::s_fAttackWaitTimer = 0;
    VRBEnemyBase::s_iMaxInAttackNumCurrent = 3;
  }
  void TearDown() override {
    clearWorld();
    delete_CollisionManager();
    g_pVehicle = nullptr;
    g_pAutoCamera = nullptr;
    EnemyFixture::TearDown();
    delete_VRBEnemyArrange();
    m_rig.reset();
    g_pFenwirth = nullptr;
    m_layouts.reset();
    m_bank.reset();
    // What the layouts released without the layout runtime running.
    QvContainer::DeleteAll();
  }

  // No land, no points.
  void clearWorld() {
    if (g_pEnemyArrange != nullptr) g_pEnemyArrange->activeList().clear();
    m_land.clear();
  }
  void camera(const V& eye, const V& target) { m_rig->pose(eye, target); }
  // Stage geometry of the land mask.
  void floor(float y) {
    addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(vrbColliTools::kColourGround, y, -900, -900, 900, 900));
  }
  void addLand(const vrbColliTools::DivisionBuilder& rows) {
    m_land.push_back(std::make_unique<FixtureGround>(rows, "ground"));
  }
  // An arrangement point by name at p.
  void point(const std::string& name, const V& p) {
    auto bone = std::make_unique<ov::_sSerial::_sBone>();
    bone->name = name.c_str();
    bone->mtxLocal = at(p.x, p.y, p.z);
    m_entries.push_back({bone.get(), 0});
    m_bones.push_back(std::move(bone));
    VRBArrangeArrayElem elem;
    elem.entry = &m_entries.back();
    g_pEnemyArrange->activeList().push_back(elem);
  }

  T* create(int variety, const M& where = M::unit) {
    T::s_eVarietyCreate = variety;
    return dynamic_cast<T*>(gEnemyManager_createEnemy(T::kKind, where, nullptr));
  }
  static V pos(const T* l) { return vrbAiPos(l->m_Core.m_matWorld); }
  static V column(const M& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
  static float length(const V& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  static void expectNearly(const V& got, const V& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
  }
  static bool alive(const T* l) { return ov::_sIdManager::get(l->_acpTask<T>::ulHandle) != nullptr; }

  std::unique_ptr<banktest::MountedBank> m_bank;
  std::unique_ptr<vrbFenwirth> m_layouts;
  std::unique_ptr<GameCameraRig> m_rig;
  VRBAutoCamera* m_autoCamera = nullptr;
  std::vector<std::unique_ptr<FixtureGround>> m_land;
  std::list<VRBArrangeArrayElemEnecon> m_entries;
  std::vector<std::unique_ptr<ov::_sSerial::_sBone>> m_bones;
};

}  // namespace enemytest
