// The play's stand-in tasks join the task manager on top of the game task
// system when they are made and die with it, clearing their globals; their
// delete calls are safe when nothing exists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ArrangeObject.h"
#include "game/player/AutoCamera.h"
#include "game/player/BulletMark.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"
#include "game/stage/StageRatio.h"

namespace play_tasks_test {

namespace {

class PlayTasks : public testing::Test {
 protected:
  void SetUp() override {
    ov::_sIdManager::initialize();
    base = new _acpTaskManager;
    base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  void TearDown() override { delete base; }
  _acpTaskManager* base = nullptr;
};

TEST_F(PlayTasks, TheyJoinTheCurrentManagerAndDieWithIt) {
  // The play's own manager on top of the base one, as a loop pushes it.
  auto* play = new _acpTaskManager;
  play->initialize(0);
  const s32 before = play->getCount(0);
  struct Row {
    const char* what;
    std::function<void()> make;
    std::function<bool()> exists;
    int tasks;
  };
  const std::vector<Row> rows = {
      {"collision managers", new_CollisionManager,
       [] { return g_pCollisionManager != nullptr && g_pBodyCollisionManager != nullptr; }, 2},
      {"bullet marks", new_BulletMarkManager, [] { return g_pBulletMarkManager != nullptr; }, 1},
      {"auto camera", [] { new VRBAutoCamera; }, [] { return g_pAutoCamera != nullptr; }, 1},
      {"breakable scenery", [] { new VRBOsoManager; }, [] { return g_pOsoManager != nullptr; }, 1},
      {"stage ratio", [] { new VRBStageRatio; }, [] { return g_pStageRatio != nullptr; }, 1},
      {"direction", [] { new TDirection; }, [] { return true; }, 1},
  };
  int tasks = 0;
  for (const Row& row : rows) {
    row.make();
    tasks += row.tasks;
    EXPECT_TRUE(row.exists()) << row.what;
    EXPECT_EQ(play->getCount(0), before + tasks) << row.what;
  }
  EXPECT_EQ(base->getCount(0), 0);
  new_CollisionManager();  // exists: nothing more
  new_BulletMarkManager();
  EXPECT_EQ(play->getCount(0), before + tasks);

  delete play;  // every task of the play goes, and with it the globals
  EXPECT_EQ(g_pCollisionManager, nullptr);
  EXPECT_EQ(g_pBodyCollisionManager, nullptr);
  EXPECT_EQ(g_pBulletMarkManager, nullptr);
  EXPECT_EQ(g_pAutoCamera, nullptr);
  EXPECT_EQ(g_pOsoManager, nullptr);
  EXPECT_EQ(g_pStageRatio, nullptr);
}

TEST_F(PlayTasks, DeletesAreSafeWhenNothingExists) {
  new_CollisionManager();
  new_BulletMarkManager();
  EXPECT_EQ(base->getCount(0), 3);
  for (int i = 0; i < 2; ++i) {
    delete_CollisionManager();
    delete_BulletMarkManager();
    delete_EnemyManager();
    delete_VRBArrangeObjectManagerHarrok();
  }
  EXPECT_EQ(base->getCount(0), 0);
  EXPECT_EQ(g_pCollisionManager, nullptr);
  VRBEnemyStaticValueInit();
  new_VRBArrangeObjectManagerHarrok();
  EXPECT_EQ(base->getCount(0), 1) << "the story scenes' arrangement";
  // The enemy manager, its enemy arrangement, the enemy set-up, the course
  // change, the group root and the arranged-object manager are tasks of
  // the play.
  new_EnemyManager();
  EXPECT_EQ(base->getCount(0), 7);
  EXPECT_NE(g_pEnemyManager, nullptr);
  EXPECT_NE(g_pArrangeObjectManager, nullptr);
}

TEST_F(PlayTasks, AVoiceDirectionRequestsItsFileAfterItsDelay) {
  audiotest::RequestLogScope log;
  auto* voice = new TDirectionSound;
  voice->m_iWaitMode = 0;
  voice->m_bForce = true;
  voice->initSubtitle("RIK_SP_014.osq", 1.219f, 1.0f);
  EXPECT_EQ(base->getCount(0), 1);
  // A delay of one second: the request comes on the 62nd frame.
  for (int frame = 1; frame <= 62; ++frame) {
    EXPECT_TRUE(log.of("test_request_osq_check_voice").empty()) << frame;
    base->execute();
  }
  const auto requests = log.of("test_request_osq_check_voice");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "RIK_SP_014.osq");
}

}  // namespace

}  // namespace play_tasks_test
