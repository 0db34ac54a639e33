// The model pattern classes: a frame of the instanced batch (1000 matrices
// added over 4 variants, then the draw submission into the main layer), in
// time per frame, beside an anchor that copies the same 1000 matrices into a
// plain array; and 100 flip-books' step, in time per book, beside plain
// counters wrapped the same way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/tests/ModelQueue.h"

using ov::_sSerial::_sMatrix34;

namespace {

constexpr int kVariants = 4;
// Divides evenly by kVariants, so each variant gets exactly 250 matrices, the number the check
// after the batch loop compares against.
constexpr int kInstances = 1000;
constexpr int kBooks = 100;

// The rate flag multiplies items by the iteration count and divides by the elapsed time, and
// kInvert flips the result into seconds per item. With 100 items, a pass of 1 microsecond reads as
// 10 ns.
void perItem(benchmark::State& state, const char* name, double items) {
  state.counters[name] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Lays the matrices out as a grid, 40 to a row along x and 25 rows going down z: index 85 lands at
// x = 5, z = -2.
std::vector<_sMatrix34> placements() {
  std::vector<_sMatrix34> out(kInstances, _sMatrix34::unit);
  for (int i = 0; i < kInstances; ++i) {
    out[static_cast<size_t>(i)].m[0][3] = static_cast<float>(i % 40);
    out[static_cast<size_t>(i)].m[2][3] = -static_cast<float>(i / 40);
  }
  return out;
}

// Four one-box models in a database of the scene table, and a main layer.
struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sScene::initialize();
    ov::sdb::SceneBuilder b("em_bench");
    for (int n = 0; n < kVariants; ++n) {
      const std::string name = "em_bench_" + std::to_string(n);
      auto* material = b.addMaterial(name + "_material", {});
      ov::sdb::Mesh box = b.addBox(name + "_box", {.size = {1, 1, 1}});
      auto* header = b.addShapeHeader(name + "_shape", {{box, material}});
      b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
    }
    const std::vector<u8> bytes = b.bytes();
    db = ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    g_pAcpMain = &main;
    queue = std::make_unique<enemytest::ModelQueue>(main);
  }
  ~World() {
    // Reset by hand because members are destroyed only after this body, which would leave the
    // queue alive past the scene's termination.
    queue.reset();
    g_pAcpMain = nullptr;
    ov::_sScene::terminate();
    palvoren::System::terminateSystem();
  }
  // Declared first, so it is built before the other members and the constructor's body, and
  // destroyed last.
  ov::GLRecorder gl;
  acpMain main;
  std::unique_ptr<enemytest::ModelQueue> queue;
  ov::_sSerial::_sSceneDatabase* db = nullptr;
};

void BM_BatchFrame(benchmark::State& state) {
  World world;
  if (world.db == nullptr) {
    state.SkipWithError("the bench database did not load");
    return;
  }
  VRBModelPtnInst batch;
  // The last argument comes to 251, one more than the 250 matrices the loop sends to each variant.
  batch.init(world.db, 0, kVariants, kInstances / kVariants + 1);
  const std::vector<_sMatrix34> at = placements();
  for (auto _ : state) {
    // Without this, each pass would add its 1000 matrices on top of the previous pass's.
    batch.clearInstance();
    for (int i = 0; i < kInstances; ++i) batch.addModel(i % kVariants, &at[static_cast<size_t>(i)]);
    batch.draw();
    benchmark::DoNotOptimize(world.queue->layer().getPacketNumber());
    // Empties the layer so packets don't pile up from pass to pass; the cost of doing so is part
    // of the timed frame.
    world.queue->clear();
  }
  // The batch is cleared at the head of each pass, so the last pass's count is still there to
  // read. Only variant 0 is checked.
  if (batch.getInstanceNum(0) != kInstances / kVariants) state.SkipWithError("the batch refused instances");
}
BENCHMARK(BM_BatchFrame)->Unit(benchmark::kMicrosecond);

// Anchor: the same matrices copied into plain per-variant arrays.
void BM_BatchFramePlainCopy(benchmark::State& state) {
  const std::vector<_sMatrix34> at = placements();
  std::vector<std::vector<_sMatrix34>> lists(kVariants, std::vector<_sMatrix34>(kInstances / kVariants + 1));
  std::vector<int> counts(kVariants, 0);
  for (auto _ : state) {
    std::fill(counts.begin(), counts.end(), 0);
    for (int i = 0; i < kInstances; ++i) {
      const int v = i % kVariants;
      // The variant's count is the next free slot and goes up after use: i = 5 is copied to slot 1
      // of variant 1.
      std::memcpy(&lists[static_cast<size_t>(v)][static_cast<size_t>(counts[static_cast<size_t>(v)]++)],
                  &at[static_cast<size_t>(i)], sizeof(_sMatrix34));
    }
    benchmark::DoNotOptimize(lists.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BatchFramePlainCopy)->Unit(benchmark::kMicrosecond);

void BM_FlipBookUpdate(benchmark::State& state) {
  std::vector<std::unique_ptr<VRBModelPtnChg>> books;
  for (int i = 0; i < kBooks; ++i) {
    // The play modes 0, 1 and 2 take turns, giving 34, 33 and 33 books.
    books.push_back(std::make_unique<VRBModelPtnChg>(nullptr, 0, 4, _sMatrix34::unit,
                                                     static_cast<VRBModelPtnChg::PLAY_MODE>(i % 3)));
  }
  for (auto _ : state) {
    for (auto& book : books) book->update();
    benchmark::DoNotOptimize(books.front()->getIndex());
  }
  perItem(state, "per_book", kBooks);
}
BENCHMARK(BM_FlipBookUpdate);

// Anchor: plain counters stepped and wrapped.
void BM_FlipBookPlainCounters(benchmark::State& state) {
  std::vector<int> now(kBooks, 0);
  for (auto _ : state) {
    // Wraps at 4, the same count the books are built with: 3 goes back to 0.
    for (int& n : now) n = (n + 1) % 4;
    benchmark::DoNotOptimize(now.data());
    benchmark::ClobberMemory();
  }
  perItem(state, "per_book", kBooks);
}
BENCHMARK(BM_FlipBookPlainCounters);

}  // namespace

BENCHMARK_MAIN();
