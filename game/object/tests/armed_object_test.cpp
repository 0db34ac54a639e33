// The armed object stepped frame by frame: its radius from the model's "R"
// node, the flash timer and the gunfire sound objects, the drop when its
// holder ends, the roll on the ground and the stillness of a gun at rest,
// its camera target and the tree following the body.
#include <gtest/gtest.h>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/task/IdManager.h"
#include "game/object/ObjArms.h"
#include "game/object/ObjDecoration.h"
#include "game/object/tests/ObjectFixture.h"

namespace {

using objtest::at;

class ArmedObject : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }
  void SetUp() override {
    ObjectSuite::SetUp();
    bank.add("system/model/so_gun.efo", objtest::skeletonModel("so_gun", {{"j_root"}, {"R", "j_root", {0, -2.5f, 1}}}));
    bank.add("system/model/so_gun_bare.efo", objtest::skeletonModel("so_gun_bare", {{"j_root"}, {"muzzle", "j_root"}}));
    ASSERT_TRUE(bank.open());
  }
  // A gun held still at `place` (owner: none), firing.
  TObjArms* held(const M& place) {
    auto* gun = new TObjArms("so_gun.efo", 5.0f);
    holder = place;
    gun->setAttach(&holder, -1);
    return gun;
  }

  objtest::ModelBank bank;
  M holder = M::unit;
};

TEST_F(ArmedObject, TheRadiusComesFromTheModelsRNode) {
  struct Row {
    const char* model;
    float radius;
  };
  for (const Row& row : {Row{"so_gun.efo", 2.5f}, Row{"so_gun_bare.efo", 4.0f}, Row{"so_gun_absent.efo", 4.0f}}) {
    auto* gun = new TObjArms(row.model, 4.0f);
    EXPECT_EQ(gun->m_core.m_fCollisionR, row.radius) << row.model;
    EXPECT_EQ(gun->m_core.m_iCollisionMode, 2);
    EXPECT_TRUE(gun->m_core.m_bSlopeSlip);
    EXPECT_EQ(gun->m_eAttachMode, TObjBase::ATTACHMODE_LIFE);
    EXPECT_EQ(gun->m_tree.getRoot() != nullptr, row.model != std::string("so_gun_absent.efo")) << row.model;
    gun->setTerminate(true);
  }
  step();
}

TEST_F(ArmedObject, FlashesEverySevenToTenCallsAndASoundObjectEveryCall) {
  TObjArms* gun = held(at(1, 2, 3));
  const int sounds = TObjSound::s_iCount;
  std::vector<int> flashes;  // calls that started a flash
  float before = gun->m_fShotTimer;
  for (int call = 1; call <= 120; ++call) {
    step();
    if (gun->m_fShotTimer > before) flashes.push_back(call);
    before = gun->m_fShotTimer;
  }
  ASSERT_GE(flashes.size(), 12u);
  EXPECT_EQ(flashes.front(), 1);  // both timers start at 0
  for (size_t i = 1; i < flashes.size(); ++i) {
    const int gap = flashes[i] - flashes[i - 1];
    EXPECT_GE(gap, 7) << i;
    EXPECT_LE(gap, 10) << i;
  }
  // One sound object a call, each living one second: about 60 at once.
  EXPECT_GE(TObjSound::s_iCount - sounds, 59);
  EXPECT_LE(TObjSound::s_iCount - sounds, 61);
  gun->m_bShot = false;
  steps(70);
  EXPECT_EQ(TObjSound::s_iCount, sounds);
}

TEST_F(ArmedObject, TheHoldersEndDropsItToRollOnTheGroundThenLieStill) {
  int ownerValue = 0;
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  auto* gun = new TObjArms("so_gun.efo", 5.0f);
  gun->m_bShot = false;
  gun->m_iAutoCamKind = 2;
  gun->m_core.m_iCollisionMode = 0;  // the plane y = 0 stands for the ground here
  holder = at(0, 10, 0);
  gun->setAttach(&holder, static_cast<int>(owner));
  const int id = gun->m_iID;
  for (int f = 0; f < 3; ++f) {
    step();
    EXPECT_EQ(gun->m_tree.mtxBase, gun->m_core.m_matWorld);
    const auto targets = takeTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].weight, TObjArms::kCameraWeight);
    EXPECT_EQ(targets[0].cls, 2);
  }
  EXPECT_EQ(gun->m_core.m_matWorld, holder);
  ov::_sIdManager::destroy(owner);
  gun->m_core.m_vVelocity = {30, 0, 0};
  step();
  EXPECT_TRUE(gun->m_bAttachLost);
  EXPECT_TRUE(alive(id));
  step();  // the loss leaves it one second
  EXPECT_EQ(gun->m_fAliveTime, 1.0f - TObjBase::kStep);
  int landed = 0;
  bool turned = false;
  for (int f = 0; f < 120 && landed < 10; ++f) {
    const M rot = gun->m_core.m_matRot;
    step();
    if (gun->m_core.m_bLand) {
      ++landed;
      turned = turned || !(gun->m_core.m_matRot == rot);
    }
  }
  EXPECT_EQ(landed, 10);
  EXPECT_TRUE(turned);
  EXPECT_EQ(gun->m_tree.mtxBase, gun->m_core.m_matWorld);
  steps(60);
  EXPECT_FALSE(alive(id));

  // A gun dropped straight down comes to rest without turning.
  auto* still = new TObjArms("so_gun.efo", 5.0f);
  still->m_bShot = false;
  still->m_core.m_iCollisionMode = 0;
  still->m_core.m_matWorld = at(0, 6, 0);
  steps(60);
  EXPECT_NEAR(still->m_core.m_matWorld.m[1][3], 0.0f, 1e-3f);  // on the plane
  EXPECT_EQ(still->m_core.m_matRot, M::unit);
}

}  // namespace
