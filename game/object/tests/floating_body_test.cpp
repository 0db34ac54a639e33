// The floating bodies frame by frame: the moving stage body on a stage
// manager whose current slot holds two trees (placement, the matrix written
// into the area, pushes and tilts, one platform at a time) and the
// powerboat on a water surface made by the collision data writer (AI-mode
// bobbing, the engine swing, the pose and its collision entry, the drive
// mode's rows, the connect object's settings), over models and collision
// data in a test bank.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)
#include "game/collision/tools/BlockBuilder.h"
#include <cmath>
#include <string>

#include "game/layout/FNScene.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjMsd.h"
#include "game/object/ObjStage.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/object/ObjVehicleDrive.h"
#include "game/object/props/ObjSphere.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/input/Interface.h"
#include "testkit/TempDir.h"

namespace floating_body_test {

namespace {

using namespace proptest;

void expectV(const V& got, const V& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}
void expectM(const M& got, const M& want, float tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << r << "," << c;
  }
}
M inverseOf(const M& m) {
  M out;
  out.setInverse34(m);
  return out;
}

// ---- The moving stage body ----

class StageBody : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }

  void SetUp() override {
    ObjectSuite::SetUp();
    bank.add("system/model/st_area.efo", objtest::skeletonModel("st_area", {{"j_area"}, {"j_rock", "j_area", {5, 0, 0}}}));
    ASSERT_TRUE(bank.open());
    manager = std::make_unique<VRBStageManager>();
    VRBStageManager::AreaSlot& slot = currentSlot();
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("st_area.efo", 1);
    for (int i = 0; i < 2; ++i) slot.tree[i].initialize(stack->layer(8), db);
    slot.iTreeNum = 2;
    slot.mtxOffset = objtest::at(100, 5, 50) * vehicle::yaw(0.3f);
  }
  void TearDown() override {
    delete tasks;  // the platform reads the manager to its end
    tasks = nullptr;
    manager.reset();
    ObjectSuite::TearDown();
  }

  VRBStageManager::AreaSlot& currentSlot() { return *manager->getStageAreaDataPtr(0); }
  TObjStage* make() {
    new_ObjStage();
    return TObjStage::s_pTObjStage;
  }
  static std::vector<V> masses(const TObjStage& s) {
    std::vector<V> out;
    for (int i = 0; i < s.m_msd.m_iMassNum; ++i) out.push_back(s.m_msd.m_pMass[i]->m_vPos);
    return out;
  }
  // The expected place: T(17, -24, -359) x Ry(-7.2 degrees).
  static M localPlacement() {
    return objtest::at(17, -24, -359) * vehicle::yaw(3.1415927f / 180.0f * -7.2f);
  }

  objtest::ModelBank bank;
  std::unique_ptr<VRBStageManager> manager;
};

TEST_F(StageBody, OnePlatformAtATimeAndOnlyWithAStageManager) {
  TObjStage* first = make();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TObjStage::s_iCount, 1);
  new_ObjStage();  // asks the first to end
  EXPECT_EQ(TObjStage::s_pTObjStage, first);
  EXPECT_TRUE(first->m_bTerminate);
  new_ObjStage();  // still there: no second one
  EXPECT_EQ(TObjStage::s_iCount, 1);
  step();
  EXPECT_EQ(TObjStage::s_pTObjStage, nullptr);
  TObjStage* second = make();
  ASSERT_NE(second, nullptr);
  const int id = second->m_iID;

  // The manager goes: the platform ends itself; none is made without one.
  VRBStageManager* kept = manager.release();
  delete kept;
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(make(), nullptr);
  EXPECT_EQ(g_standInLog.count("new_ObjStage"), 5);
}

TEST_F(StageBody, PlacementAndTheMatrixWrittenIntoTheArea) {
  const M area = currentSlot().mtxOffset;
  TObjStage* stage = make();
  ASSERT_NE(stage, nullptr);
  expectM(stage->m_matLocal, localPlacement(), 1e-5f);
  expectM(stage->m_matAnchor, area * localPlacement(), 1e-4f);
  EXPECT_EQ(stage->m_msd.m_iMassNum, 7);
  EXPECT_EQ(stage->m_msd.m_iSpringNum, 14);
  EXPECT_EQ(stage->m_msd.m_pMass[3]->m_iCollisionMode, 3);
  EXPECT_EQ(stage->m_msd.m_pMass[3]->m_fCollisionR, 24.0f);
  EXPECT_EQ(stage->m_core.m_fCollisionR, 10.0f);
  expectV(stage->m_msd.m_pMass[1]->m_vPos, objbone::transform(area * localPlacement(), {100, 0, 150}), 1e-3f);

  // The masses where placement put them, and the frame its end is asked
  // in: the pose is still written.
  stage->setTerminate(true);
  step();
  const M want = area * localPlacement() * objtest::at(0, 10, 0) * inverseOf(localPlacement());
  expectM(currentSlot().mtxOffset, want, 2e-3f);
  for (int i = 0; i < 2; ++i) {
    expectM(currentSlot().tree[i].mtxBase, want, 2e-3f);
    // The trees are updated: their root stands where the matrix puts it.
    const M& root = *currentSlot().tree[i].getNodeWorldMatrix(0);
    expectV(objbone::positionOf(root), objbone::positionOf(want), 2e-3f);
  }
}

TEST_F(StageBody, PushesTurnTheLeverTowardTheForce) {
  const V lever = {100, 0, 150};
  // The same turn at the mass's lever and at twice it; the world push
  // through the inverse pose.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    TObjStage* stage = make();
    ASSERT_NE(stage, nullptr);
    const M& w = stage->m_core.m_matWorld;
    const V p = objbone::positionOf(w);
    const V d = getVecNormalize(objbone::rotate(w, lever));
    const V before = stage->m_msd.m_pMass[1]->m_vPos;
    const V force = {0, -0.4f, 0};
    if (row == 0) TObjStage::s_addForceLocal(lever, force);
    if (row == 1) TObjStage::s_addForceLocal(lever * 2.0f, force);
    if (row == 2) TObjStage::s_addForceWorld(objbone::transform(w, lever), force);
    const V after = stage->m_msd.m_pMass[1]->m_vPos;
    // The turn of about 0.004 comes from an arc cosine near 1 in single
    // precision: good to a few parts in 10^5.
    expectV(getVecNormalize(after - p), getVecNormalize(d + V{0, -0.4f / 98.0f, 0}), 4e-5f);
    EXPECT_NEAR(getVecLength(after - p), getVecLength(before - p), 1e-3f);
    del_ObjStage();
    step();
  }
}

TEST_F(StageBody, PushesAndTiltsWithoutATurnLeaveTheMasses) {
  TObjStage* stage = make();
  ASSERT_NE(stage, nullptr);
  const std::vector<V> before = masses(*stage);
  TObjStage::s_addForceLocal({100, 0, 150}, {0, 0, 0});     // no force
  TObjStage::s_addForceLocal({0, 0, 0}, {0, -1, 0});         // at the centre
  TObjStage::s_addForceLocal({0, 50, 0}, {0, -3, 0});        // along the lever
  TObjStage::s_addForceRotLocal({100, 40, 0}, 0.0f);         // rate 0
  TObjStage::s_addForceRotLocal({100, 0, 0}, 1.0f);          // already level
  EXPECT_EQ(masses(*stage), before);
  for (const V& m : masses(*stage)) EXPECT_TRUE(std::isfinite(m.x + m.y + m.z));

  // A tilt by half the angle toward a rise of 100 over 100.
  const V p = objbone::positionOf(stage->m_core.m_matWorld);
  const V h = objbone::rotate(stage->m_core.m_matWorld, {100, 0, 0});
  TObjStage::s_addForceRotLocal({100, 100, 0}, 0.5f);
  const V moved = stage->m_msd.m_pMass[0]->m_vPos - p;  // the top point
  const float turned = getRot(moved, before[0] - p);
  EXPECT_NEAR(turned, 3.1415927f / 8.0f, 1e-4f);
  (void)h;

  // The tethers stay pinned at +-50 of the anchor.
  steps(20);
  expectV(stage->m_msd.m_pMass[5]->m_vPos, objbone::transform(stage->m_matAnchor, {0, 0, 50}), 1e-3f);
  expectV(stage->m_msd.m_pMass[6]->m_vPos, objbone::transform(stage->m_matAnchor, {0, 0, -50}), 1e-3f);

  del_ObjStage();
  step();
  expectM(TObjStage::s_getMatDiff(), M::unit, 0.0f);
  TObjStage::s_addForceWorld({0, 0, 0}, {0, -1, 0});  // no platform: nothing
}

// ---- The powerboat ----

banktest::Bytes savedBytes(palvoren::Object* object, const std::string& path) {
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

// A wall square of 8 each way across the boat's x-y plane.
std::vector<s32> hullWall() {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourWall);
  b.triangle({-8, -8, 0}, {8, -8, 0}, {8, 8, 0});
  b.triangle({-8, -8, 0}, {8, 8, 0}, {-8, 8, 0});
  return b.words();
}

class Boat : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    _sInterface::getPortInfo(1)->status = 0;
    water(0.0f);
  }
  void TearDown() override {
    _sInterface::getPortInfo(1)->status = 0;
    PropSuite::TearDown();
  }
  // The bank: the tree boat with "R" and "Engine2", a single-shape boat,
  // the fruit, and the collision data (or an object of another class).
  void openBank(bool collisionObject = true) {
    bank.add("system/model/ny_powerboat_game.efo",
             objtest::skeletonModel("ny_powerboat_game",
                                    {{"j_hull"}, {"R", "j_hull", {0, 3, 0}}, {"Engine2", "j_hull", {0, 2, -40}}}, 2));
    bank.add("system/model/ny_powerboat01.efo", objtest::skeletonModel("ny_powerboat01", {{"j_hull"}}));
    const std::string file = dir.file("col_colli_powerboat01.pvo");
    bank.add("system/col_colli_powerboat01.pvo",
             collisionObject ? savedBytes(vrbColliTools::makeCollisionObject(hullWall()), file)
                             : savedBytes(cell().plane(vrbColliTools::kColourWall, 0, -1, -1, 1, 1).build(), file));
    ASSERT_TRUE(bank.open());
  }
  static M placement() { return objtest::at(0, 0, 0); }

  vrtest::TempDir dir;
  objtest::ModelBank bank;
};

TEST_F(Boat, AiModeBobsTheHullAndSwingsTheEngine) {
  openBank();
  M at = placement();
  const int id = new_ObjVehicleBoat(&at);
  auto* boat = static_cast<TObjVehicleBoat*>(ov::_sIdManager::get(static_cast<u32>(id)));
  ASSERT_NE(boat, nullptr);
  EXPECT_TRUE(boat->m_bTree);
  EXPECT_EQ(boat->m_core.m_fCollisionR, 3.0f);  // the "R" node's height
  EXPECT_EQ(boat->m_fAliveTime, TObjBase::kEndless);
  step();
  EXPECT_EQ(boat->m_fAiModeTime, 0.0f);
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(boat->m_msd.m_pMass[i]->m_fCollisionR, 0.6f) << i;
  EXPECT_EQ(boat->m_msd.m_pMass[0]->m_fCollisionR, 0.0f);
  steps(30);
  const float t = boat->m_fAiModeTime;
  EXPECT_NEAR(t, 0.5f, 1e-5f);
  EXPECT_NEAR(boat->m_msd.m_pMass[1]->m_fCollisionR, 1.8f, 1e-5f);
  EXPECT_NEAR(boat->m_msd.m_pMass[2]->m_fCollisionR, 1.8f, 1e-5f);
  EXPECT_NEAR(boat->m_msd.m_pMass[3]->m_fCollisionR, std::sin(3.1415927f * t / 2) * 1.2f + 0.6f, 1e-5f);
  EXPECT_NEAR(boat->m_msd.m_pMass[4]->m_fCollisionR, std::sin(0.75f * 3.1415927f * t) * 1.2f + 0.6f, 1e-5f);
  const M& engine = *boat->m_tree.getNodeLocalMatrix(boat->m_tree.getNodeByName("Engine2")->ulNodeIndex);
  const float b = (std::sin(t) * 0.03f - 0.1f) * 3.1415927f;
  EXPECT_NEAR(engine.m[1][1], std::cos(b), 1e-5f);
  EXPECT_NEAR(engine.m[2][1], std::sin(b), 1e-5f);
  EXPECT_NEAR(engine.m[1][2], -std::sin(b), 1e-5f);
  expectV(objbone::positionOf(engine), {0, 2, -40});
}

TEST_F(Boat, ThePoseFollowsTheMassesAndShotsStopWhereTheBoatFloats) {
  openBank();
  M at = objtest::at(40, 0, -30);
  const int id = new_ObjVehicleBoat(&at);
  auto* boat = static_cast<TObjVehicleBoat*>(ov::_sIdManager::get(static_cast<u32>(id)));
  ASSERT_NE(boat->m_pCollision, nullptr);
  steps(20);
  const VrbObjModuleMSD& set = boat->m_msd;
  V q = V::zero;
  for (int i = 1; i <= 4; ++i) q = q + objbone::positionOf(set.m_pMass[i]->m_matWorld) * 0.25f;
  const M& pose = boat->m_core.m_matWorld;
  expectV(objbone::positionOf(pose), q, 1e-4f);
  const V forward = getVecNormalize({pose.m[0][2], pose.m[1][2], pose.m[2][2]});
  const V bow = (objbone::positionOf(set.m_pMass[1]->m_matWorld) + objbone::positionOf(set.m_pMass[2]->m_matWorld)) * 0.5f;
  expectV(forward, getVecNormalize(bow - q), 1e-4f);
  EXPECT_EQ(boat->m_colli.getMatrixPtr(0), &boat->m_core.m_matWorld);

  // A shot along the boat's length through where it floats, and one where
  // it was put.
  const V p = objbone::positionOf(pose);
  EXPECT_NE(g_pCollisionManager->getCollisionL(nullptr, p + V{0, 0, 20}, p - V{0, 0, 20}), 0);
  EXPECT_EQ(g_pCollisionManager->getCollisionL(nullptr, V{-40, 5, 10}, V{-40, 5, -10}), 0);
  (void)id;
}

TEST_F(Boat, CollisionDataOfAnotherClassLeavesTheEntryEmpty) {
  openBank(false);
  M at = placement();
  auto* boat = static_cast<TObjVehicleBoat*>(ov::_sIdManager::get(static_cast<u32>(new_ObjVehicleBoat(&at))));
  EXPECT_EQ(boat->m_pCollision, nullptr);
  steps(3);
  EXPECT_EQ(boat->m_colli.getMatrixPtr(0), nullptr);
  EXPECT_TRUE(console.contains("col_colli_powerboat01.pvo"));
  // A single-shape boat: no engine swing, no "R".
  TObjVehicleBoat* shape = new_ObjVehicleBoat(static_cast<void*>(nullptr));
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(shape->m_bTree);
  EXPECT_EQ(shape->m_core.m_fCollisionR, -1.0f);
  EXPECT_EQ(shape->m_fAliveTime, 120.0f);
  EXPECT_EQ(shape->m_iAiMode, 1);
  shape->m_iAiMode = 2;
  steps(3);
}

TEST_F(Boat, DriveModeRows) {
  openBank();
  auto* boat = new TObjVehicleBoat("ny_powerboat_game.efo", -1.0f, -1);
  const auto hold = [](unsigned long bits) { _sInterface::getPortInfo(1)->status = static_cast<u32>(bits); };
  const float pi = 3.1415927f;

  hold(0x4);
  for (int i = 0; i < 59; ++i) boat->procAiModeControll();
  EXPECT_LT(boat->m_fSteer, 0.3f * pi);
  EXPECT_NEAR(boat->m_fSteer, 59 * 0.3f * pi / 60, 1e-5f);
  boat->procAiModeControll();
  EXPECT_NEAR(boat->m_fSteer, 0.3f * pi, 1e-5f);
  boat->procAiModeControll();
  EXPECT_FLOAT_EQ(boat->m_fSteer, 0.3f * pi);
  hold(0);
  boat->procAiModeControll();
  EXPECT_EQ(boat->m_fSteer, 0.0f);
  hold(0x8);
  boat->procAiModeControll();
  EXPECT_NEAR(boat->m_fSteer, -0.3f * pi / 60, 1e-6f);

  hold(0x1);
  for (int i = 0; i < 80; ++i) boat->procAiModeControll();
  EXPECT_EQ(boat->m_fThrottle, 1.0f);
  hold(0);
  boat->procAiModeControll();
  EXPECT_EQ(boat->m_fThrottle, 0.0f);

  // The brake from a standstill: brake up and into reverse together; past
  // -0.5 only reverse; released both drop.
  hold(0x2);
  boat->procAiModeControll();
  EXPECT_FLOAT_EQ(boat->m_fBrake, 1.0f / 75);
  EXPECT_FLOAT_EQ(boat->m_fThrottle, -1.0f / 75);
  for (int i = 0; i < 74; ++i) boat->procAiModeControll();
  EXPECT_NEAR(boat->m_fThrottle, -1.0f, 1e-4f);
  EXPECT_NEAR(boat->m_fBrake, 38.0f / 75, 1e-4f);  // brakes while the throttle was above -0.5
  hold(0);
  boat->procAiModeControll();
  EXPECT_EQ(boat->m_fBrake, 0.0f);
  EXPECT_EQ(boat->m_fThrottle, 0.0f);

  // Hops: bow and stern by the hop, the stern by 0.8 of it.
  for (int i = 0; i < 5; ++i) boat->m_msd.m_pMass[i]->m_vVelocity = V::zero;
  hold(0x100000);
  boat->procAiModeControll();
  EXPECT_FLOAT_EQ(boat->m_msd.m_pMass[1]->m_vVelocity.y, 5.0f);
  EXPECT_FLOAT_EQ(boat->m_msd.m_pMass[4]->m_vVelocity.y, 4.0f);
  EXPECT_EQ(boat->m_msd.m_pMass[0]->m_vVelocity.y, 0.0f);

  // The fruit launcher, one a frame; the switch to AI mode.
  const int spheres = TObjSphere::s_iCount;
  hold(0x200000);
  boat->procAiModeControll();
  boat->procAiModeControll();
  EXPECT_EQ(TObjSphere::s_iCount, spheres + 2);
  hold(0x400000);
  boat->procAiModeControll();
  EXPECT_EQ(boat->m_iAiMode, 2);
}

TEST_F(Boat, TheFruitLaunchersSettings) {
  openBank();
  auto* boat = new TObjVehicleBoat("ny_powerboat_game.efo", -1.0f, -1);
  boat->m_core.m_matWorld = objtest::at(10, 2, 3);
  ov::_sRandom::initRandMT(99);
  const float r[7] = {ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(),
                      ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(),
                      ov::_sRandom::getRandMT_F32()};
  ov::_sRandom::initRandMT(99);
  g_standInLog.clear();
  _sInterface::getPortInfo(1)->status = 0x200000;
  boat->procAiModeControll();
  const SStandInCall* made = g_standInLog.find("TObjSphere");
  ASSERT_NE(made, nullptr);
  const auto* fruit = static_cast<const TObjSphere*>(made->pObject);
  const VrbObjModulePhysicsCore& core = fruit->m_Core;
  expectV(objbone::positionOf(core.m_matWorld), {10 + r[0] * 6 - 3, 22, 3 + r[1] * 6 - 3});
  expectV(core.m_vAngVelocity, {r[2] * 2 - 1, r[3] * 2 - 1, r[4] * 2 - 1});
  EXPECT_EQ(core.m_iCollisionType, 0x500);
  EXPECT_EQ(core.m_iCollisionMode, 10);
  EXPECT_TRUE(core.m_check.m_bGrid);
  EXPECT_EQ(core.m_fCollisionStartLength, 50.0f);
  EXPECT_FLOAT_EQ(core.m_fRestitution, 0.3f + r[5] * 0.2f);
  EXPECT_FLOAT_EQ(fruit->m_fAliveTime, 30 + r[6] * 3);
}

TEST_F(Boat, AnotherModeKeepsPropulsionAndRudder) {
  openBank();
  M at = placement();
  auto* boat = static_cast<TObjVehicleBoat*>(ov::_sIdManager::get(static_cast<u32>(new_ObjVehicleBoat(&at))));
  steps(60);  // afloat
  VrbObjModuleMass& stern = *boat->m_msd.m_pMass[3];
  ASSERT_TRUE(stern.m_bInWater || stern.m_bLand);

  // Zero throttle and brake: the stern's velocity and acceleration stay.
  stern.m_vVelocity = {1, 2, 3};
  const V accel = stern.m_vAccelWorld;
  boat->procGimmickPostUpdateTree();
  EXPECT_EQ(stern.m_vVelocity, (V{1, 2, 3}));
  EXPECT_EQ(stern.m_vAccelWorld, accel);

  // Mode 5: neither mode (the radii stay, the port is not read), but the
  // last throttle still pushes the stern forward.
  boat->m_iAiMode = 5;
  boat->m_fThrottle = 0.5f;
  const float radius = boat->m_msd.m_pMass[1]->m_fCollisionR;
  _sInterface::getPortInfo(1)->status = 0x1;
  step();
  EXPECT_EQ(boat->m_msd.m_pMass[1]->m_fCollisionR, radius);
  EXPECT_EQ(boat->m_fThrottle, 0.5f);
  stern.m_bInWater = true;
  const V before = stern.m_vAccelWorld;
  boat->procGimmickPostUpdateTree();
  expectV(stern.m_vAccelWorld - before, objbone::rotate(boat->m_core.m_matWorld, {0, 0, 50}), 1e-3f);
}

TEST_F(Boat, TheConnectObjectsSettingsEndItWithItsOwnerOrAStoryScene) {
  openBank();
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    TObjBase* owner = new_ObjMSD_Line(nullptr);  // an object that ends when asked
    owner->m_fAliveTime = TObjBase::kEndless;
    M at = objtest::at(5, 0, 5);
    auto* boat = new TObjVehicleBoat("ny_powerboat_game.efo", -1.0f, -1);
    boat->m_core.setAttach(&at, owner->m_iID);
    boat->preTranslate(at);
    boat->m_fAliveTime = TObjBase::kEndless;
    boat->m_iAiMode = 2;
    boat->m_msd.setPramCollisionMode(3);
    boat->m_bEndWithScene = true;
    const int id = boat->m_iID;
    steps(5);
    ASSERT_TRUE(alive(id));
    if (row == 0) owner->setTerminate(true);
    if (row == 1) sceneIdle(false);
    steps(5);
    EXPECT_FALSE(alive(id));
    if (row == 1) {
      sceneIdle(true);
      owner->setTerminate(true);
      step();
    }
  }
}

}  // namespace

}  // namespace floating_body_test
