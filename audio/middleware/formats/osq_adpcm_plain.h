// Plain twins of the ADPCM block decoders in osq_adpcm.h: one sample at a
// time, straight from the format's formula, with no tables and no
// interleaving. Tests and the fuzz target hold the optimised decoders
// against these, bit for bit.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_adpcm.h"

namespace osq_plain {

inline s32 code(const u8* blk, s32 n) {
  u8 byte = blk[2 + n / 2];
  s32 nibble = n % 2 == 0 ? byte >> 4 : byte & 0x0F;
  return nibble < 8 ? nibble : nibble - 16;
}

inline s32 clamp16(s32 v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// One channel block; `dc` is the offset added into the samples and their
// histories. Writes the samples as decoded into `out`.
inline void decodeBlock(const u8* blk, s32 k1, s32 k2, u16& key, u16 km, u16 ka, s32 dc, s16& h1, s16& h2,
                        s32* out) {
  s32 word = blk[0] * 256 + blk[1];
  s32 scale = ((word ^ key) & 0x1FFF) + 1;
  key = (u16)((u32)key * km + ka);  // u16 operands promote to int, whose product may overflow
  for (s32 n = 0; n < 32; n++) {
    s64 sum = (s64)k1 * h1 + (s64)k2 * h2;
    s32 p = (s32)(u32)(u64)sum;  // the sum as a 32-bit register holds it
    p >>= 12;
    s32 sample = clamp16(p + code(blk, n) * scale + dc);
    out[n] = sample;
    h2 = h1;
    h1 = (s16)sample;
  }
}

inline bool topBitSet(const u8* blk) { return blk[0] >= 0x80; }

inline s32 decodeMono(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out) {
  OSQ_ADPCM_STATE s = *st;
  for (s32 b = 0; b < nblk; b++) {
    const u8* blk = in + 18 * b;
    if (topBitSet(blk)) return b;
    s32 v[32];
    decodeBlock(blk, s.k1, s.k2, s.key, s.km, s.ka, 32, s.hist1[0], s.hist2[0], v);
    for (s32 n = 0; n < 32; n++) out[32 * b + n] = (s16)v[n];
  }
  *st = s;
  return nblk;
}

// mix: the mono mix-down (no DC offset in the histories, both planes get
// (left + right) x 7 / 10 + 32).
inline s32 decodeStereo(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1, bool mix) {
  OSQ_ADPCM_STATE s = *st;
  s32 dc = mix ? 0 : 32;
  for (s32 pair = 0; pair < nblk / 2; pair++) {
    const u8* left = in + 36 * pair;
    const u8* right = left + 18;
    if (topBitSet(left) || topBitSet(right)) return 2 * pair;
    s32 l[32], r[32];
    decodeBlock(left, s.k1, s.k2, s.key, s.km, s.ka, dc, s.hist1[0], s.hist2[0], l);
    decodeBlock(right, s.k1, s.k2, s.key, s.km, s.ka, dc, s.hist1[1], s.hist2[1], r);
    for (s32 n = 0; n < 32; n++) {
      if (mix) {
        s32 m = clamp16((l[n] + r[n]) * 7 / 10 + 32);
        out0[32 * pair + n] = (s16)m;
        out1[32 * pair + n] = (s16)m;
      } else {
        out0[32 * pair + n] = (s16)l[n];
        out1[32 * pair + n] = (s16)r[n];
      }
    }
  }
  *st = s;
  return nblk / 2 * 2;
}

}  // namespace osq_plain
