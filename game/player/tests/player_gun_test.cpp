// The light gun through the emulated cabinet: the scripted panel aims and
// pulls the trigger on the simulated JVS node, and the players read their
// port as the game does.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/tests/PlayerRig.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"

namespace playertest {

namespace player_gun_test {
namespace {

using Gun = PlayerRig;

constexpr f32 W = static_cast<f32>(PlayerRig::kWidth), H = static_cast<f32>(PlayerRig::kHeight);

// The gun's full swing covers the game view, the whole window: an aim at the
// range's ends puts the sight on the window's edges.
TEST_F(Gun, TheCalibratedPositionFollowsTheAimOverTheGunRange) {
  struct Row {
    const char* name;
    const char* script;  // aims at frame 0
    int player;
    f32 gunX, gunY, screenX, screenY;
  };
  const Row rows[] = {
      {"left top", "at 0 aim 1 0 0", 0, -1, 1, 0, 0},
      {"centre", "at 0 aim 1 0.5 0.5", 0, 0, 0, W / 2, H / 2},
      {"a quarter in", "at 0 aim 1 0.25 0.75", 0, -0.5f, -0.5f, W / 4, 3 * H / 4},
      {"right bottom", "at 0 aim 1 1 1", 0, 1, -1, W, H},
      {"player 2 on its own channels", "at 0 aim 2 1 0\nat 0 aim 1 0 1", 1, 1, 1, W, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    script(r.script);
    frames(3);
    const acpPlayer& p = **PlayerAddr[r.player];
    EXPECT_EQ(p.jvsPort, r.player + 1);
    EXPECT_NEAR(p.gunX, r.gunX, 1e-4f);
    EXPECT_NEAR(p.gunY, r.gunY, 1e-4f);
    EXPECT_NEAR(p.screenX, r.screenX, 0.05f);
    EXPECT_NEAR(p.screenY, r.screenY, 0.05f);
    EXPECT_FALSE(p.offScreen);
  }
}

TEST_F(Gun, BeyondAnEndClampsAndTheOffScreenBitFreezesThePosition) {
  script("at 0 aim 1 0.75 0.25");
  frames(3);
  const acpPlayer& p = *g_pPlayer1;
  EXPECT_NEAR(p.gunX, 0.5f, 1e-3f);
  EXPECT_NEAR(p.gunY, 0.5f, 1e-3f);
  m_panel.reset();  // the node keeps what the tests set below

  editPanel([](amEmuJvsPanel& n) { n.analog[0] = 0x0400; });  // left of the range
  frames(2);
  EXPECT_EQ(p.gunX, -1.0f);
  EXPECT_TRUE(p.offScreen);
  editPanel([](amEmuJvsPanel& n) { n.analog[0] = 0x8000; n.analog[1] = 0xFF00; });  // below it
  frames(2);
  EXPECT_EQ(p.gunX, 0.0f);
  EXPECT_EQ(p.gunY, -1.0f);
  EXPECT_EQ(p.screenY, H);
  EXPECT_TRUE(p.offScreen);
  editPanel([](amEmuJvsPanel& n) { n.analog[1] = 0x8000; });
  frames(2);
  EXPECT_FALSE(p.offScreen);

  // The gun's off-screen switch: the position stays where it was.
  editPanel([](amEmuJvsPanel& n) {
    n.analog[0] = 0xE800;
    n.player[0][0] |= 0x01;
  });
  frames(2);
  EXPECT_TRUE(p.offScreen);
  EXPECT_EQ(p.gunX, 0.0f);
  EXPECT_EQ(p.screenX, W / 2);
  editPanel([](amEmuJvsPanel& n) { n.player[0][0] &= ~0x01; });
  frames(2);
  EXPECT_FALSE(p.offScreen);
  EXPECT_EQ(p.gunX, 1.0f);
}

TEST_F(Gun, SetBServesWhileTheRidersFaceTheRearAndAZeroSpanGivesZero) {
  u16* words = g_pBackup->getEEPROM_gun_adjust();
  // Player 1's set B: x from 0x4000 (left) to 0xC000 (right), centre 0x8000.
  const u16 setB[6] = {0x4000, 0xC000, 0x1800, 0xE800, 0x8000, 0x8000};
  std::copy(std::begin(setB), std::end(setB), words + 12);
  VRBCbord board;
  g_pCbord = &board;
  editPanel([](amEmuJvsPanel& n) {
    n.analog[0] = 0xC000;
    n.analog[1] = 0x8000;
  });
  frames(2);
  EXPECT_NEAR(g_pPlayer1->gunX, 0x4000 / f32{0x6800}, 1e-4f);  // set A
  board.m_bFront = false;
  frame();
  EXPECT_NEAR(g_pPlayer1->gunX, 1.0f, 1e-3f);  // set B
  EXPECT_EQ(g_pPlayer1->adjXMinus, 0x4000);

  // Set A's right end equal to its centre: no factor on that side.
  board.m_bFront = true;
  words[1] = words[4];
  frame();
  EXPECT_EQ(g_pPlayer1->gunX, 0.0f);
  EXPECT_FALSE(g_pPlayer1->offScreen);
  g_pCbord = nullptr;
}

TEST_F(Gun, TheAimRayUsesTheGameCamerasFieldOfView) {
  acpCamera* cam = m_main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME);
  ASSERT_NE(cam, nullptr);
  cam->m_fFovY = 0.8f;
  script("at 0 aim 1 1 0\nat 0 aim 2 0.5 0.75");
  frames(3);
  const f32 z = -(H / 2) / std::tan(0.4f);
  EXPECT_FLOAT_EQ(gan_v[0][0], W / 2);
  EXPECT_FLOAT_EQ(gan_v[0][1], H / 2);
  EXPECT_FLOAT_EQ(gan_v[0][2], z);
  EXPECT_FLOAT_EQ(gan_v[1][0], 0);
  EXPECT_NEAR(gan_v[1][1], -H / 4, 0.05f);
  EXPECT_FLOAT_EQ(gan_v[1][2], z);
}

TEST_F(Gun, BufferedInputServesOutsideTestModeAndTheContinuePauseHoldsTheTrigger) {
  joinPlaying(0);
  script("at 0 aim 1 1 1\nat 0 press trigger1");
  frames(3);
  acpPlayer& p = *g_pPlayer1;
  ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
  EXPECT_TRUE(p.trigger);

  setPlayerInputBuffer(true);
  EXPECT_TRUE(g_pPlayer2->inputBuffer);
  p.plsetStickX(static_cast<short>(0x1800));
  p.plsetStickY(static_cast<short>(0x8000));
  p.plsetShotB(true);
  frame();
  EXPECT_EQ(p.gunX, -1.0f);
  EXPECT_EQ(p.gunY, 0.0f);
  EXPECT_FALSE(p.trigger);  // held on the gun, not read while buffered
  EXPECT_TRUE(p.plcheckStsOnShotB(false));  // the buffered trigger answers

  g_bTestMode = true;  // the hardware again
  frame();
  EXPECT_EQ(p.gunX, 1.0f);
  g_bTestMode = false;

  setPlayerInputBuffer(false);
  EXPECT_EQ(p.bufStickX, 0);
  EXPECT_FALSE(p.bufShot);
  frame();
  EXPECT_TRUE(p.trigger);
  g_bContinuePause = true;
  frame();
  EXPECT_FALSE(p.trigger);
}

}  // namespace

}  // namespace player_gun_test
}  // namespace playertest
