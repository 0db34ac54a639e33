// Fixture of the coin handler and the system message: the cabinet booted
// with one JVS node in coin operation, both players out, an attract loop that
// shows the credit display, a recording display, and the coin handler and
// system message created as the main object creates them, and a sound
// object that echoes every system sound it is asked for on the debug console
// ("OSQ:<file name>"), which the tests capture.
#pragma once

#include <memory>

#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/tests/CabinetTest.h"
#include "platform/arcade/game/tests/DisplayRecorder.h"
#include "platform/arcade/input/Interface.h"

namespace cabinettest {

class CoinTest : public CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    addNodes(1);
    boot();
    g_pBackup->setEEPROM_operation_type_ticket(false);
    g_bNotAutoPlayCheck = true;
    g_ctxDebug.m_bKeyboardPlay = false;
    g_ctxDebug.m_bCoinDebug = false;
    bEvasin = false;
    g_IDRating = -1;
    g_uJvsOutput = 0;
    new_Player();
    m_adv.m_bCreditDisplay = true;
    pAdvLoop = &m_adv;
    m_sound = std::make_unique<VRBSound>();
    m_sound->m_bEcho = 1;
    g_pSound = m_sound.get();
    *g_dbgConsole.getDebugOutFlag() = true;
    g_pCoin = new gsysCoin();
    g_pMessage = new gsysMessage();
  }
  void TearDown() override {
    delete g_pMessage;
    g_pMessage = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pSound = nullptr;
    m_sound.reset();
    pAdvLoop = nullptr;
    delete_Player();
    clearInputs();
    for (int p = 0; p < 2; ++p) acpSystem::setGameEnd(p);
    g_bNotAutoPlayCheck = true;
    g_ctxDebug.m_bKeyboardPlay = false;
    g_ctxDebug.m_bCoinDebug = false;
    g_uJvsOutput = 0;
    CabinetTest::TearDown();
  }

  gsysCoin& coin() { return *g_pCoin; }
  // The coin handler's instance of a kind is shown.
  bool shown(gsysCoin::Kind kind, int instance) { return m_display.visible(coin().getId(kind, instance)); }
  // Frames until the blink phase is `phase`.
  void runToBlink(int phase) {
    for (int i = 0; i < 2 * gsysCoin::kBlinkFrames && coin().m_iBlink != phase; ++i) coin().exec();
  }
  static void pressJvs(unsigned long port, unsigned long bits) { _sInterfaceJvs::getPortInfo(port)->trigger = bits; }
  static void clearInputs() {
    for (unsigned long port : {1UL, 2UL, 4UL}) {
      _sInterfaceJvs::getPortInfo(port)->trigger = 0;
      _sInterface::getPortInfo(port)->trigger = 0;
    }
  }
  static AM_CREDIT_RECORD& credit() { return amCreditInfo.records[0]; }

  DisplayRecorder m_display;
  usrAdvLoop m_adv;
  std::unique_ptr<VRBSound> m_sound;
};

}  // namespace cabinettest
