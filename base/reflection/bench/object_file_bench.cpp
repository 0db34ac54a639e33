/*
 * Measures how fast binary object files are parsed from memory, beside a bare copy of as many
 * bytes as the float array holds. Each parse benchmark starts the library, builds its objects,
 * turns them into file bytes with writeGraph and releases them, all before timing starts.
 * parseLoop then parses those bytes again and again, so its time covers the reader and the release
 * of the database. A benchmark argument switches the reader to the plain field walk for
 * comparison.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/bench/BenchLibrary.h"

namespace {

using bench::startLibrary;
using palvoren::ChunkProcessorBinary;
using palvoren::ObjectDatabase;

using test::make;

// Returns a copy of the bytes, which outlives the stream and the database made here. The caller
// keeps its own reference to root and unlinks it afterwards.
std::vector<unsigned char> writeGraph(palvoren::Object* root) {
  ObjectDatabase db;
  db.addObjectRecursive(root);
  palvoren::MemoryStream out;
  out.initializeWriteBuffer(0);
  ChunkProcessorBinary().write(&out, &db);
  return std::vector<unsigned char>(out.getWriteData(), out.getWriteData() + out.getWriteSize());
}

// The objects argument is the exact number the file must yield; a null database or another count
// marks the run as failed. It also scales the objects/s rate, so it has to include the root.
void parseLoop(benchmark::State& state, const std::vector<unsigned char>& file, s32 objects, bool plainWalk = false) {
  for (auto _ : state) {
    palvoren::MemoryStream in;
    in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
    ChunkProcessorBinary reader;
    reader.setPlainFieldWalk(plainWalk);
    ObjectDatabase* db = reader.parse(&in);
    if (db == nullptr || db->getNumObjects() != objects) state.SkipWithError("parse failed");
    delete db;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * objects, benchmark::Counter::kIsRate);
}

// One object holding an array of 1,000,000 floats (parse includes releasing
// the database); argument 1 reads it by the plain walk, value by value, and
// "memcpy" copies the same bytes, the anchor.
void BM_ParseFloatArray(benchmark::State& state) {
  startLibrary();
  auto* e = make<test::Everything>();
  e->m_floats.setSize(1000000);
  for (s32 i = 0; i < 1000000; ++i) e->m_floats[i] = static_cast<float>(i) * 0.25f;
  std::vector<unsigned char> file = writeGraph(e);
  e->unlink();
  parseLoop(state, file, 1, state.range(0) != 0);
}
BENCHMARK(BM_ParseFloatArray)->Name("parse_1M_float_array")->ArgName("plain_walk")->Arg(0)->Arg(1)->Unit(
    benchmark::kMillisecond);

void BM_CopyFloatArrayBytes(benchmark::State& state) {
  // 4,000,000 bytes are the 1,000,000 floats of the parse benchmark at 4 bytes each.
  std::vector<unsigned char> from(4000000, 1);
  for (auto _ : state) {
    // A new vector in every iteration, as a parse also has to make its array. Its allocation and
    // zero fill are therefore timed along with the copy.
    std::vector<unsigned char> to(from.size());
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_CopyFloatArrayBytes)->Name("memcpy_4MB_new_buffer")->Unit(benchmark::kMillisecond);

// 20,000 small nodes held by a root's strong array, each linking the next one
// (forward links) by a strong link.
void BM_ParseLinkedObjects(benchmark::State& state) {
  startLibrary();
  const s32 count = static_cast<s32>(state.range(0));
  test::Derived* root = bench::makeLinkedGraph(count);
  std::vector<unsigned char> file = writeGraph(root);
  root->unlink();
  // The root counts as an object too: 20,000 nodes make 20,001.
  parseLoop(state, file, count + 1, state.range(1) != 0);
}
BENCHMARK(BM_ParseLinkedObjects)
    ->Name("parse_linked_objects")
    ->ArgNames({"objects", "plain_walk"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
