// The synthesis filter bank in its textbook form (ISO/IEC 11172-3, the
// decoder's synthesis flow), on the same integers as owqsbf_Synthesize: a
// 1024-value array shifted by 64 per call, 64 x 32 matrixing, the 512-value
// U built from V, windowed and summed. The fast form must equal it bit for
// bit; the tests and benchmarks hold the two against each other.
#pragma once

#include <cstring>

#include "audio/middleware/formats/owq_tab.h"

struct OWQSBF_PLAIN {
  s16 v[OWQ_RING];
};

inline void owqsbf_SynthesizePlain(OWQSBF_PLAIN* p, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]) {
  std::memmove(p->v + 64, p->v, sizeof(s16) * (OWQ_RING - 64));
  for (s32 i = 0; i < 64; i++) {
    s64 sum = 0;
    for (s32 k = 0; k < OWQ_NSUBBAND; k++) sum += (s32)owq_Matrix412(i, k) * sb[k];
    p->v[i] = (s16)(sum >> 12);
  }
  s16 u[512];
  for (s32 i = 0; i < 8; i++)
    for (s32 j = 0; j < 32; j++) {
      u[i * 64 + j] = p->v[i * 128 + j];
      u[i * 64 + 32 + j] = p->v[i * 128 + 96 + j];
    }
  for (s32 j = 0; j < OWQ_NSUBBAND; j++) {
    s64 sum = 0;
    for (s32 i = 0; i < 16; i++) sum += (s32)owq_Window412(j + 32 * i) * u[j + 32 * i];
    out[j] = owqsbf_Output(sum);
  }
}
