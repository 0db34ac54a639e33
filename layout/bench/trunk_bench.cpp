// One trunk with 100, 1000 and 4000 textured-quad leaves, each carrying two
// modules that do nothing, stepped on the recording GL: microseconds per
// frame for the exec, draw and post-exec passes alone (manual timing around
// the pass), beside a plain loop that copies one matrix into each node of a
// linked list of as many nodes (the least an exec pass over the leaves
// does). The environment holds 1024 primitive slots a frame: past that the
// draw's uploads are refused and cost only the refusal.
//
// Module dispatch: 1000 leaves whose chains hold 8 modules that do nothing,
// the three passes of a frame timed together, in nanoseconds per module and
// frame (the counter per_module_frame), beside the same leaves with no
// module (the frame's cost without dispatch). Goal translates: 10,000
// leaves each moved by a goal translate of four keys, per module and frame,
// beside the same leaves without it and beside chains that also turn and
// scale each leaf through goal keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

using layoutbench::world;

// A started trunk of `leaves` quad leaves, made in its first frame.
struct Effect {
  explicit Effect(int leaves, int modules = 2) : Effect(leaves, nullModules(modules)) {}
  static std::string nullModules(int modules) {
    std::string chain;
    for (int m = 0; m < modules; ++m) chain += "        momentum moduleId=12\n";
    return chain;
  }
  // Leaves whose chain is the momentum lines given.
  Effect(int leaves, const std::string& chain) {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    fnkwriter::parseDescription("trunk\n  branch\n    leaf kind=8 probability=100 x0=-1 y1=1 x1=1 y0=-1 countMin=" +
                                    std::to_string(leaves) +
                                    "\n      momentumList\n" + chain,
                                &fnd, &fnr, &error);
    const std::vector<u8> bytes = fnkwriter::writeFnd(fnd, &error);
    image.assign(bytes.size() / 4 + 1, 0);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    instance = std::make_unique<FnkDataInst>(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(bytes.size()),
                                             false);
    trunk = std::make_unique<FnkTrunk>(1.0f);
    trunk->Start(instance.get(), 0, nullptr, &world().server);
    step(nullptr);
  }
  // One frame; the time of the pass `timed` (0 exec, 1 draw, 2 post-exec)
  // when asked.
  double step(const int* timed) {
    world().begin();
    double seconds = 0;
    for (int pass = 0; pass < 3; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      if (pass == 0) trunk->ServerExec(1.0f);
      if (pass == 1) trunk->ServerDraw();
      if (pass == 2) trunk->ServerPostExec();
      if (timed != nullptr && *timed == pass) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    return seconds;
  }
  // One frame; the time of its three passes together.
  double frame() {
    world().begin();
    const auto start = std::chrono::steady_clock::now();
    trunk->ServerExec(1.0f);
    trunk->ServerDraw();
    trunk->ServerPostExec();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::vector<u32> image;
  std::unique_ptr<FnkDataInst> instance;
  std::unique_ptr<FnkTrunk> trunk;
};

void BM_TrunkPass(benchmark::State& state) {
  world();
  Effect effect(static_cast<int>(state.range(0)));
  const int pass = static_cast<int>(state.range(1));
  for (auto _ : state) state.SetIterationTime(effect.step(&pass));
  state.counters["leaves"] = static_cast<double>(state.range(0));
}

// 10,000 leaves, each with a goal translate of four keys (legs of 2 to 30
// frames in the parent's space and along the leaf's axes, cycling), all
// three passes of a frame timed, per module and frame; beside the same
// leaves with no module (arg 0), and with a rotate and a scale through four
// goal keys after the translate (arg 2: three modules a leaf).
void BM_GoalTranslate(benchmark::State& state) {
  world();
  const int modules = state.range(0) == 2 ? 3 : static_cast<int>(state.range(0));
  const std::string keys = "L(1.0:0.0:0.0:0:2.0:1.0:0:1:0:1:-1;4.0:2.0:0.0:1:30.0:1.0:1:1:0:1:-1;"
                           "0.0:5.0:1.0:2:7.0:2.0:0:0:0:1:-1;-3.0:0.0:2.0:0:11.0:1.0:0:2:0:1:-1)";
  // Vector goal keys: goal, interpolation, duration, exponent, ease,
  // continue, jump.
  const std::string angles = "L(0.0:0.0:90.0:0:2.0:1.0:0:1:-1;30.0:0.0:0.0:1:30.0:1.0:1:1:-1;"
                             "0.0:45.0:10.0:2:7.0:2.0:0:1:-1;0.0:0.0:0.0:0:11.0:1.0:0:1:-1)";
  const std::string factors = "L(2.0:2.0:1.0:0:2.0:1.0:0:1:-1;0.5:1.0:1.0:1:30.0:1.0:1:1:-1;"
                              "1.5:1.5:1.5:2:7.0:2.0:0:1:-1;1.0:1.0:1.0:0:11.0:1.0:0:1:-1)";
  std::string chain;
  if (modules > 0) chain += "        momentum moduleId=8 param=" + keys + ",0\n";
  if (modules > 1) {
    chain += "        momentum moduleId=28 param=" + angles + ",0\n";
    chain += "        momentum moduleId=48 param=" + factors + ",0\n";
  }
  Effect effect(10000, chain);
  for (auto _ : state) state.SetIterationTime(effect.frame());
  if (modules > 0) {
    state.counters["per_module_frame"] = benchmark::Counter(
        10000.0 * modules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
}

// Args: leaves, modules per leaf; all three passes of a frame.
void BM_ModuleDispatch(benchmark::State& state) {
  world();
  const int leaves = static_cast<int>(state.range(0));
  const int modules = static_cast<int>(state.range(1));
  Effect effect(leaves, modules);
  for (auto _ : state) state.SetIterationTime(effect.frame());
  if (modules > 0) {
    // The frame's time over its module-frames (shown in seconds with an SI
    // prefix: 28n is 28 ns).
    state.counters["per_module_frame"] = benchmark::Counter(
        leaves * modules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
}

struct Node {
  float matrix[16];
  Node* next;
};

void BM_ListCopyAnchor(benchmark::State& state) {
  std::vector<Node> nodes(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
  nodes.back().next = nullptr;
  const float source[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
  for (auto _ : state) {
    for (Node* n = nodes.data(); n != nullptr; n = n->next) std::memcpy(n->matrix, source, sizeof source);
    benchmark::ClobberMemory();
  }
}

// Args: leaves, pass (0 exec, 1 draw, 2 post-exec).
BENCHMARK(BM_TrunkPass)->ArgsProduct({{100, 1000, 4000}, {0, 1, 2}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModuleDispatch)->Args({1000, 8})->Args({1000, 0})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoalTranslate)->Arg(1)->Arg(2)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListCopyAnchor)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

