// The stage manager's per-frame and per-area costs on a stage made with the
// stage-data writer and loaded through the bank manager: three areas in a
// loop (X to Y to Z to X), so that every area change rebuilds the slot
// three ahead and places the four slots ahead anew.
//
// - exec: one frame with the window set, a branch request no area can take
//   (retried every frame) and an event table of 40 records beyond the
//   window (a quiet dispatch). Anchor: the same window tests and branch
//   checks in plain code.
// - an area change (nextArea) with the files loaded, and apart from it the
//   build of one slot (setAreaTbl): its trees and the land module of its
//   ground grid (with no collision manager to link into). Anchor: four
//   placement products and four std::map look-ups of the spline names.
// - a course frame: the vehicle's exec, the stage manager's exec and put
//   with eight slots of trees shown, against the game frame's 4 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/BankManager.h"

#include "anim/AnimDatabase.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"
#include "testkit/TempDir.h"

namespace {

using ov::_sSerial::_sMatrix34;

constexpr const char* kModel = "field/stageB/stageB.efo";
std::vector<SM_EVENT_DATA_TBL> quietTable() {
  std::vector<SM_EVENT_DATA_TBL> table;
  for (int i = 0; i < 40; ++i) {
    table.push_back({SM_EVENT_DATA_TBL::KIND_EACH, SM_EVENT_DATA_TBL::KIND_EACH, -1.0f,
                     80.0f + static_cast<float>(i) * 0.25f, "vrbNobody", {i}, 1});
  }
  table.push_back(SM_EVENT_END);
  return table;
}
std::vector<SM_EVENT_DATA_TBL> s_events = quietTable();

// Z's branch 0 closes the loop at start-up.
_sm_stage_data_tbl s_areaZ = {kModel, "partsB_z", 0, "field/stageB/z.pvo", s_events.data(), 0,
                              {{"field/stageB/z.ixo", nullptr}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl kAreaY = {kModel, "partsB_y", 0, "field/stageB/y.pvo", s_events.data(), 0,
                                   {{"field/stageB/y.ixo", &s_areaZ}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl kAreaX = {kModel, "partsB_x", 1, "field/stageB/x.pvo", s_events.data(), 0,
                                   {{"field/stageB/x.ixo", &kAreaY}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl* const kStage[] = {&kAreaX, &kAreaY, &s_areaZ, nullptr};

struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    recorder = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);
    using namespace vrbStageTools;
    StageArchive files;
    files.add(kModel, stageModel("stageB", {"partsB_x_01", "partsB_x_02", "partsB_y_01", "partsB_y_02",
                                            "partsB_z_01", "partsB_z_02"}));
    for (const char* area : {"x", "y", "z"}) {
      files.add(std::string("field/stageB/") + area + ".ixo",
                courseSpline(area, 600.0f, 60, linkAhead(600.0f, 90.0f)));
    }
    std::string error;
    banks = std::make_unique<vrbBankManager>();
    if (!files.pack(dir.path(), dir.file("stageB.xaf"), &error) ||
        !banks->openFileXaf(vrbBankManager::BANK_SYSTEM, dir.file("stageB.xaf").c_str())) {
      std::fprintf(stderr, "cannot make the stage: %s\n", error.c_str());
      std::abort();
    }
    g_pBankManager = banks.get();
    banks->load("field/stageB/", false);
    s_areaZ.branch[0].next = &kAreaX;
    VRBStageManager::setStageDataTbl(5, kStage);
    g_pVehicle = &vehicle;
  }
  ~World() {
    VRBStageManager::setStageDataTbl(5, nullptr);
    g_pVehicle = nullptr;
    g_pBankManager = nullptr;
    banks.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    stack.reset();
    ov::_sScene::terminate();
    recorder.reset();
    palvoren::System::terminateSystem();
  }
  vrtest::TempDir dir{"stagebench"};
  std::unique_ptr<ov::GLRecorder> recorder;
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<vrbBankManager> banks;
  acpVehicle vehicle;
};

World& world() {
  static World w;
  return w;
}

void BM_StageExecFrame(benchmark::State& state) {
  world();
  VRBStageManager stage;
  stage.init(5, 0);
  // Half-way along the area: the window the vehicle gives each frame.
  world().vehicle.m_fDistance = world().vehicle.m_fDistanceLast = world().vehicle.m_fLastFrame * 0.5f;
  for (auto _ : state) {
    stage.course_change(3);
    stage.exec();
    benchmark::ClobberMemory();
  }
  state.counters["pending"] = stage.m_iCourseReq;
}
BENCHMARK(BM_StageExecFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the window test over the same records and the two branch
// checks, in plain code.
void BM_PlainExecAnchor(benchmark::State& state) {
  const _sm_stage_data_tbl* now = &kAreaX;
  int fired = 0;
  for (auto _ : state) {
    const _sm_stage_data_tbl* next = now->branch[0].next;
    fired += now->branch[3].next != nullptr || (next != nullptr && next->branch[3].next != nullptr);
    for (const SM_EVENT_DATA_TBL* r = now->event; !r->isEnd(); ++r) {
      fired += 49.0f <= r->percent && r->percent <= 50.0f;
    }
    benchmark::DoNotOptimize(fired);
  }
}
BENCHMARK(BM_PlainExecAnchor)->Unit(benchmark::kMicrosecond);

void BM_AreaChange(benchmark::State& state) {
  world();
  VRBStageManager stage;
  stage.init(5, 0);
  for (auto _ : state) {
    stage.nextArea();
    benchmark::ClobberMemory();
  }
  state.counters["trees_per_slot"] = stage.getStageAreaDataPtr(3)->iTreeNum;
}
BENCHMARK(BM_AreaChange)->Unit(benchmark::kMicrosecond);

// One slot's build alone: its trees and its land module.
void BM_AreaChangeTreeBuild(benchmark::State& state) {
  world();
  VRBStageManager stage;
  stage.init(5, 0);
  const _sm_stage_data_tbl* areas[] = {&kAreaX, &kAreaY, &s_areaZ};
  int n = 0;
  for (auto _ : state) {
    stage.setAreaTbl(4, areas[n++ % 3]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AreaChangeTreeBuild)->Unit(benchmark::kMicrosecond);

// One course frame as the in-game loop runs it: the vehicle's exec at
// speed 216 (an area change every 60 frames, rebuilding the slot three
// ahead), the stage manager's exec and its put of all eight slots' trees
// into a fresh packet list. The whole game frame aims at 4 ms.
void BM_CourseFrame(benchmark::State& state) {
  World& w = world();
  VRBStageManager stage;
  stage.init(5, 0);
  stage.setDisp(4, 4, false, true);
  w.vehicle.init(5);
  w.vehicle.setTgtSpeed(216, 0);
  ov::_sSceneManager* layer = w.stack->layer(8);
  u32 packets = 0;
  for (auto _ : state) {
    w.vehicle.exec();
    stage.exec();
    layer->initializePacketList();
    ov::_sScene::initializePacket();
    layer->beginPacketList();
    stage.put();
    packets = layer->getPacketNumber();
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = packets;
  state.counters["frame_budget_us"] = 4000;
}
BENCHMARK(BM_CourseFrame)->Unit(benchmark::kMicrosecond);

// The anchor: four placement products and the spline names looked up in a
// std::map, as the ring's re-placement does with the bank manager.
void BM_PlainPlacementAnchor(benchmark::State& state) {
  std::map<std::string, _sMatrix34> links;
  for (const char* area : {"x", "y", "z"}) links[std::string("field/stageB/") + area + ".ixo"] = _sMatrix34::unit;
  const char* names[] = {"field/stageB/x.ixo", "field/stageB/y.ixo", "field/stageB/z.ixo", "field/stageB/x.ixo"};
  _sMatrix34 placed[4];
  for (auto _ : state) {
    _sMatrix34 m = _sMatrix34::unit;
    for (int i = 0; i < 4; ++i) {
      placed[i] = m;
      m = m * links.find(names[i])->second;
    }
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(BM_PlainPlacementAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
