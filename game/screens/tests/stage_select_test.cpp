// Route selection on the emulated cabinet: the scripted panel aims and
// pulls the triggers, the players read their guns as in play, and the
// sound front end's request log shows the sequences. No layout data: the
// choice works by cursor, trigger and time-out alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/player/tests/PlayerRig.h"
#include "game/screens/StageSelect.h"

namespace screens_test {
namespace stage_select_test {
namespace {

// A request seen at a count of the screen (its exec number - 1).
struct Heard {
  u32 id;  // 0 for a file
  std::string file;
  int count;
  bool operator==(const Heard&) const = default;
};

class Route : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    pGameLoop = &m_game;
    g_bOnStage[0] = g_bOnStage[1] = g_bOnStage[2] = false;
  }
  void TearDown() override {
    pGameLoop = nullptr;
    PlayerRig::TearDown();
  }
  // The screen at a stage after another, players (0, 1, -1 both) joined.
  void start(int stage, int previous, int players) {
    m_game.m_iStage = stage;
    m_game.m_iPrevStage = previous;
    joinPlaying(players);
    m_select.init();
    m_execs = 0;
  }
  // One frame: the players, then the screen; the requests of its exec
  // noted with the count they came at.
  void step() {
    frame();
    execScreen();
  }
  void execScreen() {
    const size_t before = m_log.all().size();
    const int count = m_select.m_iCount;
    m_select.exec();
    ++m_execs;
    for (size_t i = before; i < m_log.all().size(); ++i) {
      const vrbRequestLogEntry& e = m_log.all()[i];
      m_heard.push_back({e.id, e.file, count});
    }
  }
  // Frames until the screen is done (at most `limit`).
  int runToEnd(int limit = 2000) {
    while (!m_select.isEnd() && m_execs < limit) step();
    return m_execs;
  }
  std::vector<Heard> heardOf(u32 id) const {
    std::vector<Heard> out;
    for (const Heard& h : m_heard) {
      if (h.id == id && h.file.empty()) out.push_back(h);
    }
    return out;
  }
  std::vector<int> countsOf(u32 id) const {
    std::vector<int> out;
    for (const Heard& h : heardOf(id)) out.push_back(h.count);
    return out;
  }
  int countOfFile(const std::string& file) const {
    for (const Heard& h : m_heard) {
      if (h.file == file) return h.count;
    }
    return -1;
  }
  // Opens the choice: the frames up to and including the one that shows
  // the icons; the next exec is the choice's first frame.
  void openChoice() {
    while (m_select.m_iStep != StageSelect::kChoiceStep && m_execs < 1000) step();
  }

  usrGameLoop m_game;
  StageSelect m_select;
  audiotest::RequestLogScope m_log;
  std::vector<Heard> m_heard;
  int m_execs = 0;
};

// "aim P X Y" for a gun at window pixels.
std::string aim(int player, f32 x, f32 y) {
  return "aim " + std::to_string(player) + " " + std::to_string(x / playertest::PlayerRig::kWidth) + " " +
         std::to_string(y / playertest::PlayerRig::kHeight);
}

TEST_F(Route, AtAGamesStartThePlainSequencePlaysAndEndsOnFrame216) {
  start(1, 1, 0);
  EXPECT_FALSE(m_select.m_bSelectMode);
  EXPECT_EQ(runToEnd(), 216);
  EXPECT_EQ(countsOf(StageSelect::kCueStart), std::vector<int>{0});
  EXPECT_EQ(countsOf(StageSelect::kCueRelease), std::vector<int>{94});
  EXPECT_EQ(countOfFile(StageSelect::kCrashSound), 129);
  EXPECT_EQ(countsOf(StageSelect::kCue148), std::vector<int>{148});
  EXPECT_EQ(countsOf(StageSelect::kCueLast), std::vector<int>{214}) << "the 215th frame";
  EXPECT_TRUE(countsOf(StageSelect::kCueHeld).empty());
  EXPECT_EQ(m_select.m_iChosen, 1);
  EXPECT_EQ(m_game.m_iStage, 1);
}

TEST_F(Route, BeforeStage7TheHeldCueRunsFrom23To64) {
  start(7, 3, 0);
  EXPECT_EQ(runToEnd(), 216);
  EXPECT_EQ(countsOf(StageSelect::kCueHeld), std::vector<int>{23});
  EXPECT_EQ(countsOf(StageSelect::kCueRelease), std::vector<int>{64});
  EXPECT_EQ(countsOf(StageSelect::kCueStage7), std::vector<int>{84});
  EXPECT_EQ(countOfFile(StageSelect::kCrashSound), 129);
  EXPECT_EQ(countsOf(StageSelect::kCueLast), std::vector<int>{214});
}

TEST_F(Route, TheChoiceOpensWithItsCuesAndTheTimerCountsDownFromFive) {
  start(2, 1, 0);
  ASSERT_TRUE(m_select.m_bSelectMode);
  openChoice();
  EXPECT_EQ(countsOf(StageSelect::kCueStart), std::vector<int>{0});
  EXPECT_EQ(countsOf(StageSelect::kCueHeld), std::vector<int>{60});
  EXPECT_EQ(countsOf(StageSelect::kCueRelease), std::vector<int>{79});
  EXPECT_EQ(countsOf(StageSelect::kCueLast), (std::vector<int>{189, 195, 201}));
  EXPECT_EQ(m_execs, 203) << "the icons at 202";
  // Player 1 looks away from the icons; the timer runs out.
  std::string digits;
  for (int frame = 1; frame <= 360; ++frame) {
    step();
    if (frame % 60 == 1 || frame % 60 == 0) digits += m_select.m_digit;
    ASSERT_EQ(m_game.m_iStage, 2) << frame;
  }
  EXPECT_EQ(digits, "554433221100");
  step();
  EXPECT_NE(m_game.m_iStage, 2) << "decided on the frame after";
  const int route = m_game.m_iStage;
  EXPECT_TRUE(route == 2 || route == 3 || route == 5) << route;
  EXPECT_EQ(m_game.m_iStageKey, route * usrGameLoop::kStageKeyUnit);
  EXPECT_EQ(heardOf(StageSelect::kCueCommit1).size(), 1u);
  EXPECT_EQ(heardOf(StageSelect::kCueCommit2).size(), 1u);
  // The sequence after the choice, counted from the commit.
  const int before = static_cast<int>(heardOf(StageSelect::kCueLast).size());
  m_heard.clear();
  runToEnd();
  EXPECT_EQ(countsOf(StageSelect::kCueHeld), std::vector<int>{23});
  EXPECT_EQ(countsOf(StageSelect::kCueRelease), std::vector<int>{64});
  EXPECT_EQ(countsOf(StageSelect::kCueStage7), std::vector<int>{84});
  EXPECT_EQ(countOfFile(StageSelect::kCrashSound), 129);
  EXPECT_EQ(countsOf(StageSelect::kCue148), std::vector<int>{148});
  EXPECT_EQ(countsOf(StageSelect::kCueLast), std::vector<int>{214});
  EXPECT_EQ(before, 3);
  EXPECT_TRUE(m_select.isEnd());
}

// Gun positions at the icons' edges: x is (gun x - 512) x 1.328125
// truncated, y the gun's y truncated, every bound exclusive.
TEST_F(Route, TheCursorIsTheIconUnderTheGun) {
  struct Row {
    f32 x, y;
    int route;
  };
  const Row rows[] = {
      {686.0f, 400, 2},    {685.9f, 400, -1},  {888.4f, 400, 2},   {888.5f, 400, -1}, {800, 220.9f, -1},
      {800, 221, 2},       {800, 589.9f, 2},   {800, 590, -1},     {911.1f, 400, -1}, {912.0f, 400, 3},
      {1129.3f, 400, 3},   {1129.5f, 400, -1}, {1152.0f, 400, -1}, {1153.0f, 400, 5}, {1350.0f, 400, 5},
      {900.0f, 400, -1},   {0, 0, -1},
  };
  start(2, 1, 0);
  for (const Row& r : rows) {
    g_pPlayer1->screenX = r.x;
    g_pPlayer1->screenY = r.y;
    EXPECT_EQ(m_select.onCursor(0), r.route) << r.x << ", " << r.y;
  }
  g_pPlayer2->screenX = 800;
  g_pPlayer2->screenY = 400;
  EXPECT_EQ(m_select.onCursor(1), -1) << "player 2 is not in the game";
}

TEST_F(Route, ATriggerOnAnIconCommitsItAtOnceOneOutsideDoesNothing) {
  start(2, 1, 0);
  openChoice();
  // Frames count from the choice's first: the panel acts a frame ahead of
  // the players reading it.
  script("at " + std::to_string(m_frame) + " " + aim(1, 100, 400) + "\nat " + std::to_string(m_frame + 2) +
         " tap trigger1\nat " + std::to_string(m_frame + 5) + " " + aim(1, 1000, 400) + "\nat " +
         std::to_string(m_frame + 8) + " tap trigger1\n");
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(m_game.m_iStage, 2) << "a pull outside the icons";
  EXPECT_TRUE(heardOf(StageSelect::kCueHover).empty());
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(heardOf(StageSelect::kCueHover).size(), 1u) << "the gun entered icon 3";
  EXPECT_EQ(m_select.m_iCursor[0], 3);
  step();
  step();
  EXPECT_EQ(m_game.m_iStage, 3);
  EXPECT_EQ(m_select.m_iChosen, 3);
  EXPECT_EQ(heardOf(StageSelect::kCueCommit1).size(), 1u);
  EXPECT_EQ(heardOf(StageSelect::kCueHover).size(), 1u) << "only on entering";
}

TEST_F(Route, AtTheTimeOutTheCursorsDecide) {
  struct Row {
    const char* name;
    int players;    // 0, 1 or -1 both
    f32 x1, x2;     // the guns' x at y 400 (0: off the icons)
    int expected;   // -1: by the seeded random byte
  };
  const Row rows[] = {
      {"player 1 alone", 0, 1000, 0, 3},
      {"player 2 alone", 1, 0, 1250, 5},
      {"two equal cursors", -1, 800, 800, 2},
      {"two different cursors", -1, 800, 1250, -1},
      {"none", -1, 100, 100, -1},
      {"player 1 alone off the icons", 0, 100, 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    m_heard.clear();
    start(2, 1, r.players);
    openChoice();
    std::string s = "at " + std::to_string(m_frame) + " " + aim(1, r.x1 == 0 ? 10 : r.x1, 400) + "\n";
    s += "at " + std::to_string(m_frame) + " " + aim(2, r.x2 == 0 ? 10 : r.x2, 400) + "\n";
    script(s);
    for (int i = 0; i < 360; ++i) step();
    ASSERT_EQ(m_game.m_iStage, 2);
    frame();
    constexpr u32 kSeed = 1234u;
    ov::_sRandom::initRandMT(kSeed);
    const u32 draw = ov::_sRandom::getRandMT_U32();
    ov::_sRandom::initRandMT(kSeed);
    execScreen();
    int expected = r.expected;
    if (expected < 0) {
      const bool two = r.x1 != 100;  // different cursors: odd takes player 1's
      expected = two ? ((draw & 1) != 0 ? 2 : 5) : StageSelect::kIcons[(draw & 0xFF) % 3].route;
    }
    EXPECT_EQ(m_game.m_iStage, expected);
  }
}

}  // namespace
}  // namespace stage_select_test
}  // namespace screens_test
