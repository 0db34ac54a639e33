// osqplay [--wav OUT.wav] [--mono] FILE: plays FILE (OSQ, WAV, AIFF, AU or
// SPSD) through one talk handle into the platform mixer, on its manual
// clock: into the WAV sink when a path is given, else the null sink. One
// handle server pass per 1/30 s of the mix, as the game's server frequency
// assumes.
//
// Exit status 0 when the stream played to its end; 1 with the kit's
// messages on standard error when it could not be read or decoded; 2 for a
// usage error.
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

#include "audio/middleware/orv_err.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/platform/vexa_output.h"

namespace {

constexpr s32 kWork = 143844;  // the front end's OSQ channels
constexpr u32 kFramesPerPass = 48000 / OSQT_DEF_SVR_FREQ;
constexpr s32 kMostPasses = OSQT_DEF_SVR_FREQ * 60 * 60 * 4;

void ReportError(void*, const char* text) { std::fprintf(stderr, "[osqplay] err: %s\n", text); }

int Usage() {
  std::fprintf(stderr, "usage: osqplay [--wav OUT.wav] [--mono] FILE\n");
  return 2;
}

// Reads that are in flight complete before the next pass, so what the
// handle plays never depends on the disk worker's timing.
void SettleReads() {
  while (OSQSTM_GetNumBusy() > 0) {
    sched_yield();
    OSQT_ExecFsSvr();
  }
}

int Play(const char* name, s32 maxnch) {
  std::vector<u8> work(kWork);
  OSQT h = OSQT_Create(maxnch, work.data(), kWork);
  if (h == nullptr) return 1;
  OSQT_StartFname(h, name);
  s32 passes = 0;
  while (OSQT_GetStat(h) != OSQT_STAT_STOP && !OSQT_IsCompleted(h) && passes++ < kMostPasses) {
    OSQM_ExecMain();
    SettleReads();
    vexa::RenderFrames(kFramesPerPass);
  }
  const s32 stat = OSQT_GetStat(h);
  if (stat == OSQT_STAT_PLAYEND)
    std::printf("%s: %d samples of %d channels at %d Hz\n", name, OSQT_GetNumSmpl(h), OSQT_GetNumChan(h),
                OSQT_GetSfreq(h));
  OSQT_Destroy(h);
  return stat == OSQT_STAT_PLAYEND ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  vexa::OutputSettings settings;
  settings.sink = vexa::SinkKind::Null;
  settings.clock = vexa::ClockKind::Manual;
  s32 maxnch = 2;
  const char* name = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc) {
      settings.sink = vexa::SinkKind::Wav;
      settings.path = argv[++i];
    } else if (std::strcmp(argv[i], "--mono") == 0) {
      maxnch = 1;
    } else if (argv[i][0] == '-' || name != nullptr) {
      return Usage();
    } else {
      name = argv[i];
    }
  }
  if (name == nullptr) return Usage();
  vexa::Configure(settings);
  if (VEXAAPI_Init() != 0) {
    std::fprintf(stderr, "[osqplay] err: the sound output did not start\n");
    return 1;
  }
  ORVERR_SetCbErr(ReportError, nullptr);
  int status = 1;
  if (OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD) == 1) {
    status = Play(name, maxnch);
    OSQLINUX_ShutdownFileAccess();
  }
  VEXAAPI_Exit();
  return status;
}
