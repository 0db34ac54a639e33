// The whole mantis fight in the enemy arena on a scripted course: the
// vehicle at the camera drives through "parts04b_01", "parts04c",
// "parts04d_01" and "parts04e" as the stage would (a branch request takes
// the ride on, the stretch before the arena holds until the stage is
// released, the arena's stretch ends with the vehicle standing), the camera
// keeps the boss in view, and a shooter breaks every sight set that shows.
// Every frame checks the life against the phase's floor.
#include "game/enemy/tests/MantisFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/player/Vehicle.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"

#include "engine/task/IdManager.h"

namespace enemytest {

namespace mantis_fight_test {
namespace {

using ov::_sSerial::_sVector3d;

constexpr int kFrameBound = 12000;
constexpr float kCourseStep = 0.25f;  // course units a frame while the vehicle drives
constexpr float kArenaStop = 35.0f;   // where the vehicle stands in "parts04e"

// What the fight went through.
struct FightLog {
  std::vector<int> phases;  // each phase once, in the order entered
  bool branched = false, released = false, speededUp = false;
  bool caught[2] = {false, false}, freed[2] = {false, false};
  int legs[2] = {0, 0};  // flight legs started in phases 5 and 6
  bool finished = false;
  int lowestRatio = 100;
};

class MantisFight : public MantisRig {
 protected:
  void SetUp() override {
    MantisRig::SetUp();
    ride = g_pVehicle;
    g_pVehicle = &vehicle;
    vehicle.m_vPos = {0, 0, 0};
    vehicle.m_fSpeedReading = 10.0f;
    areaAt({-50, 0, -50});
    enter("parts04b_01");
  }
  void TearDown() override {
    g_pVehicle = ride;
    MantisRig::TearDown();
  }
  void enter(const char* name) {
    area = {};
    area.partName = name;
    stage->getStageAreaDataPtr(0)->pArea = &area;
    vehicle.m_fDistance = 0.0f;
  }
  std::string now() const { return area.partName; }

  // The course as the stage drives it: a branch request takes the ride to
  // the next area, the stretch before the arena waits for the release, the
  // arena's stretch ends standing.
  void drive(TEnemyBossMantis* m) {
    VRBEventModule* receiver = stage->m_pEventStageManager;
    const bool release = receiver != nullptr && receiver->reply == VRBEventModule::REPLY_RELEASE;
    if (release) receiver->reply = VRBEventModule::IDLE;
    if (now() == "parts04b_01") {
      if (stage->m_iCourseReq == 1) {
        log.branched = true;
        stage->m_iCourseReq = -1;
        enter("parts04c");
      }
      return;
    }
    if (now() == "parts04c") {
      vehicle.m_fDistance += kCourseStep;
      if (vehicle.m_fDistance >= 40.0f && m->m_iPhase >= 2) enter("parts04d_01");
      return;
    }
    if (now() == "parts04d_01") {
      if (release) {
        log.released = true;
        enter("parts04e");
      }
      return;
    }
    if (vehicle.m_fDistance < kArenaStop) {
      vehicle.m_fDistance += kCourseStep;
    } else {
      vehicle.m_fSpeedReading = 0.5f;
    }
  }

  // The open sights of the boss, each shot through its centre from the
  // camera; the first open one per turn.
  bool shoot(TEnemyBossMantis* m) {
    VRBEnemySightModule& sights = m->modules().m_SightModule;
    if (!sights.isValid()) return false;
    for (int i = 0; i < sights.getNumber(); ++i) {
      const VRBSightBase::SSight* s = sights.getSight(i);
      if (s == nullptr || !s->on || s->life <= 0 || s->reticleSlot < 0 ||
          !g_pFenwirth->m_slot[s->reticleSlot].bVisible) {
        continue;
      }
      shootLine(s->pos * 2.0f, {0, 0, 0}, kShotPower, i % 2);
      return true;
    }
    return false;
  }

  // One frame of the fight: the course, the camera on the boss, a shot
  // every other frame, the frame, the checks.
  void fightFrame(TEnemyBossMantis* m, int f) {
    drive(m);
    // The riders turn to the boss: the vehicle, which the game camera rides
    // with, faces it.
    faceRidersTo(vehicle, m->m_vPos);
    if (f % 2 == 0) shoot(m);
    const int actionBefore = m->m_iAction;
    frame();
    const VRBEnemyLifeModule& life = m->modules().m_LifeModule;
    const float floor = life_table[m->m_iPhase].floor;
    EXPECT_GE(life.m_fLife / life.m_fLifeMax, floor - 1e-4f) << "phase " << m->m_iPhase << " frame " << f;
    if (log.phases.empty() || log.phases.back() != m->m_iPhase) log.phases.push_back(m->m_iPhase);
    if (vehicle.m_fTgtSpeed > 0.0f) log.speededUp = true;
    for (int p = 0; p < 2; ++p) {
      const acpPlayer& player = p == 0 ? one : two;
      if (player.isKidnap()) log.caught[p] = true;
      if (log.caught[p] && !player.isKidnap()) log.freed[p] = true;
    }
    if ((m->m_iPhase == 5 || m->m_iPhase == 6) && actionBefore == 12 && m->m_iAction == 13) ++log.legs[m->m_iPhase - 5];
    log.finished = log.finished || m->m_bFinished;
  }

  TEnemyBossMantis* start() {
    TEnemyBossMantis* m = mantis();
    m->modules().m_LifeModule.setLifeMax(1000.0f);
    return m;
  }

  _sm_stage_data_tbl area = {};
  acpVehicle vehicle;
  acpVehicle* ride = nullptr;
  FightLog log;
};

TEST_F(MantisFight, TwoPlayersFightItThroughEveryPhase) {
  TEnemyBossMantis* m = start();
  const u32 id = m->getTaskID();
  const u32 hair = m->m_Kidnap.m_hHairChain;
  int f = 0;
  for (; f < kFrameBound && !(log.finished && m->m_iAction == 13); ++f) fightFrame(m, f);
  SCOPED_TRACE(testing::Message() << "frame " << f << " phase " << m->m_iPhase << " action " << m->m_iAction);
  EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(log.branched) << "the course branch";
  EXPECT_TRUE(log.speededUp);
  EXPECT_TRUE(log.released) << "the stage's release";
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(log.caught[p]) << "player " << p + 1 << "'s character caught";
    EXPECT_TRUE(log.freed[p]) << "and freed";
  }
  EXPECT_GE(log.legs[0], 2) << "phase 5's legs";
  EXPECT_GE(log.legs[1], 2) << "phase 6's legs, the last one after the finish";
  EXPECT_TRUE(log.finished);

  // The ride goes on and ends what is left of the stretch: the boss and all
  // it kept go with it.
  g_pEnemyManager->killEnemyAll();
  run(3);
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
  EXPECT_EQ(ov::_sIdManager::get(hair), nullptr) << "the hair chain";
  EXPECT_NE(g_pSeatManager->m_iVibFrames, -1) << "an endless seat vibration";
  EXPECT_NE(g_pSeatManager->m_iBaseVibFrames, -1) << "an endless base vibration";
}

TEST_F(MantisFight, WithOnePlayerTheCatchNeverComes) {
  two.status = acpPlayer::STATUS_OUT;
  TEnemyBossMantis* m = start();
  int f = 0;
  for (; f < kFrameBound && m->m_iPhase < 5; ++f) fightFrame(m, f);
  EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_FALSE(log.caught[0] || log.caught[1]);
  static_cast<ov::_sTask*>(m)->terminate();
  frame();
}

}  // namespace
}  // namespace mantis_fight_test

}  // namespace enemytest
