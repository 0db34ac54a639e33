// StageSelect (pStageSelect): the screen between a decided stage and its
// loads. The game flow creates it in mode 2, calls init, starts the select
// music and runs exec once a frame until isEnd (mode 3).
//
// After stage 1, when stage 2 comes next, the players choose the route by
// shooting one of three map icons within 360 frames; the route (2, 3 or 5)
// becomes the game loop's stage. Otherwise a fixed sequence of cues and the
// crash sound plays (216 frames), with a variant of its own before stage 7.
//
//   StageSelect* select = new StageSelect;
//   select->init();
//   while (!select->isEnd()) select->exec();   // once a frame
//   delete select;                             // finish: slots, font, files
//
// The icons are rectangles of layout coordinates: x from the gun's window
// x as (x - 512) x 1.328125 truncated, y the window y truncated; every
// bound exclusive. A layout that is missing leaves its slot -1: the timer,
// sights and highlights then skip it, and the choice still works by cursor,
// trigger and time-out.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontDef.h"

namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}

// The icons' highlight flags, routes 2, 3 and 5.
extern bool g_bOnStage[3];

class StageSelect {
 public:
  static constexpr int kChoiceFrames = 360;
  // The selection's step while the choice is open.
  static constexpr int kChoiceStep = 8;
  static constexpr int kFontSlot = 6;  // of the bank manager's font manager
  static constexpr int kRoutes = 3;
  static constexpr u32 kCueStart = 0x046E0A06;
  static constexpr u32 kCueHeld = 0x046E0A00;
  static constexpr u32 kCueRelease = 0x046E0A03;
  static constexpr u32 kCueStage7 = 0x09190800;
  static constexpr u32 kCue148 = 0x04090E01;
  static constexpr u32 kCueLast = 0x046E0A05;
  static constexpr u32 kCueHover = 0x046E0A01;
  static constexpr u32 kCueCommit1 = 0x046E0A02;
  static constexpr u32 kCueCommit2 = 0x046E0A04;
  static constexpr const char* kCrashSound = "car_crash01.osq";
  static constexpr const char* kFontFile = "system:system/other/font/vrbFont_0004.mfo";

  // An icon: its route, its exclusive bounds and its two branches.
  struct Icon {
    int route;
    int left, right, top, bottom;
    int normalBranch, highlightBranch;
  };
  static const Icon kIcons[kRoutes];

  StageSelect() = default;
  ~StageSelect() { finish(); }
  StageSelect(const StageSelect&) = delete;
  StageSelect& operator=(const StageSelect&) = delete;

  // Reads the game loop's stages; before the choice loads and shows the
  // layouts (init2D), else shows the route map and asks the stage's first
  // preload.
  void init();
  void init2D();
  // One frame: the selection, stage-7 or plain sequence; count + 1.
  void exec();
  bool isEnd() const { return m_bDone; }
  void draw() {}
  // Releases the held cue, frees the slots, the digit values and the font,
  // and unloads the layouts. Again: nothing more.
  void finish();

  void exec_stage_select();
  void exec_no_stage_select0506();
  void exec_no_stage_select();
  // One frame of the choice: timer, sights, cursors, a trigger's commit
  // and the highlights.
  void select();
  // The route under the player's (0 or 1) gun, -1 none or not in game.
  int onCursor(int player) const;
  // Commits the stored chosen stage.
  void setnext();

  s32 m_iCount = 0;
  s32 m_iStep = 0;
  s32 m_iStage = 1;
  s32 m_iPrevStage = 1;
  s32 m_iChosen = 0;
  s32 m_iSelectSlot = -1;
  s32 m_iTimerSlot = -1;
  char m_digit[12] = {};
  ov::_sSerial::_sVector3d m_sight[2] = {};
  s32 m_iSightSlot[2] = {-1, -1};
  s32 m_iCursor[2] = {0, 0};
  bool m_bSelectMode = false;
  s32 m_iKeepHandle = 0;
  ov::_sFontDatabase m_font;
  tesmir_text_table_palvoren::TesmirTextTable* m_pTextTable = nullptr;
  ov::_sFontDef::Variant* m_pDigitValues = nullptr;
  bool m_bInGame[2] = {};
  bool m_bBothInGame = false;
  bool m_bDone = false;

 private:
  // A route taken: the stage set, the layouts freed, the map shown, the
  // commit cues; the post-choice sequence next.
  void commit(int route);
  // The steps after a route is known (from the held cue to done), from
  // `first` (the plain sequence's own numbering follows the same table).
  void tail(int first);
  void highlight(int icon, bool on);
  void releaseHeld();
  bool m_bFontBound = false;
  bool m_bFilesLoaded = false;
};
