// The whole game started as the engine hooks start it, without the engine's
// window: the emulated cabinet (base board, simulated EEPROM, one simulated
// JVS node, images under a temporary root prefix, a manual clock), the sound
// on the null sink and the manual clock, then the cabinet markers, the system
// object and the main object. frame() is one engine frame of the game hook;
// the switches are pressed on the JVS node, so they take the game's own input
// path. The start-up and shutdown steps are recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/platform/vexa_output.h"
#include "engine/runtime/System.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/Main.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/game/tests/CabinetTest.h"

namespace maintest {

inline std::vector<std::string>& steps() {
  static std::vector<std::string> log;
  return log;
}

class MainRig : public cabinettest::CabinetTest {
 protected:
  // JVS switch bits of the node: the test switch (system byte) and player
  // 1's service switch (byte 0, bit 6).
  static constexpr u8 kTestSwitch = 0x80;
  static constexpr u8 kServiceSwitch = 0x40;

  void SetUp() override {
    CabinetTest::SetUp();
    m_dir.makeDirectory("var/tmp");  // as every root has
    vexa::OutputSettings sound;
    sound.sink = vexa::SinkKind::Null;
    sound.clock = vexa::ClockKind::Manual;
    vexa::Configure(sound);
    resetGlobals();
    steps().clear();
    acpMain::setTrace([](const char* step) { steps().push_back(step); });
  }
  void TearDown() override {
    stop();
    acpMain::setTrace(nullptr);
    vexa::ResetConfiguration();
    resetGlobals();
    CabinetTest::TearDown();
  }

  static void resetGlobals() {
    g_iSystemShutdown = g_iSystemErrorStop = g_iSystemEmergency = 0;
    g_bContinuePause = g_bContinuePauseReq = false;
    g_ctxDebug.m_bPause = g_ctxDebug.m_bStep = false;
    acpSystem::bError_seq_ = false;
    acpSystem::slError_Mode = 0;
    ov::_sSystem::ulCount = 0;
    ov::_sSystem::ulFlags &=
        ~(ov::_sSystem::FLAG_QUIT_REQUESTED | ov::_sSystem::FLAG_TERMINATED | ov::_sSystem::FLAG_TERMINATE_NOW);
  }

  // The game's start as the start-up hook runs it after the engine: the
  // markers, the system object ("-t" on the command line for test mode),
  // the main object.
  void start(bool testMode = false, int nodes = 1) {
    addNodes(nodes);
    setCommandLine(testMode ? std::vector<std::string>{"-t"} : std::vector<std::string>{});
    acpMain::checkTallforgeCabinet();
    g_bSpecialCabinet = false;  // no ride board answers here
    acpSystem::initialize();
    g_pAcpMain = new acpMain();
    g_pAcpMain->initialize();
  }
  // The shutdown hook's work.
  void stop() {
    if (g_pAcpMain == nullptr) return;
    delete g_pAcpMain;
    g_pAcpMain = nullptr;
    acpSystem::terminate();
    amCreditExit();
  }

  // One engine frame: the game's frame hook, then the engine's frame count
  // (frame n runs while the count is n). Once the shutdown's last state
  // would end the engine, frames stop: the test owns the process's engine.
  void frame() {
    if (g_iSystemShutdown == 3 && (acpSystem::slError_ == 0 || g_bTestMode)) {
      m_bEngineEnds = true;
      return;
    }
    ov::_sSystem::userExecute();
    ++ov::_sSystem::ulCount;
  }
  bool engineEnds() const { return m_bEngineEnds; }

  // A top loop of the test's own in place of the game's, so that what the
  // main object does is seen without the loops' answers to it; onExec runs
  // in the frame's loop step.
  class QuietLoop : public mtrLoop {
   public:
    void init() override {}
    void exec() override {
      if (onExec) onExec();
    }
    void finish() override {}
    void (*onExec)() = nullptr;
  };
  QuietLoop& quietTopLoop() {
    pLoopManager->set(&m_quiet, "quiet");
    pLoopManager->setMode("quiet");
    frame();
    return m_quiet;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until frame `count` is the next.
  void frameUntil(u32 count) {
    while (ov::_sSystem::ulCount < count) frame();
  }

  // Holds or releases switches on the node; the game sees a change two
  // frames later (the node answers the request sent at the end of a frame,
  // and the next frame reads that answer).
  void setTestSwitch(bool on) {
    amEmuJvsPanel panel = m_bus.panel(0);
    panel.system = on ? kTestSwitch : 0;
    m_bus.setPanel(0, panel);
  }
  void setServiceSwitch(bool on) {
    amEmuJvsPanel panel = m_bus.panel(0);
    panel.player[0][0] = on ? kServiceSwitch : 0;
    m_bus.setPanel(0, panel);
  }
  // A press of the test switch: the frame after this returns is the one
  // in which the game sees it go on. Runs the frame before it.
  void pressTestSwitch() {
    setTestSwitch(true);
    frame();
  }
  void releaseSwitches() {
    setTestSwitch(false);
    setServiceSwitch(false);
    frames(2);
  }

  VRBCbord& board() { return *g_pCbord; }

  QuietLoop m_quiet;
  bool m_bEngineEnds = false;
};

}  // namespace maintest
