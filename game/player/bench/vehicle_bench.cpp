// The ride vehicle's frame on a circular course (radius 100, one degree a
// frame at speed 216) in a collision world, over a flat ground under the
// whole circle held by a land module:
// - exec: receivers, easing, distance, lag, course point, the kind step
//   (the walk rides the course), matrices, eye and both bodies' frame.
// - the falling ground step: one downward probe of the land.
// - each movement kind's step, the boat on a water column outside the
//   circle; its anchor is the same corner arithmetic without the probes.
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
        // The last column, outside the circle, is water over a bottom 20
        // down: the boat's ground.
        if (x == 7) {
          b.plane(vrbColliTools::kColourGround, -20.0f, x0, z0, x0 + 50.0f, z0 + 50.0f);
          b.plane(vrbColliTools::kColourWater, 0.0f, x0, z0, x0 + 50.0f, z0 + 50.0f);
        } else {
          b.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + 50.0f, z0 + 50.0f);
        }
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

// One kind's step (calc_vehicle) at a course point moving a unit a frame
// along z and back: the boat on the water, the others on the land.
void BM_VehicleKindStep(benchmark::State& state) {
  acpVehicle& v = *world().vehicle;
  const s32 kind = static_cast<s32>(state.range(0));
  const float x = kind == acpVehicle::KIND_BOAT ? 175.0f : -100.0f;
  v.m_iKind = kind;
  v.m_iSubMode = 0;
  v.m_vPos = v.m_vCoursePos = {x, 0.0f, -100.0f};
  v.m_vCourseDir = {0.0f, 0.0f, 1.0f};
  v.m_vCourseTilt = {0.0f, 1.0f, 0.0f};
  v.m_vLocalVelocity = {0.0f, 0.0f, -1.0f};
  v.m_angle = acpAngle::zero;
  float z = -100.0f;
  for (auto _ : state) {
    z = z < 100.0f ? z + 1.0f : -100.0f;
    v.m_vCoursePos = {x, 0.0f, z};
    v.calc_vehicle();
    benchmark::DoNotOptimize(v.m_vPos);
  }
  state.SetLabel(kind == acpVehicle::KIND_WALK      ? "walk"
                 : kind == acpVehicle::KIND_JEEP    ? "jeep"
                 : kind == acpVehicle::KIND_BOAT    ? "boat"
                 : kind == acpVehicle::KIND_TUBE    ? "tube"
                 : kind == acpVehicle::KIND_CLIMB   ? "climb"
                 : kind == acpVehicle::KIND_ELEPHANT ? "elephant"
                                                     : "heli");
}
BENCHMARK(BM_VehicleKindStep)->DenseRange(0, 6)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The arithmetic of a ground kind's step without its probes: four corners
// turned and placed, their springs on a level ground, pitch and roll.
void BM_AnchorPlainCorners(benchmark::State& state) {
  const float offsets[4][3] = {{9, 0, 13}, {-9, 0, 13}, {9, 0, -17}, {-9, 0, -17}};
  float height[4] = {}, speed[4] = {}, yaw = 0.0f, out[3] = {};
  for (auto _ : state) {
    yaw += 0.001f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    float corner[4][3];
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
      corner[i][0] = c * offsets[i][0] + s * offsets[i][2];
      corner[i][2] = -s * offsets[i][0] + c * offsets[i][2];
      const float o = corner[i][1] = 0.0f;
      if (o < height[i]) height[i] = o;
      height[i] = std::fmin(6.0f, std::fmax(-6.0f, height[i]));
      speed[i] = (speed[i] - height[i] * 0.1f) * 0.85f;
      height[i] += speed[i];
      corner[i][1] += height[i];
      sum += height[i];
    }
    const float vy = (corner[0][1] - corner[2][1] + corner[1][1] - corner[3][1]) * 0.5f;
    const float wy = (corner[0][1] - corner[1][1] + corner[2][1] - corner[3][1]) * 0.5f;
    out[0] = std::atan2(-vy, 30.0f);
    out[1] = std::atan2(wy, 18.0f);
    out[2] = sum * 0.25f;
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorPlainCorners)->Iterations(20000)->Unit(benchmark::kMicrosecond);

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
