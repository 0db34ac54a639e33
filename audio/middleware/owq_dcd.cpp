// The OWQ bit reader and frame decoder.
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "audio/middleware/formats/skg.h"
#include "audio/middleware/owq_local.h"

namespace {

constexpr s32 kSyncBits = 12;
constexpr u32 kSync = 0xFFF;
constexpr s32 kFrameHdrBits = 20;
constexpr s32 kLayer2 = 2;  // the layer field "10"
constexpr s32 kSingleChannel = 3;

// Takes the next byte of the joint into the accumulator; false when none is
// at hand. A chunk read to its end goes back to the free side.
bool NextByte(OWQBSR b) {
  if (b->pos >= b->ck.len) {
    if (b->ck.len > 0) SJ_PutChunk(b->sj, SJ_LIN_FREE, &b->ck);
    b->ck = SJ_CK{nullptr, 0};
    b->pos = 0;
    SJ_GetChunk(b->sj, SJ_LIN_DATA, b->req, &b->ck);
    if (b->ck.len <= 0) {
      b->ck = SJ_CK{nullptr, 0};
      return false;
    }
  }
  b->acc = b->acc << 8 | b->ck.data[b->pos++];
  b->nbits += 8;
  return true;
}

// Bits the reader holds: its accumulator and what is left of its chunk.
s64 BitsHeld(OWQBSR b) { return b->nbits + 8 * (s64)(b->ck.len - b->pos); }

// Bits the reader could still give: those it holds and the joint's data.
s64 BitsLeft(OWQBSR b) { return BitsHeld(b) + 8 * (s64)SJ_GetNumData(b->sj, SJ_LIN_DATA); }

// Whether n more bits can be read: most reads are answered by the bits held,
// without asking the joint (whose every call takes its lock).
bool HasBits(OWQBSR b, s64 n) { return BitsHeld(b) >= n || BitsLeft(b) >= n; }

// The three codes of a grouped code, the first in its lowest digit; steps
// given as a constant (std::integral_constant) leave no division to the
// processor's divider.
template <typename Steps>
void Ungroup(u32 c, Steps steps, s32 codes[3]) {
  for (s32 i = 0; i < 3; i++) {
    codes[i] = (s32)(c % steps);
    c /= steps;
  }
}

// owq_Offset and owq_Multiplier of a class's steps, worked out once for
// every class the allocation tables hold (a class is told by its bits and
// grouping).
struct ClassConstants {
  s64 offset = 0, multiplier = 0;
};
const ClassConstants& ConstantsOf(const OWQ_QCLASS& q) {
  static const std::array<ClassConstants, 64> table = [] {
    std::array<ClassConstants, 64> t{};
    for (s32 sb = 0; sb < OWQ_NSUBBAND; sb++) {
      const OWQ_ALLOC& alloc = owq_AllocOf(sb);
      for (s32 a = 0; a < (1 << alloc.nbal); a++) {
        const OWQ_QCLASS& c = alloc.cls[a];
        t[(c.bits & 31) + (c.grouped ? 32 : 0)] = {owq_Offset(c.steps), owq_Multiplier(c.steps)};
      }
    }
    return t;
  }();
  return table[(q.bits & 31) + (q.grouped ? 32 : 0)];
}

// A sample of a class whose offset and multiplier (owq_Offset and
// owq_Multiplier of its steps) are given.
s32 Sample(s64 offset, s64 multiplier, s32 code, s32 factor) {
  const s64 frac = (offset + multiplier * code) >> 2;
  return (s32)std::clamp<s64>((s64)factor * frac >> 16, -32768, 32767);
}

}  // namespace

void owqbsr_Init(OWQBSR b) {
  *b = OWQBSR_OBJ{};
  b->used = 1;
}

void owqbsr_Release(OWQBSR b) {
  if (b->ck.len > 0) {
    SJ_CK used, rest;
    SJ_SplitChunk(&b->ck, b->pos, &used, &rest);
    if (rest.len > 0) SJ_UngetChunk(b->sj, SJ_LIN_DATA, &rest);
    if (used.len > 0) SJ_PutChunk(b->sj, SJ_LIN_FREE, &used);
  }
  b->ck = SJ_CK{nullptr, 0};
  b->pos = 0;
}

void owqbsr_Restruct(OWQBSR b, SJ sj) {
  owqbsr_Release(b);
  b->sj = sj;
  b->acc = 0;
  b->nbits = 0;
  b->total_bits = 0;
  b->req = std::max(1, (SJ_GetNumData(sj, SJ_LIN_FREE) + SJ_GetNumData(sj, SJ_LIN_DATA)) / 4);
}

namespace {

// A read whose bits the accumulator and the chunk together do not hold: the
// joint is asked for the rest, and missing bits read as zero (the reader
// never reads past its data).
[[gnu::noinline]] u32 ReadBitsSlow(OWQBSR b, s32 n) {
  b->total_bits += n;
  if (!HasBits(b, n)) {
    while (NextByte(b)) {
    }
    b->acc = 0;
    b->nbits = 0;
    return 0;
  }
  while (b->nbits < n) NextByte(b);
  b->nbits -= n;
  const u32 v = (u32)(b->acc >> b->nbits) & (u32)((1ull << n) - 1);
  b->acc &= (1ull << b->nbits) - 1;
  return v;
}

// 1 to 32 bits: from the accumulator, topped up straight from the chunk when
// it holds the bytes still needed (as NextByte would take them one by one).
inline u32 ReadBits(OWQBSR b, s32 n) {
  if (b->nbits < n) {
    const s32 need = (n - b->nbits + 7) / 8;
    if (b->ck.len - b->pos < need) return ReadBitsSlow(b, n);
    for (s32 i = 0; i < need; i++) b->acc = b->acc << 8 | b->ck.data[b->pos++];
    b->nbits += 8 * need;
  }
  b->total_bits += n;
  b->nbits -= n;
  const u32 v = (u32)(b->acc >> b->nbits) & (u32)((1ull << n) - 1);
  b->acc &= (1ull << b->nbits) - 1;
  return v;
}

}  // namespace

u32 OWQBSR_GetBitStm(OWQBSR b, s32 n) {
  if (n <= 0 || n > 32) return 0;
  return ReadBits(b, n);
}

s32 OWQBSR_IsDataAvailable(OWQBSR b, s32 n) { return HasBits(b, n); }

s64 OWQBSR_Tell(OWQBSR b) { return b->total_bits; }

s32 OWQBSR_IsEos(OWQBSR b) { return !HasBits(b, 8); }

s32 OWQBSR_SearchSync(OWQBSR b) {
  OWQBSR_GetBitStm(b, b->nbits % 8);
  if (!OWQBSR_IsDataAvailable(b, kSyncBits)) return -1;
  u32 window = OWQBSR_GetBitStm(b, kSyncBits);
  for (;;) {
    if ((window & kSync) == kSync) return 1;
    if (window == (u32)OWQ_END_CODE) return 2;
    // Zero bytes (a frame's padding) are passed a byte at a time, as two
    // steps of four bits would pass them: a window ending in a zero nibble
    // is neither a sync word nor the end code.
    while (b->nbits == 0 && b->pos < b->ck.len && b->ck.data[b->pos] == 0) {
      b->pos++;
      b->total_bits += 8;
      window <<= 8;
    }
    if (!OWQBSR_IsDataAvailable(b, 4)) return -1;
    window = window << 4 | OWQBSR_GetBitStm(b, 4);
  }
}

void owqdcd_Reset(OWQDCD d) {
  OWQBSR bsr = d->bsr;
  const s32 keymode = d->keymode;
  u16 appkey[3];
  std::memcpy(appkey, d->appkey, sizeof appkey);
  *d = OWQDCD_OBJ{};
  d->bsr = bsr;
  d->keymode = keymode;
  std::memcpy(d->appkey, appkey, sizeof appkey);
  d->granule = OWQ_GRANULES;
  for (OWQSBF_CH& ch : d->sbf) owqsbf_Reset(&ch);
}

bool owqdcd_DecodeHeader(OWQDCD d) {
  u8 buf[OWQ_HEADER_MAX];
  for (s32 i = 0; i < 4; i++) buf[i] = (u8)OWQBSR_GetBitStm(d->bsr, 8);
  const s32 len = ((buf[2] << 8) | buf[3]) + 4;
  if (buf[0] != OSQ_MAGIC0 || buf[1] != OSQ_MAGIC1_HEADER || len > OWQ_HEADER_MAX) return false;
  for (s32 i = 4; i < len; i++) buf[i] = (u8)OWQBSR_GetBitStm(d->bsr, 8);
  OSQ_HDRINFO rec{};
  if (OSQ_DecodeHeader(buf, len, nullptr, &rec) != 0) return false;
  d->valid = 1;
  d->nch = rec.nch;
  d->sfreq = rec.sfreq;
  d->total = rec.total;
  d->prm[0] = rec.prm[0];
  d->prm[1] = rec.prm[1];
  d->keymode = rec.flags >= 16 ? OWQ_KEY_BUILTIN : rec.flags >= 8 ? OWQ_KEY_APP : OWQ_KEY_NONE;
  return true;
}

s32 OWQDCD_DecodeFrmHdr(OWQDCD d) {
  OWQBSR b = d->bsr;
  const s32 sync = OWQBSR_SearchSync(b);
  if (sync < 0) return OWQDCD_FRAME_NONE;
  if (sync == 2) return OWQDCD_FRAME_END;
  if (!OWQBSR_IsDataAvailable(b, kFrameHdrBits)) return OWQDCD_FRAME_NONE;
  const u32 h = OWQBSR_GetBitStm(b, kFrameHdrBits);
  const s32 id = (h >> 19) & 1;
  d->layer = (h >> 17) & 3;
  d->sfidx = (h >> 10) & 3;
  d->mode = (h >> 6) & 3;
  d->modeext = (h >> 4) & 3;
  if (d->mode != kSingleChannel || d->modeext != 0 || d->layer != kLayer2 || d->sfidx == 3) return OWQDCD_FRAME_NONE;
  static constexpr s32 kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  if (!d->valid) {
    d->nch = 1;
    d->sfreq = kRates[id][d->sfidx];
  }
  d->sblimit = d->bound = OWQ_SBLIMIT;
  std::memset(d->alloc, 0, sizeof d->alloc);
  for (s32 sb = 0; sb < d->sblimit; sb++) d->alloc[sb][0] = (u8)OWQBSR_GetBitStm(b, owq_AllocOf(sb).nbal);
  u16 key[3] = {0, 0, 0};
  if (d->keymode == OWQ_KEY_BUILTIN) SKG_GetDefKey(&key[0], &key[1], &key[2]);
  if (d->keymode == OWQ_KEY_APP) std::memcpy(key, d->appkey, sizeof key);
  u16 state = key[0];
  for (s32 sb = 0; sb < d->sblimit; sb++) {
    d->scfsi[sb][0] = 0;
    if (!d->alloc[sb][0]) continue;
    u32 code = OWQBSR_GetBitStm(b, 2);
    if (sb > 0 && d->keymode != OWQ_KEY_NONE) {
      code ^= (u32)(state >> 14);
      state = SKG_GetNextKey(state, key[1], key[2]);
    }
    d->scfsi[sb][0] = (u8)code;
  }
  for (s32 sb = 0; sb < OWQ_NSUBBAND; sb++) {
    if (sb >= d->sblimit || !d->alloc[sb][0]) {
      d->scf[0][sb][0] = d->scf[1][sb][0] = d->scf[2][sb][0] = OWQ_SCF_NONE;
      continue;
    }
    u8 v[3];
    switch (d->scfsi[sb][0]) {
      case 0:
        for (u8& x : v) x = (u8)OWQBSR_GetBitStm(b, 6);
        break;
      case 1:
        v[0] = v[1] = (u8)OWQBSR_GetBitStm(b, 6);
        v[2] = (u8)OWQBSR_GetBitStm(b, 6);
        break;
      case 2:
        v[0] = v[1] = v[2] = (u8)OWQBSR_GetBitStm(b, 6);
        break;
      default:
        v[0] = (u8)OWQBSR_GetBitStm(b, 6);
        v[1] = v[2] = (u8)OWQBSR_GetBitStm(b, 6);
        break;
    }
    for (s32 p = 0; p < 3; p++) d->scf[p][sb][0] = v[p];
  }
  d->granule = 0;
  return OWQDCD_FRAME_READY;
}

s32 OWQDCD_IsEof(OWQDCD d) { return d->granule >= OWQ_GRANULES; }

s32 OWQDCD_DecodeData(OWQDCD d, s16* out0, s16*) {
  if (OWQDCD_IsEof(d)) return 0;
  const s32 part = d->granule / 4;
  s16(*sbs)[OWQ_NSUBBAND] = d->sbs[0];
  // Subbands without an allocation (most of a speech frame's upper ones)
  // stay 0.
  std::memset(sbs, 0, sizeof(s16) * 3 * OWQ_NSUBBAND);
  for (s32 sb = 0; sb < OWQ_NSUBBAND; sb++) {
    const s32 a = sb < d->sblimit ? d->alloc[sb][0] : 0;
    if (a == 0) continue;
    const OWQ_QCLASS& q = owq_AllocOf(sb).cls[a];
    const s32 factor = owq_ScaleFactor(d->scf[part][sb][0]);
    s32 codes[3];
    if (q.grouped) {
      const u32 c = ReadBits(d->bsr, q.bits);
      switch (q.steps) {
        case 3:
          Ungroup(c, std::integral_constant<u32, 3>{}, codes);
          break;
        case 5:
          Ungroup(c, std::integral_constant<u32, 5>{}, codes);
          break;
        case 9:
          Ungroup(c, std::integral_constant<u32, 9>{}, codes);
          break;
        default:
          Ungroup(c, (u32)q.steps, codes);
          break;
      }
    } else {
      for (s32& code : codes) code = (s32)ReadBits(d->bsr, q.bits);
    }
    const ClassConstants& k = ConstantsOf(q);
    for (s32 s = 0; s < 3; s++) sbs[s][sb] = (s16)Sample(k.offset, k.multiplier, codes[s], factor);
  }
  for (s32 s = 0; s < 3; s++) owqsbf_Synthesize(&d->sbf[0], sbs[s], out0 + OWQ_NSUBBAND * s);
  d->granule++;
  return OWQ_GRANULE_SMPL;
}
