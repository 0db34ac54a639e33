// Fixture of the players on the emulated cabinet: one simulated JVS node
// driven by a scripted panel through the cabinet, the system object and the
// persistent data booted as the game boots them, a running game (the coin
// handler's in-game flag), a bare main object with a camera manager, the
// layout table and the text queue, and a task manager for the shots.
//
// frame() is one game frame in the main object's order: the panel and the
// cabinet set the node, the JVS ports read the answers, both players step,
// the requests go out. A panel change is seen by the players in the next
// frame (the request of frame N carries it, its answer is read in N + 1).
#pragma once

#include <memory>
#include <string>

// The JVS and panel headers come before the text queue's GL headers, whose
// X11 macros (None) would clash with their names.
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/tests/CabinetTest.h"
#include "platform/arcade/panel/Cabinet.h"
#include "platform/arcade/panel/ScriptPanel.h"

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/DebugContext.h"

namespace playertest {

class PlayerRig : public cabinettest::CabinetTest {
 public:
  static constexpr u32 kWidth = 1360, kHeight = 768;

 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    ov::_sSystem::ulWindowSizeX = kWidth;
    ov::_sSystem::ulWindowSizeY = kHeight;
    ov::_sSystem::ulCount = 0;
    // Shots, voices and damage draw from the shared generator: every test
    // starts from the same draws whatever ran before it.
    ov::_sRandom::initRandMT(5489u);
    addNodes(1);
    boot();
    g_bNotAutoPlayCheck = true;
    g_bNotDispMatching = true;
    g_bContinuePause = false;
    g_GameStatus = 0;
    g_uJvsOutput = 0;
    g_GameParam = _cGameParam();
    g_ctxDebug.m_iShotInterval = 4;
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    clearPlayerShotRecords();
    g_pFenwirth = new vrbFenwirth();
    g_pVRBFont = new vrbFont();
    g_pCoin = new gsysCoin();
    g_pCoin->flag = true;
    g_pAcpMain = &m_main;
    m_main.m_pCameraManager = new acpCameraManager();
    m_cabinet = std::make_unique<vrpanel::Cabinet>(&m_bus, 0, nullptr, nullptr);
    new_Player();
  }
  void TearDown() override {
    delete_Player();
    delete m_main.m_pCameraManager;
    m_main.m_pCameraManager = nullptr;
    g_pAcpMain = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    delete g_pVRBFont;
    g_pVRBFont = nullptr;
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    g_pFNScene = nullptr;
    m_tasks.reset();
    clearPlayerShotRecords();
    g_bNotDispMatching = true;
    g_bContinuePause = false;
    g_GameStatus = 0;
    g_uJvsOutput = 0;
    g_PlayerBossMode = 0;
    CabinetTest::TearDown();
  }

  // A script for the panel (see ScriptPanel.h); frames count from 0.
  void script(const std::string& text) {
    vrpanel::PanelScript s;
    std::string error;
    ASSERT_TRUE(vrpanel::readPanelScript(text, &s, &error)) << error;
    m_panel = std::make_unique<vrpanel::ScriptedPanel>(std::move(s));
  }
  // Sets node values the panel cannot: analog values beyond the gun range,
  // the off-screen bit. Without a script the cabinet leaves the node alone.
  void editPanel(void (*edit)(amEmuJvsPanel&)) {
    amEmuJvsPanel p = m_bus.panel(0);
    edit(p);
    m_bus.setPanel(0, p);
  }

  void frame() {
    if (m_panel != nullptr) vrpanel::panelFrame(m_panel.get(), nullptr, *m_cabinet, m_frame);
    _sInterfaceJvs::executeAck();
    g_pPlayer1->exec();
    g_pPlayer2->exec();
    _sInterfaceJvs::executeReq();
    ++m_frame;
    ++ov::_sSystem::ulCount;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // A fresh pair of players for the next row of a table: no script, every
  // panel signal released and seen released, frames counted from 0 again.
  void restart() {
    m_panel.reset();
    m_cabinet->apply(vrpanel::PanelInput{});
    frames(2);
    delete_Player();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    clearPlayerShotRecords();
    g_uJvsOutput = 0;
    g_GameParam = _cGameParam();
    g_GameStatus = 0;
    g_PlayerBossMode = 0;
    m_frame = 0;
    new_Player();
  }

  // Both players at the start of a stage, player p (0, 1 or both with -1)
  // joined and in play with the gun up; the stage-start draw not asked for.
  void joinPlaying(int p) {
    for (acpPlayer** slot : PlayerAddr) (*slot)->initStage();
    for (int i = 0; i < 2; ++i) {
      if (p == -1 || p == i) (*PlayerAddr[i])->setStartReq();
    }
    frames(2);
  }

  acpMain m_main;
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<vrpanel::Cabinet> m_cabinet;
  std::unique_ptr<vrpanel::ScriptedPanel> m_panel;
  u32 m_frame = 0;
};

}  // namespace playertest
