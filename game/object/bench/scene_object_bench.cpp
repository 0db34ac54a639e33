// A frame of the scene-object module (processAll: requests, steps, the
// cross-fade blend, evaluation, the trees, the advance) for 20 modules on the
// sequencer fixture's model, half of them cross-fading all the time (a
// 10-frame fade restarted every 10 frames), beside a plain loop that mixes
// 20 x 4 matrices by a weight (the blend's arithmetic without the engine).
// Divide the time per iteration by 20 for microseconds per module and frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "game/object/tests/SequencerModels.h"
// (keep this order)
#include "game/object/ObjSceneObject.h"

namespace {

using SO = VrbObjModuleSceneObject;

const SO::SAnimationTable kRows[] = {{"so_walk30.ixo", 0}, {"so_idle60.ixo", 0}};
const SO::SSequenceStep kWalk[] = {{0, 1.0f, 10, nullptr, true}};
const SO::SSequenceStep kIdle[] = {{1, 1.0f, 10, nullptr, true}};
const SO::SSequence kSWalk = {0, 0, 1, kWalk};
const SO::SSequence kSIdle = {0, 0, 1, kIdle};
const SO::SSequence* const kTable[] = {&kSWalk, &kSIdle};

struct Modules {
  explicit Modules(int n) {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    objtest::ModelBank::SetUpTestSuite();
    bank = std::make_unique<objtest::ModelBank>();
    objtest::addSequencerFiles(*bank);
    bank->open();
    for (int i = 0; i < n; ++i) {
      modules.push_back(std::make_unique<SO>());
      modules.back()->initSceneObject("so_full.efo", 2, kRows);
      modules.back()->initSequence(2, kTable);
    }
  }
  ~Modules() {
    modules.clear();
    bank.reset();
    objtest::ModelBank::TearDownTestSuite();
  }
  std::unique_ptr<objtest::ModelBank> bank;
  std::vector<std::unique_ptr<SO>> modules;
};

void BM_ProcessAll(benchmark::State& state) {
  Modules play(static_cast<int>(state.range(0)));
  const ov::_sSerial::_sMatrix34 body = ov::_sSerial::_sMatrix34::unit;
  int frame = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < play.modules.size(); ++i) {
      SO& so = *play.modules[i];
      // The odd ones switch every 10 frames, so they are always fading.
      if (i % 2 == 1 && frame % 10 == 0) so.setSequenceForce(so.getCurrentSequence() == 0 ? 1 : 0, -1, 0);
      so.setWorldMatrix(&body);
      so.processAll();
    }
    ++frame;
    benchmark::DoNotOptimize(play.modules.front()->getCurrentFrame());
  }
  state.counters["modules"] = static_cast<double>(play.modules.size());
}
BENCHMARK(BM_ProcessAll)->Arg(20)->Unit(benchmark::kMicrosecond);

// The anchor: 20 x 4 matrices mixed from two poses by a weight.
void BM_PlainMatrixMix(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0)) * 4;
  std::vector<ov::_sSerial::_sMatrix34> a(n, ov::_sSerial::_sMatrix34::unit), b(n, ov::_sSerial::_sMatrix34::unit),
      out(n);
  float w = 0.0f;
  for (auto _ : state) {
    w = w >= 1.0f ? 0.0f : w + 0.1f;
    for (size_t k = 0; k < n; ++k) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) out[k].m[r][c] = a[k].m[r][c] + (b[k].m[r][c] - a[k].m[r][c]) * w;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainMatrixMix)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
