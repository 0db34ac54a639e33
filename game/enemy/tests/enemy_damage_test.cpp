// The enemy manager's attack throttling and its damage to the players: the
// counters frame by frame, the limits, the pacing of hits, the split by
// screen side, and the overlay, seat and air feedback read at the layout
// table's log, the ride board and the air manager. Then the scripted camera
// targets offered to the automatic camera, and the seat that follows the
// current game camera.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/tests/CabinetFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/tests/CamTargets.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace enemy_damage_test {

namespace {

using enemytest::TTestEnemy;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Type = VRBEnemyAttackModule::ATTACK_TYPE;

constexpr u32 kWidth = 1360;  // the game view is the window: an eighth is 170

class EnemyDamage : public enemytest::EnemyCabinet {
 protected:
  void SetUp() override {
    EnemyCabinet::SetUp();
    ov::_sSystem::ulWindowSizeX = kWidth;
  }

  // The first frame at which the question answers yes, counting this one
  // as 0; -1 within 200 frames.
  template <typename Ask>
  int firstYes(Ask ask) {
    for (int frame = 0; frame <= 200; ++frame) {
      if (ask()) return frame;
      frames(1);
    }
    return -1;
  }
  // Past the immunity a fresh manager begins with.
  void pastImmunity() { frames(TEnemyManager::kImmunityFrames); }
  bool hit(float damage, int type = 0, VRBEnemyBase* enemy = nullptr, float x = 0, float value = 0) {
    return gEnemyManager_requestDamage(damage, static_cast<Type>(type), enemy, {x, 0, 0}, value);
  }
  // The damage overlays' layout lookups.
  int overlays() const {
    int n = 0;
    for (const std::string& file : lookups.files()) n += file == "ok_sp_game.fnr" ? 1 : 0;
    return n;
  }

  enemytest::LayoutLookups lookups;

};

TEST_F(EnemyDamage, AFreshManagerRefusesHitsAndStartsByItsIntervals) {
  acpPlayer::s_bNoPlayer = true;
  TTestEnemy* e = new TTestEnemy(13, ov::_sSerial::_sMatrix34::unit);
  EXPECT_EQ(firstYes([&] { return gEnemyManager_canToAttack(e); }), 1);
  EXPECT_EQ(firstYes([&] { return gEnemyManager_canInAttack(e); }), 40);  // 41 frames from creation
  EXPECT_EQ(manager().getAfterInAttackCount(), 41);
  EXPECT_FALSE(hit(1.0f));
  frames(TEnemyManager::kImmunityFrames - 42);
  EXPECT_FALSE(hit(1.0f));
  frames(1);
  EXPECT_TRUE(hit(1.0f));
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 99.0f);
}

TEST_F(EnemyDamage, LimitsEndsAndNobodyInPlay) {
  acpPlayer::s_bNoPlayer = true;
  TTestEnemy& enemy = *new TTestEnemy(13, ov::_sSerial::_sMatrix34::unit);
  frames(50);
  ASSERT_TRUE(manager().canToAttack(&enemy));
  ASSERT_TRUE(manager().canInAttack(&enemy));

  // A limit of 0 blocks every start; -1 restores the default 2.
  gEnemyManager_setMaxToAttackNum(0);
  gEnemyManager_setMaxInAttackNum(0);
  EXPECT_FALSE(manager().canToAttack(&enemy));
  EXPECT_FALSE(manager().canInAttack(&enemy));
  gEnemyManager_setMaxToAttackNum(-1);
  gEnemyManager_setMaxInAttackNum(-1);
  EXPECT_EQ(manager().getMaxToAttackNum(), 2);
  EXPECT_EQ(manager().getMaxInAttackNum(), 2);
  VRBEnemyAttackModule::s_iInAttackNum = 2;
  EXPECT_FALSE(manager().canInAttack(&enemy));
  VRBEnemyAttackModule::s_iInAttackNum = 1;
  EXPECT_TRUE(manager().canInAttack(&enemy));
  // The enemy's own limit counts as well.
  enemy.setMaxInAttackNum(1);
  EXPECT_FALSE(manager().canInAttack(&enemy));
  enemy.setMaxInAttackNum(2);

  // A begun attack waits the interval; an ended one lets the next start one
  // manager frame later.
  gEnemyManager_beginAttack();
  EXPECT_EQ(firstYes([&] { return manager().canInAttack(&enemy); }), 41);
  gEnemyManager_beginAttack();
  frames(3);
  gEnemyManager_endAttack();
  EXPECT_EQ(firstYes([&] { return manager().canInAttack(&enemy); }), 1);
  gEnemyManager_setMinIntToAttack(5);
  gEnemyManager_beginToAttack();
  gEnemyManager_endToAttack();
  EXPECT_EQ(firstYes([&] { return manager().canToAttack(&enemy); }), 1);

  // Nobody in play refuses approaches, attacks and hits alike.
  frames(TEnemyManager::kImmunityFrames);
  acpPlayer::s_bNoPlayer = false;
  EXPECT_FALSE(manager().canToAttack(&enemy));
  EXPECT_FALSE(manager().canInAttack(&enemy));
  EXPECT_FALSE(manager().canDamage());
  EXPECT_FALSE(hit(1.0f));
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f);
}

TEST_F(EnemyDamage, TheNoAttackCountRunsWhileEnemiesLive) {
  frames(3);
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 0);
  TTestEnemy* enemy = new TTestEnemy(13, ov::_sSerial::_sMatrix34::unit);
  frames(5);
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 5);
  gEnemyManager_beginToAttack();
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 0);
  frames(2);
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 2);
  // The alive count of the previous frame decides.
  enemy->setLife(0);
  frames(1);
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 3);
  frames(1);
  EXPECT_EQ(gEnemyManager_getNoAttackCount(), 0);
}

TEST_F(EnemyDamage, HeavyHitsAndSumsOfLightHitsStartAnImmunity) {
  acpPlayer::s_bNoPlayer = true;
  acpPlayer::s_fLife = 1000.0f;
  pastImmunity();
  // 2.0 is light: the next hit is taken.
  EXPECT_TRUE(hit(2.0f));
  EXPECT_TRUE(hit(2.0f));
  // 2.01 is heavy: dealt in full, then 120 frames of immunity.
  EXPECT_TRUE(hit(2.01f));
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 1000.0f - 6.01f);
  EXPECT_FALSE(hit(1.0f));
  frames(TEnemyManager::kImmunityFrames - 1);
  EXPECT_FALSE(hit(1.0f));
  frames(1);

  // Thirteen light hits of 2.0, 30 frames apart: the thirteenth makes 26,
  // is dealt and starts the immunity.
  const float before = acpPlayer::s_fLife;
  for (int n = 1; n <= 13; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(hit(2.0f));
    EXPECT_FLOAT_EQ(manager().m_fAccumulatedDamage, n < 13 ? 2.0f * n : 0.0f);
    frames(30);
  }
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, before - 26.0f);
  EXPECT_FALSE(hit(2.0f));

  // A light hit 60 frames or more after the last starts a new sum.
  frames(TEnemyManager::kImmunityFrames);
  EXPECT_TRUE(hit(2.0f));
  frames(59);
  EXPECT_TRUE(hit(2.0f));
  EXPECT_FLOAT_EQ(manager().m_fAccumulatedDamage, 4.0f);
  frames(60);
  EXPECT_TRUE(hit(2.0f));
  EXPECT_FLOAT_EQ(manager().m_fAccumulatedDamage, 2.0f);
}

TEST_F(EnemyDamage, TheSharedLifeWithoutPlayersStopsAtZeroAndNoDamageKeepsIt) {
  acpPlayer::s_bNoPlayer = true;
  pastImmunity();
  gEnemyManager_bPlayerNoDamage() = true;
  EXPECT_TRUE(hit(5.0f, 1, nullptr, -300.0f));
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f);
  // Immunity, overlay and feedback follow all the same.
  EXPECT_FALSE(manager().canDamage());
  EXPECT_EQ(overlays(), 1);
  EXPECT_EQ(g_pAirManager->m_iType, 9);
  gEnemyManager_bPlayerNoDamage() = false;
  frames(TEnemyManager::kImmunityFrames);
  acpPlayer::s_fLife = 3.0f;
  EXPECT_TRUE(hit(5.0f));
  EXPECT_EQ(acpPlayer::s_fLife, 0.0f);
}

TEST_F(EnemyDamage, PlayerOnesShareBySide) {
  // Half the game view's width (680 of the 1360-wide window, the view) is
  // the whole swing from 0.5.
  const struct {
    float x, ratio;
    int side;
  } rows[] = {
      {0, 0.5f, 0},    {-340, 1.0f, 1},     {-1000, 1.0f, 1}, {340, 0.0f, 2},     {1800, 0.0f, 2},
      {-204, 0.8f, 0}, {-206, 0.80294f, 1}, {204, 0.2f, 0},   {206, 0.19706f, 2}, {-170, 0.75f, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_NEAR(TEnemyManager::getDamageRatio({row.x, 0, 0}), row.ratio, 1e-5f);
    EXPECT_EQ(gEnemyManager_getAirPos({row.x, 0, 0}), row.side);
  }
  delete_EnemyManager();
  m_tasks->execute();
  EXPECT_EQ(gEnemyManager_getAirPos({-500, 0, 0}), 0);
  EXPECT_FALSE(gEnemyManager_requestDamage(5.0f, static_cast<Type>(0), nullptr, {0, 0, 0}, 0));
  new_EnemyManager();
}

// One damage overlay per damage, the shake by attack type, the seat type by kind and
// attack type, and the air blow by kind, attack type, side and the effect
// value's sign.
TEST_F(EnemyDamage, FeedbackByKindAttackTypeAndSide) {
  acpPlayer::s_bNoPlayer = true;
  acpPlayer::s_fLife = 1e9f;
  gEnemyManager_bPlayerNoDamage() = true;
  auto seatOf = [](int kind, int type) {
    switch (kind) {
      case -1:
      case 4:
      case 6:
      case 8:
      case 10:
      case 11: return 1;
      case 21:
      case 23:
      case 24: return type == 4 ? 5 : 3;
      case 22: return 3;
      case 3:
      case 7:
      case 13:
      case 14:
      case 15:
      case 16:
      case 17:
      case 18:
      case 25:
      case 26:
      case 27:
      case 28: return 2;
      default: return 0;
    }
  };
  auto airOf = [](int kind, int type, int side, float x, float value) {
    const int common[] = {8, 9, 10}, small[] = {5, 6, 7};
    const int splash = value < 0 ? 23 : 21;
    if (kind == -1 || kind == 3 || kind == 6 || kind == 10 || kind == 11 || (kind >= 13 && kind <= 18) ||
        (kind >= 25 && kind <= 28)) {
      return common[side];
    }
    if (kind == 4 || kind == 8) return small[side];
    if (kind == 7) return splash;
    if (kind == 9) return type == 3 ? common[side] : splash;
    if (kind >= 21 && kind <= 24) return type != 4 ? 2 : (x < 0 ? 9 : 10);
    return 0;
  };
  const float xs[] = {0.0f, -400.0f, 400.0f};  // sides 0, 1, 2
  for (int kind = -1; kind < VRB_ENEMY_KIND_NUM; ++kind) {
    TTestEnemy* enemy = kind >= 0 ? new TTestEnemy(kind, ov::_sSerial::_sMatrix34::unit) : nullptr;
    for (int type = -1; type <= 5; ++type) {
      for (int side = 0; side < 3; ++side) {
        for (float value : {1.0f, -1.0f}) {
          SCOPED_TRACE(testing::Message()
                       << "kind " << kind << " type " << type << " side " << side << " value " << value);
          g_pAirManager->m_iType = 0;
          m_cbord->resetSendParam();
          g_standInLog.clear();
          lookups.clear();
          ASSERT_TRUE(manager().doDamage(1.0f, static_cast<Type>(type), enemy, {xs[side], 0, 0}, value));
          EXPECT_EQ(overlays(), 1);
          const int seat = seatOf(kind, type);
          if (seat == 0) {
            EXPECT_EQ(m_cbord->m_iPendType, SEAT_TYPE_NONE);
          } else {
            EXPECT_NE(m_cbord->m_iPendType, SEAT_TYPE_NONE);
            EXPECT_EQ(m_cbord->m_uPendCode, vrbSeatManager::s_Param[seat - 1]);
          }
          EXPECT_EQ(g_pAirManager->m_iType, airOf(kind, type, side, xs[side], value));
        }
      }
    }
    if (enemy != nullptr) enemy->end();
  }
  // Without shared life left there is no seat or air feedback.
  acpPlayer::s_fLife = 0;
  g_pAirManager->m_iType = 0;
  m_cbord->resetSendParam();
  manager().doDamage(1.0f, static_cast<Type>(0), nullptr, {0, 0, 0}, 0);
  EXPECT_EQ(m_cbord->m_iPendType, SEAT_TYPE_NONE);
  EXPECT_EQ(g_pAirManager->m_iType, 0);
}

class EnemyCameraSeat : public EnemyDamage {
 protected:
  void SetUp() override {
    EnemyDamage::SetUp();
    m_rig = std::make_unique<enemytest::GameCameraRig>(enemytest::GameCameraRig::kKeepWindow);
    vrtest::makeCollectingAutoCamera();
    *g_dbgConsole.getDebugOutFlag() = true;
    console.clear();
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    EnemyDamage::TearDown();
    m_rig.reset();
  }
  // The targets offered to the automatic camera in the next frame.
  std::vector<vrtest::CamTarget> offered() {
    vrtest::takeCamTargets();
    frames(1);
    return vrtest::takeCamTargets();
  }
  // The current game camera looks horizontally at `degrees` from +z toward
  // +x; then one frame. The seat's command of that frame, or 0.
  int look(float degrees) {
    _sMatrix34& inverse = *gEnemyManager_getViewMatrixInv();
    inverse = _sMatrix34::unit;
    const float a = degrees / 57.29578f;
    inverse.m[0][2] = -std::sin(a);  // the camera looks along its -z
    inverse.m[2][2] = -std::cos(a);
    m_cbord->resetSendParam();
    frames(1);
    return m_cbord->m_iPendType != SEAT_TYPE_NONE ? m_cbord->m_uPendCode : 0;
  }

  int refusals() const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find("cannot add cam target") != std::string::npos;
    return n;
  }

  std::unique_ptr<enemytest::GameCameraRig> m_rig;
  vrtest::ConsoleCapture console;
};

TEST_F(EnemyCameraSeat, CameraTargetsLiveTheirFramesAndFillEightRecords) {
  gEnemyManager_addCamTarget({1, 2, 3}, 1, 4.5f, 7, 5, 0);
  gEnemyManager_addCamTarget({9, 9, 9}, 0, 1.0f, 2, 3, 4);
  const std::vector<vrtest::CamTarget> both = {{{1, 2, 3}, 4.5f, 7, 5}, {{9, 9, 9}, 1.0f, 2, 3}};
  EXPECT_EQ(offered(), both);
  // One frame is offered once; 0 frames until deleted.
  EXPECT_EQ(offered(), std::vector<vrtest::CamTarget>{both[1]});
  EXPECT_EQ(offered(), std::vector<vrtest::CamTarget>{both[1]});
  gEnemyManager_delCamTargetAll();
  EXPECT_TRUE(offered().empty());

  for (int group = 0; group < TEnemyManager::kCamTargetNum; ++group) {
    gEnemyManager_addCamTarget({static_cast<float>(group), 0, 0}, 0, 1.0f, 0, 0, group);
  }
  gEnemyManager_addCamTarget({100, 0, 0}, 0, 1.0f, 0, 0, 9);
  EXPECT_EQ(refusals(), 1);
  gEnemyManager_delCamTargetByGroupID(3);
  gEnemyManager_addCamTarget({100, 0, 0}, 0, 1.0f, 0, 0, 9);
  const std::vector<vrtest::CamTarget> now = offered();
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now[3], (vrtest::CamTarget{{100, 0, 0}, 1.0f, 0, 0}));  // the freed record
  EXPECT_EQ(refusals(), 1);
}

TEST_F(EnemyCameraSeat, TheSeatFollowsTheCameraOnAChangeOfMode) {
  const auto code = [](int position, int speed) { return ((position + 1) << 4) | (5 - speed); };
  gEnemyManager_beginSeatCtrlByCamera({0, 5, 3}, 20.0f, 1.0f, 2.0f);  // along +z
  EXPECT_FALSE(gEnemyManager_isSeatCtrlByCamera());
  EXPECT_EQ(look(30), 0);  // off: nothing moves
  gEnemyManager_setSeatCtrlByCamera(true);
  gEnemyManager_setSeatCtrlSpd(3);
  EXPECT_EQ(look(30), code(2, 3));   // toward +x beyond the dead zone: mode 1
  EXPECT_EQ(look(40), 0);            // the same mode: no command
  EXPECT_EQ(look(120), 0);           // beyond 90 degrees the seat stays
  EXPECT_EQ(look(0), code(1, 3));    // along the reference: mode 0
  EXPECT_EQ(look(19), 0);            // within the dead zone
  EXPECT_EQ(look(-30), code(0, 3));  // the other side: mode 2
  EXPECT_EQ(g_pEnemyManager->m_iSeatCtrlMode, 2);
  // Off and on again: the mode and the reference are kept.
  gEnemyManager_endSeatCtrlByCamera();
  EXPECT_EQ(look(0), 0);
  gEnemyManager_setSeatCtrlByCamera(true);
  EXPECT_EQ(look(-30), 0);
  EXPECT_EQ(look(0), code(1, 3));
  // A reference without a horizontal part is +z; begin sets the speed to 0.
  gEnemyManager_beginSeatCtrlByCamera({0, 1, 0}, 10.0f, 0, 0);
  EXPECT_EQ(look(45), code(2, 0));
}

}  // namespace

}  // namespace enemy_damage_test
