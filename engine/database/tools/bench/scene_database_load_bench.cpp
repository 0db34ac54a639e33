// Loading a 10 MB scene database from memory on the software renderer: 600
// textured boxes, each with its own 64 x 64 image, texture, material and
// shape header (5400 records). The parse (object graph from the bytes) and
// the set-up (slot table, shaders, GL textures, vertex and index buffers,
// shape headers) are measured apart, and the whole createFromMemory once
// more. Starts its own Xvfb when no DISPLAY is set; the shader set comes
// from the build's data directory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/shader/ShaderManager.h"
// Last: the X headers define names (None) the records use.
#include "engine/database/bench/BenchGraphics.h"

namespace {

using ov::_sScene;
using ov::_sSerial::_sSceneDatabase;

constexpr int kBoxes = 600;

const std::vector<u8>& database() {
  static const std::vector<u8> bytes = [] {
    ov::sdb::SceneBuilder b("large");
    for (int i = 0; i < kBoxes; ++i) {
      const std::string name = "box" + std::to_string(i);
      auto* image = b.addImage(name, ov::dds::pixelHeader(7, 64, 64, 1), {.seed = static_cast<u32>(i + 1)});
      auto* texture = b.addTexture(name, image);
      auto* material = b.addMaterial(name, {.shaderDesc = 0x10102, .textures = {texture}});
      b.addShapeHeader(name, {{b.addBox(name, {.format = "PNT"}), material}});
    }
    return b.bytes();
  }();
  return bytes;
}

// The engine with its shaders and an empty scene table for one benchmark.
class Engine {
 public:
  Engine() {
    if (!m_graphics.why().empty()) return;
    setenv("VUD_DIR", VR_DATA_DIR, 0);
    _sScene::initialize();
    _sScene::initializeShader();
    m_graphics.require(_sScene::pShaderManager != nullptr && _sScene::pShaderManager->getShaderNumber() > 0,
                       "the shader set did not start");
    m_graphics.require(!database().empty(), "the database was not made");
  }
  ~Engine() {
    if ((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_GRAPHICS_READY) == 0) return;
    _sScene::terminate();
    _sScene::terminateShader();
  }
  const std::string& why() const { return m_graphics.why(); }

 private:
  vrbench::BenchGraphics m_graphics;
};

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(database().size()));
  state.counters["megabytes"] = static_cast<double>(database().size()) / 1e6;
}

// What the loaders' deserialization does: a new serializer reads the bytes.
_sSceneDatabase* parse() {
  const std::vector<u8>& bytes = database();
  _sSceneDatabase* db = nullptr;
  auto* serializer = new palvoren::Serializer;
  _sSceneDatabase::deserializeFromMemory(&db, serializer, bytes.data(), static_cast<u32>(bytes.size()), 0, 1);
  if (db == nullptr) delete serializer;
  return db;
}

void BM_Parse(benchmark::State& state) {
  Engine engine;
  if (!engine.why().empty()) {
    state.SkipWithError(engine.why().c_str());
    return;
  }
  for (auto _ : state) {
    _sSceneDatabase* db = parse();
    if (db == nullptr) {
      state.SkipWithError("the database did not load");
      break;
    }
    state.PauseTiming();
    db->kill();
    state.ResumeTiming();
  }
  report(state);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_SetUp(benchmark::State& state) {
  Engine engine;
  if (!engine.why().empty()) {
    state.SkipWithError(engine.why().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    _sSceneDatabase* db = parse();
    if (db == nullptr) {
      state.SkipWithError("the database did not load");
      break;
    }
    state.ResumeTiming();
    db->initialize();
    ov::g_gl.glFinish();
    state.PauseTiming();
    if (!db->isInitialized()) state.SkipWithError("the set-up failed");
    db->destroy();
    state.ResumeTiming();
  }
  report(state);
}
BENCHMARK(BM_SetUp)->Unit(benchmark::kMillisecond);

void BM_CreateFromMemory(benchmark::State& state) {
  Engine engine;
  if (!engine.why().empty()) {
    state.SkipWithError(engine.why().c_str());
    return;
  }
  const std::vector<u8>& bytes = database();
  for (auto _ : state) {
    _sSceneDatabase* db = _sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    ov::g_gl.glFinish();
    state.PauseTiming();
    if (db == nullptr || !db->isInitialized()) {
      state.SkipWithError("the database did not load");
      break;
    }
    db->destroy();
    state.ResumeTiming();
  }
  report(state);
}
BENCHMARK(BM_CreateFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
