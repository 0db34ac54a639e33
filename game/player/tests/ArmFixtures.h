// The players on the emulated cabinet with the arm fixture (ArmFiles.h)
// opened as the system bank, the recording GL and the engine's scene
// tables. Header only.
#pragma once

// The player fixture's input headers come before the bank fixture's GL
// headers (window system names).
#include "game/player/tests/PlayerRig.h"

#include "game/shell/tests/BankFixtures.h"

#include <memory>
#include <string>

#include "engine/runtime/Scene.h"
#include "game/player/tests/ArmFiles.h"

namespace armtest {

// The players on the emulated cabinet with the arm fixture as the system
// bank, the recording GL and the engine's scene tables.
class ArmRig : public playertest::PlayerRig {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    PlayerRig::SetUp();
    // The layout runtime registers the layouts' text tables as they load.
    VudFenwirthSystem::initialize(1, nullptr, nullptr, 0xFFFFFFFFu);
    *g_dbgConsole.getDebugOutFlag() = true;
    pGameLoop = &m_loop;
    m_loop.m_iStage = 1;
    g_pFNScene = &m_scene;
    m_scene.m_iState = vrbFNScene::kStateIdle;
  }
  void TearDown() override {
    delete_Player();
    releaseLayouts();
    g_pBankManager = nullptr;
    banks.reset();
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    QvContainer::DeleteAll();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    pGameLoop = nullptr;
    g_pFNScene = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
    PlayerRig::TearDown();
  }

  // Trunks play from their bank's layout data: they go before the bank.
  static void releaseLayouts() {
    if (g_pFenwirth == nullptr) return;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) g_pFenwirth->del(i);
  }

  // Opens the fixture as the system bank (again: a new set of files).
  void openArms(const ArmSet& set = {}) {
    releaseLayouts();
    g_pBankManager = nullptr;
    banks.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    banks = std::make_unique<vrbBankManager>();
    const std::string archive = "arms" + std::to_string(m_archives++) + ".xaf";
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, archive, armFiles(set)).c_str()));
    g_pBankManager = banks.get();
  }
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  vrtest::TempDir dir{"arms"};
  vrtest::ConsoleCapture console;
  std::unique_ptr<vrbBankManager> banks;
  usrGameLoop m_loop;
  vrbFNScene m_scene;
  int m_archives = 0;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace armtest
