// The compressing stream adapters beside zlib, on the same payloads: a few MB
// of prose-like text and of mesh data. Throughput is counted in expanded
// bytes; "ratio" is coded size / expanded size. Expansion runs on the load
// path of every compressed asset.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/tests/compression_payloads.h"

namespace {

using palvoren::MemoryStream;
using palvoren::Stream;
using payloads::Bytes;

constexpr size_t kSize = 4u << 20;

const Bytes& payload(int kind) {
  static const Bytes text = payloads::text(kSize, 11);
  static const Bytes mesh = payloads::mesh(kSize);
  return kind == 0 ? text : mesh;
}

template <class Adapter>
Bytes compressWith(const Bytes& data) {
  MemoryStream sink;
  sink.initializeWriteBuffer(static_cast<u32>(data.size()));
  {
    Adapter a;
    a.initialize(Stream::MODE_NONE);
    a.attach(&sink, false);
    a.initializeWrite();
    a.write(data.data(), static_cast<u32>(data.size()));
  }
  return Bytes(sink.getWriteData(), sink.getWriteData() + sink.getWriteSize());
}

Bytes deflateWith(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

void finish(benchmark::State& state, size_t expanded, size_t coded) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expanded));
  state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(expanded);
}

template <class Adapter>
void BM_Compress(benchmark::State& state, int kind) {
  const Bytes& data = payload(kind);
  size_t coded = 0;
  for (auto _ : state) coded = compressWith<Adapter>(data).size();
  finish(state, data.size(), coded);
}

// Reads of `chunk` bytes: the file library's decoder reads in large slices, a
// primitive operator reading straight through an adapter in a few bytes.
template <class Adapter>
void BM_Expand(benchmark::State& state, int kind, u32 chunk) {
  const Bytes& data = payload(kind);
  const Bytes coded = compressWith<Adapter>(data);
  Bytes out(data.size());
  for (auto _ : state) {
    MemoryStream source;
    source.initializeReadBuffer(coded.data(), static_cast<u32>(coded.size()));
    Adapter a;
    a.initialize(Stream::MODE_NONE);
    a.attach(&source, false);
    a.initializeRead();
    size_t got = 0;
    while (got < out.size()) {
      u32 n = a.read(out.data() + got, static_cast<u32>(std::min<size_t>(chunk, out.size() - got)));
      if (n == 0) break;
      got += n;
    }
    if (got != data.size()) state.SkipWithError("short expansion");
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, data.size(), coded.size());
}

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

void BM_Inflate(benchmark::State& state, int kind) {
  const Bytes& data = payload(kind);
  const Bytes coded = deflateWith(data);
  Bytes out(data.size());
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(out.data(), &size, coded.data(), coded.size());
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, data.size(), coded.size());
}

constexpr u32 kSlice = 204800;

#define VR_PAYLOADS(name, fn, ...)                                                                   \
  BENCHMARK_CAPTURE(fn, name##_text, 0 __VA_OPT__(, ) __VA_ARGS__)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(fn, name##_mesh, 1 __VA_OPT__(, ) __VA_ARGS__)->Unit(benchmark::kMillisecond)

VR_PAYLOADS(lzw_expand, BM_Expand<palvoren::StreamAdapterLZW>, kSlice);
VR_PAYLOADS(lzw_expand_4_byte_reads, BM_Expand<palvoren::StreamAdapterLZW>, 4u);
VR_PAYLOADS(lzw_expand_plain, BM_ExpandPlain, true);
VR_PAYLOADS(lzw_compress, BM_Compress<palvoren::StreamAdapterLZW>);
VR_PAYLOADS(lzss_expand, BM_Expand<palvoren::StreamAdapterLZSS>, kSlice);
VR_PAYLOADS(lzss_expand_plain, BM_ExpandPlain, false);
VR_PAYLOADS(lzss_compress, BM_Compress<palvoren::StreamAdapterLZSS>);
VR_PAYLOADS(zlib_inflate, BM_Inflate);
VR_PAYLOADS(zlib_deflate, BM_Deflate);

}  // namespace

BENCHMARK_MAIN();
