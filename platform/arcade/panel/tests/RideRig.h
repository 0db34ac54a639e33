// A whole simulated cabinet with a stand-in for the game's ride dialogues,
// frame by frame, for the panel and attendant tests: the emulated base board
// with one simulated JVS node read through the JVS node manager and the
// player ports (with credit accounting), and the game's ride board link
// talking over a pseudo-terminal to the simulated ride board.
//
// The game's start-up, attract and in-game loops are not here; StandIn plays
// their side of the board dialogues as the loops do: power-up (requests 1,
// 2, 3 with the tower's START, 4), attract mode (5 in coin, 6 in ticket
// operation), the preparation (8, then the riders' 9-11), the game (12) and
// the return after an emergency stop (16, 20, 21), also as the first thing
// of a start after a test that left the ride halted.
//
// One frame: the panel and the attendant act, the JVS cycle is acknowledged,
// the stand-in steps, the JVS requests go out, and the ride link exchanges
// one packet pair.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"
#include "platform/arcade/panel/Attendant.h"
#include "platform/arcade/panel/Cabinet.h"
#include "platform/arcade/panel/ScriptPanel.h"
#include "platform/arcade/serial/vrb_ride_sim.h"
#include "testkit/TempDir.h"

namespace paneltest {

constexpr unsigned long kStartButton = 0x80000000;

// The game's side of the ride dialogues.
class StandIn {
 public:
  enum State { PowerUp, SerialCheck, WaitInitialize, WaitStart, Initializing, Attract, Preparation, Game, Return };

  StandIn(bool ticket, bool halted) : m_ticket(ticket), m_halted(halted) {}

  void step(VRBCbord& c) {
    const u8 st = c.m_status.status;
    switch (m_state) {
      case PowerUp:
        c.m_uRequest = CBORD_REQ_POWER_UP;
        c.m_bSendEnable = true;
        m_state = SerialCheck;
        if (m_halted) {
          c.m_bSeatEnable = true;
          toReturn(c);
        }
        break;
      case SerialCheck:
        if (st == 1) m_state = WaitInitialize;
        break;
      case WaitInitialize:
        c.m_uRequest = CBORD_REQ_WAIT_INITIALIZE;
        if (st == 3) {
          c.m_uRequest = CBORD_REQ_WAIT_START;
          m_state = WaitStart;
        }
        break;
      case WaitStart:
        c.m_uRequest = CBORD_REQ_WAIT_START;
        if ((c.m_uSensorFlags & (kRideSensorFeet | RIDE_SENSOR_ARMREST | kRideSensorBelts)) == 0 &&
            _sInterfaceJvs::checkTrgOn(1, kStartButton)) {
          m_state = Initializing;
        }
        break;
      case Initializing:
        c.m_uRequest = CBORD_REQ_INITIALIZE;
        if (st == 5) {
          c.m_bSeatEnable = true;
          toAttract(c);
        }
        break;
      case Attract:
        if (st == 16) {
          toReturn(c);
        } else if (m_ticket ? (st >= 8 && st <= 11)
                            : _sInterfaceJvs::checkTrgOn(1, kStartButton) && amCreditIsEnough(0, 0) == 1) {
          c.m_uRequest = CBORD_REQ_PREPARATION;
          m_state = Preparation;
        }
        break;
      case Preparation:
        if (st == 16) {
          toReturn(c);
        } else if (st >= 9 && st <= 11) {
          c.m_uRequest = CBORD_REQ_GAME_NORMAL;
          m_state = Game;
        } else {
          c.m_uRequest = st == 7 ? CBORD_REQ_ADV_STANDBY : CBORD_REQ_PREPARATION;
        }
        break;
      case Game:
        if (st == 16) toReturn(c);
        break;
      case Return:
        if (st == 20) c.m_uRequest = CBORD_REQ_RETURN_20;
        if (st == 21) c.m_uRequest = CBORD_REQ_RETURN_21;
        if (st == 5 && c.m_uRequest == CBORD_REQ_RETURN_21) toAttract(c);
        break;
    }
  }

  State state() const { return m_state; }

 private:
  void toAttract(VRBCbord& c) {
    c.m_uRequest = m_ticket ? CBORD_REQ_ADV_FREE : CBORD_REQ_ADV_CREDIT;
    m_state = Attract;
  }
  void toReturn(VRBCbord& c) {
    c.m_uRequest = CBORD_REQ_EMERGENCY;
    m_state = Return;
  }

  bool m_ticket;
  bool m_halted;
  State m_state = PowerUp;
};

struct RigOptions {
  bool ticket = true;      // else coin operation, one coin a credit
  bool attendant = true;
  std::string script;      // the scripted panel's script ("": none)
  bool halted = false;     // the ride was left halted: the start runs the return
};

class RideRig {
 public:
  explicit RideRig(const RigOptions& options = {}) : m_game(options.ticket, options.halted) {
    amtest::startEmulatedPlatform(m_dir.path(), &m_clock);
    g_bTestMode = false;
    g_iSystemShutdown = 0;
    g_bSpecialCabinet = true;
    acpSystem::slError_ = 0;
    std::memset(&g_CreditConfig, 0, sizeof g_CreditConfig);

    bcEmuBoard::instance().setJvsBus(&m_bus);
    m_bus.addNode();
    EXPECT_EQ(amLibInit(nullptr), 0);
    const AM_CREDIT_CONFIG credits = {99, 9, 2, 0, 0, 0, 0, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
    EXPECT_EQ(amCreditInit(&credits, nullptr, nullptr), 0);
    _sInterfaceJvsManager::_bUseCredit = true;
    _sInterfaceJvs::initialize();

    EXPECT_TRUE(m_sim.open());
    EXPECT_TRUE(m_sim.publish(1));
    m_link = std::make_unique<VRBCbord>();
    g_pCbord = m_link.get();
    EXPECT_TRUE(m_link->m_bPortOpen);

    if (!options.script.empty()) {
      vrpanel::PanelScript script;
      std::string error;
      EXPECT_TRUE(vrpanel::readPanelScript(options.script, &script, &error)) << error;
      m_script = std::make_unique<vrpanel::ScriptedPanel>(std::move(script));
      m_panel = m_script.get();
    }
    if (options.attendant) m_attendant = std::make_unique<vrpanel::Attendant>();
  }

  ~RideRig() {
    m_link.reset();
    g_pCbord = nullptr;
    m_sim.close();
    _sInterfaceJvs::terminate();
    _sInterfaceJvsManager::terminate();
    amCreditExit();
    amtest::stopEmulatedPlatform();
  }

  void setPanel(vrpanel::Panel* panel) { m_panel = panel; }
  const vrpanel::Attendant* attendant() const { return m_attendant.get(); }

  void frame() {
    vrpanel::panelFrame(m_panel, m_attendant.get(), m_cabinet, m_frame++);
    _sInterfaceJvs::executeAck();
    m_game.step(*m_link);
    _sInterfaceJvs::executeReq();
    VRBCbord& c = *m_link;
    c.exec();
    if (!c.m_bSendOk) return;
    ASSERT_EQ(m_sim.pumpFor(1, 2000), 1);
    pollfd entry{c.m_pSci->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 2000), 1);
  }
  // Frames until `done` holds, at most `limit`; whether it held.
  bool runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
      if (testing::Test::HasFatalFailure()) return false;
    }
    return done();
  }
  void frames(int n) {
    for (int i = 0; i < n && !testing::Test::HasFatalFailure(); ++i) frame();
  }

  StandIn::State state() const { return m_game.state(); }
  u8 request() const { return m_link->m_uRequest; }
  u8 boardStatus() const { return m_sim.board().status(); }
  vrbRideBoardSim& board() { return m_sim; }
  amEmuJvsBus& bus() { return m_bus; }
  vrpanel::Cabinet& cabinet() { return m_cabinet; }
  u32 frameNumber() const { return m_frame; }

  // The board's command log, one line a command.
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (const vrbRideLogEntry& e : m_sim.log()) out.push_back(vrbRideFormatLogEntry(e));
    return out;
  }
  // The request codes the board received and the status codes it answered,
  // each once per run of equal codes.
  std::vector<int> requests() const { return runs([](const vrbRideLogEntry& e) { return int{e.command.request}; }); }
  std::vector<int> statuses() const { return runs([](const vrbRideLogEntry& e) { return e.answered; }); }

 private:
  std::vector<int> runs(int (*of)(const vrbRideLogEntry&)) const {
    std::vector<int> out;
    for (const vrbRideLogEntry& e : m_sim.log()) {
      if (out.empty() || out.back() != of(e)) out.push_back(of(e));
    }
    return out;
  }

  vrtest::ConsoleCapture m_console;  // the JVS and serial start-up reports
  vrtest::TempDir m_dir;
  amManualClock m_clock;
  amEmuJvsBus m_bus;
  vrbRideBoardSim m_sim;
  std::unique_ptr<VRBCbord> m_link;
  vrpanel::Cabinet m_cabinet{&m_bus, 0, &m_sim, &amEmuHardware::instance()};
  StandIn m_game;
  std::unique_ptr<vrpanel::ScriptedPanel> m_script;
  vrpanel::Panel* m_panel = nullptr;
  std::unique_ptr<vrpanel::Attendant> m_attendant;
  u32 m_frame = 0;
};

}  // namespace paneltest
