// A 7,000-glyph font (16 x 16 images of codes U+4E00 on, with kerning pairs
// on every tenth glyph, on 1024 x 1024 pages) loaded from its .mfz memory
// image, and glyph lookups by UCS-2 code through the loaded code table.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/reflection/System.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"

namespace {

constexpr u32 kGlyphs = 7000;
constexpr u32 kFirst = 0x4E00;

std::vector<u8> makeFont() {
  std::vector<u32> codes;
  for (u32 i = 0; i < kGlyphs; ++i) codes.push_back(kFirst + i);
  std::vector<ov::mfo::KerningPair> pairs;
  for (u32 i = 0; i + 1 < kGlyphs; i += 10) pairs.push_back({kFirst + i, kFirst + i + 1, -1});
  return fonttest::fontBytes(fonttest::face(codes, 16, 16), fonttest::options("large", 1024, pairs), true);
}

void BM_LoadMfzFromMemory(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  {
    const std::vector<u8> file = makeFont();
    for (auto _ : state) {
      tesmir::Database* font = fonttest::load(file);
      if (font == nullptr) {
        state.SkipWithError("the font did not load");
        break;
      }
      font->destroy();
    }
    state.counters["kilobytes"] = static_cast<double>(file.size()) / 1e3;
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_LoadMfzFromMemory)->Unit(benchmark::kMillisecond);

// Codes walked in a fixed scattered order over the font's range and a little
// beyond it, so that some lookups miss.
void BM_GetGlyphByUNICODE(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  {
    tesmir::Database* font = fonttest::load(makeFont());
    std::vector<u16> codes;
    for (u32 i = 0; i < 4096; ++i)
      codes.push_back(static_cast<u16>(kFirst - 100 + (i * 2654435761u) % (kGlyphs + 200)));
    size_t i = 0, found = 0;
    for (auto _ : state) {
      const tesmir::Glyph* g = font->getGlyphByUNICODE(codes[i++ & 4095]);
      found += g != nullptr;
      benchmark::DoNotOptimize(g);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    font->destroy();
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_GetGlyphByUNICODE);

}  // namespace

BENCHMARK_MAIN();
