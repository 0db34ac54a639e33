// The bank manager's load() of a 16.8 MB object file (a collision object of
// 4.2 Mi words) from a plain archive and from an LZW archive, each unloaded
// again outside the timing; the anchor reads the same file's bytes with
// read() into a new buffer.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Before any header that brings in X11 and its None macro.
#include "engine/math/Vertex.h"

#include "base/files/tools/XafWriter.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace {

constexpr s32 kWords = 4200000;

struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    banks = std::make_unique<vrbBankManager>();
    auto* big = static_cast<VRBPal::CollisionObject*>(VRBPal::CollisionObject::getClassObject()->_create());
    big->m_Data.setSize(kWords);
    for (s32 i = 0; i < kWords; ++i) big->m_Data[i] = i * 7 + (i >> 5);
    dir.makeDirectory("plain/system");
    dir.makeDirectory("lzw/stage1");
    plainFile = dir.file("plain/system/big.pvo");
    {
      palvoren::Serializer writer;
      writer.serialize(big, plainFile.c_str());
      writer.serialize(big, dir.file("lzw/stage1/big.pvo").c_str());
    }
    big->unlink();
    pack("plain", {}, vrbBankManager::BANK_SYSTEM);
    brevo::xaf::PackOptions lzw;
    lzw.lzw = true;
    pack("lzw", lzw, vrbBankManager::BANK_STAGE1);
  }
  ~World() {
    banks.reset();
    ov::_sScene::terminate();
  }

  void pack(const std::string& source, const brevo::xaf::PackOptions& options, int bank) {
    const std::string archive = dir.file(source + ".xaf");
    char error[256] = {};
    if (!brevo::xaf::packDirectory(dir.file(source).c_str(), archive.c_str(), options, error, sizeof error) ||
        !banks->openFileXaf(bank, archive.c_str())) {
      std::fprintf(stderr, "cannot make the bank: %s\n", error);
      std::abort();
    }
  }

  vrtest::TempDir dir{"bank_load_bench"};
  std::string plainFile;
  std::unique_ptr<ov::GLRecorder> gl;
  std::unique_ptr<vrbBankManager> banks;
};

World& world() {
  static World w;
  return w;
}

void loadLoop(benchmark::State& state, const char* name) {
  vrbBankManager& banks = *world().banks;
  for (auto _ : state) {
    banks.load(name, false);
    state.PauseTiming();
    if (banks.getPalvorenObject(name, 2) == nullptr) state.SkipWithError("not loaded");
    banks.del(name);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWords * 4);
}

void BM_BankLoadFromAPlainArchive(benchmark::State& state) { loadLoop(state, "system:system/big.pvo"); }
BENCHMARK(BM_BankLoadFromAPlainArchive)->Unit(benchmark::kMillisecond);

void BM_BankLoadFromAnLzwArchive(benchmark::State& state) { loadLoop(state, "stage1:stage1/big.pvo"); }
BENCHMARK(BM_BankLoadFromAnLzwArchive)->Unit(benchmark::kMillisecond);

// The anchor: read() of the object file's bytes into a new buffer.
void BM_ReadOfTheSameBytes(benchmark::State& state) {
  const std::string& path = world().plainFile;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    u8* buffer = static_cast<u8*>(std::malloc(static_cast<size_t>(size)));
    off_t done = 0;
    while (done < size) {
      const ssize_t n = read(fd, buffer + done, static_cast<size_t>(size - done));
      if (n <= 0) break;
      done += n;
    }
    close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWords * 4);
}
BENCHMARK(BM_ReadOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
