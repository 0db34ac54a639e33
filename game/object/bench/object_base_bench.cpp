// Empty game objects through a whole frame of their task manager (the
// calculation walk with the alive check, the drawing walk) for 100, 1,000
// and 4,000 objects, beside a plain loop over the same number of virtual
// calls and a life countdown in a vector: nanoseconds per object.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"

namespace {

class TEmptyObject : public TObjBase {
 public:
  void calc() override {
    if (!alivetimer()) return;
  }
};

void perObject(benchmark::State& state) {
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_EmptyObjectsFrame(benchmark::State& state) {
  ov::_sIdManager::initialize();
  auto* tasks = new _acpTaskManager;
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  for (int64_t i = 0; i < state.range(0); ++i) new TEmptyObject;  // endless: the countdown is skipped
  for (auto _ : state) tasks->execute();
  delete tasks;
  perObject(state);
}
BENCHMARK(BM_EmptyObjectsFrame)->Arg(100)->Arg(1000)->Arg(4000);

// Anchor: per element two virtual calls through a vector of pointers and
// an alive test of a life, the least a walk of calc and draw can cost.
struct Plain {
  virtual ~Plain() = default;
  virtual void calc() {
    if (life != -1.0f) life -= 1.0f / 60.0f;
  }
  virtual void draw() { drawn = !drawn; }
  float life = -1.0f;
  bool drawn = false;
};

void BM_AnchorPlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Plain>> plain;
  for (int64_t i = 0; i < state.range(0); ++i) plain.push_back(std::make_unique<Plain>());
  for (auto _ : state) {
    for (auto& p : plain) p->calc();
    for (auto& p : plain) p->draw();
    benchmark::ClobberMemory();
  }
  perObject(state);
}
BENCHMARK(BM_AnchorPlainVirtualLoop)->Arg(100)->Arg(1000)->Arg(4000);

}  // namespace

BENCHMARK_MAIN();
