// Fleas on a fixture ground under a ride camera: one frame of 16, 64, 100
// and 256 fleas hopping along a long course (a swarm holds at most 100, so
// 256 hop as swarms of 100, 100 and 56 on the one course), and one frame of
// the flea manager's layout 1 with both players (60 fleas) and layout 2
// with one player (up to 68), in time per flea; beside an anchor that moves
// as many plain points along the same hop parabola in a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/Bone.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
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
    if (g_pEnemyArrange != nullptr) g_pEnemyArrange->activeList().clear();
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
  // An arrangement point by name at p.
  void point(const char* name, const _sVector3d& p) {
    auto bone = std::make_unique<ov::_sSerial::_sBone>();
    bone->name = name;
    bone->mtxLocal = enemytest::at(p.x, p.y, p.z);
    entries.push_back({bone.get(), 0});
    bones.push_back(std::move(bone));
    VRBArrangeArrayElem elem;
    elem.entry = &entries.back();
    g_pEnemyArrange->activeList().push_back(elem);
  }
  // The fleas of the manager's swarms.
  static int fleas(const FleaManager& manager) {
    int n = 0;
    for (int g = 0; g < FleaManager::kGroups; ++g) {
      if (const FleaGroup* group = manager.getGroup(g)) n += group->getFleaNum();
    }
    return n;
  }
  VRBPal::CollisionDivObject* division = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::list<VRBArrangeArrayElemEnecon> entries;
  std::vector<std::unique_ptr<ov::_sSerial::_sBone>> bones;
};

// A long course, so that a swarm hops for thousands of frames before its
// fleas leap.
const _sVector3d kCourse[] = {{-150, 0, -150}, {150, 0, -150}, {150, 0, 150}, {-150, 0, 150}, {-150, 0, -140}};

void BM_FleaSwarmFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world;
  std::vector<std::unique_ptr<FleaGroup>> groups;
  auto fresh = [&] {
    groups.clear();
    world.tasks.execute();
    for (int left = n; left > 0; left -= FleaGroup::kSlots) {
      groups.push_back(std::make_unique<FleaGroup>(std::min(left, FleaGroup::kSlots), kCourse, 5));
    }
    for (bool making = true; making;) {
      world.tasks.execute();
      making = false;
      for (auto& g : groups) {
        g->calc();
        making = making || g->getFleaMakeNum() < g->getFleaStartNum();
      }
    }
  };
  fresh();
  for (auto _ : state) {
    world.tasks.execute();
    bool whole = true;
    for (auto& g : groups) {
      g->calc();
      whole = whole && g->getFleaNum() == g->getFleaStartNum();
    }
    if (!whole) {
      state.PauseTiming();
      fresh();
      state.ResumeTiming();
    }
  }
  perFlea(state, n);
  groups.clear();
  world.tasks.execute();
}
BENCHMARK(BM_FleaSwarmFrame)->Arg(16)->Arg(64)->Arg(100)->Arg(256)->Unit(benchmark::kMicrosecond);

// Arguments: the layout and the players. Layout 2 starts its swarms from
// the three arrangement points of the flea's entries 9 to 11, and its
// count of fleas changes as its waves start and its fleas leap: the time
// per flea is over the fleas of each timed frame.
void BM_FleaManagerFrame(benchmark::State& state) {
  World world;
  const int layout = static_cast<int>(state.range(0));
  if (state.range(1) < 2) world.two.status = acpPlayer::STATUS_OUT;
  for (int entry = 9; entry <= 11; ++entry) {
    const char* key = nullptr;
    VRBEnemyArrange_getStrKey(TEnemyFlea::kKind, entry, &key, nullptr);
    world.point(key, {static_cast<float>(entry - 10) * 40, 0, -60});
  }
  FleaManager::SOptionData option;
  option.iType = layout;
  FleaManager* manager = nullptr;
  auto fresh = [&] {
    if (manager != nullptr) manager->terminate();
    world.tasks.execute();
    manager = new FleaManager(enemytest::at(0, 0, -60), &option);
    for (int i = 0; i < 80; ++i) world.tasks.execute();  // every wave started and made
  };
  fresh();
  double fleaFrames = 0;
  int most = 0;
  for (auto _ : state) {
    world.tasks.execute();
    const int n = World::fleas(*manager);
    fleaFrames += n;
    most = std::max(most, n);
    if (manager->isFinish()) {
      state.PauseTiming();
      manager = nullptr;
      world.tasks.execute();
      fresh();
      state.ResumeTiming();
    }
  }
  state.counters["per_flea"] = benchmark::Counter(fleaFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fleas_mean"] = benchmark::Counter(fleaFrames, benchmark::Counter::kAvgIterations);
  state.counters["fleas_most"] = most;
  if (manager != nullptr) manager->terminate();
  world.tasks.execute();
}
BENCHMARK(BM_FleaManagerFrame)->Args({1, 2})->Args({2, 1})->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_PlainHopsLoop)->Arg(16)->Arg(64)->Arg(100)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
