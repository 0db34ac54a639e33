/*
 * Keeps a grid of coloured characters that prints fill and draw shows through the text overlay.
 * The print calls take the lock, format into the shared m_format and pass it to print, which
 * writes cells at the cursor and restarts the hold. draw reads the same cells and moves
 * m_iFirstLine down as lines expire. The private print, scrollUp and newLine expect the lock to be
 * held already; the mutex is not recursive, so a method holding it must not call one that locks.
 */
#include "game/shell/debug/Console.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"

using ov::_sDebug;
using ov::_sFix;
using ov::_sSystem;
using ov::_sSerial::_sColor8;

dbgConsole g_dbgConsole;

namespace {

// Formats into buf behind prefix; text that does not fit is cut.
void format(char* buf, size_t size, const char* prefix, const char* fmt, va_list args) {
  int used = std::snprintf(buf, size, "%s", prefix);
  if (used < 0) used = 0;
  // The prefixes in use are far shorter than the buffer, so used stays inside it. If formatting
  // fails, the text ends right after the prefix.
  if (std::vsnprintf(buf + used, size - static_cast<size_t>(used), fmt, args) < 0) buf[used] = 0;
}

}  // namespace

dbgConsole::dbgConsole()
    : m_iCursorColumn(0),
      m_iCursorLine(0),
      m_iHold(0),
      m_iFirstLine(0),
      m_bShowAll(false),
      m_bDebugOut(false),
      m_color(0u),
      m_screen{},
      m_format{} {}

void dbgConsole::init() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_iCursorColumn = 0;
  m_iCursorLine = 0;
  m_iHold = 0;
  m_iFirstLine = 0;
  m_color = _sColor8(kInitColor);
  // A zero character ends a line, so clearing the first cell empties the whole row.
  for (auto& line : m_screen) line[0].ch = 0;
}

void dbgConsole::setDevelopmentEcho() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (_sDebug::isConsoleOn()) m_bDebugOut = true;
}

void dbgConsole::setColor(_sColor8 color) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_color = color;
}

void dbgConsole::printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vprintf(fmt, args);
  va_end(args);
}

void dbgConsole::vprintf(const char* fmt, va_list args) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Formatted under the lock because all printing threads share m_format.
  format(m_format, sizeof m_format, "", fmt, args);
  print(m_format, m_bDebugOut);
}

void dbgConsole::listPrintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::lock_guard<std::mutex> hold(m_lock);
  format(m_format, sizeof m_format, "", fmt, args);
  va_end(args);
  print(m_format, m_bDebugOut && ov::isConsoleVerbose());
}

void dbgConsole::colorPrintf(_sColor8 color, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  printInColor(color, "", fmt, args);
  va_end(args);
}

void dbgConsole::errPrintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  printInColor(_sColor8(kErrorColor), "ERROR:", fmt, args);
  va_end(args);
}

void dbgConsole::printInColor(_sColor8 color, const char* prefix, const char* fmt, va_list args) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Swap, print and restore happen under one lock, so no other thread's text picks up the
  // temporary colour.
  const _sColor8 saved = m_color;
  m_color = color;
  format(m_format, sizeof m_format, prefix, fmt, args);
  print(m_format, m_bDebugOut);
  m_color = saved;
}

void dbgConsole::scrollUp() {
  std::memmove(&m_screen[0], &m_screen[1], sizeof(m_screen[0]) * (kLines - 1));
  m_screen[kLines - 1][0].ch = 0;
  // The text moved up one row, so the first visible index follows it. The cursor is left for the
  // caller: newLine keeps it on the last row.
  if (m_iFirstLine > 0) m_iFirstLine -= 1;
}

void dbgConsole::newLine() {
  m_iCursorColumn = 0;
  if (m_iCursorLine + 1 == kLines) {
    scrollUp();
  } else {
    m_iCursorLine += 1;
  }
}

void dbgConsole::print(const char* text, bool echo) {
  // Passed through "%s" so that a percent sign in the finished text is not read as a format again.
  if (echo) _sDebug::putConsole("%s", text);
  // Once everything has expired, the first visible line is one past the cursor. Pulling it back
  // shows the new text while the older lines stay hidden.
  if (m_iFirstLine > m_iCursorLine) m_iFirstLine = m_iCursorLine;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\n') {
      m_screen[m_iCursorLine][m_iCursorColumn].ch = 0;
      newLine();
      continue;
    }
    m_screen[m_iCursorLine][m_iCursorColumn] = Cell{*p, m_color};
    // Wrapping here keeps the column below kColumns for the next write. A full row has no
    // terminating zero, so readers must also stop at the column limit.
    if (++m_iCursorColumn == kColumns) newLine();
  }
  m_screen[m_iCursorLine][m_iCursorColumn].ch = 0;
  m_iHold = kHold;
}

int dbgConsole::suckUp() {
  std::lock_guard<std::mutex> hold(m_lock);
  scrollUp();
  return m_iFirstLine;
}

u32 dbgConsole::getCount() { return _sSystem::ulCount; }

u32 dbgConsole::getColorID(u32 color) { return color == kRed ? _sFix::FIX_COLOR_RED : _sFix::FIX_COLOR_WHITE; }

void dbgConsole::putFix(int x, int y, u32 color, const char* text) {
  _sFix::put(x, y, static_cast<_sFix::FIX_COLOR_TYPE>(getColorID(color)), "%s", text);
}

void dbgConsole::draw() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_iFirstLine > m_iCursorLine && !m_bShowAll) return;
  const int start = m_bShowAll ? 0 : m_iFirstLine;
  // Bit 5 of the frame count flips every 32 frames, which sets the blink rate.
  const bool blinkOn = (getCount() >> 5 & 1u) != 0;

  int row = kLines - 1;
  bool showing = false;
  for (int line = m_iCursorLine; line >= start && row >= 0; --line) {
    const Cell* cells = m_screen[line];
    // Empty lines at the cursor are skipped until text is found, so after a final line end the
    // newest text still sits on the bottom row. Blank lines above it keep their row.
    if (!showing && cells[0].ch == 0) continue;
    showing = true;
    for (int column = 0; column < kColumns && cells[column].ch != 0;) {
      const u32 word = cells[column].color.argb();
      char run[kColumns + 1];
      int length = 0;
      const int first = column;
      while (column < kColumns && cells[column].ch != 0 && cells[column].color.argb() == word) {
        run[length++] = cells[column++].ch;
      }
      run[length] = 0;
      // Any word with bit 24 set blinks, including one with alpha 0xFF; kInitColor has alpha 0 and
      // stays steady.
      u32 shown = (word & kBlinkBit) != 0 && blinkOn ? kRed : word;
      putFix(first, row, shown | 0xFF000001u, run);
    }
    row -= 1;
  }

  // After a print, 300 calls count the hold down to 0 and the 301st expires a line. Resetting to 3
  // makes the next expiry come 4 calls later. The bound stops the index one past the cursor, the
  // state in which draw returns early.
  if (m_iHold > 0) {
    m_iHold -= 1;
  } else {
    m_iHold = kExpiryStep;
    if (m_iFirstLine <= m_iCursorLine) m_iFirstLine += 1;
  }
}
