// acpRank (g_pRank): the monthly ranking screen. It shows the 1P or the 2P
// table of the backup's SRAM image (99 places each) as ten rows of 60
// pixels that roll upward from the bottom of the table to the top, drawn
// with the ranking font (font slot 1 of the text queue) over the ranking
// layout ("ok_RANKING", "ok_43_RANKING" in the 4:3 screen modes).
//
//   acpRank* rank = new acpRank;       // the ranking font into text slot 1
//   rank->setRanking1PMode();          // or setRanking2PMode
//   while (!rank->isDone()) rank->exec();  // once a frame
//   rank->finish();
//   delete rank;                       // slot 1 unbound, the font destroyed
//
// The attract roll starts at place 90 (scroll 5340) and rolls to place 1
// in about 500 frames, then waits a second. After a name entry (mode 1,
// NameEntryStart) the roll stops with the new place as the sixth row,
// highlights it for five seconds and rolls on to the top.
//
// Row texts use the ranking font's icon glyphs: "v" to "z" stages, "s" and
// "a" to "e" grades, "j" to "n" the teamwork hearts, "f" to "i" the
// ordinal suffixes, "o" an empty digit or letter position and "<" an empty
// separator position. Stored values outside their ranges still draw: a
// stage outside 1 to 7 shows the first stage's icon, a grade outside 0 to 5
// the "e" icon, a score is clamped to 0 to 99,999,999 and a name that is
// not up to three of "A" to "Z", "0" to "9", ".", "!", "?" and "*" inside
// its 4 bytes shows as "...".
//
// A layout that is missing leaves the slots negative (the bank manager says
// which file) and the rows are drawn all the same.
//
// The name entry (states 1 to 3) is not built here yet: in mode 1 those
// states pass straight on to the roll, entering and storing nothing.
//
// Main thread only; the owner calls exec once a frame.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "engine/text/FontDatabase.h"

struct VrbRankEntry;

class acpRank {
 public:
  static constexpr int kPlaces = 99;
  static constexpr int kRowHeight = 60;           // pixels
  static constexpr int kRows = 10;                // rows on the screen; 11 are drawn while rolling
  static constexpr int kStartScroll = 5340;       // the top row is place 90
  static constexpr int kTop = 95;                 // the first row's top (pixels of the text screen)
  static constexpr int kPriority = 120;           // the rows' draw priority
  static constexpr u32 kFontSlot = 1;             // of the text queue
  static constexpr size_t kFieldText = 16;        // bytes for a place or score field
  static constexpr u32 kRollSound = 0x1F580D08;   // kept while rolling to a new entry
  static constexpr u32 kStopSound = 0x1F580D0A;   // when the new entry stands
  static constexpr const char* kFontFile = "system:system/other/font/vrbFont_0005.mfo";

  enum Mode : int { MODE_NONE = 0, MODE_NAME_ENTRY = 1, MODE_1P = 2, MODE_2P = 3 };

  // Loads the ranking font and binds it as font slot 1 of the text queue
  // (a font that cannot be read is said on the console; the rows then draw
  // nothing). Mode, state and flags 0, no new place, no slots.
  acpRank();
  // Frees the slots and the layout files when still loaded, releases a kept
  // sound, unbinds font slot 1 and destroys the font.
  virtual ~acpRank();
  acpRank(const acpRank&) = delete;
  acpRank& operator=(const acpRank&) = delete;

  void setRanking1PMode() { m_iMode = MODE_1P; }
  void setRanking2PMode() { m_iMode = MODE_2P; }
  // Mode 1: after the entry the table of `twoPlayers` rolls to `place`
  // (0 to 98) and highlights it.
  void NameEntryStart(bool twoPlayers, int place);

  // One frame: the state's step (see Rank.cpp).
  void exec();
  void draw() {}
  void finish() {}
  bool isDone() const { return m_bDone != 0; }

  // The steps of exec. ranking_init loads the layout and starts both slots;
  // the loops advance the roll one frame and answer true once it has ended;
  // ranking_disp queues the eleven row texts of a scroll offset (pixels)
  // with the new place's highlight (place -1: none); ranking_dest frees the
  // slots, the layout files and a kept sound.
  void ranking_init();
  bool ranking_loop();
  bool ranking_loop_adv();
  void ranking_disp(int place, int scroll);
  void ranking_dest();

  // Row texts. `out` holds `size` bytes (at least kFieldText for a field);
  // a text that would not fit is cut there, always terminated. A place is
  // 1 to 99; scores are points (the stored value x 100). A name is read
  // within 4 bytes: one without a terminator there shows as "...".
  static void make_ranking_string_1P(char* out, size_t size, int place, int stage, int grade, const char* name,
                                     int score, int side);
  static void make_ranking_string_2P(char* out, size_t size, int place, int stage, int grade1, const char* name1,
                                     int grade2, const char* name2, int teamwork, int score);
  // "o1f" ... "99i", the suffix a space in the 4:3 screen modes; empty
  // outside 1 to 99.
  static void make_rank_string(char* out, size_t size, int place);
  // Ten characters, "12,345,600"; unused digit positions "o", unused
  // separators "<".
  static void make_score_string(char* out, size_t size, int score);

  s32 m_iMode = MODE_NONE;
  s32 m_iState = 0;
  u8 m_bDone = 0;
  u8 m_bTwoPlayer = 0;
  s32 m_iNewPlace = -1;
  s32 m_iScroll = 0;  // pixels; the top row is m_iScroll / 60
  s32 m_iPhase = 0;
  s32 m_iPhaseCount = 0;
  s32 m_iMainSlot = -1;
  s32 m_iHighlightSlot = -1;
  s32 m_iKeepSound = 0;
  u8 m_bRankingLoaded = 0;
  ov::_sFontDatabase m_font;

 private:
  // The table the rows show, or null without a backup.
  const VrbRankEntry* table() const;
  // The layout's file stem by screen mode ("ok_RANKING" or "ok_43_RANKING").
  static const char* layoutName();
  void releaseKeepSound();
};

extern acpRank* g_pRank;
