// dbgConsole: the game's error and debug printer.
//
// A scrolling text screen of 47 lines by 78 characters with a colour per
// character. Prints wrap at 78 characters and scroll the screen up when they
// pass the last line; every print holds the text for 300 draw() calls, after
// which the oldest visible line expires, then one more every 4 calls. draw()
// renders the visible lines through the debug text overlay (_sFix); nothing in
// the game calls it, so the text is normally not on screen.
//
// With the echo flag set, every formatted text also goes to the engine console
// (_sDebug::putConsole). setDevelopmentEcho() sets it when the engine console
// prints, which is the one development setting of both consoles: the
// environment switch VRRIDE_CONSOLE (engine/core/Debug.h). A development run
// so shows every shell message on standard error; a capturing test sink sees
// them too; with the switch off, or on the cabinet, which discards the engine
// console, the echo stays off.
//
// Colour words are 32-bit ARGB. Bit 24 (0x01000000) marks blinking text; a
// word that equals 0xFFFF3131 once its alpha is 0xFF and its bit 0 is set
// shows red, every other word white. errPrintf prints in 0x01FF8080, which
// blinks between the two.
//
// Formatted text is cut at kFormatSize - 1 characters. Storage is fixed;
// printing and drawing allocate nothing. Thread rules: any thread may print;
// one lock keeps a print (or a draw) whole.
#pragma once

#include <cstdarg>
#include <mutex>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

class dbgConsole {
 public:
  static constexpr int kLines = 47;
  static constexpr int kColumns = 78;
  static constexpr int kHold = 300;         // draw calls a print holds the text
  static constexpr int kExpiryStep = 3;     // + 1: draw calls between two expiries
  static constexpr int kFormatSize = 512;
  static constexpr u32 kInitColor = 0x00FFFFFFu;
  static constexpr u32 kErrorColor = 0x01FF8080u;
  static constexpr u32 kRed = 0xFFFF3131u;
  static constexpr u32 kBlinkBit = 0x01000000u;

  struct Cell {
    char ch;
    ov::_sSerial::_sColor8 color;
  };

  // Everything zero: no text, colour 0, both flags off.
  dbgConsole();

  // Cursor and first visible line to 0, countdown 0, colour 0x00FFFFFF, every
  // line emptied. The flags are left as they are.
  void init();
  void clear() { init(); }

  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprintf(const char* format, va_list args);
  // A listing line (what was compiled, what was registered): on the screen as
  // printf, and echoed to the engine console only at its verbose level
  // (ov::isConsoleVerbose), so that a development run's standard error keeps
  // to what a person needs.
  void listPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // In the given colour; the current colour is back afterwards.
  void colorPrintf(ov::_sSerial::_sColor8 color, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // "ERROR:" and the text on one line in kErrorColor (the caller's format
  // supplies the line end); the current colour is back afterwards.
  void errPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void setColor(ov::_sSerial::_sColor8 color);

  // Scrolls the screen up by one line; returns the first visible line after.
  int suckUp();

  bool* getShowAllFlag() { return &m_bShowAll; }
  bool* getDebugOutFlag() { return &m_bDebugOut; }
  // Sets the echo flag when the engine console prints (see above).
  void setDevelopmentEcho();

  // The engine's frame count.
  static u32 getCount();
  // Overlay colour code: 1 (red) for kRed, else 7 (white).
  static u32 getColorID(u32 color);
  // _sFix::put at cell (x, y) in getColorID(color).
  static void putFix(int x, int y, u32 color, const char* text);

  // Draws the visible lines, newest at the bottom row 46, split into runs of
  // one colour, and advances the expiry.
  void draw();

  // State, for tests and tools.
  int getCursorLine() const { return m_iCursorLine; }
  int getCursorColumn() const { return m_iCursorColumn; }
  int getFirstVisibleLine() const { return m_iFirstLine; }
  int getHoldCount() const { return m_iHold; }
  ov::_sSerial::_sColor8 getColor() const { return m_color; }
  const Cell& getCell(int line, int column) const { return m_screen[line][column]; }

 private:
  // Prints prefix and the formatted text in colour, then restores the colour.
  void printInColor(ov::_sSerial::_sColor8 color, const char* prefix, const char* format, va_list args);
  void print(const char* text, bool echo);
  void scrollUp();
  void newLine();

  int m_iCursorColumn;
  int m_iCursorLine;
  int m_iHold;
  int m_iFirstLine;
  bool m_bShowAll;
  bool m_bDebugOut;
  ov::_sSerial::_sColor8 m_color;
  Cell m_screen[kLines][kColumns];
  char m_format[kFormatSize];
  mutable std::mutex m_lock;
};

extern dbgConsole g_dbgConsole;
