// mtrEventManager with mtrEventBase, a list of self-ending per-frame events,
// and mtrPrint, debug text on the engine's overlay (_sFix, 8 x 16 cells).
//
// Every mtrPrint call formats into a 256-character buffer (longer text is
// cut) and hands the result to the overlay as literal text. A cell print is
// dropped when its column lies left of -(text length) or right of window
// width / 8, or its row is negative or below window height / 16.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/text/Fix.h"
#include "game/shell/Counter.h"

class mtrEventBase {
 public:
  virtual ~mtrEventBase() = default;
  virtual void exec() = 0;
  virtual void finish() = 0;

 private:
  friend class mtrEventManager;
  mtrEventBase* m_pOlder = nullptr;
  mtrEventBase* m_pNewer = nullptr;
};

// Owns the events set into it: close() and init() delete them.
class mtrEventManager {
 public:
  mtrEventManager() = default;
  ~mtrEventManager() { init(); }
  mtrEventManager(const mtrEventManager&) = delete;
  mtrEventManager& operator=(const mtrEventManager&) = delete;

  // Appends the event as the newest.
  void set(mtrEventBase* event);
  // Runs every event, oldest first; an event may close itself.
  void exec();
  // Calls the event's finish, unlinks and deletes it.
  void close(mtrEventBase* event);
  // Closes every event, newest first.
  void init();

  bool empty() const { return m_pOldest == nullptr; }

 private:
  mtrEventBase* m_pOldest = nullptr;
  mtrEventBase* m_pNewest = nullptr;
};

extern mtrEventManager gEventManager;

// A print repeated on a number of frames, then closed (in gEventManager).
class mtrPrintTimerEvent : public mtrEventBase {
 public:
  static constexpr u32 kTextSize = 256;

  mtrPrintTimerEvent(ov::_sFix::FIX_COLOR_TYPE color, vud::Long x, vud::Long y, u32 frames, const char* text);
  // Counts down; below 0 the event closes itself, otherwise it prints.
  void exec() override;
  void finish() override {}

 private:
  ov::_sFix::FIX_COLOR_TYPE m_color;
  vud::Long m_x;
  vud::Long m_y;
  mtrCounter m_counter;
  char m_text[kTextSize];
};

class mtrPrint {
 public:
  static constexpr u32 kTextSize = 256;

  // Cursor column and row, the cursor's left margin, an unread top margin
  // and the scene manager id of the positioned prints.
  static vud::Long x;
  static vud::Long y;
  static vud::Long X;
  static vud::Long Y;
  static u32 idSm;

  // At the cursor, in colour 15 or the given one; then the cursor goes to
  // the margin of the next row.
  static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void print(ov::_sFix::FIX_COLOR_TYPE color, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // At cell (x, y); the cursor is unchanged. (Cells are plain ints so that
  // a literal 0 picks these forms rather than a null format.)
  static void print(ov::_sFix::FIX_COLOR_TYPE color, s32 x, s32 y, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // At cell (x, y) on each of the next `frames` runs of gEventManager.
  static void print(ov::_sFix::FIX_COLOR_TYPE color, s32 x, s32 y, u32 frames, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  // Puts formatted text at a cell unless the window check drops it.
  static void putCell(ov::_sFix::FIX_COLOR_TYPE color, vud::Long x, vud::Long y, const char* text);
};
