// The butterfly boss made by its factory on the swarm rig (SwarmFixture.h)
// with a fixture body: every joint its sights, blurs, antennae and camera
// look up, the seven motions of its animation table (still, of the lengths
// below), a box of 15 each way around "j_bubody_1" for body shots, and a
// stage manager whose receivers the boss's joins.
//
// The ride vehicle starts at (0, 0, -800) and rides one unit down -z a
// frame (ride(n)); the Game camera stays at the origin looking down -z, so
// the boss beside the vehicle stays in front of it.
//
//   TEST_F(BtflyBody, ...) {
//     TEnemyBossBtfly* b = make();
//     ride(500);
//   }
//
// Header only.
#pragma once

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/collision/tools/BlockBuilder.h"
#include "game/enemy/boss/EnemyBossBtflyData.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/tests/SwarmFixture.h"
#include "game/stage/StageManager.h"

namespace enemytest {

// {joint, place in the body}: the wing joints spread 40 apart to each
// side, the body along z.
struct BtflyJoint {
  const char* name;
  ov::_sSerial::_sVector3d at;
};
inline constexpr BtflyJoint kBtflyJoints[] = {
    {"j_bubody_1", {0, 0, -30}},    {"j_bubody_4", {0, 0, 0}},       {"j_buhead", {0, 0, 40}},
    {"j_buhane_a1_R", {-40, 0, 0}}, {"j_buhane_a2_R", {-80, 0, 0}},  {"j_buhane_a3_R", {-120, 0, 0}},
    {"j_buhane_a4_R", {-160, 0, 0}}, {"j_buhane_b1_R", {-60, 40, -40}}, {"j_buhane_c4_R", {-100, -40, -60}},
    {"j_buhane_a1_L", {40, 0, 0}},  {"j_buhane_a2_L", {80, 0, 0}},   {"j_buhane_a3_L", {120, 0, 0}},
    {"j_buhane_a4_L", {160, 0, 0}}, {"j_buhane_b1_L", {60, 40, -40}}, {"j_buhane_c4_L", {100, -40, -60}},
};

// Frames of each motion of the animation table, by row.
inline constexpr int kBtflyMotionFrames[] = {60, 60, 60, 220, 30, 30, 40};
static_assert(std::size(kBtflyMotionFrames) == Animation_BossBtfly_Size);

class BtflyBody : public SwarmRig {
 protected:
  void addSpeciesFiles() override {
    SwarmRig::addSpeciesFiles();
    std::vector<FixtureNode> body = {{"offset"}};
    for (const BtflyJoint& j : kBtflyJoints) body.push_back({j.name, "offset", j.at});
    bank->add(std::string("system/model/") + TEnemyBossBtfly::kModel,
              fixtureModelBytes({TEnemyBossBtfly::kModel, {body}}));
    for (int i = 0; i < Animation_BossBtfly_Size; ++i) {
      const std::string file = Animation_BossBtfly[i].file;
      if (i > 0 && file == Animation_BossBtfly[i - 1].file) continue;  // the mirrored row's file
      bank->add("system/anim/" + file, fixtureAnimationBytes({file, kBtflyMotionFrames[i], "j_bubody_4", 0.0f}));
    }
    bank->add("collision/enemy/su_butterfly_col/col_colli_j_bubody_1.pvo",
              collisionFileBytes(vrbColliTools::makeCollisionObject(box(15.0f)), dir.file("btfly_body.pvo")));
    for (const char* name : {"mn_boss_swing01"}) {
      banktest::LayoutPair pair = banktest::layoutPair("menu", 24);
      bank->add(std::string("system/other/fenwirth/") + name + ".fnd", std::move(pair.fnd));
      bank->add(std::string("system/other/fenwirth/") + name + ".fnr", std::move(pair.fnr));
    }
  }
  void SetUp() override {
    SwarmRig::SetUp();
    stage = std::make_unique<VRBStageManager>();
    vehicle->m_vPos = {0, 0, -800};
    vehicle->m_mtxPlaced = at(0, 0, -800);
    vehicle->m_vVelocity = {0, 0, -1};
    console.clear();
  }
  void TearDown() override {
    killAll();
    stage.reset();
    SwarmRig::TearDown();
  }
  TEnemyBossBtfly* make() {
    b = static_cast<TEnemyBossBtfly*>(new_EnemyBossBtfly(at(9, 9, 9), nullptr));
    return b;
  }
  // The vehicle one unit further down -z, then one frame.
  void ride(int n) {
    for (int i = 0; i < n; ++i) {
      vehicle->m_vPos.z -= 1;
      vehicle->m_mtxPlaced.m[2][3] = vehicle->m_vPos.z;
      frame();
    }
  }
  VRBEnemySightModule& sights() { return b->m_Modules.m_SightModule; }
  float life() const { return b->m_Modules.m_LifeModule.m_fLife; }

  // A closed box of `half` each way, its faces' walls facing out.
  static std::vector<s32> box(float half) {
    vrbColliTools::BlockBuilder k;
    k.group(vrbColliTools::kColourWall);
    const float h = half;
    const ov::_sSerial::_sVector3d c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                           {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    for (const auto& f : faces) {
      k.triangle(c[f[0]], c[f[1]], c[f[2]]);
      k.triangle(c[f[0]], c[f[2]], c[f[3]]);
    }
    return k.words();
  }

  std::unique_ptr<VRBStageManager> stage;
};

}  // namespace enemytest
