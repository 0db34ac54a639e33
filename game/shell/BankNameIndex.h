// BankNameIndex: a bank name table's substring index. Every run of three
// characters of every name is hashed to a bucket that lists, in table order,
// the entries whose name holds a run of that bucket. A pattern of three or
// more characters can only occur in a name that holds each of its runs, so
// the shortest of its runs' lists holds every entry the pattern matches; the
// caller checks those with the contains rule and so gets exactly the
// answers, and the order, of a walk over the whole table.
//
//   BankNameIndex index;
//   index.build(&names[0][0], sizeof names[0], lengths, count);   // when the bank opens
//   if (const auto list = index.candidates(pattern, length)) {
//     for (u16 i : *list) if (contains(names[i], ...)) ...;       // table order
//   } else { /* pattern shorter than a run: walk the table */ }
//
// Names of length zero (left out of the table) are never listed. Not thread
// safe; rebuilt whole by build(), emptied by clear().
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/platform/Types.h"

class BankNameIndex {
 public:
  static constexpr u32 kRun = 3;

  // Indexes `count` names, name i at first + i * stride, its first
  // lengths[i] characters (0: left out).
  void build(const char* first, size_t stride, const u8* lengths, int count);
  void clear();

  // The entries that may hold the pattern's first `length` characters, in
  // table order; nullopt when the pattern is shorter than a run or nothing
  // was built (the caller walks the table).
  std::optional<std::span<const u16>> candidates(const char* pattern, u32 length) const;

 private:
  static constexpr u32 kBucketBits = 14;
  static constexpr u32 kBuckets = 1u << kBucketBits;
  static u32 bucketOf(const char* run);

  std::vector<u32> m_offset;  // kBuckets + 1 starts into m_entry
  std::vector<u16> m_entry;
};
