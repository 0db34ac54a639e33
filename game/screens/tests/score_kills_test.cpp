// Kill reports through the score manager with the players' HUD layouts
// opened: the tech score booked, the teamwork sum and maximum in exact
// single precision, and the cross-fire pop-up each kill shows.
#include "game/player/tests/ArmFixtures.h"

#include <gtest/gtest.h>

#include "game/screens/ScoreManager.h"

namespace score_kills_test {

namespace {

class ScoreKills : public armtest::ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms();
    g_pScoreManager = &scores;
    joinPlaying(-1);
  }
  void TearDown() override {
    g_pScoreManager = nullptr;
    ArmRig::TearDown();
  }
  // Which players are in play.
  void play(bool two) {
    ASSERT_TRUE(g_pPlayer1->isInPlay());
    g_pPlayer2->status = two ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    setIsBothPlayerInPlay();
  }
  int trunkOf(int slot) const { return slot >= 0 ? g_pFenwirth->m_slot[slot].iTrunkNo : -1; }

  ScoreManager scores;
};

enum Effect { kNone = -1, kOwnSide = 0, kBothSides = 2 };

TEST_F(ScoreKills, ATableOfKillReports) {
  struct Row {
    const char* name;
    bool pair;
    int player;
    enemyDeathParam report;  // flags, score, hits, share, screen x, depth, kind
    float sum;               // the teamwork sum after it, from 50
    int maximum;             // the teamwork maximum after it, from 100
    Effect effect;
  };
  // f = 1 - |share - 0.5| x 1.2; cross-fire (player 1 right of 0.333,
  // player 2 left of -0.333) with a mark bit or a depth under 50 adds 1
  // (a boss 0.04) and caps f at 1; sum += hits x f.
  const Row rows[] = {
      {"one hit", true, 0, {0, 10, 1, 0.5f, 0.0f, 40.0f, 3}, 50.0f, 100, kNone},
      {"one player", false, 0, {0, 10, 2, 0.5f, 0.0f, 40.0f, 3}, 50.0f, 100, kNone},
      {"an even share", true, 0, {0, 10, 2, 0.5f, 0.0f, 40.0f, 3}, 52.0f, 102, kBothSides},
      {"player 1 alone", true, 0, {0, 10, 2, 1.0f, 0.0f, 40.0f, 3}, 50.8f, 102, kNone},
      {"a share of 0.75", true, 0, {0, 10, 3, 0.75f, 0.0f, 40.0f, 3}, 52.1f, 103, kNone},
      {"a share of 0.6 on its own side", true, 0, {0, 10, 4, 0.6f, -0.9f, 40.0f, 3}, 53.52f, 104, kBothSides},
      {"cross-fire near", true, 0, {0, 10, 2, 1.0f, 0.5f, 40.0f, 3}, 52.0f, 102, kOwnSide},
      {"cross-fire far", true, 0, {0, 10, 2, 1.0f, 0.5f, 60.0f, 3}, 50.8f, 102, kNone},
      {"cross-fire far, mark bit 1", true, 0, {2, 10, 2, 1.0f, 0.5f, 60.0f, 3}, 52.0f, 102, kOwnSide},
      {"cross-fire far, mark bit 0", true, 0, {1, 10, 2, 0.0f, 0.5f, 60.0f, 3}, 52.0f, 102, kOwnSide},
      {"cross-fire on a boss", true, 0, {0, 10, 2, 1.0f, 0.5f, 40.0f, 22}, 50.88f, 102, kOwnSide},
      {"cross-fire on a boss, even share", true, 0, {0, 10, 2, 0.5f, 0.5f, 40.0f, 20}, 52.0f, 102, kOwnSide},
      {"cross-fire on the last boss", true, 0, {0, 10, 2, 1.0f, 0.5f, 40.0f, 24}, 50.88f, 102, kOwnSide},
      {"cross-fire on kind 25, no boss", true, 0, {0, 10, 2, 1.0f, 0.5f, 40.0f, 25}, 52.0f, 102, kOwnSide},
      {"cross-fire far, any share", true, 0, {0, 10, 2, 0.2f, 0.5f, 60.0f, 3}, 51.28f, 102, kNone},
      {"player 2's cross-fire", true, 1, {0, 10, 2, 0.0f, -0.5f, 40.0f, 3}, 52.0f, 102, kOwnSide},
      {"player 2 on the right", true, 1, {0, 10, 2, 0.5f, 0.5f, 40.0f, 3}, 52.0f, 102, kBothSides},
      {"at the third's edge", true, 0, {0, 10, 2, 1.0f, 0.333f, 40.0f, 3}, 50.8f, 102, kNone},
      {"player 2 far, no mark", true, 1, {0, 10, 5, 0.3f, -0.334f, 70.0f, 24}, 53.8f, 105, kNone},
  };
  const int ownTrunk[2] = {52, 51};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(r.pair);
    scores.initCompatibility();
    for (acpPlayer** p : PlayerAddr) {
      (*p)->delXShot2D();
      (*p)->score = 0;
    }
    enemyDeathParam report = r.report;
    SetEnemyDeathParam(r.player, &report);
    acpPlayer& killer = **PlayerAddr[r.player];
    acpPlayer& other = **PlayerAddr[r.player ^ 1];
    EXPECT_EQ(killer.score, 10);
    EXPECT_EQ(other.score, 0);
    EXPECT_EQ(scores.m_fCompatibility, r.sum);
    EXPECT_EQ(scores.m_iCompatibilityMax, r.maximum);
    switch (r.effect) {
      case kNone:
        for (acpPlayer** p : PlayerAddr) {
          EXPECT_EQ((*p)->xShotSlots[0], -1);
          EXPECT_EQ((*p)->xShotSlots[1], -1);
        }
        break;
      case kOwnSide:
        EXPECT_EQ(trunkOf(killer.xShotSlots[r.player]), ownTrunk[r.player]);
        EXPECT_EQ(killer.xShotSlots[r.player ^ 1], -1);
        break;
      case kBothSides:
        EXPECT_EQ(trunkOf(killer.xShotSlots[0]), 53);
        EXPECT_EQ(trunkOf(killer.xShotSlots[1]), 54);
        break;
    }
  }
}

TEST_F(ScoreKills, TheHudShowsTheKillsScore) {
  play(true);
  enemyDeathParam report{0, 25, 1, 1.0f, 0.0f, 40.0f, 29};
  SetEnemyDeathParam(1, &report);
  frame();
  EXPECT_STREQ(g_pPlayer2->scoreText, "     2,500");
}

}  // namespace

}  // namespace score_kills_test
