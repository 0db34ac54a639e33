// The immediate-primitive upload path of one frame: 1000 textured quads of 4
// vertices (one strip each) and 512 camera-facing particles (one upload),
// into a render environment on the recording GL, in engine vertices per
// second; beside memcpy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"

namespace {

constexpr int kQuads = 1000;
constexpr int kParticles = 512;
constexpr size_t kVertices = kQuads * 4 + kParticles * 6;
constexpr size_t kVertexBytes = 24;

struct Frame {
  Frame() {
    ov::_sSystem::ulWindowSizeX = 1280;
    ov::_sSystem::ulWindowSizeY = 720;
    ov::_sScene::initialize();
    ov::_sPrimitive::initializeWorkBuffer(1 << 20, 2048);
    manager.initialize(8);
    manager.createPacketList(2048);
    manager.attachCamera(&camera);
    QvContainer::Init(512);
    env = QvEnv::createQvEnv(&manager, true, 0);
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
  ~Frame() {
    QvEnv::TerminateQvEnv();
    QvContainer::DeleteAll();
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sScene::terminate();
  }
  // What the draw phase does before the next frame's uploads.
  void begin() {
    QvEnv::DrawAllPrimitive(env);
    ov::_sPrimitive::reset();
    ov::_sScene::initializePacket();
    manager.initializePacketList();
    manager.beginPacketList();
  }

  ov::GLRecorder gl;
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  QvEnv* env = nullptr;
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
