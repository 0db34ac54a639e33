// 16, 64 and 256 spiders standing on a rolling fixture mesh (a height field
// of 40 x 40 squares of 10, written by the collision data writer) through
// the real collision manager: one alignment each (four segment queries of
// its check module, the sum and the rebuilt root matrix), in time per
// spider, which stays flat as the count grows; beside the plain twin that
// answers the same four probes from the height field's formula.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/shell/TaskSystem.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr SSurfaceAlignRow kSpider = {5, 4, 3, 13, SSurfaceAlignRow::SUM_NORMALISE, 0, 1, true};
constexpr float kStep = 10.0f;
constexpr int kCount = 40;  // squares each way, from -200
constexpr float kStart = -200.0f;

float height(float x, float z) { return 3.0f * std::sin(x / 20.0f) * std::cos(z / 30.0f); }
_sVector3d normalAt(float x, float z) {
  const float dx = 3.0f / 20.0f * std::cos(x / 20.0f) * std::cos(z / 30.0f);
  const float dz = -3.0f / 30.0f * std::sin(x / 20.0f) * std::sin(z / 30.0f);
  const _sVector3d n = {-dx, 1, -dz};
  return n / length(n);
}

struct Field {
  Field() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    std::vector<float> heights;
    for (int z = 0; z <= kCount; ++z) {
      for (int x = 0; x <= kCount; ++x) heights.push_back(height(kStart + kStep * x, kStart + kStep * z));
    }
    division = vrbColliTools::DivisionBuilder(kStart, kStart, 100, 100, 4, 4)
                   .heightfield(vrbColliTools::kColourGround, kStart, kStart, kStep, kCount, kCount, heights)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "field");
    check.m_iType = 0x6300;
  }
  ~Field() {
    land.reset();
    division->unlink();
    delete_CollisionManager();
    tasks.execute();
  }
  // n spiders on a square lattice over the middle of the field, each with
  // its own heading.
  static std::vector<SSurfaceAlignInput> spiders(int n) {
    std::vector<SSurfaceAlignInput> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
      const float x = -150.0f + 300.0f * static_cast<float>(i % side) / static_cast<float>(side);
      const float z = -150.0f + 300.0f * static_cast<float>(i / side) / static_cast<float>(side);
      const float a = 0.7f * static_cast<float>(i);
      out.push_back({{x, height(x, z), z}, {std::sin(a), 0, std::cos(a)}, {0, 1, 0}, normalAt(x, z)});
    }
    return out;
  }
  _acpTaskManager tasks;
  VRBPal::CollisionDivObject* division = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
  VRBCollisionCheckModule check;
};

void perSpider(benchmark::State& state) {
  state.counters["per_spider"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SpiderAlignment(benchmark::State& state) {
  Field field;
  const std::vector<SSurfaceAlignInput> spiders = Field::spiders(static_cast<int>(state.range(0)));
  std::vector<_sMatrix34> roots(spiders.size(), _sMatrix34::unit);
  int hits = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < spiders.size(); ++i) {
      int h = 0;
      vrbAlignToSurface(kSpider, spiders[i], field.check, &roots[i], &h);
      hits += h;
    }
    benchmark::DoNotOptimize(roots.data());
  }
  state.counters["hits_per_spider"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations()) / static_cast<double>(spiders.size());
  perSpider(state);
}
BENCHMARK(BM_SpiderAlignment)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// The anchor: the same probes, sum and rebuild with the surface's height
// and normal from its formula instead of a query.
void BM_PlainAlignment(benchmark::State& state) {
  const std::vector<SSurfaceAlignInput> spiders = Field::spiders(static_cast<int>(state.range(0)));
  std::vector<_sMatrix34> roots(spiders.size(), _sMatrix34::unit);
  const float c = std::cos(3.14159265f / 2), s = std::sin(3.14159265f / 2);
  for (auto _ : state) {
    for (size_t i = 0; i < spiders.size(); ++i) {
      const SSurfaceAlignInput& in = spiders[i];
      _sVector3d sum = in.normal;
      _sVector3d o = in.front * kSpider.probeRadius;
      for (int k = 0; k < kSpider.probes; ++k) {
        const _sVector3d top = in.position + o + in.up * kSpider.upLength;
        if (top.y - kSpider.downLength <= height(top.x, top.z)) sum += normalAt(top.x, top.z);
        o = {o.x * c + o.z * s, o.y, -o.x * s + o.z * c};
      }
      sum = sum / length(sum);
      _sVector3d side = cross(in.front, sum);
      side = side / length(side);
      _sVector3d front = cross(sum, side);
      front = front / length(front);
      _sVector3d x = cross(sum, front);
      x = x / length(x);
      const _sVector3d y = cross(front, x);
      _sMatrix34& m = roots[i];
      for (int r = 0; r < 3; ++r) {
        m.m[r][0] = (&x.x)[r];
        m.m[r][1] = (&y.x)[r];
        m.m[r][2] = (&front.x)[r];
        m.m[r][3] = (&in.position.x)[r] + (&front.x)[r];
      }
    }
    benchmark::DoNotOptimize(roots.data());
  }
  perSpider(state);
}
BENCHMARK(BM_PlainAlignment)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
