// The heart gauge stepped to its value, on the stage result's layout from
// the data set the build wrote: setHeart(100) restarts the gauge's trunk and
// steps it 101 times, and the stage result's gauge swing and the affinity
// count-up call it every frame. Microseconds per call. The anchor: the same
// trunk stepped once, the cost of one frame of an ordinary layout.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/ScreenKit.h"
#include "game/shell/BankManager.h"
#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

struct Gauge {
  Gauge() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    layoutbench::world();
    FnkAttachAllMomentums(&server);
    FnkSetDefaultMomentumServer(&server);
    banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_extra.xaf";
    if (!banks->openFileXaf(vrbBankManager::BANK_EXTRA, archive.c_str())) fail("cannot open the data set's bank");
    table = std::make_unique<vrbFenwirth>();
    g_pFenwirth = table.get();
    const int data = table->getDataNo("ok_sp_stage_result.fnr", 0);
    if (data < 0) fail("the stage result's layout is missing");
    slot = table->set(data, vrbFenwirth::MOVE_OWNER, 10);
    if (screenkit::trunkOf(slot) == nullptr) fail("the gauge did not start");
  }
  ~Gauge() {
    g_pFenwirth = nullptr;
    table.reset();
    g_pBankManager = nullptr;
    banks.reset();
  }
  [[noreturn]] static void fail(const char* why) {
    std::fprintf(stderr, "heart_bench: %s\n", why);
    std::exit(1);
  }
  FnkMomServer server;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<vrbFenwirth> table;
  int slot = -1;
};

Gauge& gauge() {
  static Gauge g;
  return g;
}

void BM_SetHeart100(benchmark::State& state) {
  Gauge& g = gauge();
  for (auto _ : state) screenkit::setHeart(g.slot, 100);
  state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetHeart100)->Unit(benchmark::kMicrosecond);

void BM_AnchorOneStep(benchmark::State& state) {
  Gauge& g = gauge();
  FnkTrunk* trunk = screenkit::trunkOf(g.slot);
  for (auto _ : state) {
    trunk->ServerExec(1.0f);
    trunk->ServerPostExec();
  }
}
BENCHMARK(BM_AnchorOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
