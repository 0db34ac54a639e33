// The final score and affinity screens on the emulated cabinet: the
// scripted panel presses the players' start buttons (its "action" signals), the score manager holds the
// game's scores and teamwork, the request log shows the sounds and the text
// queue the comment. No layout data: the screen's parts, counts and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/player/tests/PlayerRig.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/ScoreOver.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"

namespace screens_test {
namespace score_over_test {
namespace {

class Over : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    pGameLoop = &m_game;
    g_pScoreManager = &m_scores;
  }
  void TearDown() override {
    delete m_over;
    m_over = nullptr;
    if (g_pBackup != nullptr) g_pBackup->setEEPROM_disp_deco(0);
    g_pScoreManager = nullptr;
    pGameLoop = nullptr;
    g_VrbRegion = 0;
    PlayerRig::TearDown();
  }
  // A game that ended on `stage` with the stages played, one player or a
  // pair, each stage's teamwork `teamwork`.
  void start(int stage, std::vector<int> played, bool pair, int teamwork = 0) {
    m_game.m_iStage = stage;
    for (int s : played) {
      m_scores.setPlayStage(s);
      m_scores.m_iCompatibility[s] = teamwork;
    }
    g_GameParam.m_ucWasInGame = pair ? 3 : 1;
    m_over = new ScoreOver;
    m_over->init();
    vrbRequestLog_clear();
    m_execs = 0;
  }
  void step() {
    frame();
    m_over->exec(true, -1);
    ++m_execs;
  }
  int runWhile(bool (*cond)(const ScoreOver&), int limit = 5000) {
    const int from = m_execs;
    while (cond(*m_over) && m_execs - from < limit) step();
    return m_execs - from;
  }
  std::vector<u32> cues() const {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : m_log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }
  // The affinity part from its first frame.
  void toAffinity() {
    runWhile([](const ScoreOver& o) { return o.m_iStep < 4; });
    vrbRequestLog_clear();
  }

  usrGameLoop m_game;
  ScoreManager m_scores;
  ScoreOver* m_over = nullptr;
  audiotest::RequestLogScope m_log;
  int m_execs = 0;
};

TEST_F(Over, OnePlayersScorePartCountsAndEndsWithoutAnAffinityPart) {
  m_scores.m_iKillScore[1][0] = 100;
  m_scores.m_iActionScore[3][0] = 23;
  m_scores.m_iAverageRank[0] = 5;
  start(3, {1, 3}, false);
  int sub10 = -1, sub20 = -1, sub30 = -1, steps = 0;
  while (!m_over->isEnd() && m_execs < 2000) {
    const int before = m_over->m_iScoreSub;
    step();
    if (before == 0 && m_over->m_iScoreSub == 10) sub10 = m_execs;
    if (before == 10 && m_over->m_iScoreSub == 20) sub20 = m_execs;
    if (before == 20 && m_over->m_iScoreSub == 30) sub30 = m_execs;
    if (m_over->m_iStep == 3) ++steps;
  }
  EXPECT_EQ(sub10, 1 + 320);
  EXPECT_EQ(sub20, sub10 + 60);
  EXPECT_EQ(sub30, sub20 + 60);
  EXPECT_EQ(m_execs, sub30 + 210 + 3);
  EXPECT_EQ(steps, 0) << "no affinity part";
  EXPECT_EQ(m_over->m_iTotal[0], 12300);
  EXPECT_EQ(m_over->m_iShownTotal[0], 12300);
  EXPECT_EQ(m_over->m_iShownRank[0], 5);
  EXPECT_EQ(cues(), std::vector<u32>{ScoreOver::kCueRanks});
  // The counting loop ran while the shown total changed.
  EXPECT_GE(m_log.of("vrbAudio_request_keep_add_base").size(), 1u);
  EXPECT_EQ(m_over->m_pValues, nullptr);
}

TEST_F(Over, AStartPressSkipsTheWaitsAfterTheFirst320Frames) {
  start(1, {1}, false);
  script("at 50 tap action1\nat 350 tap action1\n");  // player 1's start button
  const int first = runWhile([](const ScoreOver& o) { return o.m_iScoreSub == 0; });
  EXPECT_EQ(first, 1 + 320) << "the press in the first wait changed nothing";
  // The press at panel frame 350 is read in exec 352, in the count's wait:
  // it ends the wait and the count in two frames, and the display's wait
  // after it is its own.
  runWhile([](const ScoreOver& o) { return o.m_iScoreSub != 30; });
  EXPECT_EQ(m_execs, 353);
  const int display = runWhile([](const ScoreOver& o) { return o.m_iScoreSub == 30; });
  EXPECT_EQ(display, 210);
}

TEST_F(Over, GradesScenesBandsAndBonuses) {
  struct Grade {
    int stage, achievement, branch;
  };
  for (const Grade& g : {Grade{1, 25, 2}, Grade{3, 25, 1}, Grade{1, 19, 1}, Grade{1, 40, 4}, Grade{7, 60, 2},
                         Grade{7, 89, 3}, Grade{7, 90, 4}, Grade{7, 100, 5}, Grade{1, 100, 4}}) {
    EXPECT_EQ(ScoreOver::gradeBranch(g.stage, g.achievement), g.branch) << g.stage << " " << g.achievement;
  }
  const int scenes[][2] = {{100, 100}, {90, 100}, {89, 99}, {80, 99}, {79, 90}, {70, 90}, {69, 92},
                           {65, 92},   {64, 89},  {60, 89}, {59, 91}, {55, 91}, {54, 94}, {50, 94},
                           {49, 93},   {40, 93},  {39, 95}, {20, 95}, {19, 97}, {0, 97}};
  for (const auto& s : scenes) EXPECT_EQ(ScoreOver::storyScene(s[0]), s[1]) << s[0];
  const int bands[][2] = {{0, 0}, {24, 0}, {25, 1}, {39, 1}, {40, 2}, {55, 3}, {70, 4}, {85, 5}, {94, 5},
                          {95, 6}, {100, 6}, {101, 0}};
  for (const auto& b : bands) EXPECT_EQ(ScoreOver::commentBand(b[0]), b[1]) << b[0];
  EXPECT_EQ(ScoreOver::seasonBonus(1), 15);
  EXPECT_EQ(ScoreOver::seasonBonus(2), 10);
  EXPECT_EQ(ScoreOver::seasonBonus(3), 20);
  EXPECT_EQ(ScoreOver::seasonBonus(4), 0);
  // Entries 42 to 48 share the top rating's text; the English entry 0.
  const SAishoComment* en = aishoCommentTable(2, 0);
  EXPECT_STREQ(en[0].headline, "Like cats and dogs.");
  for (int i = 43; i < kAishoComments; ++i) EXPECT_STREQ(en[i].headline, en[42].headline);
  EXPECT_STREQ(aishoCommentTable(3, 1)[5].remark, en[5].remark);
  EXPECT_STRNE(aishoCommentTable(1, 0)[0].headline, en[0].headline);
}

TEST_F(Over, AffinityStageRowsThenTheAverageCountsUp) {
  start(3, {1, 3}, true, 64);
  toAffinity();
  // Each row: its start frame, 45 frames of count-up with the settling one.
  const int rows = runWhile([](const ScoreOver& o) { return o.m_iAishoSub < 50; });
  EXPECT_EQ(rows, 2 * 46);
  EXPECT_EQ(m_over->m_iShown[0], 64);
  EXPECT_EQ(m_over->m_iShown[2], 64);
  EXPECT_EQ(m_over->m_iShown[1], 0) << "stage 2 was not played";
  step();  // sub-step 50 starts the loop
  const int count = runWhile([](const ScoreOver& o) { return o.m_iAishoSub == 51; });
  EXPECT_EQ(count, 153);
  EXPECT_EQ(m_over->m_iShown[ScoreOver::kRows], 64);
  EXPECT_EQ(m_over->m_iAverage, 64);
  ASSERT_NE(g_pFNScene, nullptr);
  runWhile([](const ScoreOver& o) { return o.m_iAishoSub != 61; });
  EXPECT_EQ(cues(), std::vector<u32>{ScoreOver::kCueResult});
  step();
  EXPECT_GE(m_over->m_iCommentIndex, 21);
  EXPECT_LE(m_over->m_iCommentIndex, 24);
}

TEST_F(Over, ASeasonalBonusLiftsTheTotalPastAHundred) {
  g_pBackup->setEEPROM_disp_deco(3);
  start(7, {1, 3, 7}, true, 95);
  toAffinity();
  runWhile([](const ScoreOver& o) { return o.m_iAishoSub != 61; });
  EXPECT_EQ(m_over->m_iBonus, 20);
  EXPECT_EQ(m_over->m_iShown[ScoreOver::kRows], 115);
  EXPECT_STREQ(m_over->m_aishoText[ScoreOver::kRows + 1], "+20");
  EXPECT_STREQ(m_over->m_aishoText[ScoreOver::kRows], "115");
  EXPECT_EQ(cues(), (std::vector<u32>{ScoreOver::kCueResult, ScoreOver::kCueHigh}));
  step();
  EXPECT_EQ(m_over->m_iCommentIndex, 48);
}

TEST_F(Over, TheLowestCommentSoundsAndIsWrittenOverTheScene) {
  g_VrbRegion = 2;
  start(1, {1}, true, 10);
  toAffinity();
  runWhile([](const ScoreOver& o) { return o.m_iAishoSub != 61; });
  EXPECT_EQ(cues(), std::vector<u32>{ScoreOver::kCueLow});
  // A seed whose first draw's low bits are 0: variant 0.
  u32 seed = 1;
  for (;; ++seed) {
    ov::_sRandom::initRandMT(seed);
    if ((ov::_sRandom::getRandMT_U32() & 3) == 0) break;
  }
  frame();
  ov::_sRandom::initRandMT(seed);
  m_over->exec(true, -1);
  EXPECT_EQ(m_over->m_iCommentIndex, 0);
  EXPECT_EQ(cues().back(), ScoreOver::kCueWorst);
  // The comment's four texts a frame.
  g_pVRBFont->exec();
  step();
  ASSERT_EQ(g_pVRBFont->getEntryNum(), 4);
  struct Want {
    s32 x, y, priority;
    u32 colour;
  };
  const Want want[] = {{3, -117, 248, 0xFF000000}, {0, -120, 250, 0xFFFF0000}, {3, 18, 248, 0xFF000000},
                       {0, 15, 250, 0xFFFFFFFF}};
  for (int i = 0; i < 4; ++i) {
    vrbFont::Entry& e = g_pVRBFont->getEntry(i);
    EXPECT_EQ(e.x, want[i].x);
    EXPECT_EQ(e.y, want[i].y);
    EXPECT_EQ(e.priority, want[i].priority);
    EXPECT_EQ(e.colorTable[0][0], want[i].colour);
    EXPECT_EQ(e.box.ulSlot, static_cast<u32>(ScoreOver::kAishoFontSlot));
    EXPECT_EQ(e.box.slAlign, 4);
  }
  EXPECT_FLOAT_EQ(g_pVRBFont->getEntry(2).scaleX, 0.5333333f);
  EXPECT_STREQ(g_pVRBFont->getEntry(0).text, "Like cats and dogs.");
  g_pVRBFont->exec();
  // 510 frames of the comment, then done.
  const int shown = runWhile([](const ScoreOver& o) {
    if (g_pVRBFont != nullptr) g_pVRBFont->exec();
    return o.m_iAishoSub == 63;
  });
  EXPECT_EQ(shown, 510);
  runWhile([](const ScoreOver& o) { return !o.isEnd(); });
  EXPECT_EQ(m_over->m_pValues, nullptr);
}

TEST_F(Over, OnePressOfTheSkipSwitchFinishesEveryRemainingRow) {
  start(5, {1, 2, 5}, true, 60);
  toAffinity();
  step();
  step();  // row 0 counting
  // Switch 0x80000000 of port 1 (the panel's "start1"), read a frame after
  // the panel's.
  script("at " + std::to_string(m_frame) + " tap start1\n");
  const int rows = runWhile([](const ScoreOver& o) { return o.m_iAishoSub < 50; });
  EXPECT_LT(rows, 10) << "three rows of 46 frames each without the press";
  for (int row : {0, 1, 3}) EXPECT_EQ(m_over->m_iShown[row], 60) << row;
}

TEST_F(Over, AnAverageOfZeroShowsAtOnce) {
  start(1, {1}, true, 0);
  toAffinity();
  runWhile([](const ScoreOver& o) { return o.m_iAishoSub < 50; });
  step();
  step();
  EXPECT_EQ(m_over->m_iAishoSub, 53) << "a count-up of no length";
  EXPECT_EQ(m_over->m_iShown[ScoreOver::kRows], 0);
}

}  // namespace
}  // namespace score_over_test
}  // namespace screens_test
