// The fixture waves, played one after the other as a stage's events post
// them, through the enemy set-up into the real species, on a ground and a
// pond under a still ride camera with both players in play. Each wave
// appears at its event with its size; while it plays no more enemies
// approach or attack at once than the manager's limits allow and every one
// stands at a finite position; then it leaves, dies, or is ended by the
// stage's kill command, and the registry is empty before the next event.
// The camera is the Game camera of the species tests' rig. The butterfly
// boss comes with its swarm of minis and is ended by the stage.
// The flea and frog events place their enemies at the course's arrangement
// points, which this course has not: each is said missing and makes none.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/FixtureWaves.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/EventModule.h"

namespace enemytest {

namespace enemy_waves_test {
namespace {

constexpr int kPlayFrames = 600;  // ten seconds a wave before the stage ends it
constexpr int kEndFrames = 300;   // the frames an ended wave may take to go
constexpr int kWaterSpiderA = 18;

class EnemyWavesTest : public testing::Test {
 protected:
  EnemyWavesTest() : one(0), two(1) {}
  void SetUp() override {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    *g_dbgConsole.getDebugOutFlag() = true;
    for (acpPlayer* p : {&one, &two}) p->status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    rig = std::make_unique<GameCameraRig>(1360, 768);
    rig->pose({0, 10, 0}, {0, 10, -50});
    g_pVehicle = &vehicle;
    new_EnemyManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    course = std::make_unique<FixtureGround>(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                                                 .plane(vrbColliTools::kColourGround, -20, -900, -900, 0, 900)
                                                 .plane(vrbColliTools::kColourWater, 0, 0, -900, 900, 900),
                                             "course");
    console.clear();
  }
  void TearDown() override {
    course.reset();
    delete_CollisionManager();
    delete_EnemyManager();
    tasks.reset();
    g_pVehicle = nullptr;
    rig.reset();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
    palvoren::System::terminateSystem();
  }

  void post(const FixtureWave& row) {
    VRBEventModule* event =
        row.receiver == WaveReceiver::Spawn ? g_pEnemySetup->m_pEvent : g_pEnemySetup->m_pEventCom0;
    for (int n = 0; n < 8; ++n) event->p[n] = row.words[static_cast<size_t>(n)];
    event->command = VRBEventModule::COMMAND_FIRE;
    tasks->execute();
  }
  // One frame, and what must hold in every frame.
  // The butterfly boss's minis strike on their manager's order, without
  // asking the enemy manager, and water spiders A set out on their approach
  // unasked (only their attack asks): the limits bind the others.
  void frame() {
    tasks->execute();
    int in = VRBEnemyAttackModule::s_iInAttackNum, to = VRBEnemyAttackModule::s_iToAttackNum;
    for (const VRBEnemyBase* enemy : *gEnemyManager_getEnemyBasePtr()) {
      if (enemy->m_pModules == nullptr) continue;
      const bool mini = dynamic_cast<const TEnemyBtflyMini*>(enemy) != nullptr;
      if (!mini && enemy->getKind() != kWaterSpiderA) continue;
      in -= mini && enemy->m_pModules->m_AttackModule.isAttack();
      to -= enemy->m_pModules->m_AttackModule.isToAttack();
    }
    EXPECT_LE(in, g_pEnemyManager->getMaxInAttackNum());
    EXPECT_LE(to, g_pEnemyManager->getMaxToAttackNum());
    for (const VRBEnemyBase* enemy : *gEnemyManager_getEnemyBasePtr()) {
      const ov::_sSerial::_sVector3d p = enemy->getCenterPos();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << enemy->getKind();
    }
  }
  int said(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  std::unique_ptr<_acpTaskManager> tasks;
  std::unique_ptr<GameCameraRig> rig;
  acpVehicle vehicle;
  acpPlayer one, two;
  std::unique_ptr<FixtureGround> course;
  vrtest::ConsoleCapture console;
};

TEST_F(EnemyWavesTest, EachWaveAppearsAtItsEventPlaysWithinTheLimitsAndEnds) {
  constexpr int kFlea = 5, kFrog = 6, kGerris = 7;
  const FixtureWave stageKill{"kill every enemy", WaveReceiver::Com0, {-1, 0, 0, 0, 0, 0, 0, 0}};
  for (const FixtureWave& row : kFixtureWaves) {
    if (row.receiver != WaveReceiver::Spawn) continue;  // posted with its wave
    SCOPED_TRACE(row.name);
    const int made = gEnemyManager_getTotalEnemyNumCreate();
    console.clear();
    post(row);
    const int kind = row.words[0];
    const int size = row.words[1];
    const bool managerOnly = kind == kGerris && ((row.words[3] >> 8) & 0xFF) == 255;
    if (kind == kFlea || kind == kFrog) {
      EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate(), made);
      EXPECT_EQ(said("cannot found createEnemy(type:" + std::to_string(kind)), size);
      continue;
    }
    // The butterfly boss brings its swarm.
    const int swarm = kind == TEnemyBossBtfly::kKind ? TEnemyBossBtfly::kFirstSwarm : 0;
    EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate() - made, managerOnly ? 0 : size + swarm);
    EXPECT_EQ(gEnemyManager_getEnemyNumAll(), managerOnly ? 0 : size + swarm);
    // The script rows that steer the wave come with it.
    const FixtureWave* next = &row + 1;
    while (next != std::end(kFixtureWaves) && next->receiver != WaveReceiver::Spawn) post(*next++);
    for (int n = 0; n < kPlayFrames && !gEnemyManager_isNoEnemy(); ++n) frame();
    if (!gEnemyManager_isNoEnemy()) post(stageKill);
    for (int n = 0; n < kEndFrames && !gEnemyManager_isNoEnemy(); ++n) frame();
    EXPECT_TRUE(gEnemyManager_isNoEnemy()) << gEnemyManager_getEnemyNumAll() << " left";
  }
}

}  // namespace

}  // namespace enemy_waves_test
}  // namespace enemytest
