// The last-shot finale, the kidnap and the recoil motor requests, with the
// arm fixture's motions.
#include "game/player/tests/ArmFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace player_finale_test {

namespace {

// Steps emulated cabinet frames and checks what the last-shot finale, the kidnap and the motor
// requests leave in the players' fields and in the shared globals. The finale tests go from the
// start call through numbered phases to the end call or phase 6, setting a phase by hand where
// frames alone would not advance it. The kidnap tests cover the arm request and the countdown to
// rearming. The players share g_GameStatus and g_uJvsOutput, so a test has to set or clear these
// before it relies on them.
class Finale : public armtest::ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms();
  }
  void TearDown() override {
    // The last shot leaves this global at 1, which would hold the players of the next test.
    g_GameStatus = 0;
    ArmRig::TearDown();
  }
  // The motions the three animators play or were asked for.
  static std::string motions(const acpPlayer& p) {
    std::string s;
    // A pending request wins over the motion playing; 0 means none is pending. The space after
    // every number is why the expected strings end in one.
    for (const acpUdeAnimMod& m : p.udeMods) s += std::to_string(m.motionReq != 0 ? m.motionReq : m.motion) + " ";
    return s;
  }
};

TEST_F(Finale, TheAimingPoseHoldsWithoutTheTriggerAndEndsInTheReadyPose) {
  joinPlaying(-1);
  acpPlayer& p = *g_pPlayer1;
  // The motor starts out running, so the cleared bit below must come from the start call.
  g_uJvsOutput = p.motorBit();
  p.setStartLastShoot();
  EXPECT_EQ(p.lastShootPhase, 1);
  EXPECT_EQ(p.sightOn + p.armed, 0);
  EXPECT_TRUE(p.poseCtrl);
  EXPECT_EQ(p.raiseCount, 20);
  EXPECT_EQ(g_uJvsOutput & p.motorBit(), 0u);
  // The trigger stays pressed from here on: ignored during the finale, read again within two
  // frames of its end.
  script("at " + std::to_string(m_frame) + " press trigger1");
  frame();
  EXPECT_EQ(p.lastShootPhase, 2);
  EXPECT_EQ(motions(p), "20 18 18 ");
  frames(5);
  EXPECT_EQ(p.lastShootPhase, 2);
  EXPECT_FALSE(p.trigger);  // the finale reads no trigger
  p.setEndLastShoot();
  EXPECT_EQ(p.lastShootPhase, 0);
  EXPECT_FALSE(p.poseCtrl);
  EXPECT_EQ(motions(p), "1 1 1 ");  // the machine gun's wait
  frames(2);
  EXPECT_TRUE(p.trigger);
}

TEST_F(Finale, APlayerOutOfPlayShowsThePoseFromTheFinaleStep) {
  joinPlaying(0);
  acpPlayer& two = *g_pPlayer2;
  two.initStage();
  ASSERT_EQ(two.status, acpPlayer::STATUS_OUT);
  two.setStartLastShoot();
  two.calc();
  EXPECT_TRUE(two.getGunPut());
  two.setEndLastShoot();
  // Cleared by hand, so that only calc() could raise it again.
  two.gunPut = 0;
  two.calc();
  EXPECT_FALSE(two.getGunPut());
}

TEST_F(Finale, TheLastShotHoldsBothPlayersUntilTheGameStatusIsFreeAgain) {
  joinPlaying(-1);
  for (acpPlayer** p : PlayerAddr) (*p)->setShootLastShoot();
  EXPECT_EQ(g_GameStatus, 1);
  for (acpPlayer** p : PlayerAddr) {
    EXPECT_FALSE((*p)->hpGaugeOn);
    EXPECT_EQ((*p)->armed + (*p)->poseCtrl, 0);
  }
  frames(30);
  for (acpPlayer** p : PlayerAddr) EXPECT_EQ((*p)->status, acpPlayer::STATUS_IN_GAME);
  g_GameStatus = 0;
  frame();
  for (acpPlayer** p : PlayerAddr) EXPECT_EQ((*p)->status, acpPlayer::STATUS_PLAY);
  // Outside play only the game status is written.
  g_pPlayer2->status = acpPlayer::STATUS_CONTINUE;
  // A planted value: in play the call clears poseCtrl, so its survival shows that the player was
  // left alone.
  g_pPlayer2->poseCtrl = 1;
  g_pPlayer2->setShootLastShoot();
  EXPECT_TRUE(g_pPlayer2->poseCtrl);
  EXPECT_EQ(g_GameStatus, 1);
}

TEST_F(Finale, TheShotsPhasesPlayTheShotStartTheEffectAndHoldTheGame) {
  joinPlaying(-1);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    acpPlayer& p = **PlayerAddr[i];
    // Player 1's pass ends with the status at 1; player 2 must not start from that.
    g_GameStatus = 0;
    p.setStartLastShoot();
    frame();
    // Set by hand, as phase 2 holds however many frames run.
    p.lastShootPhase = 3;
    frame();
    EXPECT_EQ(p.lastShootPhase, 4);
    // Each motion is clamped to its animator's count.
    const std::string want = "21 " + std::to_string(std::min(19, p.udeMods[1].motionCount)) + " " +
                             std::to_string(std::min(19, p.udeMods[2].motionCount)) + " ";
    EXPECT_EQ(motions(p), want);
    frames(2);
    EXPECT_EQ(p.lastShootPhase, 4);
    frame();
    EXPECT_EQ(p.lastShootPhase, 5);
    EXPECT_EQ(p.lastShootFrame, 0);
    // Player 1 starts the shot's effect.
    if (i == 0) {
      ASSERT_GE(p.lastShootSlot, 0);
      const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[p.lastShootSlot];
      EXPECT_EQ(s.iDataNo, g_pFenwirth->getDataNo("mn_finalshot01.fnr", 2));
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR);
    } else {
      EXPECT_EQ(p.lastShootSlot, -1);
    }
    int waited = 0;
    // The limit turns a phase that never ends into a failed check instead of a hang.
    while (p.lastShootPhase == 5 && waited < 600) {
      frame();
      ++waited;
    }
    EXPECT_EQ(p.lastShootPhase, 6);
    EXPECT_EQ(g_GameStatus, 1);
    EXPECT_EQ(p.lastShootSlot, -1);
    EXPECT_EQ(p.armed + p.poseCtrl, 0);
    frame();
    EXPECT_EQ(p.lastShootPhase, 0);
  }
}

TEST_F(Finale, AKidnapAsksForThePoseOnlyInPlayWithTheArmsFree) {
  vrtest::ConsoleCapture capture;
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  struct Row {
    int status, udeMode;
    bool taken;
    bool message;
  };
  // Status 5 refuses silently, while arm mode 3 refuses with the console message. The kidnap
  // itself takes hold in both cases; only the pose request is missing.
  for (const Row& r : {Row{5, 0, false, false}, Row{3, 0, true, false}, Row{4, 1, true, false},
                       Row{3, 5, true, false}, Row{3, 3, false, true}}) {
    SCOPED_TRACE(testing::Message() << r.status << " " << r.udeMode);
    p.status = r.status;
    p.udeMode = r.udeMode;
    p.udeModeReq = 0;
    p.kidnapped = 0;
    capture.clear();
    EXPECT_EQ(p.startKidnap(), r.taken);
    EXPECT_TRUE(p.isKidnap());
    EXPECT_EQ(p.rearmCount, 99999);
    EXPECT_EQ(p.kidnap2DDelay, 61);
    EXPECT_EQ(p.udeModeReq, r.taken ? 13 : 0);
    if (r.taken) {
      // Packs three parameters into one number: 6, 4 and 4 give 644.
      EXPECT_EQ(p.udeReqParam[0] * 100 + p.udeReqParam[1] * 10 + p.udeReqParam[2], 644);
    }
    EXPECT_EQ(capture.contains("illegal Ude Request   now : 3     req : 13"), r.message);
  }
}

TEST_F(Finale, AfterTheReleaseTheGunComesBackAfterItsFrames) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  p.status = acpPlayer::STATUS_PLAY;
  p.udeMode = 0;
  ASSERT_TRUE(p.startKidnap());
  // The kidnapped pose has played: the gun is down.
  p.udeModeReq = 0;
  p.sightOn = p.armed = p.poseCtrl = 0;
  // Zeroed so that the 20 checked at the end can only come from the rearming.
  p.raiseCount = 0;
  frames(50);
  EXPECT_FALSE(p.armed);  // seized: no gun however long
  p.endKidnap(200);
  EXPECT_FALSE(p.isKidnap());
  // The instructions start on the step that counts this down to 0, so 1 means the next frame.
  EXPECT_EQ(p.kidnap2DDelay, 1);
  // One frame short of the 200 given to endKidnap(); the next one rearms.
  frames(199);
  EXPECT_FALSE(p.armed);
  frame();
  EXPECT_TRUE(p.armed);
  EXPECT_EQ(p.raiseCount, 20);
  // The instructions of the release started on the frame after it.
  EXPECT_GE(p.kidnap2DSlot, 0);
  EXPECT_EQ(g_pFenwirth->m_slot[p.kidnap2DSlot].iTrunkNo, 3);
}

TEST_F(Finale, TheMotorRequestsSetAndClearEachPlayersBit) {
  // Bits 0x01 and 0x10 belong to neither motor and must survive. Player 1 adds 0x08 (0x19), player
  // 2 adds 0x40 (0x59), and clearing them in turn gives 0x51, then 0x11.
  g_uJvsOutput = 0x11;
  g_pPlayer1->GunMotorOnReq();
  EXPECT_EQ(g_uJvsOutput, 0x19);
  g_pPlayer2->GunMotorOnReq();
  EXPECT_EQ(g_uJvsOutput, 0x59);
  g_pPlayer1->GunMotorOffReq();
  EXPECT_EQ(g_uJvsOutput, 0x51);
  g_pPlayer2->GunMotorOffReq();
  EXPECT_EQ(g_uJvsOutput, 0x11);
}

}  // namespace

}  // namespace player_finale_test
