// The life, attack and score modules stepped frame by frame on the spy
// species: damage into life, the damage accumulation, one death, the
// termination after it or on request, the attack states with their global
// counts, the score record and its report; and the container's frame in
// its order of hooks and module steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpyEnemy.h"
#include "game/player/Player.h"
#include "game/screens/ScoreManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"

namespace enemytest {

namespace enemy_life_test {
namespace {

using ov::_sSerial::_sVector3d;

class EnemyLife : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    vrbSetSpeciesMaker(TSpyEnemy::make);
    spyLog().clear();
    TSpyEnemy::s_iDestroyed = 0;
    VRBEnemyAttackModule::s_iToAttackNum = VRBEnemyAttackModule::s_iInAttackNum = 0;
    g_pAcpMain = &main;
    main.m_iFrameCount = 1000;  // past every sound item's first interval
    enemy = new TSpyEnemy(3, at(0, 0, 0));
    life().setLifeMax(100);
  }
  void TearDown() override {
    g_pAcpMain = nullptr;
    EnemyFixture::TearDown();
  }

  VRBEnemyLifeModule& life() { return enemy->m_Modules.m_LifeModule; }
  VRBEnemyAttackModule& attack() { return enemy->m_Modules.m_AttackModule; }
  VRBEnemyScoreModule& score() { return enemy->m_Modules.m_ScoreModule; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The spy's log of one frame.
  std::vector<std::string> oneFrame() {
    spyLog().clear();
    frame();
    return spyLog();
  }

  acpMain main;
  acpCameraManager cameras;
  TSpyEnemy* enemy = nullptr;
};

TEST_F(EnemyLife, DamageBecomesLifeLoss) {
  struct Row {
    const char* name;
    bool noDamage;
    float damage, outside;
    float life;  // after the frame
    bool damageReaction;
  };
  for (const Row& r : {Row{"shot", false, 30, 0, 70, true},
                       Row{"shot and area", false, 30, 5, 65, true},
                       Row{"no-damage mode", true, 30, 0, 100, true},
                       Row{"no-damage mode, area", true, 30, 7, 93, true},
                       Row{"overkill", false, 80, 40, 0, false}}) {
    life().setLifeMax(100);
    enemy->setNoDamageMode(r.noDamage);
    life().m_fDamage = r.damage;
    life().m_fDamageOutside = r.outside;
    spyLog().clear();
    frame();
    EXPECT_EQ(life().m_fLife, r.life) << r.name;  // exactly 0 after an overkill
    EXPECT_EQ(spyCount("beginDamageFunc"), r.damageReaction ? 1 : 0) << r.name;
    EXPECT_EQ(spyCount("decLifeFunc " + std::to_string(r.noDamage ? 0 : static_cast<int>(r.damage))), 1) << r.name;
    EXPECT_EQ(life().m_fDamage, 0) << r.name;
    EXPECT_EQ(life().m_fDamageOutside, 0) << r.name;
  }
  // Dead: pending damage stays pending and nothing reacts; decLife itself
  // keeps life at 0.
  EXPECT_EQ(spyCount("beginDeathFunc"), 1);
  life().m_fDamage = 10;
  spyLog().clear();
  frames(3);
  EXPECT_EQ(life().m_fDamage, 10);
  EXPECT_EQ(spyCount("decLifeFunc"), 0);
  EXPECT_EQ(spyCount("beginDeathFunc"), 0);
  EXPECT_EQ(life().decLife(5), 0);
  EXPECT_EQ(spyCount("beginDamageFunc"), 0);
}

TEST_F(EnemyLife, DamageAndOutsideDamageSummingToZero) {
  // The frame's step leaves such a pair alone; decLife itself still reacts.
  life().m_fDamage = 5;
  life().m_fDamageOutside = -5;
  frame();
  EXPECT_EQ(spyCount("decLifeFunc"), 0);
  EXPECT_EQ(life().m_fDamage, 0);
  life().m_fDamageOutside = -5;
  EXPECT_EQ(life().decLife(5), 100);
  EXPECT_EQ(spyCount("beginDamageFunc"), 1);
  EXPECT_EQ(life().m_fLastDamage, 5);
}

TEST_F(EnemyLife, DamageAccumulatesInItsWindow) {
  life().setLifeMax(1000);
  life().m_iWindow = 10;
  life().m_fThreshold[0] = 10;
  life().m_fThreshold[1] = 50;
  life().m_fThreshold[2] = 100;
  life().m_fDamage = 30;
  frame();
  EXPECT_EQ(life().m_iStage, 1);
  EXPECT_TRUE(life().m_bStageChanged);
  life().acceptDamageAccumulation();
  frames(3);
  life().m_fDamage = 25;
  frame();
  EXPECT_EQ(life().m_fAccumulated, 55);
  EXPECT_EQ(life().m_iStage, 2);
  EXPECT_TRUE(life().m_bStageChanged);
  frames(8);
  EXPECT_EQ(life().m_iStage, 2) << "eight quiet frames";
  frame();
  EXPECT_EQ(life().m_iStage, 0) << "nine quiet frames";
  EXPECT_EQ(life().m_fAccumulated, 0);
  EXPECT_FALSE(life().m_bStageChanged);

  life().m_fDamage = 120;
  frame();
  EXPECT_EQ(life().m_iStage, 3) << "straight to the last stage";
  frames(9);

  life().m_iWindow = 0;  // the bosses': never a stage
  life().m_fDamage = 120;
  frame();
  EXPECT_EQ(life().m_iStage, 0);
  EXPECT_EQ(life().m_fAccumulated, 0);
}

TEST_F(EnemyLife, OneDeathThenTheTaskEnds) {
  frames(2);
  life().m_fDamage = 500;
  frame();
  const int death = enemy->m_iFrames;
  EXPECT_TRUE(enemy->isDead());
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
  frames(600);
  EXPECT_EQ(spyCount("beginDeathFunc"), 1);
  EXPECT_EQ(spyCount("beginTerminateFunc"), 0);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 0);
  frame();  // the 601st frame after the death
  EXPECT_EQ(spyLog().back(), "ebProcessPostFunc");
  EXPECT_EQ(spyCount("beginTerminateFunc " + std::to_string(death + 601)), 1);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 1) << "deleted after the walk";
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 0);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
}

TEST_F(EnemyLife, OtherWaysToEnd) {
  // The second countdown, after the death.
  life().m_bSecondCount = true;
  life().m_iSecondLimit = 4;
  life().m_fDamage = 500;
  frame();
  frames(3);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 0);
  frame();
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 1);

  // A lifetime, alive.
  enemy = new TSpyEnemy(3, at(0, 0, 0));
  life().m_bLifetime = true;
  life().m_iLifetime = 5;
  frames(4);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 1);
  frame();
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 2);

  // A request, and a stale handle: said every frame until it succeeds.
  enemy = new TSpyEnemy(3, at(0, 0, 0));
  const u32 handle = enemy->getTaskID();
  enemy->setTaskID(handle ^ 0x5a5a0000u);
  enemy->setTerminate(true);
  frames(3);
  EXPECT_EQ(said("cannot get taskPtr from taskID"), 3);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 2);
  EXPECT_TRUE(enemy->getTerminate());
  enemy->setTaskID(handle);
  frame();
  EXPECT_EQ(said("cannot get taskPtr from taskID"), 3);
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, 3);
}

TEST_F(EnemyLife, AttackStates) {
  audiotest::RequestLogScope log;
  attack().beginToAttack();
  EXPECT_EQ(enemy->m_Modules.m_BodyModule.getPriority(), VRBBodyCollisionModule::PRIO_4);
  attack().beginAttack();
  EXPECT_EQ(enemy->m_Modules.m_BodyModule.getPriority(), VRBBodyCollisionModule::PRIO_5);
  frames(3);
  EXPECT_EQ(attack().m_iAttackFrames, 3);
  EXPECT_EQ(attack().m_iToAttackFrames, 3);
  EXPECT_TRUE(attack().hitAttack({}, VRBEnemyAttackModule::POSTYPE_SCREEN, _sVector3d::zero, 0));
  EXPECT_FALSE(attack().hitAttack({}, VRBEnemyAttackModule::POSTYPE_SCREEN, _sVector3d::zero, 0));
  EXPECT_EQ(spyCount("hitAttackFunc"), 1);

  // Again while attacking: no sound, no count, the hit stays done.
  const size_t cues = log.of("vrbAudio_request3d_add_base").size();
  attack().beginAttack();
  attack().beginToAttack();
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), cues);
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 1);
  EXPECT_EQ(VRBEnemyBase::getToAttackNum(), 1);
  EXPECT_EQ(spyCount("beginAttackFunc"), 1);
  EXPECT_FALSE(attack().hitAttack({}, VRBEnemyAttackModule::POSTYPE_SCREEN, _sVector3d::zero, 0));
  EXPECT_EQ(attack().m_iAttackFrames, 3);

  attack().endAttack();
  EXPECT_EQ(enemy->m_Modules.m_BodyModule.getPriority(), VRBBodyCollisionModule::PRIO_3);
  frame();
  EXPECT_EQ(attack().m_iAttackFrames, 0);
  EXPECT_EQ(attack().m_iToAttackFrames, 4);

  // Destroyed while attacking and approaching: both counts fall and the
  // manager hears of it. (The hooks reach the class that embeds the
  // container; the spy derives from it, so its own are gone by then.)
  attack().beginAttack();
  frames(2);
  EXPECT_NE(g_pEnemyManager->getAfterInAttackCount(), g_pEnemyManager->m_iMinIntInAttack);
  enemy->end();
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 0);
  EXPECT_EQ(VRBEnemyBase::getToAttackNum(), 0);
  EXPECT_EQ(g_pEnemyManager->getAfterInAttackCount(), g_pEnemyManager->m_iMinIntInAttack);
}

TEST_F(EnemyLife, ScoreRecordAndReport) {
  VRBEnemyCollisionModule& shots = enemy->m_Collision;
  // Area damage before any shot books nobody.
  life().m_fDamageOutside = 5;
  frame();
  EXPECT_EQ(score().m_iLastPlayer, -1);
  EXPECT_EQ(score().m_iHitCount, 0);

  shots.m_iPlayer = 1;
  shots.m_bHit = true;
  shots.m_fPower = 10;
  frame();
  attack().beginAttack();
  shots.m_iPlayer = 0;
  shots.m_bHit = true;
  shots.m_fPower = 30;
  frame();
  EXPECT_EQ(score().m_fDamage[0], 30);
  EXPECT_EQ(score().m_fDamage[1], 10);
  EXPECT_EQ(score().m_iHitCount, 2);
  EXPECT_EQ(score().m_iAttackFlag, 1);
  EXPECT_EQ(score().m_iLastPlayer, 0);

  enemyDeathParam p = score().makeParam();
  EXPECT_EQ(p.flags, 1);
  EXPECT_EQ(p.score, VRBEnemyParamTbl[3].iScore);
  EXPECT_EQ(p.hitCount, 2);
  EXPECT_FLOAT_EQ(p.share1P, 0.75f);
  EXPECT_EQ(p.kind, 3);
  // The report books the kill's score with the last hitter, or with the
  // player named.
  acpPlayer one{0}, two{1};
  one.status = two.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  g_pPlayer2 = &two;
  score().report(-1);
  EXPECT_EQ(one.score, VRBEnemyParamTbl[3].iScore);
  EXPECT_EQ(two.score, 0);
  score().report(1);
  EXPECT_EQ(two.score, VRBEnemyParamTbl[3].iScore);

  // reinit starts over and keeps the score value.
  score().m_iScore = 77;
  score().reinit();
  p = score().makeParam();
  EXPECT_EQ(score().m_iLastPlayer, -1);
  EXPECT_EQ(p.score, 77);
  EXPECT_EQ(p.hitCount, 0);
  EXPECT_EQ(p.share1P, 0);
  EXPECT_EQ(p.flags, 0);
  score().report(-1);
  EXPECT_EQ(one.score + two.score, 2 * VRBEnemyParamTbl[3].iScore) << "nobody hit it: nobody scores";
  g_pPlayer1 = g_pPlayer2 = nullptr;
}

TEST_F(EnemyLife, WithoutAShotCollisionModule) {
  enemy->m_Modules.setColliModPtr(nullptr);
  spyLog().clear();
  enemy->setHit();
  EXPECT_EQ(spyLog(), (std::vector<std::string>{"setHitFunc", "se 5"}));
  life().m_fDamage = 10;
  enemy->m_bWaterCheck = true;
  frame();
  EXPECT_EQ(life().m_fLife, 90);
  EXPECT_EQ(score().m_iLastPlayer, -1);
  EXPECT_EQ(score().m_iHitCount, 0);
  EXPECT_EQ(enemy->m_iWaterState, 0);
}

TEST_F(EnemyLife, ScreenSideOfTheReport) {
  main.m_pCameraManager = &cameras;
  cameras.init();
  ov::_sSystem::ulWindowSizeX = 2048;
  ov::_sSystem::ulWindowSizeY = 768;
  poseRideCamera(cameras, {0, 0, 0}, {0, 0, -50});
  struct Row {
    float x;
    float screenX;
  };
  for (const Row r : {Row{0, 0}, Row{-50 * 4.0f / 3.0f, -1}, Row{50 * 4.0f / 3.0f, 1}}) {
    enemy->m_Modules.m_MoveModule.m_vPos = {r.x, 0, -50};
    const enemyDeathParam p = score().makeParam();
    EXPECT_NEAR(p.screenX, r.screenX, 1e-4) << r.x;
    EXPECT_NEAR(p.depth, 50, 1e-3) << r.x;
  }
  // A modelled enemy reports where it is, wherever its centre bone swings.
  enemy->m_bModel = true;
  enemy->m_Modules.m_SOModule.m_vCenter = {0, 0, -50};
  enemy->m_Modules.m_MoveModule.m_vPos = {50 * 4.0f / 3.0f, 0, -80};
  const enemyDeathParam p = score().makeParam();
  EXPECT_NEAR(p.screenX, 50.0f / 80.0f, 1e-4);
  EXPECT_NEAR(p.depth, 80, 1e-3);
  enemy->m_bModel = false;
}

// One frame without a model: the hooks and the module steps in order.
TEST_F(EnemyLife, TheFrameInOrder) {
  spyLog().clear();
  enemy->m_Modules.m_SoundModule.m_bFirstDone = false;
  attack().beginAttack();
  life().m_fDamage = 5;
  EXPECT_EQ(oneFrame(), (std::vector<std::string>{"ebProcessPrevFunc", "append_damage_func camera 1 attack 1",
                                                  "decLifeFunc 5", "beginDamageFunc", "se 0", "ebProcessAIFunc",
                                                  "ebProcessActionFunc", "ebProcessSequenceFunc",
                                                  "ebProcessMotionFunc", "ebProcessTransformPreFunc",
                                                  "ebProcessTransformPostFunc", "ebProcessPostFunc"}));
  // The first-frame sound only once.
  EXPECT_EQ(oneFrame(), (std::vector<std::string>{"ebProcessPrevFunc", "append_damage_func camera 2 attack 2",
                                                  "ebProcessAIFunc", "ebProcessActionFunc",
                                                  "ebProcessSequenceFunc", "ebProcessMotionFunc",
                                                  "ebProcessTransformPreFunc", "ebProcessTransformPostFunc",
                                                  "ebProcessPostFunc"}));
  // Nothing is drawn without a model, and nothing runs before the kind is
  // known.
  enemy->m_Modules.draw();
  enemy->m_Modules.m_ParamModule.m_pParam = nullptr;
  EXPECT_TRUE(oneFrame().empty());
  enemy->m_Modules.draw();

  spyLog().clear();
  enemy->parseOptionData(nullptr);
  EXPECT_EQ(spyLog(), (std::vector<std::string>{"parseOptionDataFunc null"}));
}

TEST_F(EnemyLife, AreaDamageKillsThroughTheFrames) {
  enemy->end();  // ended alive: counted as a death at its termination
  ASSERT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
  // Area damage books the kill with nobody: the score manager says so once.
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  const auto reports = [&console] {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find("  SCORE: KILL BY NOT PLAYER") != std::string::npos ? 1 : 0;
    return n;
  };
  TSpyEnemy* e = dynamic_cast<TSpyEnemy*>(gEnemyManager_createEnemy(13, at(0, 0, 0), nullptr));
  ASSERT_NE(e, nullptr);
  // The set-up's script waits for one death from now on.
  VRBEventModule* watch = g_pEnemySetup->m_pEventWatch;
  for (int n = 0; n < 8; ++n) watch->p[n] = 0;
  watch->p[0] = 4;
  watch->p[1] = 1;
  watch->command = VRBEventModule::COMMAND_FIRE;
  frame();
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 1);
  EXPECT_NE(watch->reply, VRBEventModule::REPLY_RELEASE) << "nobody died since the watch began";
  gEnemyManager_damageEnemy(10000, nullptr, 0);
  frame();
  EXPECT_TRUE(e->isDead());
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 0);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 2);
  EXPECT_EQ(watch->reply, VRBEventModule::REPLY_RELEASE) << "the death watch counted it in the same frame";
  EXPECT_EQ(watch->ownerState, 0);
  frames(600);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 1);
  frame();
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 0);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 2);
  *g_dbgConsole.getDebugOutFlag() = false;
}

}  // namespace

}  // namespace enemy_life_test
}  // namespace enemytest
