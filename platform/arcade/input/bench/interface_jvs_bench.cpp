// One frame of the node manager and the player ports for one simulated node
// that answers at once: the acknowledgement read and port update at frame
// start, the requests at frame end. The library clock is a manual one, so
// the start-up waits cost nothing and any poll pause would show as time
// passing on it: a frame whose reply was already there must not wait.
#include <benchmark/benchmark.h>

#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "testkit/TempDir.h"

namespace {

void BM_JvsNodeFrame(benchmark::State& state) {
  vrtest::TempDir dir;
  amManualClock clock;
  amBackendSet(AM_BACKEND_EMULATED);
  amBackendSetRootPrefix(dir.path().c_str());
  amClockSet(&clock);
  bcEmuBoard::instance().reset();
  amEmuJvsBus bus;
  bus.addNode();
  bcEmuBoard::instance().setJvsBus(&bus);
  amLibInit(nullptr);
  _sInterfaceJvs::initialize();
  if (_sInterfaceJvsManager::_nDetectNodes != 1) state.SkipWithError("no node");

  const s64 before = clock.microseconds();
  for (auto _ : state) {
    _sInterfaceJvs::executeAck();
    benchmark::DoNotOptimize(_sInterfaceJvs::getAnalog(1, 2));
    _sInterfaceJvs::executeReq();
  }
  if (clock.microseconds() != before) state.SkipWithError("the frame waited for its reply");

  _sInterfaceJvs::terminate();
  amLibExit();
  bcEmuBoard::instance().setJvsBus(nullptr);
  bcEmuBoard::instance().reset();
  amClockSet(nullptr);
  amBackendSetRootPrefix(nullptr);
}
BENCHMARK(BM_JvsNodeFrame);

}  // namespace

BENCHMARK_MAIN();
