// The push event's models bound to a scene database made by the scene
// writer, as an owner binds them: each frame queues the shapes of the
// models its phase shows on the game's scene manager, drawn in camera
// space.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/tests/BankFixtures.h"

#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ActionEvent.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace action_event_models_test {

namespace {

using E = acpActionEvent;

class PushEventModels : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    banks = std::make_unique<vrbBankManager>();
    const std::map<std::string, banktest::Bytes> files = {
        {"extra/model/event/push.efo", banktest::sceneBytes("push", kShapes)},
    };
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, banktest::pack(dir, "extra.xaf", files).c_str()));
    g_pBankManager = banks.get();
    g_pAcpMain = &m_main;
    m_main.m_pCameraManager = new acpCameraManager;
    m_main.m_pCameraManager->init();
    m_main.m_pSceneManager8 = &m_scene;
  }
  void TearDown() override {
    m_main.m_pSceneManager8 = nullptr;
    delete m_main.m_pCameraManager;
    g_pAcpMain = nullptr;
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
  // The packets one exec queues on a fresh list.
  u32 frame(E& e) {
    m_scene.createPacketList(64);
    e.exec();
    return m_scene.getQueuedPacketNumber();
  }

  const std::vector<std::string> kShapes = {"failure", "ready", "success", "baseA", "baseB", "dial", "turned", "gauge"};
  acpMain m_main;
  ov::_sSceneManager m_scene;
};

TEST_F(PushEventModels, EachFrameQueuesTheShapesOfTheModelsItsPhaseShows) {
  E e;
  for (int p = 0; p < 2; ++p) {
    for (int r = 0; r < E::MODEL_NUM; ++r) {
      ASSERT_EQ(banks->initModel(&e.m_model[p][r], "push.efo", kShapes[r].c_str()), 1) << kShapes[r];
      EXPECT_FALSE(e.m_model[p][r].isEnableUseViewMatrix());
    }
  }
  e.init(10, 0, 0);
  EXPECT_EQ(frame(e), 0u) << "countdown 180: the ready marks blink off";
  for (int i = 0; i < 9; ++i) frame(e);
  EXPECT_EQ(frame(e), 2u) << "countdown 170: both ready marks";
  while (e.m_iPhase == E::PHASE_READY) frame(e);
  EXPECT_EQ(frame(e), 10u) << "pushing: five gauge parts a player";
  while (e.m_iPhase == E::PHASE_PUSH) frame(e);
  EXPECT_EQ(frame(e), 12u) << "results: the gauge and a mark a player";
  while (e.m_iPhase == E::PHASE_RESULT) frame(e);
  EXPECT_EQ(frame(e), 0u);
}

}  // namespace

}  // namespace action_event_models_test
