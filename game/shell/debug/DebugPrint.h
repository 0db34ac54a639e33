// dbgPrint: a fixed-grid text printer on the debug overlay (_sFix cells,
// 8 x 16 pixels). A block starts at locate(); each line of a print goes one
// row down to the block's left column, and text without a final newline is
// continued on its row by the next print.
//
// printf formats into 256 characters (longer text is cut). The colour stack
// holds four colours: a fifth push is refused with a console message, a pop
// with nothing pushed does nothing.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/text/Fix.h"

class dbgPrint {
 public:
  static constexpr int kTextSize = 256;
  static constexpr int kColorStack = 4;
  static constexpr ov::_sFix::FIX_COLOR_TYPE kNoColor = static_cast<ov::_sFix::FIX_COLOR_TYPE>(16);

  // Cursor at (0, 0), colour white, the colour stack emptied; starts the
  // overlay with its built-in font.
  static void init();
  static void locate(u32 x, u32 y);
  static void locatePx(u32 x, u32 y);
  static void puts(const char* text);
  static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void setColor(ov::_sFix::FIX_COLOR_TYPE color) { m_color = color; }
  static ov::_sFix::FIX_COLOR_TYPE getColor() { return m_color; }
  // Pushes the current colour and sets the new one; returns the pushed one.
  static ov::_sFix::FIX_COLOR_TYPE pushSetColor(ov::_sFix::FIX_COLOR_TYPE color);
  static void popColor();

  static vud::Long m_lx;   // left column of the block
  static vud::Long m_llx;  // current column
  static vud::Long m_ly;   // current row
  static ov::_sFix::FIX_COLOR_TYPE m_color;
  static ov::_sFix::FIX_COLOR_TYPE m_pushedColor[kColorStack];
  static int m_pushedCount;
};
