// Drives a base decoder over a whole stream the way the stream-joint decoder
// does: the header first, then runs into a ring of F samples per channel
// whose consumer takes everything at once. For tests and benchmarks.
#pragma once

#include <vector>

#include "audio/middleware/formats/osqb.h"

namespace osq_test {

constexpr s32 kRingSmpl = 8192;
constexpr s32 kRingStride = 8288;

struct Ring {
  std::vector<s16> buf = std::vector<s16>(2 * kRingStride + OSQB_EXTRA_SMPL);
  s32 pos = 0;       // where the next run writes
  s32 decoded = 0;   // samples so far
  s32 stop_at = -1;  // -1: the stream's total
  OSQB h = nullptr;

  static void getWr(void* obj, s32* pos, s32* nfree, s32* remain) {
    Ring* r = static_cast<Ring*>(obj);
    *pos = r->pos;
    *nfree = kRingSmpl;
    *remain = (r->stop_at >= 0 ? r->stop_at : OSQB_GetTotalNumSmpl(r->h)) - r->decoded;
  }
  static void addWr(void*, s32, s32) {}
};

struct Decoded {
  s32 hdrlen = 0;
  std::vector<s16> ch[2];
};

// Decodes `file` with input runs of at most `run` bytes. The handle must be
// fresh from OSQB_Create over ring.buf. Stops at the end block, at the
// total, or when a run makes no progress. Without `keep` the samples stay in
// the ring, as a player would read them from there.
inline Decoded decodeAll(OSQB h, Ring& ring, const std::vector<u8>& file, s32 run = 1 << 20, bool keep = true) {
  Decoded d;
  ring.h = h;
  OSQB_EntryGetWrFunc(h, Ring::getWr, &ring);
  OSQB_EntryAddWrFunc(h, Ring::addWr, &ring);
  d.hdrlen = OSQB_DecodeHeader(h, file.data(), (s32)file.size());
  if (d.hdrlen <= 0 || d.hdrlen > (s32)file.size()) return d;
  const s32 nch = OSQB_GetNumChan(h);
  size_t at = (size_t)d.hdrlen;
  const s32 stop = ring.stop_at >= 0 ? ring.stop_at : OSQB_GetTotalNumSmpl(h);
  while (ring.decoded < stop && at < file.size()) {
    const s32 len = (s32)std::min<size_t>((size_t)run, file.size() - at);
    OSQB_EntryData(h, file.data() + at, len);
    OSQB_Start(h);
    for (s32 i = 0; i < 4 && OSQB_GetStat(h) != OSQB_STAT_END; i++) OSQB_ExecHndl(h);
    const s32 n = OSQB_GetDecNumSmpl(h);
    const s32 used = OSQB_GetDecDtLen(h);
    for (s32 c = 0; c < nch && keep; c++)
      for (s32 i = 0; i < n; i++) d.ch[c].push_back(ring.buf[(size_t)c * kRingStride + (ring.pos + i) % kRingSmpl]);
    ring.pos = (ring.pos + n) % kRingSmpl;
    ring.decoded += n;
    at += (size_t)used;
    OSQB_Reset(h);
    if (n == 0 && used == 0) break;
  }
  return d;
}

// The base decoder alone over a whole stream, on a handle of its own (the
// handle table must be initialised).
inline Decoded decodeStream(const std::vector<u8>& file, s32 nch) {
  Ring ring;
  OSQB h = OSQB_Create(nch, ring.buf.data(), kRingSmpl, kRingStride);
  if (h == nullptr) return Decoded{};
  Decoded d = decodeAll(h, ring, file);
  OSQB_Destroy(h);
  return d;
}

}  // namespace osq_test
