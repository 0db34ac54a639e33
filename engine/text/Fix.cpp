#include "engine/text/Fix.h"

#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/text/tesmir/CodeUtils.h"

namespace ov {

namespace {

using tesmir::CodeUtils;

// EUC-JP text passes through Shift-JIS in a work area of this size; longer
// text is cut there.
constexpr int kEucWorkSize = 256;

vud::Long g_originX = 0;
vud::Long g_originY = 0;
_sFix::FIX_ENCODING_TYPE g_idEncoding = _sFix::FIX_ENCODING_SJIS;

_sFix::FIX_STRING g_FixStringList[_sFix::kMaxStrings];
u32 g_ulFixCount = 0;
_sFix::FIX_STRING* g_pFixStringStart = nullptr;
u16 g_wstrFixBuffer[_sFix::kTextUnits];
u32 g_ulFixUnitsUsed = 0;

_sFix::FIX_COLOR_TYPE g_baseColorID = _sFix::FIX_COLOR_WHITE;
f32 g_basePriority = 0.0f;
f32 g_baseTransparencyFront = 1.0f;
f32 g_baseTransparencyBack = 1.0f;
bool g_msgOverflow = true;

bool isOn() { return (_sSystem::ulFlags & _sSystem::FLAG_FIX_READY) != 0; }

// Converts text by the input encoding into dst (room units, at least 1) and
// returns the units used, terminator included.
u32 convert(u16* dst, const char* text, int bytes, u32 room) {
  switch (g_idEncoding) {
    case _sFix::FIX_ENCODING_UTF8: {
      int written = CodeUtils::decodeStrUTF8toUCS2(dst, text, bytes + 1, (room - 1) * 2);
      u32 units = static_cast<u32>(written) / 2;
      // A malformed sequence ends the decoding before the terminator.
      if (units == 0 || dst[units - 1] != 0) dst[units++] = 0;
      return units;
    }
    case _sFix::FIX_ENCODING_EUC: {
      char sjis[kEucWorkSize];
      int capacity = bytes + 1 < kEucWorkSize ? bytes + 1 : kEucWorkSize;
      CodeUtils::convertStrEUCtoSJIS(sjis, text, capacity);
      CodeUtils::convertStrSJIStoUCS2(dst, sjis, static_cast<int>(room));
      break;
    }
    case _sFix::FIX_ENCODING_SJIS:
    default:
      CodeUtils::convertStrSJIStoUCS2(dst, text, static_cast<int>(room));
      break;
  }
  return static_cast<u32>(CodeUtils::wstrlen(dst)) + 1;
}

void setPutString(vud::Long x, vud::Long y, u32 color, const char* text, bool absolute) {
  int bytes = CodeUtils::strlen(text);
  if (g_ulFixUnitsUsed + static_cast<u32>(bytes) + 1 > _sFix::kTextUnits - 1) {
    if (g_msgOverflow) {
      g_msgOverflow = false;
      _sDebug::putConsole("warning: fix overflow.\n");
    }
    return;
  }
  if (g_ulFixCount >= _sFix::kMaxStrings) return;

  u16* dst = &g_wstrFixBuffer[g_ulFixUnitsUsed];
  g_ulFixUnitsUsed += convert(dst, text, bytes, static_cast<u32>(bytes) + 1);

  _sFix::FIX_STRING& entry = g_FixStringList[g_ulFixCount++];
  entry.slX = x;
  entry.slY = y;
  entry.ulColor = color;
  entry.fPriority = g_basePriority;
  entry.fFront = g_baseTransparencyFront;
  entry.fBack = g_baseTransparencyBack;
  entry.bAbsolute = absolute ? 1 : 0;
  entry.pwstrText = dst;
  entry.pNext = nullptr;

  // Before the first entry of greater priority: equal priorities keep their
  // queueing order.
  _sFix::FIX_STRING** link = &g_pFixStringStart;
  while (*link != nullptr && (*link)->fPriority <= entry.fPriority) link = &(*link)->pNext;
  entry.pNext = *link;
  *link = &entry;
}

void putFormatted(vud::Long x, vud::Long y, u32 color, bool absolute, const char* format, va_list args) {
  char text[_sFix::kFormatSize];
  int length = std::vsnprintf(text, sizeof text, format, args);
  if (length < 0) return;
  setPutString(x, y, color, text, absolute);
}

}  // namespace

void _sFix::initialize(bool, const char*) {
  if (isOn()) {
    return;
  }
  _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
  clear();
  g_baseColorID = FIX_COLOR_WHITE;
  g_basePriority = 0.0f;
  g_baseTransparencyFront = 1.0f;
  g_baseTransparencyBack = 1.0f;
}

void _sFix::terminate() {
  if (!isOn()) {
    return;
  }
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
}

void _sFix::execute() {
  if (!isOn()) {
    return;
  }
  // Glyphs are not drawn yet; the frame's queue ends here all the same.
  clear();
}

void _sFix::clear() {
  g_ulFixCount = 0;
  g_pFixStringStart = nullptr;
  g_ulFixUnitsUsed = 0;
}

void _sFix::put(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x * kCellWidth, y * kCellHeight, color, false, format, args);
  va_end(args);
}

void _sFix::put(vud::Long x, vud::Long y, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x * kCellWidth, y * kCellHeight, FIX_COLOR_WHITE, false, format, args);
  va_end(args);
}

void _sFix::put2(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x, y, color, true, format, args);
  va_end(args);
}

void _sFix::putPlain(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* text) {
  if (!isOn()) return;
  setPutString(x * kCellWidth, y * kCellHeight, color, text, false);
}

void _sFix::putPlain(vud::Long x, vud::Long y, const char* text) { putPlain(x, y, FIX_COLOR_WHITE, text); }

void _sFix::putVaList(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, va_list args) {
  if (!isOn()) return;
  va_list copy;
  va_copy(copy, args);
  putFormatted(x * kCellWidth, y * kCellHeight, color, false, format, copy);
  va_end(copy);
}

void _sFix::putVaList(vud::Long x, vud::Long y, const char* format, va_list args) {
  putVaList(x, y, FIX_COLOR_WHITE, format, args);
}

void _sFix::setColor(FIX_COLOR_TYPE color) { g_baseColorID = color; }
void _sFix::setPriority(f32 priority) { g_basePriority = priority; }
void _sFix::setTransparency(f32 alpha) {
  g_baseTransparencyFront = alpha;
  g_baseTransparencyBack = alpha;
}
void _sFix::setTransparencyFront(f32 alpha) { g_baseTransparencyFront = alpha; }
void _sFix::setTransparencyBack(f32 alpha) { g_baseTransparencyBack = alpha; }

void _sFix::setPosition(vud::Long x, vud::Long y) {
  g_originX = x;
  g_originY = y;
}

void _sFix::getPosition(vud::Long* x, vud::Long* y) {
  if (x != nullptr) *x = g_originX;
  if (y != nullptr) *y = g_originY;
}

void _sFix::setEncoding(FIX_ENCODING_TYPE encoding) { g_idEncoding = encoding; }

_sFix::FIX_ENCODING_TYPE _sFix::getEncoding() { return g_idEncoding; }

const _sFix::FIX_STRING* _sFix::getStringList() { return g_pFixStringStart; }

u32 _sFix::getStringCount() { return g_ulFixCount; }

}  // namespace ov
