// A fixture stage for the stage manager's tests and benchmarks: three course
// areas made with the stage-data writer, packed into an archive and opened
// in the bank manager, installed as a stage through setStageDataTbl.
//
//   A  part "partsT_a" (two skeletons); branch 0 back to A through a spline
//      ending 600 ahead turned by a quarter turn (+z to +x), branch 1 to B
//      through a straight one
//   B  part "partsT_b"; branch 0 to C, straight
//   C  part "partsT_c"; no next area
//   D  part "partsT_03a" (stage 1's early-branch part); branch 0 back to D,
//      branch 1 to B
//
// The ground maker makes recording modules that keep the matrix they are
// bound to. Header only.
#pragma once

// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <memory>
#include <string>

#include "game/collision/CollisionModule.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"
#include "testkit/TempDir.h"

namespace stagetest {

// A ground module that only keeps its file and the matrix it is bound to.
class RecordingGround : public VRBCollisionModule {
 public:
  explicit RecordingGround(const char* name) : file(name) { ++s_live; }
  ~RecordingGround() override { --s_live; }
  void setMatrixPtr(const Mat34* m, int) override { matrix = m; }
  const Mat34* getMatrixPtr(int) const override { return matrix; }

  std::string file;
  const Mat34* matrix = nullptr;
  static inline int s_live = 0;
};

inline VRBCollisionModule* makeGround(const char* file) { return new RecordingGround(file); }

inline constexpr const char* kModel = "field/stageT/stageT.efo";

inline const _sm_stage_data_tbl kAreaC = {kModel, "partsT_c", 0, "field/stageT/c.pvo", nullptr, 0,
                                          {{"field/stageT/c.ixo", nullptr}, {}, {}, {}}, nullptr};
inline const _sm_stage_data_tbl kAreaB = {kModel, "partsT_b", 0, "field/stageT/b.pvo", nullptr, 0,
                                          {{"field/stageT/b.ixo", &kAreaC}, {}, {}, {}}, nullptr};
inline const _sm_stage_data_tbl kAreaA = {
    kModel, "partsT_a", 1, "field/stageT/a.pvo", nullptr, 0,
    {{"field/stageT/a_loop.ixo", &kAreaA}, {"field/stageT/a_b.ixo", &kAreaB}, {}, {}}, nullptr};
inline const _sm_stage_data_tbl kAreaD = {
    kModel, "partsT_03a", 0, "field/stageT/d.pvo", nullptr, 0,
    {{"field/stageT/a_loop.ixo", &kAreaD}, {"field/stageT/a_b.ixo", &kAreaB}, {}, {}}, nullptr};
inline const _sm_stage_data_tbl* const kStageT[] = {&kAreaA, &kAreaB, &kAreaC, nullptr};
inline const _sm_stage_data_tbl* const kStageD[] = {&kAreaD, &kAreaB, &kAreaC, nullptr};

// The archive's files, made with the stage-data writer.
inline vrbStageTools::StageArchive stageFiles() {
  using namespace vrbStageTools;
  StageArchive files;
  files.add(kModel, stageModel("stageT", {"partsT_a_01", "partsT_a_02", "partsT_b", "partsT_c", "partsT_03a",
                                          "parts01a_01", "parts01a_02"}));
  files.add("field/stageT/a_loop.ixo", courseSpline("a_loop", 600.0f, 60, linkAhead(600.0f, 90.0f)));
  files.add("field/stageT/a_b.ixo", courseSpline("a_b", 600.0f, 60, linkAhead(600.0f, 0.0f)));
  // The loop at a unit a frame: 601 frames over 600.
  files.add("field/stageT/a_run.ixo", courseSpline("a_run", 600.0f, 601, linkAhead(600.0f, 90.0f)));
  files.add("field/stageT/b.ixo", courseSpline("b", 400.0f, 40, linkAhead(400.0f, 0.0f)));
  files.add("field/stageT/c.ixo", courseSpline("c", 300.0f, 30, linkAhead(300.0f, 0.0f)));
  files.add("field/stageT/old.ixo",
            courseSpline("old", 600.0f, 60, linkAhead(600.0f, 90.0f), SplineForm::kEditor));
  files.add("field/stageT/zero.ixo", courseSpline("zero", 600.0f, 60, {{0.0f, 0.0f, 600.0f}, {0, 0, 0, 0}}));
  for (const char* ground : {"a", "b", "c", "d"}) files.addGround(std::string("field/stageT/") + ground + ".pvo", 600.0f);
  return files;
}

// The presentation objects (the trees' layer is the main object's layer 8),
// the banks with the fixture archive, a vehicle, the ground maker and a
// fresh stage manager; every global restored afterwards.
class StageSuite : public testing::Test {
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
    banks = std::make_unique<vrbBankManager>();
    std::string error;
    const std::string archive = dir.file("stageT.xaf");
    ASSERT_TRUE(stageFiles().pack(dir.path(), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str()));
    g_pBankManager = banks.get();
    banks->load("field/stageT/", false);
    g_pVehicle = &vehicle;
    VRBStageManager::setGroundMaker(makeGround);
    VRBStageManager::setStageDataTbl(3, kStageT);
    fresh();
    console.clear();
  }
  // A new stage manager: the area ids count from 0 again.
  void fresh() {
    stage.reset();
    g_pStageManager = nullptr;
    stage = std::make_unique<VRBStageManager>();
  }
  void TearDown() override {
    stage.reset();
    EXPECT_EQ(RecordingGround::s_live, 0);
    for (int s = 0; s < VRBStageManager::kStageTables; ++s) VRBStageManager::setStageDataTbl(s, nullptr);
    VRBStageManager::setGroundMaker(nullptr);
    g_pVehicle = nullptr;
    g_pBankManager = nullptr;
    banks.reset();
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  VRBStageManager::AreaSlot& at(int n) { return *stage->getStageAreaDataPtr(n); }
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  vrtest::TempDir dir{"stage"};
  vrtest::ConsoleCapture console;
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<vrbBankManager> banks;
  acpVehicle vehicle;
  std::unique_ptr<VRBStageManager> stage;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace stagetest
