// Deterministic payloads for tests, benchmarks and fuzz seeds: the same bytes
// on every machine.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vrtest {

using Bytes = std::vector<unsigned char>;

// A small linear congruential generator: the same bytes on every machine.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state(seed) {}
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }

 private:
  std::uint32_t state;
};

inline Bytes random(size_t size, std::uint32_t seed) {
  Lcg g(seed);
  Bytes b(size);
  for (auto& x : b) x = static_cast<unsigned char>(g.next());
  return b;
}

// Prose-like text: words from a fixed vocabulary, frequent ones far more often
// (roughly Zipf), with punctuation and line breaks.
inline Bytes text(size_t size, std::uint32_t seed) {
  static const char* const kSyllables[] = {"ka",  "ri", "mo", "ten", "sa",  "lo", "ve",  "dur", "an", "is",
                                           "pel", "or", "mi", "gan", "tho", "ul", "ber", "ne",  "es", "qua"};
  constexpr std::uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];
  Lcg g(seed);
  std::vector<std::string> words(1500);
  for (auto& w : words) {
    std::uint32_t n = 1 + g.below(3);
    for (std::uint32_t i = 0; i < n; ++i) w += kSyllables[g.below(kSyllableCount)];
  }
  Bytes b;
  b.reserve(size + 32);
  std::uint32_t inSentence = 0;
  while (b.size() < size) {
    // The square of a uniform pick favours the first words.
    std::uint32_t u = g.below(1000);
    const std::string& w = words[u * u / 1000 * words.size() / 1000];
    b.insert(b.end(), w.begin(), w.end());
    ++inSentence;
    if (inSentence > 6 + g.below(10)) {
      b.push_back('.');
      b.push_back(g.below(4) == 0 ? '\n' : ' ');
      inSentence = 0;
    } else {
      b.push_back(g.below(9) == 0 ? ',' : ' ');
      if (b.back() == ',') b.push_back(' ');
    }
  }
  b.resize(size);
  return b;
}

// A mesh as a scene file holds it: vertices of position, normal and texture
// coordinate (eight little-endian floats) over a gently rolling grid, then the
// triangle list as 16-bit indices.
inline Bytes mesh(size_t size) {
  Bytes b;
  b.reserve(size + 64);
  auto putFloat = [&](float f) {
    unsigned char raw[4];
    std::memcpy(raw, &f, 4);
    b.insert(b.end(), raw, raw + 4);
  };
  auto putIndex = [&](std::uint32_t i) {
    b.push_back(static_cast<unsigned char>(i));
    b.push_back(static_cast<unsigned char>(i >> 8));
  };
  constexpr std::uint32_t kSide = 64;
  for (std::uint32_t patch = 0; b.size() < size; ++patch) {
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) {
        float fx = static_cast<float>(x) * 0.25f + static_cast<float>(patch) * 16.0f;
        float fy = static_cast<float>(y) * 0.25f;
        float h = std::sin(fx * 0.3f) * std::cos(fy * 0.2f) * 2.0f;
        putFloat(fx);
        putFloat(h);
        putFloat(fy);
        float nx = -std::cos(fx * 0.3f) * 0.6f, nz = std::sin(fy * 0.2f) * 0.4f;
        float inv = 1.0f / std::sqrt(nx * nx + 1.0f + nz * nz);
        putFloat(nx * inv);
        putFloat(inv);
        putFloat(nz * inv);
        putFloat(static_cast<float>(x) / (kSide - 1));
        putFloat(static_cast<float>(y) / (kSide - 1));
      }
    }
    for (std::uint32_t y = 0; y + 1 < kSide; ++y) {
      for (std::uint32_t x = 0; x + 1 < kSide; ++x) {
        std::uint32_t i = y * kSide + x;
        for (std::uint32_t v : {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1}) putIndex(v);
      }
    }
  }
  b.resize(size);
  return b;
}

// A block of random bytes repeated with a rare change: long strings, so the
// coders' matches and dictionary strings grow long.
inline Bytes repetitive(size_t size, std::uint32_t seed) {
  Lcg g(seed);
  Bytes block = random(700, seed);
  Bytes b;
  b.reserve(size);
  while (b.size() < size) {
    block[g.below(static_cast<std::uint32_t>(block.size()))] = static_cast<unsigned char>(g.next());
    b.insert(b.end(), block.begin(), block.end());
  }
  b.resize(size);
  return b;
}

// Every pair of consecutive bytes is new (the prefer-largest de Bruijn
// sequence over pairs): each byte after the first ends an LZW string, so the
// coded data is one single-byte code per byte.
inline Bytes distinctPairs(size_t size) {
  std::vector<bool> used(65536, false);
  Bytes b{0};
  while (b.size() < size) {
    std::uint32_t last = b.back();
    int pick = 255;
    while (pick >= 0 && used[last << 8 | static_cast<std::uint32_t>(pick)]) --pick;
    if (pick < 0) break;
    used[last << 8 | static_cast<std::uint32_t>(pick)] = true;
    b.push_back(static_cast<unsigned char>(pick));
  }
  return b;
}

// The byte at offset i of a sector-patterned file: it differs from sector
// (2048 bytes) to sector, so a read from the wrong place shows.
inline unsigned char sectorPatternByte(size_t i) { return static_cast<unsigned char>(i * 131 + i / 2048 * 7 + 1); }

inline Bytes sectorPattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = sectorPatternByte(i);
  return b;
}

// True when data holds the sector pattern of offsets [from, from + n).
inline bool hasSectorPattern(const unsigned char* data, size_t from, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (data[i] != sectorPatternByte(from + i)) return false;
  }
  return true;
}

}  // namespace vrtest
