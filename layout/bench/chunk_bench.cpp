// Solving a layout image of about 1 MiB with about 100,000 pointer fields:
// the first solve (offset list checked and applied, records walked) on a
// fresh copy, and the walk alone (a second solve), each beside memcpy of the
// same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/kernel/FnkDataFormat.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

using namespace fnkwriter;

// Times FnkSolveChunkFNDA on one layout chunk that image() builds at its first call and then
// shares as read-only source. The benchmarks work on private copies, because a solve changes its
// buffer. BM_FirstSolve restores the raw bytes before each solve, BM_Walk repeats the solve on a
// buffer already solved, and BM_Memcpy gives the bare cost of the copy.
const std::vector<u8>& image() {
  static const std::vector<u8> bytes = [] {
    Trunk trunk;
    for (int i = 0; i < 15000; ++i) trunk.control.add("notices", Node(FND_NOTICE).set("time", i));
    Node list(FND_MOMENTUM_LIST);
    for (int i = 0; i < 15000; ++i) {
      Node m(FND_MOMENTUM);
      ParamWord word;
      word.raw = static_cast<u32>(i);
      m.param.push_back(word);
      list.add("momenta", std::move(m));
    }
    Node lister(FND_MOMENTUM);
    ParamWord w;
    w.isList = true;
    w.list.entries.assign(27000, std::vector<u32>{1});
    lister.param.push_back(w);
    list.add("momenta", std::move(lister));
    // The tree is put together from the inside out: each node is moved into its parent, so its
    // children must be in place before the move.
    Node leaf(FND_LEAF);
    leaf.add("momentumLists", std::move(list));
    Node branch(FND_BRANCH);
    branch.add("leaves", std::move(leaf));
    trunk.control.add("branches", std::move(branch));
    FndDescription d;
    d.trunks.push_back(std::move(trunk));
    std::string error;
    return writeFnd(d, &error);
  }();
  return bytes;
}

void BM_FirstSolve(benchmark::State& state) {
  const std::vector<u8>& source = image();
  // Words rather than bytes, so the chunk starts on a 4-byte boundary. The division rounds down,
  // so the copy below needs an image length that is a multiple of 4.
  std::vector<u32> work(source.size() / 4);
  for (auto _ : state) {
    // This copy is inside the timed loop; take off the BM_Memcpy time to get the solve alone.
    std::memcpy(work.data(), source.data(), source.size());
    benchmark::DoNotOptimize(FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(work.data()), source.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.counters["bytes"] = static_cast<double>(source.size());
}

void BM_Walk(benchmark::State& state) {
  const std::vector<u8>& source = image();
  std::vector<u32> work(source.size() / 4);
  std::memcpy(work.data(), source.data(), source.size());
  // Applies the offsets before timing starts, so the loop below measures only repeated solves.
  FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(work.data()), source.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(work.data()), source.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<u8>& source = image();
  std::vector<u8> work(source.size());
  for (auto _ : state) {
    std::memcpy(work.data(), source.data(), source.size());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

BENCHMARK(BM_FirstSolve);
BENCHMARK(BM_Walk);
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
