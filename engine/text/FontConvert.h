// Byte strings into UCS-2 for the font layer, by the encoding switch of
// _sFont (0 UTF-8, 1 Shift-JIS, 2 EUC-JP through Shift-JIS).
#pragma once

#include "base/platform/Types.h"

namespace ov::fontconv {

// The EUC-JP path converts through a Shift-JIS work area of this size; longer
// text does not convert.
inline constexpr u32 kEucWorkSize = 1024;

struct Converted {
  u32 units;  // units written, the terminator included (0 when room was 0)
  bool cut;   // the text did not fit the room (or the EUC work area)
};

// Converts `text` into dst, which has room for `room` units. The result is
// always terminated when room >= 1: a text cut at the room keeps what fits, a
// malformed UTF-8 sequence ends the text there, and a Shift-JIS or EUC-JP
// character without a UCS-2 form ends it for every reader (the converter
// writes 0 for it).
Converted convert(u16* dst, const char* text, u32 room, s32 encoding);

}  // namespace ov::fontconv
