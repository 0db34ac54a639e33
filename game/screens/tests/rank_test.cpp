// The ranking screen without its layout: the row texts, the rows queued on
// the text queue over the default tables, the attract roll against an
// independent computation of its formula, the roll to a new entry, and the
// states that end the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/System.h"
#include "game/screens/Rank.h"
#include "game/shell/GameFont.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/System.h"

namespace rank_test {

namespace {

class Rank : public testing::Test {
 protected:
  void SetUp() override {
    g_iScreenMode = 0;
    g_pBackup = &m_backup;
    m_backup.InitRank();
    g_pVRBFont = &m_font;
  }
  void TearDown() override {
    g_iScreenMode = 0;
    g_pBackup = nullptr;
    g_pVRBFont = nullptr;
  }
  // The texts queued this frame, then the queue emptied as a frame ends.
  std::vector<vrbFont::Entry> takeRows() {
    std::vector<vrbFont::Entry> rows;
    for (int i = 0; i < m_font.getEntryNum(); ++i) rows.push_back(m_font.getEntry(i));
    m_font.exec();
    return rows;
  }

  acpBackup m_backup;
  vrbFont m_font;
};

std::string rankString(int place) {
  char out[acpRank::kFieldText];
  acpRank::make_rank_string(out, sizeof out, place);
  return out;
}

std::string scoreString(int score) {
  char out[acpRank::kFieldText];
  acpRank::make_score_string(out, sizeof out, score);
  return out;
}

TEST_F(Rank, ThePlaceField) {
  struct Row {
    int place;
    const char* wide;
    const char* narrow;  // the 4:3 screen modes
  };
  const Row rows[] = {
      {1, "o1f", "o1 "},  {2, "o2g", "o2 "},  {3, "o3h", "o3 "},  {4, "o4i", "o4 "},  {11, "11i", "11 "},
      {12, "12i", "12 "}, {13, "13i", "13 "}, {21, "21f", "21 "}, {22, "22g", "22 "}, {23, "23h", "23 "},
      {91, "91f", "91 "}, {99, "99i", "99 "}, {0, "", ""},        {100, "", ""},      {-3, "", ""},
  };
  for (const Row& r : rows) {
    g_iScreenMode = 0;
    EXPECT_EQ(rankString(r.place), r.wide) << r.place;
    g_iScreenMode = 1;
    EXPECT_EQ(rankString(r.place), r.narrow) << r.place;
  }
}

TEST_F(Rank, TheScoreField) {
  struct Row {
    int score;
    const char* text;
  };
  const Row rows[] = {
      {12345600, "12,345,600"}, {500, "oo<ooo<500"},        {0, "oo<ooo<oo0"},      {5, "oo<ooo<oo5"},
      {1000, "oo<oo1,000"},     {999999, "oo<999,999"},     {1000000, "o1,000,000"}, {99999999, "99,999,999"},
      {-1, "oo<ooo<oo0"},       {100000000, "99,999,999"},  {2147483647, "99,999,999"},
  };
  for (const Row& r : rows) EXPECT_EQ(scoreString(r.score), r.text) << r.score;
}

TEST_F(Rank, TheRowTexts) {
  struct Row {
    const char* name;
    bool pair;
    int screenMode;
    int place, stage, grade1;
    const char* name1;
    int grade2;
    const char* name2;
    int sideOrTeamwork, score;
    const char* text;
  };
  const Row rows[] = {
      {"one player, side 0", false, 0, 1, 2, 2, "AB", 0, "", 0, 500, "$c3o1f$c0w<b$c1ABo$c0<oo<ooo<500"},
      {"one player, side 1", false, 0, 12, 7, 0, "XYZ", 0, "", 1, 0, "$c312i$c0z<s$c2XYZ$c0<oo<ooo<oo0"},
      {"a pair", true, 0, 5, 3, 0, "AB", 1, "CD", 50, 12345600, "$c3o5i$c0x<s$c1oAB$c0l$c2CDo$c0a<12,345,600"},
      {"lower case", false, 0, 1, 2, 0, "ab", 0, "", 0, 0, "$c3o1f$c0w<s$c1...$c0<oo<ooo<oo0"},
      {"four letters", true, 0, 1, 2, 0, "ABCD", 0, "A-B", 0, 0, "$c3o1f$c0w<s$c1...$c0j$c2...$c0s<oo<ooo<oo0"},
      {"no name", false, 0, 1, 1, 0, "", 0, "", 0, 0, "$c3o1f$c0v<s$c1ooo$c0<oo<ooo<oo0"},
      {"the signs", true, 0, 1, 5, 0, ".!", 0, "?*9", 0, 0, "$c3o1f$c0y<s$c1o.!$c0j$c2?*9$c0s<oo<ooo<oo0"},
      {"stage 0", false, 0, 1, 0, 0, "A", 0, "", 0, 0, "$c3o1f$c0v<s$c1Aoo$c0<oo<ooo<oo0"},
      {"stage 8", false, 0, 1, 8, 0, "A", 0, "", 0, 0, "$c3o1f$c0v<s$c1Aoo$c0<oo<ooo<oo0"},
      {"grade 6", false, 0, 1, 1, 6, "A", 0, "", 0, 0, "$c3o1f$c0v<e$c1Aoo$c0<oo<ooo<oo0"},
      {"grade -1", true, 0, 1, 1, -1, "A", 9, "B", 0, 0, "$c3o1f$c0v<e$c1ooA$c0j$c2Boo$c0e<oo<ooo<oo0"},
      {"4:3, one player", false, 1, 1, 2, 2, "AB", 0, "", 0, 500, "$c3o1 $c0<b$c1ABo$c0<oo<ooo<500"},
      {"4:3, a pair", true, 2, 21, 5, 1, "A", 2, "B", 90, 500, "$c321 $c0<a$c1ooA$c0n$c2Boo$c0b<oo<ooo<500"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_iScreenMode = r.screenMode;
    char out[vrbFont::kTextSize];
    if (r.pair) {
      acpRank::make_ranking_string_2P(out, sizeof out, r.place, r.stage, r.grade1, r.name1, r.grade2, r.name2,
                                      r.sideOrTeamwork, r.score);
    } else {
      acpRank::make_ranking_string_1P(out, sizeof out, r.place, r.stage, r.grade1, r.name1, r.score,
                                      r.sideOrTeamwork);
    }
    EXPECT_STREQ(out, r.text);
  }
}

TEST_F(Rank, TheTeamworkHeartsByBand) {
  struct Row {
    int teamwork;
    char heart;
  };
  for (const Row& r : {Row{-1, 'j'}, Row{0, 'j'}, Row{24, 'j'}, Row{25, 'k'}, Row{49, 'k'}, Row{50, 'l'},
                       Row{74, 'l'}, Row{75, 'm'}, Row{89, 'm'}, Row{90, 'n'}, Row{100, 'n'}, Row{127, 'n'}}) {
    char out[vrbFont::kTextSize];
    acpRank::make_ranking_string_2P(out, sizeof out, 1, 1, 0, "A", 0, "B", r.teamwork, 0);
    const std::string text = out;
    EXPECT_EQ(text.substr(text.find("$c2") - 1, 1), std::string(1, r.heart)) << r.teamwork;
  }
}

TEST_F(Rank, ARowIsCutAtItsBufferAndStaysTerminated) {
  char out[12];
  std::memset(out, 'Z', sizeof out);
  acpRank::make_ranking_string_2P(out, sizeof out, 1, 1, 0, "A", 0, "B", 0, 0);
  EXPECT_STREQ(out, "$c3o1f$c0v<");
  char field[4];
  acpRank::make_score_string(field, sizeof field, 12345600);
  EXPECT_STREQ(field, "12,");
  acpRank::make_rank_string(field, 1, 5);
  EXPECT_STREQ(field, "");
}

// The rows of the default 1P table: place i scores 10000 - 70 i (stored),
// stage 2 and 3 alternating, grade i / 19, side i % 2.
TEST_F(Rank, TheRowsAtTheTopOfTheTable) {
  acpRank rank;
  rank.ranking_disp(-1, 0);
  const std::vector<vrbFont::Entry> rows = takeRows();
  ASSERT_EQ(rows.size(), 11u) << "places 1 to 11";
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const vrbFont::Entry& e = rows[k];
    EXPECT_EQ(e.box.ulSlot, 1u);
    EXPECT_EQ(e.priority, 120);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.scaleX, 1.0f);
    EXPECT_EQ(e.colorTable[0][0], 0xFFFFFFFFu);
    EXPECT_EQ(e.colorTable[1][0], 0xFF0FC8FFu);
    EXPECT_EQ(e.colorTable[1][1], 0xFF0FC8FFu);
    EXPECT_EQ(e.colorTable[1][2], 0xFFFFFFFFu);
    EXPECT_EQ(e.colorTable[2][0], 0xFFFF3CDCu);
    EXPECT_EQ(e.colorTable[2][3], 0xFFFFFFFFu);
    EXPECT_EQ(e.colorTable[3][0], 0xFFF0DC00u);
    EXPECT_EQ(e.colorTable[3][3], 0xFFF0DC00u);
    const std::string place = rankString(static_cast<int>(k) + 1);
    EXPECT_EQ(std::string(e.text).substr(0, 3 + place.size()), "$c3" + place);
    if (k < 10) {
      EXPECT_EQ(e.box.slAlign, 1);
      EXPECT_EQ(e.y, 95 + 60 * static_cast<int>(k));
      EXPECT_EQ(e.scaleY, 1.0f);
    } else {
      EXPECT_EQ(e.box.slAlign, 7);
      EXPECT_EQ(e.y, 695 - 768) << "its bottom edge at 695";
      EXPECT_EQ(e.scaleY, 0.0f);
    }
  }
  const std::string first = rows[0].text;
  EXPECT_EQ(first.substr(0, 15), "$c3o1f$c0w<s$c1") << "stage 2, grade S, side 0";
  EXPECT_EQ(first.substr(first.size() - 14), "$c0<o1,000,000");
  const std::string second = rows[1].text;
  EXPECT_NE(second.find("$c0x<s$c2"), std::string::npos) << "stage 3, side 1: colour 2";
  EXPECT_EQ(second.substr(second.size() - 10), "oo<993,000") << second;
}

TEST_F(Rank, TheRowsAtTheAttractStartAndBetweenRows) {
  acpRank rank;
  rank.ranking_disp(-1, 5340);
  std::vector<vrbFont::Entry> rows = takeRows();
  ASSERT_EQ(rows.size(), 10u) << "places 90 to 99; index 99 skipped";
  EXPECT_EQ(std::string(rows[0].text).substr(0, 6), "$c390i");
  EXPECT_EQ(std::string(rows[9].text).substr(0, 6), "$c399i");
  EXPECT_EQ(rows[9].y, 95 + 540);

  // Half a row rolled: the edge rows squashed to their visible half.
  rank.ranking_disp(-1, 30);
  rows = takeRows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].y, 95);
  EXPECT_EQ(rows[0].scaleY, 0.5f);
  EXPECT_EQ(rows[1].y, 95 + 30);
  EXPECT_EQ(rows[9].y, 95 + 30 + 480);
  EXPECT_EQ(rows[10].box.slAlign, 7);
  EXPECT_EQ(rows[10].y, 695 - 768);
  EXPECT_EQ(rows[10].scaleY, 0.5f);

  // The 4:3 screen modes: the rows at 0.93, no stage icon.
  g_iScreenMode = 1;
  rank.ranking_disp(-1, 0);
  rows = takeRows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_FLOAT_EQ(rows[0].scaleX, 0.93f);
  EXPECT_FLOAT_EQ(rows[3].scaleY, 0.93f);
  EXPECT_EQ(std::string(rows[0].text).substr(0, 12), "$c3o1 $c0<s$");
}

TEST_F(Rank, StoredValuesOutOfRangeStillDraw) {
  VrbRankEntry* two = m_backup.getRankDataAddr(true);
  VrbRankEntry& r = two[0];
  std::memcpy(r.name, "ABCD", 4);  // no terminator
  std::memcpy(r.name2, "Q\0\0\0", 4);
  r.stage = 0xFF;
  r.grade1 = 200;
  r.grade2 = 3;
  r.sideOrTeamwork = 0xFF;  // -1
  r.score = 123456;
  two[1].score = 2000000000;
  two[2].score = -7;
  acpRank rank;
  rank.setRanking2PMode();
  rank.exec();  // state 0: the 2P table
  rank.ranking_disp(-1, 0);
  const std::vector<vrbFont::Entry> rows = takeRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_STREQ(rows[0].text, "$c3o1f$c0v<e$c1...$c0j$c2Qoo$c0c<12,345,600");
  EXPECT_EQ(std::string(rows[1].text).substr(std::strlen(rows[1].text) - 10), "99,999,999");
  EXPECT_EQ(std::string(rows[2].text).substr(std::strlen(rows[2].text) - 10), "oo<ooo<oo0");
}

// The attract roll's scroll offsets, computed in double precision from the
// formula: 4 pixels a frame over the last 21 rows, above them 4 + 45 x
// sin(180 degrees x (offset - 1260) / 4080) truncated, at least 4.
std::vector<int> attractOffsets() {
  std::vector<int> offsets{5340};
  int scroll = 5340;
  while (scroll > 0) {
    int step = 4;
    if (scroll / 60 > 20) {
      step = 4 + static_cast<int>(45.0 * std::sin(M_PI * (scroll - 1260) / 4080.0));
      step = std::max(step, 4);
    }
    scroll = std::max(scroll - step, 0);
    offsets.push_back(scroll);
  }
  return offsets;
}

TEST_F(Rank, TheAttractRollFromPlace90ToTheTop) {
  const std::vector<int> expected = attractOffsets();
  acpRank rank;
  rank.setRanking1PMode();
  std::vector<int> offsets;
  int frames = 0;
  rank.exec();  // state 0
  ++frames;
  while (!rank.isDone() && frames < 2000) {
    rank.exec();
    ++frames;
    if (rank.m_iState == 5 || (rank.m_iState == 6 && offsets.back() != 0)) offsets.push_back(rank.m_iScroll);
    if (rank.m_iState == 5) {
      EXPECT_EQ(m_font.getEntryNum(), rank.m_iScroll % 60 == 0 && rank.m_iScroll >= 5340 ? 10 : 11);
    }
    m_font.exec();
  }
  ASSERT_TRUE(rank.isDone());
  // The roll's frames, then 60 frames at the top.
  std::vector<int> rolled(offsets.begin(), offsets.begin() + static_cast<long>(expected.size()));
  EXPECT_EQ(rolled, expected);
  const int rollFrames = static_cast<int>(expected.size()) - 1;
  EXPECT_GE(rollFrames, 480);
  EXPECT_LE(rollFrames, 520);
  int most = 0, least = 1000;
  for (size_t i = 1; i < expected.size(); ++i) {
    const int step = expected[i - 1] - expected[i];
    if (expected[i] > 0) least = std::min(least, step);
    most = std::max(most, step);
    if (expected[i - 1] < 21 * 60 && expected[i] > 0) {
      EXPECT_EQ(step, 4) << expected[i - 1];
    }
  }
  EXPECT_EQ(most, 48) << "49 is never reached from 5340";
  EXPECT_EQ(least, 4);
  EXPECT_EQ(std::count(offsets.begin(), offsets.end(), 0), 61) << "a second at the top";
  // State 0, the roll's start, its steps, 60 frames waiting, the end, state
  // 6 and state 7.
  EXPECT_EQ(frames, 1 + 1 + rollFrames + 60 + 1 + 1 + 1);
  EXPECT_EQ(rank.m_bRankingLoaded, 0);
  EXPECT_EQ(rank.m_iMainSlot, -1);
  EXPECT_EQ(rank.m_iHighlightSlot, -1);
}

// The roll after a name entry, for a new place p: the phases it passes, the
// row it stops with, the sounds, the frames of highlight and the roll on.
TEST_F(Rank, TheRollToANewEntry) {
  struct Row {
    int place;
    bool rollsDown;    // phase 10: the entry is not among the last rows shown
    int stopTop;       // the top row while highlighted
    bool rollsOn;      // phase 30: on to the top
  };
  const Row rows[] = {
      {0, true, 0, false}, {4, true, 0, false}, {10, true, 5, true},
      {88, true, 83, true}, {89, false, 89, true}, {98, false, 89, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.place);
    audiotest::RequestLogScope log;
    acpRank rank;
    rank.NameEntryStart(false, r.place);
    // The name entry first, ended at once: the roll's sounds count from its
    // end.
    for (int i = 0; i < 300 && rank.m_iState < 4; ++i) {
      rank.m_bForceEnd = 1;
      rank.exec();
    }
    ASSERT_EQ(rank.m_iState, 4);
    vrbRequestLog_clear();
    std::vector<int> phases;
    int highlighted = 0, frames = 0;
    int topWhileHighlighted = -1;
    while (!rank.isDone() && frames < 5000) {
      const int before = rank.m_iPhase;
      rank.exec();
      ++ov::_sSystem::ulCount;
      ++frames;
      if (phases.empty() || phases.back() != rank.m_iPhase) phases.push_back(rank.m_iPhase);
      // The highlight shows from phase 20's frame until phase 21 ends.
      if (before == 20 || before == 21) {
        ++highlighted;
        topWhileHighlighted = rank.m_iScroll / 60;
        // The entry stands among the ten rows.
        EXPECT_GE(r.place, topWhileHighlighted);
        EXPECT_LE(r.place, topWhileHighlighted + 9);
      }
      m_font.exec();
    }
    ASSERT_TRUE(rank.isDone());
    // Phases 10 and 30 start 11 and 31 in their own frame; phase 0 passes
    // in the roll's first frame.
    std::vector<int> path = {1};
    if (r.rollsDown) path.insert(path.end(), {10, 11});
    path.insert(path.end(), {20, 21});
    if (r.rollsOn) path.insert(path.end(), {30, 31});
    path.insert(path.end(), {40, 41});
    EXPECT_EQ(phases, path);
    EXPECT_EQ(topWhileHighlighted, r.stopTop);
    EXPECT_EQ(highlighted, 300);
    const std::vector<vrbRequestLogEntry> kept = log.of("vrbAudio_request_keep_add_base");
    const std::vector<vrbRequestLogEntry> stops = log.of("vrbAudio_request_add_base");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, acpRank::kStopSound);
    if (r.rollsDown) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0].id, acpRank::kRollSound);
      EXPECT_LT(kept[0].frame, stops[0].frame);
    } else {
      EXPECT_TRUE(kept.empty());
    }
  }
}

TEST_F(Rank, WithoutItsLayoutTheSlotsStayNegativeAndTheRowsAreDrawn) {
  acpRank rank;
  rank.setRanking2PMode();
  rank.exec();
  rank.exec();  // state 4 and 5
  EXPECT_EQ(rank.m_bTwoPlayer, 1);
  EXPECT_LT(rank.m_iMainSlot, 0);
  EXPECT_LT(rank.m_iHighlightSlot, 0);
  EXPECT_EQ(rank.m_bRankingLoaded, 1);
  EXPECT_EQ(m_font.getEntryNum(), 10) << "places 90 to 99 of the 2P table";
}

TEST_F(Rank, TheRankingFontIsTextSlot1UntilTheObjectGoes) {
  acpRank* rank = new acpRank;
  // No bank here: bound by hand as the constructor binds a loaded font.
  m_font.getFontManager().setDatabase(1, &rank->m_font, nullptr);
  ASSERT_EQ(m_font.getFontManager().getSlot(1)->bActive, 1);
  rank->setRanking1PMode();
  while (!rank->isDone()) {
    rank->exec();
    m_font.exec();
  }
  rank->finish();
  delete rank;
  // A font bound to slot 1 again after the object is gone would be a
  // dangling database: the slot is inactive.
  EXPECT_EQ(m_font.getFontManager().getSlot(1)->bActive, 0);
}

}  // namespace

}  // namespace rank_test
