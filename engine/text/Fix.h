// _sFix: the engine's on-screen debug text overlay (static members only).
//
// Any code may queue printf-style strings during a frame at character cells
// (8 x 16 pixels, offset by the overlay's origin) or at absolute pixels, in
// one of sixteen colour codes; the engine draws the queue once per frame after
// every scene manager and then forgets it. The overlay is on while
// _sSystem::FLAG_FIX_READY is set; every queueing call does nothing while it
// is clear.
//
// Queued text is converted to UCS-2 by the input encoding (setEncoding). One
// frame holds at most kMaxStrings entries and kTextUnits units of text; what
// does not fit is dropped whole and counted (the first text dropped for want
// of room is reported once per process with "warning: fix overflow.").
// Formatted text is cut at kFormatSize - 1 bytes, EUC-JP text at 255 bytes.
//
// The overlay draws with its own font: the built-in 8 x 16 ASCII font, or
// "fix_pc_k.mfz" when initialize is asked to use a file. Its texture pages
// take scene-database slot 511. Each character is a glyph quad at
// (pen - margin + origin_x, pen - margin + max_ascent - origin_y) of the
// glyph's size; codes 0-7 put a shadow quad 2 pixels right and down under
// it, codes 8-15 a box from the pen, as wide as the advance and a cell high.
// A character the font lacks is drawn as "?" (nothing when "?" is missing
// too). Everything goes to the window in screen pixels with at most two
// draws: the boxes (shader "s_C"), then the shadows and glyphs in drawing
// order (shader "s_C_T"), blended and alpha-tested at 128.
//
// The queue itself is readable (getStringList) so that callers can check what
// they put.
//
// Thread rules: main thread only; nothing is locked.
#pragma once

#include <cstdarg>

#include "base/platform/Types.h"

namespace ov {

class _sFontDatabase;

class _sFix {
 public:
  // Input encoding of queued text.
  enum FIX_ENCODING_TYPE : s32 { FIX_ENCODING_UTF8, FIX_ENCODING_SJIS, FIX_ENCODING_EUC };

  // Colour codes: code & 7 picks the colour; 0-7 draw the text over a shadow
  // in the dark companion colour, 8-15 on a box in it.
  enum FIX_COLOR_TYPE : u32 {
    FIX_COLOR_BLACK,
    FIX_COLOR_RED,
    FIX_COLOR_GREEN,
    FIX_COLOR_BLUE,
    FIX_COLOR_YELLOW,
    FIX_COLOR_CYAN,
    FIX_COLOR_MAGENTA,
    FIX_COLOR_WHITE,
    FIX_COLOR_BOX_BLACK,
    FIX_COLOR_BOX_RED,
    FIX_COLOR_BOX_GREEN,
    FIX_COLOR_BOX_BLUE,
    FIX_COLOR_BOX_YELLOW,
    FIX_COLOR_BOX_CYAN,
    FIX_COLOR_BOX_MAGENTA,
    FIX_COLOR_BOX_WHITE,
  };

  static constexpr u32 kMaxStrings = 512;
  static constexpr u32 kTextUnits = 8192;
  static constexpr u32 kFormatSize = 4096;
  static constexpr s32 kCellWidth = 8;
  static constexpr s32 kCellHeight = 16;

  // One queued string.
  struct FIX_STRING {
    s32 slX, slY;         // pixels (cell positions already multiplied)
    u32 ulColor;          // colour code
    f32 fPriority;        // drawing order, ascending
    f32 fFront;           // alpha factor of the text
    f32 fBack;            // alpha factor of the shadow or box
    u8 bAbsolute;         // 0: the origin is added when drawn
    const u16* pwstrText; // terminated UCS-2, in the overlay's text buffer
    FIX_STRING* pNext;    // next in drawing order
  };

  // Turns the overlay on (FLAG_FIX_READY) with its font; does nothing when it
  // is on. With useFile the font is $VUD_DIR (or ".") / dir (or "fix/") /
  // "fix_pc_k.mfz", and the built-in font when that does not load; without,
  // the built-in font. When neither the font nor its texture pages load,
  // the overlay stays off. Every step is reported on the engine console.
  // Main thread, GL context current.
  static void initialize(bool useFile, const char* dir);
  // Turns the overlay off and destroys its font when it is on.
  static void terminate();
  // Draws the queued text once per frame, after all scene managers, and
  // empties the queue; nothing while the overlay is off.
  static void execute();
  // Drops every queued string.
  static void clear();

  // Queue at cell (x, y): pixel (x * 8, y * 16) from the origin. The forms
  // without a colour use white (7).
  static void put(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  static void put(vud::Long x, vud::Long y, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Queue at absolute pixel (x, y).
  static void put2(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // Queue the text unformatted at cell (x, y).
  static void putPlain(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* text);
  static void putPlain(vud::Long x, vud::Long y, const char* text);
  static void putVaList(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, va_list args);
  static void putVaList(vud::Long x, vud::Long y, const char* format, va_list args);

  // Settings of the strings queued from now on.
  static void setColor(FIX_COLOR_TYPE color);
  static void setPriority(f32 priority);
  static void setTransparency(f32 alpha);
  static void setTransparencyFront(f32 alpha);
  static void setTransparencyBack(f32 alpha);

  // The overlay's origin in pixels, added to cell positions when drawn.
  static void setPosition(vud::Long x, vud::Long y);
  static void getPosition(vud::Long* x, vud::Long* y);
  static void setEncoding(FIX_ENCODING_TYPE encoding);
  static FIX_ENCODING_TYPE getEncoding();

  // The strings queued since the last execute() or clear(), in drawing order
  // (null when none), and their number.
  static const FIX_STRING* getStringList();
  static u32 getStringCount();
  // Strings dropped for want of room (text or entries) since the program
  // started.
  static u32 getDroppedCount();
  // The overlay's font while it is on (empty pointers otherwise).
  static const _sFontDatabase& getFont();
  // For tests: the bytes the next initialize takes as the built-in font
  // (read during initialize only); null restores the compiled-in font.
  static void setBuiltInFont(const void* bytes, u32 size);
};

}  // namespace ov
