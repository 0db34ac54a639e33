// The stage environment on sky and stage databases made with the scene
// builder, packed into an archive and found through the bank manager; and
// the frame-buffer stage copy that the game never creates.
#include <gtest/gtest.h>

// The bank manager's headers come before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"
// Then the rest.
#include <unistd.h>

#include <array>
#include <cmath>
#include <memory>

#include "base/files/VolumeXAF.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/presentation/FakeStage.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Coin.h"
#include "testkit/TempDir.h"

namespace stage_env_test {

namespace {

using banktest::Bytes;
using ov::scenePacket;
using ov::_sSerial::_sMatrix34;
using M = ov::_sSerial::_sMatrix34;

constexpr f32 kPi = 3.14159265358979f;

// A scene database whose shape headers carry the names; each shape header
// is one quad whose material has the fill type.
Bytes database(const std::string& name, const std::vector<std::string>& shapes, u8 fillType = 0) {
  ov::sdb::SceneBuilder b(name);
  int n = 0;
  for (const std::string& shape : shapes) {
    auto* material = b.addMaterial(shape + "_material" + std::to_string(n++), {.fillType = fillType});
    b.addShapeHeader(shape, {{b.addQuad(shape + "_quad"), material}});
  }
  return b.bytes();
}

// The sky and stage databases of the game's bank, by file.
std::map<std::string, Bytes> stageFiles() {
  std::map<std::string, Bytes> files;
  for (const char* sky : {"sky01", "sky02", "sky03", "sky04", "sky04b"}) {
    files[std::string("system/model/") + sky + ".efo"] = database(sky, {std::string(sky) + "_dome"}, 2);
  }
  files["system/stage/stage3.efo"] =
      database("stage3", {"st3_ground", "st3_parts04_far_a", "st3_parts04_far_b", "st3_tree"});
  files["system/stage/stage5.efo"] = database("stage5", {"st5_bank", "river01_a"});
  // Seven matching shapes: more than the five far models.
  std::vector<std::string> ocean{"st6_sea"};
  for (int i = 0; i < 7; ++i) ocean.push_back("ocean01_" + std::to_string(i));
  files["system/stage/stage6.efo"] = database("stage6", ocean);
  return files;
}

class StageEnv : public vrtest::PresentationTest {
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
    PresentationTest::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
    g_pVehicle = &vehicle;
    pGameLoop = &loop;
    g_pStageManager = nullptr;
    stageManager = std::make_unique<VRBStageManager>();
  }
  void TearDown() override {
    stage.reset();
    stageManager.reset();
    pGameLoop = nullptr;
    g_pVehicle = nullptr;
    g_pBankManager = nullptr;
    g_pCoin = nullptr;
    g_pFNScene = nullptr;
    stack.reset();
    banks.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    PresentationTest::TearDown();
  }

  // The bank with the files open as the system bank; a fresh stage
  // environment for the game loop's stage.
  void open(const std::map<std::string, Bytes>& files = stageFiles()) {
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = banks.get();
  }
  acpStage& start(int stageNo) {
    loop.m_iStage = stageNo;
    stage = std::make_unique<acpStage>();
    stage->init(stageNo);
    return *stage;
  }
  // A frame of the stage environment on a begun layer 8.
  void frame() {
    stack->drawn();
    if (stack->main.m_pLightManager != nullptr) {
      stack->frame();
    } else {
      g_pSceneManager->begin();
    }
    stage->exec();
  }
  // Layer 8's packets that draw the model.
  int queued(const ov::_sModel& model) const {
    int n = 0;
    for (u32 i = 0; i < stack->layer(8)->getPacketNumber(); ++i) {
      const scenePacket* p = stack->layer(8)->getPacket(i);
      n += p->kind == scenePacket::kShapeList && p->shape.model == &model;
    }
    return n;
  }
  // The name of the database the model's shape header came from.
  static std::string shapeName(ov::_sModel& model) {
    return model.getShapeHeader() != nullptr ? model.getShapeHeader()->name.c_str() : "";
  }
  // The model's states cast and receive (the scattering ground form).
  static bool castsAndReceives(ov::_sModel& model) {
    const ov::_sSerial::_sShapeHeader* header = model.getShapeHeader();
    if (header == nullptr || header->getShapeNumber() == 0) return false;
    const ov::_sSerial::_sState* state = header->getShape(0)->state;
    return state->pUserData == &SUD_SCSR && state->fpCallBack == &procCallBackSCSRLSG;
  }
  static void expectRows(const M& m, const std::vector<std::array<f32, 4>>& rows) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-5f) << r << "," << c;
  }
  void north(f32 a) { stack->main.m_pLightManager->m_fNorthAngle = a; }

  vrtest::TempDir dir{"stageenv"};
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<VRBStageManager> stageManager;
  std::unique_ptr<acpStage> stage;
  acpVehicle vehicle;
  usrGameLoop loop;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(StageEnv, EachStageLoadsItsSkyAndFarModelsAndSetsTheEffectShadowFlag) {
  open();
  struct Row {
    int stage;
    int skyType;
    const char* sky;
    int farModels;
    const char* far0;
    bool effectShadow;
  };
  const Row rows[] = {
      {1, 1, "sky01_dome", 0, "", true},
      {2, 2, "sky02_dome", 0, "", true},
      {3, 2, "sky02_dome", 2, "st3_parts04_far_a", false},
      {5, 2, "sky02_dome", 1, "river01_a", true},
      {6, 3, "sky03_dome", 5, "ocean01_0", true},
      {7, 4, "sky04_dome", 1, "sky04b_dome", true},
      {9, 1, "sky01_dome", 0, "", true},
      {12, 1, "sky01_dome", 0, "", true},  // outside the table
      {-1, 1, "sky01_dome", 0, "", true},
  };
  for (const Row& row : rows) {
    acpStage& s = start(row.stage);
    EXPECT_EQ(s.m_iSkyType, row.skyType) << row.stage;
    EXPECT_EQ(shapeName(s.skyModel()), row.sky) << row.stage;
    EXPECT_EQ(s.m_iFarModelNum, row.farModels) << row.stage;
    EXPECT_EQ(s.m_bFarModelActive, row.farModels > 0) << row.stage;
    EXPECT_EQ(s.m_bEffectShadow, row.effectShadow) << row.stage;
    if (row.farModels > 0) {
      EXPECT_EQ(shapeName(s.farModel(0)), row.far0) << row.stage;
    }
    // Every far model that loaded casts and receives.
    for (int i = 0; i < row.farModels; ++i) EXPECT_TRUE(castsAndReceives(s.farModel(i))) << row.stage << " " << i;
    EXPECT_EQ(s.skyModel().getShapeHeader()->getShape(0)->state->pUserData, nullptr) << row.stage;
  }
  // The consecutive shapes from the first match; past five, a message.
  acpStage& s3 = start(3);
  EXPECT_EQ(shapeName(s3.farModel(1)), "st3_parts04_far_b");
  acpStage& s6 = start(6);
  EXPECT_EQ(shapeName(s6.farModel(4)), "ocean01_4");
  EXPECT_TRUE(console.contains("stage6.efo holds 7 far shapes \"ocean01\"; the first 5 are used."));
}

TEST_F(StageEnv, TheSkySortsAfterTheOpaqueShapesAndBeforeTheTransparentOnes) {
  open();
  acpStage& s = start(1);
  ov::_sStandardModel& sky = s.skyModel();
  EXPECT_EQ(sky.getSortGroup(), acpStage::kSkySortGroup);
  ov::_sSerial::_sShapeHeader* header = sky.getShapeHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->getShape(0)->state->fillType, 1);
  EXPECT_EQ(header->fillTypeShapeNumber[0], 0);
  EXPECT_EQ(header->fillTypeShapeNumber[1], 1);
  EXPECT_EQ(header->fillTypeShapeNumber[2], 0);
  EXPECT_EQ(header->getShape(0)->state->fpCallBack, &procCallBackSkyDome);

  // Beside an opaque and a transparent model of group 0, near and far.
  ov::sdb::SceneBuilder b("beside");
  ov::_sStandardModel opaque, clear;
  M world = M::unit;
  opaque.initialize(b.addShapeHeader("opaque", {{b.addQuad("q0"), b.addMaterial("m0", {.fillType = 0})}}));
  clear.initialize(b.addShapeHeader("clear", {{b.addQuad("q2"), b.addMaterial("m2", {.fillType = 2})}}));
  opaque.getShapeHeader()->initialize();
  clear.getShapeHeader()->initialize();
  opaque.entryWorldMatrix(&world);
  clear.entryWorldMatrix(&world);
  frame();
  stack->layer(8)->addModel(&opaque);
  stack->layer(8)->addModel(&clear);
  u64 key[3] = {};
  for (u32 i = 0; i < stack->layer(8)->getPacketNumber(); ++i) {
    const scenePacket* p = stack->layer(8)->getPacket(i);
    if (p->kind != scenePacket::kShapeList) continue;
    const int k = p->shape.model == &opaque ? 0 : p->shape.model == &sky ? 1 : 2;
    key[k] = p->sortKey;
  }
  EXPECT_LT(key[0], key[1]);
  EXPECT_LT(key[1], key[2]);
  EXPECT_EQ(key[1] >> 44, (1ull << 16) | 0xFFFF);  // punch-through, group 0xFFFF

  // The sky-type 4 sky takes the far-sky callback; a null model is left alone.
  acpStage::setSky(&sky, 4);
  EXPECT_EQ(shapeName(sky), "sky04_dome");
  EXPECT_EQ(sky.getShapeHeader()->getShape(0)->state->fpCallBack, &procCallBackSkyDomeN);
  acpStage::setSky(nullptr, 4);
}

TEST_F(StageEnv, TheSkyFollowsTheVehicleTurnedToNorth) {
  open();
  start(1);
  north(kPi / 2);
  vehicle.m_vCoursePos = {10, 2, 30};
  frame();
  expectRows(*stage->skyModel().getWorldMatrix(), {{0, 0, 1, 10}, {0, 1, 0, 2}, {-1, 0, 0, 30}});
  EXPECT_EQ(queued(stage->skyModel()), 1);

  // Without a light manager the north angle is 0.
  acpLightManager* lights = stack->main.m_pLightManager;
  stack->main.m_pLightManager = nullptr;
  frame();
  stack->main.m_pLightManager = lights;
  expectRows(*stage->skyModel().getWorldMatrix(), {{1, 0, 0, 10}, {0, 1, 0, 2}, {0, 0, 1, 30}});
}

TEST_F(StageEnv, TheDisplayFlagsTheGameAndTheStoryScenesDecideWhatIsQueued) {
  open();
  gsysCoin coin;
  g_pCoin = &coin;
  vrbFNScene scenes;
  g_pFNScene = &scenes;
  struct Row {
    int stage, area;
    bool sky, far, inGame, sceneIdle;
    int skyQueued, farQueued;
  };
  const Row rows[] = {
      {6, 0, true, true, false, true, 1, 5},  {6, 0, false, false, false, true, 0, 0},
      {6, 0, true, true, false, false, 0, 0},  // a story scene plays
      {3, 0, true, true, false, true, 0, 2},   // attract mode on stage 3
      {3, 0, true, true, true, true, 1, 2},   {2, 17, true, false, false, true, 0, 0},
      {2, 17, true, false, true, true, 1, 0}, {2, 16, true, false, false, true, 1, 0},
  };
  for (const Row& row : rows) {
    start(row.stage);
    loop.m_iArea = row.area;
    stageManager->setDisp(3, 2, row.far, row.sky);
    coin.flag = row.inGame;
    scenes.m_bIdle = row.sceneIdle;
    vehicle.m_vCoursePos = {5, 7, 9};
    const M before = *stage->skyModel().getWorldMatrix();
    frame();
    EXPECT_EQ(queued(stage->skyModel()), row.skyQueued) << row.stage << " " << row.area;
    int far = 0;
    for (int i = 0; i < acpStage::kFarModels; ++i) far += queued(stage->farModel(i));
    EXPECT_EQ(far, row.farQueued) << row.stage << " " << row.area;
    if (!row.sceneIdle) {
      // Nothing moved either.
      EXPECT_EQ(stage->skyModel().getWorldMatrix()->m[0][3], before.m[0][3]);
    }
  }
}

TEST_F(StageEnv, FarModelsFollowTheVehicleOrKeepTheMatrixOfTheirEvent) {
  open();
  stageManager->setDisp(3, 2, true, true);
  north(kPi / 2);
  vehicle.m_vCoursePos = {10, 2, 30};

  // Stage 6: the ocean follows at height 0.
  start(6);
  frame();
  for (int i = 0; i < 5; ++i)
    expectRows(*stage->farModel(i).getWorldMatrix(), {{0, 0, 1, 10}, {0, 1, 0, 0}, {-1, 0, 0, 30}});

  // Stage 5 with sky type 2: the river keeps the event's matrix, unturned.
  start(5);
  const M placed{{{1, 0, 0, 4}, {0, 1, 0, 5}, {0, 0, 1, 6}}};
  stage->setFarModelMat(placed);
  for (int i = 0; i < 3; ++i) frame();
  expectRows(*stage->farModel(0).getWorldMatrix(), {{1, 0, 0, 4}, {0, 1, 0, 5}, {0, 0, 1, 6}});
  EXPECT_EQ(queued(stage->farModel(0)), 1);

  // After a change to sky type 4 the far sky replaces it, turned by north
  // through setFarModelMat, and follows the vehicle.
  stage->changeSky(4);
  EXPECT_EQ(stage->m_iSkyType, 4);
  EXPECT_EQ(stage->m_iFarModelNum, 1);
  EXPECT_TRUE(stage->m_bFarModelActive);
  EXPECT_EQ(shapeName(stage->farModel(0)), "sky04b_dome");
  EXPECT_EQ(shapeName(stage->skyModel()), "sky04_dome");
  EXPECT_TRUE(castsAndReceives(stage->farModel(0)));
  stage->setFarModelMat(placed);
  expectRows(*stage->farModel(0).getWorldMatrix(), {{0, 0, 1, 6}, {0, 1, 0, 5}, {-1, 0, 0, -4}});
  // Without a light manager it is not turned.
  acpLightManager* lights = stack->main.m_pLightManager;
  stack->main.m_pLightManager = nullptr;
  stage->setFarModelMat(placed);
  stack->main.m_pLightManager = lights;
  expectRows(*stage->farModel(0).getWorldMatrix(), {{1, 0, 0, 4}, {0, 1, 0, 5}, {0, 0, 1, 6}});
  frame();
  expectRows(*stage->farModel(0).getWorldMatrix(), {{0, 0, 1, 10}, {0, 1, 0, 2}, {-1, 0, 0, 30}});

  // terminate stops the far models.
  stage->terminate();
  frame();
  EXPECT_EQ(queued(stage->farModel(0)), 0);
}

TEST_F(StageEnv, AMissingDatabaseLeavesTheModelsEmptyAndUnqueued) {
  std::map<std::string, Bytes> files = stageFiles();
  files.erase("system/model/sky04b.efo");
  files.erase("system/model/sky01.efo");
  open(files);
  stageManager->setDisp(3, 2, true, true);
  // Stage 7 without its far sky: nothing to move or queue.
  start(7);
  EXPECT_FALSE(stage->m_bFarModelActive);
  EXPECT_EQ(stage->m_iFarModelNum, 1);
  frame();
  EXPECT_EQ(queued(stage->farModel(0)), 0);
  EXPECT_EQ(queued(stage->skyModel()), 1);
  // Stage 1 without its sky: an empty model, never queued.
  start(1);
  EXPECT_EQ(stage->skyModel().getShapeHeader(), nullptr);
  frame();
  EXPECT_EQ(queued(stage->skyModel()), 0);
  // A failed far sky after loaded river models leaves none active.
  start(5);
  stage->changeSky(4);
  EXPECT_FALSE(stage->m_bFarModelActive);
  frame();
  EXPECT_EQ(queued(stage->farModel(0)), 0);
  // Without a bank manager nothing loads, and nothing breaks.
  g_pBankManager = nullptr;
  start(3);
  EXPECT_EQ(stage->m_iFarModelNum, 0);
  frame();
}

// Stage 5 played once; then its sky and river are unloaded, which leaves
// the stage's models and a scene's sky on shapes that are gone, and the
// bank's archive is cut before the skies: no sky loads again, and none of
// the old models is dressed, moved or queued (read, they would be freed
// memory).
TEST_F(StageEnv, ASkyThatNoLongerLoadsLeavesItsModelUnused) {
  open();
  stageManager->setDisp(3, 2, true, true);
  start(5);
  frame();
  ASSERT_EQ(queued(stage->skyModel()), 1);
  ASSERT_EQ(queued(stage->farModel(0)), 1);
  ov::_sStandardModel sceneSky;
  EXPECT_TRUE(acpStage::setSky(&sceneSky, 2));

  banks->del("sky02.efo");
  banks->del("stage5.efo");
  const auto* sky01 = banks->getVolume(vrbBankManager::BANK_SYSTEM)->searchRecordByPath("system/model/sky01.efo");
  ASSERT_NE(sky01, nullptr);
  ASSERT_EQ(truncate(dir.file("system.xaf").c_str(), sky01->startSector * vrbBankManager::kArchiveSectorSize + 10), 0);
  console.clear();
  EXPECT_FALSE(acpStage::setSky(&sceneSky, 2));
  EXPECT_TRUE(console.contains("changed since it was opened, cannot read [ system:system/model/sky02.efo ]"));
  for (int type : {4, 2}) {
    stage->changeSky(type);
    EXPECT_FALSE(stage->m_bSkyLoaded) << type;
    EXPECT_FALSE(stage->m_bFarModelActive) << type;
    frame();
    EXPECT_EQ(queued(stage->skyModel()), 0) << type;
    EXPECT_EQ(queued(stage->farModel(0)), 0) << type;
  }
}

TEST_F(StageEnv, TheStageManagerCountsShapesByWordAndStoresItsDisplayFlags) {
  open();
  ov::_sSerial::_sSceneDatabase* db = banks->getSceneDatabase("stage6.efo", 0);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(getShapeNum(db, "ocean01"), 7);
  EXPECT_EQ(getShapeNo(db, "ocean01"), 1);
  EXPECT_EQ(getShapeNum(db, "nothing"), 0);
  EXPECT_EQ(getShapeNum(nullptr, "ocean01"), 0);

  EXPECT_FALSE(stageManager->m_bFarDisp);
  EXPECT_TRUE(stageManager->m_bSkyDisp);
  struct Row {
    int front, back;
    bool disp[VRBStageManager::kAreaSlots];
  };
  for (const Row& row : {Row{3, 2, {1, 1, 1, 0, 0, 0, 1, 1}}, Row{0, 0, {}}, Row{4, 4, {1, 1, 1, 1, 1, 1, 1, 1}},
                         Row{1, 3, {1, 0, 0, 0, 0, 1, 1, 1}}}) {
    stageManager->setDisp(row.front, row.back, true, false);
    for (int i = 0; i < VRBStageManager::kAreaSlots; ++i) EXPECT_EQ(stageManager->m_bDisp[i], row.disp[i]) << i;
    EXPECT_TRUE(stageManager->m_bFarDisp);
    EXPECT_FALSE(stageManager->m_bSkyDisp);
  }
}

// The stage copy: the game never makes one.
TEST_F(StageEnv, TheStageCopyIsNeverCreatedAndItsHooksDoNothing) {
  new_FakeStage();
  EXPECT_EQ(g_pFakeStage, nullptr);
  FakeStageExecCallBack();
  EXPECT_FALSE(FakeStageIsRequestCopyFrameBuffer());
  delete_FakeStage();
  EXPECT_EQ(g_pFakeStage, nullptr);
  EXPECT_EQ(TFakeStage::s_iTexLeft, 0);
  EXPECT_EQ(TFakeStage::s_iTexTop, 0);
  EXPECT_EQ(TFakeStage::s_iTexWidth, 512);
  EXPECT_EQ(TFakeStage::s_iTexHeight, 256);
}

// What an instance would do, were one made: the copy request counts down
// over two end-of-draw steps, calc raises it once or by period and builds
// the quad around the unprojected centre, and dumps take the first free
// name.
TEST_F(StageEnv, AStageCopyMadeByHandCountsItsRequestDownAndBuildsItsQuad) {
  ov::_sIdManager::initialize();
  _acpTaskManager tasks;
  tasks.initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  TFakeStage* copy = new TFakeStage;
  copy->init();
  EXPECT_NE(copy->m_pTexture, nullptr);
  EXPECT_EQ(copy->m_pFrameBuffer, nullptr);  // no render targets here
  EXPECT_EQ(copy->m_vCenter.x, 400.0f);
  EXPECT_EQ(copy->m_vCenter.y, 300.0f);
  EXPECT_EQ(copy->m_fDepth, 600.0f);
  g_pFakeStage = copy;

  copy->setRequestCopyFrameBuffer(true);
  EXPECT_TRUE(FakeStageIsRequestCopyFrameBuffer());
  FakeStageExecCallBack();
  EXPECT_TRUE(FakeStageIsRequestCopyFrameBuffer());
  FakeStageExecCallBack();
  EXPECT_FALSE(FakeStageIsRequestCopyFrameBuffer());

  copy->m_bCopyOnce = true;
  copy->calc();
  EXPECT_TRUE(copy->isRequestCopyFrameBuffer());
  EXPECT_FALSE(copy->m_bCopyOnce);
  copy->setRequestCopyFrameBuffer(false);
  copy->m_iCopyPeriod = 4;
  for (u32 frame : {8u, 9u}) {
    ov::_sSystem::ulCount = frame;
    copy->calc();
    EXPECT_EQ(copy->isRequestCopyFrameBuffer(), frame == 8) << frame;
    copy->setRequestCopyFrameBuffer(false);
  }
  ov::_sSystem::ulCount = 0;

  // The quad: 512 x 256 pixels of the ride camera's axes around the centre.
  stack->cameras().select(acpCameraManager::CAMERA_GAME, true, true);
  stack->frame();
  copy->buildQuad(acpCameraManager::CAMERA_GAME);
  ov::_sSerial::_sVector3d right, up;
  getScreenAxisByZ(&right, &up, 600.0f, acpCameraManager::CAMERA_GAME);
  const ov::_sSerial::_sVector3d width = copy->m_vertex[2].position - copy->m_vertex[0].position;
  const ov::_sSerial::_sVector3d height = copy->m_vertex[0].position - copy->m_vertex[1].position;
  EXPECT_NEAR(width.x, 512 * right.x, 1e-3f);
  EXPECT_NEAR(height.y, 256 * up.y, 1e-3f);
  EXPECT_EQ(copy->m_vertex[1].uv.y, 1.0f);
  EXPECT_EQ(copy->m_vertex[2].uv.x, 1.0f);

  // Dump names: the first free number.
  vrtest::TempDir dumps("fake_stage_dumps");
  banktest::WorkingDirectory in(dumps.path());
  EXPECT_EQ(TFakeStage::dumpName("texture"), "texture000.dds");
  dumps.write("texture000.dds", Bytes{1});
  EXPECT_EQ(TFakeStage::dumpName("texture"), "texture001.dds");

  copy->terminate();  // the task ends; its destructor lets go of the texture
  EXPECT_EQ(g_pFakeStage, nullptr);
}

TEST_F(StageEnv, OnePixelAtADistanceIsTheCamerasRightAndUpAxesScaled) {
  // The ride camera turned a quarter about y, 60 degrees high, aspect 2.
  acpCamera& camera = *stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
  camera.m_fFovY = kPi / 3;
  camera.m_fAspect = 2.0f;
  camera.m_mtxViewInv = {{{0, 0, 1, 5}, {0, 1, 0, 6}, {-1, 0, 0, 7}}};
  ov::_sSceneManager* main = stack->layer(8);
  main->viewport.width = 800;
  main->viewport.height = 600;
  ov::_sSerial::_sVector3d x, y;
  getScreenAxisByZ(&x, &y, 100.0f, acpCameraManager::CAMERA_GAME);
  const f32 spread = 100.0f * std::tan(kPi / 6);
  EXPECT_NEAR(x.x, 0, 1e-6f);
  EXPECT_NEAR(x.z, -spread * 2.0f / 400.0f, 1e-5f);
  EXPECT_NEAR(y.y, spread / 300.0f, 1e-6f);
  EXPECT_NEAR(y.x, 0, 1e-6f);
  // No camera in the slot: zero.
  getScreenAxisByZ(&x, &y, 100.0f, 9);
  EXPECT_EQ(x.z, 0);
  EXPECT_EQ(y.y, 0);
}

}  // namespace

}  // namespace stage_env_test
