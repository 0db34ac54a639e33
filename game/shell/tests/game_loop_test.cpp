// The in-game flow's data: the loop's registration, the output byte, the
// play-mode flags from the players' status, and the settings and game
// parameters it reads from the persistent data.
#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "platform/arcade/game/Backup.h"

namespace game_loop_test {

namespace {

// Each test starts from default game parameters and newly made players, because both are globals
// that the tests change.
class GameFlow : public testing::Test {
 protected:
  void SetUp() override {
    g_GameParam = _cGameParam();
    new_Player();
  }
  void TearDown() override {
    // PlayModeFromThePlayersStatus has already called delete_Player itself, so there this is a
    // second call and has to cope with the players being gone.
    delete_Player();
    delete g_pBackup;
    g_bTestMode = false;
    g_uJvsOutput = 0;
  }
  // Writes the status fields directly, so both players must exist when it is called.
  static void statuses(int one, int two) {
    g_pPlayer1->status = one;
    g_pPlayer2->status = two;
  }
};

TEST_F(GameFlow, SetRegistersGameWithItsStartValues) {
  mtrLoopManager loops;
  usrGameLoop game;
  // Stage 5, mode 9 and status 0 all differ from the start values, so the checks after set show
  // that it really writes 1, 0 and 4.
  game.m_iStage = 5;
  g_GameMode = 9;
  g_GameStatus = 0;
  game.set(&loops);
  EXPECT_STREQ(game.getName(), "game");
  EXPECT_EQ(game.m_iStage, 1);
  EXPECT_EQ(game.m_iArea, 0);
  EXPECT_EQ(game.m_iStageKey, 0x10000);
  EXPECT_EQ(game.m_iPrevStage, 1);
  EXPECT_EQ(game.m_iGameOverSlot, -1);
  EXPECT_EQ(g_GameMode, 0);
  EXPECT_EQ(g_GameStatus, 4);
  // setMode only records the request. No frame runs in this test, so the loop is seen as pending,
  // not current.
  loops.setMode("game");
  EXPECT_TRUE(loops.checkNextMode("game"));
  EXPECT_EQ(g_iMapID, -1);
  EXPECT_EQ(g_iSelectStageType, 1);
}

TEST_F(GameFlow, TheOutputByte) {
  setJvsAllOff();
  EXPECT_EQ(g_uJvsOutput, 0x04);
  // The bits are added to those already on: 0x04 | 0x88 = 0x8C. The query is true as soon as one
  // asked bit is on: 0x48 shares 0x08 with 0x8C, while 0x50 shares nothing.
  setJvsOutputOn(0x08 | 0x80);
  EXPECT_EQ(g_uJvsOutput, 0x8C);
  EXPECT_TRUE(getJvsOutputOn(0x48));
  EXPECT_FALSE(getJvsOutputOn(0x50));
  setJvsOutputOn(0x40);
  // The byte is 0xCC here; stopping the motors clears 0x48 and leaves 0x84.
  stopGunMotor();
  EXPECT_EQ(g_uJvsOutput, 0x84);
  setJvsOutputOff(0x80);
  EXPECT_EQ(g_uJvsOutput, 0x04);
  // In test mode the same call clears the byte completely, without keeping 0x04.
  g_bTestMode = true;
  setJvsAllOff();
  EXPECT_EQ(g_uJvsOutput, 0);
}

TEST_F(GameFlow, PlayModeFromThePlayersStatus) {
  // Rows run in order within one game: the two-player flag, once set,
  // stays; the was-in-game bits only grow.
  struct Row {
    int one, two;
    u8 mode;
    bool twoPlayers;
    u8 was;
  };
  // Mode 1 needs both statuses to be 3, and mode 2 stands for both non-zero in another
  // combination, so {3, 3} gives 1 but {3, 1} and {4, 5} give 2. A was-in-game bit is set when
  // that player's status is 3; status 1 leaves it clear.
  const Row rows[] = {
      {0, 0, 0, false, 0}, {1, 0, 0, false, 0}, {3, 0, 0, false, 1}, {3, 1, 2, true, 1},
      {3, 3, 1, true, 3},  {4, 5, 2, true, 3},  {0, 4, 0, true, 3},  {0, 0, 0, true, 3},
  };
  for (const Row& r : rows) {
    statuses(r.one, r.two);
    setIsBothPlayerInPlay();
    EXPECT_EQ(g_GameParam.m_ucPlayMode, r.mode) << r.one << "," << r.two;
    EXPECT_EQ(g_GameParam.m_bTwoPlayerGame != 0, r.twoPlayers) << r.one << "," << r.two;
    EXPECT_EQ(g_GameParam.m_ucWasInGame, r.was) << r.one << "," << r.two;
    EXPECT_EQ(IsBothPlayerInPlay(), (r.mode & 1) != 0);
    EXPECT_EQ(IsBothPlayerInGame(), (r.mode & 2) != 0);
    EXPECT_EQ(IsPlayerInGame(0), r.one != 0);
    EXPECT_EQ(IsPlayerInGame(1), r.two != 0);
    EXPECT_EQ(WasPlayerInGame(0), (r.was & 1) != 0);
    EXPECT_EQ(WasPlayerInGame(1), (r.was & 2) != 0);
  }
  // A player number outside 0 and 1 answers false instead of indexing past the two players.
  EXPECT_FALSE(IsPlayerInGame(2));
  EXPECT_FALSE(WasPlayerInGame(-1));
  delete_Player();
  EXPECT_FALSE(IsPlayerInGame(0));
  setIsBothPlayerInPlay();  // no players: nothing in play
  EXPECT_EQ(g_GameParam.m_ucPlayMode, 0);
}

TEST_F(GameFlow, SettingsAndGameParametersComeFromTheSettingsImage) {
  EXPECT_EQ(getDispDeco(), 0);  // no persistent data yet
  EXPECT_FALSE(IsOperationType());
  // The fixture owns this object from here on: TearDown deletes it.
  g_pBackup = new acpBackup;
  g_pBackup->setEEPROM_disp_deco(3);
  g_pBackup->setEEPROM_operation_type_ticket(true);
  g_pBackup->setEEPROM_advertise_sound(true);
  // A non-zero difficulty tells the two initialisers apart: initGameParamADV ignores it and sets
  // 0, while initGameParam takes over -2 and also starts the dynamic level from it.
  g_pBackup->setEEPROM_difficulty(-2);
  EXPECT_EQ(getDispDeco(), 3);
  EXPECT_TRUE(IsOperationType());

  // Leftovers of an earlier game, which the initialiser has to clear.
  g_GameParam.m_ucPlayMode = 3;
  g_GameParam.m_iSaverCount = 77;
  usrGameLoop::initGameParamADV();
  EXPECT_EQ(g_GameParam.m_ucAdvertiseSound, 1);
  EXPECT_EQ(g_GameParam.m_iDifficulty, 0);
  EXPECT_EQ(g_GameParam.m_fDynamicLevel, 0.0f);
  EXPECT_EQ(g_GameParam.m_ucPlayMode, 0);
  EXPECT_EQ(g_GameParam.m_iSaverCount, 0);
  EXPECT_EQ(g_GameParam.m_fSaverFactor, 4.0f);
  EXPECT_EQ(g_GameParam.m_ucFirstEntry[1], 0);
  EXPECT_EQ(g_GameParam.m_iPlayStartTime[0], g_GameParam.m_iGameClockStart);
  EXPECT_EQ(g_GameParam.m_iGameStartTime, g_GameParam.m_iGameClockStart);

  // The second run shows that the sound flag follows the setting both ways and does not stick at
  // 1.
  g_pBackup->setEEPROM_advertise_sound(false);
  usrGameLoop::initGameParamADV();
  EXPECT_EQ(g_GameParam.m_ucAdvertiseSound, 0);
  // A real game's start time is the attract loop's to set.
  g_GameParam.m_iGameStartTime = 0;
  usrGameLoop::initGameParam();
  EXPECT_EQ(g_GameParam.m_iDifficulty, -2);
  EXPECT_EQ(g_GameParam.m_fDynamicLevel, -2.0f);
  EXPECT_EQ(g_GameParam.m_ucFirstEntry[0], 1);
  EXPECT_EQ(g_GameParam.m_iGameStartTime, 0);

  set_game_start_time();
  EXPECT_NE(g_GameParam.m_iGameStartTime, 0);
  g_GameParam.PlayCounterReset(1);
  g_GameParam.PlayCounterReset(5);  // not a player: nothing
  EXPECT_NE(g_GameParam.m_iPlayStartTime[1], 0);
}

}  // namespace

}  // namespace game_loop_test
