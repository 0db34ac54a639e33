// ZvBase: the root of the layout runtime's math, chunk and render-adapter
// objects. Its stamp reads "BASE" (or a derived class's own stamp) while the
// object lives and "DEAD" after destruction, so a destroyed object can be
// recognised; the first of its three words is a status word whose bit 30
// marks an object in error.
#pragma once

#include "base/platform/Types.h"

class ZvBase {
 public:
  static constexpr u32 STAMP_BASE = 0x42415345;  // "BASE"
  static constexpr u32 STAMP_DEAD = 0x44454144;  // "DEAD"
  static constexpr u32 STATUS_ERROR = 0x40000000;

  ZvBase() = default;
  virtual ~ZvBase() {
    // Written through a volatile view: the store outlives the object on
    // purpose and must not be dropped as dead.
    *static_cast<volatile u32*>(&_stamp) = STAMP_DEAD;
  }
  ZvBase(const ZvBase&) = delete;
  ZvBase& operator=(const ZvBase&) = delete;

  u32 _stamp = STAMP_BASE;
  u32 _status = 0;
  u32 _word2 = 0;
  u32 _word3 = 0;
};

// The one conversion of layout floats (angles, counts, cells) to integers:
// saturating, NaN gives 0.
inline s32 ZvFloatToS32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 0x7FFFFFFF;
  if (v <= -2147483648.0f) return static_cast<s32>(0x80000000u);
  return static_cast<s32>(v);
}
