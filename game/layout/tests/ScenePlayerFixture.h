// The story-scene player's suites: a system bank with the stage-7 scene
// layout (six trunks) on a layout table, the scene player it makes, and a
// game task system for the directions the scenes start.
#pragma once

#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"
#include "game/presentation/tests/PresentationStack.h"

#include <cstring>
#include <memory>
#include <string>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/Main.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Coin.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

namespace scenetest {

class ScenePlayer : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    std::map<std::string, banktest::Bytes> files = banktest::systemFiles(dir);
    banktest::addLayout(files, "system/other/fenwirth/scene/stage5/stage7", "menu", 6);
    addFiles(files);
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "scene.xaf", files).c_str()));
    g_pBankManager = banks.get();
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    g_pFenwirth = new vrbFenwirth();
  }
  void TearDown() override {
    tasks.reset();  // the directions left end with their manager
    EXPECT_EQ(TDirection::s_iCount, 0);
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    g_bStageScorePause = false;
    g_fnscene_fake = false;
    g_bContinuePause = false;
    BankSuite::TearDown();
  }
  vrbFNScene& scene() { return *g_pFNScene; }
  // Layouts a suite adds to the bank.
  virtual void addFiles(std::map<std::string, banktest::Bytes>& /*files*/) {}

  std::unique_ptr<_acpTaskManager> tasks;
};

}  // namespace scenetest
