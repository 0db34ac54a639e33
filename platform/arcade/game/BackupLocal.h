// Private to the game's cabinet objects: the platform clock as the game's
// wall time.
#pragma once

#include "base/platform/Types.h"

namespace backup_detail {

// Wall milliseconds, 32-bit and wrapping (seconds * 1000 + us / 1000).
u32 nowMs();
// Wall seconds, 32-bit.
u32 nowSeconds();

// Today in local time.
struct LocalDate {
  int yearsSince1900;
  int month;  // 1 .. 12
  int day;    // 1 .. 31
};
LocalDate today();

}  // namespace backup_detail
