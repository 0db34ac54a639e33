// A crowded table: 245 running game effects placed by value (move type 1),
// each a layout of 10 textured-quad leaves carrying two modules that do
// nothing, loaded through the bank manager from a packed archive. One frame
// is the table's exec and draw (placement, steps, draws, post-steps);
// microseconds per frame, and the frame's share of a 60 Hz game frame. The
// anchor places as many matrices in plain code (the look-along rotation
// and a copy into each leaf), the floor of the placement with the leaves'
// matrices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/files/tools/XafWriter.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/BankManager.h"
#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kEffects = 245;
constexpr int kLeaves = 10;
constexpr double kGameFrameMicroseconds = 1e6 / 60.0;

struct Table {
  Table() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    layoutbench::world();
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    fnkwriter::parseDescription(
        "trunk\n  branch\n    leaf kind=8 probability=100 x0=-1 y1=1 x1=1 y0=-1 countMin=" + std::to_string(kLeaves) +
            "\n      momentumList\n        momentum moduleId=12\n        momentum moduleId=12\n"
            "slot id=0 magic=NONE words=0\n",
        &fnd, &fnr, &error);
    dir.write("src/system/other/fenwirth/effect.fnd", fnkwriter::writeFnd(fnd, &error));
    dir.write("src/system/other/fenwirth/effect.fnr", fnkwriter::writeFnr(fnr, &error));
    const std::string archive = dir.file("effects.xaf");
    char message[256] = {};
    banks = std::make_unique<vrbBankManager>();
    if (!brevo::xaf::packDirectory(dir.file("src").c_str(), archive.c_str(), {}, message, sizeof message) ||
        !banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) {
      std::fprintf(stderr, "cannot make the effect bank: %s %s\n", message, error.c_str());
      std::abort();
    }
    g_pBankManager = banks.get();
    // The modules that do nothing come from the benchmark world's server.
    FnkSetDefaultMomentumServer(&layoutbench::world().server);
    table = std::make_unique<vrbFenwirth>();
    const int data = table->getDataNo("effect.fnr", 0);
    for (int i = 0; i < kEffects; ++i) {
      const ov::_sSerial::_sVector3d pos = {static_cast<f32>(i), 1.0f, -50.0f};
      const ov::_sSerial::_sVector3d dir = {0.3f, 0.1f, 1.0f};
      const int slot = table->set(data, pos, dir, vrbFenwirth::MOVE_POS_DIR, 0);
      if (slot < 0 || table->m_slot[slot].pTrunk->getBranchCount() == 0) {
        std::fprintf(stderr, "effect %d did not start\n", i);
        std::abort();
      }
      table->m_slot[slot].iDrawGroup = 0;
    }
    frame();
  }
  void frame() {
    layoutbench::world().begin();
    table->exec();
    table->draw();
  }

  vrtest::TempDir dir{"layout_table_bench"};
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<vrbFenwirth> table;
};

void BM_TableFrame(benchmark::State& state) {
  static Table t;
  for (auto _ : state) t.frame();
  int running = 0;
  for (const vrbFenwirth::SSlot& s : t.table->m_slot) running += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
  state.counters["effects"] = running;
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frame_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6 * kGameFrameMicroseconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Leaf {
  float matrix[16];
  Leaf* next;
};

// The same placement in plain code: per effect the look-along matrix, then
// a copy of it into each of its leaves.
void BM_PlainPlacementAnchor(benchmark::State& state) {
  std::vector<Leaf> leaves(static_cast<size_t>(kEffects * kLeaves));
  for (size_t i = 0; i + 1 < leaves.size(); ++i) leaves[i].next = &leaves[i + 1];
  leaves.back().next = nullptr;
  for (auto _ : state) {
    Leaf* leaf = leaves.data();
    for (int e = 0; e < kEffects; ++e) {
      const float dx = 0.3f, dy = 0.1f, dz = 1.0f;
      const float yaw = std::atan2(dx, dz), pitch = std::atan2(-dy, std::sqrt(dx * dx + dz * dz));
      const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
      const float m[16] = {cy, sy * sp, sy * cp, static_cast<float>(e), 0, cp, -sp, 1, -sy, cy * sp, cy * cp, -50, 0,
                           0,  0,       1};
      for (int l = 0; l < kLeaves && leaf != nullptr; ++l, leaf = leaf->next) std::memcpy(leaf->matrix, m, sizeof m);
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPlacementAnchor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
