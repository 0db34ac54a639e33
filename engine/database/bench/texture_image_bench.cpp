// A 2048 x 2048 DXT5 image with its mips (5.3 MiB), made into a texture whole
// and streamed in 64 KiB chunks. The GL table is the do-nothing one, so the
// time is the engine's own walk over the levels and pieces; the driver's
// upload time is not part of it. Counters: bytes per second (CPU time per MB
// is its inverse) and, from one pass on the recording driver, GL calls per
// chunk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/TextureImage.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLUtil.h"
#include "engine/runtime/tools/DdsWriter.h"

namespace {

using ov::_sSerial::_sTextureImage;

constexpr u32 kChunk = 64 * 1024;

const std::vector<u8>& image() {
  static const std::vector<u8> bytes = ov::dds::writeImage(ov::dds::dxtHeader('5', 2048, 2048, 12));
  return bytes;
}

// Feeds the image in chunks; returns the number of chunks.
u32 stream(const std::vector<u8>& bytes) {
  auto* t = static_cast<_sTextureImage*>(_sTextureImage::getClassObject()->_create());
  const u32 total = static_cast<u32>(bytes.size());
  t->setSeparateImageSize(total);
  u32 arrived = 0, taken = 0, chunks = 0;
  while (!t->isSeparateImageLoadFinish() && arrived < total) {
    arrived = std::min(total, arrived + kChunk);
    ++chunks;
    const s32 n = t->readSeparateImage(bytes.data() + taken, arrived - taken);
    if (n < 0) break;
    taken += static_cast<u32>(n);
  }
  t->unlink();
  return chunks;
}

void BM_WholeImage(benchmark::State& state) {
  ov::_sDebug::setConsoleSink(nullptr);
  const std::vector<u8>& bytes = image();
  for (auto _ : state) {
    unsigned target = 0, name = 0;
    benchmark::DoNotOptimize(ov::sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0,
                                                                0, target, name));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WholeImage);

void BM_StreamedImage64KiB(benchmark::State& state) {
  ov::_sDebug::setConsoleSink(nullptr);
  const std::vector<u8>& bytes = image();
  double callsPerChunk = 0;
  {
    ov::GLRecorder recorder;
    recorder.glStrings[GL_VERSION] = "1.3";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_texture_compression GL_ARB_multitexture";
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
    const u32 chunks = stream(bytes);
    callsPerChunk = static_cast<double>(recorder.calls.size()) / chunks;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(stream(bytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["gl_calls_per_chunk"] = callsPerChunk;
}
BENCHMARK(BM_StreamedImage64KiB);

}  // namespace

int main(int argc, char** argv) {
  palvoren::System::initializeSystem(0, nullptr);  // registers the record classes
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  palvoren::System::terminateSystem();
  return 0;
}
