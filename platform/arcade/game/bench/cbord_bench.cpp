// One frame of the ride board link with the board's status packet waiting on
// the line: exec reads it, decodes it, runs the seat queue and the LED and
// timer steps, and writes the command packet. The simulated board's answer
// (its read of the command and its write of the status) is outside the
// timing. A second benchmark runs the same steps on bytes already read, which
// is the link's own work without the line.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <cstring>

#include "game/shell/GameState.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/serial/vrb_ride_sim.h"
#include "testkit/TempDir.h"

namespace {

void BM_CbordExecWithPacketWaiting(benchmark::State& state) {
  vrtest::TempDir dir;
  amBackendSet(AM_BACKEND_EMULATED);
  amBackendSetRootPrefix(dir.path().c_str());
  g_bSpecialCabinet = true;
  vrbRideBoardSim sim;
  if (!sim.open() || !sim.publish(1)) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  {
    VRBCbord c;
    c.m_bSendEnable = true;
    c.m_uRequest = CBORD_REQ_TEST;
    c.m_bSeatEnable = true;
    auto answer = [&] {
      sim.pumpFor(1, 1000);
      pollfd entry{c.m_pSci->descriptor(), POLLIN, 0};
      ::poll(&entry, 1, 1000);
    };
    c.exec();
    answer();
    int missed = 0;
    int frame = 0;
    for (auto _ : state) {
      if ((++frame & 63) == 0) c.setSeatParam(frame & 64 ? 0x35 : 0x15);
      c.exec();
      missed += c.m_iRecvResult != 0;
      state.PauseTiming();
      answer();
      state.ResumeTiming();
    }
    if (missed != 0) state.SkipWithError("a frame found no status packet");
  }
  sim.close();
  amBackendSetRootPrefix(nullptr);
}
BENCHMARK(BM_CbordExecWithPacketWaiting)->Unit(benchmark::kMicrosecond);

void BM_CbordFrameStepsOnBytesRead(benchmark::State& state) {
  vrtest::TempDir dir;
  amBackendSet(AM_BACKEND_EMULATED);
  amBackendSetRootPrefix(dir.path().c_str());
  VRBCbord c;
  c.m_uRequest = CBORD_REQ_GAME_NORMAL;
  c.m_bSeatEnable = true;
  vrbRideStatus s;
  std::memset(&s, 0, sizeof s);
  s.head = kRideHead;
  s.status = 12;
  s.position = 3;
  s.angle = 75;
  vrbRideSeal(&s);
  u8 read[30] = {1, 2, 3, 4, 5};
  std::memcpy(read + 5, &s, sizeof s);
  int frame = 0;
  for (auto _ : state) {
    if ((++frame & 63) == 0) c.setSeatParam(frame & 64 ? 0x71 : 0x72);
    c.m_uPrevAngle = c.m_status.angle;
    c.m_iRecvResult = c.recvBytes(read, sizeof read);
    c.set_recv_data();
    c.check_seat_param();
    c.set_param();
    c.set_send_data();
    benchmark::DoNotOptimize(c.m_command);
  }
  amBackendSetRootPrefix(nullptr);
}
BENCHMARK(BM_CbordFrameStepsOnBytesRead);

}  // namespace

BENCHMARK_MAIN();
