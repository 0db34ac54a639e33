// Fixture of the top loops around the ride: the cabinet booted with one JVS
// node (a fresh settings image: ticket operation), the simulated ride board
// over a pseudo-terminal as serial port 1, the board object, the coin
// handler, the system message and a recording display, and the top loop
// manager with "cbord", "adv" and "game" registered as the main object
// registers them. The markers live under the root prefix.
//
// frame() is one game frame as the main object runs it: its board checks
// (status 16 outside "cbord" is an emergency, an error code an error stop),
// the top loop, then the board's exchange, and the simulated board answers.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameLoop.h"
#include "game/shell/Loop.h"
#include "game/shell/TopLoops.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/CbordLoop.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/tests/CabinetTest.h"
#include "platform/arcade/game/tests/DisplayRecorder.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/serial/vrb_ride_sim.h"

namespace cabinettest {

class RideLoopTest : public CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    m_dir.makeDirectory("var/tmp");
    addNodes(1);
    boot();
    g_bSpecialCabinet = true;
    g_bSerialComm = true;
    g_bNotAutoPlayCheck = true;
    g_iSystemShutdown = g_iSystemErrorStop = g_iSystemEmergency = g_iSystemSafety = 0;
    bEvasin = false;
    new_Player();
    ASSERT_TRUE(m_sim.open());
    ASSERT_TRUE(m_sim.publish(1));
    g_pCoin = new gsysCoin();
    g_pMessage = new gsysMessage();
    pLoopManager = &m_manager;
    m_cbordLoop.set(&m_manager);
    m_advLoop.set(&m_manager);
    // The warning was seen at an earlier power-on: attract mode's warning
    // screen ends on its second frame (stops and preparations wait for it).
    g_bNeedNotWarning = true;
    m_gameLoop.set(&m_manager);
    pCbordLoop = &m_cbordLoop;
    pAdvLoop = &m_advLoop;
    pGameLoop = &m_gameLoop;
  }
  void TearDown() override {
    if (mtrLoop* current = m_manager.getCurrent()) current->finish();
    pCbordLoop = nullptr;
    pAdvLoop = nullptr;
    pGameLoop = nullptr;
    pLoopManager = nullptr;
    delete g_pMessage;
    g_pMessage = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    delete g_pCbord;
    g_pCbord = nullptr;
    m_sim.close();
    delete_Player();
    release();
    for (int p = 0; p < 2; ++p) acpSystem::setGameEnd(p);
    g_iSystemShutdown = g_iSystemErrorStop = g_iSystemEmergency = g_iSystemSafety = 0;
    g_bSpecialCabinet = true;
    g_bSerialComm = true;
    g_bNotAutoPlayCheck = true;
    bEvasin = false;
    g_uJvsOutput = 0;
    CabinetTest::TearDown();
  }

  // The board object as the main object makes it, and the first start-up.
  VRBCbord& start() {
    g_pCbord = new VRBCbord();
    gotoCbordLoop();
    return *g_pCbord;
  }

  void frame() {
    VRBCbord& b = *g_pCbord;
    if (b.m_status.status == 16 && !m_manager.checkMode("cbord") && g_iSystemEmergency == 0 &&
        g_iSystemErrorStop == 0) {
      b.m_uRequest = CBORD_REQ_EMERGENCY;
      g_iSystemEmergency = 1;
    }
    if (b.m_iErrorCode != 0 && g_iSystemErrorStop == 0) g_iSystemErrorStop = 1;
    m_manager.exec();
    b.exec();
    m_frames += 1;
    if (!b.m_bSendOk) return;
    ASSERT_EQ(m_sim.pumpFor(1, 2000), 1);
    if (!m_silent) {
      pollfd entry{b.m_pSci->descriptor(), POLLIN, 0};
      ASSERT_EQ(::poll(&entry, 1, 2000), 1);
    }
  }
  // Frames until the condition holds, at most `limit`: whether it held.
  template <typename F>
  bool runUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
      if (testing::Test::HasFatalFailure()) return false;
    }
    return done();
  }
  void setSilent(bool silent) {
    m_silent = silent;
    m_sim.setSilent(silent);
  }
  // One frame with the switch pressed (trigger bit), then released.
  void pressFor1Frame(bool jvs, unsigned long bits) {
    (jvs ? _sInterfaceJvs::getPortInfo(1)->trigger : _sInterface::getPortInfo(1)->trigger) = bits;
    frame();
    release();
  }
  static void release() {
    _sInterfaceJvs::getPortInfo(1)->trigger = 0;
    _sInterface::getPortInfo(1)->trigger = 0;
    _sInterface::getPortInfo(1)->status = 0;
  }
  void touchMarker(const std::string& path) { writePlatformFile(path, ""); }
  bool marker(const std::string& path) const { return acpBackup::existFile(path.c_str()); }

  // The power-up dialogue up to attract mode: INITIALIZE, then START.
  void initialiseRide() {
    ASSERT_TRUE(runUntil([&] { return m_cbordLoop.m_iState == usrCbordLoop::STATE_INITIALIZE; }, 10));
    m_sim.press(RIDE_SENSOR_INITIALIZE);
    ASSERT_TRUE(runUntil([&] { return m_cbordLoop.m_iState == usrCbordLoop::STATE_START; }, 10));
    m_sim.release(RIDE_SENSOR_INITIALIZE);
    frame();
    pressFor1Frame(true, 0x80000000UL);
    ASSERT_EQ(m_cbordLoop.m_iState, usrCbordLoop::STATE_HOMING);
    ASSERT_TRUE(runUntil([&] { return m_manager.checkMode("adv"); }, 400));
  }
  int state() const { return m_cbordLoop.m_iState; }
  bool msg(int kind, int index) const { return g_pMessage->m_iKind == kind && g_pMessage->m_iIndex == index; }
  // The texts queued since the last call.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const DisplayRecorder::Text& t : m_display.takeTexts()) out.push_back(t.text);
    return out;
  }

  vrbRideBoardSim m_sim;
  bool m_silent = false;
  DisplayRecorder m_display;
  mtrLoopManager m_manager;
  usrCbordLoop m_cbordLoop;
  usrAdvLoop m_advLoop;
  usrGameLoop m_gameLoop;
  int m_frames = 0;
};

}  // namespace cabinettest
