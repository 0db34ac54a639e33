// The stage result on the emulated cabinet: the scripted panel presses the
// players' start buttons (its "action" signals), the score manager holds the stage's scores and teamwork,
// and the request log shows the sounds. No layout data: the screen's steps,
// numbers, texts and sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/player/tests/PlayerRig.h"
#include "game/screens/ResultStage.h"
#include "game/screens/ScoreManager.h"
#include "platform/arcade/game/System.h"

namespace screens_test {
namespace result_stage_test {
namespace {

class Result : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    pGameLoop = &m_game;
    g_pScoreManager = &m_scores;
  }
  void TearDown() override {
    delete m_result;
    m_result = nullptr;
    g_pScoreManager = nullptr;
    pGameLoop = nullptr;
    g_VrbRegion = 0;
    PlayerRig::TearDown();
  }
  // The screen after `stage`, stage 1 played before it unless it is stage
  // 1; teamwork T of the stage; a pair or player 1 alone.
  void start(int stage, int teamwork, bool pair) {
    m_game.m_iStage = stage;
    if (stage != 1) m_scores.setPlayStage(1);
    m_scores.setPlayStage(stage);
    m_scores.m_iCompatibility[stage] = teamwork;
    joinPlaying(pair ? -1 : 0);
    g_GameParam.m_bTwoPlayerGame = pair ? 1 : 0;
    m_result = new ResultStage;
    m_result->init();
    m_log.all();
    vrbRequestLog_clear();
    m_execs = 0;
  }
  void step() {
    frame();
    m_result->exec();
    ++m_execs;
    m_steps.push_back(m_result->m_iStep);
  }
  int runToEnd() {
    while (!m_result->isEnd() && m_execs < 5000) step();
    return m_execs;
  }
  // Frames spent in a step.
  int framesIn(int s) const {
    int n = 0;
    for (int x : m_steps) n += x == s ? 1 : 0;
    return n;
  }
  std::vector<u32> cues() const {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : m_log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }

  usrGameLoop m_game;
  ScoreManager m_scores;
  ResultStage* m_result = nullptr;
  audiotest::RequestLogScope m_log;
  std::vector<int> m_steps;
  int m_execs = 0;
};

TEST_F(Result, OnePlayerWithoutASkipTakesItsFramesAndRoulettesTheRanks) {
  m_scores.m_iKillScore[1][0] = 12345;
  m_scores.m_iActionScore[1][0] = 20;
  start(1, 0, false);
  EXPECT_EQ(m_result->m_iPrevPlace, 100);
  EXPECT_EQ(m_result->m_iPrevGrand, 0);
  EXPECT_EQ(runToEnd(), 1 + 31 + 121 + 1 + 241 + 121 + 1 + 1);
  // The step each frame ends in: the frame that leaves a step counts to the
  // next one (and the one leaving step 3 to step 5).
  EXPECT_EQ(framesIn(1), 31);
  EXPECT_EQ(framesIn(2), 121);
  EXPECT_EQ(framesIn(3), 1);
  EXPECT_EQ(framesIn(5), 241);
  EXPECT_EQ(cues(), std::vector<u32>{ResultStage::kCueResult});
  EXPECT_EQ(m_log.of("vrbAudio_request_keep_add_base").size(), 1u) << "the counting loop";
  EXPECT_STREQ(m_result->m_text[ResultStage::KILL_1P], "1,234,500");
  EXPECT_STREQ(m_result->m_text[ResultStage::TOTAL_1P], "1,236,500");
  EXPECT_EQ(gResultStageSkipFlag, 1);
  EXPECT_EQ(m_result->commentBranch(0), 144);
  g_VrbRegion = 2;
  EXPECT_EQ(m_result->commentBranch(0), 146) << "English outside region 1";
}

TEST_F(Result, AStartPressCountsFromTheCountingOnAndSettlesOnThatFrame) {
  start(1, 0, false);
  // Step 1 is frames 2 to 32: a press there does nothing.
  script("at 10 tap action1\nat 80 tap action1\n");  // the players' start buttons
  while (m_execs < 60) step();
  EXPECT_EQ(m_result->m_iStep, 2) << "the press in step 1 was ignored";
  EXPECT_TRUE(cues().empty());
  while (m_result->m_iStep == 2 && m_execs < 100) step();
  EXPECT_EQ(m_execs, 80) << "the press is read a frame after the panel's";
  EXPECT_EQ(m_result->m_iStep, 5) << "settled on the frame of the press";
  EXPECT_EQ(framesIn(3), 0);
  EXPECT_EQ(cues(), std::vector<u32>{ResultStage::kCueResult});
  EXPECT_EQ(gResultStageSkipFlag, 1);
}

TEST_F(Result, APairSettlesOnTheTeamworkWithItsEffectAndSounds) {
  struct Row {
    int teamwork;
    std::vector<u32> cues;
  };
  const Row rows[] = {
      {19, {ResultStage::kCueLow}},
      {20, {ResultStage::kCueResult}},
      {90, {ResultStage::kCueHigh, ResultStage::kCueResult}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.teamwork);
    restart();
    m_steps.clear();
    delete m_result;
    m_result = nullptr;
    m_scores = ScoreManager();
    start(1, r.teamwork, true);
    runToEnd();
    EXPECT_EQ(cues(), r.cues);
    EXPECT_STREQ(m_result->m_text[ResultStage::TEAMWORK], std::to_string(r.teamwork).c_str());
    // Counting ran its 121 frames at least, until the gauge's swing met T.
    EXPECT_GE(framesIn(2), 121);
    const int k = m_result->m_iGaugePhase - 1;
    constexpr f32 kStep = 8.0f * 3.14159265358979f / 180.0f;
    const int g0 = static_cast<int>(std::sin(kStep * static_cast<f32>(k % 360)) * 50.0f + 50.0f);
    const int g1 = static_cast<int>(std::sin(kStep * static_cast<f32>((k + 1) % 360)) * 50.0f + 50.0f);
    EXPECT_GE(r.teamwork, std::min(g0, g1) - 1);
    EXPECT_LE(r.teamwork, std::max(g0, g1) + 1);
  }
}

TEST_F(Result, CommentBranchesByStageTeamworkAndRegion) {
  struct Row {
    int region, stage, teamwork;
    bool pair;
    int variant, branch;
  };
  const Row rows[] = {
      {2, 5, 85, true, 2, 140},  {1, 5, 85, true, 2, 68},  {1, 1, 0, true, 0, 0},   {1, 3, 95, true, 1, 52},
      {1, 1, 0, false, 0, 144},  {1, 2, 0, false, 0, 145}, {3, 1, 0, false, 0, 146}, {2, 5, 0, false, 0, 147},
      {1, 7, 0, false, 0, -1},
  };
  for (const Row& r : rows) {
    g_VrbRegion = static_cast<u8>(r.region);
    ResultStage screen;
    screen.m_iStage = r.stage;
    screen.m_iTeamwork = r.teamwork;
    screen.m_bTwoPlayer = r.pair ? 1 : 0;
    EXPECT_EQ(screen.commentBranch(r.variant), r.branch) << r.region << " " << r.stage << " " << r.teamwork;
  }
  for (auto [place, branch] : {std::pair{11, 3}, {21, 0}, {12, 3}, {22, 1}, {1, 0}, {3, 2}, {13, 3}, {100, 3}}) {
    EXPECT_EQ(ResultStage::ordinalBranch(place), branch) << place;
  }
}

TEST_F(Result, TheTextValuesFollowTheirOrderAndLaterStagesReadThePreviousOne) {
  m_scores.m_iKillScore[1][0] = 100;
  m_scores.m_iKillScore[3][0] = 7;
  m_scores.m_iActionScore[3][1] = 3;
  m_scores.m_iCompatibility[1] = 40;
  start(3, 60, true);
  EXPECT_EQ(m_result->m_iPrevStage, 1);
  EXPECT_EQ(m_result->m_iPrevGrand, 100);
  EXPECT_EQ(m_result->m_iPrevTeamwork, 40);
  EXPECT_EQ(m_result->m_iGrand, 110);
  EXPECT_EQ(m_scores.m_iTotal[0], 107) << "the totals follow the stages played";
  step();  // init2d: the previous stage's figures
  EXPECT_STREQ(m_result->m_text[ResultStage::GRAND], "10,000");
  ASSERT_NE(m_result->m_pValues, nullptr);
  for (int i = 0; i < ResultStage::kValues; ++i) {
    EXPECT_EQ(m_result->m_pValues[i].pString, m_result->m_text[ResultStage::kValueNumber[i]]) << i;
  }
  runToEnd();
  EXPECT_STREQ(m_result->m_text[ResultStage::KILL_1P], "700");
  EXPECT_STREQ(m_result->m_text[ResultStage::ACTION_2P], "300");
  EXPECT_STREQ(m_result->m_text[ResultStage::GRAND], "11,000");
  EXPECT_EQ(m_result->m_pValues, nullptr) << "freed when the fade-out starts";
}

TEST_F(Result, InitReservesFourHandlesAndFinishTwiceFreesNothingTwice) {
  m_game.m_iStage = 1;
  ResultStage screen;
  screen.init();
  EXPECT_EQ(m_log.of("vrbAudio_request_keep_add_base").size(), 4u);
  for (const vrbRequestLogEntry& e : m_log.of("vrbAudio_request_keep_add_base")) EXPECT_EQ(e.id, ResultStage::kCueHigh);
  screen.exec();  // the layouts made (none to be had), the values created
  ASSERT_NE(screen.m_pValues, nullptr);
  screen.finish();
  EXPECT_EQ(screen.m_pValues, nullptr);
  screen.finish();
}

}  // namespace
}  // namespace result_stage_test
}  // namespace screens_test
