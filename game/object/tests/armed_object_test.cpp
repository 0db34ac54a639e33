// The armed object stepped frame by frame: its radius from the model's "R"
// node, the flash timer and the gunfire sound objects, the drop when its
// holder ends, the roll on the ground and the stillness of a gun at rest,
// its camera target and the tree following the body.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjArms.h"
#include "game/object/ObjDecoration.h"
#include "game/object/tests/ObjectFixture.h"

namespace armed_object_test {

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
    // The flash's layout: the layout table only binds a data number to it.
    bank.add("system/other/fenwirth/ny_machinegun01.fnd", {'f', 'n', 'd'});
    bank.add("system/other/fenwirth/ny_machinegun01.fnr", {'f', 'n', 'r'});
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

TEST_F(ArmedObject, EachFlashStartsAtTheMuzzleTowardItsAxisAndEachCallMakesAGunfireSound) {
  audiotest::RequestLogScope requests;
  vrbFenwirth layouts;
  g_pFenwirth = &layouts;
  const int data = layouts.getDataNo("ny_machinegun01.fnr", 0);
  ASSERT_GE(data, 0);
  // The body turned a quarter about y at (1, 2, 3); the muzzle 2 ahead and
  // half up in its frame, tilted about x.
  M body = M::unit;
  body.m[0][0] = 0, body.m[0][2] = 1, body.m[2][0] = -1, body.m[2][2] = 0;
  body.m[0][3] = 1, body.m[1][3] = 2, body.m[2][3] = 3;
  TObjArms* gun = held(body);
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  gun->m_matMuzzle = {{{1, 0, 0, 0}, {0, c, -s, 0.5f}, {0, s, c, 2}}};
  std::vector<int> flashFrames;
  for (int call = 1; call <= 30; ++call) {
    step();
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      const vrbFenwirth::SSlot& slot = layouts.m_slot[i];
      if (slot.iState == 0 || slot.iDataNo != data) continue;
      flashFrames.push_back(call);
      const M m = gun->m_core.m_matWorld * gun->m_matMuzzle;
      EXPECT_NEAR(slot.vPos.x, m.m[0][3], 1e-5f);
      EXPECT_NEAR(slot.vPos.y, m.m[1][3], 1e-5f);
      EXPECT_NEAR(slot.vPos.z, m.m[2][3], 1e-5f);
      EXPECT_NEAR(slot.vDir.x, m.m[0][2] * 10, 1e-4f);
      EXPECT_NEAR(slot.vDir.y, m.m[1][2] * 10, 1e-4f);
      EXPECT_NEAR(slot.vDir.z, m.m[2][2] * 10, 1e-4f);
      EXPECT_EQ(slot.iDrawGroup, 0) << "an effect, not a screen piece";
      layouts.del(i);  // seen
    }
  }
  ASSERT_GE(flashFrames.size(), 3u);
  EXPECT_EQ(flashFrames.front(), 1);
  // Every call a gunfire sound object, which asks for its cue with a kept
  // handle in its own first frame: the next.
  gun->m_bShot = false;
  step();
  const std::vector<vrbRequestLogEntry> cues = requests.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(cues.size(), 30u);
  for (const vrbRequestLogEntry& cue : cues) EXPECT_EQ(cue.id, static_cast<u32>(TObjArms::kGunfireCue));
  g_pFenwirth = nullptr;
}

TEST_F(ArmedObject, ItIsDrawnWhileAllAreDrawnAndOnlyAKindRegistersItWithTheCamera) {
  pose(2, {0, 0, 0}, {0, 0, -50}, 1.5707964f, 4.0f / 3.0f, 1, 1001);
  latch(2);
  TObjArms* gun = held(at(0, 0, -20));
  gun->m_bShot = false;
  ov::_sSceneManager& view = *TObjBase::getSceneManager();
  struct Row {
    bool all, own;
    bool drawn;
  };
  for (const Row& r : {Row{true, true, true}, Row{true, false, true}, Row{false, true, false}}) {
    TObjBase::s_bDrawAll = r.all;
    gun->m_bDrawOn = r.own;
    const u32 before = view.getQueuedPacketNumber();
    gun->draw();
    EXPECT_EQ(view.getQueuedPacketNumber() > before, r.drawn) << r.all << r.own;
  }
  TObjBase::s_bDrawAll = true;
  gun->m_bDrawOn = true;
  // Kind 0 offers no camera target.
  gun->m_iAutoCamKind = 0;
  takeTargets();
  step();
  EXPECT_TRUE(takeTargets().empty());
}

// A gun that notes, after each of its frames, whether its model stood on
// its body and whether the frame ended it.
class TNotingArms : public TObjArms {
 public:
  using TObjArms::TObjArms;
  void calc() override {
    TObjArms::calc();
    s_bOnBody = m_tree.mtxBase == m_core.m_matWorld;
    s_bEnded = m_bTerminate;
  }
  static inline bool s_bOnBody = false;
  static inline bool s_bEnded = false;
};

TEST_F(ArmedObject, InTheFrameItEndsTheModelStillGoesToTheBody) {
  auto* gun = new TNotingArms("so_gun.efo", 5.0f);
  gun->m_bShot = false;
  holder = at(4, 1, -20);
  gun->setAttach(&holder, -1);
  step();
  ASSERT_TRUE(TNotingArms::s_bOnBody);
  const int id = gun->m_iID;
  gun->m_fAliveTime = TObjBase::kStep;  // its last frame
  gun->m_tree.mtxBase = at(99, 99, 99);
  step();
  EXPECT_TRUE(TNotingArms::s_bEnded);
  EXPECT_TRUE(TNotingArms::s_bOnBody);
  EXPECT_FALSE(alive(id));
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

// It rolls wherever its body's tests stop it: in water or against a wall
// (when the holder's collision mode asks for those tests), not in free
// flight.
TEST_F(ArmedObject, ItRollsInWaterAndAgainstAWallButNotInTheAir) {
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();
  // Water at 10 over ground at 0; a wall leaning at 45 degrees rising along
  // +x from x = 50 at y = 0.
  std::vector<float> wall;
  for (int z = 0; z <= 1; ++z)
    for (int x = 0; x <= 1; ++x) wall.push_back(x == 0 ? -50.0f : 850.0f);
  VRBPal::CollisionDivObject* division =
      vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
          .plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)
          .plane(vrbColliTools::kColourWater, 10, -900, -900, 900, 900)
          .heightfield(vrbColliTools::kColourWall, 0, -900, 900, 1, 1, wall)
          .build();
  {
    VRBCollisionLandModule land(division, "ground");
    struct Row {
      const char* name;
      int mode;
      bool rolls;
    };
    for (const Row& row : {Row{"in the air", 1, false}, Row{"in water", 3, true}, Row{"against the wall", 5, true}}) {
      auto* gun = new TObjArms("so_gun.efo", 1.0f);
      gun->m_bShot = false;
      gun->m_core.setCollisionMode(row.mode);
      gun->m_core.m_fCollisionR = 1;
      gun->m_core.m_matWorld = at(51.5f, 2, 0);  // half a unit from the wall's face, 8 under the water
      gun->m_core.m_vVelocity = {30, 0, 0};
      step();
      const bool stopped = gun->m_core.m_bInWater || gun->m_core.m_bHitV;
      EXPECT_EQ(stopped, row.rolls) << row.name;
      EXPECT_EQ(!(gun->m_core.m_matRot == M::unit), row.rolls) << row.name;
      gun->setTerminate(true);
      step();
    }
  }
  division->unlink();
  delete_CollisionManager();
}

}  // namespace

}  // namespace armed_object_test
