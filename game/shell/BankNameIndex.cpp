// The bank name index: buckets in one array, each bucket's entries ascending,
// a name listed once per bucket however many of its runs fall there.
#include "game/shell/BankNameIndex.h"

#include <limits>

// Builds a little-endian key from three bytes. The casts to u8 keep a character above 127 from
// sign-extending over the other two. The product wraps at 32 bits and its top 14 bits are kept, so
// the result stays below kBuckets.
u32 BankNameIndex::bucketOf(const char* run) {
  const u32 key = static_cast<u32>(static_cast<u8>(run[0])) | static_cast<u32>(static_cast<u8>(run[1])) << 8 |
                  static_cast<u32>(static_cast<u8>(run[2])) << 16;
  return (key * 2654435761u) >> (32 - kBucketBits);
}

void BankNameIndex::build(const char* first, size_t stride, const u8* lengths, int count) {
  m_offset.assign(kBuckets + 1, 0);
  // Index of the latest name seen per bucket. Names come in ascending order, so one comparison
  // catches a repeated run.
  std::vector<int> last(kBuckets, -1);
  // Two passes: count each bucket's names, then place them in table order.
  for (int i = 0; i < count; ++i) {
    const char* name = first + static_cast<size_t>(i) * stride;
    for (u32 at = 0; at + kRun <= lengths[i]; ++at) {
      const u32 bucket = bucketOf(name + at);
      if (last[bucket] == i) continue;
      last[bucket] = i;
      // Counted one place up so the running sum below yields starts: counts 2, 0, 3 become offsets
      // 0, 2, 2, 5.
      ++m_offset[bucket + 1];
    }
  }
  for (u32 bucket = 0; bucket < kBuckets; ++bucket) m_offset[bucket + 1] += m_offset[bucket];
  m_entry.assign(m_offset[kBuckets], 0);
  // Write cursors are a copy, because candidates() needs m_offset left at the starts.
  std::vector<u32> next(m_offset.begin(), m_offset.end() - 1);
  // Without this reset a bucket's last name from the first pass could be taken for a repeat and
  // dropped.
  last.assign(kBuckets, -1);
  for (int i = 0; i < count; ++i) {
    const char* name = first + static_cast<size_t>(i) * stride;
    for (u32 at = 0; at + kRun <= lengths[i]; ++at) {
      const u32 bucket = bucketOf(name + at);
      if (last[bucket] == i) continue;
      last[bucket] = i;
      m_entry[next[bucket]++] = static_cast<u16>(i);
    }
  }
}

void BankNameIndex::clear() {
  m_offset.clear();
  m_entry.clear();
}

std::optional<std::span<const u16>> BankNameIndex::candidates(const char* pattern, u32 length) const {
  if (length < kRun || m_offset.empty()) return std::nullopt;
  u32 best = 0;
  u32 bestSize = std::numeric_limits<u32>::max();
  // An empty bucket ends the search early: no listed name can match.
  for (u32 at = 0; at + kRun <= length && bestSize > 0; ++at) {
    const u32 bucket = bucketOf(pattern + at);
    const u32 size = m_offset[bucket + 1] - m_offset[bucket];
    if (size < bestSize) {
      best = bucket;
      bestSize = size;
    }
  }
  // The span points into m_entry, so build() or clear() invalidates it.
  return std::span<const u16>(m_entry.data() + m_offset[best], bestSize);
}
