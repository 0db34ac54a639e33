// The enemy base's reactions in a running game on a ride board: the hit
// effect and sounds of a shot hit, the damage reaction, the death's steps
// with the air blast at the last hitter's seat, and an attack delivered to
// the players. Cues at the sound front end's recording seam, effects by the
// layout files the table looks up, blows at the air manager.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/enemy/tests/CabinetFixture.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpyEnemy.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

namespace enemytest {

namespace enemy_death_test {
namespace {

using ov::_sSerial::_sVector3d;

// The spy whose sound lines say whether the hit effect had started (its
// layout looked up).
class TEffectSpy : public TSpyEnemy {
 public:
  using TSpyEnemy::TSpyEnemy;
  static inline const LayoutLookups* s_pLookups = nullptr;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override {
    const bool after = s_pLookups != nullptr && !s_pLookups->files().empty();
    spyLog().push_back((after ? "after " : "before ") + std::to_string(static_cast<int>(item)));
    return 100 + item;
  }
};

class EnemyDeath : public EnemyCabinet {
 protected:
  void SetUp() override {
    EnemyCabinet::SetUp();
    g_pAcpMain = &main;
    main.m_iFrameCount = 1000;  // past every sound item's first interval
    spyLog().clear();
    *g_dbgConsole.getDebugOutFlag() = true;
    console.clear();
  }
  void TearDown() override {
    g_pAcpMain = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
    EnemyCabinet::TearDown();
  }
  template <typename Species = TSpyEnemy>
  Species* spy(int kind) {
    return new Species(kind, ov::_sSerial::_sMatrix34::unit);
  }
  // Kills the enemy at once as the life step would, with the last hitter.
  void kill(TSpyEnemy* e, int player, bool attacking = false) {
    e->m_Modules.m_ScoreModule.m_iLastPlayer = player;
    e->m_Modules.m_AttackModule.m_bAttack = attacking;
    e->m_Modules.m_LifeModule.m_fLife = 0;
    e->beginDeath();
    e->m_Modules.m_AttackModule.m_bAttack = false;
  }
  void clearAir() {
    g_pAirManager->m_iType = 0;
    for (auto& channel : g_pAirManager->m_channel) channel = {};
  }
  std::vector<std::string> layouts() const {
    std::vector<std::string> out;
    for (const SStandInCall& c : g_standInLog.calls()) {
      if (c.text.rfind("vrbFenwirth::", 0) == 0) out.push_back(c.text);
    }
    return out;
  }
  int said(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  acpMain main;
  vrtest::ConsoleCapture console;
  LayoutLookups lookups;
};

TEST_F(EnemyDeath, HitEffectAndSounds) {
  struct Expect {
    int kind;
    std::vector<std::string> sounds;
  };
  // The damage mode's effect and sounds by the hit kind bits, at stages 0 to 3.
  auto expect = [](int bits, bool noDamage, int stage) -> Expect {
    if (noDamage) return {1, {"after 4"}};
    if (bits & 0x08) return {3, {(bits & 0x10) ? "before 11" : (bits & 0x04) ? "before 10" : "before 9"}};
    const char* byStage[] = {"after 5", "after 6", "after 7", "after 5"};
    return {(bits & 0x02) ? 2 : 0, {byStage[stage]}};
  };
  for (int bits : {0, 2, 6, 8, 0x0C, 0x18, 0x1C}) {
    for (bool noDamage : {false, true}) {
      for (int stage = 0; stage < 4; ++stage) {
        const std::string row = std::to_string(bits) + (noDamage ? " no damage " : " ") + std::to_string(stage);
        TEffectSpy* e = spy<TEffectSpy>(3);
        e->setNoDamageMode(noDamage);
        e->m_Modules.m_LifeModule.m_iStage = stage;
        e->m_Collision.m_iHitFlags = bits;
        e->m_Collision.m_vecHitDir = {1, 2, 3};
        g_standInLog.clear();
        lookups.clear();
        TEffectSpy::s_pLookups = &lookups;
        spyLog().clear();
        e->setHit();
        TEffectSpy::s_pLookups = nullptr;
        const Expect want = expect(bits, noDamage, stage);
        std::vector<std::string> sounds(spyLog().begin() + 1, spyLog().end());
        EXPECT_EQ(spyLog().front(), "setHitFunc") << row;
        EXPECT_EQ(sounds, want.sounds) << row;
        // A dragonfly's effect of each hit kind: normal, without damage, on
        // a sight, a sight broken.
        const char* files[] = {"ny_hit_dragonfly01.fnr", "ny_hit_lethocerus01b.fnr", "ny_hit_bigspider02.fnr",
                               "ny_dead_bigspider01.fnr"};
        EXPECT_EQ(lookups.files(), std::vector<std::string>{files[want.kind]}) << row;
        EXPECT_TRUE(layouts().empty()) << row;
        EXPECT_EQ(e->m_Collision.m_iHitFlags, 0) << row;
        e->end();
      }
    }
  }
}

TEST_F(EnemyDeath, ANoDamageHitStillReacts) {
  TSpyEnemy* e = spy(3);
  e->setNoDamageMode(true);
  e->setBeginDamageCtrlBit(VRBEnemyBase::DAMAGE_SKIP_MODEL);
  const float life = e->getLife();
  e->m_Collision.m_bHit = true;
  e->m_Collision.m_fPower = 30;
  e->setHit();
  frames(1);
  EXPECT_EQ(e->getLife(), life);
  EXPECT_EQ(spyCount("beginDamageFunc"), 1);
  EXPECT_EQ(lookups.files(), std::vector<std::string>{"ny_hit_lethocerus01b.fnr"});
}

TEST_F(EnemyDeath, TheDeathStepsInOrder) {
  audiotest::RequestLogScope cues;
  // The players in play, to see the kill's score booked.
  acpPlayer one{0}, two{1};
  one.status = two.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  g_pPlayer2 = &two;
  TSpyEnemy* e = spy(3);
  e->m_Modules.m_BodyModule.setEnable(true);
  spyLog().clear();
  kill(e, 0);
  EXPECT_EQ(spyLog(), (std::vector<std::string>{"beginDeathFunc", "se 12", "se 5"}));
  std::vector<u32> codes;
  for (const auto& c : cues.of("vrbAudio_request3d_add_base")) codes.push_back(c.id);
  EXPECT_EQ(codes, (std::vector<u32>{112, 105}));
  EXPECT_FALSE(e->m_Modules.m_BodyModule.m_bEnable);
  EXPECT_TRUE(layouts().empty());
  EXPECT_EQ(one.score, VRBEnemyParamTbl[3].iScore) << "the score report for the last hitter";
  EXPECT_EQ(lookups.files(), std::vector<std::string>{"ny_dead_dragonfly01.fnr"});
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
  EXPECT_EQ(g_pAirManager->m_iType, 12);
  EXPECT_TRUE(e->isDead());

  // Every step skipped: the hook and the dead flag.
  clearAir();
  g_standInLog.clear();
  TSpyEnemy* quiet = spy(3);
  quiet->m_Modules.m_BodyModule.setEnable(true);
  quiet->setBeginDeathCtrlBit(0xFF);
  spyLog().clear();
  lookups.clear();
  kill(quiet, 1);
  EXPECT_EQ(spyLog(), std::vector<std::string>{"beginDeathFunc"});
  EXPECT_TRUE(layouts().empty());
  EXPECT_TRUE(lookups.files().empty());
  EXPECT_TRUE(quiet->m_Modules.m_BodyModule.m_bEnable);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
  EXPECT_EQ(g_pAirManager->m_iType, 0);
  EXPECT_TRUE(quiet->isDead());
  EXPECT_EQ(two.score, 0) << "no score report";
  g_pPlayer1 = g_pPlayer2 = nullptr;
}

TEST_F(EnemyDeath, TheAirBlast) {
  struct Row {
    int kind;
    int player;
    bool attacking;
    int type;  // 0: none
    int time;
  };
  for (const Row& r : {Row{3, 0, false, 12, 5}, Row{3, 1, false, 13, 5}, Row{3, 1, true, 13, 10},
                       Row{3, -1, true, 0, 0}, Row{20, 0, true, 12, 10}, Row{20, 0, false, 12, 5},
                       Row{6, 0, true, 0, 0}, Row{13, 0, true, 12, 10}, Row{29, 0, false, 12, 5},
                       Row{29, 1, true, 13, 10}}) {
    clearAir();
    kill(spy(r.kind), r.player, r.attacking);
    EXPECT_EQ(g_pAirManager->m_iType, r.type) << r.kind << " " << r.player;
    if (r.type != 0) {
      EXPECT_EQ(g_pAirManager->m_channel[r.type - 12].time, r.time) << r.kind << " " << r.player;
    }
  }
  // Of a swarm only the last to die blows, and briefly.
  for (int kind : {4, 8}) {
    TSpyEnemy* first = spy(kind);
    TSpyEnemy* last = spy(kind);
    clearAir();
    kill(first, 0, true);
    EXPECT_EQ(g_pAirManager->m_iType, 0) << kind;
    kill(last, 1, true);
    EXPECT_EQ(g_pAirManager->m_iType, 13) << kind;
    EXPECT_EQ(g_pAirManager->m_channel[1].time, 5) << kind;
  }
  // The bosses say so and blow nothing.
  for (int kind = 21; kind <= 24; ++kind) {
    clearAir();
    kill(spy(kind), 0);
    EXPECT_EQ(g_pAirManager->m_iType, 0) << kind;
  }
  EXPECT_EQ(said("??? Boss begin death air???"), 4);
}

TEST_F(EnemyDeath, AnAttackReachesThePlayers) {
  ov::_sSystem::ulWindowSizeX = 2048;
  ov::_sSystem::ulWindowSizeY = 768;
  using PosType = VRBEnemyAttackModule::ATTACK_POSTYPE;
  _sVector3d screen;
  _sVector3d layout;
  // The shared zero: the middle of player 1's half of the game view, the
  // whole window.
  VRBEnemyBase::getAttackPoint(VRBEnemyAttackModule::POSTYPE_SCREEN, _sVector3d::zero, &screen, &layout);
  EXPECT_EQ(screen, (_sVector3d{512, 384, 0}));
  EXPECT_EQ(layout, (_sVector3d{-512, 0, 0}));
  const _sVector3d zero = _sVector3d::zero;  // a copy: a screen point like any other
  VRBEnemyBase::getAttackPoint(static_cast<PosType>(7), zero, &screen, &layout);
  EXPECT_EQ(screen, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(layout, (_sVector3d{-924, 284, 0}));

  // A world position is projected through the current game camera.
  acpCameraManager cameras;
  main.m_pCameraManager = &cameras;
  cameras.init();
  poseRideCamera(cameras, {0, 0, 0}, {0, 0, -50});
  VRBEnemyBase::getAttackPoint(VRBEnemyAttackModule::POSTYPE_WORLD, {0, 0, -50}, &screen, &layout);
  EXPECT_NEAR(screen.x, 1024, 1e-3);
  EXPECT_NEAR(screen.y, 384, 1e-3);
  EXPECT_NEAR(layout.x, 0, 1e-3);
  EXPECT_NEAR(layout.y, 0, 1e-3);

  // The kind's attack damage reaches the shared life.
  acpPlayer::s_bNoPlayer = true;
  TSpyEnemy* e = spy(13);
  frames(TEnemyManager::kImmunityFrames + 1);
  spyLog().clear();
  g_standInLog.clear();
  lookups.clear();
  EXPECT_TRUE(e->m_Modules.m_AttackModule.hitAttack({}, VRBEnemyAttackModule::POSTYPE_SCREEN, _sVector3d::zero, 0));
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f - VRBEnemyParamTbl[13].fAttackDamage);
  EXPECT_EQ(lookups.files(), std::vector<std::string>{"ok_sp_game.fnr"}) << "the damage overlay";
  EXPECT_EQ(spyLog(), (std::vector<std::string>{"se 3", "hitAttackFunc"}));
  main.m_pCameraManager = nullptr;
}

}  // namespace

}  // namespace enemy_death_test
}  // namespace enemytest
