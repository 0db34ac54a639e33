// A busy frame of the floating bodies over a water surface made by the
// collision data writer: the moving stage body rocking a stage manager's
// current slot of two trees and four powerboats bobbing in AI mode (every
// mass's water query, the springs' sub-steps, the poses, the area write and
// the boats' grid relinks), in milliseconds per frame, with the stage
// collision queries the frame asks; beside a plain loop doing the same
// masses' spring sub-steps on bare floats.
#include "game/enemy/bench/EnemyBenchWorld.h"
// (the world first: its writer before the window headers)

#include <cmath>
#include <vector>

#include "game/object/ObjStage.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/stage/StageManager.h"

// The collision room's query entries that the other rooms call, counted: a
// segment or vertical query, or a search started, is one stage query
// whichever way it was asked (the calls inside the room are not seen by
// the link). The link wraps each symbol listed here (--wrap, from this
// list: game/object/CMakeLists.txt reads the lines that start with "  X(");
// a symbol that is no longer there fails the link.
// X(result, symbol, parameters, arguments)
using V3 = ov::_sSerial::_sVector3d;
#define VR_STAGE_QUERIES(X)                                                                                           \
  X(int, _ZNK23VRBCollisionCheckModule13getCollisionLERKN2ov8_sSerial10_sVector3dES4_,                                \
    (const void* self, const V3& end, const V3& start), (self, end, start))                                           \
  X(int, _ZNK23VRBCollisionCheckModule13getCollisionVERKN2ov8_sSerial10_sVector3dE, (const void* self, const V3& at), \
    (self, at))                                                                                                       \
  X(void, _ZNK23VRBCollisionCheckModule22getCollisionSearchInitEv, (const void* self), (self))                        \
  X(int, _Z16vrbGetCollisionLRKN2ov8_sSerial10_sVector3dES3_i, (const V3& end, const V3& start, int mask),            \
    (end, start, mask))                                                                                               \
  X(int, _Z16vrbGetCollisionVRKN2ov8_sSerial10_sVector3dEi, (const V3& at, int mask), (at, mask))                     \
  X(void, _Z25vrbGetCollisionSearchInitv, (), ())

namespace {
unsigned long long g_stageQueries = 0;
}  // namespace

#define VR_STAGE_QUERY_WRAP(result, symbol, parameters, arguments) \
  extern "C" result __real_##symbol parameters;                    \
  extern "C" result __wrap_##symbol parameters {                   \
    ++g_stageQueries;                                              \
    return __real_##symbol arguments;                              \
  }
VR_STAGE_QUERIES(VR_STAGE_QUERY_WRAP)
#undef VR_STAGE_QUERY_WRAP

namespace {

namespace tools = vrbColliTools;

constexpr int kBoats = 4;
// The masses a frame steps: the platform's seven and five a boat.
constexpr int kMasses = 7 + 5 * kBoats;

struct WaterWorld : EnemyBenchWorld {
  WaterWorld() : EnemyBenchWorld(20.0f) {
    addLand(tools::DivisionBuilder(-2000, -2000, 4000, 4000, 4, 4)
                .plane(tools::kColourWater, -24, -1900, -1900, 1900, 1900)
                .build(),
            "bench");
  }
};

void BM_FloatingFrame(benchmark::State& state) {
  WaterWorld world;
  VRBStageManager stage;
  new_ObjStage();
  for (int i = 0; i < kBoats; ++i) {
    ov::_sSerial::_sMatrix34 at = enemybench::placedAt(-150.0f + 100.0f * static_cast<float>(i), -200.0f);
    new_ObjVehicleBoat(&at);
  }
  for (int i = 0; i < 60; ++i) world.tasks.execute();  // afloat
  const unsigned long long queries = g_stageQueries;
  for (auto _ : state) {
    TObjStage::s_addForceWorld({60, 0, -300}, {0, -0.4f, 0});
    world.tasks.execute();
  }
  state.counters["ms_per_frame"] =
      benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["stage_queries_per_frame"] =
      static_cast<double>(g_stageQueries - queries) / static_cast<double>(state.iterations());
  TObjBase::s_bTerminateAll = true;
  world.tasks.execute();
  TObjBase::s_bTerminateAll = false;
}
BENCHMARK(BM_FloatingFrame);

// The anchor: the same masses joined in rings by springs, five sub-steps of
// gravity, a free step, a level floor and the spring pushes on bare floats.
void BM_PlainFloatingSprings(benchmark::State& state) {
  struct P {
    float x, y, z, vx, vy, vz;
  };
  std::vector<P> ps(kMasses);
  for (int i = 0; i < kMasses; ++i) ps[static_cast<size_t>(i)] = {static_cast<float>(i) * 10, 0, 0, 0, 0, 0};
  for (auto _ : state) {
    for (int sub = 0; sub < 5; ++sub) {
      for (P& p : ps) {
        p.vy -= 9.8f / 300.0f;
        p.x += 2 * p.vx / 300.0f;
        p.y += 2 * p.vy / 300.0f;
        p.z += 2 * p.vz / 300.0f;
        if (p.y < -24) {
          p.y = -24;
          p.vy = -p.vy * 0.3f;
        }
      }
      for (int i = 0; i < kMasses; ++i) {
        P& a = ps[static_cast<size_t>(i)];
        P& b = ps[static_cast<size_t>((i + 1) % kMasses)];
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-6f;
        const float f = 8.0f * (l - 10.0f) / l;
        a.vx -= f * dx * 0.5f;
        a.vy -= f * dy * 0.5f;
        a.vz -= f * dz * 0.5f;
        b.vx += f * dx * 0.5f;
        b.vy += f * dy * 0.5f;
        b.vz += f * dz * 0.5f;
      }
    }
    benchmark::DoNotOptimize(ps.data());
  }
  state.counters["ms_per_frame"] =
      benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainFloatingSprings);

}  // namespace

BENCHMARK_MAIN();
