// The plant boss's drum can on its dolly, frame-stepped on the prop
// fixture with a fixture dolly whose node 0 runs down a line in a 20-frame
// animation: frozen and hidden until the dolly ends, the release (where,
// HP, mode, owner, the boss told), a drum gone before it, a dolly without
// its model, the drum that never moves, its explosion and time-up reports,
// its end after its boss; and the blast of both blast props on enemies
// just inside and just outside its radius.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)
#include "game/object/tests/SequencerModels.h"
// (keep this order)

#include <cmath>
#include <memory>
#include <string>

#include "engine/math/Random.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/object/ObjAnim.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

namespace drumcan_test {

namespace {

using namespace proptest;
using Drum = TObjOsoDrumcan;
using Terminal = TVrbObjModulePhysicsCoreTerminal;

constexpr int kDollyFrames = 20;
constexpr int kGraceCalcs = 13;

class DrumCans : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 20, 300}, {0, 20, 0}, 45.0f, 1.3333334f, 1.0f, 1000.0f);
    latch(acpCameraManager::CAMERA_GAME);
    saved[0] = g_pPlayer1;
    saved[1] = g_pPlayer2;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    g_pScoreManager = &scores;
    stage = std::make_unique<VRBStageManager>();  // after the task system: its event module joins it
    stage->m_areaSlot[stage->m_iNowSlot].mtxOffset = area;
    g_pStageManager = stage.get();
    Drum::s_bSightOn = false;
    Drum::s_vGather = V::zero;
    flat();
  }
  void TearDown() override {
    stage.reset();
    g_pStageManager = nullptr;
    g_pScoreManager = nullptr;
    g_pPlayer1 = saved[0];
    g_pPlayer2 = saved[1];
    Drum::s_bSightOn = true;
    Drum::s_vGather = V::zero;
    if (g_pEnemyManager != nullptr) delete_EnemyManager();
    PropSuite::TearDown();
  }
  // The fixture dolly: node 0 ("offset") runs 1 a frame down -z.
  void dollyFiles() {
    bank.add("system/model/tt_dolly.efo",
             objtest::skeletonModel("tt_dolly", {{"offset"}, {"j_drum", "offset", {0, 1, 0}}}));
    bank.add("system/anim/si_dolly_sp_rolling_drum_c.ixo",
             objtest::sequencerAnimationBytes({"si_dolly_sp_rolling_drum_c.ixo", kDollyFrames, 0, -1, 0, 0}));
    ASSERT_TRUE(bank.open());
  }
  // A plant boss standing by (its frame not run) whose drum the test makes.
  TEnemyBossPlant* boss() {
    auto* b = new TEnemyBossPlant(M::unit, nullptr);
    static_cast<ov::_sTask*>(b)->detachProcAll();
    return b;
  }
  static int idOf(TEnemyBossPlant* b) { return static_cast<int>(b->getTaskID()); }
  static bool running(const Drum* d) {
    return d->m_proc[_acpTaskManager::LEVEL_CALC].pTask != nullptr &&
           d->m_proc[_acpTaskManager::LEVEL_DRAW].pTask != nullptr;
  }
  // The drum on its dolly for the boss; the dolly's id kept.
  Drum* make(TEnemyBossPlant* b) {
    g_standInLog.clear();
    Drum* d = new_ObjOsoDolly_BossPlant(idOf(b));
    const SStandInCall* e = g_standInLog.find("new_ObjAnim");
    dollyId = e != nullptr && e->pObject != nullptr ? static_cast<const TObjAnim*>(e->pObject)->m_iID : 0;
    if (d != nullptr) b->drumcan_id = static_cast<u32>(d->m_iID);
    return d;
  }
  TObjAnim* dolly() const {
    void* task = dollyId > 0 ? ov::_sIdManager::get(static_cast<u32>(dollyId)) : nullptr;
    return task != nullptr ? dynamic_cast<TObjAnim*>(static_cast<ov::_sTask*>(task)) : nullptr;
  }
  // Steps until the drum runs (at most 40 frames); the dolly's node 0 as
  // the connect task stored it last.
  M release(Drum* d, int* frames) {
    // The connect task runs before the dolly in a frame: at release it holds
    // the node it read a frame earlier.
    M node = area;
    M before = area;
    for (*frames = 0; !running(d) && *frames < 40; ++*frames) {
      before = node;
      if (TObjAnim* a = dolly()) {
        if (ov::_sSceneNode* n = a->m_sceneObject.getSceneNode(0u)) node = n->mtxW;
      }
      step();
    }
    return before;
  }
  static void shoot(Drum* d, int player, float power) {
    d->m_Collision.m_bHit = true;
    d->m_Collision.m_fPower = power;
    d->m_Collision.m_iPlayer = player;
  }
  // A released drum on the fixture dolly, past the life module's grace.
  Drum* released(TEnemyBossPlant* b) {
    Drum* d = make(b);
    int frames = 0;
    release(d, &frames);
    steps(kGraceCalcs);
    return d;
  }

  M area = objtest::at(0, 0, -100);
  int dollyId = 0;
  std::unique_ptr<VRBStageManager> stage;
  objtest::ModelBank bank;
  acpPlayer one{0}, two{1};
  acpPlayer* saved[2] = {};
  ScoreManager scores;
};

TEST_F(DrumCans, FrozenAndHiddenOnTheDollyThenSetDownWhereItsNodeEnded) {
  dollyFiles();
  TEnemyBossPlant* b = boss();
  Drum* d = make(b);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(dolly(), nullptr);
  EXPECT_FALSE(running(d));
  EXPECT_EQ(d->m_Life.m_fHP, 100.0f);
  EXPECT_EQ(d->m_Core.m_iCollisionMode, 0);
  const V start = positionOf(d->m_Core.m_matWorld);
  int frames = 0;
  const M node = release(d, &frames);
  EXPECT_GE(frames, kDollyFrames - 2);
  EXPECT_LE(frames, kDollyFrames + 2);
  EXPECT_LT(node.m[2][3], area.m[2][3] - 15.0f) << "node 0 ran down its line";
  ASSERT_TRUE(running(d));
  EXPECT_NE(positionOf(d->m_Core.m_matWorld).z, start.z);

  const V at = positionOf(d->m_Core.m_matWorld);
  EXPECT_NEAR(at.x, node.m[0][3], 1e-4f);
  EXPECT_NEAR(at.y, node.m[1][3] + Drum::kRadius, 1e-4f) << "lifted one radius along its y";
  EXPECT_NEAR(at.z, node.m[2][3], 1e-4f);
  EXPECT_EQ(Drum::s_vGather, positionOf(node));
  EXPECT_EQ(d->m_Life.m_fHP, 300.0f);
  EXPECT_STREQ(d->m_Life.m_szDeathEffect, "ny_explode_L.fnr");
  EXPECT_EQ(d->m_Core.m_iCollisionMode, 10);
  EXPECT_EQ(d->m_Core.m_iAttachOwnerID, idOf(b));
  EXPECT_GE(Terminal::s_iCount, 1);
  // The boss armed the sight: on, a camera target, the adjusted time.
  EXPECT_TRUE(Drum::s_bSightOn);
  EXPECT_EQ(d->m_iAutoCamKind, 1);
  ASSERT_NE(d->m_pSight, nullptr);
  const int t = VRBEnemySightModule::getAdjustSightTime(TEnemyBossPlant::Drumcan_sight_time);
  EXPECT_EQ(d->m_pSight->timeUpCount, t);
  EXPECT_EQ(d->m_pSight->warnStartCount, t);
  step();
  EXPECT_TRUE(d->m_pSight->sights[0].on) << "within the blast radius of where it was set down";
}

TEST_F(DrumCans, ADrumGoneAtReleaseLeavesTheBossUntold) {
  dollyFiles();
  TEnemyBossPlant* b = boss();
  Drum* d = make(b);
  const int id = d->m_iID;
  static_cast<ov::_sTask*>(d)->terminate();
  steps(kDollyFrames + 5);
  EXPECT_FALSE(alive(id));
  EXPECT_FALSE(Drum::s_bSightOn);
  EXPECT_FALSE(b->drumcan_event);
}

TEST_F(DrumCans, TheBossSwitchesTheSightOnWhateverItsDrumIdNames) {
  TEnemyBossPlant* b = boss();
  EXPECT_FALSE(b->set_sight_drumcan()) << "no drum";
  EXPECT_TRUE(Drum::s_bSightOn);
  Drum::s_bSightOn = false;
  b->drumcan_id = b->getTaskID();  // a live task that is no drum
  EXPECT_TRUE(b->set_sight_drumcan());
  EXPECT_TRUE(Drum::s_bSightOn);
  EXPECT_EQ(b->drumcan(), nullptr);
  b->drumcan_id = 0;
}

TEST_F(DrumCans, WithoutItsModelTheDollyReleasesAtOnceAtItsBase) {
  bank.add("system/model/other.efo", objtest::skeletonModel("other", {{"offset"}}));
  ASSERT_TRUE(bank.open());  // no dolly model, so no node 0 and no animation
  TEnemyBossPlant* b = boss();
  Drum* d = make(b);
  step();
  ASSERT_TRUE(running(d));
  const V at = positionOf(d->m_Core.m_matWorld);
  EXPECT_EQ(at, (V{0, Drum::kRadius, -100}));
  EXPECT_EQ(Drum::s_vGather, (V{0, 0, -100}));
  EXPECT_TRUE(Drum::s_bSightOn);
}

TEST_F(DrumCans, TheDroppedDrumRestsARadiusAboveTheStageOnItsSide) {
  ov::_sRandom::initRandMT(11);
  const float x = ov::_sRandom::getRandMT_F32(), y = ov::_sRandom::getRandMT_F32(), z = ov::_sRandom::getRandMT_F32();
  ov::_sRandom::initRandMT(11);
  Drum* d = new_ObjOsoDrumcan_BossPlant(-1);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(running(d));
  const V at = positionOf(d->m_Core.m_matWorld);
  EXPECT_NEAR(at.x, 50.0f, 1e-4f);
  EXPECT_NEAR(at.y, Drum::kRadius, 1e-4f) << "dropped from 10 onto the ground at 0";
  EXPECT_NEAR(at.z, -360.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(objbone::rotate(d->m_Core.m_matWorld, V::unitPY).x), 1.0f, 1e-5f);
  EXPECT_NEAR(d->m_Core.m_vVelocity.z, -30.0f, 1e-4f);
  EXPECT_EQ(d->m_Core.m_vAngVelocity, (V{2 * x - 1, 2 * y - 1, 2 * z - 1}));
  EXPECT_EQ(d->m_Life.m_fHP, 300.0f);
  EXPECT_EQ(d->m_Core.m_iAttachOwnerID, -1);
  const M was = d->m_Core.m_matWorld;
  steps(5);
  EXPECT_EQ(d->m_Core.m_matWorld, was);
}

TEST_F(DrumCans, WithoutAnAreaSlotNothingIsMade) {
  g_pStageManager = nullptr;
  console.clear();
  EXPECT_EQ(new_ObjOsoDolly_BossPlant(5), nullptr);
  EXPECT_EQ(new_ObjOsoDrumcan_BossPlant(5), nullptr);
  EXPECT_EQ(Drum::s_iCount, 0);
  EXPECT_TRUE(console.contains("new_ObjOsoDolly_BossPlant: no stage area slot to place it in"));
  EXPECT_TRUE(console.contains("new_ObjOsoDrumcan_BossPlant: no stage area slot to place it in"));
}

TEST_F(DrumCans, PushesBlastsAndGravityLeaveAReleasedDrumWhereItWasSetDown) {
  dollyFiles();
  Drum* d = released(boss());
  const M was = d->m_Core.m_matWorld;
  const V at = positionOf(was);
  Terminal::addVPos(50, at + V{5, 0, 0}, 100);
  Terminal::addV({0, 80, 0}, at, 100);
  d->m_Core.m_vAngVelocity = {3, 0, 1};
  steps(20);
  EXPECT_EQ(d->m_Core.m_matWorld, was);
  // Its model, collision data and sight stay too: the model offset below.
  EXPECT_EQ(positionOf(d->m_mtxDrum), (at + V{0, -9, 0}));
}

TEST_F(DrumCans, ShotDeadItReportsTheBlastAfterItsCuesAndTimedUpEveryFrame) {
  dollyFiles();
  TEnemyBossPlant* b = boss();
  Drum* d = released(b);
  log.all();
  vrbRequestLog_clear();
  shoot(d, 1, 300.0f);
  const int id = d->m_iID;
  step();
  EXPECT_TRUE(b->drumcan_event);
  EXPECT_FALSE(b->drumcan_timed_out);
  EXPECT_EQ(two.score, 100);
  const auto cues = log.of("vrbAudio_request3d_add_base");
  ASSERT_GE(cues.size(), 2u);
  EXPECT_EQ(cues[cues.size() - 2].id, 0x9511709u);
  EXPECT_EQ(cues.back().id, 0x951170au);
  step();
  EXPECT_FALSE(alive(id));

  // The next drum times out: reported every frame and beyond damage.
  b->drumcan_event = false;
  Drum* next = released(b);
  next->setSightTimer(3, 3);
  steps(5);
  EXPECT_TRUE(b->drumcan_event);
  EXPECT_TRUE(b->drumcan_timed_out);
  for (int frame = 0; frame < 3; ++frame) {
    b->drumcan_event = false;
    shoot(next, 0, 300.0f);
    step();
    EXPECT_TRUE(b->drumcan_event);
    EXPECT_TRUE(b->drumcan_timed_out);
  }
  EXPECT_EQ(next->m_Life.m_fHP, 300.0f);
  EXPECT_TRUE(alive(next->m_iID));
}

TEST_F(DrumCans, ItEndsAtTheThirdAliveCheckAfterItsBossIsGone) {
  dollyFiles();
  TEnemyBossPlant* b = boss();
  Drum* d = released(b);
  const int id = d->m_iID;
  b->drumcan_id = 0;  // the boss leaves its drum to its own end
  static_cast<ov::_sTask*>(b)->terminate();
  steps(2);
  EXPECT_TRUE(alive(id));
  step();
  EXPECT_FALSE(alive(id));
}

TEST_F(DrumCans, SetSightTimerRefillsAndMakesANewSight) {
  dollyFiles();
  Drum* d = released(boss());
  d->m_Life.m_fHP = 20.0f;
  const VRBSightTimeModule* before = d->m_pSight.get();
  d->setSightTimer(100, 40);
  EXPECT_EQ(d->m_Life.m_fHP, 300.0f);
  ASSERT_NE(d->m_pSight, nullptr);
  EXPECT_NE(d->m_pSight.get(), before);
  EXPECT_EQ(d->m_pSight->timeUpCount, 100);
  EXPECT_EQ(d->m_pSight->warnStartCount, 40);
  EXPECT_EQ(d->m_pSight->counter, 0);
  d->m_Life.m_fHP = 1.0f;
  d->setRESET();
  EXPECT_EQ(d->m_Life.m_fHP, 300.0f);
}

// Both blast props: shot dead, the blast reaches an enemy 99 away and not
// one 101 away.
TEST_F(DrumCans, TheBlastHurtsEnemiesInsideItsRadiusOnly) {
  dollyFiles();
  new_EnemyManager();
  TEnemyBossPlant* b = boss();
  Drum* d = released(b);
  TObjOsoGasbombe::s_bSightOn = true;
  TObjOsoGasbombe::s_vGather = V{300, 20, 0};
  auto* gas = new TObjOsoGasbombe("none.efo", 6.0f);
  gas->m_Core.m_vGravity = V::zero;
  gas->m_Core.setCollisionMode(1);
  gas->m_Core.m_matWorld = objtest::at(300, 20, 0);
  gas->m_Life.setHP(300.0f);
  gas->m_fAliveTime = 100.0f;
  steps(kGraceCalcs);
  struct Row {
    const char* name;
    V centre;
    VRBCollisionModelModule* collision;
  };
  const Row rows[] = {
      {"drum can", positionOf(d->m_mtxDrum), &d->m_Collision},
      {"gas bottle", positionOf(gas->m_Core.m_matWorld), &gas->m_Collision},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* near = new enemytest::TTestEnemy(3, objtest::at(row.centre.x + 99, row.centre.y, row.centre.z));
    auto* far = new enemytest::TTestEnemy(3, objtest::at(row.centre.x, row.centre.y, row.centre.z - 101));
    row.collision->m_bHit = true;
    row.collision->m_fPower = 1000.0f;
    row.collision->m_iPlayer = 0;
    step();
    EXPECT_EQ(near->m_Modules.m_LifeModule.m_fDamageOutside, 300.0f);
    EXPECT_EQ(far->m_Modules.m_LifeModule.m_fDamageOutside, 0.0f);
    near->end();
    far->end();
  }
  TObjOsoGasbombe::s_vGather = V::zero;
}

}  // namespace

}  // namespace drumcan_test
