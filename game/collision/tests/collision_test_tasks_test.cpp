// The collision test tasks in a game task system with the collision
// managers and a bank manager whose archive holds the ball's model: a
// ball's bounces, rests, fall, life and hit lines, the spawner's throws,
// the test stage ground loaded from a generated file pack, and the checker.
#include <gtest/gtest.h>

// First: the bank manager keeps the window system's macros after the
// engine's headers.
#include "game/shell/tests/BankFixtures.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionTestTasks.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tools/CollisionWriter.h"
#include "testkit/CaptureOutput.h"
#include "platform/arcade/input/Interface.h"

namespace collision_test_tasks_test {

namespace {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;
namespace tools = vrbColliTools;

class CollisionTestTasks : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    ov::_sIdManager::initialize();
    m_base = new _acpTaskManager;
    m_base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    nlSetDoubleSide(0);
    nlCollisionSearchInit(nullptr);
    new_CollisionManager();
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(
        vrbBankManager::BANK_SYSTEM,
        banktest::pack(dir, "system.xaf", {{"system/model/ny_horsefly.efo", banktest::sceneBytes("ny_horsefly")}})
            .c_str()));
    g_pBankManager = banks.get();
    _sInterface::initialize();
  }
  void TearDown() override {
    delete_BallControl();
    m_ground.reset();
    delete_CollisionManager();
    delete m_base;  // the balls and the other tasks go with it
    g_pBankManager = nullptr;
    g_pCollisionChecker = nullptr;
    _sInterface::initialize();
    BankSuite::TearDown();
  }

  // A ground of one division: a floor facing up at y -2 over x, z -50..50,
  // and a wall facing -x at x 20 whose group's type word is `wallType`.
  void ground(s32 wallType) {
    tools::DivisionBuilder b(-50, -50, 100, 100, 1, 1);
    b.plane(tools::kColourGround, -2, -50, -50, 50, 50).wall(tools::kColourWall, 20, -50, 20, 50, -2, 50);
    VRBPal::CollisionDivObject* d = b.build();
    // The wall's group (the second) takes the word as converted.
    s32* block = &d->m_DataTbl[0]->m_Data[0];
    s32* group = block + 7;
    group += 8 + (group[0] & 0x3FFFFFFF) * 14;
    group[7] = wallType;
    group[0] |= static_cast<s32>(vrbColli::kMaskedBit);
    m_ground = std::make_unique<VRBCollisionLandModule>(d, "ground");
    d->unlink();
  }
  TCBall* ball(V3 at, V3 velocity, int life = 200) {
    TCBall* b = new_Ball(at, velocity, life);
    EXPECT_NE(b, nullptr);
    return b;
  }
  // The game tasks in group 0.
  int tasks() const { return m_base->getCount(0); }

  _acpTaskManager* m_base = nullptr;
  std::unique_ptr<VRBCollisionLandModule> m_ground;
};

TEST_F(CollisionTestTasks, ABallBouncesRestsFallsAndEnds) {
  ground(vrbColli::MAT_GRASS | vrbColli::KIND_WALL);
  new_BallControl();
  g_pBallControl->setKeepOnHit(true);
  struct Row {
    const char* name;
    V3 at, velocity;
    bool gravity, keepOnHit;
    V3 position, newVelocity;
    bool ends;
  };
  const f32 g = TCBall::kGravity;
  const Row rows[] = {
      {"bounces off the floor 2 below", {0, 0, 0}, {0, -4, 0}, false, true, {0, 2, 0}, {0, 4, 0}, false},
      {"rests on the floor and moves by its velocity", {0, -2, 0}, {1, -3, 0}, false, false, {1, -5, 0}, {1, -3, 0},
       true},
      {"falls when thrown level", {0, 10, 0}, {1, 0, 0}, true, true, {1, 10 - g, 0}, {1, -g, 0}, false},
      // The whole reflected velocity is added to the last hit point.
      {"bounces off the wall", {17, 10, 0}, {6, 0, 0}, false, true, {14, 10, 0}, {-6, 0, 0}, false},
      {"ends at its first hit", {17, 10, 0}, {6, 0, 0}, false, false, {17, 10, 0}, {-6, 0, 0}, true},
  };
  for (const Row& row : rows) {
    g_pBallControl->setGravity(row.gravity);
    g_pBallControl->setKeepOnHit(row.keepOnHit);
    TCBall* b = ball(row.at, row.velocity);
    ASSERT_NE(b, nullptr);
    const int before = tasks();
    m_base->execute();
    EXPECT_EQ(tasks(), row.ends ? before - 1 : before) << row.name;
    if (!row.ends) {
      EXPECT_NEAR(b->m_vecPos.x, row.position.x, 1e-5) << row.name;
      EXPECT_NEAR(b->m_vecPos.y, row.position.y, 1e-5) << row.name;
      EXPECT_NEAR(b->m_vecVel.x, row.newVelocity.x, 1e-5) << row.name;
      EXPECT_NEAR(b->m_vecVel.y, row.newVelocity.y, 1e-5) << row.name;
      b->terminate();
    }
  }
}

TEST_F(CollisionTestTasks, ABallPrintsWhatItHits) {
  ground(vrbColli::MAT_GRASS | vrbColli::KIND_WALL);
  new_BallControl();
  g_pBallControl->setPrintHit(true);
  ball({17, 10, 0}, {6, 0, 0});
  m_base->execute();
  EXPECT_EQ(count("coli[GRASS][WALL]"), 1);
}

TEST_F(CollisionTestTasks, ABallLivesItsLifeAndEveryStepIsBounded) {
  // Two walls 1 apart facing each other, the ball between them at 100 a
  // step: its step ends after the most reflections allowed.
  tools::DivisionBuilder b(-50, -50, 100, 100, 1, 1);
  b.wall(tools::kColourWall, 1, -50, 1, 50, -50, 50).wall(tools::kColourWall, 0, 50, 0, -50, -50, 50);
  VRBPal::CollisionDivObject* d = b.build();
  m_ground = std::make_unique<VRBCollisionLandModule>(d, "pair");
  d->unlink();
  new_BallControl();
  TCBall* pinned = ball({0.5f, 0, 0}, {100, 0, 0}, 200);
  for (int step = 1; step <= 201; ++step) m_base->execute();
  EXPECT_EQ(tasks(), 4);  // both managers, the spawner and the ball
  EXPECT_EQ(pinned->ulFrameCount, 201u);
  m_base->execute();  // the 202nd step ends it
  EXPECT_EQ(tasks(), 3);
}

TEST_F(CollisionTestTasks, TheSpawnerThrowsEveryFourthFrameWhileHeld) {
  ov::_sSystem::ulWindowSizeX = 640;
  ov::_sSystem::ulWindowSizeY = 480;
  ov::_sSceneManager scene;
  scene.initialize(1);
  scene.createPacketList(16);
  ov::_sCamera camera;
  camera.vPosition = {0, 10, 30};
  camera.setLookAt();
  camera.setPerspective(1.0f, 640.0f / 480.0f, 1, 1000);
  scene.attachCamera(&camera);
  scene.beginPacketList();

  new_BallControl();
  TBallControl* control = g_pBallControl;
  _sInterface::mousePosX = 320;
  _sInterface::mousePosY = 240;
  auto frame = [&](bool held) {
    _sInterface::getPortInfo(1)->status = held ? TBallControl::kThrowSwitch : 0;
    m_base->execute();
  };
  frame(true);  // disabled: nothing counted
  EXPECT_EQ(control->getThrowCount(), 0);
  control->setEnable(true);
  std::vector<int> thrownOn;
  const int start = tasks();
  for (int f = 1; f <= 13; ++f) {
    const int before = tasks();
    frame(true);
    if (tasks() > before) thrownOn.push_back(f);
  }
  EXPECT_EQ(thrownOn, (std::vector<int>{4, 8, 12}));
  EXPECT_EQ(tasks(), start + 3);
  EXPECT_EQ(control->getThrowCount(), 1);
  frame(false);
  frame(false);
  EXPECT_EQ(control->getThrowCount(), 1);  // kept on release
  // A thrown ball flies from the eye at the spawner's speed.
  const auto* thrown = static_cast<TCBall*>(m_base->get(0, 0));
  const V3 v = thrown->m_vecVel;
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 4, 1e-4);

  // Deleting the spawner leaves the balls flying with every switch clear.
  EXPECT_EQ(delete_BallControl(), 1);
  EXPECT_EQ(g_pBallControl, nullptr);
  EXPECT_EQ(delete_BallControl(), 0);
  const int balls = tasks();
  m_base->execute();
  EXPECT_EQ(tasks(), balls);
  scene.terminate();
}

TEST_F(CollisionTestTasks, AMissingModelMakesNoBall) {
  banks.reset();
  banks = std::make_unique<vrbBankManager>();
  g_pBankManager = banks.get();
  EXPECT_EQ(new_Ball({0, 0, 0}, {1, 0, 0}, 10), nullptr);
  EXPECT_EQ(count("cannot find [ ny_horsefly.efo ]"), 1);
}

TEST_F(CollisionTestTasks, TheTestStageGroundComesFromItsPack) {
  // The pack as the data set would hold it: the grid under its path.
  tools::DivisionBuilder b(-100, -100, 50, 50, 4, 4);
  b.plane(tools::kColourGround, 0, -90, -90, 90, 90);
  VRBPal::CollisionDivObject* d = b.build();
  const std::string gridFile = dir.file("grid.pvo");
  ASSERT_TRUE(tools::saveObject(d, gridFile));
  d->unlink();
  std::vector<s32> words;
  {
    std::FILE* f = std::fopen(gridFile.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<u8> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
    words.resize((bytes.size() + 3) / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
  }
  VRBPal::FilePackObject* pack = tools::makePack({{"stage00/test/coldiv_test100.pvo", words}});
  dir.write("data/.keep", banktest::Bytes{});
  ASSERT_TRUE(tools::saveObject(pack, dir.file("data/bank_stage00.pvz")));
  pack->unlink();
  banktest::WorkingDirectory here(dir.file(""));

  const int before = tasks();
  vrtest::captureStdout([] { new_TestStageCollision(); });
  EXPECT_EQ(tasks(), before + 2);
  EXPECT_TRUE(banks->checkFilePack(2));
  EXPECT_EQ(count("cannot get coldivobj"), 0);
  EXPECT_EQ(vrbGetCollisionV(V3{10, 5, 10}, -1) & vrbColli::KIND_MASK, vrbColli::KIND_LAND);
  // The manager task, made first, is the later in the group; ending it
  // closes the bank it opened.
  auto* manager = dynamic_cast<TStageCollisionManager*>(m_base->get(0, 1));
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->m_bLoaded);
  manager->terminate();
  EXPECT_FALSE(banks->checkFilePack(2));
}

TEST_F(CollisionTestTasks, WithoutThePackNothingIsLinked) {
  banktest::WorkingDirectory here(dir.file(""));
  new_TestStageCollision();
  EXPECT_FALSE(banks->checkFilePack(2));
  EXPECT_EQ(count("cannot find [ stage00/test/coldiv_test100.pvo ]"), 1);
  EXPECT_EQ(count("cannot get coldivobj(stage00/test/coldiv_test100.pvo)"), 1);
  EXPECT_EQ(g_pCollisionManager->getLandLink(), nullptr);
}

// The game's way: a land module asks the bank manager for its division by
// name; the bank loads it from an open archive.
TEST_F(CollisionTestTasks, ALandModuleTakesItsDivisionFromTheBank) {
  tools::DivisionBuilder b(0, 0, 50, 50, 2, 2);
  b.plane(tools::kColourGround, 3, 1, 1, 99, 99);
  VRBPal::CollisionDivObject* d = b.build();
  const std::string file = dir.file("area.pvo");
  ASSERT_TRUE(tools::saveObject(d, file));
  d->unlink();
  banktest::Bytes bytes;
  {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  const std::string archive = banktest::pack(
      dir, "stage1.xaf",
      {{"stage1/collision/field/coldiv_area.pvo", bytes}, {"stage1/collision/field/box.pvo", banktest::objectBytes(dir, 3)}});
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, archive.c_str()));

  VRBCollisionLandModule land("stage1/collision/field/coldiv_area.pvo");
  EXPECT_TRUE(land.isLinked());
  EXPECT_EQ(land.m_iUseGridNum, 2);  // each of the quad's triangles in the cell of its centroid
  const M34 raised{{{1, 0, 0, 0}, {0, 1, 0, 10}, {0, 0, 1, 0}}};
  land.setMatrixPtr(&raised, 0);
  EXPECT_EQ(vrbGetCollisionV(V3{20, 20, 30}, -1) & vrbColli::KIND_MASK, vrbColli::KIND_LAND);
  EXPECT_NEAR(s_nlColliResult.pos.y, 13, 1e-5);
  EXPECT_EQ(land.loadFromFile("stage1/collision/field/coldiv_area.pvo"), 1);
  EXPECT_EQ(land.loadFromFile("stage1/collision/field/box.pvo"), 0);  // a collision object
  EXPECT_EQ(count("cannot get coldivobj(stage1/collision/field/box.pvo)"), 1);
  EXPECT_EQ(count("cannot get coldivobj(stage1/collision/field/coldiv_area.pvo)"), 0);
}

TEST_F(CollisionTestTasks, OneCheckerAtATime) {
  new_CollisionChecker(nullptr);
  TCollisionChecker* first = g_pCollisionChecker;
  ASSERT_NE(first, nullptr);
  new_CollisionChecker(nullptr);
  EXPECT_EQ(g_pCollisionChecker, first);
  m_base->execute();
  first->terminate();
  EXPECT_EQ(g_pCollisionChecker, nullptr);
}

}  // namespace

}  // namespace collision_test_tasks_test
