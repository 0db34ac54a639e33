#include <benchmark/benchmark.h>

#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/PrimitiveOperator.h"

namespace {

// Every vertex of every mesh is read float by float through an operator from
// a memory stream: this is that path.
template <typename Op>
void BM_ReadFloats(benchmark::State& state) {
  const u32 count = 1u << 20;
  Op writer;
  for (u32 i = 0; i < count; ++i) writer << static_cast<float>(i) * 0.5f;
  const auto& image = writer.getBuffer();
  float sum = 0;
  for (auto _ : state) {
    palvoren::MemoryStream m;
    m.initializeReadBuffer(image.data(), image.getSize());
    Op reader;
    reader.setStream(&m);
    for (u32 i = 0; i < count; ++i) {
      float f;
      reader >> f;
      sum += f;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 4);
}

BENCHMARK_TEMPLATE(BM_ReadFloats, palvoren::PrimitiveOperatorLE)->Name("read_floats_le")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadFloats, palvoren::PrimitiveOperatorBE)->Name("read_floats_be")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
