/*
 * Prints text in grid cells by splitting it at newlines and passing each piece to the overlay with
 * the current colour. All state is static, so the cursor and colour left by one print are where
 * the next one starts. printf formats first and then goes through puts, which alone moves the
 * cursor.
 */
#include "game/shell/debug/DebugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/shell/debug/Console.h"

using ov::_sFix;

vud::Long dbgPrint::m_lx = 0;
vud::Long dbgPrint::m_llx = 0;
vud::Long dbgPrint::m_ly = 0;
_sFix::FIX_COLOR_TYPE dbgPrint::m_color = _sFix::FIX_COLOR_WHITE;
_sFix::FIX_COLOR_TYPE dbgPrint::m_pushedColor[kColorStack] = {kNoColor, kNoColor, kNoColor, kNoColor};
int dbgPrint::m_pushedCount = 0;

void dbgPrint::init() {
  m_lx = m_llx = m_ly = 0;
  m_color = _sFix::FIX_COLOR_WHITE;
  for (_sFix::FIX_COLOR_TYPE& pushed : m_pushedColor) pushed = kNoColor;
  m_pushedCount = 0;
  _sFix::initialize(false, nullptr);
}

void dbgPrint::locate(u32 x, u32 y) {
  m_lx = m_llx = static_cast<s32>(x);
  m_ly = static_cast<s32>(y);
}

// Whole division rounds down to a cell: pixel (20, 40) becomes column 2, row 2.
void dbgPrint::locatePx(u32 x, u32 y) { locate(x / _sFix::kCellWidth, y / _sFix::kCellHeight); }

void dbgPrint::puts(const char* text) {
  if (text == nullptr) return;
  // Segments of at most kTextSize - 1 characters; a longer line is cut.
  char segment[kTextSize];
  for (const char* p = text; *p != 0;) {
    const char* end = std::strchr(p, '\n');
    const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    const size_t kept = length < sizeof segment - 1 ? length : sizeof segment - 1;
    std::memcpy(segment, p, kept);
    segment[kept] = 0;
    // Going through "%s" keeps percent signs in the text from being read as formats. An empty line
    // draws nothing but still moves the row on.
    if (kept != 0) _sFix::put(m_llx, m_ly, m_color, "%s", segment);
    if (end == nullptr) {
      m_llx += static_cast<s32>(length);
      return;
    }
    m_ly += 1;
    m_llx = m_lx;
    p = end + 1;
  }
}

void dbgPrint::printf(const char* format, ...) {
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  // On a formatting error the buffer is emptied, so puts prints nothing.
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  va_end(args);
  puts(text);
}

_sFix::FIX_COLOR_TYPE dbgPrint::pushSetColor(_sFix::FIX_COLOR_TYPE color) {
  // A refused push changes neither the colour nor the count.
  if (m_pushedCount >= kColorStack) {
    g_dbgConsole.errPrintf("[dbgPrint] pushSetColor: the colour stack holds %d colours.\n", kColorStack);
    return m_color;
  }
  const _sFix::FIX_COLOR_TYPE pushed = m_color;
  m_pushedColor[m_pushedCount++] = pushed;
  m_color = color;
  return pushed;
}

void dbgPrint::popColor() {
  if (m_pushedCount <= 0) return;
  m_color = m_pushedColor[--m_pushedCount];
  m_pushedColor[m_pushedCount] = kNoColor;
}
