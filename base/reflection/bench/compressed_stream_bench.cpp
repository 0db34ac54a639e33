// The compressing stream adapters beside zlib, on the same payloads: a few MB
// of prose-like text and of mesh data. Throughput is counted in expanded
// bytes; "ratio" is coded size / expanded size. Expansion runs on the load
// path of every compressed asset.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/FileStream.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "testkit/Compress.h"
#include "testkit/Payloads.h"

namespace {

using palvoren::MemoryStream;
using palvoren::Stream;
using vrtest::Bytes;

// 4 MiB, 4194304 bytes, small enough that the u32 casts of payload sizes below lose nothing.
constexpr size_t kSize = 4u << 20;

// Both payloads are built on the first call, whichever kind is asked for, and shared by all later
// runs. Callers fetch the reference before their timing loop, so building is not measured. Kind 0
// is text and any other value gives the mesh.
const Bytes& payload(int kind) {
  static const Bytes text = vrtest::text(kSize, 11);
  static const Bytes mesh = vrtest::mesh(kSize);
  return kind == 0 ? text : mesh;
}

// Hands the whole payload to the adapter as one piece and copies the coded bytes out before the
// sink goes away. The result starts with the 4-byte header, which the adapters read back
// themselves and BM_ExpandPlain has to step over.
template <class Adapter>
Bytes compressWith(const Bytes& data) {
  MemoryStream sink;
  sink.initializeWriteBuffer(static_cast<u32>(data.size()));
  vrtest::compress<Adapter>(sink, data.data(), data.size(), data.size());
  return Bytes(sink.getWriteData(), sink.getWriteData() + sink.getWriteSize());
}

// compressBound gives the worst-case size, so the buffer is large enough even for data that does
// not shrink. compress2 replaces size with the length really written, and the buffer is cut to it.
Bytes deflateWith(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

// Call it after the timing loop, when the iteration count is final. Coding 4 MiB into 1 MiB
// reports a ratio of 0.25.
void finish(benchmark::State& state, size_t expanded, size_t coded) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expanded));
  state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(expanded);
}

// The time includes setting up the sink and copying the coded bytes out of it, not just the
// coding. The size kept for the ratio is that of the last iteration.
template <class Adapter>
void BM_Compress(benchmark::State& state, int kind) {
  const Bytes& data = payload(kind);
  size_t coded = 0;
  for (auto _ : state) coded = compressWith<Adapter>(data).size();
  finish(state, data.size(), coded);
}

// Reads of `chunk` bytes: the file library's decoder reads in large slices, a
// primitive operator reading straight through an adapter in a few bytes. The
// coded data comes from memory, or from a file (read through the stream
// interface, code by code).
template <class Adapter>
void BM_Expand(benchmark::State& state, int kind, u32 chunk, bool fromFile = false) {
  const Bytes& data = payload(kind);
  const Bytes coded = compressWith<Adapter>(data);
  const std::string path = (std::filesystem::temp_directory_path() / "compressed_stream_bench.tmp").string();
  if (fromFile) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // An error set before the timing loop makes that loop run no iterations, so a missing or
    // partly written file is not measured.
    if (f == nullptr || std::fwrite(coded.data(), 1, coded.size(), f) != coded.size()) state.SkipWithError("no temporary file");
    if (f != nullptr) std::fclose(f);
  }
  // Allocated once outside the loop, so that the iterations reuse the same memory and do not time
  // its allocation.
  Bytes out(data.size());
  for (auto _ : state) {
    // The sources are declared before the adapter and so are destroyed after it; the adapter never
    // outlives the stream it is attached to. Setting them up, and opening the file, is part of the
    // measured time.
    MemoryStream memory;
    memory.initializeReadBuffer(coded.data(), static_cast<u32>(coded.size()));
    palvoren::FileStream file;
    if (fromFile) file.open(path.c_str(), Stream::MODE_READ);
    Adapter a;
    a.initialize(Stream::MODE_NONE);
    a.attach(fromFile ? static_cast<Stream*>(&file) : &memory, false);
    a.initializeRead();
    size_t got = 0;
    while (got < out.size()) {
      // The last read is clipped to the room left in out. For 4194304 bytes in slices of 204800
      // that means 20 full reads and a last one of 98304.
      u32 n = a.read(out.data() + got, static_cast<u32>(std::min<size_t>(chunk, out.size() - got)));
      // A read of nothing means the stream ended early. Without this exit the loop would spin
      // forever; the size check below then reports the shortfall.
      if (n == 0) break;
      got += n;
    }
    if (got != data.size()) state.SkipWithError("short expansion");
    benchmark::DoNotOptimize(out.data());
  }
  if (fromFile) std::remove(path.c_str());
  finish(state, data.size(), coded.size());
}

// The plain functions take the codes without the header, hence the offset of 4. The limit is the
// largest u32, so it does not cut the output short. Unlike BM_Expand, each iteration makes a new
// output buffer, and that cost is included.
void BM_ExpandPlain(benchmark::State& state, int kind, bool lzw) {
  const Bytes& data = payload(kind);
  const Bytes coded = lzw ? compressWith<palvoren::StreamAdapterLZW>(data) : compressWith<palvoren::StreamAdapterLZSS>(data);
  for (auto _ : state) {
    palvoren::CompressedStreamPlain::Bytes out;
    out.setReserve(static_cast<u32>(data.size()));
    (lzw ? palvoren::CompressedStreamPlain::expandLZW : palvoren::CompressedStreamPlain::expandLZSS)(
        coded.data() + 4, static_cast<u32>(coded.size() - 4), out, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, data.size(), coded.size());
}

void BM_Deflate(benchmark::State& state, int kind) {
  const Bytes& data = payload(kind);
  size_t coded = 0;
  for (auto _ : state) coded = deflateWith(data).size();
  finish(state, data.size(), coded);
}

// The zlib counterpart of BM_Expand: one call expands everything into a buffer reused by all
// iterations.
void BM_Inflate(benchmark::State& state, int kind) {
  const Bytes& data = payload(kind);
  const Bytes coded = deflateWith(data);
  Bytes out(data.size());
  for (auto _ : state) {
    // Set anew in each iteration, because uncompress reads it as the room available and overwrites
    // it with the length produced.
    uLongf size = out.size();
    uncompress(out.data(), &size, coded.data(), coded.size());
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, data.size(), coded.size());
}

// 200 KiB, the large slice of the reads that stand for the file library's decoder.
constexpr u32 kSlice = 204800;

using palvoren::StreamAdapterLZSS;
using palvoren::StreamAdapterLZW;

// name, run(state, payload kind)
const struct {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; chunk size,
  // source and coder are written into each of them.
  void (*run)(benchmark::State&, int);
} kRuns[] = {
    {"lzw_expand", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZW>(s, k, kSlice); }},
    {"lzw_expand_4_byte_reads", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZW>(s, k, 4); }},
    {"lzw_expand_file", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZW>(s, k, kSlice, true); }},
    {"lzw_expand_file_4_byte_reads", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZW>(s, k, 4, true); }},
    {"lzw_expand_plain", [](benchmark::State& s, int k) { BM_ExpandPlain(s, k, true); }},
    {"lzw_compress", BM_Compress<StreamAdapterLZW>},
    {"lzss_expand", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZSS>(s, k, kSlice); }},
    {"lzss_expand_4_byte_reads", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZSS>(s, k, 4); }},
    {"lzss_expand_file", [](benchmark::State& s, int k) { BM_Expand<StreamAdapterLZSS>(s, k, kSlice, true); }},
    {"lzss_expand_plain", [](benchmark::State& s, int k) { BM_ExpandPlain(s, k, false); }},
    {"lzss_compress", BM_Compress<StreamAdapterLZSS>},
    {"zlib_inflate", BM_Inflate},
    {"zlib_deflate", BM_Deflate},
};

}  // namespace

// Each entry is registered twice, first all with text and then all with mesh, under names such as
// "text/lzw_expand". Registration comes before the run call, which selects among the registered
// names by the command line's filter.
int main(int argc, char** argv) {
  for (int kind : {0, 1}) {
    for (const auto& r : kRuns) {
      std::string name = std::string(kind == 0 ? "text/" : "mesh/") + r.name;
      benchmark::RegisterBenchmark(name.c_str(), r.run, kind)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
