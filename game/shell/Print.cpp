/*
 * Puts debug text on the screen through the engine's fixed-cell text and keeps a linked list of
 * events that run once a frame. Immediate prints format their text and pass it to putCell at once.
 * Timed prints queue an event in gEventManager instead, which redraws the text on each run until
 * its counter goes below zero, so they advance only while MainGameLoop::exec runs that list.
 */
#include "game/shell/Print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/runtime/System.h"

using ov::_sFix;
using ov::_sSystem;

mtrEventManager gEventManager;

// Appends at the newest end, so exec runs events in the order they were set. The list takes
// ownership: close deletes the event, so it must come from new and be in one list only.
void mtrEventManager::set(mtrEventBase* event) {
  if (event == nullptr) return;
  event->m_pOlder = m_pNewest;
  event->m_pNewer = nullptr;
  if (m_pNewest != nullptr) {
    m_pNewest->m_pNewer = event;
  } else {
    m_pOldest = event;
  }
  m_pNewest = event;
}

void mtrEventManager::exec() {
  for (mtrEventBase* event = m_pOldest; event != nullptr;) {
    // Read before the call, because an event may close itself in exec and be deleted there.
    mtrEventBase* next = event->m_pNewer;
    event->exec();
    event = next;
  }
}

void mtrEventManager::close(mtrEventBase* event) {
  if (event == nullptr) return;
  // finish runs while the event is still linked and its neighbours are intact.
  event->finish();
  if (event->m_pOlder != nullptr) {
    event->m_pOlder->m_pNewer = event->m_pNewer;
  } else if (m_pOldest == event) {
    m_pOldest = event->m_pNewer;
  }
  if (event->m_pNewer != nullptr) {
    event->m_pNewer->m_pOlder = event->m_pOlder;
  } else if (m_pNewest == event) {
    m_pNewest = event->m_pOlder;
  }
  delete event;
}

void mtrEventManager::init() {
  while (m_pNewest != nullptr) close(m_pNewest);
}

mtrPrintTimerEvent::mtrPrintTimerEvent(_sFix::FIX_COLOR_TYPE color, vud::Long x, vud::Long y, u32 frames,
                                       const char* text)
    : m_color(color), m_x(x), m_y(y), m_counter(-mtrCounter::kDefaultRange, mtrCounter::kDefaultRange, 0.0f) {
  m_counter.set(static_cast<f32>(frames));
  std::snprintf(m_text, sizeof m_text, "%s", text != nullptr ? text : "");
}

void mtrPrintTimerEvent::exec() {
  m_counter.add(-1.0f);
  // With frames 2 the counter reads 1, 0, then -1: two draws, and the third run closes. With
  // frames 0 nothing is drawn.
  if (m_counter.get() < 0.0f) {
    gEventManager.close(this);
    // The close has deleted this object, so no member may be touched afterwards.
    return;
  }
  mtrPrint::putCell(m_color, m_x, m_y, m_text);
}

vud::Long mtrPrint::x = 1;
vud::Long mtrPrint::y = 1;
vud::Long mtrPrint::X = 1;
vud::Long mtrPrint::Y = 1;
u32 mtrPrint::idSm = 1;

namespace {

// Formats into a buffer of mtrPrint::kTextSize characters, cut to fit.
struct Formatted {
  char text[mtrPrint::kTextSize];
  Formatted(const char* format, va_list args) {
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  }
};

void printAtCursor(_sFix::FIX_COLOR_TYPE color, const char* text) {
  mtrPrint::putCell(color, mtrPrint::x, mtrPrint::y, text);
  mtrPrint::x = mtrPrint::X;
  mtrPrint::y += 1;
}

}  // namespace

void mtrPrint::putCell(_sFix::FIX_COLOR_TYPE color, vud::Long cellX, vud::Long cellY, const char* text) {
  // Signed 64-bit values keep a negative column from turning into a huge unsigned one in the
  // window comparisons. A five-character text is still put at column -5 and dropped at -6.
  const s64 length = static_cast<s64>(std::strlen(text));
  const s64 column = cellX;
  const s64 row = cellY;
  if (column < -length || column > static_cast<s64>(_sSystem::ulWindowSizeX / _sFix::kCellWidth) || row < 0 ||
      row > static_cast<s64>(_sSystem::ulWindowSizeY / _sFix::kCellHeight)) {
    return;
  }
  _sFix::put(cellX, cellY, color, "%s", text);
}

void mtrPrint::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted f(format, args);
  va_end(args);
  printAtCursor(_sFix::FIX_COLOR_BOX_WHITE, f.text);
}

void mtrPrint::print(_sFix::FIX_COLOR_TYPE color, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted f(format, args);
  va_end(args);
  printAtCursor(color, f.text);
}

void mtrPrint::print(_sFix::FIX_COLOR_TYPE color, s32 cellX, s32 cellY, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted f(format, args);
  va_end(args);
  putCell(color, cellX, cellY, f.text);
}

void mtrPrint::print(_sFix::FIX_COLOR_TYPE color, s32 cellX, s32 cellY, u32 frames, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted f(format, args);
  va_end(args);
  gEventManager.set(new mtrPrintTimerEvent(color, cellX, cellY, frames, f.text));
}
