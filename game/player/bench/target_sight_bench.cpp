// One frame of 8 timed sets of 3 sights each (collision on, no layout
// table, a posed game camera), the sets started again outside the timing
// when they time out; and both auto-players over 64 test enemies. The
// anchors do the same work by hand with plain arithmetic: the 24
// projections and screen radii, and the two players' searches over 64
// points in a flat array (the rules of the first pass, the projection of
// the point found and, when it is off the screen, the second pass).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kSets = 8;
constexpr int kPerSet = 3;

struct Scene {
  Scene() {
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(1.5707963f, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
  }
  ~Scene() { g_pAcpMain = nullptr; }
  acpMain main;
  acpCameraManager cameras;
};

void BM_TimedSightSets(benchmark::State& state) {
  Scene scene;
  std::vector<_sMatrix34> owners(kSets, _sMatrix34::unit);
  std::vector<std::unique_ptr<VRBSightTimeModule>> sets;
  for (int i = 0; i < kSets; ++i) {
    owners[i].m[0][3] = static_cast<float>(i * 10 - 40);
    owners[i].m[2][3] = -100;
    sets.push_back(std::make_unique<VRBSightTimeModule>());
  }
  auto start = [&](int i) {
    sets[i]->init(&owners[i], 600, 300, kPerSet, true, 2);
    sets[i]->setRadius(6);
    sets[i]->setON();
  };
  for (int i = 0; i < kSets; ++i) start(i);
  for (auto _ : state) {
    for (auto& s : sets) s->calc();
    if (!sets[0]->isValid()) {
      state.PauseTiming();
      for (int i = 0; i < kSets; ++i) start(i);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TimedSightSets)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_AutoPlayer64Enemies(benchmark::State& state) {
  Scene scene;
  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_EnemyManager();
  for (int i = 0; i < 64; ++i) {
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = static_cast<float>((i % 8) * 10 - 35);
    m.m[2][3] = static_cast<float>(-20 - 5 * i);
    new enemytest::TTestEnemy(3, m);
  }
  new_Player();
  for (auto _ : state) {
    g_pPlayer1->autoPlayer();
    g_pPlayer2->autoPlayer();
  }
  delete_Player();
  delete_EnemyManager();
  tasks.reset();
}
BENCHMARK(BM_AutoPlayer64Enemies)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Both players' searches over the same 64 points by hand: view transform,
// the first pass's rules, the projection, the second pass when clamped.
void BM_AnchorSearchByHand(benchmark::State& state) {
  struct P {
    float x, y, z;
    bool alive;
  };
  std::vector<P> points;
  for (int i = 0; i < 64; ++i)
    points.push_back({static_cast<float>((i % 8) * 10 - 35), 0, static_cast<float>(-20 - 5 * i), true});
  // The camera at the origin looking down -z: the view matrix is the unit.
  const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  auto search = [&](int player, bool second, float* out) {
    bool found = false;
    float best[3] = {0, 0, 0};
    for (const P& p : points) {
      if (!p.alive) continue;
      const float x = view[0][0] * p.x + view[0][1] * p.y + view[0][2] * p.z + view[0][3];
      const float y = view[1][0] * p.x + view[1][1] * p.y + view[1][2] * p.z + view[1][3];
      const float z = view[2][0] * p.x + view[2][1] * p.y + view[2][2] * p.z + view[2][3];
      if (z >= -2.5f) continue;
      const bool side = player == 0 ? x < -0.5f : x > 0.5f;
      const bool nearer = second ? z > best[2] : z - best[2] > 10;
      if (!found || (z > best[2] && std::fabs(x) < -z && nearer && side)) {
        found = true;
        best[0] = x;
        best[1] = y;
        best[2] = z;
      }
    }
    out[0] = 680 + 512 * best[0] / (1.3333f * -best[2]);
    out[1] = 384 - 384 * best[1] / -best[2];
    return found;
  };
  float aim[2][2];
  for (auto _ : state) {
    for (int player = 0; player < 2; ++player) {
      float* a = aim[player];
      if (search(player, false, a) && (a[0] < 32 || a[0] > 1328 || a[1] < 32 || a[1] > 736)) search(player, true, a);
    }
    benchmark::DoNotOptimize(aim);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorSearchByHand)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The same 24 projections and screen radii by hand.
void BM_AnchorProjectByHand(benchmark::State& state) {
  std::vector<_sVector3d> points;
  for (int i = 0; i < kSets * kPerSet; ++i) points.push_back({static_cast<float>(i - 12), 1, -100});
  std::vector<_sVector3d> out(points.size());
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) {
      const float d = -points[i].z;
      out[i] = {512 * points[i].x / (1.3333f * d) + 680, 384 - 384 * points[i].y / d, 384 * 6 / (std::tan(0.785f) * d)};
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorProjectByHand)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
