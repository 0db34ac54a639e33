/*
 * Times Platform::fastMemCopy against std::memcpy over the same sizes and destination offsets,
 * reporting bytes per second.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/platform/Platform.h"

using vud::Platform;

namespace {

// Args: size in bytes, destination offset from a 16-byte boundary.
template <bool kFast>
void BM_Copy(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0));
  size_t offset = static_cast<size_t>(state.range(1));
  // The 64 spare bytes cover the source shift of 3 and the destination offset of at most 1.
  auto* src = static_cast<unsigned char*>(Platform::raw_malloc(size + 64));
  auto* dst = static_cast<unsigned char*>(Platform::raw_malloc(size + 64));
  // Writing both buffers first keeps their first-touch page faults out of the timed loop.
  std::memset(src, 1, size + 64);
  std::memset(dst, 0, size + 64);
  for (auto _ : state) {
    if constexpr (kFast) {
      Platform::fastMemCopy(dst + offset, src + 3, size);
    } else {
      std::memcpy(dst + offset, src + 3, size);
    }
    // Makes the compiler treat the copied bytes as observed, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  Platform::raw_free(src);
  Platform::raw_free(dst);
}

void CopyArgs(benchmark::internal::Benchmark* b) {
  for (long size : {4L << 10, 1L << 20, 64L << 20}) {
    // Offset 0 takes fastMemCopy's streaming path and offset 1 its unaligned-store path.
    for (long offset : {0L, 1L}) b->Args({size, offset});
  }
  b->ArgNames({"bytes", "dst_offset"});
}

BENCHMARK_TEMPLATE(BM_Copy, true)->Name("fastMemCopy")->Apply(CopyArgs);
BENCHMARK_TEMPLATE(BM_Copy, false)->Name("memcpy")->Apply(CopyArgs);

}  // namespace

BENCHMARK_MAIN();
