// The players' least form of life: joining on a start request, a play that lasts the
// set number of frames, going out at life 0, the game-over test 121 frames
// after the last frame of play, and damage shortening the play.
#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"

namespace {

class Players : public testing::Test {
 protected:
  void SetUp() override {
    new_Player();
    g_pPlayer1->initStage();
    g_pPlayer2->initStage();
    acpPlayer::setPlayFrames(300);
    acpPlayer::initUnifiedLife();
  }
  void TearDown() override {
    delete_Player();
    acpPlayer::setPlayFrames(3600);
    g_bContinuePause = false;
  }
  // One frame of the game flow's tail: both players, then the shared life.
  static void frame() {
    g_pPlayer1->exec();
    g_pPlayer2->exec();
    acpPlayer::calcUnifiedLife();
  }
  // Frames until player 1 is out again; the frames in which life was taken.
  static int playUntilOut() {
    int played = 0;
    while (g_pPlayer1->status != acpPlayer::STATUS_OUT && played < 100000) {
      if (g_pPlayer1->isInPlay() && acpPlayer::s_fLife > 0) ++played;
      frame();
    }
    return played;
  }
};

TEST_F(Players, AStartRequestJoinsAndALonePlayLastsItsFrames) {
  EXPECT_EQ(acpPlayer::s_fLife, 100.0f);
  frame();
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  g_pPlayer1->setStartReq();
  frame();
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_JOINING);
  EXPECT_EQ(acpPlayer::s_fLife, 100.0f);  // joining takes no life
  frame();
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_PLAY);
  EXPECT_EQ(g_pPlayer2->status, acpPlayer::STATUS_OUT);

  // That frame was the first of play: 299 more take the rest of the life.
  for (int i = 1; i < 300; ++i) {
    EXPECT_GT(acpPlayer::s_fLife, 0.0f) << i;
    frame();
  }
  EXPECT_EQ(acpPlayer::s_fLife, 0.0f);
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_PLAY);
  frame();  // out on its next exec
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  // The game-over test holds 121 frames after the last frame of play.
  for (int later = 2; later <= 120; ++later) {
    frame();
    EXPECT_FALSE(acpPlayer::isNoPlayerGameOverOK()) << later;
  }
  frame();
  EXPECT_TRUE(acpPlayer::isNoPlayerGameOverOK());
}

TEST_F(Players, DamageShortensThePlayWhateverTheAddedLife) {
  struct Row {
    int addLife;  // the operator's setting: 10 more life a step
    float damage;
    int played;
  };
  const Row rows[] = {{0, 0, 300}, {0, 50, 150}, {0, -5, 300}, {0, 99.9f, 1}, {0, 250, 1}, {2, 0, 300}, {2, 60, 150}};
  g_pBackup = new acpBackup;
  for (Row row : rows) {
    g_pBackup->setEEPROM_add_life(row.addLife);
    acpPlayer::initUnifiedLife();
    EXPECT_EQ(acpPlayer::s_fLife, 100.0f + 10.0f * static_cast<float>(row.addLife));
    g_pPlayer1->init();
    g_pPlayer1->initStage();
    g_pPlayer1->setStartReq();
    frame();
    frame();
    g_pPlayer1->decLife(row.damage, false);
    EXPECT_GE(acpPlayer::s_fLife, 0.0f);
    EXPECT_EQ(playUntilOut() + 1, row.played) << row.addLife << ", " << row.damage;
  }
  delete g_pBackup;
  g_pBackup = nullptr;
}

TEST_F(Players, GameOverWaitsForEveryPlayerAndToOverEndsAPlay) {
  g_pPlayer1->setStartReq();
  g_pPlayer2->setStartReq();
  frame();
  frame();
  EXPECT_TRUE(g_pPlayer1->isInPlay() && g_pPlayer2->isInPlay());
  g_pPlayer1->decLife(1000, false);
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(g_pPlayer2->status, acpPlayer::STATUS_OUT);
  EXPECT_TRUE(acpPlayer::isNoPlayerGameOverOK());

  acpPlayer::initUnifiedLife();
  EXPECT_FALSE(acpPlayer::isNoPlayerGameOverOK());
  g_pPlayer2->toOver();
  frame();
  EXPECT_EQ(g_pPlayer2->status, acpPlayer::STATUS_OUT);
  new_Player();  // again: the same players
  delete_Player();
  delete_Player();
  EXPECT_EQ(g_pPlayer1, nullptr);
  new_Player();
}

}  // namespace
