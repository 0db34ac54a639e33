// The story scene's add-on models on a writer-made stage-6 scene layout:
// the stage set built once at the anchor, the plants at the marked bones,
// the decorations of scene 62 and how they come and go with their objects,
// the hair following the stream's catch-up steps, and the drawing.
#include "game/layout/tests/AddOnFixture.h"

#include <algorithm>
#include <cmath>

#include "game/object/ObjChain.h"
#include "game/object/ObjOrnament.h"
#include "game/object/ObjTensionalMass.h"
#include "game/player/Vehicle.h"
#include "game/presentation/Shader.h"

namespace scene_addons_test {

namespace {

using addontest::SceneAddOns;
using ov::_sSerial::_sMatrix34;

constexpr int kButterflyScene = 62;

void expectTranslation(const _sMatrix34& m, const ov::_sSerial::_sVector3d& v, const char* what) {
  EXPECT_FLOAT_EQ(m.m[0][3], v.x) << what;
  EXPECT_FLOAT_EQ(m.m[1][3], v.y) << what;
  EXPECT_FLOAT_EQ(m.m[2][3], v.z) << what;
}

TEST_F(SceneAddOns, OncePerSceneTheAnchorPlacesTheStageSetAndItsPlants) {
  scene().start(kButterflyScene, 1);
  frame();
  ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  ASSERT_EQ(scene().m_iStageSetCount, 1) << "scene 62 has the one entry \"ocean01\"";
  expectTranslation(scene().m_mtxSet[0], addontest::kAnchorAt, "set matrix");
  expectTranslation(scene().m_mtxPlant[0], addontest::kAnchorAt, "plant matrix");
  // Plants only at "<entry>__ssp__<rest>" bones of the enemy-control model.
  std::vector<std::string> arranged;
  for (const SStandInCall& c : g_standInLog.calls()) {
    if (c.text.starts_with("gHarrok")) arranged.push_back(c.text);
  }
  const std::vector<std::string> expected = {"gHarrokCreateArrangeObject(ocean01__ssp__a, 5, 0, 7)",
                                             "gHarrokCreateArrangeObject(ocean01__ssp__e, 5, 0, 7)",
                                             "gHarrokCreateArrangeObjectDone()"};
  EXPECT_EQ(arranged, expected);
  // The stage set: both "ocean01" skeletons at the anchor, then the sky.
  ASSERT_EQ(scene().m_iModelSetCount, 2);
  const vrbFNSceneModels& models = *scene().m_pModels;
  ASSERT_EQ(models.set[0].count, 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(models.set[0].tree[j].mtxBase, scene().m_mtxSet[0]);
    EXPECT_NE(models.set[0].tree[j].getRoot(), nullptr);
  }
  EXPECT_EQ(models.set[1].count, 1);
  // Stage 6 keeps its sky at the origin.
  EXPECT_EQ(models.set[1].matrix[0], _sMatrix34::unit);

  g_standInLog.clear();
  frame();
  EXPECT_EQ(g_standInLog.count("gHarrokCreateArrangeObject"), 0) << "built once per scene";
  EXPECT_EQ(g_standInLog.count("gHarrokCreateArrangeObjectDone"), 0);
  scene().del();
  EXPECT_EQ(g_standInLog.count("gHarrokDeleteArrangeObject"), 1);
  EXPECT_EQ(scene().m_iModelSetCount, 0);
}

TEST_F(SceneAddOns, AwayFromStageSixTheSkyFollowsTheCamera) {
  VRBStageManager::setStageDataTbl(5, areas);
  loop.m_iStage = 5;
  stack->layer(VRBSceneManager::kLayerMain)->getAttachedCamera()->vPosition = {1, 2, 3};
  scene().start(kButterflyScene, 1);
  frame();
  VRBStageManager::setStageDataTbl(5, nullptr);
  ASSERT_EQ(scene().m_iModelSetCount, 2);
  expectTranslation(scene().m_pModels->set[1].matrix[0], {1, 2, 3}, "sky");
  // Sky kinds by stage.
  const int kinds[][2] = {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 2}, {6, 1}, {7, 4}, {0, 1}, {9, 1}};
  for (const auto& k : kinds) EXPECT_EQ(fnscene::skyKind(k[0]), k[1]) << "stage " << k[0];
}

TEST_F(SceneAddOns, PutmodelQueuesTheStageSetOnlyWhileItsScenePlays) {
  ov::_sSceneManager* main = stack->layer(VRBSceneManager::kLayerMain);
  auto queued = [&] {
    const u32 before = main->getQueuedPacketNumber();
    scene().putmodel();
    return main->getQueuedPacketNumber() - before;
  };
  EXPECT_EQ(queued(), 0u) << "idle";
  scene().start(kButterflyScene, 1);
  frame();
  EXPECT_GE(queued(), 2u) << "the two stage-set trees";
  scene().m_iKind = 4;
  EXPECT_EQ(queued(), 0u) << "an affinity layout";
  scene().m_iKind = 6;
  scene().del();
  EXPECT_EQ(queued(), 0u) << "after the scene";
}

// The sky model outlives the scenes: bound by an earlier game to a database
// unloaded since, it must be neither dressed nor queued when the next scene
// finds no sky (read, it would be freed memory).
TEST_F(SceneAddOns, ASkyLeftOnAnUnloadedDatabaseIsNotUsedWhenTheNextSceneFindsNone) {
  vrbFNSceneModels& models = *scene().m_pModels;
  ASSERT_EQ(g_pBankManager->initModel(&models.set[1].model[0], "si_pessa.efo", 0), 1);
  g_pBankManager->del("si_pessa.efo");
  ASSERT_EQ(g_pBankManager->getSceneDatabase("si_pessa.efo", 2), nullptr);
  scene().start(kButterflyScene, 1);
  frame();
  ASSERT_EQ(scene().m_iModelSetCount, 2);
  EXPECT_EQ(models.set[1].count, 1);
  EXPECT_FALSE(models.skyLoaded);
  ov::_sSceneManager* main = stack->layer(VRBSceneManager::kLayerMain);
  const u32 before = main->getQueuedPacketNumber();
  scene().putmodel();
  const u32 put = main->getQueuedPacketNumber() - before;
  // The stage set's trees alone give as many.
  for (int j = 0; j < models.set[0].count; ++j) {
    models.set[0].tree[j].addScene(static_cast<ov::_sSceneManager*>(nullptr));
  }
  EXPECT_EQ(main->getQueuedPacketNumber() - before - put, put);
}

// Scene 62: the butterfly's antennae (parts 22, 23), the second character's
// hair with its tension mass (7) and parts 10 and 11, the first character's
// part 2 on object (2, 0).
TEST_F(SceneAddOns, SceneSixtyTwoDressesItsCharactersAndTheButterfly) {
  scene().start(kButterflyScene, 1);
  frame();
  struct Row {
    int part, entry;
  };
  const Row rows[] = {{22, 1}, {23, 2}, {7, 3}, {10, 5}, {11, 6}, {2, 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.part);
    EXPECT_EQ(scene().m_part[r.part].iTask, r.entry);
    EXPECT_TRUE(alive(scene().m_iTask[r.entry]));
    EXPECT_NE(scene().m_part[r.part].pObject, nullptr);
  }
  EXPECT_TRUE(alive(scene().m_iTask[4])) << "the hair's tension mass";
  EXPECT_EQ(scene().m_iTaskCount, 8);
  EXPECT_EQ(TObjChain::s_iCount, 3);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 4);
  EXPECT_EQ(g_standInLog.count("new_ObjOrnament_RikEarrings"), 0) << "no earrings in scene 62";
  // The antennae's offsets: R_y(+-20 deg) T(3.5, 0, 0) R_z(30 deg).
  const float c20 = std::cos(20.0f * 3.14159265f / 180.0f), s20 = std::sin(20.0f * 3.14159265f / 180.0f);
  for (const int part : {22, 23}) {
    SCOPED_TRACE(part);
    auto* chain = static_cast<TObjChain*>(
        static_cast<TObjBase*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(scene().m_iTask[part - 21]))));
    const _sMatrix34& m = chain->m_body.m_matAttachOffset;
    expectTranslation(m, {3.5f * c20, 0.0f, (part == 22 ? -3.5f : 3.5f) * s20}, "offset");
    EXPECT_NEAR(m.m[1][0], 0.5f, 1e-6f);
    EXPECT_NEAR(m.m[1][1], std::sqrt(3.0f) / 2.0f, 1e-6f);
  }
  // Nothing more while they stay.
  frame();
  EXPECT_EQ(scene().m_iTaskCount, 8);

  // The objects leave the layout: their decorations go in that frame.
  const s32 hair = scene().m_iTask[3];
  trunk()->FinishBranch(2);
  int frames = 0;
  while (trunk()->searchQvObject3D(2, 1) != nullptr && frames < 5) {
    frame();
    ++frames;
  }
  ASSERT_EQ(trunk()->searchQvObject3D(2, 1), nullptr);
  frame();
  for (const Row& r : rows) EXPECT_EQ(scene().m_part[r.part].iTask, 0) << r.part;
  for (int e = 1; e < 8; ++e) EXPECT_FALSE(alive(scene().m_iTask[e])) << e;
  EXPECT_EQ(TObjChain::s_iCount, 0);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);

  // Back again: new decorations on new entries.
  trunk()->StartBranch(2, 1);
  frame();
  EXPECT_EQ(scene().m_part[7].iTask, 10);
  EXPECT_NE(scene().m_iTask[10], hair);
  EXPECT_TRUE(alive(scene().m_iTask[10]));
  EXPECT_EQ(scene().m_iTaskCount, 15);

  // Every scene end removes them all.
  scene().del();
  for (int e = 1; e < 15; ++e) EXPECT_FALSE(alive(scene().m_iTask[e])) << e;
  EXPECT_EQ(TObjChain::s_iCount, 0);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);
}

// Scene 21: the hair alone, so its removal ends the hair and nothing after
// its entry.
TEST_F(SceneAddOns, InSceneTwentyOneTheHairHasNoTensionMass) {
  scene().start(21, 1);
  frame();
  ASSERT_EQ(scene().m_part[7].iTask, 1);
  EXPECT_EQ(scene().m_iTaskCount, 2);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);
  // A task on the next entry stays when the hair goes.
  auto* witness = new TObjOrnament();
  scene().m_iTask[2] = witness->m_iID;
  scene().m_iTaskCount = 3;
  trunk()->FinishBranch(2);
  for (int i = 0; i < 5 && scene().m_part[7].iTask != 0; ++i) frame();
  EXPECT_EQ(scene().m_part[7].iTask, 0);
  EXPECT_FALSE(alive(scene().m_iTask[1]));
  EXPECT_TRUE(alive(scene().m_iTask[2]));
}

// A probe in the layout task system that records the hair's head at each
// calc pass.
class THeadProbe : public _acpTask<THeadProbe> {
 public:
  explicit THeadProbe(const _sMatrix34* head) : m_pHead(head) {
    attachProc(_acpTaskManager::LEVEL_CALC, &THeadProbe::calc);
  }
  void calc() { seen.push_back({m_pHead->m[0][3], m_pHead->m[1][3], m_pHead->m[2][3]}); }
  const _sMatrix34* m_pHead;
  std::vector<ov::_sSerial::_sVector3d> seen;
};

TEST_F(SceneAddOns, TheHairsHeadTakesTheCatchUpStepsInAStraightLine) {
  scene().start(kButterflyScene, 1);
  frame();
  auto* node = dynamic_cast<ov::_sSceneNode*>(scene().m_part[7].pNode);
  ASSERT_NE(node, nullptr);
  _acpTaskManager layoutTasks;
  layoutTasks.initialize(1);
  stack->main.m_pTaskManagerFenwirth = &layoutTasks;
  _acpTaskManager::setCurrentSystem(1);
  auto* probe = new THeadProbe(&node->mtxW);
  _acpTaskManager::setCurrentSystem(0);

  scene().m_fPartPosOld[7][0] = scene().m_fPartPosOld[7][1] = scene().m_fPartPosOld[7][2] = 0.0f;
  node->mtxW.m[0][3] = 4;
  node->mtxW.m[1][3] = 8;
  node->mtxW.m[2][3] = 12;
  scene().m_iCatchUp = 3;
  scene().postexec();
  ASSERT_EQ(probe->seen.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(probe->seen[k - 1].x, 1.0f * k);
    EXPECT_FLOAT_EQ(probe->seen[k - 1].y, 2.0f * k);
    EXPECT_FLOAT_EQ(probe->seen[k - 1].z, 3.0f * k);
  }
  expectTranslation(node->mtxW, {4, 8, 12}, "restored");
  EXPECT_FLOAT_EQ(scene().m_fPartPosOld[7][2], 12.0f);
  stack->main.m_pTaskManagerFenwirth = nullptr;
}


// The water-wave preset the shader holds now, -1 for none of the table's.
int wavePresetNow() {
  for (int p = 0; p < 13; ++p) {
    const f32* w = getWaterWavePreset(p);
    if (w != nullptr && std::equal(w, w + 4, g_pShader->m_fWaterWaveSpeed) &&
        std::equal(w + 4, w + 8, g_pShader->m_fWaterPixelData1) && w[8] == g_pShader->m_fWaterVertexData1W &&
        std::equal(w + 9, w + 13, g_pShader->m_fWaterPixelData0) && w[13] == g_pShader->m_fWaterVertexData1X) {
      return p;
    }
  }
  return -1;
}

void clearWave() {
  for (f32& v : g_pShader->m_fWaterWaveSpeed) v = -1.0f;
}

TEST_F(SceneAddOns, TheScenesSetTheirWaterWavePresets) {
  const int rows[][2] = {{3, 6},   {23, 1},  {24, 1},   {39, 5},  {40, 5}, {42, 12}, {43, 12}, {47, 7},
                         {56, 10}, {58, 11}, {59, 10},  {89, 0},  {100, 0}, {62, -1}, {4, -1},  {88, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0]);
    clearWave();
    // No scene slot: only the presets are set.
    scene().m_iSceneNo = r[0];
    scene().setAddParts_DummyStage();
    EXPECT_EQ(wavePresetNow(), r[1]);
  }
  scene().m_iSceneNo = -1;
}

// Scene 36's entries are "parts03a" and "parts03b": on stage 2 the second
// sets preset 3; on another stage the entries set nothing.
TEST_F(SceneAddOns, OnStageTwoTheEntriesParts01aAndParts03bSetTheirPresets) {
  for (const int stage : {2, 6}) {
    SCOPED_TRACE(stage);
    loop.m_iStage = stage;
    clearWave();
    scene().start(36, 1);
    frame();
    EXPECT_EQ(scene().m_iStageSetCount, 2);
    EXPECT_EQ(wavePresetNow(), stage == 2 ? 3 : -1);
    scene().del();
  }
}

TEST_F(SceneAddOns, PlantsComeFromTheStagesEnemyControlModelStageSevenUsingStageFive) {
  ASSERT_NE(g_pBankManager->getSceneDatabase("enemyctrl/stage05/stage05.efo", 0), nullptr);
  struct Row {
    int stage;
    const char* name;
    int plants;
  };
  const Row rows[] = {{5, "parts08a", 1}, {7, "parts08a", 1}, {6, "parts08a", 0}, {6, "parts01a", 1},
                      {6, "ocean", 0},    {3, "ocean01", 0},  {-1, "ocean01", 0}, {100, "ocean01", 0}};
  ov::_sSerial::_sMatrix34 at = ov::_sSerial::_sMatrix34::unit;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.stage) + " " + r.name);
    g_standInLog.clear();
    gFNSceneMakePlant(r.stage, r.name, &at);
    EXPECT_EQ(g_standInLog.count("gHarrokCreateArrangeObject"), r.plants);
  }
}


// Objects that keep leaving and coming back use up the task list of 50: the
// decorations past it are left out and reported, the list never overflows.
TEST_F(SceneAddOns, ATaskListRunOutLeavesDecorationsOutAndSaysSo) {
  scene().start(62, 1);
  frame();
  console.clear();
  for (int cycle = 0; cycle < 8; ++cycle) {
    trunk()->FinishBranch(2);
    for (int i = 0; i < 5 && trunk()->searchQvObject3D(2, 1) != nullptr; ++i) frame();
    frame();
    trunk()->StartBranch(2, 1);
    frame();
    ASSERT_LE(scene().m_iTaskCount, vrbFNScene::kTaskListSize);
  }
  EXPECT_GT(count("the decoration list is full"), 0);
  scene().del();
  EXPECT_EQ(TObjChain::s_iCount, 0);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);
}

// Which decorations a scene's objects get, by the scene tables: the
// characters on (2, 0) and (2, 1), a second model of the heroine on (2, 3),
// the butterfly boss on (2, 6).
TEST_F(SceneAddOns, EachSceneDressesTheObjectsItsTablesName) {
  struct Row {
    int scene;
    int chains, masses, earrings;
  };
  const Row rows[] = {
      {62, 3, 4, 0},  // antennae, hair; the hair's mass, parts 2, 10, 11
      {61, 1, 3, 1},  // hair; the hair's mass, parts 0 and 11; earrings
      {56, 1, 1, 0},  // hair and its mass
      {21, 1, 0, 0},  // the hair alone
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    g_standInLog.clear();
    scene().start(r.scene, 1);
    frame();
    EXPECT_EQ(TObjChain::s_iCount, r.chains);
    EXPECT_EQ(TObjTensionalMass::s_iCount, r.masses);
    EXPECT_EQ(g_standInLog.count("new_ObjOrnament_RikEarrings"), r.earrings);
    EXPECT_EQ(TObjOrnament::s_iCount, r.earrings);
    scene().del();
    EXPECT_EQ(TObjChain::s_iCount + TObjTensionalMass::s_iCount + TObjOrnament::s_iCount, 0);
  }
}

}  // namespace

}  // namespace scene_addons_test
