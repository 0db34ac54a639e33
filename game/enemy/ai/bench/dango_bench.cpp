// A wave of 8, 30 and 120 crawling dangos on a flat ground, each with its
// body and its seven masses in the separation terminal: the whole frame (the
// task walk: modes, body, soft body five sub-steps, model, antennae, the
// terminal) in time per dango, and the terminal's calc alone on the same
// registrations; the frame over whole waves; beside a plain loop stepping
// as many seven-mass chains of springs five sub-steps a frame over plain
// arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/enemy/ai/tests/DangoFixture.h"

#include "base/reflection/System.h"
#include "game/player/Vehicle.h"

namespace {

using enemytest::DangoBank;
using enemytest::SpeciesBank;
using T = TEnemyDango;

void perDango(benchmark::State& state) {
  state.counters["per_dango"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// A game task system, an enemy manager, a collision manager with a flat
// ground at y = -20, a still ride camera at the origin looking down -z, the
// ride vehicle there, and the dango's models.
struct World {
  World() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SpeciesBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    bank = std::make_unique<DangoBank>();
    bank->open();
    new_EnemyManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    division = vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                   .plane(vrbColliTools::kColourGround, -20, -900, -900, 900, 900)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "ground");
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    enemytest::poseRideCamera(cameras, {0, 0, 0}, {0, 0, -50});
    g_pVehicle = &vehicle;
  }
  ~World() {
    g_pVehicle = nullptr;
    g_pAcpMain = nullptr;
    land.reset();
    division->unlink();
    delete_CollisionManager();
    delete_EnemyManager();
    bank.reset();
    SpeciesBank::TearDownTestSuite();
  }
  // A wave of n gathering dangos 600 in front of the camera, settled for a
  // frame; the earlier wave ended.
  void wave(int n) {
    for (T* d = T::s_pLast; d != nullptr; d = d->m_pOlder) d->setTerminate(true);
    tasks.execute();
    tasks.execute();
    T::s_vCreateOffset = {0, 0, 600};
    T::s_eVarietyCreate = 0;
    for (int i = 0; i < n; ++i) new_Dango(ov::_sSerial::_sMatrix34::unit, nullptr);
    tasks.execute();
  }
  _acpTaskManager tasks;
  std::unique_ptr<DangoBank> bank;
  acpMain main;
  acpCameraManager cameras;
  acpVehicle vehicle;
  VRBPal::CollisionDivObject* division = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
};

// A new wave every 300 frames, before it crawls near the camera.
constexpr int kWaveFrames = 300;

void BM_DangoWaveFrame(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  world.wave(n);
  int frames = 0;
  for (auto _ : state) {
    if (++frames == kWaveFrames) {
      state.PauseTiming();
      world.wave(n);
      frames = 0;
      state.ResumeTiming();
    }
    world.tasks.execute();
  }
  perDango(state);
}
BENCHMARK(BM_DangoWaveFrame)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

// Whole waves: each iteration a new wave's 300 frames, from coming to
// crowding near the camera. The frame figure above depends on how far into
// a wave its iterations reach; this one does not.
void BM_DangoWholeWave(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    world.wave(n);
    state.ResumeTiming();
    for (int frame = 0; frame < kWaveFrames; ++frame) world.tasks.execute();
  }
  state.counters["per_dango_frame"] = benchmark::Counter(static_cast<double>(n) * kWaveFrames,
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_DangoWholeWave)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DangoWaveTerminal(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  world.wave(n);
  for (int i = 0; i < 30; ++i) world.tasks.execute();
  TVrbObjModulePhysicsCoreTerminal* terminal = TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal;
  for (auto _ : state) {
    terminal->calcCollisionNearly();
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = TVrbObjModulePhysicsCoreTerminal::s_iCount;
  perDango(state);
}
BENCHMARK(BM_DangoWaveTerminal)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

// The anchor: n chains of seven points joined by six damped springs, five
// sub-steps of gravity, motion and spring pushes a frame, over plain arrays.
void BM_PlainSpringChains(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  struct P {
    float x, y, z, vx, vy, vz;
  };
  std::vector<P> points(static_cast<size_t>(n) * 7);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<float>(i % 7) * 2, 0, 0, 0, 0, 0};
  constexpr float dt = 1.0f / 300, k = 3, c = 16, rest = 2;
  for (auto _ : state) {
    for (int step = 0; step < 5; ++step) {
      for (P& p : points) {
        p.vy -= 98 * dt;
        p.x += 2 * p.vx * dt;
        p.y += 2 * p.vy * dt;
        p.z += 2 * p.vz * dt;
        if (p.y < -20) {
          p.y = -20;
          p.vy = -0.1f * p.vy;
        }
      }
      for (int chain = 0; chain < n; ++chain) {
        for (int s = 0; s < 6; ++s) {
          P& a = points[static_cast<size_t>(chain) * 7 + s];
          P& b = points[static_cast<size_t>(chain) * 7 + s + 1];
          const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
          const float len = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-6f;
          const float f = (k * (len - rest) - c * ((a.vx - b.vx) * dx + (a.vy - b.vy) * dy + (a.vz - b.vz) * dz) / len) / len * 0.5f * dt;
          a.vx -= f * dx;
          a.vy -= f * dy;
          a.vz -= f * dz;
          b.vx += f * dx;
          b.vy += f * dy;
          b.vz += f * dz;
        }
      }
    }
    benchmark::DoNotOptimize(points.data());
  }
  perDango(state);
}
BENCHMARK(BM_PlainSpringChains)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
