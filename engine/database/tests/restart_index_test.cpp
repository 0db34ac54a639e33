#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "engine/database/RestartIndex.h"

namespace restart_index_test {

namespace {

using ov::_sSerial::kRestartIndex;
using ov::_sSerial::rebuildStripWithRestart;
using Indices = std::vector<u16>;
constexpr u16 R = kRestartIndex;

Indices rebuild(const Indices& in) {
  Indices out(in.size() + 1, 0xABCD);  // one guard entry past the room given
  out.resize(rebuildStripWithRestart(in, out.data()));
  return out;
}

TEST(RestartIndex, JoinedStripsAreSplitAndLoneRepeatsStay) {
  struct Row {
    const char* what;
    Indices in, out;
  };
  const Row rows[] = {
      {"join at an odd position", {0, 1, 2, 3, 3, 6, 6, 7, 8}, {0, 1, 2, 3, R, 6, 7, 8}},
      {"join at an even position", {0, 1, 2, 2, 5, 5, 6, 7}, {0, 1, 2, R, 5, 5, 6, 7}},
      {"triple join at an even position", {0, 1, 2, 2, 5, 5, 5, 6, 7}, {0, 1, 2, R, 5, 6, 7}},
      {"triple join at an odd position", {0, 1, 2, 3, 3, 6, 6, 6, 7, 8}, {0, 1, 2, 3, R, 6, 6, 7, 8}},
      {"a repeat inside a strip", {0, 1, 1, 2, 3}, {0, 1, 1, 2, 3}},
      {"a pair at the end", {0, 1, 2, 2}, {0, 1, 2, 2}},
      {"a pair then one index at the end", {0, 1, 2, 2, 5}, {0, 1, 2, 2, 5}},
      {"empty", {}, {}},
      {"one index", {4}, {4}},
      {"two joins", {0, 1, 2, 2, 5, 5, 6, 7, 7, 9, 9, 10, 11}, {0, 1, 2, R, 5, 5, 6, 7, R, 9, 10, 11}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(rebuild(row.in), row.out);
  }
}

// The triangles a strip draws, each with its winding: triangle i of a strip
// is (a, b, c) when i is even and (b, a, c) when odd; degenerate ones draw
// nothing. Each is rotated to start at its smallest index, so that equal
// triangles of equal winding compare equal.
using Triangle = std::array<u16, 3>;
void addStrip(const Indices& strip, std::multiset<Triangle>& out) {
  for (size_t i = 0; i + 2 < strip.size(); ++i) {
    Triangle t = (i & 1u) ? Triangle{strip[i + 1], strip[i], strip[i + 2]}
                          : Triangle{strip[i], strip[i + 1], strip[i + 2]};
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.insert(t);
  }
}
std::multiset<Triangle> drawn(const Indices& list) {
  std::multiset<Triangle> tris;
  Indices strip;
  for (u16 v : list) {
    if (v == R) {
      addStrip(strip, tris);
      strip.clear();
    } else {
      strip.push_back(v);
    }
  }
  addStrip(strip, tris);
  return tris;
}

TEST(RestartIndex, RandomJoinedStripsDrawTheSameTrianglesWithTheSameWinding) {
  std::mt19937 rng(24);
  for (int round = 0; round < 500; ++round) {
    // Strips of 3..8 distinct indices, joined the way a strip tool joins
    // them: the last index of one and the first of the next repeated, with
    // the first repeated once more where parity asks for it.
    Indices joined;
    u16 next = 0;
    const int strips = 1 + static_cast<int>(rng() % 5);
    for (int s = 0; s < strips; ++s) {
      const int len = 3 + static_cast<int>(rng() % 6);
      Indices strip;
      for (int i = 0; i < len; ++i) strip.push_back(next++);
      if (!joined.empty()) {
        joined.push_back(joined.back());
        joined.push_back(strip.front());
        if (joined.size() % 2 == 1) joined.push_back(strip.front());
      }
      joined.insert(joined.end(), strip.begin(), strip.end());
    }
    SCOPED_TRACE(round);
    const Indices rebuilt = rebuild(joined);
    EXPECT_LE(rebuilt.size(), joined.size());
    EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), R), strips - 1);
    EXPECT_EQ(drawn(rebuilt), drawn(joined));
  }
}

}  // namespace

}  // namespace restart_index_test
