// A score manager in a running game: the game loop on stage 1, the two
// players (out of play until play() says otherwise) and the debug console
// on. Header only.
#pragma once

#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"

namespace scoretest {

// Makes the two players the game's, each in play or out, as the game's
// both-in-play flag then says.
inline void putInPlay(acpPlayer& player1, acpPlayer& player2, bool one, bool two) {
  player1.status = one ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
  player2.status = two ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
  g_pPlayer1 = &player1;
  g_pPlayer2 = &player2;
  setIsBothPlayerInPlay();
}

class ScoreGame : public testing::Test {
 protected:
  void SetUp() override {
    pGameLoop = &game;
    game.m_iStage = 1;
    g_pScoreManager = &scores;
    scores.initCompatibility();
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  void TearDown() override {
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pScoreManager = nullptr;
    pGameLoop = nullptr;
    g_GameParam = _cGameParam();
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  // Which players are in play.
  void play(bool one, bool two) { putInPlay(player1, player2, one, two); }

  usrGameLoop game;
  ScoreManager scores;
  acpPlayer player1{0};
  acpPlayer player2{1};
};

}  // namespace scoretest
