// The story scenes' frame overlay, its clock and the skip prompt: the
// overlay shows during a game in the scenes framed as footage, with its
// branches by the stage and the clock of the play's time of day; the skip
// prompt shows in the frames it is asked for and a start press ends the
// scene.
#include "game/layout/tests/ScenePlayerFixture.h"

#include <cstdio>

#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/Loop.h"
#include "engine/runtime/System.h"

namespace scene_overlay_test {

namespace {

using scenetest::ScenePlayer;

// With the frame overlay's layout: trunk 36 of "ok_sp_game.fnr" with
// branches 1 to 4, none started by itself.
class ScenePlayerOverlay : public ScenePlayer {
 protected:
  void SetUp() override {
    ScenePlayer::SetUp();
    g_pCoin = &coin;
    coin.flag = true;
    pGameLoop = &loop;
  }
  void TearDown() override {
    g_GameParam.m_iGameStartTime = 0;
    g_pPlayer1 = g_pPlayer2 = nullptr;
    pLoopManager = nullptr;
    pGameLoop = nullptr;
    g_pCoin = nullptr;
    g_iWakuID = -1;
    g_VrbRegion = 0;
    g_uJvsOutput = 0;
    ScenePlayer::TearDown();
  }
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    std::string text;
    for (int t = 0; t <= vrbFNScene::kWakuTrunk; ++t) {
      text += "trunk\n";
      if (t == vrbFNScene::kCancelTrunk) text += "  branch id=0 flags=0\n  branch id=1 flags=0\n";
      if (t != vrbFNScene::kWakuTrunk) continue;
      for (int b = 1; b <= 4; ++b) text += "  branch id=" + std::to_string(b) + " flags=0\n";
    }
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    banktest::addTextTables(fnr, {"menu"});
    files["system/other/fenwirth/ok_sp_game.fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/ok_sp_game.fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
  // Whether branch 1 to 4 of the overlay runs (not asleep).
  bool runs(int branch) const {
    const FnkTrunk& trunk = *g_pFenwirth->m_slot[g_pFNScene->m_iWakuSlot].pTrunk;
    const _fnkBranch* b = trunk.getBranch(static_cast<u32>(branch - 1));
    return b != nullptr && (b->flags & _fnkBase::FLAG_ASLEEP) == 0;
  }
  // The players' HP gauges are hidden.
  bool gaugesHidden() const { return player1.hpGaugeHidden != 0 && player2.hpGaugeHidden != 0; }

  gsysCoin coin;
  usrGameLoop loop;
  acpPlayer player1{0};
  acpPlayer player2{1};
};

TEST_F(ScenePlayerOverlay, AnOverlaySceneShowsTheFrameDuringAGameWithItsBranchesByStage) {
  struct Row {
    int stage;
    int scene;
    bool branch[4];  // running after the overlay starts
  };
  const Row rows[] = {
      {1, 74, {false, false, false, false}}, {2, 74, {true, true, false, false}},
      {5, 74, {true, true, false, false}},   {7, 74, {true, true, true, false}},
      {7, 87, {true, true, true, true}},     {4, 74, {false, false, false, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stage " << r.stage << " scene " << r.scene);
    loop.m_iStage = r.stage;
    scene().start(r.scene, 1);
    scene().preexec();
    scene().postexec();
    ASSERT_TRUE(scene().m_bWakuDisp);
    ASSERT_GE(scene().m_iWakuSlot, 0);
    EXPECT_EQ(g_iWakuID, scene().m_iWakuSlot);
    EXPECT_EQ(g_pFenwirth->m_slot[scene().m_iWakuSlot].iTrunkNo, vrbFNScene::kWakuTrunk);
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(runs(b), r.branch[b - 1]) << "branch " << b;
    const int slot = scene().m_iWakuSlot;
    scene().postexec();
    EXPECT_EQ(scene().m_iWakuSlot, slot) << "made once";
    scene().del();
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE) << "del takes it down";
    EXPECT_FALSE(scene().m_bWakuDisp);
    // Scenes 79 to 88 keep the overlay's slot published when it goes.
    EXPECT_EQ(g_iWakuID, r.scene >= 79 ? slot : -1);
    scene().postexec();
    EXPECT_EQ(g_iWakuID, -1) << "no overlay";
  }
}

TEST_F(ScenePlayerOverlay, NoFrameOutsideAGameOrAnOverlaySceneOrInTheFakeMode) {
  loop.m_iStage = 7;
  struct Row {
    const char* name;
    int scene;
    bool inGame, fake;
  };
  const Row rows[] = {
      {"attract mode", 74, false, false}, {"not an overlay scene", 85, true, false}, {"fake mode", 74, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    coin.flag = r.inGame;
    scene().start(r.scene, 1);
    scene().preexec();
    g_fnscene_fake = r.fake;
    scene().postexec();
    EXPECT_FALSE(scene().m_bWakuDisp);
    EXPECT_EQ(g_iWakuID, -1);
    g_fnscene_fake = false;
    scene().del();
  }
  // The game ends while the overlay is up: the next step takes it down.
  coin.flag = true;
  scene().start(74, 1);
  scene().preexec();
  scene().postexec();
  ASSERT_TRUE(scene().m_bWakuDisp);
  const int slot = scene().m_iWakuSlot;
  coin.flag = false;
  scene().postexec();
  EXPECT_FALSE(scene().m_bWakuDisp);
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  // So does the stage-score pause.
  coin.flag = true;
  scene().postexec();
  ASSERT_TRUE(scene().m_bWakuDisp);
  g_bStageScorePause = true;
  scene().preexec();
  EXPECT_FALSE(scene().m_bWakuDisp);
  scene().del();
  TDirection::AllClear();
}

TEST_F(ScenePlayerOverlay, TheClockShowsTheStagesTimeOfDayAndHidesTheGaugesWhileTheOverlayIsUp) {
  g_pPlayer1 = &player1;
  g_pPlayer2 = &player2;
  struct Row {
    int stage;
    int scene;
    u32 played;  // ms since the play's start
    const char* clock;
  };
  // Half a second more than the whole seconds: a clock tick during the test
  // does not change the text.
  const Row rows[] = {
      {1, 74, 500, "12:11:00"},
      {2, 74, 61500, "17:01:01"},
      {6, 74, 3600500, "06:00:00"},
      {7, 74, 4u * 3600000u + 500u, "24:00:00"},
      {4, 74, 500, "00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.clock);
    loop.m_iStage = r.stage;
    g_GameParam.m_iGameStartTime = static_cast<s32>(ov::_sSystem::getTime() - r.played);
    scene().start(r.scene, 1);
    scene().preexec();
    scene().postexec();
    ASSERT_TRUE(scene().m_bWakuDisp);
    EXPECT_STREQ(tmp_waku_time, r.clock);
    EXPECT_STREQ(tmp_waku_ampm, "am ");
    const ov::_sFontDef::Variant* texts = g_pFenwirth->getTextValues(vrbFenwirth::TEXT_VIDEO);
    EXPECT_EQ(texts[0].pString, tmp_waku_ampm);
    EXPECT_EQ(texts[1].pString, tmp_waku_time);
    EXPECT_TRUE(gaugesHidden());
    scene().del();
    EXPECT_FALSE(gaugesHidden()) << "back when the overlay goes";
  }
  // Under the stage-score pause the clock stands and the gauges stay.
  loop.m_iStage = 7;
  scene().start(74, 1);
  scene().preexec();
  scene().postexec();
  g_bStageScorePause = true;
  scene().preexec();  // the pause takes the overlay down
  std::snprintf(tmp_waku_time, sizeof tmp_waku_time, "%s", "--");
  scene().postexec();
  EXPECT_STREQ(tmp_waku_time, "--");
  EXPECT_FALSE(gaugesHidden());
  scene().del();
  // The last stage's closing scenes keep the gauges hidden when it goes.
  g_bStageScorePause = false;
  scene().start(80, 1);
  scene().preexec();
  scene().postexec();
  EXPECT_TRUE(gaugesHidden());
  scene().del();
  EXPECT_TRUE(gaugesHidden());
  TDirection::AllClear();
}

// A loop of a name for the loop manager.
struct NamedLoop : mtrLoop {
  void init() override {}
  void exec() override {}
  void finish() override {}
};

TEST_F(ScenePlayerOverlay, TheSkipPromptShowsForItsFrameAndAStartPressEndsTheSceneWithItsSkipLight) {
  mtrLoopManager loops;
  NamedLoop game;
  NamedLoop adv;
  loops.set(&adv, "adv");
  loops.set(&game, "game");
  loops.setMode("adv");
  loops.exec();
  pLoopManager = &loops;
  g_pPlayer1 = &player1;
  g_pPlayer2 = &player2;
  player1.status = acpPlayer::STATUS_PLAY;
  player2.status = acpPlayer::STATUS_OUT;
  scene().start(74, 1);
  scene().preexec();
  scene().skip();
  EXPECT_EQ(scene().m_iCancelSlot, -1) << "only in a game";
  loops.setMode("game");
  loops.exec();

  struct Row {
    int region;
    int shown, asleep;  // the prompt's branches
  };
  for (const Row& r : {Row{1, 0, 1}, Row{2, 1, 0}}) {
    SCOPED_TRACE(r.region);
    g_VrbRegion = static_cast<u8>(r.region);
    g_uJvsOutput = 0;
    scene().exec();
    scene().skip();
    const int slot = scene().m_iCancelSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iTrunkNo, vrbFNScene::kCancelTrunk);
    const FnkTrunk& trunk = *g_pFenwirth->m_slot[slot].pTrunk;
    // A branch put to sleep before it ran may not exist yet.
    const _fnkBranch* shown = trunk.getBranch(static_cast<u32>(r.shown));
    const _fnkBranch* asleep = trunk.getBranch(static_cast<u32>(r.asleep));
    EXPECT_TRUE(shown != nullptr && (shown->flags & _fnkBase::FLAG_ASLEEP) == 0);
    EXPECT_TRUE(asleep == nullptr || (asleep->flags & _fnkBase::FLAG_ASLEEP) != 0);
    EXPECT_TRUE(getJvsOutputOn(0x80)) << "player 1 in play: lamp on";
    EXPECT_FALSE(getJvsOutputOn(0x10)) << "player 2 out: lamp off";
    scene().setCancel();
    EXPECT_EQ(scene().m_iCancelSlot, slot) << "made once a frame";
    scene().exec();
    EXPECT_EQ(scene().m_iCancelSlot, -1) << "exec takes it down";
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  }
  EXPECT_FALSE(scene().m_bIdle) << "no press: the scene goes on";

  // Scene 78 ends the stage's opening; its skip light is 37.
  scene().del();
  scene().start(78, 1);
  scene().preexec();
  g_bTonePause = true;
  player2.autoStart = true;
  player2.bufShot = 1;  // player 2's start press, read whether or not in play
  scene().skip();
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_FALSE(g_bTonePause) << "skip light 37 lets the tone run";
  EXPECT_FALSE(getJvsOutputOn(0x80 | 0x10)) << "lamps off";
  scene().exec();
  EXPECT_EQ(scene().m_iCancelSlot, -1);
  TDirection::AllClear();
}

}  // namespace

}  // namespace scene_overlay_test
