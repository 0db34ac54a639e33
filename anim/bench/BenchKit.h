// Helpers shared by the animation benchmarks: where a frame falls on a keyed
// curve of keys on frames 0, 3, 6, ..., and the process's allocation count.
#pragma once

#include "base/platform/Types.h"

namespace animbench {

enum Where { kOnKey, kInside, kClosing };

// A frame on a key, inside a segment (both away from the search's starting
// index) or in the closing segment of a curve of n keys on frames 3i.
inline float frameFor(s32 n, Where where) {
  const s32 k = n * 5 / 7;
  switch (where) {
    case kOnKey: return 3.0f * static_cast<float>(k);
    case kInside: return 3.0f * static_cast<float>(k) + 1.25f;
    case kClosing: break;
  }
  return 3.0f * static_cast<float>(n - 1) + 0.5f;
}

// Allocations made by the process so far.
long allocations();

}  // namespace animbench
