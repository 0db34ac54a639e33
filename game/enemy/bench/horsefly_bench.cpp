// One whole frame of the horsefly swarm (the manager, its groups and every
// horsefly: aims, escapes from two live shots, steering, keeping in line,
// the segment queries against a wall and a floor, pose and batch) for 100,
// 250 and 500 horseflies in groups of 25, in time per horsefly; beside an
// anchor that steers the same number of points toward targets with the same
// clamps in a plain loop over arrays. The groups fly around for the whole
// run (their attack would end the swarm).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kGroupSize = 25;

// Seconds per horsefly (shown with its unit prefix).
void perFly(benchmark::State& state) {
  state.counters["per_fly"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_HorseflySwarmFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ov::_sIdManager::initialize();
  ov::_sSystem::ulWindowSizeX = 2048;
  ov::_sSystem::ulWindowSizeY = 768;
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  acpMain main;
  acpCameraManager cameras;
  g_pAcpMain = &main;
  main.m_pCameraManager = &cameras;
  cameras.init();
  acpCamera* camera = cameras.getCamera(2);
  camera->vPosition = {0, 0, 0};
  camera->vTarget = {0, 0, -50};
  camera->setPerspective(3.14159265f / 2, 4.0f / 3.0f, 1, 1001);
  camera->setLookAt();
  camera->m_iActive = 1;
  cameras.exec();
  new_EnemyManager();

  static const bool reflection = [] {
    palvoren::System::initializeSystem(0, nullptr);
    return true;
  }();
  benchmark::DoNotOptimize(reflection);
  new_CollisionManager();
  VRBPal::CollisionDivObject* division = vrbColliTools::DivisionBuilder(-400, -400, 800, 800, 8, 8)
                                             .wall(vrbColliTools::kColourGround, -400, -130, 400, -130, -200, 200)
                                             .plane(vrbColliTools::kColourGround, -60, -400, -400, 400, 400)
                                             .build();
  {
    VRBCollisionLandModule land(division, "wall");
    acpPlayerManager players;
    g_pPlayerManager = &players;
    acpCollisionData shots[2];
    shots[0].start = {-200, 0, -70};
    shots[0].end = {200, 0, -90};
    shots[1].start = {0, -200, -80};
    shots[1].end = {0, 200, -80};
    for (acpCollisionData& s : shots) players.m_shotList.push_back(&s);

    TEnemyHorseflyGroup::s_iMemberNum = kGroupSize;
    TEnemyHorseflyGroup::s_iModeFlyAroundTimer = 1 << 30;
    for (int i = 0; i < n; ++i) {
      _sMatrix34 m = _sMatrix34::unit;
      m.m[0][3] = static_cast<float>(i % 50) * 4.0f - 100.0f;
      m.m[1][3] = static_cast<float>(i / 50) * 4.0f - 20.0f;
      m.m[2][3] = -90.0f;
      new_Horsefly(m, nullptr);
      if ((i + 1) % kGroupSize == 0) new_HorseflyGroup(nullptr);
    }
    for (int f = 0; f < 10; ++f) tasks->execute();  // the groups take their loop
    for (auto _ : state) tasks->execute();
    perFly(state);
    state.counters["flies"] = static_cast<double>(
        TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager->m_listFly.size());

    TEnemyHorseflyGroup::s_iMemberNum = 15;
    TEnemyHorseflyGroup::s_iModeFlyAroundTimer = 120;
    players.m_shotList.clear();
    g_pPlayerManager = nullptr;
    delete_EnemyManager();
    tasks.reset();  // the swarm goes before the collision it is linked into
  }
  division->unlink();
  delete_CollisionManager();
  main.m_pCameraManager = nullptr;
  g_pAcpMain = nullptr;
}
BENCHMARK(BM_HorseflySwarmFrame)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

// Anchor: n points steered toward targets with an acceleration and a speed
// clamp, in plain arrays.
void BM_SteerPlain(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<float> pos(n * 3), spd(n * 3, 0.0f), tgt(n * 3);
  for (size_t i = 0; i < n * 3; ++i) {
    pos[i] = static_cast<float>(i % 97);
    tgt[i] = static_cast<float>((i * 7) % 101);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      float a[3], l2 = 0;
      for (int k = 0; k < 3; ++k) {
        a[k] = tgt[i * 3 + k] - pos[i * 3 + k];
        l2 += a[k] * a[k];
      }
      const float l = std::sqrt(l2);
      const float sa = l > 0.25f ? 0.25f / l : 1.0f;
      float s2 = 0;
      for (int k = 0; k < 3; ++k) {
        spd[i * 3 + k] += a[k] * sa;
        s2 += spd[i * 3 + k] * spd[i * 3 + k];
      }
      const float s = std::sqrt(s2);
      const float ss = s > 2.0f ? 2.0f / s : 1.0f;
      for (int k = 0; k < 3; ++k) pos[i * 3 + k] += spd[i * 3 + k] * ss;
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
  perFly(state);
}
BENCHMARK(BM_SteerPlain)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
