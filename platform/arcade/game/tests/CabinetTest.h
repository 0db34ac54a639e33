// Fixture of the game's cabinet objects: the arcade manager's fixture
// (emulated base board, simulated EEPROM, images in a temporary root prefix,
// a manual clock) with simulated JVS nodes, and the start-up and shutdown of
// the cabinet stack as the game runs them: the system object (arcade
// manager, JVS ports), then the persistent data.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/runtime/System.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/manager/tests/ArcadeManagerTest.h"

// The engine's command-line setter (engine/runtime/X11Window.h, which brings
// the X11 headers and their macros along).
namespace ov {
void sWinProc_SetCommandLine(int argc, char** argv);
}

namespace cabinettest {

class CabinetTest : public amtest::ArcadeManagerTest {
 protected:
  void SetUp() override {
    ArcadeManagerTest::SetUp();
    board().setJvsBus(&m_bus);
    ov::_sSystem::ulWindowSizeX = 2048;
    setCommandLine({});
    g_bTestMode = false;
    g_bJVSConnect = true;
    acpSystem::slError_ = 0;
    setDate(2024, 5, 15);
  }
  void TearDown() override {
    if (g_pBackup != nullptr) shutdown();
    board().setJvsBus(nullptr);
    g_bTestMode = false;
    acpSystem::slError_ = 0;
    ArcadeManagerTest::TearDown();
  }

  // Public for the table rows of the tests.
 public:
  void addNodes(int count, const amEmuJvsNodeConfig& config = amEmuJvsNodeConfig::standard()) {
    for (int i = 0; i < count; ++i) m_bus.addNode(config);
  }
  // The program's arguments after its name.
  static void setCommandLine(std::vector<std::string> args) {
    static std::vector<std::string> kept;
    kept = std::move(args);
    kept.insert(kept.begin(), "vrride");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& a : kept) argv.push_back(a.data());
    ov::sWinProc_SetCommandLine(static_cast<int>(argv.size()), argv.data());
  }
  // Moves the manual clock to noon of a local date.
  void setDate(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const s64 target = static_cast<s64>(std::mktime(&t)) * 1000000;
    m_clock.advance(target - m_clock.microseconds());
  }
  void advanceSeconds(s64 seconds) { m_clock.advance(seconds * 1000000); }

  // Start-up and shutdown in the game's order.
  void boot() {
    acpSystem::initialize();
    g_pBackup = new acpBackup();
    g_pBackup->init();
  }
  void shutdown() {
    delete g_pBackup;
    g_pBackup = nullptr;
    acpSystem::terminate();
    amCreditExit();
  }
  void restart() {
    shutdown();
    boot();
  }

  amEmuJvsBus m_bus;
};

}  // namespace cabinettest
