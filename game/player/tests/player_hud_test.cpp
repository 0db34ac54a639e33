// The players' combo, score and HUD layouts, and the shared life gauge,
// with the game layouts opened from a bank: the combo rules and their
// payments, kill scores, the texts the layouts print, the trunks every
// element starts, and the gauge's bars, flash, blink and tour end.
#include "game/player/tests/ArmFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/math/Matrix.h"
#include "game/enemy/tests/TestEnemy.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"

namespace player_hud_test {

namespace {

class Hud : public armtest::ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms();
    acpPlayer::exitUnifiedLife();
    acpPlayer::initUnifiedLife();
    acpPlayer::s_fLife = 100.0f;
  }
  void TearDown() override {
    acpPlayer::finishUnifiedLife();
    acpPlayer::exitUnifiedLife();
    g_VrbRegion = 0;
    ArmRig::TearDown();
  }
  const vrbFenwirth::SSlot& slot(int n) const { return g_pFenwirth->m_slot[n]; }
  FnkTrunk& trunk(int n) const { return *g_pFenwirth->m_slot[n].pTrunk; }
  // Whether branch id b of the slot's trunk exists and is asleep.
  bool asleep(int n, u32 b) const {
    const _fnkBranch* branch = trunk(n).getBranch(b);
    return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) != 0;
  }
  bool awake(int n, u32 b) const {
    const _fnkBranch* branch = trunk(n).getBranch(b);
    return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) == 0;
  }
  const ov::_sFontDef::Variant* values(vrbFenwirth::TEXT_TABLE t) const { return g_pFenwirth->getTextValues(t); }
};

// Combo ----------------------------------------------------------------------

TEST_F(Hud, ATimedOutComboPaysItsTierAndThePopUpShowsIt) {
  struct Row {
    int combo, paid;
    const char* text;
    int trunk;  // the bonus pop-up's trunk for player 1
  };
  for (const Row& r : {Row{9, 0, "", -1}, Row{10, 10, "+1,000", 61}, Row{49, 100, "+10,000", 67},
                       Row{50, 150, "+15,000", 69}, Row{98, 400, "+40,000", 69}}) {
    SCOPED_TRACE(r.combo);
    restart();
    joinPlaying(0);
    acpPlayer& p = *g_pPlayer1;
    p.combo = r.combo;
    p.comboTimer = 180;
    frame();
    EXPECT_EQ(p.combo, 0);
    EXPECT_EQ(p.score, r.paid);
    if (r.trunk < 0) {
      EXPECT_LT(p.comboBonusSlot, 0);
      continue;
    }
    ASSERT_GE(p.comboBonusSlot, 0);
    EXPECT_EQ(slot(p.comboBonusSlot).iTrunkNo, r.trunk);
    EXPECT_STREQ(p.comboBonusText, r.text);
    EXPECT_EQ(values(vrbFenwirth::TEXT_COMB_BONUS)[0].pString, p.comboBonusText);
    EXPECT_EQ(values(vrbFenwirth::TEXT_COMB_BONUS)[2].slValue, r.combo);
    // The pop-up hides once its layout has run 90 frames.
    trunk(p.comboBonusSlot).ServerExec(90.0f);
    trunk(p.comboBonusSlot).ServerPostExec();
    p.calcComboBonus2D();
    EXPECT_TRUE(slot(p.comboBonusSlot).bVisible);
    trunk(p.comboBonusSlot).ServerExec(1.0f);
    trunk(p.comboBonusSlot).ServerPostExec();
    p.calcComboBonus2D();
    EXPECT_FALSE(slot(p.comboBonusSlot).bVisible);
  }
}

TEST_F(Hud, HitsOnEnemiesCountByShotAndBossesOnlyInsideTheirSights) {
  joinPlaying(-1);
  acpPlayer& one = *g_pPlayer1;
  acpPlayer& two = *g_pPlayer2;
  // The enemies are tasks: the rig's task manager deletes them.
  auto& ordinary = *new enemytest::TTestEnemy(3, ov::_sSerial::_sMatrix34::unit);
  auto& boss = *new enemytest::TTestEnemy(21, ov::_sSerial::_sMatrix34::unit);
  auto hit = [](acpPlayer& p, enemytest::TTestEnemy& e, int shot, int flags) {
    e.m_Collision.m_iShotID = shot;
    e.m_Collision.m_iHitFlags = flags;
    p.hitCombo(&e);
  };
  // Two reports of one shot count once, but both clear the counters.
  hit(one, ordinary, 10, 0);
  EXPECT_EQ(one.combo, 1);
  one.comboMissShots = one.comboTimer = 5;
  hit(one, ordinary, 10, 0);
  EXPECT_EQ(one.combo, 1);
  EXPECT_EQ(one.comboMissShots + one.comboTimer, 0);
  // A boss hit outside its sights changes nothing; inside one it counts.
  one.comboMissShots = one.comboTimer = 5;
  hit(one, boss, 11, 0x10);
  EXPECT_EQ(one.combo, 1);
  EXPECT_EQ(one.comboMissShots, 5);
  hit(one, boss, 11, 2);
  EXPECT_EQ(one.combo, 2);
  EXPECT_EQ(one.comboShotId, 11);
  // The 99th hit pays 500 and leaves 0; the 100th starts again at 1.
  one.combo = 98;
  one.score = 0;
  hit(one, ordinary, 12, 0);
  EXPECT_EQ(one.combo, 0);
  EXPECT_EQ(one.score, 500);
  hit(one, ordinary, 13, 0);
  EXPECT_EQ(one.combo, 1);
  // With player 1 out, its hit counts for player 2.
  one.status = acpPlayer::STATUS_OUT;
  hit(one, ordinary, 14, 0);
  EXPECT_EQ(one.combo, 1);
  EXPECT_EQ(two.combo, 1);
  EXPECT_EQ(two.comboShotId, 14);
  two.status = acpPlayer::STATUS_CONTINUE;
  hit(one, ordinary, 15, 0);
  EXPECT_EQ(one.combo + two.combo, 2);
  // An enemy without a shot-collision module counts nothing.
  one.status = acpPlayer::STATUS_PLAY;
  ordinary.m_Modules.m_pCollisionModule = nullptr;
  hit(one, ordinary, 16, 0);
  EXPECT_EQ(one.combo, 1);
  one.hitCombo(nullptr);
}

TEST_F(Hud, PropHitsCountEveryReportForTheModulesPlayer) {
  joinPlaying(-1);
  acpPlayer& one = *g_pPlayer1;
  acpPlayer& two = *g_pPlayer2;
  VRBCollisionGridModule& m = (new enemytest::TTestEnemy(3, ov::_sSerial::_sMatrix34::unit))->m_Collision;
  m.m_iShotID = 4;
  for (int player : {1, 1, 0, -1, 2}) {
    m.m_iPlayer = player;
    HitComboOso(&m);
  }
  EXPECT_EQ(two.combo, 2);
  EXPECT_EQ(one.combo, 1);
  two.status = acpPlayer::STATUS_OUT;
  m.m_iPlayer = 1;
  HitComboOso(&m);
  EXPECT_EQ(one.combo, 2);
  HitComboOso(nullptr);
}

TEST_F(Hud, TheComboTimerRunsOnlyInPlayAndMissedShotsPayTheComboOnTheNinth) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  p.combo = 10;
  p.comboTimer = 0;
  frames(180);
  EXPECT_EQ(p.combo, 10);
  frame();
  EXPECT_EQ(p.combo, 0);
  EXPECT_EQ(p.score, 10);
  // Held (status 4): the timer stands.
  g_GameStatus = 1;
  frame();
  ASSERT_EQ(p.status, acpPlayer::STATUS_IN_GAME);
  p.combo = 10;
  p.comboTimer = 0;
  frames(200);
  EXPECT_EQ(p.combo, 10);
  EXPECT_EQ(p.comboTimer, 0);
  g_GameStatus = 0;
  frame();
  ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
  // Eight machine-gun shots without a hit keep the combo, the ninth pays.
  p.combo = 10;
  p.comboMissShots = 0;
  p.score = 0;
  p.comboTimer = 0;
  script("at " + std::to_string(m_frame) + " press trigger1");
  int shots = 0;
  while (p.combo != 0 && shots < 20) {
    const int before = p.comboMissShots;
    frame();
    if (p.comboMissShots != before) ++shots;
  }
  EXPECT_EQ(p.score, 10);
  EXPECT_EQ(shots, 9);
}

// Score ------------------------------------------------------------------------

TEST_F(Hud, KillsPayTheirPointsLessTheCutAndAtLeastOne) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  p.techScoreCut = 0.5f;
  p.setEnemyTechScoreAdd(1);
  p.setEnemyTechScoreAdd(3);
  EXPECT_EQ(p.score, 2);
  p.setEnemyTechScoreAdd(0);
  EXPECT_EQ(p.score, 2);
  p.techScoreCut = 0.0f;
  p.setEnemyTechScoreAdd(7);
  EXPECT_EQ(p.score, 9);
  p.status = acpPlayer::STATUS_CONTINUE;
  p.setEnemyTechScoreAdd(7);
  EXPECT_EQ(p.score, 9);
}

TEST_F(Hud, TheScoreTextIsAHundredTimesTheScoreWithCommasAndACap) {
  struct Row {
    int score, carried;
    const char* text;
  };
  joinPlaying(-1);
  for (const Row& r : {Row{10, 0, "     1,000"}, Row{1234567, 0, "99,999,999"}, Row{5, 20, "     2,500"},
                       Row{0x7fffffff, 5, "99,999,999"}}) {
    for (int i = 0; i < 2; ++i) {
      acpPlayer& p = **PlayerAddr[i];
      p.score = r.score;
      p.carriedScore = r.carried;
      p.calcScore2D();
      EXPECT_STREQ(p.scoreText, r.text);
      EXPECT_EQ(values(vrbFenwirth::TEXT_SCORE)[i].pString, p.scoreText);
    }
  }
  const acpPlayer& p = *g_pPlayer2;
  u32 count = 0;
  const auto* table = g_pFenwirth->getTextTable(vrbFenwirth::TEXT_SCORE);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getUserData(&trunk(p.scoreSlot)._status, &count), values(vrbFenwirth::TEXT_SCORE));
  EXPECT_EQ(count, 2u);
}

TEST_F(Hud, EveryLayoutStartsItsTrunkForEachPlayer) {
  struct Row {
    const char* name;
    std::function<int(acpPlayer&)> start;  // the slot started
    int move;
    int trunk[2];
  };
  const Row rows[] = {
      {"gauge", [](acpPlayer& p) { return p.hpGaugeSlots[0]; }, 6, {3, 6}},
      {"gauge second part", [](acpPlayer& p) { return p.hpGaugeSlots[1]; }, 6, {11, 11}},
      {"gauge base", [](acpPlayer& p) { return p.hpGaugeSlots[2]; }, 0, {4, 7}},
      {"gauge third part", [](acpPlayer& p) { return p.hpGaugeSlots[3]; }, 6, {71, 71}},
      {"score", [](acpPlayer& p) { return p.scoreSlot; }, 0, {5, 8}},
      {"combo 2",
       [](acpPlayer& p) {
         p.combo = 2;
         p.calcCombo2D();
         return p.comboCountSlot;
       },
       0,
       {39, 40}},
      {"combo 35",
       [](acpPlayer& p) {
         p.combo = 35;
         p.calcCombo2D();
         return p.comboCountSlot;
       },
       0,
       {45, 46}},
      {"combo label", [](acpPlayer& p) { return p.comboLabelSlot; }, 0, {37, 38}},
      {"combo bonus 20",
       [](acpPlayer& p) {
         p.combo = 20;
         p.resetCombo();
         return p.comboBonusSlot;
       },
       0,
       {63, 64}},
      {"teamwork 0",
       [](acpPlayer& p) {
         p.initXShot2D(0);
         return p.xShotSlots[p.index];
       },
       0,
       {52, 51}},
      {"teamwork 1",
       [](acpPlayer& p) {
         p.initXShot2D(1);
         return p.xShotSlots[p.index];
       },
       0,
       {56, 55}},
      {"teamwork 2, first",
       [](acpPlayer& p) {
         p.initXShot2D(2);
         return p.xShotSlots[0];
       },
       0,
       {53, 53}},
      {"teamwork 2, second", [](acpPlayer& p) { return p.xShotSlots[1]; }, 0, {54, 54}},
  };
  joinPlaying(-1);
  for (int i = 0; i < 2; ++i) {
    acpPlayer& p = **PlayerAddr[i];
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << ", player " << i + 1);
      const int n = r.start(p);
      ASSERT_GE(n, 0);
      EXPECT_EQ(slot(n).iTrunkNo, r.trunk[i]);
      EXPECT_EQ(slot(n).eMoveType, r.move);
    }
  }
  // The gauge parts stay hidden and keep animating through the pauses; the
  // base's branch 2 sleeps.
  const acpPlayer& p = *g_pPlayer1;
  for (int n : p.hpGaugeSlots) {
    EXPECT_FALSE(slot(n).bVisible);
    EXPECT_FALSE(slot(n).bPausable);
  }
  EXPECT_TRUE(asleep(p.hpGaugeSlots[2], 2));
  // The combo number prints the "comb" values.
  g_pPlayer1->combo = 5;
  g_pPlayer1->calcCombo2D();
  ASSERT_GE(p.comboCountSlot, 0);
  u32 count = 0;
  const auto* table = g_pFenwirth->getTextTable(vrbFenwirth::TEXT_COMB);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getUserData(&trunk(p.comboCountSlot)._status, &count), values(vrbFenwirth::TEXT_COMB));
}

TEST_F(Hud, TeamworkTypeThreeOnlyClearsTheFourSlots) {
  joinPlaying(-1);
  acpPlayer& one = *g_pPlayer1;
  acpPlayer& two = *g_pPlayer2;
  one.initXShot2D(2);
  two.xShotSlots[1] = g_pFenwirth->set(g_pFenwirth->getDataNo("ok_sp_game.fnr", 2), vrbFenwirth::MOVE_NONE, 51);
  for (int n : {one.xShotSlots[0], one.xShotSlots[1], two.xShotSlots[1]}) ASSERT_GE(n, 0);
  const int freed[3] = {one.xShotSlots[0], one.xShotSlots[1], two.xShotSlots[1]};
  one.initXShot2D(3);
  for (acpPlayer** p : PlayerAddr) {
    for (int n : (*p)->xShotSlots) EXPECT_EQ(n, -1);
  }
  for (int n : freed) EXPECT_NE(slot(n).iState, vrbFenwirth::STATE_RUNNING) << n;
  EXPECT_EQ(slot(one.scoreSlot).iState, vrbFenwirth::STATE_RUNNING);
}

TEST_F(Hud, TheComboLabelCarriesAtMostTwoFramesIntoTheNewLabel) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  for (float ran : {1.0f, 5.0f}) {
    SCOPED_TRACE(ran);
    p.combo = 2;
    p.calcCombo2D();
    ASSERT_GE(p.comboLabelSlot, 0);
    trunk(p.comboLabelSlot).ServerExec(ran);
    trunk(p.comboLabelSlot).ServerPostExec();
    p.combo = 3;
    p.calcCombo2D();
    EXPECT_EQ(trunk(p.comboLabelSlot).getElapsedTime(), std::min(ran, 2.0f));
    EXPECT_EQ(values(vrbFenwirth::TEXT_COMB)[0].slValue, 3);
    p.combo = 0;
    p.calcCombo2D();
  }
}

TEST_F(Hud, TheKidnapInstructionsFollowTheRegionAndTheirDelays) {
  struct Row {
    int region;
    const char* file;
  };
  for (const Row& r : {Row{1, "ok_sp_action_inst_Boss2p.fnr"}, Row{2, "ok_sp_English_action_inst_Boss2p.fnr"}}) {
    g_VrbRegion = static_cast<u8>(r.region);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(testing::Message() << r.region << ", player " << i + 1);
      acpPlayer& p = **PlayerAddr[i];
      p.kidnapped = 1;
      p.initStartKidnap2D(60);
      for (int f = 0; f < 60; ++f) p.calcKidnap2D();
      EXPECT_LT(p.kidnap2DSlot, 0);
      p.calcKidnap2D();
      ASSERT_GE(p.kidnap2DSlot, 0);
      EXPECT_EQ(slot(p.kidnap2DSlot).iDataNo, g_pFenwirth->getDataNo(r.file, 2));
      EXPECT_EQ(slot(p.kidnap2DSlot).iTrunkNo, i == 0 ? 2 : 0);
      p.kidnapped = 0;
      p.initEndKidnap2D(0);
      p.calcKidnap2D();
      EXPECT_EQ(slot(p.kidnap2DSlot).iTrunkNo, i == 0 ? 3 : 1);
      EXPECT_EQ(p.kidnap2DDelay, 0);
      p.delKidnap2D();
    }
  }
}

TEST_F(Hud, TheHudGoesAndTheScoreComesBackWithTheGauge) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  ASSERT_TRUE(p.hpGaugeOn);
  ASSERT_TRUE(slot(p.scoreSlot).bVisible);
  p.setHpGaugeBack(false);
  EXPECT_FALSE(slot(p.scoreSlot).bVisible);
  EXPECT_TRUE(p.hpGaugeHidden);
  p.setHpGaugeBack(true);
  EXPECT_TRUE(slot(p.scoreSlot).bVisible);
  p.OffScore2D();
  p.hpGaugeOn = 0;
  p.setHpGaugeBack(true);
  EXPECT_FALSE(slot(p.scoreSlot).bVisible);
  // A negative slot number other than -1 is no slot either.
  p.scoreSlot = -7;
  p.OnScore2D();
  p.calcScore2D();
  p.delScore2D();
  EXPECT_EQ(p.scoreSlot, -1);
}

// The shared life gauge -----------------------------------------------------------

class Gauge : public Hud {
 protected:
  void SetUp() override {
    Hud::SetUp();
    g_pCbord = new VRBCbord;
    acpPlayer::calcUnifiedLife();  // starts the gauge
  }
  void TearDown() override {
    delete g_pCbord;
    g_pCbord = nullptr;
    Hud::TearDown();
  }
  const ZvMatrix& matrix(int i) const { return trunk(acpPlayer::s_iULID[i])._status._coordinate; }
  static void frame() {
    acpPlayer::calcUnifiedLife();
    ++ov::_sSystem::ulCount;
  }
};

TEST_F(Gauge, TheBarsScaleByTheLifeAndItsExcessOverAHundred) {
  for (int i = 0; i < acpPlayer::kGaugeSlots; ++i) ASSERT_GE(acpPlayer::s_iULID[i], 0) << i;
  EXPECT_TRUE(acpPlayer::s_bNoPlayer);
  struct Row {
    float life, first, excess;
  };
  for (const Row& r : {Row{100, 1.0f, 0}, Row{40, 0.4f, 0}, Row{130, 1.0f, 0.3f}, Row{0.5f, 0.01f, 0}}) {
    SCOPED_TRACE(r.life);
    acpPlayer::s_fLife = acpPlayer::s_fLifeOld = r.life;
    frame();
    EXPECT_FLOAT_EQ(matrix(0).m[0], r.first);
    EXPECT_EQ(matrix(0).m[3], -307.5f);
    EXPECT_FLOAT_EQ(matrix(4).m[0], r.excess);
    // The trail shows the life it held, which the bar step does not raise.
    EXPECT_FLOAT_EQ(matrix(2).m[0], std::min(r.life, 100.0f) * 0.01f);
    EXPECT_FLOAT_EQ(matrix(5).m[0], r.excess);
    for (int k : {1, 2, 4, 6, 7, 8, 9, 11, 12, 13, 14}) EXPECT_EQ(matrix(0).m[k], 0.0f) << k;
    for (int k : {5, 10, 15}) EXPECT_EQ(matrix(0).m[k], 1.0f) << k;
  }
  EXPECT_EQ(acpPlayer::s_fLife, 1.0f);  // half a point shows as one
}

TEST_F(Gauge, ALossFlashesByItsSizeThenTheTrailRunsDown) {
  struct Row {
    float before, after;
    int branch;
  };
  for (const Row& r : {Row{100, 65, 4}, Row{100, 75, 3}, Row{100, 85, 2}, Row{100, 95, 1}, Row{140, 120, 0}}) {
    SCOPED_TRACE(r.after);
    acpPlayer::s_fLife = acpPlayer::s_fLifeOld = r.before;
    acpPlayer::s_iLifeFlashCount = 0;
    frame();
    const int flash = acpPlayer::s_iULID[3];
    acpPlayer::s_fLife = r.after;
    frame();  // the flash starts
    EXPECT_EQ(acpPlayer::s_iLifeFlashCount, 30);
    frame();
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(awake(flash, static_cast<u32>(b)), b == r.branch) << b;
    EXPECT_TRUE(slot(flash).bVisible);
    EXPECT_FLOAT_EQ(matrix(3).m[3], std::min(r.after, 100.0f) * 6.15f - 307.5f);
    EXPECT_FLOAT_EQ(matrix(6).m[3], std::max(r.after - 100.0f, 0.0f) * 6.15f - 307.5f);
    // The trail holds about 29 frames, then falls a point a frame.
    for (int f = 0; f < 27; ++f) frame();
    EXPECT_EQ(acpPlayer::s_fLifeOld, r.before);
    frame();
    EXPECT_EQ(acpPlayer::s_fLifeOld, r.before - 1.0f);
    for (int f = 0; f < 200; ++f) frame();
    EXPECT_EQ(acpPlayer::s_fLifeOld, r.after);
    EXPECT_FALSE(slot(flash).bVisible);
  }
}

TEST_F(Gauge, LowLifeBlinksTheFrameEveryTwentyFramesAndTheBoardShowsTheLife) {
  const int frameSlot = acpPlayer::s_iULID[1];
  // The blinking branch sleeps until the life is low, wakes on the blink
  // frames and sleeps again once the life is back at 25.
  EXPECT_TRUE(asleep(frameSlot, 2));
  acpPlayer::s_fLife = acpPlayer::s_fLifeOld = 24.9f;
  ov::_sSystem::ulCount = 1;
  for (int f = 0; f < 40; ++f) frame();
  EXPECT_TRUE(awake(frameSlot, 2));
  acpPlayer::s_fLife = acpPlayer::s_fLifeOld = 25.0f;
  frame();
  EXPECT_TRUE(asleep(frameSlot, 2));
  // The ride board's life LEDs follow the life in steps of 10.
  u8 codes[3];
  for (int i = 0; i < 3; ++i) {
    acpPlayer::s_fLife = acpPlayer::s_fLifeOld = 95.0f - 40.0f * static_cast<float>(i);
    frame();
    codes[i] = g_pCbord->m_uLedLife;
  }
  EXPECT_NE(codes[0], codes[1]);
  EXPECT_NE(codes[1], codes[2]);
}

TEST_F(Gauge, AnEmptyLifeEndsTheTourAfterAHundredAndTwentyFrames) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  // The game loop's order: the players, then the gauge.
  auto step = [this] {
    PlayerRig::frame();
    acpPlayer::calcUnifiedLife();
  };
  step();
  ASSERT_TRUE(acpPlayer::s_bDisp);
  p.decLife(500.0f, false);
  step();
  EXPECT_EQ(p.status, acpPlayer::STATUS_CONTINUE);
  EXPECT_TRUE(g_bContinuePause);
  ASSERT_GE(p.continueSlots[0], 0);
  EXPECT_EQ(slot(p.continueSlots[0]).iDataNo, g_pFenwirth->getDataNo("ok_sp_tourend.fnr", 2));
  EXPECT_EQ(slot(p.continueSlots[0]).iDrawGroup, 0);
  // The tour's end shows over the paused game: its layout steps (a trunk
  // never stepped draws nothing) while the pause holds the other slots.
  g_pFenwirth->exec();
  EXPECT_NE(trunk(p.continueSlots[0]).flags & FnkTrunk::FLAG_RUNNING, 0u);
  EXPECT_FALSE(acpPlayer::s_bDisp);
  for (int f = 2; f <= 120; ++f) {
    step();
    ASSERT_FALSE(acpPlayer::isNoPlayerGameOverOK()) << f;
  }
  step();
  EXPECT_TRUE(acpPlayer::isNoPlayerGameOverOK());
  EXPECT_EQ(p.continueSlots[0], -1);
  g_bContinuePause = false;
}

TEST_F(Gauge, TheGaugeShowsWhileAPlayersGaugeIsOnAndNoHudIsTakenAway) {
  acpPlayer& p = *g_pPlayer1;
  auto shown = [this] {
    int n = 0;
    for (int s : acpPlayer::s_iULID) n += slot(s).bVisible ? 1 : 0;
    return n;
  };
  frame();
  EXPECT_EQ(shown(), 0);
  p.hpGaugeOn = 1;
  frame();
  EXPECT_TRUE(acpPlayer::s_bDisp);
  EXPECT_EQ(shown(), 5);  // all but the flashes
  g_pPlayer2->hpGaugeHidden = 1;
  frame();
  EXPECT_EQ(shown(), 0);
  g_pPlayer2->hpGaugeHidden = 0;
  p.hpGaugeOn = 0;
  frame();
  EXPECT_EQ(shown(), 0);
  // A ride nobody joined shows it in play while the life lasts.
  g_GameMode = 7;
  frame();
  EXPECT_EQ(shown(), 5);
  g_GameMode = 0;
  acpPlayer::finishUnifiedLife();
  for (int s : acpPlayer::s_iULID) EXPECT_EQ(s, -1);
  EXPECT_FALSE(acpPlayer::s_bStart);
}

// A scene cut short frees the effects group the gauge's pieces stand in. The
// gauge starts them again on its next step, with the life it had and shown
// as it was; a layout that took one of the freed slots meanwhile is left to
// its owner, neither placed nor freed by the gauge.
TEST_F(Gauge, APieceLostToACutShortSceneComesBackAndAnotherLayoutInItsSlotIsLeftAlone) {
  g_pPlayer1->hpGaugeOn = 1;
  acpPlayer::s_fLife = acpPlayer::s_fLifeOld = 60.0f;
  frame();
  ASSERT_TRUE(acpPlayer::s_bDisp);
  const int data = g_pFenwirth->getDataNo("ok_sp_game.fnr", 0);
  const int bar = acpPlayer::s_iULID[0];
  g_pFNScene->del();
  ASSERT_EQ(slot(bar).iState, vrbFenwirth::STATE_FREE);
  // Another layout (the score's trunk) takes the bar's old slot first.
  const int other = bar;
  g_pFenwirth->m_slot[other].iState = vrbFenwirth::STATE_RESERVED;
  g_pFenwirth->makeTrunk(other, data, vrbFenwirth::MOVE_NONE, 5);
  frame();
  const int trunks[] = {3, 4, 11, 71, 72, 73, 71};
  for (int i = 0; i < acpPlayer::kGaugeSlots; ++i) {
    SCOPED_TRACE(i);
    const vrbFenwirth::SSlot& s = slot(acpPlayer::s_iULID[i]);
    EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(s.iTrunkNo, trunks[i]);
    EXPECT_EQ(s.iDrawGroup, 0);
    EXPECT_EQ(s.bVisible, i != 3 && i != 6);
  }
  EXPECT_NE(acpPlayer::s_iULID[0], other);
  EXPECT_FLOAT_EQ(matrix(0).m[0], 0.6f);
  EXPECT_TRUE(asleep(acpPlayer::s_iULID[1], 2));
  EXPECT_EQ(slot(other).iTrunkNo, 5);
  acpPlayer::finishUnifiedLife();
  EXPECT_EQ(slot(other).iState, vrbFenwirth::STATE_RUNNING);
  g_pFenwirth->del(other);
}

}  // namespace

}  // namespace player_hud_test
