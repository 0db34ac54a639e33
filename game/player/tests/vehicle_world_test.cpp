// The ride vehicle in a play's world: set up by stage from the banks, its
// bodies in the collision managers, the ground step over a land module, and
// what terminate releases.
//
// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <cmath>
#include <limits>

#include "anim/SceneObject.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/TaskSystem.h"

namespace vehicle_world_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using banktest::Bytes;

// An object file's bytes: saved and read back.
Bytes objectFile(const vrtest::TempDir& dir, const std::string& name, palvoren::Object* object) {
  const std::string path = dir.file(name);
  EXPECT_TRUE(vrbColliTools::saveObject(object, path));
  object->unlink();
  Bytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// The words of one upward square of the colour, 40 across, at height y.
std::vector<s32> square(u32 colour, f32 y) {
  vrbColliTools::BlockBuilder b;
  b.group(colour);
  b.triangle({-20, y, -20}, {20, y, 20}, {-20, y, 20}).triangle({-20, y, -20}, {20, y, -20}, {20, y, 20});
  return b.words();
}

// The ground under the course: y = 0, x from -100 to 100, z from -100 to
// 700, a level square per cell.
palvoren::Object* ground() {
  vrbColliTools::DivisionBuilder b(-100.0f, -100.0f, 100.0f, 100.0f, 2, 8);
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 2; ++x) {
      const f32 x0 = -100.0f + 100.0f * static_cast<f32>(x), z0 = -100.0f + 100.0f * static_cast<f32>(z);
      b.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + 100.0f, z0 + 100.0f);
    }
  }
  return b.build();
}

// A model of one skeleton whose one bone carries a box.
Bytes model(const std::string& name, const std::string& bone) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  auto* header = b.addShapeHeader(name + "_box", {{b.addBox(name + "_box"), material}});
  b.addBone(b.addSkeleton(name), bone, {.shapeHeader = header});
  return b.bytes();
}

// A course along +z at height 10, a unit a frame, looking ahead.
Bytes line(const std::string& name, int frames) {
  ixo::writer::Animation spline(name, frames, ixo::writer::kEditor);
  ixo::writer::CameraTrack& camera = spline.cameras.emplace_back();
  camera.name = name + "_camera";
  camera.position = {0.0f, 10.0f, 0.0f};
  camera.target = {0.0f, 10.0f, 10.0f};
  for (int f = 0; f < frames; ++f) {
    camera.keys[2].samples.push_back(static_cast<f32>(f));
    camera.keys[8].samples.push_back(static_cast<f32>(f) + 10.0f);
  }
  return ixo::writer::bytes(spline);
}

// The play's world: presentation objects, the game task system with the
// collision managers, and the banks with every stage's vehicle files but
// the powerboat's model and six of the elephant's eight motions; a straight
// course "veh/line.ixo" along +z at height 10 (a frame a unit) over the
// ground "veh/ground.pvo" (y = 0, x from -100 to 100).
class VehicleWorld : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    std::map<std::string, Bytes> files = {
        {"veh/su_jeep01.efo", model("su_jeep01", "body")},
        {"veh/su_helicopter.efo", model("su_helicopter", "body")},
        {"veh/su_elephant01.efo", model("su_elephant01", "j_spine2")},
        {std::string("veh/") + ElephantAnimDataTbl[1].file, line("stand", 10)},
        {std::string("veh/") + ElephantAnimDataTbl[2].file, line("run", 10)},
        {"veh/col_colli_jeep1.pvo",
         objectFile(dir, "jeep.pvo", vrbColliTools::makeCollisionObject(square(vrbColliTools::kColourWall, 0)))},
        {"veh/col_colli_powerboat01.pvo",
         objectFile(dir, "boat.pvo", vrbColliTools::makeCollisionObject(square(vrbColliTools::kColourWall, 0)))},
        {"veh/line.ixo", line("line", 601)},
        {"veh/ground.pvo", objectFile(dir, "ground.pvo", ground())},
    };
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "veh.xaf", files).c_str()));
    g_pBankManager = banks.get();
    banks->load("veh/", false);
    land = std::make_unique<VRBCollisionLandModule>("veh/ground.pvo");
    land->setMatrixPtr(&ov::_sSerial::_sMatrix34::unit, 0);
  }
  void TearDown() override {
    vehicle.reset();
    land.reset();
    delete_CollisionManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    g_pBankManager = nullptr;
    banks.reset();
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  // A vehicle set up for the stage on the straight course, after its first
  // frame.
  acpVehicle& ride(int stage) {
    vehicle.reset();
    vehicle = std::make_unique<acpVehicle>();
    vehicle->setSplineFile("veh/line.ixo");
    vehicle->init(stage);
    vehicle->exec();
    return *vehicle;
  }

  vrtest::TempDir dir{"vehicle"};
  std::unique_ptr<vrtest::PresentationStack> stack;
  _acpTaskManager tasks;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::unique_ptr<acpVehicle> vehicle;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(VehicleWorld, EachStageRidesItsModelBodyAndKind) {
  struct Case {
    int stage;
    bool tree;
    bool elephant;
    const char* collision;  // null: none
    s32 kind;
    s32 subMode;  // 9: left as it was
  };
  const Case cases[] = {
      {1, true, false, "col_colli_jeep1.pvo", acpVehicle::KIND_JEEP, 0},
      // The powerboat's model is missing: no tree, the body all the same.
      {2, false, false, "col_colli_powerboat01.pvo", acpVehicle::KIND_WALK, 1},
      {3, false, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 3},
      {5, false, true, nullptr, acpVehicle::KIND_ELEPHANT, 9},
      {6, true, false, nullptr, acpVehicle::KIND_HELI, 0},
      {7, false, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 0},
      {4, true, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 0},
      {0, true, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage);
    vehicle = std::make_unique<acpVehicle>();
    vehicle->m_iSubMode = 9;
    vehicle->setSplineFile("veh/line.ixo");
    vehicle->init(c.stage);
    acpVehicle& v = *vehicle;
    EXPECT_EQ(v.m_iKind, c.kind);
    EXPECT_EQ(v.m_iSubMode, c.subMode);
    EXPECT_EQ(v.m_bTree, c.tree);
    EXPECT_EQ(v.m_pElephant != nullptr, c.elephant);
    palvoren::Object* body = c.collision != nullptr ? banks->getPalvorenObject(c.collision, 0) : nullptr;
    EXPECT_EQ(static_cast<palvoren::Object*>(v.m_pColliObj), body);
    EXPECT_EQ(v.m_ModelModule.getObject(0), static_cast<void*>(body));
    if (body != nullptr) {
      EXPECT_EQ(v.m_ModelModule.getMatrixPtr(0), &v.m_mtxPlaced);
    }
    EXPECT_EQ(v.m_BodyModule.getPriority(), VRBBodyCollisionModule::PRIO_1);
    EXPECT_EQ(v.m_BodyModule.getMatrixPtr(), &v.m_mtxPlaced);
    EXPECT_TRUE(v.m_BodyModule.m_bEnable);
    EXPECT_EQ(v.m_CheckModule.m_iType, 0x8100);
    EXPECT_FALSE(v.m_CheckModule.m_bGrid);
    if (c.elephant) {
      // Motions 1 and 2 are in the banks, the others missing.
      const s32 flags[kElephantMotions] = {0, 0, 1, -1, -1, -1, -1, -1, -1};
      for (int m = 0; m < kElephantMotions; ++m) EXPECT_EQ(v.m_iElephantMotionFlag[m], flags[m]) << m;
      ov::_sNode* neck = v.m_pElephant->_pTreeArray[0]->getNodeByName("j_spine2");
      ASSERT_NE(neck, nullptr);
      EXPECT_EQ(v.getElephantNeckMatrix(), &static_cast<ov::_sSceneNode*>(neck)->mtxW);
      EXPECT_EQ(v.m_iMotionReq, 1);
    } else {
      EXPECT_EQ(v.getElephantNeckMatrix(), nullptr) << c.stage;
    }
  }
}

TEST_F(VehicleWorld, TheGroundStepFallsLandsAndBouncesOnTheLandOnly) {
  struct Case {
    const char* what;
    f32 x;      // across the course; the ground ends at 100
    f32 y;      // height before the step
    f32 speed;  // ground vertical speed before the step
    f32 bob;
    f32 wantY;
    f32 wantSpeed;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const Case cases[] = {
      {"in the air", 0, 50.0f, 0.0f, 0.0f, 49.92f, -0.08f},
      {"faster in the air", 0, 50.0f, -0.08f, 0.0f, 49.84f, -0.16f},
      {"lands and bounces back", 0, 0.5f, -1.0f, 0.0f, 0.0f, 0.216f},
      {"lands from below with a push", 0, -5.0f, 0.0f, 0.0f, 0.0f, 1.016f},
      {"comes to rest", 0, 0.01f, -0.1f, 0.0f, 0.0f, 0.0f},
      {"on the bob", 0, 2.5f, -1.0f, 2.0f, 2.0f, 0.216f},
      {"misses: keeps falling", 150.0f, 5.0f, -1.0f, 0.0f, 3.92f, -1.08f},
      {"no height: lands where it is", 0, 3.0f, -1.0f, nan, 1.92f, 0.216f},
      {"no height, slow: rests where it is", 0, 3.0f, -0.2f, nan, 2.72f, 0.0f},
  };
  acpVehicle& v = ride(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v.m_vCoursePos = {c.x, 10.0f, 300.0f};
    v.m_vPos = {0.0f, c.y, 0.0f};
    v.m_fGroundSpeedY = c.speed;
    v.m_fBob = c.bob;
    v.calc_ground(true);
    EXPECT_EQ(v.m_vPos.x, c.x);
    EXPECT_EQ(v.m_vPos.z, 300.0f);
    EXPECT_NEAR(v.m_vPos.y, c.wantY, 1e-5f);
    EXPECT_NEAR(v.m_fGroundSpeedY, c.wantSpeed, 1e-5f);
  }

  // A land-typed body in the grid above the ground: a query of the grid
  // finds it, the vehicle's probe does not.
  VRBCollisionModelModule grid(1);
  VRBPal::CollisionObject* plane = vrbColliTools::makeCollisionObject(square(vrbColliTools::kColourGround, 5.0f));
  ov::_sSerial::_sMatrix34 at = ov::_sSerial::_sMatrix34::unit;
  at.m[2][3] = 10.0f;
  grid.initObject(plane, 0);
  grid.setMatrixPtr(&at, 0);
  grid.calc();
  ASSERT_NE(vrbGetCollisionV({0, 40, 10}, 0x8100), 0);
  EXPECT_NEAR(vrbGetColliPosRef()->y, 5.0f, 1e-4f);
  v.m_vCoursePos = {0, 10, 10};
  v.m_vPos = {0, 5.5f, 10};
  v.m_fGroundSpeedY = -1.0f;
  v.m_fBob = 0.0f;
  v.calc_ground(true);
  EXPECT_NEAR(v.m_vPos.y, 4.42f, 1e-5f);
  grid.unlink();
  grid.initObject(nullptr, 0);
  plane->unlink();
}

TEST_F(VehicleWorld, TheSphereFollowsTheKindAndGivesWayWithoutMovingTheVehicle) {
  // Radius by kind, kinds out of range 0.
  const f32 radius[] = {15, 28, 0, 15, 0, 30, 0, 0, 0, 0};
  acpVehicle& v = ride(0);
  for (s32 kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    v.m_iKind = kind;
    v.m_iLoopIndex = 4;
    v.exec();
    EXPECT_EQ(v.m_fBodyRadius, radius[kind]) << kind;
    EXPECT_EQ(v.m_BodyModule.m_fRadius, radius[kind]) << kind;
    EXPECT_EQ(v.m_iLoopIndex, -1) << kind;
  }
  v.m_iKind = acpVehicle::KIND_WALK;
  v.setTgtSpeed(216, 0);
  v.exec();
  // The collision grid centres on the eye.
  g_pCollisionManager->calc();
  EXPECT_EQ(VRBCollisionManagerBase::s_vecCenter, v.m_vEyePos);

  // A priority-3 body beside the vehicle: the vehicle's sphere gives way.
  for (auto [priority, vehicleMoves] :
       {std::pair{VRBBodyCollisionModule::PRIO_3, true}, std::pair{VRBBodyCollisionModule::PRIO_0, false}}) {
    SCOPED_TRACE(priority);
    VRBBodyCollisionModule other;
    other.initSphere(10.0f);
    other.setPriority(priority);
    other.m_vecPos = v.m_vPos + V{20.0f, 0.0f, 0.0f};
    v.exec();
    other.m_vecPos = v.m_vPos + V{20.0f, 0.0f, 0.0f};
    other.calc();
    g_pBodyCollisionManager->calc();
    EXPECT_EQ(v.m_BodyModule.getState(), VRBBodyCollisionModule::STATE_HIT);
    EXPECT_EQ(other.getState(), VRBBodyCollisionModule::STATE_HIT);
    const V& given = vehicleMoves ? v.m_BodyModule.m_vecCorrect : other.m_vecCorrect;
    const V& kept = vehicleMoves ? other.m_vecCorrect : v.m_BodyModule.m_vecCorrect;
    EXPECT_NEAR(ov::_sSerial::length(given), 5.0f, 1e-3f);
    EXPECT_EQ(kept, V::zero);
    // The vehicle stays on its course all the same.
    v.exec();
    EXPECT_EQ(v.m_vPos.x, v.m_vCoursePos.x);
    EXPECT_EQ(v.m_vPos.z, v.m_vCoursePos.z);
    v.m_BodyModule.m_vecCorrect = V::zero;
    v.m_BodyModule.calc();  // leaves the cells before the other body goes
  }
}

TEST_F(VehicleWorld, TheSpherePushesAPlantOnlyInACellWhereItsLinkComesFirst) {
  // The walk's sphere (radius 15) stands at (0, 0, 0); a priority-0 body of
  // radius 10 ahead of it at z = 20 overlaps it by 5. With the grid's centre
  // at x = 20 a cell border runs through both at x = -5, so they share two
  // cells; the bodies link in the order their calc runs.
  vrbSetCollisionCenter({20.0f, 0.0f, 0.0f});
  acpVehicle& v = ride(0);
  for (int i = 0; i < 100; ++i) v.exec();  // landed on the ground, at rest
  const V at = v.m_vPos;
  struct Case {
    const char* name;
    bool vehicleFirst;  // the vehicle's sphere links before the plant
    bool plantLast;     // then the plant's first link moves to its cell's tail
    bool pushed;
  };
  const Case cases[] = {{"the sphere's links come first", true, false, true},
                        {"the plant's links come first", false, false, false},
                        {"the plant's come first but in one cell", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VRBBodyCollisionModule plant;
    plant.initSphere(10.0f);
    plant.setPriority(VRBBodyCollisionModule::PRIO_0);
    plant.m_vecPos = at + V{0.0f, 0.0f, 20.0f};
    if (c.vehicleFirst) {
      v.exec();
      plant.calc();
    } else {
      plant.calc();
      v.exec();
    }
    ASSERT_EQ(v.m_vPos, at);
    ASSERT_EQ(v.m_BodyModule.m_iLinkNum, 2);
    ASSERT_EQ(plant.m_iLinkNum, 4);
    if (c.plantLast) {
      VRBSIndexRange range;
      ASSERT_EQ(g_pBodyCollisionManager->getIndexRange(&plant, &range), 4);
      plant.m_pLink[0].unlink();
      ASSERT_TRUE(plant.m_pLink[0].setLink(range.m_iMinX, range.m_iMinZ));
    }
    g_pBodyCollisionManager->calc();
    const auto expected = c.pushed ? VRBBodyCollisionModule::STATE_HIT : VRBBodyCollisionModule::STATE_LINK;
    EXPECT_EQ(plant.getState(), expected);
    EXPECT_EQ(v.m_BodyModule.getState(), expected);
    EXPECT_EQ(plant.m_vecCorrect, c.pushed ? V(0.0f, 0.0f, 5.0f) : V::zero);
    EXPECT_EQ(v.m_BodyModule.m_vecCorrect, V::zero);
  }
}

TEST_F(VehicleWorld, ThePolygonBodyIsInTheGridOnlyForTheKindsThatCarryIt) {
  acpVehicle& v = ride(2);
  ASSERT_NE(v.m_pColliObj, nullptr);
  for (s32 kind = 0; kind < 9; ++kind) {
    v.m_iKind = kind;
    v.exec();
    const bool linked = kind == acpVehicle::KIND_BOAT || kind == acpVehicle::KIND_ELEPHANT || kind == acpVehicle::KIND_HELI;
    EXPECT_EQ(v.m_ModelModule.m_bLinkEnable, linked) << kind;
    EXPECT_EQ(v.m_ModelModule.m_pData[0].m_iLinkNum > 0, linked) << kind;
  }
  // A query of the grid finds the boat's square where the vehicle is.
  v.m_iKind = acpVehicle::KIND_BOAT;
  v.exec();
  EXPECT_NE(vrbGetCollisionV(v.m_vPos + V{0, 20, 0}, -1), 0);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &v.m_ModelModule);

  // terminate takes it out of the grid and lets it go.
  v.terminate();
  EXPECT_EQ(v.m_pColliObj, nullptr);
  EXPECT_EQ(v.m_ModelModule.m_pData[0].m_iLinkNum, 0);
  EXPECT_EQ(v.m_ModelModule.getObject(0), nullptr);
  v.terminate();
}

TEST_F(VehicleWorld, ResetKeepsDistanceTargetAndOffsets) {
  acpVehicle& v = ride(0);
  v.setTgtSpeed(216 * 5, 0);
  v.m_vOffset = {3, 1, 0};
  v.m_fYawOffset = 0.5f;
  v.exec();
  v.exec();
  const f32 distance = v.m_fDistance, target = v.m_fTgtSpeed;
  // The offset moves the course point sideways and turns the heading.
  EXPECT_NEAR(v.m_vPos.x, 3.0f, 1e-4f);
  EXPECT_EQ(v.m_angle.y, static_cast<s32>(0.5f * 10430.378f));
  EXPECT_NEAR(v.m_vEyePos.y, v.m_vPos.y + v.m_vEyeOffset.y + 1.0f, 1e-4f);
  v.reset();
  EXPECT_EQ(v.m_fDistance, distance);
  EXPECT_EQ(v.m_fTgtSpeed, target);
  EXPECT_EQ(v.m_vOffset, (V{3, 1, 0}));
  EXPECT_EQ(v.m_fYawOffset, 0.5f);
  EXPECT_EQ(v.m_vLocalVelocity.z, 0.0f);
}

}  // namespace

TEST_F(VehicleWorld, GroundKindsAtRestOnFlatGroundStayLevel) {
  const s32 kinds[] = {acpVehicle::KIND_WALK, acpVehicle::KIND_JEEP, acpVehicle::KIND_BOAT, acpVehicle::KIND_ELEPHANT,
                       9};
  for (s32 kind : kinds) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    acpVehicle& v = ride(0);
    v.m_iKind = kind;
    v.m_iSubMode = 0;
    for (int i = 0; i < 200; ++i) v.exec();
    EXPECT_EQ(v.m_angle.x, 0);
    EXPECT_EQ(v.m_angle.z, 0);
    EXPECT_TRUE(std::isfinite(v.m_vPos.y));
    // The boat over land rests on its corners 6.3 up, its base lowered by
    // the bob of the grounded corners.
    EXPECT_GE(v.m_vPos.y, -6.0f);
    EXPECT_LE(v.m_vPos.y, 8.0f);
  }
}

TEST_F(VehicleWorld, ACornerBelowTheGroundIsLiftedOntoItsClampedSpring) {
  acpVehicle& v = ride(0);
  v.m_iKind = v.m_iKindLast = acpVehicle::KIND_JEEP;
  // Beside the ground's edge (x = 100): the body and its right corners
  // miss, the left corners find the ground 10 above them.
  v.m_angle = acpAngle::zero;
  v.m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  v.m_vCoursePos = {105.0f, 10.0f, 300.0f};
  v.m_vPos = {105.0f, -9.92f, 300.0f};
  v.m_fGroundSpeedY = 0.0f;
  for (int i = 0; i < 4; ++i) v.m_fSpringHeight[i] = v.m_fSpringSpeed[i] = 0.0f;
  v.calc_jeep(0);
  // -6 after the clamp, speed (0 + 6 x 0.1) x 0.85 = 0.51.
  EXPECT_NEAR(v.m_fSpringHeight[1], -5.49f, 1e-5f);
  EXPECT_NEAR(v.m_fSpringHeight[3], -5.49f, 1e-5f);
  EXPECT_EQ(v.m_fSpringHeight[0], 0.0f);
  EXPECT_EQ(v.m_fSpringHeight[2], 0.0f);
  EXPECT_NEAR(v.m_vPos.y, -10.0f + 2 * -5.49f * 0.25f, 1e-4f);
  // The raised left side rolls the jeep to its right.
  EXPECT_LT(v.m_angle.z, 0);
}

}  // namespace vehicle_world_test
