// _sFontTextBox: lays a text out in a rectangular box and queues its glyphs
// through the font manager (a _sFont with a box).
//
//   _sFontTextBox box;
//   box.pManager = &manager;
//   box.fBoxX = 40; box.fBoxY = 300; box.fBoxWidth = 400; box.fBoxHeight = 96;
//   box.slAlign = 4;                                  // centred both ways
//   box.putText("SCORE$c7$[0:8:c]");                  // value 0 in palette entry 7, with separators
//
// The text's escapes ("$" codes):
//   "$$"        one "$"
//   "$n" "$N"   a line end (as are LF, CR LF and a lone CR)
//   "$cX"       the following text in palette entry X (a hexadecimal digit;
//               "$c" followed by anything else: entry 0, the character then
//               read as text)
//   "$[i:fmt:flags]"  value i of pValueList (the last one past its end),
//               formatted as printf("%" fmt type) by its type (d, u, f or s),
//               fmt made only of the characters "-+ #0123456789." (an escape
//               with any other character, or a value of an unknown type, is
//               dropped); flags c (thousands separators), u (upper case),
//               l (lower case), z (full-width forms), in that order. A "$n"
//               or LF in the value's text ends a line. Without a value list
//               the escape is removed. "$[" with no index digit ends the text
//               after the last completed line; one whose fields reach the end
//               of the text is closed there.
//   "$" with anything else: both are dropped; at the end: the text ends.
//
// Layout: lines run left to right stacked top to bottom (bVertical clear) or
// columns run top to bottom stacked right to left (bVertical set). slAlign =
// 3 x cross alignment + line alignment, each 0 start, 1 centre, 2 end; codes
// 3 to 8 measure the text first. ulLayoutFlags: LAYOUT_KINSOKU (characters
// that may not start or end a line), LAYOUT_FIT (the first line is shrunk to
// the box width), LAYOUT_FIT_BOTH (the vertical scale follows), LAYOUT_WORD_WRAP
// (lines break after spaces). Lines that do not fit the box are not drawn.
//
// Work areas: the escape pass writes at most kWorkUnits units and kWorkLines
// lines, a value is formatted into kValueBytes bytes (widths and precisions
// above that are cut to it), the thousands separators go into runs of at
// most 24 digits. Text beyond the work areas is dropped and counted
// (ulOverflowCount).
//
// The box writes fPosX, fPosY, fPosZ and color itself during layout. Thread
// rules: main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/text/Font.h"
#include "engine/text/FontDef.h"

namespace ov {

class _sFontTextBox : public _sFont {
 public:
  // Bits of ulLayoutFlags.
  enum : u32 { LAYOUT_KINSOKU = 1, LAYOUT_FIT = 2, LAYOUT_FIT_BOTH = 4, LAYOUT_WORD_WRAP = 8 };
  // The internal text form: every line ends with kLineEnd; kColorSwitch is
  // followed by one unit holding a palette index 0 to 15.
  static constexpr u16 kLineEnd = 0x000A;
  static constexpr u16 kColorSwitch = 0x0001;
  static constexpr u32 kWorkUnits = 1024;
  static constexpr u32 kWorkLines = 1024;
  static constexpr u32 kValueBytes = 512;
  static constexpr u32 kPaletteSize = 16;

  // Palette: entry i holds the corner colours (top-left, top-right,
  // bottom-left, bottom-right) of "$ci"; every layout starts with entry 0.
  _sSerial::_sColor8 colorTable[kPaletteSize][4];
  s32 slAlign = 0;
  f32 fBoxWidth = 200, fBoxHeight = 200;
  // Extra spacing in font texels (times the matching scale): x between the
  // characters of a line and between columns; y between lines and between
  // the characters of a column.
  f32 fSpaceX = 0, fSpaceY = 0;
  u32 ulLayoutFlags = LAYOUT_KINSOKU;
  const _sFontDef::Variant* pValueList = nullptr;
  u32 ulValueNum = 0;
  f32 fBoxX = 0, fBoxY = 0;  // where the box's top-left corner lands
  f32 fBoxZ = 0;             // depth of every glyph
  _sSerial::_sMatrix34 mtxBox = _sSerial::_sMatrix34::unit;  // applied about the box centre
  // Units, lines or value text dropped for want of work area room.
  u32 ulOverflowCount = 0;

  _sFontTextBox();

  // The escape pass's result: the internal form and its line starts.
  struct Lines {
    u16 units[kWorkUnits];
    u16* starts[kWorkLines];
    u32 count;
  };

  // Converts the bytes by _idEncoding into a work area of kWorkUnits units
  // (cut there) and lays them out.
  void putText(const char* text);
  // Runs the escape pass, then the layout of the mode.
  void putTextCore(const u16* text);
  // The escape pass alone: the text in the internal form.
  void escapeText(const u16* text, Lines& out);
  // The layouts over lines of the internal form (each line ending with
  // kLineEnd, as the escape pass makes them).
  void drawText_Horizontal(u16** lines, u32 count);
  void drawText_Vertical(u16** lines, u32 count);
  // Queue one glyph in the box (pen fPosX, fPosY from the box's top-left
  // corner); return its advance.
  f32 registerCharacter(u16 code);
  f32 registerCharacter3D(u16 code);

  // Membership of the line-break tables: characters that may not start a
  // line (closing brackets, small kana, punctuation) and that may not end
  // one (opening brackets).
  static bool isKinsokuLineHead(u16 code);
  static bool isKinsokuLineEnd(u16 code);

 private:
  f32 registerCharacterIn(u16 code, bool in3D);
  // Appends one drawn character to the manager's string buffer.
  void appendToBuffer(u16 code);
  // The corner colours of a palette entry.
  void useColor(u32 entry);
  // Draws the units of a segment: a colour switch takes its palette entry;
  // each character gets its pen from `pen(c)`, is appended to the string
  // buffer and queued, and `advanced(advance)` moves on.
  template <typename Pen, typename Advanced>
  void drawSegment(const u16* start, const u16* end, bool in3D, Pen pen, Advanced advanced);
};

}  // namespace ov
