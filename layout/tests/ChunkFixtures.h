// Layout images typed in word by word from the chunk tables, independently of
// the layout writer: a minimal FNDA (one trunk, one branch, one leaf control,
// one momentum list, one momentum record with a two-word parameter block) and
// an FNRS with one plain chunk under virtual id 7. Header-only, for tests and
// fuzz seeds.
#pragma once

#include <cstring>
#include <vector>

#include "base/platform/Types.h"

namespace layouttest {

struct Image {
  std::vector<u8> bytes;

  explicit Image(size_t size) : bytes(size, 0) {}
  void u32at(size_t at, u32 v) { std::memcpy(&bytes[at], &v, 4); }
  void f32at(size_t at, float f) { std::memcpy(&bytes[at], &f, 4); }
  void text(size_t at, const char* s) { std::memcpy(&bytes[at], s, std::strlen(s)); }
};

constexpr u32 kVersion = 2004083102;
constexpr float kNever = -1.0f;

// Offsets of the minimal FNDA's records.
namespace fnda {
constexpr size_t kTrunkTable = 32, kTrunkChunk = 40, kTrunk = 52, kBranchArray = 96, kBranch = 100,
                 kLeafArray = 172, kLeaf = 176, kListArray = 364, kList = 368, kMomentumArray = 396,
                 kMomentum = 400, kParam = 428, kPof0 = 436, kList0 = 448, kSize = 464;
}  // namespace fnda

inline Image minimalFnda() {
  using namespace fnda;
  Image m(kSize);
  m.text(0, "FNDA");
  m.u32at(16, kVersion);
  m.u32at(20, 1);
  m.u32at(24, kPof0);
  m.text(28, "2LE");
  m.u32at(kTrunkTable, kTrunkChunk);
  m.u32at(kTrunkTable + 4, 0x55);
  m.u32at(kTrunkChunk + 8, kTrunk - kTrunkChunk);
  // trunk: flags, radius, end time, branch count and array
  m.u32at(kTrunk + 4, 0x20);
  m.f32at(kTrunk + 12, 10.0f);
  m.f32at(kTrunk + 24, kNever);
  m.u32at(kTrunk + 36, 1);
  m.u32at(kTrunk + 40, kBranchArray);
  m.u32at(kBranchArray, kBranch);
  // branch: flags 1 (created at start), id 7, life, node, leaf count and array
  m.u32at(kBranch + 0, 1);
  m.u32at(kBranch + 4, 7);
  m.f32at(kBranch + 20, kNever);
  m.u32at(kBranch + 32, 0xFFFFFFFFu);
  m.u32at(kBranch + 64, 1);
  m.u32at(kBranch + 68, kLeafArray);
  m.u32at(kLeafArray, kLeaf);
  // leaf control: kind 8 (textured quad) with its quad, the defaults, one
  // momentum list
  m.u32at(kLeaf + 8, 1);
  m.f32at(kLeaf + 12, kNever);
  m.f32at(kLeaf + 16, kNever);
  m.f32at(kLeaf + 40, 1.0f);
  m.f32at(kLeaf + 44, kNever);
  m.f32at(kLeaf + 48, kNever);
  m.f32at(kLeaf + 52, kNever);
  m.u32at(kLeaf + 100, 0xFFFFFFFFu);
  m.f32at(kLeaf + 112, -0.5f);
  m.f32at(kLeaf + 116, 0.5f);
  m.f32at(kLeaf + 120, 0.5f);
  m.f32at(kLeaf + 124, -0.5f);
  m.u32at(kLeaf + 128, 8);
  m.u32at(kLeaf + 180, 1);
  m.u32at(kLeaf + 184, kListArray);
  m.u32at(kListArray, kList);
  // momentum list: node, one record
  m.u32at(kList + 16, 0xFFFFFFFFu);
  m.u32at(kList + 20, 1);
  m.u32at(kList + 24, kMomentumArray);
  m.u32at(kMomentumArray, kMomentum);
  // momentum: module 6, control id 3, window end, two parameter words
  m.u32at(kMomentum + 4, 6);
  m.u32at(kMomentum + 8, 3);
  m.f32at(kMomentum + 16, kNever);
  m.u32at(kMomentum + 20, 2);
  m.u32at(kMomentum + 24, kParam);
  m.f32at(kParam, 1.5f);
  m.u32at(kParam + 4, 0xDEADBEEF);
  // POF0: ten fields, each within 63 words of the one before
  m.text(kPof0, "POF0");
  m.u32at(kPof0 + 8, kList0 - kPof0);
  m.u32at(kList0, 16);
  const u8 entries[] = {0x48, 0x4F, 0x41, 0x52, 0x41, 0x6F, 0x41, 0x47, 0x41, 0x47};
  std::memcpy(&m.bytes[kList0 + 4], entries, sizeof(entries));
  return m;
}

// The chunk offsets of the minimal FNDA's pointer fields, in order.
inline std::vector<size_t> minimalFndaFields() {
  using namespace fnda;
  return {kTrunkTable, kTrunk + 40, kBranchArray, kBranch + 68, kLeafArray,
          kLeaf + 184, kListArray,  kList + 24,   kMomentumArray, kMomentum + 24};
}

// Leaves the pointer field minimalFndaFields()[index] of a minimal FNDA,
// solved or not, out of its offset list, the field kept as it is: its entry's
// distance moves to the entry after it (every sum stays within one byte's 63
// words).
inline void unlistFndaField(Image& m, size_t index) {
  u8* entries = &m.bytes[fnda::kList0 + 4];
  constexpr size_t kEntries = 10;
  if (index + 1 < kEntries)
    entries[index + 1] = static_cast<u8>(0x40 | ((entries[index] & 0x3F) + (entries[index + 1] & 0x3F)));
  std::memmove(entries + index, entries + index + 1, kEntries - index - 1);
  entries[kEntries - 1] = 0;
}

namespace fnrs {
constexpr size_t kTable = 28, kResource = 36, kPof0 = 48, kList0 = 60, kSize = 68;
}  // namespace fnrs

inline Image minimalFnrs() {
  using namespace fnrs;
  Image m(kSize);
  m.text(0, "FNRS");
  m.u32at(16, kVersion);
  m.u32at(20, 1);
  m.u32at(24, kPof0);
  m.u32at(kTable, kResource);
  m.u32at(kTable + 4, 7);
  m.text(kResource, "TEST");
  m.u32at(kResource + 4, 12);
  m.u32at(kResource + 8, 0xABCD);
  m.text(kPof0, "POF0");
  m.u32at(kPof0 + 8, kList0 - kPof0);
  m.u32at(kList0, 8);
  m.bytes[kList0 + 4] = 0x47;
  return m;
}

}  // namespace layouttest
