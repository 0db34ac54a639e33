// The enemy arrangement's frame work: calc over 300 active points in three
// areas (distances in each area's frame, the stable sort, the ranks), beside
// the same distances and std::stable_sort over a plain vector; and getMatrix
// taking the nearest of 1 and of 32 matches, beside a plain substring scan
// of a vector of names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"

namespace {

// Each fixture and its plain anchor are built from this one count, so both sides handle 3 x 100 =
// 300 points.
constexpr int kPerArea = 100;
const char* const kAreas[3] = {"partsB_a", "partsB_b", "partsB_c"};

// Scatters points without random numbers, so each run and the plain anchor get the same layout: x
// falls in -100 to 99, z in 0 to 599, y stays 0. For i = 7, 259 % 200 - 100 gives x = -41 and 371
// % 600 gives z = 371.
ov::_sSerial::_sMatrix34 spot(int i) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = static_cast<f32>((i * 37) % 200) - 100.0f;
  m.m[2][3] = static_cast<f32>((i * 53) % 600);
  return m;
}

// Three areas of 100 points each around the vehicle, the camera moving
// along the course a little every frame.
struct Play {
  Play() {
    // A Play is built for every call of a benchmark function, so the function-local static keeps
    // the reflection system's start to one per process.
    static const bool started = [] {
      palvoren::System::initializeSystem(0, nullptr);
      return true;
    }();
    (void)started;
    ov::_sIdManager::initialize();
    std::vector<vrbStageTools::ControlBone> bones;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < kPerArea; ++i) {
        // Every fourth point is "__ssp__", leaving 75 "__nrm__" names in each area and 225 in all,
        // well above the 32 matches asked for later.
        bones.push_back({std::string(kAreas[k]) + (i % 4 == 0 ? "__ssp__" : "__nrm__") + "point" + std::to_string(i),
                         spot(i)});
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
    stage = new VRBStageManager;
    // Slots -1, 0 and 1 take the three areas, shifted by -600, 0 and 600 along z. A point at local
    // z = 371 in the last area therefore lies at 971 on the course.
    for (int k = 0; k < 3; ++k) {
      areas[k].partName = kAreas[k];
      VRBStageManager::AreaSlot* slot = stage->getStageAreaDataPtr(k - 1);
      slot->pArea = &areas[k];
      slot->uAreaID = static_cast<u32>(k + 1);
      slot->mtxOffset.m[2][3] = 600.0f * static_cast<f32>(k - 1);
    }
    new_VRBEnemyArrange();
    arrange = g_pEnemyArrange;
    arrange->collectBones(db, true);
    arrange->makeActiveList(0);
  }
  // The database is destroyed in this body, while the model bytes it was created from still exist;
  // members go only after the body ends.
  ~Play() {
    delete tasks;
    delete stage;
    g_pAcpMain = nullptr;
    db->destroy();
  }
  // The z position wraps after 599, so frame 600 is back at 0 however many iterations run.
  void moveCamera(int frame) {
    cameras.getCamera(2)->vPosition = {0.0f, 10.0f, static_cast<f32>(frame % 600)};
  }

  vrbStageTools::Bytes model;
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  acpMain main;
  acpCameraManager cameras;
  _acpTaskManager* tasks = nullptr;
  VRBStageManager* stage = nullptr;
  _sm_stage_data_tbl areas[3] = {};
  TEnemyArrange* arrange = nullptr;
};

void BM_ArrangeCalc300(benchmark::State& state) {
  Play play;
  int frame = 0;
  for (auto _ : state) {
    play.moveCamera(frame++);
    play.arrange->calc();
    benchmark::DoNotOptimize(play.arrange->activeList().front().distance);
  }
  // Reports the size of the active list, so a timing can be checked against the number of points
  // it covered.
  state.counters["points"] = static_cast<double>(play.arrange->activeList().size());
}
BENCHMARK(BM_ArrangeCalc300)->Unit(benchmark::kMicrosecond);

// Anchor: the same distances and a stable sort over a vector of records.
void BM_ArrangeCalc300PlainVector(benchmark::State& state) {
  struct Point {
    f32 x, y, z;
    float distance;
    int type;
    int rank;
  };
  std::vector<Point> points;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < kPerArea; ++i) {
      const auto m = spot(i);
      // The area's shift is added here once, so the timed loop works in a single frame and has no
      // change of frame per area.
      points.push_back({m.m[0][3], m.m[1][3], m.m[2][3] + 600.0f * static_cast<f32>(k - 1), 0.0f, i % 4 == 0, -1});
    }
  }
  int frame = 0;
  for (auto _ : state) {
    const f32 cz = static_cast<f32>(frame++ % 600);
    for (Point& p : points) {
      const f32 dx = p.x, dy = p.y - 10.0f, dz = p.z - cz;
      p.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The vector is sorted in place, so each frame starts from the previous frame's order, which a
    // small camera step leaves nearly sorted.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.distance < b.distance; });
    int rank = 0;
    for (Point& p : points) p.rank = rank++;
    benchmark::DoNotOptimize(points.front().distance);
  }
}
BENCHMARK(BM_ArrangeCalc300PlainVector)->Unit(benchmark::kMicrosecond);

void BM_ArrangeGetMatrix(benchmark::State& state) {
  Play play;
  play.moveCamera(300);
  // Distances and ranks are made once before the timing, so the loop measures the lookup alone.
  play.arrange->calc();
  const int n = static_cast<int>(state.range(0));
  ov::_sSerial::_sMatrix34 out;
  for (auto _ : state) benchmark::DoNotOptimize(play.arrange->getMatrix(&out, "__nrm__point", n, 3.4e38f));
}
BENCHMARK(BM_ArrangeGetMatrix)->Arg(1)->Arg(32)->Unit(benchmark::kNanosecond);

// Anchor: the first n names holding the pattern in a vector of strings.
void BM_ArrangeGetMatrixPlainScan(benchmark::State& state) {
  std::vector<std::string> names;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < kPerArea; ++i) {
      names.push_back(std::string(kAreas[k]) + (i % 4 == 0 ? "__ssp__" : "__nrm__") + "point" + std::to_string(i));
    }
  }
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int found = 0;
    for (const std::string& name : names) {
      // The count rises only on a match, as && skips it otherwise. With n = 1 the scan stops at
      // the second name, as the first is "__ssp__"; with n = 32 it stops at i = 42 of the first
      // area, after 43 names.
      if (std::strstr(name.c_str(), "__nrm__point") != nullptr && ++found == n) break;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ArrangeGetMatrixPlainScan)->Arg(1)->Arg(32)->Unit(benchmark::kNanosecond);

}  // namespace
BENCHMARK_MAIN();
