// The players' life on the emulated cabinet in a running game: hits on the
// shared life and the hit player's hp, the damage pauses, the arm
// reactions and voices a hit asks for, joining, running out of life, and
// the continue wait with its countdown.
#include "game/player/tests/PlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/frontend/vrb_request_log.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/System.h"

namespace player_test {

namespace {

class Life : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    acpPlayer::s_fLife = 100.0f;
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    vrbRequestLog_clear();
    PlayerRig::TearDown();
  }
  // Player p in play at full hp with no damage pause.
  acpPlayer& playing(int p) {
    joinPlaying(p);
    acpPlayer& pl = **PlayerAddr[p == -1 ? 0 : p];
    for (acpPlayer** q : PlayerAddr) (*q)->damagePause = 0;
    return pl;
  }
  // Frames until player p leaves status 5, at most `limit`.
  int continueFrames(const acpPlayer& p, int limit) {
    int n = 0;
    while (p.status == acpPlayer::STATUS_CONTINUE && n < limit) {
      frame();
      ++n;
    }
    return n;
  }
};

TEST_F(Life, AHitStartsAPauseByItsScaledDamageAndHitsInThePauseTakeOnlyTheSharedLife) {
  // A lone player's damage factor: the setting's base x the level index's
  // factor; the level then drops by the scaled damage / the setting's
  // damage per level (5 at 0, 8.333333 at 4) x 1.2, not below the floor.
  struct Row {
    float damage;
    paramtest::Difficulty state;
    float rate, perLevel, floor;
    int pause;
  };
  const Row rows[] = {
      {20.0f, paramtest::kDamageLowest, 0.48f, 5.0f, -3.0f, 5},  // 9.6
      {14.0f, {0, 4.0f, 0.0f, false}, 0.7f, 5.0f, -3.0f, 5},     // 9.8
      {15.0f, {0, 4.0f, 0.0f, false}, 0.7f, 5.0f, -3.0f, 60},    // 10.5
      {12.0f, {4, 4.0f, 0.0f, false}, 0.77f, 8.333333f, -1.0f, 5},
      {13.5f, {4, 4.0f, 0.0f, false}, 0.77f, 8.333333f, -1.0f, 60},
      {40.0f, {0, -2.0f, 1.0f, false}, 0.48f, 5.0f, -3.0f, 60},  // down to the floor
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.damage);
    restart();
    acpPlayer& p = playing(0);
    paramtest::putDifficulty(r.state);
    ASSERT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), r.rate);
    acpPlayer::s_fLife = 100.0f;
    p.decLife(r.damage, false);
    const float scaled = r.damage * r.rate;
    const float level = std::max(r.state.level - scaled / r.perLevel * 1.2f, r.floor);
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f - r.damage);
    EXPECT_FLOAT_EQ(p.hp, 100.0f - scaled);
    EXPECT_EQ(p.damagePause, r.pause);
    EXPECT_FLOAT_EQ(g_GameParam.m_fDynamicLevel, level);

    // In the pause: the shared life falls, the hp and the difficulty stay,
    // and the combo is still paid.
    p.combo = 15;
    p.decLife(3.0f, false);
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 97.0f - r.damage);
    EXPECT_FLOAT_EQ(p.hp, 100.0f - scaled);
    EXPECT_FLOAT_EQ(g_GameParam.m_fDynamicLevel, level);
    EXPECT_EQ(p.combo, 0);
    EXPECT_EQ(p.score, 10);
    // The pause runs out with the frames.
    frames(r.pause);
    EXPECT_EQ(p.damagePause, 0);
  }
}

TEST_F(Life, WhileTheSharedLifeLastsNoHpFallsBelowOne) {
  acpPlayer& p = playing(0);
  p.hp = 3.0f;
  p.decLife(60.0f, false);
  EXPECT_EQ(p.hp, 1.0f);
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 40.0f);
  frames(61);
  EXPECT_EQ(p.status, acpPlayer::STATUS_PLAY);
}

TEST_F(Life, KeepAliveInARunningGameAndAnyHitOutsideOneStopTheSharedLifeAtOne) {
  struct Row {
    bool inGame, keepAlive;
    float life;
  };
  for (const Row& r : {Row{true, true, 1.0f}, Row{false, false, 1.0f}, Row{false, true, 1.0f}, Row{true, false, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << r.inGame << r.keepAlive);
    restart();
    acpPlayer& p = playing(0);
    paramtest::putDifficulty(paramtest::kDamageLowest);
    g_pCoin->flag = r.inGame;
    acpPlayer::s_fLife = 5.0f;
    p.decLife(30.0f, r.keepAlive);
    EXPECT_EQ(acpPlayer::s_fLife, r.life);
    if (r.life > 0.0f) {
      EXPECT_FLOAT_EQ(p.hp, 100.0f - 30.0f * 0.48f);
    } else {
      EXPECT_LE(p.hp, 0.0f);  // out on its next step
    }
    g_pCoin->flag = true;
  }
}

TEST_F(Life, AHitThatEmptiesTheSharedLifeSendsBothPlayersToTheContinueWait) {
  playing(-1);
  acpPlayer& one = *g_pPlayer1;
  acpPlayer& two = *g_pPlayer2;
  g_uJvsOutput = 0x90;
  acpPlayer::s_fLife = 30.0f;
  two.decLife(30.0f, false);
  EXPECT_EQ(acpPlayer::s_fLife, 0.0f);
  EXPECT_EQ(one.hp, 0.0f);
  EXPECT_LE(two.hp, 0.0f);
  EXPECT_EQ(one.status, acpPlayer::STATUS_PLAY);
  frame();
  EXPECT_EQ(one.status, acpPlayer::STATUS_CONTINUE);
  EXPECT_EQ(two.status, acpPlayer::STATUS_CONTINUE);
  EXPECT_EQ(two.hp, 0.0f);
  EXPECT_TRUE(g_bContinuePause);
  EXPECT_EQ(g_uJvsOutput & 0x90, 0u);  // both start lamps off
  for (int i = 0; i < 2; ++i) EXPECT_EQ(acpSystem::getPlayerStatus(i), 2) << i;  // continuing
  EXPECT_EQ(one.sightOn + one.armed + one.poseCtrl, 0);
  EXPECT_FALSE(one.hpGaugeOn);
}

TEST_F(Life, AKidnappedPlayerKeepsOneHpAndShowsNoReaction) {
  acpPlayer& p = playing(0);
  p.kidnapped = 1;
  acpPlayer::s_fLife = 10.0f;
  p.decLife(40.0f, false);
  EXPECT_EQ(acpPlayer::s_fLife, 0.0f);
  EXPECT_EQ(p.hp, 1.0f);
  EXPECT_EQ(p.udeModeReq, 0);
}

TEST_F(Life, TheArmReactionFollowsTheGunModeTheDamageAndTheArmsState) {
  struct Row {
    int gunMode;
    float damage;
    int udeMode, status, rearm;
    int req;  // the arm request made; -1: the request seen before stays
  };
  const Row rows[] = {
      {1, 52.0f, 0, 3, 0, 1},  {1, 52.1f, 0, 3, 0, 5},  {2, 1.0f, 0, 3, 0, 5},  {3, 1.0f, 0, 3, 0, 5},
      {0, 50.0f, 0, 3, 0, -1}, {4, 50.0f, 0, 3, 0, -1}, {1, 5.0f, 3, 3, 0, 1},  {1, 5.0f, 4, 3, 0, 1},
      {1, 5.0f, 2, 3, 0, 1},   {1, 5.0f, 1, 3, 0, -1},  {1, 50.0f, 5, 3, 0, -1}, {1, 5.0f, 6, 3, 0, -1},
      {1, 5.0f, 0, 3, 3, -1},  {1, 5.0f, 0, 4, 0, -1},
  };
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  acpPlayer& p = playing(0);
  // Damage x 0.48: 52 is a small hit (24.96), 52.1 a large one (25.008).
  paramtest::putDifficulty(paramtest::kDamageLowest);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.gunMode << " " << r.damage << " " << r.udeMode);
    p.gunMode = r.gunMode;
    p.udeMode = r.udeMode;
    p.status = r.status;
    p.rearmCount = r.rearm;
    p.udeModeReq = 77;
    p.udeReqParam[0] = 9;
    p.damagePause = 0;
    acpPlayer::s_fLife = 100.0f;
    console.clear();
    p.decLife(r.damage, false);
    EXPECT_EQ(p.udeModeReq, r.req == -1 ? 77 : r.req);
    if (r.req != -1) {
      EXPECT_EQ(p.udeReqParam[0], 0);
    }
    EXPECT_EQ(console.lines().size(), r.udeMode == 6 ? 1u : 0u);
  }
  EXPECT_EQ(p.rearmCount, 0);
  *g_dbgConsole.getDebugOutFlag() = false;
}

TEST_F(Life, TheAutoPlayMarkerRandomisesTheDamageWithTheSeededGenerator) {
  acpPlayer& p = playing(0);
  ov::_sRandom::initRandMT(7);
  const float want = 10.0f * (ov::_sRandom::getRandMT_F32() * 9.9f + 0.1f);
  ov::_sRandom::initRandMT(7);
  g_bNotAutoPlayCheck = false;
  p.decLife(10.0f, false);
  g_bNotAutoPlayCheck = true;
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f - want);
  ov::_sRandom::initRandMT(5489);  // the sequence as a fresh program has it
}

// The voice cues in the request log; the stops of the players' voice files
// are file entries beside them.
size_t cueCount() {
  size_t n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.file.empty() ? 1 : 0;
  return n;
}

TEST_F(Life, AHitIsVoicedByPlayerAndFrameThenSixtyFramesStaySilent) {
  struct Row {
    int player;
    u32 frame;
    u32 cue;
  };
  for (const Row& r : {Row{0, 10, 0xff0903}, Row{0, 11, 0xff0902}, Row{1, 10, 0xff1503}, Row{1, 11, 0xff1502}}) {
    SCOPED_TRACE(testing::Message() << r.player << " " << r.frame);
    restart();
    acpPlayer& p = playing(r.player);
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    ov::_sSystem::ulCount = r.frame;
    p.decLife(1.0f, false);
    // One cue; the stop of the player's earlier voice files is a file entry.
    std::vector<u32> cues;
    for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
      if (e.file.empty()) cues.push_back(e.id);
    }
    EXPECT_EQ(cues, std::vector<u32>{r.cue});
    EXPECT_EQ(p.getDamageSE(), static_cast<s32>(r.cue));
    EXPECT_EQ(p.voicePause, 60);
    vrbRequestLog_enable(false);
  }
  acpPlayer& p = *g_pPlayer2;
  vrbRequestLog_enable(true);
  vrbRequestLog_clear();
  for (int i = 0; i < 60; ++i) {
    p.damagePause = 0;
    p.decLife(0.01f, false);
    frame();
  }
  EXPECT_EQ(cueCount(), 0u);
  p.damagePause = 0;
  p.decLife(0.01f, false);
  EXPECT_EQ(cueCount(), 1u);
  EXPECT_EQ(p.getDeathSE(), 0xf1500);
  EXPECT_EQ(g_pPlayer1->getDeathSE(), 0xe0901);
}

TEST_F(Life, TheFirstJoinGivesASixtyFramePause) {
  g_pPlayer1->initStage();
  g_pPlayer1->setStartReq();
  frame();
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_JOINING);
  EXPECT_EQ(g_pPlayer1->damagePause, 60);
  EXPECT_EQ(g_pPlayer1->hp, 100.0f);
  EXPECT_TRUE(acpPlayer::s_bStartPlayer);
  EXPECT_FALSE(acpPlayer::s_bNoPlayer);
}

TEST_F(Life, TheContinueCountdownRunsOnOddFramesAndTheTriggerCutsIt) {
  acpPlayer& p = playing(0);
  acpPlayer::s_fLife = 10.0f;
  p.decLife(50.0f, false);
  frame();
  ASSERT_EQ(p.status, acpPlayer::STATUS_CONTINUE);
  ASSERT_EQ(p.continueCount, 119);
  // Two frames a count.
  frames(10);
  EXPECT_EQ(p.continueCount, 114);
  // A trigger press cuts to the next lower multiple of 60, then to 0.
  script("at " + std::to_string(m_frame) + " press trigger1\nat " + std::to_string(m_frame + 2) +
         " release trigger1\nat " + std::to_string(m_frame + 4) + " press trigger1");
  frames(2);
  EXPECT_EQ(p.continueCount, 60);
  EXPECT_EQ(p.status, acpPlayer::STATUS_CONTINUE);
  frames(4);
  // The count ran out: the credit is over and the player leaves.
  EXPECT_EQ(p.status, acpPlayer::STATUS_LEAVING);
  EXPECT_EQ(p.continueCount, 0);
  EXPECT_EQ(acpSystem::getPlayerStatus(0), 3);
  frame();
  EXPECT_EQ(p.status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(acpSystem::getPlayerStatus(0), 0);
}

TEST_F(Life, AnUnansweredContinueEndsTheCreditAfterItsCountdown) {
  acpPlayer& p = playing(0);
  p.decLife(200.0f, false);
  frame();
  ASSERT_EQ(p.status, acpPlayer::STATUS_CONTINUE);
  const int waited = continueFrames(p, 1000);
  EXPECT_GE(waited, 236);
  EXPECT_LE(waited, 239);
  EXPECT_EQ(p.status, acpPlayer::STATUS_LEAVING);
  EXPECT_EQ(acpSystem::getPlayerStatus(0), 3);  // over
  EXPECT_EQ(p.sightSlot, -1);
  frame();
  EXPECT_EQ(p.status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(acpSystem::getPlayerStatus(0), 0);
}

TEST_F(Life, AContinueRaisesTheScoreCutAndBringsTheOtherPlayerBack) {
  playing(-1);
  acpPlayer& one = *g_pPlayer1;
  acpPlayer& two = *g_pPlayer2;
  one.techScoreCut = 0.49f;
  two.techScoreCut = 0.1f;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    acpPlayer::s_fLife = 10.0f;
    one.damagePause = 0;
    one.decLife(20.0f, false);
    frame();
    ASSERT_EQ(one.status, acpPlayer::STATUS_CONTINUE);
    ASSERT_EQ(two.status, acpPlayer::STATUS_CONTINUE);
    one.combo = 30;
    one.setStartReq();
    frame();
    EXPECT_EQ(one.status, acpPlayer::STATUS_JOINING);
    // Player 2, stepped after player 1, joined in the same frame.
    EXPECT_EQ(two.status, acpPlayer::STATUS_PLAY);
    EXPECT_EQ(two.hp, 100.0f);
    EXPECT_EQ(one.hp, 100.0f);
    EXPECT_EQ(one.combo, 0);
    EXPECT_EQ(one.score, 0);  // cleared without paying
    EXPECT_FALSE(g_bContinuePause);
    frames(2);
  }
  EXPECT_FLOAT_EQ(one.techScoreCut, 0.5f);
  EXPECT_FLOAT_EQ(two.techScoreCut, 0.14f);
}

}  // namespace

}  // namespace player_test
