// An enemy hit reaching two players with their own lives: the split by
// screen side between the players in play and the shared life, and the
// ride camera's shake by attack type and damage.
#include <gtest/gtest.h>
#include <memory>

#include <string>

#include "engine/runtime/System.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/player/Player.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/GameParam.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/Coin.h"

namespace enemytest {

namespace enemy_damage_players_test {
namespace {

using Type = VRBEnemyAttackModule::ATTACK_TYPE;

class EnemyDamagePlayers : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    rig = std::make_unique<GameCameraRig>(1360, 768);  // the game view is the window: an eighth is 170
    g_pCoin = &coin;
    coin.flag = true;
    acpPlayer::s_bNoPlayer = false;
    acpPlayer::s_fLife = 100.0f;
    for (acpPlayer* p : {&one, &two}) {
      p->status = acpPlayer::STATUS_PLAY;
      p->sightOn = 1;
      p->hp = 100.0f;
    }
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    for (int n = 0; n < TEnemyManager::kImmunityFrames; ++n) frame();
  }
  void TearDown() override {
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_GameParam = _cGameParam();
    g_pCoin = nullptr;
    EnemyFixture::TearDown();
    rig.reset();
  }
  // A hit at the screen position, then past its immunity and pauses.
  void hit(float damage, float x, int type = 0) {
    EXPECT_TRUE(gEnemyManager_requestDamage(damage, static_cast<Type>(type), nullptr, {x, 0, 0}, 0));
    for (int n = 0; n < TEnemyManager::kImmunityFrames; ++n) frame();
    one.damagePause = two.damagePause = 0;
  }
  acpCameraGame& ride() {
    return *static_cast<acpCameraGame*>(rig->cameras().getCamera(acpCameraManager::CAMERA_GAME));
  }

  std::unique_ptr<GameCameraRig> rig;
  gsysCoin coin;
  acpPlayer one{0};
  acpPlayer two{1};
};

TEST_F(EnemyDamagePlayers, BothInPlaySplitAHitBySide) {
  // Each share is taken at a pair's damage factor of 0.58.
  paramtest::putDifficulty(paramtest::kPairDamageLowest);
  struct Row {
    const char* name;
    float x, one, two;
  };
  const Row rows[] = {
      {"the middle: half each", 0, 5, 5},
      {"a quarter of the view to the left: player 1 alone", -340, 10, 0},
      {"far left", -1200, 10, 0},
      {"a quarter of the view to the right: player 2 alone", 340, 0, 10},
      {"an eighth of the view to the left", -170, 7.5f, 2.5f},
  };
  for (const Row& row : rows) {
    one.hp = two.hp = 100.0f;
    acpPlayer::s_fLife = 100.0f;
    hit(10.0f, row.x);
    EXPECT_FLOAT_EQ(one.hp, 100.0f - row.one * 0.58f) << row.name;
    EXPECT_FLOAT_EQ(two.hp, 100.0f - row.two * 0.58f) << row.name;
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 90.0f) << row.name;
  }
}

TEST_F(EnemyDamagePlayers, OnePlayerInPlayTakesAll) {
  paramtest::putDifficulty(paramtest::kDamageLowest);  // a lone player's 0.48
  one.status = acpPlayer::STATUS_IN_GAME;
  hit(10.0f, -600);
  EXPECT_FLOAT_EQ(one.hp, 100.0f);
  EXPECT_FLOAT_EQ(two.hp, 100.0f - 10.0f * 0.48f);
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 90.0f);
  // With no damage nobody loses life, and the camera shakes all the same.
  TEnemyManager::s_bNoDamage = true;
  hit(10.0f, 0, 1);
  TEnemyManager::s_bNoDamage = false;
  EXPECT_FLOAT_EQ(two.hp, 100.0f - 10.0f * 0.48f);
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 90.0f);
  EXPECT_EQ(ride().m_shakeSwing.m_iTotal, 30);
}

TEST_F(EnemyDamagePlayers, TheRideCameraShakesByAttackTypeAndDamage) {
  struct Row {
    int type;
    float damage;
    int frames;
    ov::_sSerial::_sVector3d amplitude;
  };
  // Types 1 and 4 shake as type 2, type 2 as 1, type 3 as 0, others as 3;
  // below 10 damage 20 frames, below 30 30 frames, else 40.
  const Row rows[] = {
      {3, 5, 20, {2, 2, 2}},   {2, 5, 20, {2, 0, 2}},  {1, 5, 20, {0, 2, 2}},   {4, 12, 30, {0, 4, 3}},
      {0, 12, 30, {0, 4, 3}},  {-1, 40, 40, {0, 8, 4}}, {5, 40, 40, {0, 8, 4}}, {2, 30, 40, {8, 0, 4}},
  };
  acpPlayer::s_fLife = 1e9f;
  for (const Row& row : rows) {
    hit(row.damage, 0, row.type);
    const std::string what = std::to_string(row.type) + " at " + std::to_string(row.damage);
    EXPECT_EQ(ride().m_shakeSwing.m_iTotal, row.frames) << what;
    EXPECT_EQ(ride().m_shakeSwing.m_vAmplitude.x, row.amplitude.x) << what;
    EXPECT_EQ(ride().m_shakeSwing.m_vAmplitude.y, row.amplitude.y) << what;
    EXPECT_EQ(ride().m_shakeSwing.m_vAmplitude.z, row.amplitude.z) << what;
  }
}

}  // namespace

}  // namespace enemy_damage_players_test
}  // namespace enemytest
