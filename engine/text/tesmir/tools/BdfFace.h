// Readers of the font tool's inputs: a bitmap face in the Glyph Bitmap
// Distribution Format (BDF, text) and a kerning list. Both are untrusted
// text: every number is checked against its range and every error names its
// line ("line 12: BBX needs four numbers"); nothing is read past the text.
//
// BDF, as read here:
//   STARTFONT ...             first keyword of the file
//   FONT name                 the face's name
//   SIZE point ...            its point size
//   FONTBOUNDINGBOX w h x y   ascent h + y and descent -y, unless the
//   STARTPROPERTIES n         properties give FONT_ASCENT and FONT_DESCENT
//   ... ENDPROPERTIES
//   DWIDTH dx dy              before the glyphs: their default advance
//   STARTCHAR name            one glyph up to ENDCHAR:
//     ENCODING code           its code; -1 (unencoded) skips the glyph
//     DWIDTH dx dy            its advance (dx)
//     BBX w h x y             image size and lower-left corner from the pen
//     BITMAP                  then h rows of hex digits, w bits each, most
//                             significant bit leftmost, padded to bytes
//   ENDCHAR
//   ENDFONT
// COMMENT lines and keywords not listed are passed over. Images are at most
// 8192 pixels on a side.
//
// Kerning list: one pair a line, "FIRST SECOND AMOUNT"; codes decimal,
// "0x" hex or "U+" hex (at most 0xFFFF), the amount a signed decimal; '#'
// starts a comment, blank lines are passed over.
#pragma once

#include <string>
#include <vector>

#include "engine/text/tesmir/tools/FontBuilder.h"

namespace ov::mfo {

// False, with the line and the reason in *error, for text that is not such a
// face; *face then holds what was read before the error.
bool readBdf(const std::string& text, Face* face, std::string* error);

bool readKerning(const std::string& text, std::vector<KerningPair>* pairs, std::string* error);

// A number of the tool's inputs: decimal (with an optional sign), "0x" or
// "U+" followed by hex digits; false when the text is none of these or the
// value lies outside [min, max].
bool parseNumber(const std::string& text, s64 min, s64 max, s64* value);

}  // namespace ov::mfo
