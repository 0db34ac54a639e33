// The file library's costs: whole-file loads against a plain read(), decodes
// on the pool against decodes in the caller, an entry LZW cannot shrink from
// an LZW archive against read() of its bytes, the latency of stop(), opening
// a large archive, a deep lookup among many siblings, and execute() per
// frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/files/XafFormat.h"
#include "base/files/tools/XafWriter.h"
#include "testkit/FileLayer.h"
#include "testkit/Payloads.h"
#include "testkit/TempDir.h"

namespace {

using Bytes = std::vector<u8>;
constexpr size_t kBigFile = 64u << 20;

// The working directory of the run, its files made once.
vrtest::TempDir& workspace() {
  static vrtest::TempDir w("brevo_bench");
  return w;
}

// The file layer and a manager with a pool of three workers, as the engine
// has, for the whole run.
struct Library {
  vrtest::FileLayer layer;
  Library() {
    if (brevo::FileManager::create(nullptr, 3, nullptr) == nullptr) std::abort();
  }
  ~Library() { brevo::FileManager::destroy(); }
};

Library& library() {
  static Library l;
  return l;
}

const std::string& bigFile() {
  static const std::string path = [] {
    Bytes bytes(kBigFile);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 2654435761u >> 24);
    return workspace().write("big.bin", bytes);
  }();
  return path;
}

void BM_LoadAuto64MB(benchmark::State& state) {
  library();
  const std::string& path = bigFile();
  brevo::File file;
  for (auto _ : state) {
    if (!file.loadAuto(path.c_str())) state.SkipWithError("loadAuto failed");
    benchmark::DoNotOptimize(file.getBuffer());
    file.freeAutoBuffer();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_LoadAuto64MB)->Unit(benchmark::kMillisecond);

// The same through load() into a buffer that stays: no allocation and no
// page faults of a new buffer in the loop.
void BM_Load64MBIntoABuffer(benchmark::State& state) {
  library();
  const std::string& path = bigFile();
  brevo::File file;
  if (!file.open(path.c_str(), false)) std::abort();
  Bytes buffer(static_cast<size_t>(file.getSize()));
  for (auto _ : state) {
    if (!file.load(buffer.data())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_Load64MBIntoABuffer)->Unit(benchmark::kMillisecond);

void BM_PlainRead64MB(benchmark::State& state) {
  const std::string& path = bigFile();
  Bytes buffer(kBigFile + 2048);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < kBigFile) {
      const ssize_t n = read(fd, buffer.data() + done, kBigFile - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_PlainRead64MB)->Unit(benchmark::kMillisecond);

// read() into a new buffer each time, as loadAuto allocates one.
void BM_PlainRead64MBNewBuffer(benchmark::State& state) {
  const std::string& path = bigFile();
  for (auto _ : state) {
    u8* buffer = static_cast<u8*>(std::malloc(kBigFile + 2048));
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < kBigFile) {
      const ssize_t n = read(fd, buffer + done, kBigFile - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_PlainRead64MBNewBuffer)->Unit(benchmark::kMillisecond);

// An 8 MB text stored as an LZW archive entry.
struct CompressedEntry {
  brevo::VolumeXAF volume;
  static constexpr size_t kSize = 8u << 20;
  CompressedEntry() {
    library();
    workspace().write("lzw_in/c/text.bin", vrtest::text(kSize, 7));
    const std::string in = workspace().file("lzw_in");
    brevo::xaf::PackOptions options;
    options.lzw = true;
    char error[256];
    const std::string archive = workspace().file("lzw.xaf");
    if (!brevo::xaf::packDirectory(in.c_str(), archive.c_str(), options, error, sizeof(error)) ||
        !volume.open(archive.c_str(), 2048) || !brevo::FileManager::getInstance()->registerVolume(&volume, "packed")) {
      std::abort();
    }
  }
};

CompressedEntry& compressed() {
  static CompressedEntry c;
  return c;
}

void BM_DecodeSynchronous(benchmark::State& state) {
  compressed();
  brevo::File file;
  for (auto _ : state) {
    if (!file.loadAuto("packed:c/text.bin")) state.SkipWithError("loadAuto failed");
    file.freeAutoBuffer();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CompressedEntry::kSize);
}
BENCHMARK(BM_DecodeSynchronous)->Unit(benchmark::kMillisecond);

void BM_DecodeOnThePool(benchmark::State& state) {
  compressed();
  brevo::FileManager* manager = brevo::FileManager::getInstance();
  brevo::File file;
  Bytes destination(CompressedEntry::kSize);
  for (auto _ : state) {
    bool done = false;
    file.open("packed:c/text.bin", true);
    file.loadRequest(destination.data(), [](void*, vud::Long, void* flag) { *static_cast<bool*>(flag) = true; },
                     &done, 50);
    while (!done) manager->execute();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CompressedEntry::kSize);
}
BENCHMARK(BM_DecodeOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

// 8 MB of bytes LZW cannot shrink (as a bank's vertex and float data),
// packed with LZW asked for: the writer stores them plainly, so the load
// costs what a plain entry's does. "stored/plain" is the entry's stored size
// over its bytes (at most 1); the anchor reads the same bytes with read().
struct IncompressibleEntry {
  brevo::VolumeXAF volume;
  std::string plain;
  static constexpr size_t kSize = 8u << 20;
  IncompressibleEntry() {
    library();
    plain = workspace().write("noise_in/n/noise.bin", vrtest::random(kSize, 9));
    const std::string in = workspace().file("noise_in");
    brevo::xaf::PackOptions options;
    options.lzw = true;
    char error[256];
    const std::string archive = workspace().file("noise.xaf");
    if (!brevo::xaf::packDirectory(in.c_str(), archive.c_str(), options, error, sizeof(error)) ||
        !volume.open(archive.c_str(), 2048) || !brevo::FileManager::getInstance()->registerVolume(&volume, "noise")) {
      std::abort();
    }
  }
};

IncompressibleEntry& incompressible() {
  static IncompressibleEntry e;
  return e;
}

void BM_IncompressibleEntryFromAnLzwArchive(benchmark::State& state) {
  IncompressibleEntry& entry = incompressible();
  brevo::File file;
  for (auto _ : state) {
    if (!file.loadAuto("noise:n/noise.bin")) state.SkipWithError("loadAuto failed");
    benchmark::DoNotOptimize(file.getBuffer());
    file.freeAutoBuffer();
  }
  brevo::File::ATTR_INFO a{};
  if (!entry.volume.getFileAttribute("n/noise.bin", &a)) std::abort();
  state.counters["stored/plain"] = static_cast<double>(a.nStoredSize) / static_cast<double>(a.nSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IncompressibleEntry::kSize);
}
BENCHMARK(BM_IncompressibleEntryFromAnLzwArchive)->Unit(benchmark::kMillisecond);

void BM_IncompressibleEntryPlainRead(benchmark::State& state) {
  const std::string& path = incompressible().plain;
  for (auto _ : state) {
    u8* buffer = static_cast<u8*>(std::malloc(IncompressibleEntry::kSize));
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < IncompressibleEntry::kSize) {
      const ssize_t n = read(fd, buffer + done, IncompressibleEntry::kSize - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IncompressibleEntry::kSize);
}
BENCHMARK(BM_IncompressibleEntryPlainRead)->Unit(benchmark::kMillisecond);

// From stop() on a decoding file to its return.
void BM_StopLatency(benchmark::State& state) {
  compressed();
  brevo::FileManager* manager = brevo::FileManager::getInstance();
  brevo::File file;
  Bytes destination(CompressedEntry::kSize);
  for (auto _ : state) {
    file.open("packed:c/text.bin", true);
    file.loadRequest(destination.data(), nullptr, nullptr, 50);
    while (file.getState() != brevo::File::STATE_DECODING) manager->execute();
    usleep(2000);  // well inside the decode
    const auto start = std::chrono::steady_clock::now();
    file.stop();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_StopLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An archive of 50,000 records, built with the format definitions: a chain
// of directories bank/a/b/c/d holding 5,000 files, and more directories of
// files up to the count. All files are empty.
const std::string& bigArchive() {
  static const std::string path = [] {
    using namespace brevo::xaf;
    constexpr u32 kRecords = 50000;
    std::vector<Record> records(kRecords);
    u32 n = 0;
    const auto add = [&](const char* name, u32 kind, s32 parent) {
      Record& r = records[n];
      std::memset(&r, 0, sizeof(r));
      std::snprintf(r.name, sizeof(r.name), "%s", name);
      r.kindWord = makeKindWord(kind, 0, 0);
      r.parent = parent;
      r.nextSibling = -1;
      r.firstChild = -1;
      return static_cast<s32>(n++);
    };
    const u64 tableSectors = tableSectorsFor(kRecords);
    s32 parent = add("bank", KIND_DIRECTORY, -1);
    for (const char* d : {"a", "b", "c", "d"}) {
      const s32 child = add(d, KIND_DIRECTORY, parent);
      records[parent].firstChild = child;
      parent = child;
    }
    u32 directories = 5;
    // Children of a directory: files, then the next directory of filler.
    s32 previous = -1;
    char name[32];
    for (u32 i = 0; n < kRecords; ++i) {
      if (i % 5000 == 4999 && n + 1 < kRecords) {
        std::snprintf(name, sizeof(name), "x%u", i / 5000);
        const s32 dir = add(name, KIND_DIRECTORY, parent);
        records[previous].nextSibling = dir;
        ++directories;
        parent = dir;
        previous = -1;
        continue;
      }
      std::snprintf(name, sizeof(name), "f%05u", i % 5000);
      const s32 file = add(name, KIND_FILE, parent);
      records[file].position = makePosition(static_cast<u32>(tableSectors), 0);
      if (previous < 0) {
        records[parent].firstChild = file;
      } else {
        records[previous].nextSibling = file;
      }
      previous = file;
    }
    const Header h = makeHeader(false, kRecords, directories, tableSectors, 1);
    Bytes image(tableSectors * kSectorSize, 0);
    std::memcpy(image.data(), &h, sizeof(h));
    std::memcpy(image.data() + kHeaderSize, records.data(), records.size() * sizeof(Record));
    return workspace().write("big.xaf", image);
  }();
  return path;
}

void BM_OpenArchive50000Records(benchmark::State& state) {
  library();
  const std::string& path = bigArchive();
  for (auto _ : state) {
    brevo::VolumeXAF volume;
    if (!volume.open(path.c_str(), 2048)) state.SkipWithError("open failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 50000);
}
BENCHMARK(BM_OpenArchive50000Records)->Unit(benchmark::kMillisecond);

void BM_LookupDepth6Among5000(benchmark::State& state) {
  library();
  brevo::VolumeXAF volume;
  if (!volume.open(bigArchive().c_str(), 2048)) std::abort();
  const char* path = "bank/a/b/c/d/f04998";  // the last file of the 5,000 siblings
  if (volume.searchRecordByPath(path) == nullptr) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(volume.searchRecordByPath(path));
}
BENCHMARK(BM_LookupDepth6Among5000)->Unit(benchmark::kMicrosecond);

// execute() with n requests queued behind a head that reads the 64 MB file:
// the head is re-queued whenever it completes.
void BM_ExecutePerFrame(benchmark::State& state) {
  library();
  const int queued = static_cast<int>(state.range(0));
  brevo::FileManager* manager = brevo::FileManager::getInstance();
  const std::string small = workspace().write("small.bin", vrtest::text(4096, 7));
  std::vector<brevo::File> files(queued);
  Bytes big(kBigFile + 2048);
  Bytes smallBuffer(4096);
  const auto requeue = [&] {
    for (int i = 0; i < queued; ++i) {
      brevo::File& f = files[i];
      if (f.getState() == brevo::File::STATE_OPEN || f.isBusy()) continue;
      f.open(i == 0 ? bigFile().c_str() : small.c_str(), true);
      f.loadRequest(i == 0 ? big.data() : smallBuffer.data(), nullptr, nullptr, i == 0 ? 0 : 100 + i);
    }
  };
  requeue();
  for (auto _ : state) {
    manager->execute();
    if (queued != 0 && files[0].getState() != brevo::File::STATE_READING) {
      state.PauseTiming();
      manager->stopAll();
      requeue();
      manager->execute();
      state.ResumeTiming();
    }
  }
  manager->stopAll();
}
BENCHMARK(BM_ExecutePerFrame)->Arg(0)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
