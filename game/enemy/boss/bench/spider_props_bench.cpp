// The spider boss's debris and lanterns in the enemy arena. Debris: two sets
// alive, the first attacking (five pieces flying with their sights, the
// base) and the second falling; only the two sets' calc is timed, the rest
// of the task walk runs beside it untimed; a new pair replaces them every
// 250 frames, before the attack ends. Lanterns: the 22 lanterns' calc, the
// per-frame link renewal of their entries. The anchors, timed alike: six
// plain points eased toward targets with their spins turned, and 22 plain
// boxes taken through their matrices into grid cells. Figures:
// microseconds per frame, mean and 99th percentile.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/boss/tests/SpiderPropsFixture.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSetFrames = 250;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

class PropsBench : public enemytest::SpiderPropsRig {
 public:
  PropsBench() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
    owner = new enemytest::TTestBoss(20, enemytest::at(300, 0, -50));
  }
  ~PropsBench() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}

  // A new attacking set and a falling one, the old pair ended first.
  void newSets() {
    for (TFlyingObject* d : sets) static_cast<ov::_sTask*>(d)->terminate();
    TFlyingObject::s_iNumber = 0;
    sets = {new_FlyingObject(owner, enemytest::at(0, 0, -100)), new_FlyingObject(owner, enemytest::at(0, 0, -150))};
    for (TFlyingObject* d : sets) d->detachProc(_acpTaskManager::LEVEL_CALC);
  }
  // The walk without the sets' calc, then their calc timed: microseconds.
  double debrisStep() {
    frame();
    const auto t0 = Clock::now();
    for (TFlyingObject* d : sets) d->calc();
    return since(t0);
  }
  double lanternStep() {
    frame();
    const auto t0 = Clock::now();
    lanterns->calc();
    return since(t0);
  }
  int openSights() const {
    int n = 0;
    for (u32 i = 0; i < sets[0]->m_uPieceNum; ++i) n += sets[0]->m_pPiece[i].sight.isValid() ? 1 : 0;
    return n;
  }

  enemytest::TTestBoss* owner = nullptr;
  std::vector<TFlyingObject*> sets;
  TPlacedObject* lanterns = nullptr;
};

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  state.counters["p99_us"] = us[static_cast<size_t>(0.99 * static_cast<double>(us.size() - 1))];
}

void BM_DebrisTwoSetsFrame(benchmark::State& state) {
  PropsBench rig;
  long sightFrames = 0;
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      if (i % kSetFrames == 0) rig.newSets();
      us.push_back(rig.debrisStep());
      sightFrames += rig.openSights();
    }
    report(state, us);
  }
  state.counters["sights_open_per_frame"] = static_cast<double>(sightFrames) / kFrames;
}
BENCHMARK(BM_DebrisTwoSetsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LanternLinkRenewal(benchmark::State& state) {
  PropsBench rig;
  rig.lanterns = new_Tourou(rig.owner);
  rig.lanterns->detachProc(_acpTaskManager::LEVEL_CALC);
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) us.push_back(rig.lanternStep());
    report(state, us);
  }
}
BENCHMARK(BM_LanternLinkRenewal)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor of the debris: six points eased toward targets in front of a
// camera along (t/100)^2, their 3x3 orientations turned by a spin each frame.
void BM_PlainSixPointsEased(benchmark::State& state) {
  struct P {
    float pos[3], target[3], m[3][3], spin;
  };
  std::vector<P> points(6);
  for (int k = 0; k < 6; ++k) {
    points[k] = {{0, 2, -100}, {static_cast<float>(k) - 3, 1, -10}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.05f};
  }
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = Clock::now();
      const float t = std::min(1.0f, static_cast<float>(i % kSetFrames) / 100.0f);
      for (P& p : points) {
        for (int a = 0; a < 3; ++a) p.pos[a] += (p.target[a] - p.pos[a]) * t * t;
        const float c = std::cos(p.spin), s = std::sin(p.spin);
        for (auto& row : p.m) {
          const float x = row[0], z = row[2];
          row[0] = x * c - z * s;
          row[2] = z * c + x * s;
        }
      }
      benchmark::DoNotOptimize(points.data());
      us.push_back(since(t0));
    }
    report(state, us);
  }
}
BENCHMARK(BM_PlainSixPointsEased)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor of the lanterns: 22 boxes' two corners through their matrices
// and into the cells of a grid of 100-unit squares.
void BM_PlainBoxesToCells(benchmark::State& state) {
  std::vector<ov::_sSerial::_sMatrix34> matrices(22, ov::_sSerial::_sMatrix34::unit);
  for (int n = 0; n < 22; ++n) {
    matrices[n].m[0][3] = enemytest::lanternAt(n).x;
    matrices[n].m[2][3] = enemytest::lanternAt(n).z;
  }
  std::vector<int> cells(22 * 4);
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = Clock::now();
      for (int n = 0; n < 22; ++n) {
        const auto& m = matrices[n];
        const float ax = m.m[0][0] * -2 + m.m[0][1] * -2 + m.m[0][3], bx = m.m[0][0] * 2 + m.m[0][1] * 2 + m.m[0][3];
        const float az = m.m[2][0] * -2 + m.m[2][1] * -2 + m.m[2][3], bz = m.m[2][0] * 2 + m.m[2][1] * 2 + m.m[2][3];
        cells[n * 4 + 0] = static_cast<int>(std::floor(std::min(ax, bx) / 100));
        cells[n * 4 + 1] = static_cast<int>(std::floor(std::max(ax, bx) / 100));
        cells[n * 4 + 2] = static_cast<int>(std::floor(std::min(az, bz) / 100));
        cells[n * 4 + 3] = static_cast<int>(std::floor(std::max(az, bz) / 100));
      }
      benchmark::DoNotOptimize(cells.data());
      us.push_back(since(t0));
    }
    report(state, us);
  }
}
BENCHMARK(BM_PlainBoxesToCells)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
