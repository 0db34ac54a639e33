// The bank manager's asynchronous loads: the worst per-frame step while a
// 64 MiB object file is read and made on the engine's pool, and files a
// second through the queue with no wait between them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// Before any header that brings in X11 and its None macro.
#include "engine/math/Vertex.h"

#include "base/files/tools/XafWriter.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kSmallFiles = 256;

// The engine, its thread pool and one open bank, shared by both benchmarks. The constructor
// generates the files, packs them into an archive and opens that as the system bank, which
// therefore holds the big object file and the 256 small ones.
struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    ov::_sSystem::createThreadPool();
    banks = std::make_unique<vrbBankManager>();
    // A collision object of 16 Mi words: a 64 MiB object file.
    auto* big = static_cast<VRBPal::CollisionObject*>(VRBPal::CollisionObject::getClassObject()->_create());
    big->m_Data.setSize(16 << 20);
    for (s32 i = 0; i < big->m_Data.getSize(); ++i) big->m_Data[i] = i;
    dir.makeDirectory("src/system");
    {
      palvoren::Serializer writer;
      writer.serialize(big, dir.file("src/system/big.pvo").c_str());
    }
    big->unlink();
    for (int i = 0; i < kSmallFiles; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "src/system/layout/l%03d.fnd", i);
      dir.write(name, {'d', 'a', 't', 'a'});
    }
    const std::string archive = dir.file("system.xaf");
    char error[256] = {};
    // The bank is opened only if packing succeeded. Either failure aborts, because neither
    // benchmark can run without the archive.
    if (!brevo::xaf::packDirectory(dir.file("src").c_str(), archive.c_str(), {}, error, sizeof error) ||
        !banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) {
      std::fprintf(stderr, "cannot make the bank: %s\n", error);
      std::abort();
    }
  }
  // The bank manager goes first, while the pool and the scene still exist. The recorder and then
  // the temporary directory follow as members, in reverse order of declaration.
  ~World() {
    banks.reset();
    ov::_sSystem::destroyThreadPool();
    ov::_sScene::terminate();
  }

  vrtest::TempDir dir{"bank_async_bench"};
  std::unique_ptr<ov::GLRecorder> gl;
  std::unique_ptr<vrbBankManager> banks;
};

World& world() {
  // Built on the first call. Both benchmarks call this before their timed loop, so the set-up is
  // not measured.
  static World w;
  return w;
}

void BM_WorstFrameWhileA64MiBObjectLoads(benchmark::State& state) {
  vrbBankManager* banks = world().banks.get();
  // Declared outside the loop, so the counter reports the slowest single calc over all iterations,
  // not an average.
  double worst = 0;
  for (auto _ : state) {
    banks->loadRequest("big.pvo", false);
    // Calls calc back to back, with no frame pause between, until the queue is empty; each call is
    // timed by itself.
    while (banks->getRequestCount() > 0) {
      const auto start = std::chrono::steady_clock::now();
      banks->calc();
      worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    banks->setInitData();
    banks->del("big.pvo");
  }
  state.counters["worst_calc_us"] = worst;
}
// The benchmark's own time covers a whole load and unload in milliseconds, while worst_calc_us is
// one calc step in microseconds.
BENCHMARK(BM_WorstFrameWhileA64MiBObjectLoads)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilesThroughTheQueue(benchmark::State& state) {
  vrbBankManager* banks = world().banks.get();
  for (auto _ : state) {
    banks->setWaitCount(0);
    for (int i = 0; i < banks->getFileNum(vrbBankManager::BANK_SYSTEM); ++i) {
      const char* name = banks->getName(vrbBankManager::BANK_SYSTEM, i);
      // The bank also holds big.pvo; the filter keeps it out, so only the small files are queued.
      if (std::string(name).find("/layout/") != std::string::npos) banks->loadRequest(name, 0, i);
    }
    while (banks->getRequestCount() > 0) banks->calc();
    // Unloading is kept out of the measured time, which covers only the requests and the calc
    // calls that empty the queue.
    state.PauseTiming();
    banks->del("layout/");
    state.ResumeTiming();
  }
  // Each iteration counts as 256 files, so 10 iterations report 2,560 items; this must stay equal
  // to the number of files the filter lets through.
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_FilesThroughTheQueue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
