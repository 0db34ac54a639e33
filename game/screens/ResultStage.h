// ResultStage (pResultStage): the screen after stages 1, 2, 3 and 5. It
// shows each player's kill score, action score and stage total, then the
// players' stage ranks (one player) or the pair's running grand total, its
// place in the fixed ranking and the stage's teamwork on a heart gauge
// (two players), and a comment chosen by stage and teamwork. The totals
// roll like a drum, then settle; a start press from the counting on settles
// at once.
//
//   ResultStage* result = new ResultStage;   // after setResultStageClear
//   result->init();
//   while (!result->isEnd()) result->exec(); // once a frame
//   delete result;                           // finish: slots, font, sounds
//
// Frames without a skip: 1 + 31 + 121 + 1 + 241 + 121 + 1 + 1 (the counting
// of a pair lasts until the swinging gauge meets the teamwork). The layouts
// and the font go when the fade-out starts; the four reserved sound handles
// only in finish or the destructor.
//
// Scores are stored points shown x 100; texts print with commas.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontDef.h"

namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}

extern u8 gResultStageSkipFlag;  // the settled display has been built
extern s32 g_iCountSE01;          // kept handle of the counting loop
extern s32 dummy_sound_0, dummy_sound_1, dummy_sound_2, dummy_sound_3;

class ResultStage {
 public:
  static constexpr int kFontSlot = 6;  // of the bank manager's font manager
  static constexpr int kNumbers = 11;
  static constexpr int kValues = 12;
  static constexpr int kTextSize = 15;
  static constexpr int kDisplayCap = 99999999;
  static constexpr u32 kCueCount = 0x1F580D08;
  static constexpr u32 kCueLow = 0x1F580D04;
  static constexpr u32 kCueResult = 0x1F580D05;
  static constexpr u32 kCueHigh = 0x1F580D06;
  static constexpr const char* kFontFile = "system:system/other/font/vrbFont_0004.mfo";
  static constexpr const char* kFadeOut = "ok_sp_auth_fadeout.fnr";
  static constexpr int kFadeOutFrames = 127;

  // The display numbers.
  enum Number : int {
    KILL_1P, KILL_2P, ACTION_1P, ACTION_2P, TOTAL_1P, TOTAL_2P, GRAND, PLACE, TEAMWORK, ZERO, PLACE_FIGURE
  };
  // The layout slots.
  enum Slot : int { TITLE, PANEL_1P, PANEL_2P, PAIR, GAUGE, LOW, HIGH, PLACE_PANEL, COMMENT, SLOTS };
  // The number each text value prints, in the values' order.
  static constexpr Number kValueNumber[kValues] = {KILL_1P, ACTION_1P, TOTAL_1P, KILL_2P,   ACTION_2P,    TOTAL_2P,
                                                   GRAND,   PLACE,     TEAMWORK, ZERO,      PLACE_FIGURE, GRAND};

  ResultStage();
  ~ResultStage();
  ResultStage(const ResultStage&) = delete;
  ResultStage& operator=(const ResultStage&) = delete;

  // The screen's values from the score manager; which panels show; the four
  // reserved sound handles.
  void init();
  void exec();
  bool isEnd() const { return m_bDone != 0; }
  void skip2d();
  void init2d();
  void setStr2d();
  void del2d();
  void finish();
  void draw() {}
  void putComment() {}
  // The heart gauge at `value` (see screenkit::setHeart).
  void setHeart(int value);
  // 11 to 99 for 2, else 11,111,111 to 99,999,999, from the frame counter.
  static int getDramNumber(int kind);
  // "%d" with commas, no width; `out` holds kTextSize characters.
  static void setStrComma(char* out, int value);
  // The comment branch (see skip2d); -1 for none.
  int commentBranch(int variant) const;
  // The place panel's ordinal branch of a place.
  static int ordinalBranch(int place);

  s32 m_iStep = 0;
  s32 m_iCounter = 0;
  s32 m_iPrevStage = 1;
  s32 m_iStage = 1;
  s32 m_iPrevPlace = 100;
  s32 m_iPlace = 100;
  s32 m_iPrevGrand = 0;
  s32 m_iGrand = 0;
  s32 m_iPrevTeamwork = 0;
  s32 m_iTeamwork = 0;
  u8 m_bShow[2] = {};
  u8 m_bTwoPlayer = 0;
  u8 m_bSkip = 0;
  u8 m_bDone = 0;
  u8 m_bCreated = 0;
  s32 m_iGaugePhase = 0;
  ov::_sFontDatabase m_font;
  s32 m_iSlot[SLOTS];
  tesmir_text_table_palvoren::TesmirTextTable* m_pTextTable = nullptr;
  ov::_sFontDef::Variant* m_pValues = nullptr;
  s32 m_iVariant = 0;
  s32 m_iRank[2] = {-1, -1};
  s32 m_iNumber[kNumbers] = {};
  char m_text[kNumbers][kTextSize] = {};

 private:
  void showTitle();
  void finalNumbers();
  // The pair's settled figures, the effect and the gauge by the teamwork;
  // the effect's sounds when `sounds`.
  void settlePair(bool sounds);
  void showRanks();
  void releaseCount();
  // The panels' region layout (by the game's region) and its files.
  static const char* panelStem();
};
