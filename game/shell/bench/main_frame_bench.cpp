// The shell's frame: acpMain::execute and the system object's step, with the
// stand-ins of the loops and the play, on the emulated cabinet (base board,
// simulated EEPROM, one simulated JVS node, no ride board answering) and the
// sound on the null sink without its mixer. No window: the render layers,
// the shader frame and the text queue run their logic without GL. This is
// the baseline the later game work is measured against: the time per
// iteration is the time per frame, over 10,000 frames.
#include <benchmark/benchmark.h>

#include "audio/platform/vexa_output.h"
#include "engine/runtime/System.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/bc_lib.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "testkit/TempDir.h"

namespace {

void BM_ShellFrame(benchmark::State& state) {
  vrtest::TempDir root("vrride_bench");
  amManualClock clock;
  amBackendSet(AM_BACKEND_EMULATED);
  amBackendSetRootPrefix(root.path().c_str());
  amBackendSetNvramDir(nullptr);
  amClockSet(&clock);
  bcEmuBoard::instance().reset();
  amEmuHardware::instance().reset();
  amEmuEeprom::instance().reset();
  amEmuJvsBus bus;
  bus.addNode();
  bcEmuBoard::instance().setJvsBus(&bus);
  vexa::OutputSettings sound;
  sound.sink = vexa::SinkKind::Null;
  sound.clock = vexa::ClockKind::Manual;
  vexa::Configure(sound);
  ov::_sSystem::ulWindowSizeX = 2048;

  acpMain::checkTallforgeCabinet();
  g_bSpecialCabinet = false;
  acpSystem::initialize();
  g_pAcpMain = new acpMain();
  g_pAcpMain->initialize();

  for (auto _ : state) {
    g_pAcpMain->execute();
    acpSystem::execute();
    ++ov::_sSystem::ulCount;
  }

  delete g_pAcpMain;
  g_pAcpMain = nullptr;
  acpSystem::terminate();
  amCreditExit();
  amLibExit();
  bcLibExit();
  bcEmuBoard::instance().setJvsBus(nullptr);
  bcEmuBoard::instance().reset();
  amClockSet(nullptr);
  amBackendSetRootPrefix(nullptr);
  vexa::ResetConfiguration();
}
BENCHMARK(BM_ShellFrame)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
