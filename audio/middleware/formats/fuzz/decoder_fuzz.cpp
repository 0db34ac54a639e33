// The base decoder over arbitrary streams of every format, fed in arbitrary
// run sizes with arbitrary write areas; and the optimised block decoders
// held against their plain twins on the same bytes.
//
// Input: byte 0 picks the handle's channels, the mono switch and the seed of
// the run sizes and write areas; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/middleware/formats/osq_adpcm_plain.h"
#include "audio/middleware/formats/osqb.h"

namespace {

// Runs two checks on the same input bytes and traps when a rule is broken, which the fuzzer sees
// as a crash. decodeStream() feeds a decoder handle run by run, with Drive acting as its output
// ring through the two callbacks. compareTwins() decodes the bytes as raw blocks with both decoder
// versions and demands equal results. Sizes derive from the first byte, so an input replays
// identically.
constexpr s32 kBuf = 1024;
constexpr s32 kStride = kBuf + OSQB_EXTRA_SMPL;

struct Drive {
  u32 rng;
  s32 pos = 0;
  u32 next() {
    rng = rng * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat quickly, so they are dropped. A state of 0
    // steps to 12345 and yields 48.
    return rng >> 8;
  }
  static void getWr(void* obj, s32* pos, s32* nfree, s32* remain) {
    Drive* d = static_cast<Drive*>(obj);
    *pos = d->pos;
    *nfree = (s32)(d->next() % (kBuf + 64));
    *remain = (s32)(d->next() % 3000);
  }
  static void addWr(void* obj, s32, s32 nsmpl) {
    Drive* d = static_cast<Drive*>(obj);
    if (nsmpl < 0 || nsmpl > kBuf + OSQB_EXTRA_SMPL) __builtin_trap();
    d->pos = (d->pos + nsmpl) % kBuf;
  }
};

void decodeStream(const std::vector<u8>& in, u8 config) {
  OSQB_Init();
  const s32 nch = (config & 1) + 1;
  // Each plane is followed by OSQB_EXTRA_SMPL spare samples; in stereo the stride already includes
  // those of the first plane.
  std::vector<s16> buf((size_t)(nch == 2 ? kStride + kBuf : kBuf) + OSQB_EXTRA_SMPL);
  OSQB h = OSQB_Create(nch, buf.data(), kBuf, kStride);
  Drive drive{config * 2654435761u};
  OSQB_EntryGetWrFunc(h, Drive::getWr, &drive);
  OSQB_EntryAddWrFunc(h, Drive::addWr, &drive);
  // The header as the stream-joint decoder finds it: growing prefixes.
  s32 hdrlen = 0;
  for (s32 len = 16; len <= (s32)in.size() && hdrlen == 0; len += 1 + (s32)(drive.next() % 64)) {
    // An exactly sized copy lets a memory checker catch reads past len.
    std::vector<u8> prefix(in.begin(), in.begin() + len);
    hdrlen = OSQB_DecodeHeader(h, prefix.data(), len);
  }
  if (hdrlen > 0 && hdrlen <= (s32)in.size()) {
    size_t at = (size_t)hdrlen;
    for (s32 runs = 0; runs < 64 && at < in.size(); runs++) {
      const size_t len = std::min<size_t>(in.size() - at, 1 + drive.next() % 700);
      std::vector<u8> run(in.begin() + (long)at, in.begin() + (long)(at + len));
      OSQB_EntryData(h, run.data(), (s32)len);
      OSQB_Start(h);
      for (s32 i = 0; i < 4 && OSQB_GetStat(h) != OSQB_STAT_END; i++) OSQB_ExecHndl(h);
      const s32 used = OSQB_GetDecDtLen(h);
      if (used < 0 || (size_t)used > len) __builtin_trap();
      at += (size_t)used;
      OSQB_Reset(h);
      // A run that consumed nothing would stall here, so 1 to 32 bytes are skipped.
      if (used == 0) at += 1 + drive.next() % 32;
    }
  }
  OSQB_Destroy(h);
  OSQB_Finish();
}

void compareTwins(const std::vector<u8>& in, u8 config) {
  const s32 nblk = (s32)(in.size() / 18);
  if (nblk == 0) return;
  OSQ_ADPCM_STATE st{};
  OSQ_GetCoefficient(config * 37, 8000 + config * 150, &st.k1, &st.k2);
  st.key = (u16)(config * 0x0101);
  st.km = (u16)(config | 1);
  st.ka = config;
  std::vector<s16> a0(32 * (size_t)nblk), a1(a0.size()), b0(a0.size()), b1(a0.size());
  // Separate copies, since decoding updates the state. The struct is nine 16-bit fields without
  // padding, so memcmp compares values only.
  OSQ_ADPCM_STATE sa = st, sb = st;
  if (OSQ_DecodeMono4(&sa, in.data(), nblk, a0.data()) != osq_plain::decodeMono(&sb, in.data(), nblk, b0.data()) ||
      a0 != b0 || std::memcmp(&sa, &sb, sizeof sa) != 0)
    __builtin_trap();
  const bool mix = config & 2;
  // Stereo restarts from the initial state. Samples it leaves unwritten still hold the mono
  // output, already proven equal.
  sa = sb = st;
  const s32 na = mix ? OSQ_DecodeSte4AsMono(&sa, in.data(), nblk, a0.data(), a1.data())
                     : OSQ_DecodeSte4AsSte(&sa, in.data(), nblk, a0.data(), a1.data());
  const s32 nb = osq_plain::decodeStereo(&sb, in.data(), nblk, b0.data(), b1.data(), mix);
  if (na != nb || a0 != b0 || a1 != b1 || std::memcmp(&sa, &sb, sizeof sa) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<u8> in(data + 1, data + size);
  decodeStream(in, data[0]);
  compareTwins(in, data[0]);
  return 0;
}
