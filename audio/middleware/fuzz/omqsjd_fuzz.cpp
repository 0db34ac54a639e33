// The OMQ demultiplexer over arbitrary files: bytes arrive in the input ring
// in pieces of arbitrary size, and each track's consumer takes what it likes.
//
// Input: byte 0 picks the number of track joints (1 to 4), the link and
// pause switches and the seed of the piece sizes; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/middleware/fuzz/fuzz_feed.h"
#include "audio/middleware/omqsjd.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kInRing = 16384;
constexpr s32 kInExtra = 8192;
constexpr s32 kTrackRing = 8192;
constexpr s32 kTrackExtra = 64;
constexpr s32 kMaxTracks = 4;
constexpr s32 kMaxSteps = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 config = data[0];
  const u8* file = data + 1;
  const size_t len = size - 1;
  SJRBF_Init();
  OMQSJD_Init();
  std::vector<u8> in_mem(kInRing + kInExtra), out_mem((size_t)kMaxTracks * (kTrackRing + kTrackExtra));
  SJ in = SJRBF_Create(in_mem.data(), kInRing, kInExtra);
  const s32 ntrack = 1 + (config & 3);
  SJ out[kMaxTracks] = {};
  for (s32 t = 0; t < ntrack; t++)
    out[t] = SJRBF_Create(out_mem.data() + (size_t)t * (kTrackRing + kTrackExtra), kTrackRing, kTrackExtra);
  OMQSJD h = OMQSJD_Create(ntrack, in, out);
  fuzzfeed::Rng rng{config * 2654435761u + 7};
  OMQSJD_SetLnkSw(h, (config >> 2) & 1);
  OMQSJD_Start(h);
  size_t at = 0;
  for (s32 step = 0; step < kMaxSteps && OMQSJD_GetStat(h) < OMQSJD_STAT_END; step++) {
    fuzzfeed::Feed(in, file, len, at, 1 + (s32)(rng.next() % 9000));
    if (config & 8) OMQSJD_SetPauseSw(h, rng.next() % 4 == 0);
    OMQSJD_ExecHndl(h);
    for (s32 t = 0; t < ntrack; t++) {
      fuzzfeed::Consume(out[t], (s32)(rng.next() % kTrackRing));
      if (SJ_GetNumData(out[t], SJ_LIN_DATA) + SJ_GetNumData(out[t], SJ_LIN_FREE) != kTrackRing) __builtin_trap();
    }
    if (OMQSJD_GetNumByteOut(h) > OMQSJD_GetNumByteIn(h) + (s64)len) __builtin_trap();
  }
  OMQSJD_Destroy(h);
  for (s32 t = 0; t < ntrack; t++) SJRBF_Destroy(out[t]);
  SJRBF_Destroy(in);
  OMQSJD_Finish();
  SJRBF_Finish();
  return 0;
}
