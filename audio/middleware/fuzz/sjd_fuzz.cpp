// The stream-joint decoder over arbitrary streams: bytes arrive in the input
// ring in pieces, the consumer takes samples from the output rings at its own
// pace, and silence is inserted or samples dropped on the way.
//
// Input: byte 0 picks the channels, the link switch, the step limit and the
// seed of the piece sizes and the consumer; the rest is the stream.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/middleware/fuzz/fuzz_feed.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/sj.h"

namespace {

using fuzzfeed::Consume;
using fuzzfeed::Feed;
using fuzzfeed::Rng;

constexpr s32 kInRing = 8192;
constexpr s32 kInExtra = 2048;
constexpr s32 kOutRing = 16384;
constexpr s32 kOutExtra = 192;
constexpr s32 kMaxSteps = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 config = data[0];
  const u8* stream = data + 1;
  const size_t len = size - 1;
  SJRBF_Init();
  OSQSJD_Init();
  OSQSJD_SetDecErrMode(1);
  std::vector<u8> in_mem(kInRing + kInExtra), out_mem(2 * (kOutRing + kOutExtra));
  SJ in = SJRBF_Create(in_mem.data(), kInRing, kInExtra);
  SJ out[2] = {SJRBF_Create(out_mem.data(), kOutRing, kOutExtra),
               SJRBF_Create(out_mem.data() + kOutRing + kOutExtra, kOutRing, kOutExtra)};
  const s32 nch = (config & 1) + 1;
  OSQSJD d = OSQSJD_Create(in, nch, out);
  Rng rng{config * 2654435761u + 1};
  OSQSJD_SetLnkSw(d, (config >> 1) & 1);
  if (config & 4) OSQSJD_SetMaxDecSmpl(d, 1 + (s32)(rng.next() % 3000));
  OSQSJD_Start(d);
  size_t at = 0;
  for (s32 step = 0; step < kMaxSteps && OSQSJD_GetStat(d) < OSQSJD_STAT_END; step++) {
    Feed(in, stream, len, at, 1 + (s32)(rng.next() % 6000));
    if ((config & 8) && rng.next() % 16 == 0) OSQSJD_AdjustSmpl(d, (s32)(rng.next() % 200) - 100);
    OSQSJD_ExecHndl(d);
    const s32 take = (s32)(rng.next() % kOutRing);
    for (s32 c = 0; c < nch; c++) Consume(out[c], take);
    // Every ring holds the same samples: the channels never drift apart.
    if (nch == 2 && SJ_GetNumData(out[0], SJ_LIN_DATA) != SJ_GetNumData(out[1], SJ_LIN_DATA)) __builtin_trap();
    if (SJ_GetNumData(out[0], SJ_LIN_DATA) + SJ_GetNumData(out[0], SJ_LIN_FREE) != kOutRing) __builtin_trap();
  }
  OSQSJD_Destroy(d);
  SJRBF_Destroy(out[0]);
  SJRBF_Destroy(out[1]);
  SJRBF_Destroy(in);
  OSQSJD_Finish();
  SJRBF_Finish();
  return 0;
}
