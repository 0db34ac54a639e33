// The bank manager's lookups: a load of a path no name holds over 13 banks of
// 1024 files, the start-up cost of resolving a preload table of 1,690 names
// (indexed, and the plain walk as its anchor), and a scene-database lookup
// over the 512 engine slots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/files/tools/XafWriter.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kPreloadNames = 1690;

// File i of bank b, a path of the length the game's names have.
std::string fileName(int bank, int i) {
  char name[96];
  std::snprintf(name, sizeof name, "bank%02d/anim/char/arm/stage02/kw_arm_oar_%04d.txt", bank, i);
  return name;
}

// The engine and 13 open banks of 1024 files each, made once.
struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    banks = std::make_unique<vrbBankManager>();
    for (int bank = 0; bank < vrbBankManager::kBankNum; ++bank) {
      const std::string source = "src" + std::to_string(bank);
      for (int i = 0; i < vrbBankManager::kFileNum; ++i) dir.write(source + "/" + fileName(bank, i), {'x'});
      const std::string archive = dir.file(source + ".xaf");
      char error[256] = {};
      if (!brevo::xaf::packDirectory(dir.file(source).c_str(), archive.c_str(), {}, error, sizeof error) ||
          !banks->openFileXaf(bank, archive.c_str())) {
        std::fprintf(stderr, "cannot make bank %d: %s\n", bank, error);
        std::abort();
      }
    }
  }

  vrtest::TempDir dir{"bank_bench"};
  std::unique_ptr<ov::GLRecorder> gl;
  std::unique_ptr<vrbBankManager> banks;
};

World& world() {
  static World w;
  return w;
}

// A path that no name contains: every name of every bank is examined.
void BM_LoadOfAPathNoNameHolds(benchmark::State& state) {
  vrbBankManager& banks = *world().banks;
  for (auto _ : state) banks.load("kw_arm_oar_9999.ixo", false);
  state.counters["names"] = vrbBankManager::kBankNum * vrbBankManager::kFileNum;
}
BENCHMARK(BM_LoadOfAPathNoNameHolds)->Unit(benchmark::kMicrosecond);

// 1,690 names spread over all banks, each resolved to its bank and index
// through the banks' name indexes; the plain walk over every name beside it.
void resolvePreloadTable(benchmark::State& state, bool indexed) {
  vrbBankManager& banks = *world().banks;
  std::vector<std::string> names;
  for (int n = 0; n < kPreloadNames; ++n) {
    const int bank = n % vrbBankManager::kBankNum;
    names.push_back(fileName(bank, (n * 7) % vrbBankManager::kFileNum));
  }
  for (auto _ : state) {
    int found = 0;
    for (const std::string& name : names) {
      int bank, index;
      found += indexed ? banks.searchBankFile(name.c_str(), &bank, &index)
                       : banks.searchBankFilePlain(name.c_str(), &bank, &index);
    }
    benchmark::DoNotOptimize(found);
  }
}
void BM_ResolvePreloadTable(benchmark::State& state) { resolvePreloadTable(state, true); }
void BM_ResolvePreloadTablePlainWalk(benchmark::State& state) { resolvePreloadTable(state, false); }
BENCHMARK(BM_ResolvePreloadTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvePreloadTablePlainWalk)->Unit(benchmark::kMillisecond);

// 511 databases in the engine's slots; the lookup finds the last one.
void BM_GetSceneDatabase(benchmark::State& state) {
  vrbBankManager& banks = *world().banks;
  ov::sdb::SceneBuilder builder("bench");
  ov::sdb::Mesh quad = builder.addQuad("quad");
  builder.addShapeHeader("shape", {{quad, builder.addMaterial("material", {})}});
  const std::vector<u8> bytes = builder.bytes();
  std::vector<ov::_sSerial::_sSceneDatabase*> made;
  for (int i = 1; i < 512; ++i) {
    ov::_sSerial::_sSceneDatabase* db =
        ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    if (db == nullptr) std::abort();
    char name[64];
    std::snprintf(name, sizeof name, "stage1:stage1/model/prop/prop_%03d.efo", i);
    db->name.set(name);
    made.push_back(db);
  }
  for (auto _ : state) benchmark::DoNotOptimize(banks.getSceneDatabase("prop/prop_511.efo", 2));
  for (ov::_sSerial::_sSceneDatabase* db : made) db->destroy();
  ov::_sSerial::_sSceneDatabase::killAll();
}
BENCHMARK(BM_GetSceneDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
