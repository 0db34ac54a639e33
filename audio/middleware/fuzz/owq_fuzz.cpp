// The OWQ decoder over arbitrary streams, driven the way a talk handle
// drives it: through the stream-joint decoder and its base decoder, bytes
// arriving in the input ring in pieces of arbitrary size, the consumer taking
// samples at its own pace. The bit reader must never read past what it holds.
//
// Input: byte 0 seeds the piece sizes and the granules per step; the rest is
// the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/middleware/fuzz/fuzz_feed.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/owq.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kInRing = 8192;
constexpr s32 kInExtra = 36;
constexpr s32 kOutRing = 16384;
constexpr s32 kOutExtra = 192;
constexpr s32 kMaxSteps = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 config = data[0];
  SJRBF_Init();
  OSQSJD_Init();
  OWQSJD_Init();
  OSQSJD_SetDecErrMode(1);
  std::vector<u8> in_mem(kInRing + kInExtra), out_mem(kOutRing + kOutExtra), work(OWQ_WORK_SIZE);
  SJ in = SJRBF_Create(in_mem.data(), kInRing, kInExtra);
  SJ out = SJRBF_Create(out_mem.data(), kOutRing, kOutExtra);
  OSQSJD d = OSQSJD_Create(in, 1, &out);
  OWQSJD owq = OWQSJD_Create(in, 1, &out, work.data(), (s32)work.size());
  OSQB_SetOwqHn(OSQSJD_GetOsqb(d), owq);
  OWQLINK_Install();
  fuzzfeed::Rng rng{config * 2654435761u + 3};
  OSQSJD_Start(d);
  OSQSJD_SetMaxDecSmpl(d, 96 * (1 + (s32)(config % 12)));
  size_t at = 0;
  for (s32 step = 0; step < kMaxSteps && OSQSJD_GetStat(d) < OSQSJD_STAT_END; step++) {
    fuzzfeed::Feed(in, data + 1, size - 1, at, 1 + (s32)(rng.next() % 3000));
    OSQSJD_ExecHndl(d);
    fuzzfeed::Consume(out, (s32)(rng.next() % kOutRing));
    if (SJ_GetNumData(out, SJ_LIN_DATA) + SJ_GetNumData(out, SJ_LIN_FREE) != kOutRing) __builtin_trap();
  }
  OSQSJD_Destroy(d);
  OWQSJD_Destroy(owq);
  SJRBF_Destroy(out);
  SJRBF_Destroy(in);
  OSQB_SetOwqIf(nullptr);
  OWQSJD_Finish();
  OSQSJD_Finish();
  SJRBF_Finish();
  return 0;
}
