/*
 * Times two camera operations with Google Benchmark: the sphere culling test and the rebuilding of
 * the view frustum. Both start from the same camera from makeCamera, so their figures belong to
 * one view. The culling run builds its spheres before the timed loop, so only the tests are
 * measured.
 */
#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

#include "engine/runtime/Camera.h"

namespace {

using ov::_sCamera;
using ov::_sSerial::_sVector4d;

// The frustum update comes last, after projection, position, target and look-at are set.
_sCamera makeCamera() {
  _sCamera camera;
  camera.setPerspective(std::numbers::pi_v<f32> / 3, 2048.0f / 768, 1, 1000);
  camera.vPosition = {10, 5, 40};
  camera.vTarget = {0, 0, 0};
  camera.setLookAt();
  camera.updateViewFrustum();
  return camera;
}

// The culling test of every model tree: 100,000 spheres spread around the
// view, about half of them visible. Reported per sphere.
void BM_CameraIsVisible(benchmark::State& state) {
  const _sCamera camera = makeCamera();
  constexpr size_t kSpheres = 100000;
  std::vector<_sVector4d> spheres(kSpheres);
  // The fixed seed gives the same spheres, and so the same visible share, on each run.
  u32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which an f32 holds exactly, so the result lies in [0, 1).
    return static_cast<f32>(seed >> 8) / static_cast<f32>(1u << 24);
  };
  for (_sVector4d& s : spheres) s = {next() * 400 - 200, next() * 200 - 100, next() * 400 - 350, next() * 5};
  size_t visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (const _sVector4d& s : spheres) visible += camera.isVisible(&s) ? 1 : 0;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSpheres));
  state.counters["visible"] = static_cast<double>(visible) / kSpheres;
  state.counters["ns_per_sphere"] =
      benchmark::Counter(static_cast<double>(kSpheres), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraIsVisible);

void BM_CameraUpdateViewFrustum(benchmark::State& state) {
  _sCamera camera = makeCamera();
  for (auto _ : state) {
    // The small step gives each update a new position to work from.
    camera.vPosition.x += 1e-3f;
    camera.updateViewFrustum();
    benchmark::DoNotOptimize(camera.vPlane);
  }
}
BENCHMARK(BM_CameraUpdateViewFrustum);

}  // namespace

BENCHMARK_MAIN();
