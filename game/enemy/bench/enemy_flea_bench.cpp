// Fleas on a fixture ground under a ride camera: one frame of a swarm of
// 16, 64 and 100 fleas (a swarm's limit) hopping along a long course, and
// one frame of the flea manager's layout 1 with both players (60 fleas), in
// time per flea; beside an anchor that moves as many plain points along
// the same hop parabola in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sVector3d;

namespace {

void perFlea(benchmark::State& state, double fleas) {
  state.counters["per_flea"] =
      benchmark::Counter(fleas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The world the fleas need: tasks, the enemy manager, a ground of 400 x 400
// at 0, the ride camera and two players.
struct World {
  World() : one(0), two(1) {
    // The collision writer's records need the reflection library's classes.
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)classes;
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    enemytest::poseRideCamera(cameras, {0, 20, 100}, {0, 0, 0});
    for (acpPlayer* p : {&one, &two}) p->status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    new_EnemyManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    division = vrbColliTools::DivisionBuilder(-200, -200, 200, 200, 2, 2)
                   .plane(vrbColliTools::kColourGround, 0, -200, -200, 0, 0)
                   .plane(vrbColliTools::kColourGround, 0, 0, -200, 200, 0)
                   .plane(vrbColliTools::kColourGround, 0, -200, 0, 0, 200)
                   .plane(vrbColliTools::kColourGround, 0, 0, 0, 200, 200)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "benchground");
    ov::_sRandom::initRandMT(5489);
  }
  ~World() {
    land.reset();
    division->unlink();
    delete_CollisionManager();
    delete_EnemyManager();
    tasks.execute();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pAcpMain = nullptr;
  }
  _acpTaskManager tasks;
  acpMain main;
  acpCameraManager cameras;
  acpPlayer one, two;
  VRBPal::CollisionDivObject* division = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
};

// A long course, so that a swarm hops for thousands of frames before its
// fleas leap.
const _sVector3d kCourse[] = {{-150, 0, -150}, {150, 0, -150}, {150, 0, 150}, {-150, 0, 150}, {-150, 0, -140}};

void BM_FleaSwarmFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world;
  std::unique_ptr<FleaGroup> group;
  auto fresh = [&] {
    group.reset();
    world.tasks.execute();
    group = std::make_unique<FleaGroup>(n, kCourse, 5);
    while (group->getFleaMakeNum() < n) {
      world.tasks.execute();
      group->calc();
    }
  };
  fresh();
  for (auto _ : state) {
    world.tasks.execute();
    group->calc();
    if (group->getFleaNum() < n) {
      state.PauseTiming();
      fresh();
      state.ResumeTiming();
    }
  }
  perFlea(state, n);
  group.reset();
  world.tasks.execute();
}
BENCHMARK(BM_FleaSwarmFrame)->Arg(16)->Arg(64)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FleaManagerLayoutOneFrame(benchmark::State& state) {
  World world;
  FleaManager::SOptionData option;
  option.iType = 1;
  FleaManager* manager = nullptr;
  auto fresh = [&] {
    if (manager != nullptr) manager->terminate();
    world.tasks.execute();
    manager = new FleaManager(enemytest::at(0, 0, -60), &option);
    for (int i = 0; i < 12; ++i) world.tasks.execute();  // every flea made
  };
  fresh();
  for (auto _ : state) {
    world.tasks.execute();
    if (manager->isFinish()) {
      state.PauseTiming();
      manager = nullptr;
      world.tasks.execute();
      fresh();
      state.ResumeTiming();
    }
  }
  perFlea(state, 60);
  if (manager != nullptr) manager->terminate();
  world.tasks.execute();
}
BENCHMARK(BM_FleaManagerLayoutOneFrame)->Unit(benchmark::kMicrosecond);

// Anchor: the hop's parabola and the move module's feed for plain points.
struct PlainFlea {
  _sVector3d start, end, pos, prev;
  float height;
  int frame, frames;
};

void BM_PlainHopsLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<PlainFlea> fleas(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    fleas[static_cast<size_t>(i)] = {{x, 0, 0}, {x + 20, 0, 5}, {x, 0, 0}, {x, 0, 0}, 10, 0, 30};
  }
  for (auto _ : state) {
    for (PlainFlea& f : fleas) {
      f.frame = f.frame >= f.frames ? 0 : f.frame + 1;
      const float t = static_cast<float>(f.frame) / static_cast<float>(f.frames);
      f.prev = f.pos;
      f.pos = {f.start.x + (f.end.x - f.start.x) * t, f.start.y + 4 * f.height * t * (1 - t),
               f.start.z + (f.end.z - f.start.z) * t};
      const float dx = f.pos.x - f.prev.x, dy = f.pos.y - f.prev.y, dz = f.pos.z - f.prev.z;
      benchmark::DoNotOptimize(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    benchmark::ClobberMemory();
  }
  perFlea(state, n);
}
BENCHMARK(BM_PlainHopsLoop)->Arg(16)->Arg(64)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
