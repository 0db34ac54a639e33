// The simulated cabinet in front of the game off the cabinet: the run
// configuration of the environment (platform/arcade/panel/RunConfig.h), the
// simulated JVS node on the emulated base board, the simulated ride board on
// a pseudo-terminal published as serial port 1, and the desktop or scripted
// panel with the automatic attendant. With the real back-end none of it
// exists: the cabinet's own boards answer.
//
// Installed by a static object of the program before main runs; the game's
// hooks call it (game/shell/ProgramCabinet.h). The program's main prepares
// it before the engine starts (DesktopCabinet.h).
#include "tools/vrride/DesktopCabinet.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/platform/Platform.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/ProgramCabinet.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/game/tools/NvramInspect.h"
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

bool fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// Whether an image the emulated boards open can serve them: missing (the
// board makes it in a directory it can write), or a file of its size that
// can be written and that no other instance holds.
bool imageUsable(const std::string& directory, const VrbNvramImageFile& image, std::string* error) {
  const std::string path = directory + "/" + image.file;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(error, "NVRAM image " + path + ": " + std::strerror(errno));
    if (access(directory.c_str(), W_OK) != 0) {
      return fail(error, "NVRAM directory " + directory + " cannot be written: " + std::strerror(errno));
    }
    return true;
  }
  if (!S_ISREG(st.st_mode)) return fail(error, "NVRAM image " + path + " is not a file");
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return fail(error, "NVRAM image " + path + " cannot be written: " + std::strerror(errno));
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  const int lockError = errno;
  close(fd);  // releases the lock for the board
  if (!locked) {
    return fail(error, "NVRAM image " + path +
                           (lockError == EWOULDBLOCK ? std::string(" is in use by another instance")
                                                     : " cannot be locked: " + std::string(std::strerror(lockError))));
  }
  if (st.st_size != static_cast<off_t>(image.size)) {
    return fail(error, "NVRAM image " + path + " has " + std::to_string(st.st_size) + " bytes instead of " +
                           std::to_string(image.size) + "; it is left as it is");
  }
  return true;
}

// What a person follows of the game on a development run's standard error:
// attract mode as it begins (the first time: the start-up's end), coins,
// credits, the START buttons (saying when the automatic attendant pressed
// one), a game's start, its stages and its end.
class GameStateLines {
 public:
  // The attendant pressed START 1 in this frame: the press the game sees
  // within the attendant's retry time is its (the game takes it a frame or
  // two later).
  void attendantPressedStart() { m_attendantStart = vrpanel::Attendant::kStartRetryFrames; }

  void frame() {
    u32 book[AM_CREDIT_BOOKKEEPING_WORDS] = {};
    if (amCreditLoadBookkeeping(book) == 0) {
      const u32 coins = book[AM_CREDIT_BOOK_COIN_TOTAL];
      if (m_coins >= 0 && coins > static_cast<u32>(m_coins)) say("coin (%u in all)", coins);
      m_coins = static_cast<long>(coins);
    }
    const int credits = g_CreditData[0].credit;
    if (m_credits >= 0 && credits != m_credits) say("credits %d", credits);
    m_credits = credits;
    for (int player = 0; player < 2; ++player) {
      // The START switch of each player's JVS port.
      if (!_sInterfaceJvs::checkTrgOn(1ul << player, 0x80000000)) continue;
      if (player == 0 && m_attendantStart > 0) {
        say("START 1, pressed by the automatic attendant: the ride waits for the control tower's START");
        m_attendantStart = 0;
      } else {
        say("START %d", player + 1);
      }
    }
    if (m_attendantStart > 0) --m_attendantStart;
    // The game's end is said before the attract mode that follows it in the
    // same frame.
    const bool inGame = pLoopManager != nullptr && pLoopManager->checkMode("game");
    const int stage = inGame && pGameLoop != nullptr ? pGameLoop->m_iStage : 0;
    if (inGame && !m_inGame) say("game start");
    if (inGame && stage != m_stage) say("stage %d", stage);
    if (!inGame && m_inGame) say("game over");
    m_inGame = inGame;
    m_stage = stage;
    const bool attract = pLoopManager != nullptr && pLoopManager->checkMode("adv");
    if (attract && !m_attract) say("attract mode");
    m_attract = attract;
  }

 private:
  static void say(const char* format, ...) __attribute__((format(printf, 1, 2))) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    vud::Platform::diagnosis(vud::EL_INFO, "vrride: %s\n", text);
  }

  long m_coins = -1;
  int m_credits = -1;
  u32 m_attendantStart = 0;  // frames left in which a START 1 is the attendant's
  bool m_attract = false;
  bool m_inGame = false;
  int m_stage = 0;
};

class DesktopCabinet final : public vrbProgramCabinet {
 public:
  DesktopCabinet() { vrbSetProgramCabinet(this); }

  bool prepare(std::string* error) {
    m_prepared = true;
    m_ready = false;
    if (!vrpanel::runConfigFrom(vrpanel::processEnvironment(), &m_config, error) ||
        !vrpanel::applyRunConfig(m_config, error)) {
      return false;
    }
    m_ready = true;
    if (m_config.backend != AM_BACKEND_EMULATED) return true;
    // Every root has these; the markers and the boot loader's file go there.
    for (const char* dir : {"/tmp", "/var", "/var/tmp"}) mkdir(amBackendPath(dir).c_str(), 0755);
    const std::string nvram = amBackendGetNvramDir();
    for (const VrbNvramImageFile& image : kVrbNvramImageFiles) {
      if (!imageUsable(nvram, image, error)) return false;
    }
    return true;
  }

  void start() override {
    std::string error;
    if (!m_prepared && !prepare(&error)) {
      // The platform library's own defaults stay; the game still runs.
      std::fprintf(stderr, "vrride: %s\n", error.c_str());
    }
    if (!m_ready || m_config.backend != AM_BACKEND_EMULATED) return;
    const vrpanel::RunConfig& config = m_config;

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
        std::fprintf(stderr, "vrride: panel script %s; it is not played\n", error.c_str());
      }
    } else if (config.desktopPanel && ov::g_hWin != 0) {
      vrpanel::PanelConfig keys = vrpanel::PanelConfig::defaults();
      if (!config.panelConfig.empty() && !vrpanel::loadPanelConfig(config.panelConfig, &keys, &error)) {
        std::fprintf(stderr, "vrride: panel settings %s; the default keys and buttons are used\n", error.c_str());
        keys = vrpanel::PanelConfig::defaults();
      }
      std::unique_ptr<vrpanel::DesktopPanel> panel = vrpanel::DesktopPanel::open(nullptr, ov::g_hWin, keys, &error);
      if (panel == nullptr) {
        std::fprintf(stderr, "vrride: no desktop panel: %s\n", error.c_str());
      } else {
        // The window's presses, however short, reach the panel.
        ov::sWinProc_SetEventObserver(
            [](const XEvent* event, void* desktop) { static_cast<vrpanel::DesktopPanel*>(desktop)->takeEvent(*event); },
            panel.get());
        m_panel = std::move(panel);
      }
    }
  }

  void frame() override {
    if (m_cabinet == nullptr) return;
    vrpanel::panelFrame(m_panel.get(), m_attendant.get(), *m_cabinet, m_frame++);
    // The operator key that ends a seat-turn wait lives in the general input
    // layer's keyboard record, which the program's own keyboard back-end
    // leaves alone: written while the key is held and in the frame it lets
    // go, so that the record's press and release words follow it.
    const u32 word = m_cabinet->inputWord();
    if (word != 0 || m_inputWord != 0) _sInterface::createButton(_sInterface::getDevInfo(0), word);
    m_inputWord = word;
    if (m_attendant != nullptr && m_attendant->pressedStart()) m_stateLines.attendantPressedStart();
    m_stateLines.frame();
  }

  void stop() override {
    ov::sWinProc_SetEventObserver(nullptr, nullptr);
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
  bool m_prepared = false;
  bool m_ready = false;
  vrpanel::RunConfig m_config;
  amEmuJvsBus m_bus;
  vrbRideBoardSim m_ride;
  bool m_rideUp = false;
  std::unique_ptr<vrpanel::Cabinet> m_cabinet;
  std::unique_ptr<vrpanel::Panel> m_panel;
  std::unique_ptr<vrpanel::Attendant> m_attendant;
  GameStateLines m_stateLines;
  u32 m_frame = 0;
  u32 m_inputWord = 0;
};

DesktopCabinet g_desktopCabinet;

}  // namespace

bool vrrideCabinetReady(std::string* error) {
  if (g_desktopCabinet.prepare(error)) return true;
  // The cabinet's own back-end keeps the platform library's settings and
  // shows its errors on the screen.
  const char* backend = std::getenv("VR_BACKEND");
  if (backend != nullptr && std::strcmp(backend, "real") == 0) {
    std::fprintf(stderr, "vrride: %s\n", error->c_str());
    return true;
  }
  return false;
}
