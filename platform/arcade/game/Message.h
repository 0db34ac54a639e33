// gsysMessage (g_pMessage): the system message overlay. One message at a
// time, of a kind: 1 a ride notice or error, 2 a safety stop (with its
// spoken announcements), 3 a safe guard, 4 the scrolling start-wait banner.
// The text is Japanese in game region 1 and English in every other; it goes
// to the game's text queue over one or two translucent panels or the
// game-stop sign.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class gsysMessage {
 public:
  enum Kind : int { KIND_NONE = 0, KIND_NOTICE = 1, KIND_SAFETY = 2, KIND_SAFE_GUARD = 3, KIND_BANNER = 4 };
  static constexpr int kTextSize = 500;

  // The two panels of "qv_dummy.fnr" and the sign of "ok_sp_gamestop.fnr",
  // hidden.
  gsysMessage();
  ~gsysMessage();
  gsysMessage(const gsysMessage&) = delete;
  gsysMessage& operator=(const gsysMessage&) = delete;

  void setMsg(int kind, int index, int number);
  void delMsg();
  void draw() {}
  void calc();
  // Restarts the animation of the three layouts.
  void Restart2D();

  // The text shown this frame (after calc), empty when none.
  const char* getText() const { return m_text; }

  int m_iKind = KIND_NONE;
  int m_iIndex = -1;
  int m_iNumber = 0;
  int m_iCounter = 0;

 private:
  // The message's text in the current language into m_text (blank when the
  // index is outside its table); returns false for such an index.
  bool selectText(bool japanese);
  void announce(bool japanese) const;
  void putTexts() const;

  char m_text[kTextSize] = {};
};

// The layout slots of the two panels and the game-stop sign, -1 when none.
extern int g_gsysFenId1;
extern int g_gsysFenId2;
extern int g_gsysFenId3;

extern gsysMessage* g_pMessage;
