// The primitive-restart rebuild of a triangle strip: strips that were joined
// into one by repeated indices become strips separated by the restart index.
//
// A pair X X followed by a pair Y Y (or a triple Y Y Y) joins two strips; it
// becomes X, restart, Y, with Y written twice when the first real triangle
// of the new strip started at an odd position, so every strip keeps its
// winding. A pair followed by a single index is a degenerate inside one strip
// and stays. Never writes more indices than it reads.
#pragma once

#include <span>

#include "base/platform/Types.h"

namespace ov {

namespace _sSerial {

inline constexpr u16 kRestartIndex = 0xFFFF;

// Writes the rebuilt strip of `in` to `out` (room for in.size() entries) and
// returns the number of entries written. A pure function: no state, no GL.
u32 rebuildStripWithRestart(std::span<const u16> in, u16* out);

}  // namespace _sSerial

}  // namespace ov
