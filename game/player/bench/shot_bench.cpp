// 24 live machine-gun shots flying over the fixture ground among 40 enemy
// sphere bodies (passable, as sights are: every one met is reported and
// passed): one frame of their calc procedures, the segment queries
// included. A volley of 24 is fired from the middle outward at a time, a
// shot every 15 degrees, 10 units above the ground; a new volley replaces
// it (outside the timing) once it has flown its life. The anchor tests the
// same 24 segments against the same 40 spheres and the ground plane in
// plain code.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/shell/TaskSystem.h"

namespace {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

constexpr int kShots = 24;
constexpr int kBodies = 40;
constexpr float kPi = 3.14159265f;
constexpr float kBodyRadius = 4.0f;

class Body : public VRBCollisionNoModelModule {
 public:
  explicit Body(const M34* at) {
    init({kBodyRadius, 0x10400});
    initMatrixPtr(at, 0);
    calc();
  }
};

struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_CollisionManager();
    vrbColliTools::DivisionBuilder b(-400.0f, -400.0f, 100.0f, 100.0f, 8, 8);
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) {
        const float x0 = -400.0f + 100.0f * static_cast<float>(x), z0 = -400.0f + 100.0f * static_cast<float>(z);
        b.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + 100.0f, z0 + 100.0f);
      }
    }
    VRBPal::CollisionDivObject* ground = b.build();
    land = std::make_unique<VRBCollisionLandModule>(ground, "ground");
    ground->unlink();
    land->setMatrixPtr(&M34::unit, 0);
    // Two rings of bodies across the shots' paths.
    for (int i = 0; i < kBodies; ++i) {
      const float a = static_cast<float>(i) * 2.0f * kPi / (kBodies / 2);
      const float r = i < kBodies / 2 ? 60.0f : 150.0f;
      at[i] = M34{{{1, 0, 0, r * std::sin(a)}, {0, 1, 0, 10}, {0, 0, 1, r * std::cos(a)}}};
      bodies.push_back(std::make_unique<Body>(&at[i]));
    }
    new_Player();
    col_pos1P = {0, 10, 0};
  }
  ~World() {
    shots.reset();
    delete_Player();
    bodies.clear();
    land.reset();
    delete_CollisionManager();
    palvoren::System::terminateSystem();
  }
  // A fresh volley in a task manager of its own.
  void volley() {
    shots.reset();  // only the top manager of a system may go
    shots = std::make_unique<_acpTaskManager>();
    shots->initialize(0);
    for (int i = 0; i < kShots; ++i) {
      const float a = static_cast<float>(i) * 2.0f * kPi / kShots;
      gan_v[0][0] = 400.0f * std::sin(a);
      gan_v[0][1] = 0.0f;
      gan_v[0][2] = 400.0f * std::cos(a);
      new tskPlayerShotGun(60.0f, 60, 0.0f, 0, 1);
    }
  }
  _acpTaskManager tasks;
  std::unique_ptr<_acpTaskManager> shots;
  std::unique_ptr<VRBCollisionLandModule> land;
  M34 at[kBodies];
  std::vector<std::unique_ptr<Body>> bodies;
};

World& world() {
  static World w;
  return w;
}

void BM_GunShotsAmongBodies(benchmark::State& state) {
  World& w = world();
  w.volley();
  int frame = 0;
  for (auto _ : state) {
    w.shots->execute();
    if (++frame > 61) {
      state.PauseTiming();
      w.volley();
      frame = 0;
      state.ResumeTiming();
    }
  }
  state.counters["shots"] = kShots;
  state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_GunShotsAmongBodies)->Iterations(6100)->Unit(benchmark::kMicrosecond);

// The plain twin of one frame: each shot's segment against every body
// (nearest point strictly inside the radius) and the ground plane.
void BM_AnchorPlainSegmentsAmongSpheres(benchmark::State& state) {
  World& w = world();
  V3 centre[kBodies];
  for (int i = 0; i < kBodies; ++i) centre[i] = {w.at[i].m[0][3], w.at[i].m[1][3], w.at[i].m[2][3]};
  V3 pos[kShots], step[kShots];
  auto reset = [&] {
    for (int i = 0; i < kShots; ++i) {
      const float a = static_cast<float>(i) * 2.0f * kPi / kShots;
      pos[i] = {0, 10, 0};
      step[i] = {60.0f * std::sin(a), 0.0f, 60.0f * std::cos(a)};
    }
  };
  reset();
  int frame = 0, hits = 0;
  for (auto _ : state) {
    for (int s = 0; s < kShots; ++s) {
      const V3 a = pos[s], d = step[s];
      const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
      for (const V3& c : centre) {
        float t = ((c.x - a.x) * d.x + (c.y - a.y) * d.y + (c.z - a.z) * d.z) / dd;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float ox = a.x + d.x * t - c.x, oy = a.y + d.y * t - c.y, oz = a.z + d.z * t - c.z;
        hits += ox * ox + oy * oy + oz * oz < kBodyRadius * kBodyRadius ? 1 : 0;
      }
      hits += (a.y > 0.0f) != (a.y + d.y > 0.0f) ? 1 : 0;
      pos[s] = {a.x + d.x, a.y + d.y, a.z + d.z};
    }
    if (++frame > 61) {
      reset();
      frame = 0;
    }
    benchmark::DoNotOptimize(hits);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorPlainSegmentsAmongSpheres)->Iterations(6100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
