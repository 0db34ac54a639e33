// The plant boss's fight script in the enemy arena with its sixteen real
// parts: the phases' steps, their waits on the parts, the story scene and
// the countdowns, and what each phase change tells the ride and the stage.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/task/IdManager.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/Cbord.h"

namespace plant_script_test {

using enemytest::at;
using enemytest::PlantRig;

// Fixture that adds to the plant arena the objects the script talks to: a stage manager, the stage
// ratio and a vehicle. The story scene is a member too, but stays unlinked until a test points
// g_pFNScene at it.
class PlantScript : public PlantRig {
 protected:
  void SetUp() override {
    PlantRig::SetUp();
    // Both are made after the base set-up, since the ratio is a task and needs the arena's task
    // manager. Nothing here deletes the ratio, while the stage manager is owned by the fixture.
    stage = std::make_unique<VRBStageManager>();
    ratio = new VRBStageRatio;
    g_pVehicle = &vehicle;
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before those members go.
    // The stage manager is released only after the arena has been torn down.
    g_pFNScene = nullptr;
    g_pVehicle = nullptr;
    PlantRig::TearDown();
    stage.reset();
  }

  // The one live boss past its build-up, its script at phase 0, step 0.
  TEnemyBossPlant* builtUp() {
    auto* b = static_cast<TEnemyBossPlant*>(new_EnemyBossPlant(at(0, 0, -50), nullptr));
    for (int i = 0; i < 40 && !b->ready; ++i) step();
    // ASSERT needs a void function, so a boss that is not ready after 40 frames is only recorded
    // as a failure here and is still returned.
    EXPECT_TRUE(b->ready);
    return b;
  }
  static TEnemyPlantPart* arm(TEnemyBossPlant* b, int slot) {
    return static_cast<TEnemyPlantPart*>(b->child_arm_a[slot].part);
  }
  // Frames until the script reaches step want (at most n).
  bool runTo(TEnemyBossPlant* b, int want, int n = 600) {
    // The step is compared before each frame, so a script already at the wanted step costs no
    // frame. Only the step at the end of a frame is seen; one entered and left within a single
    // frame would be missed.
    for (int i = 0; i < n && b->step != want; ++i) step();
    return b->step == want;
  }
  // Every arm A asleep, as a shot-down arm is once its death motion ends.
  void killArms(TEnemyBossPlant* b) {
    // This only sets the flags. The script reads them when it next runs, which is why callers let
    // two frames pass before they check the new step or phase.
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) arm(b, i)->sleeping = true;
  }

  std::unique_ptr<VRBStageManager> stage;
  VRBStageRatio* ratio = nullptr;  // a task of the arena's manager
  acpVehicle vehicle;
  vrbFNScene scene;
};

// Phase 0 runs through steps 1, 2 and 4 and ends on the death of its arms alone. The boss's life
// is never touched here, so a change that made the phase depend on it would show.
TEST_F(PlantScript, PhaseZeroStandsFourArmsWaitsForTheSceneAndEndsWhenTheyAreDead) {
  scene.m_bIdle = false;
  g_pFNScene = &scene;
  TEnemyBossPlant* b = builtUp();
  step();
  ASSERT_EQ(b->phase, 0);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(b->step, 1) << "held while the story scene plays";
  // A state of -1 marks an arm that is not up, so slots 1 and 4 must still hold it while the other
  // four have left it.
  for (int slot : {0, 2, 3, 5}) EXPECT_NE(b->child_arm_a[slot].status.state, -1) << slot << " stands";
  for (int slot : {1, 4}) EXPECT_EQ(b->child_arm_a[slot].status.state, -1) << slot << " sleeps";

  scene.m_bIdle = true;
  step();
  EXPECT_EQ(b->step, 2);
  // 100 frames stay below the wait of 120, so the script must not have moved. The log is opened
  // only afterwards, so that it counts the requests made on the way to step 4.
  for (int i = 0; i < 100; ++i) step();
  EXPECT_EQ(b->step, 2) << "120 frames after the scene";
  audiotest::RequestLogScope loop;
  ASSERT_TRUE(runTo(b, 4));
  for (int slot : {0, 2, 3, 5}) {
    EXPECT_TRUE(arm(b, slot)->sight_request) << slot;
    EXPECT_EQ(arm(b, slot)->sight_time, TEnemyBossPlant::NormalA_sight_time) << slot;
  }
  EXPECT_EQ(loop.of("vrbAudio_request_channel_add_base").size(), 1u) << "the attack loop";
  EXPECT_EQ(ratio->getStageRatio(), 0.0f);

  // Whatever the life, the phase ends with its four arms.
  audiotest::RequestLogScope log;
  killArms(b);
  step();
  step();
  EXPECT_EQ(b->phase, 1);
  EXPECT_EQ(b->step, 6);
  EXPECT_EQ(ratio->getStageRatio(), 10.0f);
  // Other 3D cues may be asked for in the same two frames, so only the hurt cue is counted. It
  // must sound exactly once for the phase change.
  int hurt = 0;
  for (const auto& e : log.of("vrbAudio_request3d_add_base")) hurt += e.id == TEnemyBossPlant::kHurtCue ? 1 : 0;
  EXPECT_EQ(hurt, 1);
}

// Each wave goes from step 6 to step 8 and ends when its arms sleep. With the life untouched the
// script goes to step 9 and back to 6; with the life lowered it leaves for phase 2.
TEST_F(PlantScript, PhaseOneRepeatsItsWavesOneSightAtATimeUntilTheLifeIsLow) {
  TEnemyBossPlant* b = builtUp();
  ASSERT_TRUE(runTo(b, 4));
  killArms(b);
  ASSERT_TRUE(runTo(b, 6, 3));
  ASSERT_EQ(b->phase, 1);
  for (int wave = 0; wave < 2; ++wave) {
    SCOPED_TRACE(wave);
    ASSERT_TRUE(runTo(b, 8));
    int sights = 0;
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) {
      EXPECT_NE(b->child_arm_a[i].status.state, -1) << "all six rise";
      sights += arm(b, i)->sight_request ? 1 : 0;
    }
    EXPECT_EQ(sights, 1) << "one sight at a time";
    EXPECT_EQ(b->group_index, 1) << "the pairs take turns";
    // The life is lowered before the arms fall asleep, because the choice between another wave and
    // the next phase is made once they are down. At 60 percent the second wave must be the last.
    if (wave == 1) b->modules.m_LifeModule.m_fLife = 0.6f * b->modules.m_LifeModule.m_fLifeMax;
    killArms(b);
    step();
    step();
    if (wave == 0) {
      EXPECT_EQ(b->step, 9);
      EXPECT_EQ(b->phase, 1);
      ASSERT_TRUE(runTo(b, 6));
      // The index is put back to 0 so that the second wave starts from the same pair, and the
      // check for 1 holds in both rounds.
      b->group_index = 0;
    }
  }
  EXPECT_EQ(b->phase, 2);
  EXPECT_EQ(b->step, 10);
  EXPECT_EQ(ratio->getStageRatio(), 20.0f);
  EXPECT_EQ(b->arms_to_create, 6);
}

// Phase 2 plays sub-stages 0 and 3 in both rows, and the skip decides which of 1 and 2 comes
// between them: skip 0 gives 0, 2, 3 and skip 1 gives 0, 1, 3.
TEST_F(PlantScript, PhaseTwoPlaysThreeGroundSubStagesAsItsSkipChoseThenStartsTheStruggle) {
  struct Row {
    int skip;
    std::vector<int> subStages;
  };
  const Row rows[] = {{0, {0, 2, 3}}, {1, {0, 1, 3}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.skip);
    TEnemyBossPlant* b = builtUp();
    b->setPhase(2);
    b->step = 10;
    ASSERT_TRUE(runTo(b, 11));
    // The skip is written once step 11 is reached, after step 10 has run, so it replaces whatever
    // value the boss held by then and makes the row predictable.
    b->ground_skip = r.skip;
    ASSERT_TRUE(runTo(b, 12)) << "the six arms A strike into the ground";
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) EXPECT_EQ(b->child_arm_a[i].status.state, 6);
    std::vector<int> played;
    // The bound of four leaves room for one sub-stage more than expected, so an extra one shows up
    // in the list instead of looping on. Step 15 marks the end of the sub-stages.
    for (int n = 0; n < 4 && b->step != 15; ++n) {
      ASSERT_TRUE(runTo(b, 14));
      played.push_back(b->ground_index);
      int awake = 0;
      for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) {
        // An arm B is counted before it is put to sleep, so the count covers what the sub-stage
        // raised. Sleeping arms are what lets the script go on to the next one.
        awake += b->child_arm_b[i].status.state != -1 ? 1 : 0;
        static_cast<TEnemyPlantPart*>(b->child_arm_b[i].part)->sleeping = true;
      }
      EXPECT_GE(awake, TEnemyBossPlant::Ground_create_arm[b->ground_index]);
      step();
      step();
    }
    EXPECT_EQ(played, r.subStages);
    ASSERT_TRUE(runTo(b, 17)) << "the arms A leave the ground";
    EXPECT_EQ(b->phase, 3);
    EXPECT_EQ(ratio->getStageRatio(), 30.0f);
    // Both rows share one arena, so the boss is ended and given a frame to leave before the next
    // one is built.
    static_cast<_acpTask<TEnemyBossPlant>*>(b)->terminate();
    step();
  }
}

// The ride board's status 12 lengthens the wait after the arms strike the
// ground (20 to 60 frames) and the one before the third sub-stage (0 to 40).
TEST_F(PlantScript, ASlowRideLengthensTheGroundWaits) {
  struct Row {
    int status, first, third;  // the frames step 12 lasts (a wait of 0 lasts one)
  };
  for (const Row& r : {Row{0, 20, 1}, Row{12, 60, 40}}) {
    SCOPED_TRACE(r.status);
    g_pCbord->m_status.status = static_cast<u8>(r.status);
    TEnemyBossPlant* b = builtUp();
    b->setPhase(2);
    b->step = 10;
    ASSERT_TRUE(runTo(b, 12));
    // Step 12 has just been reached, so the count covers the frames until it is left: 20 with
    // status 0 and 60 with status 12.
    int frames = 0;
    for (; frames < 100 && b->step == 12; ++frames) step();
    EXPECT_EQ(frames, r.first);
    // Every arm B asleep after sub-stage 2: the third comes next.
    b->step = 14;
    // With skip 0, index 2 is followed by 3, so one frame with all arms B asleep moves the index
    // on and starts the wait to be measured.
    b->ground_index = 2;
    b->ground_skip = 0;
    for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) {
      static_cast<TEnemyPlantPart*>(b->child_arm_b[i].part)->sleeping = true;
    }
    step();
    ASSERT_EQ(b->ground_index, 3);
    frames = 0;
    for (; frames < 100 && b->step == 12; ++frames) step();
    EXPECT_EQ(frames, r.third);
    static_cast<_acpTask<TEnemyBossPlant>*>(b)->terminate();
    step();
  }
  // The ride board is a global that outlives the loop, so the ordinary status is put back.
  g_pCbord->m_status.status = 0;
}

// The command moves step 23 to 25, then each volley goes through 26 and 27. The first returns to
// 25 and the second leads straight to phase 6, passing over phase 5.
TEST_F(PlantScript, PhaseFourWaitsForTheCommandThenFiresSixSeedsAndTenThenTheDrumCanPhaseBegins) {
  TEnemyBossPlant* b = builtUp();
  b->setPhase(4);
  b->step = 23;
  b->arms_to_create = 1;
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(b->step, 23) << "no command yet";
  int ip[3] = {0, 0, 0};
  float fp[4] = {0, 0, 0, 0};
  ASSERT_TRUE(EnemyBossPlantCommand(ip, fp));
  step();
  EXPECT_EQ(b->step, 25);
  for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) EXPECT_NE(b->child_arm_a[i].status.state, -1) << "all rise";
  ASSERT_TRUE(runTo(b, 26)) << "the arms hold their seeds";
  ASSERT_NE(SeedManager::my, nullptr);
  // 98 frames must not be enough and five more must be, which places the shot between the 99th and
  // the 103rd frame.
  for (int i = 0; i < 98; ++i) step();
  EXPECT_EQ(b->step, 26) << "the wind-up";
  ASSERT_TRUE(runTo(b, 27, 5));
  EXPECT_EQ(SeedManager::my->count, 6);
  EXPECT_EQ(b->seed_sound_count, 59) << "the shot sounds from slot 5 down";

  // The second volley: the six tips, then four of them again.
  SeedManager::my->finished = 1;
  // Setting the finished flag spares the test the whole flight. In one frame the script deletes
  // the manager, counts the attack and goes back to step 25.
  step();
  EXPECT_EQ(SeedManager::my, nullptr);
  EXPECT_EQ(b->step, 25);
  EXPECT_EQ(b->seed_attack_count, 1);
  for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i)
    static_cast<TEnemyPlantPart*>(b->child_arm_a[i].part)->sleeping = true;
  ASSERT_TRUE(runTo(b, 27, 200));
  ASSERT_EQ(SeedManager::my->count, 10);
  for (int i = 6; i < 10; ++i) {
    const auto& p = SeedManager::my->positions[i];
    int same = 0;
    for (int k = 0; k < 6; ++k) {
      const auto& q = SeedManager::my->positions[k];
      // Exact comparison is meant: points 6 to 9 must repeat one of the first six to the last bit.
      // At least one match is asked for, since two tips may coincide.
      same += p.x == q.x && p.y == q.y && p.z == q.z ? 1 : 0;
    }
    EXPECT_GE(same, 1) << i;
  }
  SeedManager::my->finished = 1;
  step();
  EXPECT_EQ(b->phase, 6);
  EXPECT_EQ(b->step, 33);
  EXPECT_EQ(ratio->getStageRatio(), 60.0f);
}

// The drum can reports to the boss with a flag: true for a time-out, which leads to another round,
// and false for its explosion, which ends the fight. The second pass sends no report and must end
// as well.
TEST_F(PlantScript, TheFinaleReArmsATimedOutDrumCanAndEndsWhenItExplodesOrIsGoneUnreported) {
  for (bool reported : {true, false}) {
    SCOPED_TRACE(reported);
    TEnemyBossPlant* b = builtUp();
    b->setPhase(6);
    b->step = 33;
    b->command_count = 2;
    ASSERT_TRUE(runTo(b, 34, 200));
    // The count is 2 here, and step 34 holds until it reaches 3.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(b->step, 34) << "no second command yet";
    b->command_count = 3;
    ASSERT_TRUE(runTo(b, 37, 100));
    const u32 can = b->drumcan_id;
    ASSERT_TRUE(b->exist_drumcan()) << "rolled in on its dolly";

    // A time-out: the arms attack once, then the same drum can is re-armed.
    send_boss_plant(id(b), true);
    step();
    EXPECT_EQ(b->step, 38);
    ASSERT_TRUE(runTo(b, 37, 600));
    EXPECT_EQ(b->drumcan_id, can) << "no new drum can";
    EXPECT_FALSE(b->drumcan_event);

    console.clear();
    // The can is reached through its id, not a kept pointer. When no report goes with its end, the
    // boss has to notice by itself that the can is missing, and says so once.
    static_cast<ov::_sTask*>(ov::_sIdManager::get(can))->terminate();
    if (reported) send_boss_plant(id(b), false);
    step();
    step();
    EXPECT_EQ(b->step, 39);
    EXPECT_EQ(said(" BossPlant no drumcan: the fight ends"), reported ? 0 : 1);
    // Two frames have already passed since the can ended, so these 43 make 45 with step 39 still
    // current; step 40 must follow within three more.
    for (int i = 0; i < 43; ++i) step();
    EXPECT_EQ(b->step, 39) << "45 frames";
    ASSERT_TRUE(runTo(b, 40, 3));
    EXPECT_EQ(ratio->getStageRatio(), 70.0f);
    if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
      EXPECT_EQ(g_pStageManager->m_pEventStageManager->reply, VRBEventModule::REPLY_RELEASE);
    }
    // Step 40 is the resting step: it must stay there without the line that a step unknown to the
    // phase would print.
    console.clear();
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(b->step, 40);
    EXPECT_EQ(said("BossPlant no match"), 0);
    static_cast<_acpTask<TEnemyBossPlant>*>(b)->terminate();
    step();
  }
}

// Phase 4 goes straight to 6, so phase 5 is entered by setting its phase and first step directly.
TEST_F(PlantScript, PhaseFiveEnteredByHandRunsItsWaveAndLeavesForTheDrumCanWhenTheLifeIsLow) {
  TEnemyBossPlant* b = builtUp();
  b->setPhase(5);
  b->step = 29;
  ASSERT_TRUE(runTo(b, 30, 200));
  EXPECT_EQ(b->arms_to_create, TEnemyBossPlant::NormalB_create_arm);
  ASSERT_TRUE(runTo(b, 31, 400));
  int sights = 0;
  for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) sights += arm(b, i)->sight_request ? 1 : 0;
  EXPECT_GE(sights, 1);
  EXPECT_LE(sights, 2) << "two sights at most";
  // Three conditions are set together for the way out: no arm left to create, life at a tenth and
  // all arms A asleep.
  b->arms_to_create = 0;
  b->modules.m_LifeModule.m_fLife = 0.1f * b->modules.m_LifeModule.m_fLifeMax;
  killArms(b);
  step();
  step();
  EXPECT_EQ(b->phase, 6);
  EXPECT_EQ(b->step, 33);
}

// Step 7 is not one of phase 0's steps. The pair must stay as it is and be printed as phase:step,
// once per frame.
TEST_F(PlantScript, AStepOutsideItsPhaseIsSaidEveryFrameAndDoesNothingElse) {
  TEnemyBossPlant* b = builtUp();
  b->phase = 0;
  b->step = 7;
  console.clear();
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(b->step, 7);
  EXPECT_EQ(b->phase, 0);
  EXPECT_EQ(said(" BossPlant no match ActionMove(0:7)"), 3);
}

}  // namespace plant_script_test
