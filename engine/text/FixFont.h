// The debug overlay's built-in font: an 8 x 16 ASCII font database in the
// ".mfz" form (LZW-compressed), compiled into the program. The build makes it
// with mfobuild from the face fonts/fix_ascii_8x16.bdf, drawn for this
// project: 91 glyphs, U+0020 to U+007A, 12 point, each with advance 8, origin
// (2, 14) and an 8 x 16 box, in steps of 10 texels across and 18 down on one
// 256 x 256 page; ascent 16, margin 2. With these metrics a glyph's quad
// starts exactly at the pen and the text grid is 8 x 16 pixels.
//
// Load it with tesmir::Database::createFromMemory(g_mfoFontAscii,
// g_mfoFontAsciiSize). Read-only.
#pragma once

#include "base/platform/Types.h"

namespace ov {

extern const unsigned char g_mfoFontAscii[];
extern const u32 g_mfoFontAsciiSize;

}  // namespace ov
