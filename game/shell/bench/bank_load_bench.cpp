// The bank manager's load() of a 16.8 MB object file (a collision object of
// 4.2 Mi words) and of a scene database (24 grids of PNT vertices), each from a
// plain archive and from an LZW archive and unloaded again outside the
// timing. The anchors: read() of the object file's bytes into a new buffer,
// and zlib's inflate of the same bytes deflated (an LZW load's goal is that
// inflate plus the plain load). "archive_bytes" gives each archive's size:
// the writer stores an entry plainly where LZW would not make it smaller.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Before any header that brings in X11 and its None macro.
#include "engine/math/Vertex.h"

#include "base/files/tools/XafWriter.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace {

constexpr s32 kWords = 4200000;
constexpr u32 kGrids = 24;       // shapes of the scene database
constexpr u32 kGridCells = 100;  // each a grid of 101 x 101 vertices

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
    deflated = deflateFile(plainFile);
    {
      ov::sdb::SceneBuilder builder("big");
      for (u32 i = 0; i < kGrids; ++i) {
        ov::sdb::MeshOptions grid;
        grid.cellsX = kGridCells;
        grid.cellsY = kGridCells;
        grid.size = {1.0f + 0.37f * static_cast<float>(i), 2.0f + 0.11f * static_cast<float>(i), 1.0f};
        const std::string name = "ground" + std::to_string(i);
        ov::sdb::Mesh mesh = builder.addGrid(name, grid);
        builder.addShapeHeader(name, {{mesh, builder.addMaterial(name, {})}});
      }
      if (!builder.write(dir.file("plain/system/big.efo")) || !builder.write(dir.file("lzw/stage1/big.efo"))) {
        std::fprintf(stderr, "cannot write the scene database\n");
        std::abort();
      }
      sceneBytes = fileSize(dir.file("plain/system/big.efo"));
    }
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

  static off_t fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
  }

  // The file's bytes, deflated by zlib at its default level.
  static std::vector<u8> deflateFile(const std::string& path) {
    std::vector<u8> bytes(static_cast<size_t>(fileSize(path)));
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) std::abort();
    std::fclose(in);
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<u8> out(size);
    if (compress2(out.data(), &size, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION) != Z_OK) std::abort();
    out.resize(size);
    return out;
  }

  vrtest::TempDir dir{"bank_load_bench"};
  std::string plainFile;
  std::vector<u8> deflated;
  off_t sceneBytes = 0;
  std::unique_ptr<ov::GLRecorder> gl;
  std::unique_ptr<vrbBankManager> banks;
};

World& world() {
  static World w;
  return w;
}

// `archive` names the archive whose size the run reports.
void loadLoop(benchmark::State& state, const char* name, const char* archive, int64_t bytes) {
  World& w = world();
  vrbBankManager& banks = *w.banks;
  const bool scene = std::string(name).ends_with(".efo");
  for (auto _ : state) {
    banks.load(name, false);
    state.PauseTiming();
    const bool loaded =
        scene ? banks.getSceneDatabase(name, 2) != nullptr : banks.getPalvorenObject(name, 2) != nullptr;
    if (!loaded) state.SkipWithError("not loaded");
    banks.del(name);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["archive_bytes"] = static_cast<double>(World::fileSize(w.dir.file(archive)));
}

constexpr int64_t kObjectBytes = int64_t{kWords} * 4;

void BM_BankLoadFromAPlainArchive(benchmark::State& state) {
  loadLoop(state, "system:system/big.pvo", "plain.xaf", kObjectBytes);
}
BENCHMARK(BM_BankLoadFromAPlainArchive)->Unit(benchmark::kMillisecond);

void BM_BankLoadFromAnLzwArchive(benchmark::State& state) {
  loadLoop(state, "stage1:stage1/big.pvo", "lzw.xaf", kObjectBytes);
}
BENCHMARK(BM_BankLoadFromAnLzwArchive)->Unit(benchmark::kMillisecond);

void BM_SceneDatabaseFromAPlainArchive(benchmark::State& state) {
  loadLoop(state, "system:system/big.efo", "plain.xaf", world().sceneBytes);
}
BENCHMARK(BM_SceneDatabaseFromAPlainArchive)->Unit(benchmark::kMillisecond);

void BM_SceneDatabaseFromAnLzwArchive(benchmark::State& state) {
  loadLoop(state, "stage1:stage1/big.efo", "lzw.xaf", world().sceneBytes);
}
BENCHMARK(BM_SceneDatabaseFromAnLzwArchive)->Unit(benchmark::kMillisecond);

// The anchor of the LZW load: zlib inflates the object file's bytes from
// memory into a new buffer ("deflated_bytes" the size it reads).
void BM_ZlibInflateOfTheSameBytes(benchmark::State& state) {
  const std::vector<u8>& deflated = world().deflated;
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(kObjectBytes) + 4096;
    u8* buffer = static_cast<u8*>(std::malloc(size));
    if (uncompress(buffer, &size, deflated.data(), deflated.size()) != Z_OK) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kObjectBytes);
  state.counters["deflated_bytes"] = static_cast<double>(deflated.size());
}
BENCHMARK(BM_ZlibInflateOfTheSameBytes)->Unit(benchmark::kMillisecond);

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
