// The arranged-object manager's frame (ctrl, calc and draw walks over the
// "__ssp__" elements of three areas) with a drum prop on every element and
// the budgets spent (80 counted calcs, 48 counted draws), for 50 and 200
// elements an area: microseconds per frame and nanoseconds per element.
// Beside it, the anchor: the same budgeted walk as two loops of virtual
// calls over a vector of pointers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/object/arrange/ArrangeObjectManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"

namespace {

const char* const kAreas[3] = {"partsB_a", "partsB_b", "partsB_c"};

ov::_sSerial::_sMatrix34 spot(int i) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = static_cast<f32>((i * 37) % 200) - 100.0f;
  m.m[2][3] = static_cast<f32>((i * 53) % 600);
  return m;
}

void perElement(benchmark::State& state, double elements) {
  state.counters["per_element"] =
      benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Three areas of `perArea` drum bones around the vehicle, the arrangement's
// list built and sorted once, the manager's slots rebuilt.
struct Course {
  explicit Course(int perArea) {
    static const bool started = [] {
      palvoren::System::initializeSystem(0, nullptr);
      return true;
    }();
    (void)started;
    ov::_sIdManager::initialize();
    std::vector<vrbStageTools::ControlBone> bones;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < perArea; ++i) {
        bones.push_back({std::string(kAreas[k]) + "__ssp__022p" + std::to_string(i), spot(i)});
      }
    }
    model = vrbStageTools::enemyControlModel("bench", bones);
    db = ov::_sSerial::_sSceneDatabase::createFromMemory(model.data(), static_cast<u32>(model.size()), 0, 0);
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    stage = new VRBStageManager;
    for (int k = 0; k < 3; ++k) {
      areas[k].partName = kAreas[k];
      VRBStageManager::AreaSlot* slot = stage->getStageAreaDataPtr(k - 1);
      slot->pArea = &areas[k];
      slot->uAreaID = static_cast<u32>(k + 1);
      slot->mtxOffset.m[2][3] = 600.0f * static_cast<f32>(k - 1);
    }
    new_VRBArrangeObjectManager();
    new_VRBEnemyArrange();
    g_pEnemyArrange->collectBones(db, true);
    g_pEnemyArrange->makeActiveList(0);
    cameras.getCamera(2)->vPosition = {0.0f, 10.0f, 300.0f};
    g_pEnemyArrange->calc();
    VRBArrangeObjectManager_changeArea(0);
    manager = g_pArrangeObjectManager;
  }
  ~Course() {
    delete tasks;
    delete_CollisionManager();
    delete stage;
    g_pAcpMain = nullptr;
    db->destroy();
  }

  vrbStageTools::Bytes model;
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  acpMain main;
  acpCameraManager cameras;
  _acpTaskManager* tasks = nullptr;
  VRBStageManager* stage = nullptr;
  _sm_stage_data_tbl areas[3] = {};
  VRBArrangeObjectManager* manager = nullptr;
};

void BM_ArrangeManagerFrame(benchmark::State& state) {
  Course course(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    course.manager->ctrl();
    course.manager->calc();
    course.manager->draw();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = static_cast<double>(course.manager->m_iCount);
  perElement(state, static_cast<double>(course.manager->m_iCount));
}
BENCHMARK(BM_ArrangeManagerFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Anchor: the least the budgeted walk can cost, a ctrl and a counted calc
// and draw through virtual calls over a vector of pointers.
struct Plain {
  virtual ~Plain() = default;
  virtual int ctrl() { return 0; }
  virtual int calc() {
    on = !on;
    return 1;
  }
  virtual int draw() { return 1; }
  bool on = false;
};

void BM_AnchorPlainBudgetedWalk(benchmark::State& state) {
  std::vector<std::unique_ptr<Plain>> plain;
  for (int64_t i = 0; i < 3 * state.range(0); ++i) plain.push_back(std::make_unique<Plain>());
  for (auto _ : state) {
    int calcs = 0, draws = 0;
    for (auto& p : plain) {
      p->ctrl();
      if (calcs < 80 && p->calc() != 0) ++calcs;
    }
    for (auto& p : plain) {
      if (draws < 48 && p->draw() != 0) ++draws;
    }
    benchmark::ClobberMemory();
  }
  perElement(state, static_cast<double>(3 * state.range(0)));
}
BENCHMARK(BM_AnchorPlainBudgetedWalk)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
