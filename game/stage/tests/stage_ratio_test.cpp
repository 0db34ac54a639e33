// The stage ratio: checkpoints by the game loop's stage index, its receiver
// fed by a held stage event, and the progress value handed to the score
// keeper when the task ends.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/task/IdManager.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"

namespace stage_ratio_test {

namespace {

// Drives a stage ratio task against a real task manager, stage manager and game loop, all built
// afresh for each test. A ratio reaches it either by a direct call or as an event fired from the
// stage's table, and the game loop's stage index picks which checkpoints apply. The stage manager
// must exist before the ratio and outlive it, because the ratio's event module sits in the stage
// manager's list until terminate takes it out.
class StageRatio : public testing::Test {
 protected:
  void SetUp() override {
    ov::_sIdManager::initialize();
    m_tasks = new _acpTaskManager;
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    pGameLoop = &m_loop;
    m_stage = new VRBStageManager;
    m_ratio = new VRBStageRatio;
  }
  void TearDown() override {
    // A test may already have ended the task, which leaves the global null, so m_ratio itself is
    // not used here.
    if (g_pStageRatio != nullptr) g_pStageRatio->terminate();
    delete m_stage;
    delete m_tasks;
    pGameLoop = nullptr;
    g_pScoreManager = nullptr;
  }

  bool linked(const char* name) const {
    // The cast holds only while every node in this list is an event module.
    for (acpLinkList* l = m_stage->head; l != nullptr; l = l->next) {
      if (std::strcmp(static_cast<VRBEventModule*>(l)->name, name) == 0) return true;
    }
    return false;
  }

  usrGameLoop m_loop;
  _acpTaskManager* m_tasks = nullptr;
  VRBStageManager* m_stage = nullptr;
  VRBStageRatio* m_ratio = nullptr;
};

TEST_F(StageRatio, CheckpointsOfTheStageSetTheProgressValue) {
  EXPECT_EQ(g_pStageRatio, m_ratio);
  EXPECT_EQ(m_ratio->getStageRatio(), 0.0f);
  EXPECT_EQ(m_ratio->getTasseido(), 0);
  struct Step {
    int stage;
    float ratio;
    int progress;  // after the step
  };
  // The rows run in order on one object, so a row without a checkpoint expects the value left by
  // the row before: 100 from stage 7 stands until stage 5 at 75 gives 85.
  const Step steps[] = {
      {2, 91.9f, 75},  // truncated to the checkpoint 91
      {2, 90.0f, 75},  // no checkpoint: unchanged
      {2, 93.0f, 85},
      {2, 45.0f, 50},  // a later, lower checkpoint lowers it
      {1, 10.5f, 5},
      {7, 70.0f, 100},
      {4, 50.0f, 100},  // stage 4 has none
      {4, 91.0f, 100},
      {0, 10.0f, 100},
      {3, -1.0f, 100},
      {3, 1e30f, 100},
      {5, 75.0f, 85},
  };
  for (const Step& s : steps) {
    m_loop.m_iStage = s.stage;
    m_ratio->setStageRatio(s.ratio);
    // The ratio is kept exactly as given, 91.9 included; truncation affects only the checkpoint
    // lookup.
    EXPECT_EQ(m_ratio->getStageRatio(), s.ratio);
    EXPECT_EQ(m_ratio->getTasseido(), s.progress) << "stage " << s.stage << " ratio " << s.ratio;
  }
  m_ratio->setTasseido(12);
  EXPECT_EQ(m_ratio->getTasseido(), 12);
}

TEST_F(StageRatio, AHeldStageEventSetsTheRatioOneFrameAfterItsRelease) {
  m_loop.m_iStage = 3;
  SM_EVENT_DATA_TBL table[] = {
      {0, 0, -1.0f, 10.0f, nullptr, {}, SM_EVENT_DATA_TBL::CONTROL_HOLD},
      {0, 2, -1.0f, 10.0f, "vrbStageRatio", {60}, 1},
      SM_EVENT_END,
  };
  const _sm_stage_data_tbl area = {"", "a", 0, "", table, 0, {}, nullptr};
  const _sm_stage_data_tbl* const areas[] = {&area, nullptr};
  VRBStageManager::setStageDataTbl(3, areas);
  m_stage->init(3, 0);
  // The stage runs before the tasks, so an event it fires can reach the ratio within the same
  // call.
  auto frame = [this](float to) {
    m_stage->setCourseWindow(to, to - 5.0f, 100.0f);
    m_stage->exec();
    m_tasks->execute();
  };
  frame(10.0f);
  frame(15.0f);
  EXPECT_EQ(m_ratio->getTasseido(), 0);
  m_stage->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;  // as a boss does
  frame(20.0f);
  EXPECT_EQ(m_ratio->getStageRatio(), 60.0f);
  // On stage 3 the event's 60 is a checkpoint worth 50.
  EXPECT_EQ(m_ratio->getTasseido(), 50);
  EXPECT_EQ(m_ratio->m_pEvent->command, VRBEventModule::IDLE);
  // The static table still points at this test's local arrays, so it is cleared before they go out
  // of scope.
  VRBStageManager::setStageDataTbl(3, nullptr);
}

TEST_F(StageRatio, EndingTheTaskHandsTheProgressToTheScoreKeeper) {
  ScoreManager scores;
  g_pScoreManager = &scores;
  m_ratio->setTasseido(77);
  EXPECT_TRUE(linked("vrbStageRatio"));
  m_ratio->terminate();
  EXPECT_EQ(g_pStageRatio, nullptr);
  EXPECT_EQ(scores.m_iAchievement, 77);
  EXPECT_FALSE(linked("vrbStageRatio"));
  // Without a score keeper the value just goes.
  g_pScoreManager = nullptr;
  (new VRBStageRatio)->terminate();
  EXPECT_EQ(g_pStageRatio, nullptr);
}

}  // namespace

}  // namespace stage_ratio_test
