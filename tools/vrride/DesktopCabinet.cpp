// The simulated cabinet in front of the game off the cabinet: the run
// configuration of the environment (platform/arcade/panel/RunConfig.h), the
// simulated JVS node on the emulated base board, the simulated ride board on
// a pseudo-terminal published as serial port 1, and the desktop or scripted
// panel with the automatic attendant. With the real back-end none of it
// exists: the cabinet's own boards answer.
//
// Installed by a static object of the program before main runs; the game's
// hooks call it (game/shell/ProgramCabinet.h).
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/shell/ProgramCabinet.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/panel/Attendant.h"
#include "platform/arcade/panel/Cabinet.h"
#include "platform/arcade/panel/DesktopPanel.h"
#include "platform/arcade/panel/PanelConfig.h"
#include "platform/arcade/panel/RunConfig.h"
#include "platform/arcade/panel/ScriptPanel.h"
#include "platform/arcade/serial/vrb_ride_sim.h"
// Last: the X headers define names (None) the others use.
#include "engine/runtime/X11Window.h"

namespace {

class DesktopCabinet final : public vrbProgramCabinet {
 public:
  DesktopCabinet() { vrbSetProgramCabinet(this); }

  void start() override {
    std::string error;
    vrpanel::RunConfig config;
    if (!vrpanel::runConfigFrom(vrpanel::processEnvironment(), &config, &error) ||
        !vrpanel::applyRunConfig(config, &error)) {
      // The platform library's own defaults stay; the game still runs.
      std::fprintf(stderr, "vrride: %s\n", error.c_str());
      return;
    }
    if (config.backend != AM_BACKEND_EMULATED) return;
    // Every root has these; the markers and the boot loader's file go there.
    for (const char* dir : {"/tmp", "/var", "/var/tmp"}) mkdir(amBackendPath(dir).c_str(), 0755);

    for (int i = 0; i < config.jvsNodes; ++i) m_bus.addNode();
    bcEmuBoard::instance().setJvsBus(&m_bus);
    if (m_ride.open() && m_ride.publish(1)) {
      m_ride.start();
      m_rideUp = true;
    }
    m_cabinet = std::make_unique<vrpanel::Cabinet>(config.jvsNodes > 0 ? &m_bus : nullptr, 0,
                                                   m_rideUp ? &m_ride : nullptr, &amEmuHardware::instance());
    if (config.attendant) m_attendant = std::make_unique<vrpanel::Attendant>();
    if (!config.panelScript.empty()) {
      vrpanel::PanelScript script;
      if (vrpanel::loadPanelScript(config.panelScript, &script, &error)) {
        m_panel = std::make_unique<vrpanel::ScriptedPanel>(std::move(script));
      } else {
        std::fprintf(stderr, "vrride: panel script %s: %s\n", config.panelScript.c_str(), error.c_str());
      }
    } else if (config.desktopPanel && ov::g_hWin != 0) {
      vrpanel::PanelConfig keys = vrpanel::PanelConfig::defaults();
      if (!config.panelConfig.empty() && !vrpanel::loadPanelConfig(config.panelConfig, &keys, &error)) {
        std::fprintf(stderr, "vrride: panel settings %s: %s\n", config.panelConfig.c_str(), error.c_str());
        keys = vrpanel::PanelConfig::defaults();
      }
      m_panel = vrpanel::DesktopPanel::open(nullptr, ov::g_hWin, keys, &error);
      if (m_panel == nullptr) std::fprintf(stderr, "vrride: no desktop panel: %s\n", error.c_str());
    }
  }

  void frame() override {
    if (m_cabinet != nullptr) vrpanel::panelFrame(m_panel.get(), m_attendant.get(), *m_cabinet, m_frame++);
  }

  void stop() override {
    m_panel.reset();
    m_attendant.reset();
    m_cabinet.reset();
    if (m_rideUp) {
      m_ride.stop();
      m_ride.close();
      m_rideUp = false;
    }
    bcEmuBoard::instance().setJvsBus(nullptr);
  }

 private:
  amEmuJvsBus m_bus;
  vrbRideBoardSim m_ride;
  bool m_rideUp = false;
  std::unique_ptr<vrpanel::Cabinet> m_cabinet;
  std::unique_ptr<vrpanel::Panel> m_panel;
  std::unique_ptr<vrpanel::Attendant> m_attendant;
  u32 m_frame = 0;
};

DesktopCabinet g_desktopCabinet;

}  // namespace
