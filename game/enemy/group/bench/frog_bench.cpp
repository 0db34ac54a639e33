// 8, 32 and 128 machine-gun frogs hopping across a fixture pond toward a far
// camera: one whole frame of them (the module container with the frog's
// hooks, the model, the ground rays every third frame and at every hop, the
// water-surface check), beside a plain loop stepping as many points along
// straight hops. Every 1000 frames the frogs go back to their start, off
// the clock, so they never reach the camera or the pond's edge. Figures in
// microseconds per frog.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kHalf = 3000.0f;  // the pond runs from -3000 to 3000 each way
constexpr int kResetEvery = 1000;

struct Pond {
  explicit Pond(int n) {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    enemytest::SpeciesBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    enemytest::poseRideCamera(cameras, {0, 20, 2500}, {0, 20, 0});
    acpPlayer::s_bNoPlayer = true;  // someone is in play: the frogs may hop
    new_EnemyManager();
    new_CollisionManager();
    vrbColliTools::DivisionBuilder b(-kHalf, -kHalf, kHalf, kHalf, 2, 2);
    for (float x : {-kHalf, 0.0f}) {
      for (float z : {-kHalf, 0.0f}) {
        b.plane(vrbColliTools::kColourWater, 0, x, z, x + kHalf, z + kHalf);
        b.plane(vrbColliTools::kColourGround, -100, x, z, x + kHalf, z + kHalf);
      }
    }
    division = b.build();
    land = std::make_unique<VRBCollisionLandModule>(division, "pond");
    const vrtest::TempDir dir("frog_bench");
    bank.add("system/model/tt_kid_frog.efo", enemytest::fixtureModelBytes(
                                                 {"tt_kid_frog.efo", {{{"offset"}, {"j_chest", "offset", {0, 1, 0}}}}}));
    for (const VRBEnemySOModule::SAnimationTable& row : Animation_Frog) {
      bank.add(std::string("system/anim/") + row.file,
               enemytest::fixtureAnimationBytes({row.file, 60, "j_chest", 0.0f}));
    }
    bank.add(std::string("collision/enemy/") + Collision_Frog[0].m_pFileName,
             enemytest::fixtureCollisionBytes({"col_colli_j_chest.pvo", "j_chest", 1.0f}, dir));
    bank.open();
    for (int i = 0; i < n; ++i) {
      const _sVector3d at{static_cast<float>(i % 16) * 40.0f - 300.0f, 0, -static_cast<float>(i / 16) * 40.0f};
      frogs.push_back(static_cast<TEnemyFrog*>(
          new_EnemyFrogNormalMachinegun(enemytest::at(at.x, at.y, at.z), nullptr)));
      starts.push_back(at);
    }
    for (int f = 0; f < 3; ++f) tasks->execute();
  }
  ~Pond() {
    delete_EnemyManager();
    tasks->execute();
    delete tasks;
    land.reset();
    division->unlink();
    delete_CollisionManager();
    acpPlayer::s_bNoPlayer = false;
    g_pAcpMain = nullptr;
    enemytest::SpeciesBank::TearDownTestSuite();
  }
  // Every frog back at its start, about to aim its next hop.
  void reset() {
    for (size_t i = 0; i < frogs.size(); ++i) {
      frogs[i]->m_Modules.m_MoveModule.m_vPos = starts[i];
      frogs[i]->m_iState = TEnemyFrog::STATE_HOP_AIM;
      frogs[i]->m_iStateTime = 0;
    }
  }
  acpMain main;
  acpCameraManager cameras;
  _acpTaskManager* tasks;
  VRBPal::CollisionDivObject* division;
  std::unique_ptr<VRBCollisionLandModule> land;
  banktest::MountedBank bank{"frog_bench"};
  std::vector<TEnemyFrog*> frogs;
  std::vector<_sVector3d> starts;
};

void BM_HoppingFrogsFrame(benchmark::State& state) {
  Pond pond(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    if (++frame % kResetEvery == 0) {
      state.PauseTiming();
      pond.reset();
      state.ResumeTiming();
    }
    pond.tasks->execute();
  }
  int hopping = 0;
  for (const TEnemyFrog* f : pond.frogs) hopping += f->m_iState >= TEnemyFrog::STATE_HOP_AIM ? 1 : 0;
  state.counters["hopping"] = hopping;
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HoppingFrogsFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// The anchor: N points stepping along straight hops of 20 frames, a new
// hop of 15 toward a far point every 23 frames.
void BM_PlainHopSteps(benchmark::State& state) {
  struct Hop {
    _sVector3d start, end, pos;
    int t;
  };
  std::vector<Hop> hops(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < hops.size(); ++i) {
    const _sVector3d p{static_cast<float>(i) * 3.0f, 0, 0};
    hops[i] = {p, p, p, static_cast<int>(i % 23)};
  }
  for (auto _ : state) {
    for (Hop& h : hops) {
      if (++h.t == 23) {
        h.t = 0;
        h.start = h.pos;
        const _sVector3d d{-h.pos.x, 20 - h.pos.y, 2500 - h.pos.z};
        const float s = 15.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        h.end = {h.pos.x + d.x * s, h.pos.y + d.y * s, h.pos.z + d.z * s};
      }
      const float u = static_cast<float>(std::min(h.t, 20)) / 20.0f;
      h.pos = {h.start.x + (h.end.x - h.start.x) * u, h.start.y + (h.end.y - h.start.y) * u,
               h.start.z + (h.end.z - h.start.z) * u};
    }
    benchmark::DoNotOptimize(hops.data());
  }
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainHopSteps)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
