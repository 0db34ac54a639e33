#include "audio/middleware/formats/osq_adpcm.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "audio/middleware/formats/osq_fmt.h"
#include "audio/middleware/formats/skg.h"

const s8 OsqQtbl[16] = {0, 1, 2, 3, 4, 5, 6, 7, -8, -7, -6, -5, -4, -3, -2, -1};

namespace {

std::atomic<s32> osq_ste_as_mono_sw{0};

constexpr bool isAudio(const u8* blk) { return (blk[0] & 0x80) == 0; }

// The code values of one block: each code times the block's scale, plus the
// DC offset when the decoder keeps it in its histories.
struct BlockTable {
  s32 v[16];
  BlockTable(s32 scale, s32 dc) {
    for (s32 c = 0; c < 16; c++) v[c] = OsqQtbl[c] * scale + dc;
  }
};

// The scale of the block at `blk` under key state `key`; steps the key.
inline s32 takeScale(const u8* blk, u16& key, u16 km, u16 ka) {
  s32 word = blk[0] << 8 | blk[1];
  s32 scale = ((word ^ key) & 0x1FFF) + 1;
  key = SKG_GetNextKey(key, km, ka);
  return scale;
}

// One prediction step. The products fit in 32 bits; their sum is formed
// with 32-bit wrap-around, as the format defines it.
inline s32 predict(s32 k1, s32 k2, s32 h1, s32 h2) {
  return (s32)((u32)(k1 * h1) + (u32)(k2 * h2)) >> 12;
}

inline s32 clamp16(s32 v) { return std::clamp(v, -32768, 32767); }

}  // namespace

void OSQ_GetCoefficient(s32 cutoff, s32 sfreq, s16* k1, s16* k2) {
  s16 r1 = -32768, r2 = -32768;
  if (sfreq > 0) {
    const f32 sqrt2 = (f32)std::sqrt(2.0);
    // The cosine in double precision, its result rounded to single.
    f32 a = sqrt2 - (f32)std::cos(2.0 * M_PI * cutoff / sfreq);
    f32 b = sqrt2 - 1.0f;
    f32 c = (a - std::sqrt((a + b) * (a - b))) / b;
    f32 v1 = c * 2.0f * 4096.0f;
    f32 v2 = -c * c * 4096.0f;
    // NaN fails both comparisons and takes the out-of-range value too.
    if (v1 > -32769.0f && v1 < 32768.0f) r1 = (s16)v1;
    if (v2 > -32769.0f && v2 < 32768.0f) r2 = (s16)v2;
  }
  if (k1) *k1 = r1;
  if (k2) *k2 = r2;
}

s32 OSQ_DecodeMono4(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out) {
  const s32 k1 = st->k1, k2 = st->k2;
  s32 h1 = st->hist1[0], h2 = st->hist2[0];
  u16 key = st->key;
  for (s32 b = 0; b < nblk; b++, in += OSQ_BLOCK_LEN) {
    if (!isAudio(in)) return b;
    const BlockTable t(takeScale(in, key, st->km, st->ka), osqdcd_dc_offset);
    for (s32 i = 0; i < OSQ_BLOCK_CODES; i++) {
      const u8 byte = in[2 + i];
      s32 s = clamp16(predict(k1, k2, h1, h2) + t.v[byte >> 4]);
      *out++ = (s16)s;
      h2 = h1;
      h1 = s;
      s = clamp16(predict(k1, k2, h1, h2) + t.v[byte & 15]);
      *out++ = (s16)s;
      h2 = h1;
      h1 = s;
    }
  }
  st->hist1[0] = (s16)h1;
  st->hist2[0] = (s16)h2;
  st->key = key;
  return nblk;
}

// Stereo: the two channels of a pair are independent chains, decoded side by
// side so that their prediction steps overlap. `Dc` is the DC offset kept in
// the histories; `Mix` writes the mix-down to both planes instead.
template <s32 Dc, bool Mix>
s32 decodeSte4(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1) {
  const s32 k1 = st->k1, k2 = st->k2;
  s32 a1 = st->hist1[0], a2 = st->hist2[0];
  s32 b1 = st->hist1[1], b2 = st->hist2[1];
  u16 key = st->key;
  const s32 pairs = nblk / 2;
  for (s32 p = 0; p < pairs; p++, in += 2 * OSQ_BLOCK_LEN) {
    const u8* blk0 = in;
    const u8* blk1 = in + OSQ_BLOCK_LEN;
    if (!isAudio(blk0) || !isAudio(blk1)) return p * 2;
    const BlockTable t0(takeScale(blk0, key, st->km, st->ka), Dc);
    const BlockTable t1(takeScale(blk1, key, st->km, st->ka), Dc);
    for (s32 i = 0; i < 2 * OSQ_BLOCK_CODES; i++) {
      const u8 byte0 = blk0[2 + i / 2], byte1 = blk1[2 + i / 2];
      const s32 c0 = i & 1 ? byte0 & 15 : byte0 >> 4;
      const s32 c1 = i & 1 ? byte1 & 15 : byte1 >> 4;
      const s32 s0 = clamp16(predict(k1, k2, a1, a2) + t0.v[c0]);
      const s32 s1 = clamp16(predict(k1, k2, b1, b2) + t1.v[c1]);
      if constexpr (Mix) {
        const s16 m = (s16)clamp16((s0 + s1) * 7 / 10 + osqdcd_dc_offset);
        *out0++ = m;
        *out1++ = m;
      } else {
        *out0++ = (s16)s0;
        *out1++ = (s16)s1;
      }
      a2 = a1;
      a1 = s0;
      b2 = b1;
      b1 = s1;
    }
  }
  st->hist1[0] = (s16)a1;
  st->hist2[0] = (s16)a2;
  st->hist1[1] = (s16)b1;
  st->hist2[1] = (s16)b2;
  st->key = key;
  return pairs * 2;
}

s32 OSQ_DecodeSte4AsSte(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1) {
  return decodeSte4<osqdcd_dc_offset, false>(st, in, nblk, out0, out1);
}

s32 OSQ_DecodeSte4AsMono(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1) {
  return decodeSte4<0, true>(st, in, nblk, out0, out1);
}

s32 OSQ_DecodeSte4(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1) {
  return osq_ste_as_mono_sw.load(std::memory_order_relaxed) ? OSQ_DecodeSte4AsMono(st, in, nblk, out0, out1)
                                                             : OSQ_DecodeSte4AsSte(st, in, nblk, out0, out1);
}

void OSQ_SetDecodeSteAsMonoSw(s32 sw) { osq_ste_as_mono_sw.store(sw, std::memory_order_relaxed); }
s32 OSQ_GetDecodeSteAsMonoSw() { return osq_ste_as_mono_sw.load(std::memory_order_relaxed); }

namespace {

inline f32 clampF(f32 v) { return std::clamp(v, -32768.0f, 32767.0f); }

// One channel block in floating point; false when the block is not audio.
bool decodeFloatBlock(const OSQ_FLOAT_STATE& st, const u8* blk, f32& h1, f32& h2, f32* out) {
  if (!isAudio(blk)) return false;
  const f32 scale = (f32)(((blk[0] << 8 | blk[1]) & 0x1FFF) + 1);
  for (s32 i = 0; i < 2 * OSQ_BLOCK_CODES; i++) {
    const u8 byte = blk[2 + i / 2];
    const s32 c = OsqQtbl[i & 1 ? byte & 15 : byte >> 4];
    const f32 s = clampF(st.k1 * h1 + st.k2 * h2 + (f32)c * scale);
    out[i] = s;
    h2 = h1;
    h1 = s;
  }
  return true;
}

template <bool Mix>
s32 decodeSteFloat(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1) {
  OSQ_FLOAT_STATE s = *st;
  const s32 pairs = nblk / 2;
  for (s32 p = 0; p < pairs; p++, in += 2 * OSQ_BLOCK_LEN) {
    if (!isAudio(in) || !isAudio(in + OSQ_BLOCK_LEN)) return p * 2;
    f32* o0 = out0 + p * OSQ_BLOCK_SMPL;
    f32* o1 = out1 + p * OSQ_BLOCK_SMPL;
    decodeFloatBlock(s, in, s.hist1[0], s.hist2[0], o0);
    decodeFloatBlock(s, in + OSQ_BLOCK_LEN, s.hist1[1], s.hist2[1], o1);
    if constexpr (Mix) {
      for (s32 i = 0; i < OSQ_BLOCK_SMPL; i++) o0[i] = o1[i] = clampF((o0[i] + o1[i]) * 0.7f);
    }
  }
  *st = s;
  return pairs * 2;
}

}  // namespace

s32 OSQ_DecodeMonoFloat(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out) {
  OSQ_FLOAT_STATE s = *st;
  for (s32 b = 0; b < nblk; b++)
    if (!decodeFloatBlock(s, in + b * OSQ_BLOCK_LEN, s.hist1[0], s.hist2[0], out + b * OSQ_BLOCK_SMPL)) return b;
  *st = s;
  return nblk;
}

s32 OSQ_DecodeSteFloatAsSte(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1) {
  return decodeSteFloat<false>(st, in, nblk, out0, out1);
}

s32 OSQ_DecodeSteFloatAsMono(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1) {
  return decodeSteFloat<true>(st, in, nblk, out0, out1);
}

s32 OSQ_DecodeSteFloat(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1) {
  return OSQ_GetDecodeSteAsMonoSw() ? OSQ_DecodeSteFloatAsMono(st, in, nblk, out0, out1)
                                    : OSQ_DecodeSteFloatAsSte(st, in, nblk, out0, out1);
}
