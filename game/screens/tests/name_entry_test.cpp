// The name entry of the ranking object: the name rules with a test list of
// neutral rejected words, the timer and its ticks, the aim through the
// camera's projection of the wall, the letters' states, the closing
// sequence, the floors and the store into the backup's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/System.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/NameEntry.h"
#include "game/screens/Rank.h"
#include "game/screens/tests/ScoreFixture.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"

namespace name_entry_test {

namespace {

namespace ne = nameentry;
using ov::_sSerial::_sVector3d;

// Neutral words of the rejected list's form.
const std::vector<std::string> kWords = {"OX", "CAT", "TDOG", "HEN4"};

int count(const audiotest::RequestLogScope& log, u32 id) {
  int n = 0;
  for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) n += e.id == id ? 1 : 0;
  return n;
}

TEST(NameRules, EnteringDeletingEndingAndTheRejectedWords) {
  ne::setDisabledWords(kWords);
  struct Row {
    const char* name;
    std::vector<int> letters;  // taken by the player in turn; kLetterEnd checks the name
    int player;
    const char* expect;
  };
  const int end = ne::kLetterEnd, del = ne::kLetterDelete;
  const Row rows[] = {
      {"a fourth character shifts the name", {0, 1, 2, 3, end}, 0, "BCD"},
      {"delete with nothing keeps 0", {del, del, 25, end}, 0, "Z"},
      {"delete removes the last", {0, 1, del, 2, end}, 1, "AC"},
      {"an empty name is player 1's default", {end}, 0, "RIK"},
      {"an empty name is player 2's default", {del, end}, 1, "MRL"},
      {"a rejected 2-letter word inside", {23, 14, 23, end}, 0, "RIK"},  // XOX
      {"a rejected 3-letter word", {2, 0, 19, end}, 1, "MRL"},           // CAT
      {"a 4-letter word cannot match one name", {19, 3, 14, end}, 0, "TDO"},
      {"digits and signs enter", {26, 29, 39, end}, 0, ".*9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    char name[4] = {};
    s32 n = 0;
    for (int l : r.letters) {
      if (l == end) {
        ne::checkName(name, &n, r.player);
      } else {
        ne::takeLetter(name, &n, l);
      }
      EXPECT_GE(n, 0);
      EXPECT_LE(n, 3);
      EXPECT_EQ(name[3], '\0');
    }
    EXPECT_STREQ(name, r.expect);
    EXPECT_EQ(n, static_cast<s32>(std::strlen(r.expect)));
  }
  // No letter number enters "#" or "$".
  for (int l = -2; l < ne::kLetters + 2; ++l) {
    char name[4] = {};
    s32 n = 0;
    ne::takeLetter(name, &n, l);
    EXPECT_EQ(std::strpbrk(name, "#$"), nullptr) << l;
  }
  struct Pair {
    const char *one, *two, *expect1, *expect2;
  };
  for (const Pair& p : {Pair{"DO", "GT", "DO", "GT"}, Pair{"ZZT", "DOG", "RIK", "MRL"}, Pair{"HEN", "4", "RIK", "MRL"},
                        Pair{"AB", "CD", "AB", "CD"}}) {
    char one[4] = {}, two[4] = {};
    std::strcpy(one, p.one);
    std::strcpy(two, p.two);
    s32 n1 = static_cast<s32>(std::strlen(one)), n2 = static_cast<s32>(std::strlen(two));
    ne::checkJoinedNames(one, &n1, two, &n2);
    EXPECT_STREQ(one, p.expect1) << p.one << p.two;
    EXPECT_STREQ(two, p.expect2) << p.one << p.two;
  }
  ne::setDisabledWords({});
  EXPECT_EQ(ne::check_disable_word("CAT"), 0);
}

TEST(NameRules, TheWordFileIsReadWithinBoundsAndBadLinesAreSkipped) {
  const std::string text = "OX\nCAT\r\nTOOLONGWORD\nlower\nA\nHEN4\n#$\nDOG 1\n\n699X\nEND";
  EXPECT_EQ(ne::parseDisabledWords(text.data(), text.size()),
            (std::vector<std::string>{"OX", "CAT", "HEN4", "699X", "END"}));
  EXPECT_TRUE(ne::parseDisabledWords(nullptr, 0).empty());
  // Only the given bytes are read: the cut word is too short.
  EXPECT_EQ(ne::parseDisabledWords("CATS", 1), std::vector<std::string>{});
  // Without a bank manager there is no file: nothing is rejected.
  ne::setDisabledWords(kWords);
  ne::loadDisabledWords();
  EXPECT_TRUE(ne::disabledWords().empty());
}

class NameEntry : public scoretest::ScoreGame {
 protected:
  void SetUp() override {
    ScoreGame::SetUp();
    m_sizeX = ov::_sSystem::ulWindowSizeX;
    m_sizeY = ov::_sSystem::ulWindowSizeY;
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &m_main;
    m_main.m_pCameraManager = new acpCameraManager;
    m_main.m_pCameraManager->init();
    g_pBackup = &m_backup;
    m_backup.InitRank();
    play(false, false);  // the game's players, out of play: the entry reads their aim
    for (acpPlayer* p : {&player1, &player2}) p->inputBuffer = 1;
  }
  void TearDown() override {
    ne::setDisabledWords({});
    g_pBackup = nullptr;
    delete m_main.m_pCameraManager;
    g_pAcpMain = nullptr;
    ov::_sSystem::ulWindowSizeX = m_sizeX;
    ov::_sSystem::ulWindowSizeY = m_sizeY;
    ScoreGame::TearDown();
  }
  // Which players took part in the game.
  static void tookPart(bool one, bool two) { g_GameParam.m_ucWasInGame = (one ? 1 : 0) | (two ? 2 : 0); }
  // exec until the entry's phase (at most n frames).
  static void runToPhase(acpRank& rank, int phase, int n = 3000) {
    for (int i = 0; i < n && rank.m_iEntryPhase != phase && rank.m_iState < 3; ++i) rank.exec();
    ASSERT_EQ(rank.m_iEntryPhase, phase);
  }
  // The window pixel that shows a world point through the current camera.
  static void aimAt(acpPlayer& p, const _sVector3d& world) {
    const acpCameraManager* cameras = acpCameraManager::getMain();
    _sVector3d s;
    cameras->getCamera(cameras->m_iRequestIndex)->getProjectSprite(&s, &world, nullptr);
    p.screenX = s.x * 768.0f / static_cast<f32>(ov::_sSystem::ulWindowSizeY);
    p.screenY = s.y * 768.0f / static_cast<f32>(ov::_sSystem::ulWindowSizeY);
  }
  // The rank object after its entry's set-up (phase 20 begins next frame).
  void start(acpRank& rank, bool two, int place = 0) {
    rank.NameEntryStart(two, place);
    rank.exec();  // state 0 -> 1
    rank.exec();  // init, phase 0
    rank.exec();  // phase 10 -> 20
    ASSERT_EQ(rank.m_iEntryPhase, 20);
  }

  acpMain m_main;
  acpBackup m_backup;
  u32 m_sizeX = 0, m_sizeY = 0;
};

TEST_F(NameEntry, TheTimerTicksTheLastSixSecondsAndATimeOutKeepsWhatWasEntered) {
  struct Row {
    const char* name;
    const char* entered;
    const char* expect;
  };
  for (const Row& r : {Row{"two characters kept", "AB", "AB"}, Row{"one kept", "Q", "Q"},
                       Row{"none: the default", "", "RIK"}, Row{"a rejected word: the default", "OX", "RIK"}}) {
    SCOPED_TRACE(r.name);
    tookPart(true, false);
    acpRank rank;
    start(rank, false);
    ne::setDisabledWords(kWords);  // in place of the file the set-up did not find
    EXPECT_STREQ(rank.m_timerText, "30");
    std::strcpy(rank.m_name[0], r.entered);
    rank.m_iNameCount[0] = static_cast<s32>(std::strlen(r.entered));
    audiotest::RequestLogScope log;
    std::vector<int> ticks;
    std::vector<std::string> texts;
    while (rank.m_iEntryPhase == 20) {
      const size_t before = log.of("vrbAudio_request_add_base").size();
      rank.exec();
      for (size_t i = before; i < log.of("vrbAudio_request_add_base").size(); ++i) {
        if (log.of("vrbAudio_request_add_base")[i].id == acpRank::kSoundTick) ticks.push_back(rank.m_iTimerCount);
      }
      if (texts.empty() || texts.back() != rank.m_timerText) texts.push_back(rank.m_timerText);
    }
    ASSERT_EQ(texts.size(), 31u);
    EXPECT_EQ(texts.front(), "30");
    EXPECT_EQ(texts.back(), "0");
    EXPECT_EQ(ticks, (std::vector<int>{1440, 1500, 1560, 1620, 1680, 1740}));
    EXPECT_EQ(count(log, acpRank::kSoundEnd), 1);
    EXPECT_EQ(rank.m_iTimerCount, 1800);
    EXPECT_STREQ(rank.m_name[0], r.expect);
    EXPECT_STREQ(rank.m_name[1], "") << "player 2 did not play";
  }
}

TEST_F(NameEntry, TheAimFindsTheWallsSlotsThroughTheProjection) {
  tookPart(true, true);
  acpRank rank;
  start(rank, true);
  struct Row {
    int slot, expect;
  };
  for (const Row r : {Row{0, 0}, Row{9, 9}, Row{11, 11}, Row{25, 25}, Row{39, 39}, Row{40, 40}, Row{46, 46},
                      Row{47, 48}, Row{48, 48}, Row{49, 48}}) {
    acpPlayer p(0);
    aimAt(p, ne::slotHome(r.slot));
    EXPECT_EQ(rank.hitSlot(p.screenX, p.screenY), r.expect) << r.slot;
  }
  // Off the wall: left of column 0, right of column 9, above row 0, below row 4.
  const _sVector3d h0 = ne::slotHome(0), h49 = ne::slotHome(49);
  for (const _sVector3d& off : {_sVector3d{h0.x - 6.2f, h0.y, h0.z}, _sVector3d{h49.x + 6.2f, h49.y, h49.z},
                                _sVector3d{h0.x, h0.y + 4.6f, h0.z}, _sVector3d{h49.x, h49.y - 4.6f, h49.z}}) {
    acpPlayer p(0);
    aimAt(p, off);
    EXPECT_EQ(rank.hitSlot(p.screenX, p.screenY), -1) << off.x << ", " << off.y;
  }
  // A degenerate projection has no spacing: nothing is hovered.
  acpCamera* camera = m_main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_SCENE);
  camera->mtxView = ov::_sSerial::_sMatrix34::zero;
  camera->mtxProj = ov::_sSerial::_sMatrix44::zero;
  EXPECT_EQ(rank.hitSlot(100.0f, 100.0f), -1);
}

TEST_F(NameEntry, LettersAppearSwingWhenHoveredAreTakenAndTheClosingSequenceEnds) {
  tookPart(true, true);
  acpRank rank;
  start(rank, true);
  audiotest::RequestLogScope log;
  // Appearing: 50 frames, the half-way sound of every letter at 26.
  int frames = 0;
  while (rank.m_letter[0].state != acpRank::LETTER_READY && frames < 100) {
    rank.exec();
    ++frames;
    if (rank.m_letter[0].count == 26) {
      EXPECT_EQ(count(log, acpRank::kSoundAppear), 42);
    }
  }
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(count(log, acpRank::kSoundAppear), 42);
  // An empty slot selects nothing.
  aimAt(player2, ne::slotHome(42));
  rank.exec();
  EXPECT_EQ(rank.m_bHoverShown[1], 0);
  // Hovering swings the letter, +1 for player 1 and -1 for player 2.
  aimAt(player1, ne::slotHome(0));
  aimAt(player2, ne::slotHome(1));
  rank.exec();
  EXPECT_EQ(count(log, acpRank::kSoundHover), 2);
  EXPECT_EQ(rank.m_letter[0].swingDir, 1.0f);
  EXPECT_EQ(rank.m_letter[1].swingDir, -1.0f);
  EXPECT_GE(rank.m_letter[0].swing, 85);
  EXPECT_LE(rank.m_letter[0].swing, 89);
  EXPECT_EQ(rank.m_bHoverShown[0], 1);
  rank.exec();  // still hovered: no new swing, no new sound
  EXPECT_EQ(count(log, acpRank::kSoundHover), 2);
  // A shot takes the letter, which appears again.
  player1.bufShot = 1;
  rank.exec();
  player1.bufShot = 0;
  EXPECT_STREQ(rank.m_name[0], "A");
  EXPECT_EQ(count(log, acpRank::kSoundClick), 1);
  EXPECT_EQ(rank.m_letter[0].state, acpRank::LETTER_APPEAR1);
  // Player 2 ends with a name; player 1 ends at the end object's left part.
  aimAt(player2, ne::slotHome(49));
  player2.bufShot = 1;
  rank.exec();
  player2.bufShot = 0;
  EXPECT_EQ(rank.m_bFinished[1], 1);
  EXPECT_STREQ(rank.m_name[1], "MRL");
  EXPECT_EQ(rank.m_iEntryPhase, 20) << "two players: the entry waits for both";
  for (int i = 0; i < 50; ++i) rank.exec();  // the end object appears again
  aimAt(player1, ne::slotHome(47));
  player1.bufShot = 1;
  rank.exec();
  EXPECT_EQ(rank.m_iEntryPhase, 30);
  EXPECT_STREQ(rank.m_name[0], "A");
  // The closing sequence: a letter a frame (42), the frame that finds none,
  // then 60 frames.
  const int clicks = count(log, acpRank::kSoundClick);
  frames = 0;
  while (rank.m_iState == 2 && frames < 1000) {
    rank.exec();
    ++frames;
    if (frames <= 42) {
      int gone = 0;
      for (const acpRank::Letter& l : rank.m_letter) gone += l.state == acpRank::LETTER_GONE ? 1 : 0;
      EXPECT_EQ(gone, frames);
    }
  }
  EXPECT_EQ(frames, 42 + 1 + 60);
  EXPECT_EQ(count(log, acpRank::kSoundClick) - clicks, 9);  // slots 1, 6, ..., 36 and 46
}

TEST_F(NameEntry, OnePlayerEndsAsSoonAsThatPlayerEnds) {
  tookPart(false, true);
  acpRank rank;
  start(rank, false);
  EXPECT_EQ(rank.m_iSightSlot[0], -1);
  for (int i = 0; i < 50; ++i) rank.exec();
  aimAt(player2, ne::slotHome(48));
  player2.bufShot = 1;
  rank.exec();
  EXPECT_EQ(rank.m_iEntryPhase, 30);
  EXPECT_STREQ(rank.m_name[1], "MRL");
  EXPECT_EQ(rank.m_bFinished[0], 0);
}

TEST_F(NameEntry, TheGameIsStoredInItsTableAndTheRankingRollsOn) {
  struct Row {
    const char* name;
    bool one, two, both;
  };
  for (const Row& r : {Row{"two players", true, true, true}, Row{"player 2 alone", false, true, false},
                       Row{"player 1 alone", true, false, false}}) {
    SCOPED_TRACE(r.name);
    m_backup.InitRank();
    tookPart(r.one, r.two);
    game.m_iStage = 5;
    scores.m_iGrandTotal = 123456;
    scores.m_iAverageRank[0] = 1;
    scores.m_iAverageRank[1] = 3;
    scores.m_iPlayStageCount = 2;
    scores.m_iCompatibility[0] = 60;
    scores.m_iCompatibility[1] = 81;
    scores.m_iPlayStage[0] = 0;
    scores.m_iPlayStage[1] = 1;
    const int place = m_backup.getRankIn(r.both, 123456);
    ASSERT_GE(place, 0);
    acpRank rank;
    start(rank, r.both, place);
    std::strcpy(rank.m_name[0], "AB");
    std::strcpy(rank.m_name[1], "CD");
    rank.m_iNameCount[0] = rank.m_iNameCount[1] = 2;
    rank.m_bForceEnd = 1;
    for (int i = 0; i < 300 && rank.m_iState != 4; ++i) rank.exec();
    ASSERT_EQ(rank.m_iState, 4);
    EXPECT_EQ(rank.m_bNameEntryLoaded, 0);
    const VrbRankEntry& e = m_backup.getRankDataAddr(r.both)[place];
    EXPECT_EQ(e.score, 123456);
    EXPECT_EQ(e.stage, 5);
    if (r.both) {
      EXPECT_STREQ(e.name, "AB");
      EXPECT_STREQ(e.name2, "CD");
      EXPECT_EQ(e.grade1, 1);
      EXPECT_EQ(e.grade2, 3);
      EXPECT_EQ(e.sideOrTeamwork, scores.getCompatibilityAverageAllStage());
    } else {
      EXPECT_STREQ(e.name, r.one ? "AB" : "CD");
      EXPECT_EQ(e.grade1, r.one ? 1 : 3);
      EXPECT_EQ(e.sideOrTeamwork, r.one ? 0 : 1);
    }
    rank.exec();
    EXPECT_EQ(rank.m_iState, 5) << "the roll to the new place starts";
  }
}

TEST_F(NameEntry, FiveFloorsMoveAndWrapWhileTheSixthStays) {
  acpRank rank;
  rank.init_stage_model_efo();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rank.m_floor[k].pos.z, 520.0f - 500.0f * static_cast<f32>(k));
  for (int i = 0; i < 499; ++i) rank.name_entry_draw();
  EXPECT_EQ(rank.m_floor[4].pos.z, -1979.0f);
  EXPECT_EQ(rank.m_floor[0].pos.z, 21.0f);
  rank.name_entry_draw();
  EXPECT_EQ(rank.m_floor[4].pos.z, 520.0f) << "-1980 jumps to the near end";
  EXPECT_EQ(rank.m_floor[5].pos.z, -1980.0f);
  // The floors stand turned 15 degrees about the vertical axis.
  EXPECT_NEAR(rank.m_floorMatrix[5].m[0][2], std::sin(15.0f * 3.14159265f / 180.0f), 1e-5f);
}

}  // namespace

}  // namespace name_entry_test
