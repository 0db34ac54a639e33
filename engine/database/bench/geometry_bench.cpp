// Vertex restore and index rebuild throughput: every bank load restores its
// vertex arrays from an object file (a binary one from memory, a compressed
// one through its handler), and with primitive restart on rebuilds every
// owner's strips.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "base/reflection/bench/BenchLibrary.h"
#include "engine/database/RestartIndex.h"
#include "engine/database/VertexArray.h"

namespace {

using ov::_sSerial::_sVertexArrayPNCT;

constexpr u32 kVertices = 1000000;

// A file of 1,000,000 seeded PNCT vertices, written by the extension's own
// handler (with its compression) into a private temporary folder.
class VertexFile {
 public:
  explicit VertexFile(const char* fileName) {
    auto* array = static_cast<_sVertexArrayPNCT*>(_sVertexArrayPNCT::getClassObject()->_create());
    array->setVertexNumber(kVertices);
    auto* words = static_cast<u32*>(array->getBuffer());
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (u32 i = 0; i < kVertices * _sVertexArrayPNCT::kStrideSize / 4; ++i) {
      const float f = unit(rng);
      std::memcpy(&words[i], &f, 4);
    }
    if (mkdtemp(m_dir) != nullptr) {
      path = std::string(m_dir) + "/" + fileName;
      palvoren::Serializer writer;
      if (writer.serialize(array, path.c_str(), "vertices")) {
        std::ifstream in(path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    array->unlink();
  }
  ~VertexFile() {
    std::remove(path.c_str());
    rmdir(m_dir);
  }

  std::string path;
  std::vector<unsigned char> image;

 private:
  char m_dir[32] = "/tmp/vr_geometry_bench_XXXXXX";
};

// The object file reader takes binary images from memory; compressed ones
// are read from the file, which the page cache holds after the first pass.
void restore(benchmark::State& state, const char* fileName, bool fromMemory) {
  bench::startLibrary();
  const VertexFile file(fileName);
  for (auto _ : state) {
    palvoren::Serializer reader;
    palvoren::Object* root =
        fromMemory ? reader.deserializeFromMemory(file.image.data(), static_cast<u32>(file.image.size()),
                                                  palvoren::Serializer::BUFFER_TYPE_DETECT)
                   : reader.deserialize(file.path.c_str());
    const auto* array = _sVertexArrayPNCT::dynamicCast(root);
    if (array == nullptr || array->getVertexNumber() != kVertices) {
      state.SkipWithError("the file did not load");
      return;
    }
    root->unlink();
  }
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(kVertices) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["file bytes"] = static_cast<double>(file.image.size());
  state.SetBytesProcessed(static_cast<int64_t>(kVertices) * _sVertexArrayPNCT::kStrideSize * state.iterations());
}

void BM_RestoreEfo(benchmark::State& state) { restore(state, "vertices.efo", true); }
void BM_RestoreEfz(benchmark::State& state) { restore(state, "vertices.efz", false); }
BENCHMARK(BM_RestoreEfo)->Name("restore_1M_PNCT_efo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreEfz)->Name("restore_1M_PNCT_efz")->Unit(benchmark::kMillisecond);

// The floor: copying the same vertex bytes.
void BM_MemcpyVertices(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kVertices) * _sVertexArrayPNCT::kStrideSize;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(kVertices) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_MemcpyVertices)->Name("memcpy_1M_PNCT")->Unit(benchmark::kMillisecond);

// Strips of 4 to 19 indices joined as a strip tool joins them.
void BM_RestartRebuild(benchmark::State& state) {
  std::vector<u16> joined;
  std::mt19937 rng(2);
  u16 next = 0;
  while (joined.size() < kVertices) {
    const int len = 4 + static_cast<int>(rng() % 16);
    if (!joined.empty()) {
      joined.push_back(joined.back());
      joined.push_back(next);
      if (joined.size() % 2 == 1) joined.push_back(next);
    }
    for (int i = 0; i < len; ++i) joined.push_back(static_cast<u16>(next++ % 0xFFFE));
  }
  joined.resize(kVertices);
  std::vector<u16> out(joined.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ov::_sSerial::rebuildStripWithRestart(joined, out.data()));
    benchmark::ClobberMemory();
  }
  state.counters["M indices/s"] = benchmark::Counter(
      static_cast<double>(joined.size()) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RestartRebuild)->Name("restart_rebuild_1M_indices")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
