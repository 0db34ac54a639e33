// What the joint-driven fuzz targets share: a small deterministic generator
// for piece sizes, and a producer and a consumer that move bytes through a
// stream joint in pieces.
#pragma once

#include <algorithm>
#include <cstddef>

#include "audio/middleware/sj.h"

namespace fuzzfeed {

struct Rng {
  u32 s;
  u32 next() {
    s = s * 1103515245u + 12345u;
    return s >> 8;
  }
};

// Puts up to `most` bytes of p[at, len) into the joint's data side.
inline void Feed(SJ sj, const u8* p, size_t len, size_t& at, s32 most) {
  SJ_CK ck;
  SJ_GetChunk(sj, SJ_LIN_FREE, (s32)std::min<size_t>(len - at, (size_t)most), &ck);
  if (ck.len <= 0) {
    SJ_UngetChunk(sj, SJ_LIN_FREE, &ck);
    return;
  }
  for (s32 i = 0; i < ck.len; i++) ck.data[i] = p[at + (size_t)i];
  at += (size_t)ck.len;
  SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
}

// Takes up to `most` bytes of the joint's data and frees them.
inline void Consume(SJ sj, s32 most) {
  SJ_CK ck;
  SJ_GetChunk(sj, SJ_LIN_DATA, most, &ck);
  if (ck.len <= 0) {
    SJ_UngetChunk(sj, SJ_LIN_DATA, &ck);
    return;
  }
  SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
}

}  // namespace fuzzfeed
