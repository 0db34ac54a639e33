// The eleven action sequences' scene tasks run frame by frame on the game
// task system, to their end: the stages they string together, their result
// layouts and the ride's reactions (the seat and air managers' calls read
// from their call logs with the arguments as passed, story scenes from the
// scene player's queue), each tagged with the stage and the frame as the
// members' rows count them.
#include "game/layout/tests/ActionSequenceFixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "engine/math/Random.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/ActionSequenceScenes.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace action_scene_test {

namespace {

// A member's run: its start number, class name and the log `run` gives.
struct MemberLog {
  int number;
  const char* name;
  std::vector<std::string> log;
};

class ActionScenes : public actiontest::ActionSequences {
 protected:
  void SetUp() override {
    ActionSequences::SetUp();
    seat = std::make_unique<vrbSeatManager>();
    g_pSeatManager = seat.get();
    seat->m_pCallLog = &seatCalls;
    g_pAirManager->m_pCallLog = &airCalls;
    ov::_sRandom::initRandMT(1);
  }
  void TearDown() override {
    g_pSeatManager = nullptr;
    seat.reset();
    ActionSequences::TearDown();
  }

  // Runs scene `number` to its end (at most 10000 frames); `input` sets
  // the start buttons before each frame from the stage and trial state the
  // last frame left. The log holds each call once, in the order first
  // made (in a frame: seat, air, story scenes), tagged "<stage><L | In |
  // Rn | Sn>": lead-in, the n-th input frame, result frame + n, or, for
  // the members that hold their counter through the input, result step n
  // (the result frame is step 1); "init" for the task's set-up. Each result
  // frame adds "result g<grade layout> t<teamwork layout>". The trials' own
  // story scenes (lead-in and evaluation) are left out.
  std::vector<std::string> run(int number, const std::function<void(int, int)>& input = nullptr) {
    log.clear();
    controller->m_bReady = false;  // as start leaves it
    controller->m_iSequenceNo = number;
    seatCalls.clear();
    airCalls.clear();
    const bool steps = std::find(std::begin(kStepMembers), std::end(kStepMembers), number) != std::end(kStepMembers);
    emptyQueue();
    vrbActionSceneBody* scene = vrbActionScene_create(number);
    running = scene;
    EXPECT_NE(scene, nullptr);
    if (scene == nullptr) return log;
    collect("init", false);
    int stage = 0, inputFrames = 0, resultFrame = -1, state = 0;
    for (int frame = 0; frame < 10000; ++frame) {
      if (input) input(scene->m_iStage, state);
      const int running = scene->m_iStage;
      tasks->execute();
      if (controller->m_bReady) {
        ended = frame;
        endedFrom = state;
        return log;
      }
      if (running != stage) {
        stage = running;
        inputFrames = 0;
        resultFrame = -1;
      }
      state = scene->m_pInput != nullptr ? scene->m_pInput->m_iState : 0;
      std::string tag = std::to_string(stage);
      if (state == vrbActionSqBase::STATE_LEAD_IN) tag += "L";
      if (state == vrbActionSqBase::STATE_INPUT) tag += "I" + std::to_string(++inputFrames);
      if (state == vrbActionSqBase::STATE_RESULT) {
        if (resultFrame < 0) resultFrame = frame;
        tag += steps ? "S" + std::to_string(frame - resultFrame + 1) : "R" + std::to_string(frame - resultFrame);
        if (frame == resultFrame) {
          add(tag + " result g" + std::to_string(scene->m_pInput->m_iResultSlot != -1) + " t" +
              std::to_string(scene->m_pInput->m_iCompatSlot != -1));
        }
      }
      collect(tag, state == vrbActionSqBase::STATE_LEAD_IN || frame == resultFrame);
    }
    ended = -1;
    return log;
  }
  void add(const std::string& entry) {
    if (std::find(log.begin(), log.end(), entry) == log.end()) log.push_back(entry);
  }
  // The frame's calls: seat (set, setVib0, setVib1, setVib2), air
  // ("air set"), then the story scenes added (the trials' own when
  // `trialScenes`, left out).
  void collect(const std::string& tag, bool trialScenes) {
    for (const std::string& c : seatCalls) add(tag + " " + c);
    for (const std::string& c : airCalls) add(tag + " air " + c);
    seatCalls.clear();
    airCalls.clear();
    // Every frame starts with an idle player and an empty queue, so what is
    // queued now was added this frame.
    for (int i = 0; !trialScenes && g_pFNScene != nullptr && i < g_pFNScene->m_iQueueLength; ++i) {
      add(tag + " add(" + std::to_string(g_pFNScene->m_iQueue[i]) + ")");
    }
    emptyQueue();
  }
  static void emptyQueue() {
    if (g_pFNScene == nullptr) return;
    g_pFNScene->m_iState = vrbFNScene::kStateIdle;
    g_pFNScene->m_bIdle = true;
    g_pFNScene->m_iQueueLength = 0;
  }

  // The members that hold their counter through the input and so count
  // result steps: vrbActionSq_1_3, _2_1, _3_2 and _5_2.
  static constexpr int kStepMembers[] = {2, 3, 5, 8};
  std::unique_ptr<vrbSeatManager> seat;
  vrbRideCallLog seatCalls, airCalls;
  std::vector<std::string> log;
  int ended = -1;  // the frame the controller was told, -1 never
  int endedFrom = 0;  // the trial's state the frame before
  vrbActionSceneBody* running = nullptr;  // the scene `run` plays
};

// Nobody presses: every trial fails (grade 2), and each member runs all of
// its stages, shows its result layouts and reacts as its row says.
TEST_F(ActionScenes, EachMemberRunsItsStagesToTheEndAndReactsToAFailure) {
  const MemberLog rows[] = {
      {0, "vrbActionSq_1_1",
       {"1R0 result g0 t1", "1R1 setVib2(3, 90, 2)", "1R1 air set(4, 60)", "2R0 result g0 t1",
        "2R1 setVib2(3, 90, 2)", "2R1 air set(4, 60)", "3R0 result g1 t1", "3R1 setVib2(3, 90, 2)",
        "3R1 air set(1, 60)"}},
      {1, "vrbActionSq_1_2",
       {"1I1 setVib2(2, 60, 2)", "1I91 setVib2(2, 30, 2)", "1I151 setVib2(2, 90, 2)", "1R0 result g1 t1",
        "1R93 setVib0(1, 1, 147, 2)", "1R93 air set(1, 60)"}},
      {2, "vrbActionSq_1_3",
       {"1S1 result g1 t1", "1S1 setVib0(1, 1, 90, 2)", "1S135 setVib2(3, 115, 2)", "1S135 air set(1, 60)"}},
      {3, "vrbActionSq_2_1",
       {"1L set(1, 0, 2)", "1S1 result g0 t1", "1S1 setVib2(3, 60, 2)", "1S1 air set(4, 60)", "2S1 result g0 t1",
        "2S1 setVib2(3, 60, 2)", "2S1 air set(4, 60)", "3S1 result g1 t1", "3S1 setVib0(2, 3, 150, 2)",
        "3S151 setVib2(3, 88, 2)", "3S151 air set(1, 60)"}},
      {4, "vrbActionSq_3_1", {"1R0 result g1 t1"}},
      {5, "vrbActionSq_3_2",
       {"1L set(1, 0, 2)", "1S1 result g1 t1", "1S1 setVib0(2, 2, 60, 2)", "1S1 air set(4, 30)",
        "1S90 setVib0(1, 1, 100, 2)", "1S90 air set(1, 60)"}},
      {6, "vrbActionSq_3_3", {"1R0 result g0 t1", "2R0 result g0 t1", "3R0 result g1 t1"}},
      {7, "vrbActionSq_5_1", {"1R0 result g0 t1", "2R0 result g0 t1", "3R0 result g1 t1"}},
      {8, "vrbActionSq_5_2", {"init add(48)", "1S1 result g1 t1", "1S74 setVib1(1, 1, 0, 2)", "1S74 air set(1, 60)"}},
      {9, "vrbActionSq_6_1",
       {"init add(58)", "init add(59)", "init add(60)", "init add(61)", "init add(62)", "1R0 result g0 t0"}},
      {10, "vrbActionSq_7_1",
       {"init add(79)", "init add(80)", "init add(81)", "init add(82)", "1R0 result g0 t0", "1R10 add(88)"}},
  };
  for (const MemberLog& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(run(r.number), r.log);
    EXPECT_GE(ended, 0) << "the scene told the controller it ended";
    EXPECT_EQ(endedFrom, vrbActionSqBase::STATE_RESULT) << "ended in the frame its last trial was done";
    EXPECT_TRUE(controller->m_bReady) << "the next start is accepted";
    EXPECT_EQ(controller->m_iRunState, 0);
    scene().del();
    TDirection::AllClear();
  }
}

// Every player with a part succeeds: the button players press through the
// input, both hammer in rapid fire, and each stops its needle near its mark.
// The members whose reactions differ on success react as their rows say;
// the tags are as in the failure table above.
TEST_F(ActionScenes, EachMemberReactsToASuccessWhereItsRowSaysSo) {
  const auto succeed = [this](int, int state) {
    const bool input = state == vrbActionSqBase::STATE_INPUT;
    const auto* needles = running->m_pInput != nullptr ? dynamic_cast<vrbActionSq_Tim*>(running->m_pInput) : nullptr;
    for (int p = 0; p < 2; ++p) {
      // A press stops the needle 2 speed + 3 acceleration back.
      const float stop =
          needles != nullptr ? needles->m_fAngle[p] - 2 * needles->m_fSpeed - 3 * needles->m_fAcceleration : 0;
      const bool press = needles != nullptr ? needles->m_bMoving[p] && stop > -15.0f && stop < 15.0f
                                            : controller->m_iRequest[p] != 0;
      hold(p == 0 ? player1 : player2, input && press);
    }
  };
  // Sequence 3's second stage turns the seat by the story scene its draw
  // chose (the test after this one); its entries are left out here.
  const MemberLog rows[] = {
      {0, "vrbActionSq_1_1",
       {"1R0 result g0 t1", "1R1 set(0, 0, 2)", "1R45 set(1, 0, 2)", "2R0 result g0 t1", "2R1 set(2, 0, 2)",
        "2R45 set(1, 0, 2)", "3R0 result g1 t1", "3R1 air set(11, 60)"}},
      {2, "vrbActionSq_1_3",
       {"1S1 result g1 t1", "1S1 setVib0(1, 1, 90, 2)", "1S135 setVib2(3, 47, 2)", "1S135 air set(1, 60)",
        "1S163 set(2, 0, 2)", "1S245 set(1, 0, 2)"}},
      {3, "vrbActionSq_2_1",
       {"1L set(1, 0, 2)", "1S1 result g0 t1", "1S1 set(2, 0, 2)", "1S45 set(1, 0, 2)", "3S1 result g1 t1",
        "3S1 setVib0(2, 3, 150, 2)", "3S151 setVib2(3, 88, 2)", "3S151 air set(1, 60)"}},
      {8, "vrbActionSq_5_2",
       {"init add(48)", "1S1 result g1 t1", "1S217 setVib1(1, 1, 0, 2)", "1S217 air set(1, 60)"}},
      {10, "vrbActionSq_7_1",
       {"init add(79)", "init add(80)", "init add(81)", "init add(82)", "1R0 result g0 t0", "1R10 add(87)"}},
  };
  for (const MemberLog& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> log = run(r.number, succeed);
    if (r.number == 3) {
      log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& e) { return e[0] == '2'; }), log.end());
    }
    EXPECT_EQ(log, r.log);
    EXPECT_GE(ended, 0) << "the scene told the controller it ended";
    scene().del();
    TDirection::AllClear();
  }
}

// Sequence 0's first stage succeeds (player 1 presses in the input, player
// 2 has no button): the seat turns to 0 one frame after the result frame
// and back to 1 at 45 frames.
TEST_F(ActionScenes, TheFirstSceneTurnsTheSeatAfterASuccess) {
  std::vector<std::string> log = run(0, [this](int stage, int state) {
    hold(player1, stage == 1 && state == vrbActionSqBase::STATE_INPUT);
  });
  log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& e) { return e[0] != '1'; }), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"1R0 result g0 t1", "1R1 set(0, 0, 2)", "1R45 set(1, 0, 2)"}));
  scene().del();
  TDirection::AllClear();
}

// A stage the member does not have says so with the member's name, and a
// task destroyed mid-trial deletes the trial with its layouts.
TEST_F(ActionScenes, ABadStageSaysSoAndAnEndedTaskTakesItsTrial) {
  // The task system owns the task and destroys it with the suite.
  vrbActionSq_2_1& task = *static_cast<vrbActionSq_2_1*>(vrbActionScene_create(3));
  task.m_iStage = 4;
  task.calc();
  EXPECT_EQ(count("vrbActionSq_2_1 MODE_ERROR\n"), 1);
  EXPECT_EQ(task.m_iCounter, 1) << "only the counter moves";
  EXPECT_EQ(task.m_pInput, nullptr);
  task.m_iStage = 1;
  task.calc();
  ASSERT_NE(task.m_pInput, nullptr);
  const int used = [] {
    int n = 0;
    for (const auto& slot : g_pFenwirth->m_slot) n += slot.iState != vrbFenwirth::STATE_FREE ? 1 : 0;
    return n;
  }();
  task.finish();
  EXPECT_EQ(task.m_pInput, nullptr);
  int left = 0;
  for (const auto& slot : g_pFenwirth->m_slot) left += slot.iState != vrbFenwirth::STATE_FREE ? 1 : 0;
  EXPECT_LE(left, used);
  scene().del();
  TDirection::AllClear();
}

// Sequence 3's second stage: after a success the seat goes to 2 while the
// story scene player shows scene 29 (data set 6's bit 1 chose it as the
// success scene, added at the result), else to 0; back to 1 at result step
// 45 either way. The player with a button presses through the input; the
// first stage's story scenes have played out by the second input.
TEST_F(ActionScenes, TheSecondSceneTurnsTheSeatByTheStorySceneAfterASuccess) {
  bool seen[2] = {false, false};  // success scene 31, 29
  for (u32 seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
    ov::_sRandom::initRandMT(seed);
    int chosen = -1;
    std::vector<std::string> log = run(3, [&](int stage, int state) {
      const bool input = state == vrbActionSqBase::STATE_INPUT && stage < 3;
      hold(player1, input && controller->m_iRequest[0] != 0);
      hold(player2, input && controller->m_iRequest[1] != 0);
      if (stage == 2 && input && chosen < 0) {
        chosen = running->m_pInput->m_data.scene[vrbActionSqBase::SCENE_SUCCESS];
        scene().del();
      }
    });
    scene().del();
    TDirection::AllClear();
    ASSERT_TRUE(chosen == 29 || chosen == 31) << chosen;
    seen[chosen == 29 ? 1 : 0] = true;
    SCOPED_TRACE(chosen);
    log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& e) { return e[0] != '2'; }), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"2S1 result g0 t1", chosen == 29 ? "2S1 set(2, 0, 2)" : "2S1 set(0, 0, 2)",
                                             "2S45 set(1, 0, 2)"}));
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "both draws";
}

// The timing scene stops the ride's engine sound as it is made (start
// initializes it at once) and ends every enemy on its first frame; the
// others leave both alone.
TEST_F(ActionScenes, TheTimingSceneStopsTheEngineAndEndsTheEnemies) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  new_EnemyManager();
  for (int number : {2, 0}) {
    SCOPED_TRACE(number);
    const bool clears = number == 2;
    vehicle.m_iLoopIndex = 4;
    vehicle.m_iFootstepCount = 3;
    std::vector<enemytest::TTestEnemy*> enemies;
    for (int i = 0; i < 2; ++i) enemies.push_back(new enemytest::TTestEnemy(3, ov::_sSerial::_sMatrix34::unit));
    controller->m_iSequenceNo = number;
    auto* task = dynamic_cast<ov::_sTask*>(vrbActionScene_create(number));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(vehicle.m_iLoopIndex, clears ? -1 : 4);
    EXPECT_EQ(vehicle.m_iFootstepCount, clears ? 0 : 3);
    for (enemytest::TTestEnemy* e : enemies) EXPECT_FALSE(e->getTerminate());
    tasks->execute();
    for (enemytest::TTestEnemy* e : enemies) EXPECT_EQ(e->getTerminate(), clears);
    task->terminate();
    for (enemytest::TTestEnemy* e : enemies) e->end();
    tasks->execute();
    scene().del();
    TDirection::AllClear();
  }
  delete_EnemyManager();
  g_pVehicle = nullptr;
}

// The members with an instruction load its two files as they start and
// unload them when their task is destroyed, mid-trial or at the end.
TEST_F(ActionScenes, TheInstructionFilesGoWithTheScene) {
  struct Row {
    int number;
    const char* instruction;  // null: none
  };
  const Row rows[] = {{0, "arrow"}, {1, "renda"}, {2, "timing"}, {3, nullptr}};
  const auto loaded = [](const std::string& name) { return g_pBankManager->getFNDataNo(name.c_str(), 2) >= 0; };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    const std::string base = std::string("ok_sp_English_action_inst_") + (r.instruction ? r.instruction : "arrow");
    controller->m_iSequenceNo = r.number;
    auto* task = dynamic_cast<ov::_sTask*>(vrbActionScene_create(r.number));
    ASSERT_NE(task, nullptr);
    tasks->execute();
    EXPECT_EQ(loaded(base + ".fnr"), r.instruction != nullptr);
    task->terminate();
    EXPECT_FALSE(loaded(base + ".fnr"));
    scene().del();
    TDirection::AllClear();
  }
}

// The needle sound through the cue front end: kept while the needles turn
// and given up on every way out of the input (both needles stopped, the
// window run out and evaluated, the trial deleted with its scene task);
// after each no kept handle is left.
TEST_F(ActionScenes, TheNeedleSoundIsReleasedOnEveryWayOut) {
  vrbFNScene* players = g_pFNScene;
  {
    cuetest::Rig rig;
    g_pFNScene = players;  // the story scenes stay the suite's
    {
      // The bank opened the file access first, without the rig's root.
      banktest::WorkingDirectory sheets(rig.dir.path());
      cuetest::Rig::loadAll();
    }
    const auto kept = [] {
      int n = 0;
      for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext) {
        n += (h->m_iFlags & AU_HANDLE_KEEP) != 0 ? 1 : 0;
      }
      return n;
    };
    const auto inInput = [](const vrbActionSceneBody* body) {
      return body->m_pInput != nullptr && body->m_pInput->m_iState == vrbActionSqBase::STATE_INPUT;
    };
    enum Way { kBothStopped, kEvaluated, kDeletedWithItsTask };
    for (Way way : {kBothStopped, kEvaluated, kDeletedWithItsTask}) {
      SCOPED_TRACE(way);
      controller->m_iSequenceNo = 5;
      std::unique_ptr<vrbActionSq_Tim> trial;
      ov::_sTask* task = nullptr;
      if (way == kDeletedWithItsTask) {
        task = dynamic_cast<ov::_sTask*>(vrbActionScene_create(5));
        ASSERT_NE(task, nullptr);
        const auto* body = dynamic_cast<const vrbActionSceneBody*>(task);
        for (int i = 0; i < 1000 && !inInput(body); ++i) tasks->execute();
        ASSERT_TRUE(inInput(body));
      } else {
        trial = std::make_unique<vrbActionSq_Tim>();
        trial->initialize(9);
        while (trial->m_iState == vrbActionSqBase::STATE_LEAD_IN) trial->calc();
      }
      ASSERT_GT(g_iTIMING_METET_SE, 0);
      EXPECT_EQ(kept(), 1);
      switch (way) {
        case kBothStopped:
          trial->m_fAngle[0] = trial->m_fAngle[1] = -30.0f;
          hold(player1, true);
          hold(player2, true);
          trial->calc();
          hold(player1, false);
          hold(player2, false);
          EXPECT_FALSE(trial->m_bMoving[0] || trial->m_bMoving[1]);
          EXPECT_EQ(trial->m_iState, vrbActionSqBase::STATE_INPUT) << "the window still runs";
          break;
        case kEvaluated:
          while (trial->m_iState == vrbActionSqBase::STATE_INPUT) trial->calc();
          break;
        case kDeletedWithItsTask:
          task->terminate();
          break;
      }
      EXPECT_EQ(g_iTIMING_METET_SE, 0);
      EXPECT_EQ(kept(), 0);
      trial.reset();
      scene().del();
      TDirection::AllClear();
    }
  }
  g_pFNScene = players;
}

// Sequence 0 started through the controller, as the attract demo starts it,
// plays its three stages through: three results, then the end, and the next
// start is taken at the next call.
TEST_F(ActionScenes, SequenceZeroStartedThroughTheControllerPlaysThrough) {
  controller->init();
  ASSERT_EQ(controller->start(0), 1);
  EXPECT_FALSE(controller->m_bReady);
  EXPECT_EQ(controller->start(1), 0) << "running";
  int frames = 0, results = 0, state = controller->m_iRunState;
  for (; frames < 10000 && !controller->m_bReady; ++frames) {
    tasks->execute();
    const int now = controller->m_iRunState;
    results += now == vrbActionSqBase::STATE_RESULT && state != now ? 1 : 0;
    state = now;
  }
  ASSERT_TRUE(controller->m_bReady) << "ended within " << frames << " frames";
  EXPECT_EQ(results, 3);
  EXPECT_EQ(controller->m_iRunState, 0);
  EXPECT_EQ(controller->start(1), 1) << "the next start is taken";
  EXPECT_EQ(controller->m_iSequenceNo, 1);
  scene().del();
  TDirection::AllClear();
}

// As the attract demo plays it: no game running, both players on buffered
// input driven by the auto-player, and sequence 0 started through the
// controller. The auto-player presses only for the player a button trial
// asks for (request word 1 for player 1, 2 for player 2); its presses reach
// the trial, whose ranks follow them; the sequence plays through.
TEST_F(ActionScenes, TheDemosSequenceZeroPlaysThroughWithTheAutoPlayersPressing) {
  coin.flag = false;
  for (acpPlayer* p : {&player1, &player2}) p->plsetInputBuffer(true);
  controller->init();
  ASSERT_EQ(controller->start(0), 1);
  bool pressed[2] = {false, false};
  int frames = 0, stages = 0, asked = 0, presses = 0, state = controller->m_iRunState;
  for (; frames < 10000 && !controller->m_bReady; ++frames) {
    player1.autoPlayer();
    player2.autoPlayer();
    for (int p = 0; p < 2; ++p) {
      if (!(p == 0 ? player1 : player2).bufShot) continue;
      EXPECT_EQ(controller->m_iRunState, vrbActionSqBase::STATE_INPUT);
      EXPECT_EQ(controller->m_iRequest[p], p + 1) << "player " << p + 1 << " pressed a button not theirs";
      pressed[p] = true;
      ++presses;
    }
    tasks->execute();
    const int now = controller->m_iRunState;
    if (now == vrbActionSqBase::STATE_RESULT && state != now) {
      SCOPED_TRACE(stages);
      ++stages;
      const ActionResult& r = *g_pScoreManager->getThisActionResult();
      for (int p = 0; p < 2; ++p) {
        if (controller->m_iRequest[p] != p + 1) continue;
        ++asked;
        EXPECT_EQ(r.rank[p] != 4, pressed[p]) << "player " << p + 1 << " rank " << r.rank[p];
      }
      pressed[0] = pressed[1] = false;
    }
    state = now;
  }
  ASSERT_TRUE(controller->m_bReady) << "ended within " << frames << " frames";
  EXPECT_EQ(stages, 3);
  EXPECT_GE(asked, 3);
  EXPECT_GT(presses, 0);
  coin.flag = true;
  scene().del();
  TDirection::AllClear();
}

// The ride board behind the seat and air managers: the ride board fixture
// as a helper of this suite (a test of its own class cannot be a second
// base here).
class RideBoard : public cbordtest::CbordTest {
 public:
  void TestBody() override {}
  void open() {
    SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
  }
  void close() { TearDown(); }
  VRBCbord& board() { return *m_cbord; }
};

// The first stage of sequence 0 read where the managers' own tests read
// their requests: the board's pending seat code and its air timers, frame
// by frame from the result frame (R0). Failed: setVib2(3, 90, 2) (code
// 0x81) and air set(4, 60) (both front blowers for 60 frames) at + 1;
// succeeded: set(0, 0, 2) (0x15) at + 1 and set(1, 0, 2) (0x25) at + 45.
TEST_F(ActionScenes, TheFirstStagesCallsReachTheRideBoard) {
  RideBoard ride;
  ride.open();
  VRBCbord& board = ride.board();
  struct Row {
    const char* what;
    bool press;
    std::vector<std::string> log;
  };
  const Row rows[] = {{"failed", false, {"R1 seat 0x81", "R1 air 0x3 60 60"}},
                      {"succeeded", true, {"R1 seat 0x15", "R45 seat 0x25"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    controller->m_iSequenceNo = 0;
    vrbActionSceneBody* body = vrbActionScene_create(0);
    ASSERT_NE(body, nullptr);
    board.resetSendParam();
    std::vector<std::string> log;
    int state = 0, resultFrame = -1;
    for (int frame = 0; frame < 3000 && body->m_iStage == 1; ++frame) {
      hold(player1, r.press && state == vrbActionSqBase::STATE_INPUT);
      tasks->execute();
      g_pAirManager->exec();
      state = body->m_pInput != nullptr ? body->m_pInput->m_iState : 0;
      if (state == vrbActionSqBase::STATE_RESULT && resultFrame < 0) resultFrame = frame;
      const std::string tag = resultFrame < 0 ? "before" : "R" + std::to_string(frame - resultFrame);
      char text[64];
      if (board.m_iPendType != SEAT_TYPE_NONE) {
        std::snprintf(text, sizeof text, " seat 0x%X", static_cast<unsigned>(board.m_uPendCode));
        log.push_back(tag + text);
      }
      if (board.m_uAirFlags != 0) {
        std::snprintf(text, sizeof text, " air 0x%X %d %d", static_cast<unsigned>(board.m_uAirFlags),
                      board.m_iAirTimer[0], board.m_iAirTimer[2]);
        log.push_back(tag + text);
      }
      board.resetSendParam();
    }
    hold(player1, false);
    EXPECT_EQ(log, r.log);
    dynamic_cast<ov::_sTask*>(body)->terminate();
    scene().del();
    TDirection::AllClear();
  }
  ride.close();
}

}  // namespace

}  // namespace action_scene_test
