// The spider boss's lanterns and debris in the enemy arena (ArenaFixture.h: the
// game camera at the origin looking down -z, 2048 x 768): the lantern model
// "accessories/stage01/tourou/tourou.efo" with skeletons "tourou01" to
// "tourou03" (one node "body") and "tourou_break" (the pieces "hahen_L01" to
// "hahen_S03" in a row 2 apart, 2 above the base "dodai"), a skeleton
// "tourou_short" that lacks "hahen_S03", the collision files of both tables
// (wall squares facing the camera: 2 each way for a lantern, 0.5 for a
// piece), arrangement points for the lanterns' keys but kMissingKeys, a
// score manager and an automatic camera that keeps what it is given.
//
// Lantern n stands at lanternAt(n). The test boss (the owner) stands at
// (0, 0, -50); a jaw owner (jawOwner) has the joints "j_jaw3_L" and
// "j_jaw3_R". Header only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/boss/EnemyBossSpiderProps.h"
#include "game/enemy/tests/ArenaFixture.h"
#include "game/player/tests/CamTargets.h"
#include "game/screens/ScoreManager.h"

namespace enemytest {

inline constexpr const char* kTourouModel = "accessories/stage01/tourou/tourou.efo";
inline constexpr const char* kMissingKeys[2] = {"tourou01_05a", "tourou03_04a"};
inline constexpr const char* kJawModel = "tt_jaw_test.efo";
inline constexpr float kPieceGap = 2.0f;

// Lantern n: a row 10 apart across the view, 200 in front of the camera.
inline ov::_sSerial::_sVector3d lanternAt(int n) { return {-105.0f + 10.0f * static_cast<float>(n), 0.0f, -200.0f}; }

inline bool missingKey(const char* key) {
  for (const char* k : kMissingKeys) {
    if (std::string(k) == key) return true;
  }
  return false;
}

// A boss whose model has the two jaw joints (no animations).
class TJawOwner : public VRBEnemyBossBase, public _acpTask<TJawOwner> {
 public:
  explicit TJawOwner(const ov::_sSerial::_sMatrix34& matrix) : m_Collision(this), m_Modules(this) {
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(22);
    m_Modules.m_SOModule.initSceneObject(kJawModel, 0, nullptr);
    m_Modules.m_SOModule.setWorldMatrix(&matrix);
    attachProc(_acpTaskManager::LEVEL_CALC, &TJawOwner::calc);
  }
  void calc() { m_Modules.calc(); }
  void end() { static_cast<ov::_sTask*>(this)->terminate(); }
  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;
};

class SpiderPropsRig : public ArenaRig {
 protected:
  void SetUp() override {
    ArenaRig::SetUp();
    openMoreBanks();
    g_pScoreManager = &scores;
    vrtest::makeCollectingAutoCamera();
    new_VRBEnemyArrange();
    for (int n = 0; n < kTourouTableSize; ++n) {
      if (!missingKey(TourouTable[n].arrange)) point(TourouTable[n].arrange, lanternAt(n));
    }
    TFlyingObject::s_iNumber = 0;
    // The debris asks for "tourou.efo", which a loaded lantern model answers.
    ASSERT_NE(g_pBankManager->getSceneDatabase(kTourouModel, 0), nullptr);
    console.clear();
  }
  void TearDown() override {
    ArenaRig::TearDown();
    delete_VRBEnemyArrange();
    g_pScoreManager = nullptr;
    g_pAutoCamera = nullptr;
    TFlyingObject::s_iNumber = 0;
  }

  void addSpeciesFiles() override {
    ArenaRig::addSpeciesFiles();
    bank->add(std::string("system/model/") + kTourouModel, tourouBytes());
    bank->add(std::string("system/model/") + kJawModel,
              fixtureModelBytes({kJawModel,
                                 {{{"offset"},
                                   {"j_head", "offset", {0, 2, 0}},
                                   {"j_jaw3_L", "j_head", {1, 0, 1}},
                                   {"j_jaw3_R", "j_head", {-1, 0, 1}}}}}));
    for (const char* file : {"accessories/stage1/col_colli_tourou01.pvo", "accessories/stage1/col_colli_tourou02.pvo",
                             "accessories/stage1/col_colli_tourou03.pvo"}) {
      addSquare(file, 2.0f);
    }
    for (const TFlyingObject::SDataTable& row : FlyingObject_BossSpider) addSquare(row.collision, 0.5f);
  }
  // A suite's further banks, opened after the rig's, before the lanterns'
  // points and model are asked for.
  virtual void openMoreBanks() {}
  void addSquare(const std::string& file, float half) {
    bank->add("collision/" + file,
              collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(half)), dir.file("square.pvo")));
  }
  static banktest::Bytes tourouBytes() {
    ov::sdb::SceneBuilder b("tourou");
    auto* material = b.addMaterial("tourou_material", {});
    // A small box for each bone.
    auto shape = [&](const std::string& name) {
      ov::sdb::Mesh box = b.addBox(name + "_box", {.size = {0.5f, 0.5f, 0.5f}});
      return b.addShapeHeader(name + "_shape", {{box, material}});
    };
    for (const char* name : {"tourou01", "tourou02", "tourou03"}) {
      auto* skeleton = b.addSkeleton(name);
      b.addBone(skeleton, "body", {.shapeHeader = shape(name)});
    }
    for (const std::string name : {"tourou_break", "tourou_short"}) {
      auto* skeleton = b.addSkeleton(name);
      b.addBone(skeleton, "dodai", {.shapeHeader = shape(name + "_dodai")});
      for (int i = 0; i < (name == "tourou_break" ? 5 : 4); ++i) {
        const float x = (static_cast<float>(i) - 2.0f) * kPieceGap;
        const std::string node = FlyingObject_BossSpider[i].node;
        b.addBone(skeleton, node, {.parent = "dodai", .shapeHeader = shape(name + node), .translation = {x, 2.0f, 0.0f}});
      }
    }
    return b.bytes();
  }

  // An arrangement point by name at p.
  void point(const std::string& name, const ov::_sSerial::_sVector3d& p) {
    auto bone = std::make_unique<ov::_sSerial::_sBone>();
    bone->name = name.c_str();
    bone->mtxLocal = at(p.x, p.y, p.z);
    entries.push_back({bone.get(), 0});
    bones.push_back(std::move(bone));
    VRBArrangeArrayElem elem;
    elem.entry = &entries.back();
    g_pEnemyArrange->activeList().push_back(elem);
  }

  // A player's shot from just in front of the camera through p and beyond
  // (a lantern without its point stands at the camera).
  static int shootAt(const ov::_sSerial::_sVector3d& p, float power, int player = 0) {
    return shootLine(p * 3.0f, p * 0.05f, power, player);
  }
  static ov::_sSerial::_sVector3d where(const ov::_sSerial::_sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
  static bool alive(u32 handle) { return ov::_sIdManager::get(handle) != nullptr; }
  static u32 handleOf(const ov::_sTask* task) { return task->ulHandle; }

  ScoreManager scores;
  std::deque<VRBArrangeArrayElemEnecon> entries;
  std::vector<std::unique_ptr<ov::_sSerial::_sBone>> bones;
};

}  // namespace enemytest
