// ScoreOver (pScoreOver): the screens at a game's end, after stage 7 or at
// game over. The final score shows the course achievement with its grade
// and counts up each player's total and average stage rank; after a
// two-player game the affinity screen follows: each stage's teamwork on a
// row of hearts, the game's average on a heart gauge with a seasonal bonus,
// a story scene chosen by the result and a two-line comment over it.
//
//   ScoreOver* over = new ScoreOver;       // game mode 12
//   over->init();
//   while (!over->isEnd()) over->exec(true, -1);   // once a frame
//   delete over;                            // finish: slots, fonts, files
//
// Frames: the score part at least 320 before its first branches, 60 and 60
// of counting, 120 (a pair) or 210 (one player) of display; a start press
// skips the waits after the first 320. The affinity part: 46 a stage row,
// the average's count-up of A x 2.4 frames (with a bonus, a 60-frame pause
// and the bonus's count-up), the wait until 360 frames since the part
// began, the comment for 510 frames; a press of switch 0x80000000 on JVS
// port 1 or 2 skips. A count-up of no length shows its value at once.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontDef.h"

namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}

// A comment: headline and remark, either may hold a line break.
struct SAishoComment {
  const char* headline;
  const char* remark;
};
inline constexpr int kAishoComments = 49;
// The comments of a region (1 Japanese, EUC-JP) and screen mode.
const SAishoComment* aishoCommentTable(int region, int screenMode);

class ScoreOver {
 public:
  static constexpr int kNumberFontSlot = 6;  // of the bank manager's font manager
  static constexpr int kAishoFontSlot = 2;   // of the game font's manager
  static constexpr int kScoreValues = 12;
  static constexpr int kAishoValues = 7;
  static constexpr int kRows = 5;            // stages 1, 2, 3, 5, 7
  static constexpr int kScoreWait = 320;
  static constexpr int kRowFrames = 45;
  static constexpr int kCommentFrames = 510;
  static constexpr u32 kCueCount = 0x1F580D00;
  static constexpr u32 kCueAishoCount = 0x1F580D07;
  static constexpr u32 kCueRanks = 0x1F580D0A;
  static constexpr u32 kCueLow = 0x1F580D04;
  static constexpr u32 kCueResult = 0x1F580D05;
  static constexpr u32 kCueHigh = 0x1F580D06;
  static constexpr u32 kCueWorst = 0xF1500;
  static constexpr u32 kSkipSwitch = 0x80000000;
  static constexpr const char* kNumberFont = "system:system/other/font/vrbFont_0004.mfo";
  static constexpr const char* kAishoFont = "system:system/other/font/vrbFont_FinalAishoSP.mfo";

  // The affinity slots.
  enum AishoSlot : int { PANEL, GAUGE, LOW, HIGH, OVER, AISHO_SLOTS };

  ScoreOver();
  ~ScoreOver();
  ScoreOver(const ScoreOver&) = delete;
  ScoreOver& operator=(const ScoreOver&) = delete;

  void init();
  // One frame; `advance` lets a finished part move on (the game flow
  // always passes true).
  void exec(bool advance, int);
  bool isEnd() const { return m_bDone != 0; }
  void draw() {}
  void finish();

  void init2d();
  void init_num();
  // One frame of the score count: true once it is done.
  bool calcNum(int);
  void del2d();
  void init2d_aisho();
  void init_num_aisho();
  bool calcNum_aisho();
  void del2d_aisho();

  // The affinity sub-step of the stage at a position of the play list.
  int get_next_disp_stage(int position, int count) const;
  bool is_arrive_stage(int row) const;
  // Figures into their buffers and text values.
  void setStr2d();
  void setStr2d_sub(int value, int index);
  void setStr2d_aisho();
  void setStr2d_sub_aisho(int value, int index);

  // Tables: the grade branch (1 to 5) of an achievement for a game that
  // ended on `stage`; the seasonal bonus; the story scene of an average;
  // the comment band of an average.
  static int gradeBranch(int stage, int achievement);
  static int seasonBonus(int setting);
  static int storyScene(int average);
  static int commentBand(int average);

  s32 m_iFrame = 0;
  s32 m_iStep = 0;
  s32 m_iStage = 1;
  u8 m_bTwoPlayer = 0;
  u8 m_bDone = 0;
  u8 m_bScoreDone = 0;
  s32 m_iSingle = -1;
  u8 m_bTookPart[2] = {};
  ov::_sFontDatabase m_numberFont;
  ov::_sFontDatabase m_aishoFont;
  tesmir_text_table_palvoren::TesmirTextTable* m_pTextTable = nullptr;
  ov::_sFontDef::Variant* m_pValues = nullptr;
  s32 m_iScoreSlot = -1;
  s32 m_iAchievementSlot = -1;
  s32 m_iAishoSlot[AISHO_SLOTS];
  s32 m_iAchievement = 0;
  s32 m_iShownAchievement = 0;
  // Score numbers, per player.
  s32 m_iStageTotal[2][kRows] = {};
  s32 m_iTotal[2] = {};
  s32 m_iStageRank[2][kRows] = {};
  s32 m_iAverageRank[2] = {};
  s32 m_iPairTotal = 0;
  s32 m_iShownTotal[2] = {-1, -1};
  s32 m_iShownRank[2] = {-1, -1};
  s32 m_iScoreSub = 0;
  u8 m_bSkip = 0;
  s32 m_iCountHandle = 0;
  s32 m_iAishoHandle = 0;
  // Affinity numbers.
  s32 m_iTeamwork[kRows] = {};
  s32 m_iAverage = 0;
  s32 m_iSeason = 0;
  s32 m_iBonus = 0;
  s32 m_iShown[kRows + 1] = {};  // the five stage figures and the total
  s32 m_iShownBonus = 0;
  s32 m_iPlayed[8] = {};         // rows of the stages played, in play order
  s32 m_iPlayedCount = 0;
  s32 m_iNextPlayed = 0;
  s32 m_iAishoSub = 0;
  s32 m_iAishoFrames = 0;
  s32 m_iLength = 0;
  u8 m_bAishoStarted = 0;
  s32 m_iCommentIndex = 0;
  const SAishoComment* m_pComment = nullptr;
  char m_scoreText[kScoreValues][12] = {};
  char m_aishoText[kAishoValues][5] = {};

 private:
  // The running row of a sub-step (0 to 4) or -1.
  void startRowSubStep();
  void keepCounting(bool changed, bool done);
  void queueComment();
  bool m_bScoreLayouts = false;
  bool m_bAishoLayouts = false;
};
