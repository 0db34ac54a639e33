// The ride vehicle's frame on a circular course (radius 100, one degree a
// frame at speed 216) in a collision world, over a flat ground under the
// whole circle held by a land module:
// - exec: receivers, easing, distance, lag, course point, the kind step
//   (the walk rides the course), matrices, eye and both bodies' frame.
// - the falling ground step: one downward probe of the land.
// Anchor: the same course point and orientation in plain code, two
// sine/cosine pairs for the point and three for the orientation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/TaskSystem.h"

namespace {

constexpr float kPi = 3.14159265f;

struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    ixo::writer::Animation circle("circle", 361, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = circle.cameras.emplace_back();
    track.name = "cam";
    for (int k : {0, 2, 6, 8}) track.keys[k].samples.resize(361);
    for (int f = 0; f <= 360; ++f) {
      const float a = static_cast<float>(f) * kPi / 180.0f, b = static_cast<float>(f + 1) * kPi / 180.0f;
      track.keys[0].samples[f] = 100.0f * std::sin(a);
      track.keys[2].samples[f] = 100.0f * std::cos(a);
      track.keys[6].samples[f] = 100.0f * std::sin(b);
      track.keys[8].samples[f] = 100.0f * std::cos(b);
    }
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(circle), 1);
    banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_CollisionManager();
    vrbColliTools::DivisionBuilder b(-200.0f, -200.0f, 50.0f, 50.0f, 8, 8);
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) {
        const float x0 = -200.0f + 50.0f * static_cast<float>(x), z0 = -200.0f + 50.0f * static_cast<float>(z);
        b.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + 50.0f, z0 + 50.0f);
      }
    }
    VRBPal::CollisionDivObject* ground = b.build();
    land = std::make_unique<VRBCollisionLandModule>(ground, "ground");
    ground->unlink();
    land->setMatrixPtr(&ov::_sSerial::_sMatrix34::unit, 0);
    vehicle = std::make_unique<acpVehicle>();
    vehicle->setSplineFile("circle");
    vehicle->init(0);
    vehicle->setTgtSpeed(216, 0);
  }
  ~World() {
    vehicle.reset();
    land.reset();
    delete_CollisionManager();
    g_pBankManager = nullptr;
    banks.reset();
    ixo::AnimDatabase::terminate();
    palvoren::System::terminateSystem();
  }
  std::unique_ptr<vrbBankManager> banks;
  _acpTaskManager tasks;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::unique_ptr<acpVehicle> vehicle;
};

World& world() {
  static World w;
  return w;
}

void BM_VehicleExec(benchmark::State& state) {
  acpVehicle& v = *world().vehicle;
  for (auto _ : state) {
    v.exec();
    benchmark::DoNotOptimize(v.m_vEyePos);
  }
  state.counters["distance"] = v.m_fDistance;
}
BENCHMARK(BM_VehicleExec)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_VehicleGroundStep(benchmark::State& state) {
  acpVehicle& v = *world().vehicle;
  v.m_vPos.y = 40.0f;
  for (auto _ : state) {
    v.calc_ground(true);
    // Lifted back up now and then, so the probe keeps finding the ground
    // below a falling vehicle.
    if (v.m_vPos.y < 1.0f) v.m_vPos.y = 40.0f;
    benchmark::DoNotOptimize(v.m_vPos);
  }
}
BENCHMARK(BM_VehicleGroundStep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_AnchorPlainCoursePoint(benchmark::State& state) {
  float distance = 0.0f, out[12] = {};
  for (auto _ : state) {
    distance = std::fmod(distance + 1.0f, 360.0f);
    const float a = distance * kPi / 180.0f, b = (distance + 1.0f) * kPi / 180.0f;
    const float px = 100.0f * std::sin(a), pz = 100.0f * std::cos(a);
    const float yaw = std::atan2(100.0f * std::sin(b) - px, 100.0f * std::cos(b) - pz);
    const float sy = std::sin(yaw), cy = std::cos(yaw), sx = std::sin(0.0f), cx = std::cos(0.0f);
    const float sz = std::sin(0.0f), cz = std::cos(0.0f);
    const float m[12] = {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx, px,
                         cx * sz, cx * cz, -sx, 10.0f,
                         -sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx, pz};
    for (int i = 0; i < 12; ++i) out[i] = m[i];
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorPlainCoursePoint)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
