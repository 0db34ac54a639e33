// The coin frame by frame under the fixture's game camera: its types, the
// spin and the fade on the ground, the collection by a shot (get, stop,
// in) crediting the shooter, the steal by the other player, and the
// factory's coins against a hand run of their draws.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/EnemyBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/ObjOsoCoin.h"
#include "game/object/props/PropFactory.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"

namespace coin_test {

namespace {

using namespace proptest;
using Coin = TObjOsoCoin;

// Frames a new coin is stepped before it is shot, so that the life module's grace does not swallow
// the hit.
constexpr int kGraceCalcs = 13;

// The length of the matrix's y column. Turning leaves it alone, so it reads the model's scale
// whatever the spin.
float columnY(const M& m) { return std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1] + m.m[2][1] * m.m[2][1]); }

// A collected coin flies to a point on the screen, so the game camera is made active and run once
// before any coin exists.
class Coins : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 20, 100}, {0, 20, 0}, 45.0f, 1.3333334f, 1.0f, 1000.0f);
    latch(acpCameraManager::CAMERA_GAME);
    cameras().getCamera(acpCameraManager::CAMERA_GAME)->m_iActive = 1;
    cameras().exec();
    saved[0] = g_pPlayer1;
    saved[1] = g_pPlayer2;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    g_pScoreManager = &scores;
  }
  // The globals point at members of the fixture and are put back before those die.
  void TearDown() override {
    g_pScoreManager = nullptr;
    g_pPlayer1 = saved[0];
    g_pPlayer2 = saved[1];
    PropSuite::TearDown();
  }
  // A coin floating still in front of the camera, past the life module's
  // grace.
  Coin* floating(Coin::_eCoinType type) {
    auto* coin = new Coin(type);
    coin->m_Core.m_vGravity = V::zero;
    coin->m_Core.setCollisionMode(1);
    coin->m_Core.m_matWorld = objtest::at(0, 20, 0);
    // In place of the 5 s a coin is made with, so it neither fades nor ends while a test runs.
    coin->m_fAliveTime = 100.0f;
    steps(kGraceCalcs);
    return coin;
  }
  static void shoot(Coin* coin, int player) {
    coin->m_Collision.m_bHit = true;
    // One hit takes one HP: silver and bronze go at the first, gold with its 2 HP at the second.
    coin->m_Collision.m_fPower = 1.0f;
    coin->m_Collision.m_iPlayer = player;
  }

  acpPlayer one{0}, two{1};
  acpPlayer* saved[2] = {};
  ScoreManager scores;
};

// Type 9 is no listed coin and must get the values of type 3. The fields are read before the first
// step, as the constructor left them.
TEST_F(Coins, TypesSetModelHitPointsAndPoints) {
  struct Row {
    int type;
    float hp;
    int points;
  };
  for (const Row row : {Row{1, 2, 150}, Row{2, 1, 50}, Row{3, 1, 5}, Row{9, 1, 5}}) {
    SCOPED_TRACE(row.type);
    auto* coin = new Coin(static_cast<Coin::_eCoinType>(row.type));
    EXPECT_EQ(coin->m_Life.m_fHP, row.hp);
    EXPECT_EQ(coin->points(), row.points);
    EXPECT_EQ(coin->m_Life.m_iDeathSound, 0x6C3C03);
    EXPECT_EQ(coin->m_Core.m_fCollisionR, 4.0f);
    EXPECT_EQ(coin->m_Collision.m_Sphere.m_fRadius, 10.0f);
    EXPECT_EQ(coin->m_Collision.m_Sphere.m_iType, 0x10800);
    EXPECT_EQ(coin->m_fAliveTime, 5.0f);
    EXPECT_EQ(coin->m_Core.m_iCollisionMode, 7);
    coin->setTerminate(true);
    step();
  }
}

TEST_F(Coins, OnTheGroundItSpinsAndShrinksAwayInItsLastTenthOfASecond) {
  Coin* coin = floating(Coin::COIN_BRONZE);
  const float spin = coin->m_fSpin;
  step();
  // A full turn is added before the remainder is taken, so a spin that wraps still gives 0.3: from
  // 6.2 to about 0.217 is -5.983, plus 6.283 is 0.3.
  EXPECT_NEAR(std::fmod(coin->m_fSpin - spin + 6.2831855f, 6.2831855f), 0.3f, 1e-4f);
  EXPECT_NEAR(columnY(coin->m_mtxModel), 2.0f, 1e-4f);
  coin->m_fAliveTime = 0.06f;
  step();
  // The life is counted down before the scale is worked out: 0.06 s less one frame is 0.0433 s,
  // times 10 is 0.433 of the full size 2, about 0.87.
  EXPECT_NEAR(columnY(coin->m_mtxModel), 2.0f * (0.06f - 1.0f / 60.0f) * 10.0f, 1e-3f);
}

TEST_F(Coins, AShotCollectsItForTheShooterWhoGetsItsPoints) {
  Coin* coin = floating(Coin::COIN_SILVER);
  const int id = coin->m_iID;
  shoot(coin, 1);  // player 2
  step();
  EXPECT_EQ(coin->m_iAiMode, Coin::AIMODE_GET);
  // The hit only sets the mode. The flight starts in this next frame, which settles the owner,
  // shrinks the hit sphere from 10 to 1 and changes its type.
  step();
  EXPECT_FALSE(coin->m_bPlayer1);
  EXPECT_EQ(coin->m_Collision.m_Sphere.m_fRadius, 1.0f);
  EXPECT_EQ(coin->m_Collision.m_Sphere.m_iType, 0x800);
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").back().id, 0x6C3C03u);
  // It flies toward player 2's target (the right of the view) and stops.
  int frames = 1;
  while (coin->m_iAiMode == Coin::AIMODE_GET && frames < 60) {
    step();
    ++frames;
  }
  EXPECT_EQ(frames, 31);
  // Asked for now, while the coin still exists; after the next loop the pointer may no longer be
  // used.
  const V stop = coin->getPosCoinGet(2, -0.5f * Coin::s_fGetInWide);
  EXPECT_GT(positionOf(coin->m_Core.m_matWorld).x, 0.0f);
  while (alive(id) && frames < 200) {
    step();
    ++frames;
  }
  EXPECT_FALSE(alive(id));
  EXPECT_GT(stop.x, 0.0f);
  EXPECT_EQ(two.score, 50);
  EXPECT_EQ(one.score, 0);
}

// The flight lasts about 31 frames. The first try at a steal comes in its 7th frame and must not
// be remembered; the second comes in its 23rd, past the middle, and succeeds. All 150 points then
// go to the thief.
TEST_F(Coins, TheOtherPlayerStealsItInTheSecondHalfOfItsFlight) {
  Coin* coin = floating(Coin::COIN_GOLD);
  const int id = coin->m_iID;
  shoot(coin, 0);
  step();
  EXPECT_EQ(coin->m_iAiMode, Coin::AIMODE_NORMAL) << "gold takes two hits";
  log.of("vrbAudio_request3d_add_base");
  // Emptied here so that the counts below start with the fatal hit.
  vrbRequestLog_clear();
  shoot(coin, 0);
  step();
  ASSERT_EQ(coin->m_iAiMode, Coin::AIMODE_GET);
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u) << "the fatal hit's cue";
  step();
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 2u) << "and again as the flight starts";
  EXPECT_TRUE(coin->m_bPlayer1);
  steps(5);
  shoot(coin, 1);  // the first half: no steal, now or later
  step();
  EXPECT_TRUE(coin->m_bPlayer1);
  steps(15);
  EXPECT_TRUE(coin->m_bPlayer1);
  shoot(coin, 1);
  step();
  EXPECT_FALSE(coin->m_bPlayer1);
  // With the previous mode back at 0, GET counts as newly entered and the flight begins again, now
  // toward the other player's side.
  EXPECT_EQ(coin->m_iAiModePrev, 0) << "the flight starts again";
  for (int i = 0; i < 200 && alive(id); ++i) step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(two.score, 150);
  EXPECT_EQ(one.score, 0);
}

// The target is a place in the world, so it is projected back to the screen: 395 from the left for
// player 1, 395 from the right for player 2, both at height 25.
TEST_F(Coins, TheTargetProjectsBackToItsScreenPointAndAnUnshotCoinEndsWithoutPoints) {
  Coin* coin = floating(Coin::COIN_GOLD);
  for (const int player : {1, 2}) {
    SCOPED_TRACE(player);
    const V target = coin->getPosCoinGet(player, -30.0f);
    V screen;
    VRBEnemyBase::getProject(&screen, &target, acpCameraManager::CAMERA_GAME, nullptr);
    const float x = player == 1 ? 395.0f : VRBEnemyBase::getDrawSizeX() - 395.0f;
    EXPECT_NEAR(screen.x, x, 0.05f);
    EXPECT_NEAR(screen.y, 25.0f, 0.05f);
  }
  coin->m_fAliveTime = 5.0f;
  const int id = coin->m_iID;
  // 5 s are 300 frames, and one more lets the coin go.
  steps(301);
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(one.score + two.score, 0);
}

// A game camera whose far equals its near has no depth fraction: the
// target is the screen point taken back at depth 0, for either player,
// not the coin's own place.
TEST_F(Coins, WithoutADepthRangeTheTargetIsTakenAtDepthZero) {
  Coin* coin = floating(Coin::COIN_GOLD);
  acpCamera* camera = cameras().getCamera(acpCameraManager::CAMERA_GAME);
  // Far minus near is now 0, and a depth divided by it would not be finite, which the isfinite
  // checks below would catch.
  camera->m_fFar = camera->m_fNear;
  for (const int player : {1, 2}) {
    SCOPED_TRACE(player);
    const float x = player == 1 ? 395.0f : VRBEnemyBase::getDrawSizeX() - 395.0f;
    const V screen{x, 25.0f, 0.0f};
    V want;
    VRBEnemyBase::getUnProject(&want, &screen, &M::unit);
    const V target = coin->getPosCoinGet(player, -30.0f);
    EXPECT_TRUE(std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z));
    EXPECT_NEAR(target.x, want.x, 1e-3f);
    EXPECT_NEAR(target.y, want.y, 1e-3f);
    EXPECT_NEAR(target.z, want.z, 1e-3f);
  }
}

// After the spin come three draws for the speed and three for the place. The speed is used in
// world axes, 30 to 50 upward; the scatter, up to 3 each way, is turned with the tilted placement.
TEST_F(Coins, TheFactoryThrowsCoinsAndScattersThemAboutThePlacement) {
  const M place = tilted(90, 10, 20, 30);
  ov::_sRandom::initRandMT(8);
  ov::_sRandom::getRandMT_F32();  // the coin's spin
  float r[6];
  for (float& v : r) v = ov::_sRandom::getRandMT_F32();
  ov::_sRandom::initRandMT(8);
  auto* coin = dynamic_cast<Coin*>(newObjOso(static_cast<eOBJOSOTYPE>(4), 0, place, nullptr, -1));
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->m_eCoinType, Coin::COIN_GOLD);
  EXPECT_EQ(coin->m_Core.m_vVelocity, (V{20 * r[0] - 10, 20 * r[1] + 30, 20 * r[2] - 10}));
  const V at = objbone::transform(place, {6 * r[3] - 3, 6 * r[4] - 3, 6 * r[5] - 3});
  EXPECT_NEAR(positionOf(coin->m_Core.m_matWorld).x, at.x, 1e-4f);
  EXPECT_NEAR(positionOf(coin->m_Core.m_matWorld).y, at.y, 1e-4f);
  EXPECT_EQ(coin->m_fAliveTime, 5.0f);
  // Variant 0 gave gold; 7 must give bronze.
  auto* bronze = dynamic_cast<Coin*>(newObjOso(static_cast<eOBJOSOTYPE>(4), 7, place, nullptr, -1));
  EXPECT_EQ(bronze->m_eCoinType, Coin::COIN_BRONZE);
}

}  // namespace

}  // namespace coin_test
