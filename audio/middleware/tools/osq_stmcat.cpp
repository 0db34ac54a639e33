// osq_stmcat FILE: streams FILE through the kit's file streamer into a ring
// joint and from there to standard output, byte for byte.
//
// Exit status 0 when the whole file went out; 1 with a message on standard
// error when it could not be opened or read.
#include <cstdio>
#include <vector>

#include "audio/middleware/orv_err.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kRingSize = 64 * 1024;

void ReportError(void*, const char* text) { std::fprintf(stderr, "[osq_stmcat] err: %s\n", text); }

// Moves the data line of the ring to stdout, at most `left` bytes; the rest
// of the last sector is padding. False when stdout fails.
bool Drain(SJ sj, s64& left) {
  for (;;) {
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_DATA, kRingSize, &ck);
    if (ck.len <= 0) return true;
    s64 n = ck.len < left ? ck.len : left;
    bool ok = n == 0 || std::fwrite(ck.data, 1, (size_t)n, stdout) == (size_t)n;
    left -= n;
    SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
    if (!ok) return false;
  }
}

int Stream(const char* name) {
  std::vector<u8> ring(kRingSize);
  SJ sj = SJRBF_Create(ring.data(), kRingSize, 0);
  OSQSTM stm = sj ? OSQSTM_Create(sj, 0) : nullptr;
  if (stm == nullptr) {
    std::fprintf(stderr, "[osq_stmcat] err: no stream handle\n");
    return 1;
  }
  OSQSTM_BindFile(stm, name, 0, 0, OSQSTM_WHOLE_FILE);
  int result = 1;
  if (OSQSTM_IsOpened(stm)) {
    s64 left = OSQSTM_GetFileLen64(stm);
    OSQSTM_Start(stm);
    bool ok = true;
    s32 st = OSQSTM_STAT_EXEC;
    while (ok && st == OSQSTM_STAT_EXEC) {
      OSQM_ExecMain();
      st = OSQSTM_GetStat(stm);
      ok = Drain(sj, left);
    }
    if (ok && st == OSQSTM_STAT_END && left == 0) result = 0;
    else if (ok) std::fprintf(stderr, "[osq_stmcat] err: reading %s failed\n", name);
    else std::fprintf(stderr, "[osq_stmcat] err: writing the output failed\n");
  }
  OSQSTM_Destroy(stm);
  SJ_Destroy(sj);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: osq_stmcat FILE\n");
    return 2;
  }
  ORVERR_SetCbErr(ReportError, nullptr);
  if (!OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD)) return 1;
  int result = Stream(argv[1]);
  OSQLINUX_ShutdownFileAccess();
  return std::fflush(stdout) == 0 ? result : 1;
}
