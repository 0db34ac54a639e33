// The tension-mass debug spawner and its test flag, stepped frame by frame
// on a fixture flag skeleton written with the scene database writer and a
// live collision manager: the decoration hung along the flag's bones from
// "joint2" and ending with the flag, the spawner's refusals, the knock away
// from a shot's hit, the sphere following the body, the roll on the ground
// only, the camera target and the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/object/ObjTMTest.h"
#include "game/object/ObjTensionalMass.h"
#include "game/object/tests/ObjectFixture.h"
#include "game/shell/util/DebugDraw.h"

namespace tension_test_flag_test {

namespace {

using objtest::at;
using Link = VrbObjModuleTensionalMass;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

constexpr const char* kFlag = "td_obj_flag_koinobori.efo";

V pos(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

class TensionTestFlag : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }
  void SetUp() override {
    ObjectSuite::SetUp();
    // The game camera at the origin looking down -z, a quarter turn wide.
    pose(2, {0, 0, 0}, {0, 0, -50}, 1.5707964f, 4.0f / 3.0f, 1, 1001);
    latch(2);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
  }
  void TearDown() override {
    TObjBase::s_bTerminateAll = true;
    step();
    if (land != nullptr) {
      delete land;
      division->unlink();
    }
    delete_CollisionManager();
    ObjectSuite::TearDown();
  }
  // The bank, with the flag's skeleton or without it: a pole joint1 with
  // the cloth joint2 one above it and joint3 and joint4 one apart along +x.
  void openBank(bool withFlag) {
    if (withFlag) {
      bank.add(std::string("system/model/") + kFlag, objtest::skeletonModel("flag", {{"joint1"},
                                                                                     {"joint2", "joint1", {0, 1, 0}},
                                                                                     {"joint3", "joint2", {1, 0, 0}},
                                                                                     {"joint4", "joint3", {1, 0, 0}}}));
    }
    bank.add("system/model/so_plain.efo", objtest::skeletonModel("so_plain", {{"j_root"}}));  // never empty
    ASSERT_TRUE(bank.open());
  }
  // Flat ground at y = 0.
  void ground() {
    division = vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                   .plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)
                   .build();
    land = new VRBCollisionLandModule(division, "ground");
  }
  // A flag still in the air at `place`: no gravity, no stage.
  TObjTM_TEST* still(const V& place, float radius) {
    auto* flag = new TObjTM_TEST(kFlag, radius);
    flag->m_core.m_vGravity = V::zero;
    flag->m_core.setCollisionMode(1);
    flag->m_core.m_matWorld = at(place.x, place.y, place.z);
    return flag;
  }
  // A player's shot along the segment; the answer's type word.
  static int shoot(const V& from, const V& to) {
    VRBCollisionCheckModule shot;
    shot.m_iType = ~0xE000;
    shot.m_iFlags = VRBCollisionCheckModule::FLAG_REPORT | VRBCollisionCheckModule::FLAG_PLAYER1;
    shot.m_fPower = 10;
    return shot.getCollisionL(to, from);
  }
  static TObjTM_TEST* flagOf(const TObjTensionalMass& d) {
    return dynamic_cast<TObjTM_TEST*>(static_cast<TObjBase*>(ov::_sIdManager::get(u32(d.m_tm.m_iAttachOwnerID))));
  }

  objtest::ModelBank bank;
  VRBPal::CollisionDivObject* division = nullptr;
  VRBCollisionLandModule* land = nullptr;
};

TEST_F(TensionTestFlag, TheSpawnerHangsALinkOnEachBoneFromJoint2ThirtyInFrontOfTheCamera) {
  openBank(true);
  TObjTensionalMass* d = new_ObjTensionalMass(nullptr);
  ASSERT_NE(d, nullptr);
  TObjTM_TEST* flag = flagOf(*d);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(TObjTM_TEST::s_iCount, 1);
  EXPECT_EQ(pos(flag->m_core.m_matWorld), (V{0, 0, -30}));
  EXPECT_EQ(flag->m_core.m_fCollisionR, 5.0f);
  EXPECT_EQ(flag->m_colli.m_Sphere.m_fRadius, 5.0f);
  EXPECT_EQ(flag->m_core.m_iCollisionMode, 2);
  EXPECT_EQ(d->m_fAliveTime, TObjBase::kEndless);
  EXPECT_EQ(d->m_pTree, &flag->m_tree);
  ov::_sTree& tree = flag->m_tree;
  std::vector<const M*> bones;
  for (const Link* l = &d->m_tm; l != nullptr; l = l->m_pNext) {
    EXPECT_EQ(l->m_pParentMatrix, l->m_pBoneMatrix);
    EXPECT_EQ(l->m_iAttachOwnerID, flag->m_iID);
    bones.push_back(l->m_pBoneMatrix);
  }
  const auto world = [&tree](const char* name) {
    return tree.getNodeWorldMatrix(tree.getNodeByName(name)->ulNodeIndex);
  };
  EXPECT_EQ(bones, (std::vector<const M*>{world("joint2"), world("joint3"), world("joint4")}));
  // Hung where the flag stands.
  EXPECT_EQ(pos(*world("joint2")), (V{0, 1, -30}));
  EXPECT_EQ(d->m_tm.m_matAttachOffset, M::unit);

  // The flag's end ends its decoration a frame later.
  steps(3);
  const int id = d->m_iID;
  flag->setTerminate(true);
  step();
  EXPECT_TRUE(alive(id));
  step();
  EXPECT_TRUE(d->m_bTerminate);
  step();
  EXPECT_FALSE(alive(id));
}

TEST_F(TensionTestFlag, TheSpawnerSaysWhatItCannotHang) {
  openBank(false);
  // The model is missing: a flag with an empty tree, and no decoration.
  EXPECT_EQ(new_ObjTensionalMass(nullptr), nullptr);
  EXPECT_TRUE(console.contains(std::string("new_ObjTensionalMass: no joint2 in ") + kFlag));
  EXPECT_EQ(TObjTM_TEST::s_iCount, 1);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);
  step();  // the empty flag steps and draws nothing of a model

  // No task manager to join: nothing at all.
  _acpTaskManager::setCurrentSystem(1);
  EXPECT_EQ(new_ObjTensionalMass(nullptr), nullptr);
  _acpTaskManager::setCurrentSystem(0);
  EXPECT_EQ(TObjTM_TEST::s_iCount, 1);
}

// A shot that hits the sphere knocks the body 20 away from the hit, seen
// from the sphere's centre: upward for a hit at the very centre.
TEST_F(TensionTestFlag, AShotKnocksItAwayFromTheHitAndTheSphereFollowsTheBody) {
  openBank(true);
  struct Row {
    const char* what;
    V offset;  // of the shot's line (down -z) from the centre
    V knock;
  };
  const Row rows[] = {
      {"right of the centre", {1, 0, 0}, {-20, 0, 0}},
      {"above it", {0, 1, 0}, {0, -20, 0}},
      {"through it", {0, 0, 0}, {0, 20, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TObjTM_TEST* flag = still({0, 10, -30}, 2.0f);
    step();  // linked around the body
    const V c{0, 10, -30};
    EXPECT_EQ(shoot(c + r.offset + V{0, 0, 30}, c + r.offset - V{0, 0, 30}), TObjTM_TEST::kSphereType);
    EXPECT_TRUE(flag->m_colli.m_bHit);
    step();
    EXPECT_EQ(flag->m_core.m_vVelocity, r.knock);
    EXPECT_FALSE(flag->m_colli.m_bHit);
    step();  // the knock moves it: 2 x 20 / 60 a step
    const V moved = pos(flag->m_core.m_matWorld);
    EXPECT_NEAR(getVecLength(moved - c), 2.0f / 3.0f, 1e-5f);
    EXPECT_EQ(shoot(moved + V{0, 0, 30}, moved - V{0, 0, 30}), TObjTM_TEST::kSphereType) << "the sphere moved along";
    flag->setTerminate(true);
    step();
  }
  // A shot beside it finds nothing.
  still({0, 10, -30}, 2.0f);
  step();
  EXPECT_EQ(shoot({3, 10, 0}, {3, 10, -60}), 0);
}

// Wherever its body lies on the ground it rolls by its movement; in the air
// it does not.
TEST_F(TensionTestFlag, ItRollsOnTheGroundOnly) {
  openBank(true);
  ground();
  struct Row {
    const char* what;
    float height;
    bool rolls;
  };
  for (const Row& r : {Row{"on the ground", 1.0f, true}, Row{"in the air", 50.0f, false}}) {
    SCOPED_TRACE(r.what);
    auto* flag = new TObjTM_TEST(kFlag, 1.0f);
    flag->m_core.m_matWorld = at(0, r.height, -30);
    flag->m_core.m_vVelocity = {30, 0, 0};
    step();
    EXPECT_EQ(flag->m_core.m_bLand, r.rolls);
    EXPECT_EQ(!(flag->m_core.m_matRot == M::unit), r.rolls);
    EXPECT_EQ(flag->m_tree.mtxBase, flag->m_core.m_matWorld) << "the model on the body";
    flag->setTerminate(true);
    step();
  }
}

TEST_F(TensionTestFlag, ItOffersItselfToTheCameraAndDrawsItsModelWithTwoCircles) {
  openBank(true);
  TObjTM_TEST* flag = still({0, 0, -20}, 2.0f);
  flag->setParamAll(2.0f, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(flag->m_core.m_fMass, 2.0f);
  EXPECT_EQ(flag->m_core.m_fDamping, 0.1f);
  EXPECT_EQ(flag->m_core.m_fAngularDamping, 0.2f);
  EXPECT_EQ(flag->m_core.m_fRestitution, 0.3f);

  takeTargets();
  step();
  EXPECT_TRUE(takeTargets().empty()) << "no kind, no target";
  flag->m_iAutoCamKind = 2;
  step();
  const auto targets = takeTargets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].weight, TObjBase::kAutoCamWeightActive);
  EXPECT_EQ(targets[0].cls, 2);

  // The model and the circles go to the main view (render layer 8 here);
  // the circles need the primitives' work buffer.
  ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x800);
  ov::_sSceneManager& view = *TObjBase::getSceneManager();
  ASSERT_EQ(&view, acpDrawGetSceneManager(TObjTM_TEST::kCircleLayer));
  u32 before = view.getQueuedPacketNumber();
  flag->m_tree.addScene();
  const u32 model = view.getQueuedPacketNumber() - before;
  ASSERT_GT(model, 0u);
  struct Row {
    bool all, own;
    bool drawn;
  };
  for (const Row& r : {Row{true, true, true}, Row{true, false, false}, Row{false, true, false}}) {
    TObjBase::s_bDrawAll = r.all;
    flag->m_bDrawOn = r.own;
    before = view.getQueuedPacketNumber();
    flag->draw();
    EXPECT_EQ(view.getQueuedPacketNumber() - before, r.drawn ? model + 2 : 0u) << r.all << r.own;
  }
  ov::_sPrimitive::terminateWorkBuffer();
  ov::_sPrimitive::resetCurrentState();
  TObjBase::s_bDrawAll = true;
}

}  // namespace

}  // namespace tension_test_flag_test
