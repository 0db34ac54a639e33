// The direction script's events checked entry by entry against tables typed
// from the script, the ids without entries, firing twice, the scene table,
// and the callbacks the script's function-call directions use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/tests/DirectionFixture.h"
#include "game/stage/tests/DirectionProbe.h"
#include "platform/arcade/game/System.h"

namespace direction_script_test {

namespace {

using directiontest::DirectionTasks;

using directiontest::chain;
using directiontest::Made;

// Builds the expected entry of a voice line from its sound number through the game's own name
// table, so the tables below pin which number is used and not how its file is spelled.
std::string voice(int n) { return std::string("V ") + vrbSoundGetOSQFileName(n); }

// Each test starts from region 1, status 0 and no boss mode, with an empty task set. Firing an
// event fills the chain, and expectMade compares that chain with a typed table.
class Script : public testing::Test {
 protected:
  void SetUp() override {
    // The region is a global shared with other tests in the process, so the value found here is
    // kept and TearDown puts it back.
    region = g_VrbRegion;
    g_VrbRegion = 1;
    g_GameStatus = 0;
    g_PlayerBossMode = 0;
  }
  void TearDown() override {
    tasks.reset();
    // The tests point these globals at objects on the test body's stack, which are already gone
    // when TearDown runs. They must be nulled here or the next test would follow them.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pVehicle = nullptr;
    g_pFNScene = nullptr;
    g_pScoreManager = nullptr;
    g_VrbRegion = region;
    g_GameStatus = 0;
    g_PlayerBossMode = 0;
  }
  // Compares in creation order, not by time. The size check comes first because the loop indexes
  // both lists by the same i. A failed ASSERT leaves only this helper, so the calling test runs
  // on.
  void expectMade(const std::vector<Made>& expected) {
    const std::vector<Made> made = chain();
    ASSERT_EQ(made.size(), expected.size());
    for (size_t i = 0; i < made.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i + 1 << " " << expected[i].entry);
      EXPECT_EQ(made[i].entry, expected[i].entry);
      // The script's times are written to five decimals.
      EXPECT_NEAR(made[i].delay, expected[i].delay, 1e-5);
      EXPECT_NEAR(made[i].end, expected[i].end, 1e-5);
    }
  }

  DirectionTasks& game() { return *tasks; }

  u8 region = 0;
  // Declared before the tasks, so requests are logged from the moment the tasks exist.
  audiotest::RequestLogScope log;
  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
};

TEST_F(Script, EventZeroIsTheOpeningOfStageOne) {
  new_DirectionStageEvent(0);
  // No frame has been stepped yet, so the stream is requested while the event is being made and
  // not by a direction that acts later.
  ASSERT_EQ(log.of("test_request_omq").size(), 1u);
  EXPECT_EQ(log.of("test_request_omq")[0].file, "sp_st1_opening.omq");
  expectMade({
      {"S17(2,3,-1)", 0, 1},
      {"L460", 0, 1.24f},
      {"L461", 1.54f, 2.08f},
      {"L462", 2.58f, 4.21f},
      {"L463", 5.32f, 8.06f},
      {"L464", 9.05f, 11.21f},
      {"F mn_spray02.fnr", 9.33333f, 109.33333f},
      {"A4/120", 9.33333f, 10.33333f},
      {"S4(0,0,0)", 10.6f, 11.6f},
      {"P si_cam_sp_opening_a.ixo 680", 0, 683},
      {"L410", 11.22f, 12.02f},
      {"V RIK_SP_005.osq", 11.22f, 12.02f},
      {"F ok_sp_sen_hosoku1.fnr", 12.1f, 14.1f},
      {"L496", 12.1f, 13.1f},
      {voice(496), 12.1f, 13.1f},
  });
  EXPECT_EQ(game().tasks(), 15) << "nothing outside the chain";
}

TEST_F(Script, EventSeventySixIsTheFrogBossEntrance) {
  acpPlayer player1(0);
  player1.status = acpPlayer::STATUS_IN_GAME;
  g_pPlayer1 = &player1;
  new_DirectionStageEvent(76);
  // Boss mode is set by the event itself, before the first frame.
  EXPECT_EQ(g_PlayerBossMode, 1);
  expectMade({
      {"U1 6(30,0,0)", 0.9f, 0.93333f},
      {"L63", 0.7f, 2.7f},
      {voice(63), 0.7f, 2.7f},
      {"AudioEnv(68428552, 1, 120, 100, 0)", 0, 3},
      {"L198", 3, 4},
      {voice(198), 3, 4},
      {"S2(0,0,0)", 3, 4},
      {"S1(0,0,0)", 3.5f, 4.5f},
  });
  // PlayerToHarrok, PlayerReturnHarrok and PlayerGunset outside the chain.
  EXPECT_EQ(game().tasks(), 8 + 3);
  // One frame is enough for PlayerToHarrok, and it also takes one off the cue's start delay, as
  // checked below.
  game().frame();
  EXPECT_EQ(g_GameStatus, 1) << "PlayerToHarrok at once";
  // The cue starts 120 frames later with local panning.
  const auto* cue = dynamic_cast<const TDirectionAudioEnv*>(TDirection::s_pLast->m_pNext->m_pNext->m_pNext->m_pNext);
  // s_pLast is the newest of the eight entries and m_pNext leads to the older ones: from S1 over
  // S2, the voice of 198 and L198 to the cue, the fourth entry. The cast gives null if the order
  // or the kind changes.
  ASSERT_NE(cue, nullptr);
  // The entry was made with 120 frames and one has been stepped.
  EXPECT_EQ(cue->m_iStartDelay, 119);
  EXPECT_EQ(cue->m_iType, 1);
}

TEST_F(Script, TheEndingsEventsOneSeventyFourAndFive) {
  // The f()! entry is made last although its delay, 24.483, is shorter than the 26 of the two
  // before it. A table sorted by time would fail.
  new_DirectionStageEvent(174);
  expectMade({
      {"L491", 1.18f, 4.38f},
      {"L492", 6.43f, 8.23f},
      {"L395", 13.42f, 19.28f},
      {"L396", 19.29f, 22.01f},
      {"L259", 22.02f, 23.2f},
      {"S7(0,1,30)", 1.26667f, 2.26667f},
      {"S7(2,1,60)", 4.53333f, 5.53333f},
      {"A4/60", 4.53333f, 5.53333f},
      {"S9(2,19,0)", 8.66667f, 9.66667f},
      {"A1/127", 18.9f, 19.9f},
      {"L440", 26, 29},
      {"V! MIR_SP_110_A.osq", 26, 29},
      {"f()!", 24.483f, 24.51633f},
  });
  // Without this clear the chain would still hold the 13 entries of event 174 when the 12 of event
  // 175 are compared.
  TDirection::AllClear();
  new_DirectionStageEvent(175);
  expectMade({
      {"L493", 1.1f, 1.46f},
      {"L494", 2.32f, 4.19f},
      {"L495", 5.35f, 7.43f},
      {"L395", 13.38f, 19.28f},
      {"L396", 19.29f, 21.19f},
      {"L437", 21.17f, 24.29f},
      {"S7(2,1,60)", 1.23333f, 2.23333f},
      {"S7(0,1,60)", 13.81667f, 14.81667f},
      {"A1/128", 18.9f, 19.9f},
      {"L502", 26, 30},
      {"V! GDE_SP_057_A.osq", 26, 30},
      {"f()!", 24.483f, 24.51633f},
  });
  TDirection::AllClear();
}

TEST_F(Script, RegionTwoTakesTheEnglishNote) {
  // SetUp chose region 1, so the other region has to be set before the event is fired.
  g_VrbRegion = 2;
  new_DirectionStageEvent(0);
  int english = 0, japanese = 0;
  for (const Made& m : chain()) {
    // A comparison adds 0 or 1, so the sums count matching entries. Checking both names shows that
    // one note replaces the other and is not added to it.
    english += m.entry == "F ok_sp_English_sen_hosoku1.fnr";
    japanese += m.entry == "F ok_sp_sen_hosoku1.fnr";
  }
  EXPECT_EQ(english, 1);
  EXPECT_EQ(japanese, 0);
}

TEST_F(Script, FiringTwiceMakesTwoSetsAndTheClearSparesOnlyOutsideCalls) {
  new_DirectionStageEvent(76);
  // The eight entries in the chain, without the three calls outside it, which s_iCount does not
  // count.
  const int once = TDirection::s_iCount;
  new_DirectionStageEvent(76);
  EXPECT_EQ(TDirection::s_iCount, 2 * once);
  new_DirectionStageEvent(174);
  // Event -1 creates nothing and empties the chain: here the two sets of event 76 and the one of
  // event 174.
  new_DirectionStageEvent(-1);
  EXPECT_EQ(TDirection::s_iCount, 0);
  EXPECT_EQ(game().tasks(), 6) << "the six calls of event 76 outside the chain";
}

TEST_F(Script, TheSceneTableAndTheScriptsFlag) {
  EXPECT_EQ(g_bChangeSeat, 1);
  struct Row {
    int scene, event;
  };
  // Scenes without an event and numbers such as -1 or 100000 all give -1. The same number handed
  // to new_DirectionStageEvent clears the chain.
  for (const Row& row : {Row{0, 1}, Row{85, 174}, Row{86, 175}, Row{3, -1}, Row{70, 173}, Row{71, 173},
                         Row{117, -1}, Row{-1, -1}, Row{118, -1}, Row{100000, -1}}) {
    EXPECT_EQ(getSceneDirection(row.scene), row.event) << row.scene;
  }
  // Counts the scenes that have an event, not the different events: scenes 70 and 71 both lead to
  // 173. Adding or dropping a table row has to change this number too.
  int events = 0;
  for (s32 e : scene_direction) events += e != -1;
  EXPECT_EQ(events, 32);
  EXPECT_EQ(dir_sound_data_stage3_side[1].sound, 62);
  EXPECT_EQ(dir_sound_data_stage3_side[1].speaker, 5);
}

// The callbacks ------------------------------------------------------------

TEST_F(Script, GunModesAndGaugesReachBothPlayersFirstPlayerFirst) {
  acpPlayer player1(0), player2(1);
  g_pPlayer1 = &player1;
  g_pPlayer2 = &player2;
  struct Row {
    void (*fn)();
    int mode;
  };
  for (const Row& row : {Row{DirChangeOar, 2}, Row{PlayerGunset, 1}, Row{PlayerPachinkoSet, 3}}) {
    // Minus one is none of the expected modes, so a request left by the row before cannot pass for
    // this one.
    player1.gunModeReq = player2.gunModeReq = -1;
    row.fn();
    EXPECT_EQ(player1.gunModeReq, row.mode);
    EXPECT_EQ(player2.gunModeReq, row.mode);
  }
  // The gauge callbacks take the HUD away and bring it back for both.
  PlayerHPGaugeOFF();
  EXPECT_TRUE(player1.hpGaugeHidden && player2.hpGaugeHidden);
  PlayerHPGaugeON();
  EXPECT_FALSE(player1.hpGaugeHidden || player2.hpGaugeHidden);
  // Player 1 still holds request 3 from the last row, so the 1 below proves that this call reached
  // him with player 2 missing.
  g_pPlayer2 = nullptr;
  PlayerGunset();  // one player: no crash, that one served
  EXPECT_EQ(player1.gunModeReq, 1);
}

TEST_F(Script, TheGameStatusAroundTheScriptedMoments) {
  vrbFNScene scene;
  g_pFNScene = &scene;
  PlayerToHarrok();
  EXPECT_EQ(g_GameStatus, 1);
  // A scene in state 0 or 1 sends the return to status 2. Only the idle state further down brings
  // the status back to 0.
  for (int state : {0, 1}) {
    scene.m_iState = state;
    PlayerReturnHarrok();
    EXPECT_EQ(g_GameStatus, 2) << state;
  }
  scene.m_iState = vrbFNScene::kStateIdle;
  PlayerReturnHarrok();
  EXPECT_EQ(g_GameStatus, 0);
}

TEST_F(Script, TheElephantCues) {
  SetElephantSE_L();
  SetElephantSE_R();
  // The log keeps the order of the calls, so the first cue is the left one. The left cue has the
  // higher number of the two.
  const auto cues = log.of("vrbAudio_request_add_base");
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].id, 73925380u);
  EXPECT_EQ(cues[1].id, 73925379u);
}

TEST_F(Script, ThePlantBossComesAheadOfTheVehicle) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  // Turned a quarter left about y, standing at (5, 0, 7).
  vehicle.m_mtxWorld = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
  // The fourth column of the matrix is zero, so the 5 and the 7 in the expected position can only
  // come from m_vPos.
  vehicle.m_vPos = {5.0f, 0.0f, 7.0f};
  directiontest::DirectionTasks game;
  new_EnemyManager();
  // Drops whatever making the manager logged, so the search below sees only what CreatPlant
  // caused.
  g_standInLog.clear();
  // A test enemy in the plant boss's place, made through the manager's
  // seam, which logs the creation under the kind's factory name.
  vrbSetSpeciesMaker(enemytest::TTestEnemy::make);
  CreatPlant();
  // The maker is a global hook. It is taken out before the ASSERT below, which could leave the
  // test early and hand the hook on to other tests.
  vrbSetSpeciesMaker(nullptr);
  // The plant boss is asked for kind 24 at 200 ahead and 10 up.
  ASSERT_NE(g_standInLog.find("new_EnemyBossPlant"), nullptr);
  // Ahead is the matrix's third column, here (1, 0, 0), so 200 ahead turns 5 into 205 and leaves z
  // at 7.
  EXPECT_EQ(g_standInLog.find("new_EnemyBossPlant")->text, "new_EnemyBossPlant(24, 205, 10, 7, null)");
}

TEST_F(Script, TheTeamworkReactionCode) {
  acpPlayer player1(0), player2(1);
  ScoreManager scores;
  g_pScoreManager = &scores;
  // With a maximum of 100 the teamwork values in the table read as percentages.
  scores.m_iCompatibilityMax = 100;
  struct Row {
    const char* what;
    int status1, status2;
    float teamwork, hp1, hp2;
    int score1, score2, code;
  };
  constexpr int kIn = acpPlayer::STATUS_IN_GAME, kOut = acpPlayer::STATUS_OUT;
  // With both players in, 75 percent gives 1 and 25 gives 0. Between them the scores decide: 3 if
  // player 1 leads or they are level, 2 if player 2 leads. A player alone is judged by HP, where
  // 25 gives 0, 49 gives 2, 50 gives 3 and 75 gives 1. With nobody in, the answer is 2 even at 90
  // percent.
  const Row rows[] = {
      {"both, 75 of 100", kIn, kIn, 75.0f, 100, 100, 0, 0, 1},
      {"both, 74.9: player 1 ahead", kIn, kIn, 74.9f, 100, 100, 500, 400, 3},
      {"both, 74.9: level", kIn, kIn, 74.9f, 100, 100, 400, 400, 3},
      {"both, 74.9: player 2 ahead", kIn, kIn, 74.9f, 100, 100, 400, 500, 2},
      {"both, 25 of 100", kIn, kIn, 25.0f, 100, 100, 0, 0, 0},
      {"player 1, HP 25", kIn, kOut, 0.0f, 25, 100, 0, 0, 0},
      {"player 1, HP 49", kIn, kOut, 0.0f, 49, 100, 0, 0, 2},
      {"player 1, HP 50", kIn, kOut, 0.0f, 50, 100, 0, 0, 3},
      {"player 1, HP 75", kIn, kOut, 0.0f, 75, 100, 0, 0, 1},
      {"player 2 entering, HP 49", kOut, acpPlayer::STATUS_PLAY, 0.0f, 100, 49, 0, 0, 2},
      {"nobody", kOut, kOut, 90.0f, 100, 100, 0, 0, 2},
  };
  g_pPlayer1 = &player1;
  g_pPlayer2 = &player2;
  // Each row sets every input, so nothing carries over from the row before.
  for (const Row& row : rows) {
    player1.status = row.status1;
    player2.status = row.status2;
    scores.m_fCompatibility = row.teamwork;
    player1.hp = row.hp1;
    player2.hp = row.hp2;
    player1.score = row.score1;
    player2.score = row.score2;
    EXPECT_EQ(g_GetPlayerAISHOU(), row.code) << row.what;
  }
  // Action points count with the score.
  player1.status = player2.status = kIn;
  scores.m_fCompatibility = 50.0f;
  player1.score = 400;
  player2.score = 450;
  // 400 + 60 beats 450, which gives 3. By score alone player 2 would lead and the code would be 2.
  player1.actionPoints = 60;
  EXPECT_EQ(g_GetPlayerAISHOU(), 3);
}

}  // namespace

}  // namespace direction_script_test
