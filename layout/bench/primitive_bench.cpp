// The immediate-primitive upload path of one frame: 1000 textured quads of 4
// vertices (one strip each) and 512 camera-facing particles (one upload),
// into the benchmarks' render environment on the recording GL, in engine
// vertices per second; beside memcpy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "layout/bench/LayoutBenchWorld.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"

namespace {

constexpr int kQuads = 1000;
constexpr int kParticles = 512;
constexpr size_t kVertices = kQuads * 4 + kParticles * 6;
constexpr size_t kVertexBytes = 24;

// The quads and particles of one frame, uploaded in the benchmarks' world.
struct Frame {
  Frame() : env(layoutbench::world().env) {
    for (int q = 0; q < kQuads; ++q) {
      for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(q * 4 + k);
        quads.push_back({f, f * 0.5f, 1.0f, f, 1.0f - f, ov::_sSerial::_sColor8(255, 128, 64, 255)});
      }
    }
    particles.resize(kParticles);
    for (int i = 0; i < kParticles; ++i) {
      particles[i] = {static_cast<float>(i), 2.0f, 3.0f, ov::_sSerial::_sColor8(255, 255, 255, 128), 4.0f, 4.0f,
                      0.0f, 0.0f, 1.0f, 1.0f, i * 97, 0};
    }
  }
  void begin() { layoutbench::world().begin(); }

  QvEnv* env;
  std::vector<QvTextureVertex> quads;
  std::vector<QvParticleVertex> particles;
};

Frame& frame() {
  static Frame f;
  return f;
}

void BM_UploadFrame(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    f.begin();
    QvPrimitiveSetType(QV_PRIMITIVE_STRIP_3D, 1);
    for (int q = 0; q < kQuads; ++q) QvPrimitiveSetTextureVertex(&f.quads[static_cast<size_t>(q) * 4], 4, 4, nullptr);
    QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
    benchmark::DoNotOptimize(QvPrimitiveSetParticleVertex(f.particles.data(), kParticles));
  }
  if (f.env->_primitiveCount != kQuads + 1) state.SkipWithError("an upload was refused");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kVertices));
}

void BM_MemcpyAnchor(benchmark::State& state) {
  std::vector<u8> source(kVertices * kVertexBytes, 7);
  std::vector<u8> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kVertices));
}

BENCHMARK(BM_UploadFrame);
BENCHMARK(BM_MemcpyAnchor);

}  // namespace
