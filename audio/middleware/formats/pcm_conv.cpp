// Sample conversions of the uncompressed containers, one table over every
// sample form.
#include <iterator>

#include "audio/middleware/formats/pcm_hdr.h"

namespace {

struct Le16 {
  static constexpr s32 kBytes = 2;
  static s16 get(const u8* p) { return (s16)(p[0] | p[1] << 8); }
};
struct Be16 {
  static constexpr s32 kBytes = 2;
  static s16 get(const u8* p) { return (s16)(p[0] << 8 | p[1]); }
};
struct U8 {
  static constexpr s32 kBytes = 1;
  static s16 get(const u8* p) { return (s16)((p[0] - 128) * 256); }
};
struct S8 {
  static constexpr s32 kBytes = 1;
  static s16 get(const u8* p) { return (s16)((s8)p[0] * 256); }
};
struct Ulaw {
  static constexpr s32 kBytes = 1;
  static s16 get(const u8* p) { return OSQ_UlawTable[p[0]]; }
};

using ConvFn = void (*)(const u8* in, s32 n, s32 nch, s16* out0, s16* out1);

template <typename S>
void convert(const u8* in, s32 n, s32 nch, s16* out0, s16* out1) {
  if (nch == 1) {
    for (s32 i = 0; i < n; i++) out0[i] = S::get(in + i * S::kBytes);
    return;
  }
  for (s32 i = 0; i < n; i++) {
    out0[i] = S::get(in + (2 * i) * S::kBytes);
    out1[i] = S::get(in + (2 * i + 1) * S::kBytes);
  }
}

// The "4-bit" WAV form: 16-bit frames; a stereo frame b0 b1 b2 b3 holds the
// left sample in b2 b0 and the right one in b3 b1.
void convertWav4(const u8* in, s32 n, s32 nch, s16* out0, s16* out1) {
  if (nch == 1) {
    convert<Le16>(in, n, nch, out0, out1);
    return;
  }
  for (s32 i = 0; i < n; i++) {
    const u8* f = in + 4 * i;
    out0[i] = (s16)(f[2] << 8 | f[0]);
    out1[i] = (s16)(f[3] << 8 | f[1]);
  }
}

constexpr s32 kAnySubfmt = -1;

// format, sub-format, input bytes per sample, conversion
struct PcmForm {
  s32 format;
  s32 subfmt;
  s32 in_bytes;
  ConvFn conv;
};
constexpr PcmForm kForms[] = {
    {OSQB_FMT_WAV, OSQ_WAV_SUBFMT_16, 2, convert<Le16>},
    {OSQB_FMT_WAV, OSQ_WAV_SUBFMT_8, 1, convert<U8>},
    {OSQB_FMT_WAV, OSQ_WAV_SUBFMT_4, 2, convertWav4},
    // SPSD data is 16-bit whatever its format byte says.
    {OSQB_FMT_SPSD, kAnySubfmt, 2, convert<Le16>},
    {OSQB_FMT_AIFF, OSQ_AIFF_SUBFMT_16, 2, convert<Be16>},
    {OSQB_FMT_AIFF, OSQ_AIFF_SUBFMT_8, 1, convert<S8>},
    {OSQB_FMT_AU, OSQ_AU_SUBFMT_16, 2, convert<Be16>},
    {OSQB_FMT_AU, OSQ_AU_SUBFMT_8, 1, convert<S8>},
    {OSQB_FMT_AU, OSQ_AU_SUBFMT_ULAW, 1, convert<Ulaw>},
};
static_assert(std::size(kForms) == 9);

const PcmForm* findForm(s32 format, s32 subfmt) {
  for (const PcmForm& f : kForms)
    if (f.format == format && (f.subfmt == kAnySubfmt || f.subfmt == subfmt)) return &f;
  return nullptr;
}

}  // namespace

s32 OSQ_PcmConvert(s32 format, s32 subfmt, const u8* in, s32 n, s32 nch, s16* out0, s16* out1) {
  const PcmForm* f = findForm(format, subfmt);
  if (f == nullptr || n < 0 || nch < 1 || nch > 2) return -1;
  f->conv(in, n, nch, out0, out1);
  return n * nch * f->in_bytes;
}

s32 OSQ_PcmInBytes(s32 format, s32 subfmt) {
  const PcmForm* f = findForm(format, subfmt);
  return f ? f->in_bytes : 0;
}
