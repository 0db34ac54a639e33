// Conversion speed over 1 MB of mixed Japanese text (ASCII words, kana,
// kanji, half-width kana): Shift-JIS to UCS-2 and UTF-8 to UCS-2, one pass
// each into a buffer made beforehand.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"

using tesmir::CodeUtils;

namespace {

constexpr size_t kTextBytes = 1u << 20;

// Shift-JIS text of kTextBytes bytes (plus terminator), deterministic.
const std::vector<char>& sjisText() {
  static const std::vector<char> text = [] {
    std::vector<char> t;
    std::uint32_t x = 12345;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    while (t.size() < kTextBytes - 2) {
      const std::uint32_t r = next() >> 8;
      switch (r % 4) {
        case 0:  // an ASCII word and a space
          for (unsigned i = 0; i < 2 + r % 6; ++i) t.push_back(static_cast<char>('a' + (r >> (i + 3)) % 26));
          t.push_back(' ');
          break;
        case 1:  // hiragana
          t.push_back(static_cast<char>(0x82));
          t.push_back(static_cast<char>(0x9F + r % 83));
          break;
        case 2: {  // a kanji of level 1
          const unsigned code = CodeUtils::convertCharJIStoSJIS(
              static_cast<unsigned short>((0x30 + r % 0x1F) << 8 | (0x21 + (r >> 5) % 94)), 1);
          t.push_back(static_cast<char>(code >> 8));
          t.push_back(static_cast<char>(code));
          break;
        }
        default:  // half-width katakana
          t.push_back(static_cast<char>(0xB1 + r % 0x2C));
          break;
      }
    }
    t.resize(kTextBytes);
    t.push_back(0);
    return t;
  }();
  return text;
}

// The same text in UTF-8, kTextBytes bytes or a little less.
const std::vector<char>& utf8Text() {
  static const std::vector<char> text = [] {
    const std::vector<char>& sjis = sjisText();
    std::vector<unsigned short> units(sjis.size());
    const int n = CodeUtils::convertStrSJIStoUCS2(units.data(), sjis.data(), static_cast<int>(units.size()));
    if (n < 0) std::abort();
    std::vector<char> t(kTextBytes);
    const int bytes = CodeUtils::encodeStrUCS2toUTF8(t.data(), units.data(), n, static_cast<unsigned>(t.size()));
    t.resize(static_cast<size_t>(bytes));
    return t;
  }();
  return text;
}

void BM_SJIStoUCS2(benchmark::State& state) {
  const std::vector<char>& text = sjisText();
  std::vector<unsigned short> out(text.size());
  for (auto _ : state) {
    const int n = CodeUtils::convertStrSJIStoUCS2(out.data(), text.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() - 1));
}
BENCHMARK(BM_SJIStoUCS2)->Unit(benchmark::kMillisecond);

void BM_UTF8toUCS2(benchmark::State& state) {
  const std::vector<char>& text = utf8Text();
  std::vector<unsigned short> out(text.size());
  for (auto _ : state) {
    const int n = CodeUtils::decodeStrUTF8toUCS2(out.data(), text.data(), static_cast<int>(text.size()),
                                                 static_cast<unsigned>(out.size() * 2));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UTF8toUCS2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
