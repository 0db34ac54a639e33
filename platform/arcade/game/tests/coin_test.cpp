// The coin handler on the emulated cabinet: sounds and the credit text's
// countdown, the bookkeeping's SRAM copy, the display switches, starts from
// the attract screen, the attract screens' wake on a coin and in automatic
// play, joins in game and in automatic play, the start lamps
// and the credit display of the common and the per-player credit records.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "platform/arcade/game/tests/CoinTest.h"

namespace cabinettest {

namespace coin_test {
namespace {

using arcade::_sArcadeManager;
using K = gsysCoin::Kind;

// An out player with a join request joins on its next frame.
bool joinRequested(acpPlayer* player) {
  player->exec();
  return player->status == acpPlayer::STATUS_JOINING;
}

TEST_F(CoinTest, SoundsKeepTheCreditTextForTheCountdownWhateverTheBlink) {
  struct Case {
    int code;
    const char* sound;
  };
  for (const Case& c : {Case{1, "sys_se_coin_00.osq"}, Case{2, "sys_se_coin_01.osq"}}) {  // coin, credit
    coin().setDispCoinOnly();  // the credit text shows only during the countdown
    coin().setIngame();
    for (int i = 0; i < 2 * gsysCoin::kCountdown; ++i) coin().exec();  // any earlier countdown over
    ASSERT_FALSE(shown(K::KIND_CREDIT, gsysCoin::COMMON));
    amCreditSetSound(c.code);
    amCreditSetSound(7);  // an unknown code plays nothing
    std::vector<std::pair<int, std::string>> heard;  // every console line, by frame
    int visible = 0;
    bool sawBothPhases[2] = {};
    for (int frame = 0; frame < 2 * gsysCoin::kCountdown; ++frame) {
      vrtest::ConsoleCapture console;
      coin().exec();
      for (const std::string& line : console.lines()) heard.emplace_back(frame, line);
      if (!shown(K::KIND_CREDIT, gsysCoin::COMMON)) continue;
      ++visible;
      sawBothPhases[coin().m_iBlink] = true;
    }
    const std::vector<std::pair<int, std::string>> expected = {{0, std::string("OSQ:") + c.sound + "\n"}};
    EXPECT_EQ(heard, expected) << c.sound;
    // Set to 60 and counted down in the same frame: shown from the sound's
    // frame until the countdown reaches 0.
    EXPECT_EQ(visible, gsysCoin::kCountdown - 1) << c.sound;
    EXPECT_TRUE(sawBothPhases[0] && sawBothPhases[1]);
    EXPECT_STREQ(m_display.m_entries[5], coin().m_strCredit[gsysCoin::COMMON]);
  }
}

TEST_F(CoinTest, FreePlayPlaysNoSoundEvenWhenOneIsQueued) {
  g_pBackup->setEEPROM_operation_type_ticket(true);  // ticket operation is free play
  ASSERT_TRUE(acpSystem::isFreePlay());
  amCreditSetSound(1);
  amCreditSetSound(2);
  vrtest::ConsoleCapture console;
  for (int i = 0; i < 3; ++i) coin().exec();
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(coin().m_iCountdown, 0);
}

TEST_F(CoinTest, ABookkeepingChangeIsWrittenToTheSramInTheFrameItIsSeen) {
  advanceSeconds(100);
  coin().exec();
  EXPECT_EQ(g_pBackup->get_update_last(), 100U);  // no change, no write
  amCreditBookAddCoin(0, 1, 1);
  _sArcadeManager::execute();
  coin().exec();
  EXPECT_EQ(g_pBackup->get_update_last(), 0U);
  EXPECT_EQ(g_pBackup->stats().bookkeeping[AM_CREDIT_BOOK_COIN_TOTAL],
            static_cast<s32>(_sArcadeManager::_arcadeContext.backup.bookkeeping[AM_CREDIT_BOOK_COIN_TOTAL]));
}

TEST_F(CoinTest, DisplaySwitchesAndTicketOperation) {
  struct Case {
    bool ticket;
    void (gsysCoin::*set)();
    int disp;
  };
  const Case cases[] = {
      {false, &gsysCoin::setDispON, gsysCoin::DISP_FULL},
      {false, &gsysCoin::setDispCoinOnly, gsysCoin::DISP_CREDIT_ONLY},
      {true, &gsysCoin::setDispON, gsysCoin::DISP_OFF},
      {true, &gsysCoin::setDispCoinOnly, gsysCoin::DISP_OFF},
      {false, &gsysCoin::setDispOFF, gsysCoin::DISP_OFF},
  };
  for (const Case& c : cases) {
    g_pBackup->setEEPROM_operation_type_ticket(c.ticket);
    coin().m_iDisp = 99;
    (coin().*c.set)();
    EXPECT_EQ(coin().m_iDisp, c.disp) << c.ticket;
  }
  // The start-check query answers the switch itself.
  coin().setStartCheckON();
  EXPECT_EQ(coin().isStartCheckOFF(), 1);
  coin().setStartCheckOFF();
  EXPECT_EQ(coin().isStartCheckOFF(), 0);
}

TEST_F(CoinTest, AStartPressWithCreditWhileTheAttractLoopAcceptsStarts) {
  coin().setStartCheckON();
  amCreditAddService(0, 2);
  struct Case {
    bool accepting;
    bool press;
    int request;
    int creditLeft;
  };
  const Case cases[] = {
      {false, true, 0, 2},  // the attract loop takes no start
      {true, false, 0, 2},
      {true, true, gsysCoin::REQ_ATTRACT, 1},
  };
  for (const Case& c : cases) {
    m_adv.m_bBoardingReady = c.accepting;
    pressJvs(1, c.press ? 0x80000000UL : 0);
    coin().exec();
    EXPECT_EQ(coin().GameStartReq(), c.request) << c.accepting << c.press;
    EXPECT_EQ(credit().credit, c.creditLeft);
  }
  // Without credit a press starts nothing.
  credit().credit = 0;
  coin().m_uStartReq = 0;
  coin().exec();
  EXPECT_EQ(coin().GameStartReq(), 0);
}

TEST_F(CoinTest, ATriggerOfAPlayerWhoIsOutJoinsInGame) {
  coin().setStartCheckON();
  acpSystem::setGameStart(0);
  g_pPlayer1->status = acpPlayer::STATUS_PLAY;
  g_uJvsOutput = 0x10;
  // Out of game the trigger does nothing.
  pressJvs(2, 0x2000000UL);
  coin().exec();
  EXPECT_EQ(acpSystem::getPlayerStatus(1), ACP_PLAYER_NONE);
  coin().setIngame();
  coin().exec();
  EXPECT_EQ(acpSystem::getPlayerStatus(1), ACP_PLAYER_PLAYING);
  EXPECT_TRUE(joinRequested(g_pPlayer2));
  EXPECT_EQ(g_uJvsOutput & 0x10, 0);  // player 2's start lamp off
}

TEST_F(CoinTest, AStartBeforeTheGameBecomesAJoinRequestWhenTheGameBegins) {
  coin().setStartCheckON();
  g_ctxDebug.m_bCoinDebug = true;
  ov::_sRandom::initRandMT(7);
  for (int i = 0; i < 100000 && coin().GameStartReq() == 0; ++i) coin().exec();
  const int req = coin().GameStartReq();
  ASSERT_NE(req & (gsysCoin::REQ_PLAYER1 | gsysCoin::REQ_PLAYER2), 0);
  coin().setIngame();
  EXPECT_EQ(coin().GameStartReq(), 0);
  EXPECT_EQ(joinRequested(g_pPlayer1), (req & gsysCoin::REQ_PLAYER1) != 0);
  EXPECT_EQ(joinRequested(g_pPlayer2), (req & gsysCoin::REQ_PLAYER2) != 0);
}

TEST_F(CoinTest, AutomaticPlayJoinsPlayerTwoAboutOncePer700Frames) {
  for (bool marker : {true, false}) {
    // The marker flag (no "./dummy_autoplay") or the coin debug setting.
    g_bNotAutoPlayCheck = !marker;
    g_ctxDebug.m_bCoinDebug = !marker;
    ov::_sRandom::initRandMT(2024);
    coin().setStartCheckON();
    coin().setIngame();
    acpSystem::setGameStart(0);  // player 1 plays and draws nothing
    int joins = 0;
    constexpr int kFrames = 70000;
    for (int frame = 0; frame < kFrames; ++frame) {
      coin().exec();
      if (acpSystem::getPlayerStatus(1) != ACP_PLAYER_PLAYING) continue;
      ++joins;
      acpSystem::setGameEnd(1);
    }
    EXPECT_GT(joins, 70) << marker;
    EXPECT_LT(joins, 130) << marker;
    EXPECT_EQ(coin().m_iCountdown, marker ? gsysCoin::kCountdown : 0);
  }
}

// The attract loop is woken by a coin or credit sound while the coin checks
// are on, and on every frame of automatic play while the start checks are
// on; never in game or in the attract avoidance state.
TEST_F(CoinTest, CoinsAndAutomaticPlayWakeTheAttractScreens) {
  struct Row {
    const char* name;
    bool coinCheck;
    int sound;  // queued credit sound code, 0 none
    bool evasion;
    bool inGame;
    bool startCheck;
    bool autoPlay;
    bool coinDebug;
    bool freePlay;
    bool wake;
  };
  const Row rows[] = {
      {"coin sound", true, 1, false, false, false, false, false, false, true},
      {"credit sound", true, 2, false, false, false, false, false, false, true},
      {"unknown sound code", true, 7, false, false, false, false, false, false, false},
      {"no sound", true, 0, false, false, true, false, false, false, false},
      {"coin checks off", false, 1, false, false, true, false, false, false, false},
      {"coin in avoidance", true, 1, true, false, false, false, false, false, false},
      {"coin in game", true, 1, false, true, false, false, false, false, false},
      {"coin in free play", true, 1, false, false, false, false, false, true, false},
      {"automatic play", false, 0, false, false, true, true, false, false, true},
      {"automatic play, start checks off", false, 0, false, false, false, true, false, false, false},
      {"automatic play in avoidance", true, 1, true, false, true, true, false, false, false},
      {"automatic play in game", true, 1, false, true, true, true, false, false, false},
      {"coin debug is no automatic play", false, 0, false, false, true, false, true, false, false},
  };
  ov::_sRandom::initRandMT(11);
  for (const Row& r : rows) {
    m_adv.m_bTitleAfterCoinReq = false;
    g_pBackup->setEEPROM_operation_type_ticket(r.freePlay);
    ASSERT_EQ(acpSystem::isFreePlay(), r.freePlay) << r.name;
    r.coinCheck ? coin().setCoinCheckON() : coin().setCoinCheckOFF();
    r.startCheck ? coin().setStartCheckON() : coin().setStartCheckOFF();
    bEvasin = r.evasion;
    coin().flag = r.inGame;
    g_bNotAutoPlayCheck = !r.autoPlay;
    g_ctxDebug.m_bCoinDebug = r.coinDebug;
    if (r.sound != 0) amCreditSetSound(r.sound);
    vrtest::ConsoleCapture console;  // the sounds are not this test's concern
    coin().exec();
    EXPECT_EQ(m_adv.m_bTitleAfterCoinReq, r.wake) << r.name;
    // Leave nothing queued (free play takes no sound) for the next row.
    while (acpSystem::getCreditSound() != 0) {
    }
  }
  // The attract loop itself clears the request; the coin handler never does.
  m_adv.m_bTitleAfterCoinReq = true;
  g_pBackup->setEEPROM_operation_type_ticket(false);
  bEvasin = false;
  coin().flag = false;
  g_bNotAutoPlayCheck = true;
  coin().exec();
  EXPECT_TRUE(m_adv.m_bTitleAfterCoinReq);
}

// The common attract display by credit status, in the blink-on phase.
TEST_F(CoinTest, AttractPromptsAndLampsByCreditStatus) {
  coin().setDispON();
  struct Case {
    u8 credit;
    u8 remain;
    K prompt;
    u8 lamps;
  };
  const Case cases[] = {
      {0, 0, K::KIND_INSERT, 0},
      {0, 2, K::KIND_INSERT_MORE, 0},
      {1, 0, K::KIND_PRESS_START, 0x90},
  };
  for (const Case& c : cases) {
    credit().credit = c.credit;
    credit().remain = c.remain;
    g_uJvsOutput = 0;
    runToBlink(1);
    coin().exec();
    for (K k : {K::KIND_INSERT, K::KIND_INSERT_MORE, K::KIND_PRESS_START}) {
      EXPECT_EQ(shown(k, gsysCoin::COMMON), k == c.prompt) << int{c.credit} << int{c.remain} << k;
      EXPECT_FALSE(shown(k, gsysCoin::PLAYER1));
    }
    EXPECT_EQ(g_uJvsOutput, c.lamps);
    // Blink off: the lamps off and the credit text.
    runToBlink(0);
    coin().exec();
    EXPECT_FALSE(shown(c.prompt, gsysCoin::COMMON));
    EXPECT_TRUE(shown(K::KIND_CREDIT, gsysCoin::COMMON));
    EXPECT_EQ(g_uJvsOutput, 0);
    EXPECT_STREQ(m_display.m_entries[5], acpSystem::getCreditString(0));
  }
}

TEST_F(CoinTest, TheAttractDisplayOnlyWithItsFlagAndNoRating) {
  coin().setDispON();
  _sArcadeManager::_arcadeContext.credit.config.cost[0] = 2;  // with the credits-to-start text
  struct Case {
    bool flag;
    int rating;
    bool shown;
  };
  for (const Case& c : {Case{true, -1, true}, Case{false, -1, false}, Case{true, 3, false}}) {
    m_adv.m_bCreditDisplay = c.flag;
    g_IDRating = c.rating;
    runToBlink(0);
    coin().exec();
    EXPECT_EQ(shown(K::KIND_CREDIT, gsysCoin::COMMON), c.shown) << c.flag << c.rating;
    EXPECT_EQ(shown(K::KIND_CREDIT_TO_START, gsysCoin::COMMON), c.shown);
    if (c.shown) {
      EXPECT_STREQ(m_display.m_entries[17], "2");
    }
  }
}

TEST_F(CoinTest, PerPlayerRecordsShowEachPlayersCredit) {
  _sArcadeManager::_arcadeContext.credit.config.individual = 1;
  coin().setDispON();
  runToBlink(0);
  coin().exec();
  for (int p : {0, 1}) {
    EXPECT_TRUE(shown(K::KIND_CREDIT, p)) << p;
    EXPECT_STREQ(m_display.m_entries[2 * p + 1], coin().m_strCredit[p]);
  }
  EXPECT_FALSE(shown(K::KIND_CREDIT, gsysCoin::COMMON));
  // Blink on with the countdown over: each player's prompt and lamp.
  credit().credit = 1;
  runToBlink(1);
  coin().exec();
  EXPECT_TRUE(shown(K::KIND_PRESS_START, gsysCoin::PLAYER1));
  EXPECT_TRUE(shown(K::KIND_PRESS_START, gsysCoin::PLAYER2));
  EXPECT_EQ(g_uJvsOutput, 0x90);
}

TEST_F(CoinTest, InGamePromptsAndLampsForPlayersWhoAreOut) {
  coin().setDispON();
  coin().setIngame();
  credit().credit = 1;
  acpSystem::setGameStart(0);
  g_pPlayer1->status = acpPlayer::STATUS_PLAY;
  coin().OnWait(1);
  runToBlink(1);
  coin().exec();
  EXPECT_FALSE(shown(K::KIND_PRESS_START, gsysCoin::PLAYER1));  // playing: nothing
  EXPECT_TRUE(shown(K::KIND_PRESS_START, gsysCoin::PLAYER2));
  EXPECT_TRUE(shown(K::KIND_WAIT, gsysCoin::PLAYER2));
  EXPECT_EQ(g_uJvsOutput, 0x10);
  // Blink off: the wait layout hidden, the lamp off, the credit text (not
  // both players playing).
  runToBlink(0);
  coin().exec();
  EXPECT_FALSE(shown(K::KIND_WAIT, gsysCoin::PLAYER2));
  EXPECT_EQ(g_uJvsOutput, 0);
  EXPECT_TRUE(shown(K::KIND_CREDIT, gsysCoin::COMMON));
  // A player over shows no prompt.
  acpSystem::setGameOver(1);
  runToBlink(1);
  coin().exec();
  EXPECT_FALSE(shown(K::KIND_PRESS_START, gsysCoin::PLAYER2));
}

TEST_F(CoinTest, TheLayoutsOfTheScreenModeAndTheirTextTables) {
  for (int mode : {0, 3}) {
    delete g_pCoin;
    g_iScreenMode = mode;
    g_pCoin = new gsysCoin();
    const int data = m_display.getDataNo(mode == 0 ? "ok_system.fnr" : "ok_43_system.fnr");
    for (int k = 0; k < gsysCoin::kKinds; ++k) {
      for (int i = 0; i < gsysCoin::kInstances; ++i) {
        const int id = coin().getId(static_cast<K>(k), i);
        ASSERT_GE(id, 0);
        const DisplayRecorder::Slot& s = m_display.at(id);
        EXPECT_EQ(s.data, data);
        EXPECT_EQ(s.branch, k == K::KIND_CREDIT_TO_START ? 27 : 3 * k + i);
        EXPECT_FALSE(s.visible);
        EXPECT_EQ(s.textAttached, k == K::KIND_COIN || k == K::KIND_CREDIT || k == K::KIND_CREDIT_TO_START);
      }
    }
  }
  coin().setCoinValue(1, "coin");
  EXPECT_STREQ(m_display.m_entries[9], "coin");
  // Without the layout file no instance exists and the setters touch nothing.
  m_display.m_files.clear();
  delete g_pCoin;
  const size_t slots = m_display.m_slots.size();
  g_pCoin = new gsysCoin();
  EXPECT_EQ(m_display.m_slots.size(), slots);
  coin().setCreditValue(0, "x");
  EXPECT_EQ(m_display.m_entries[1], nullptr);
  g_iScreenMode = 0;
}

}  // namespace

}  // namespace coin_test
}  // namespace cabinettest
