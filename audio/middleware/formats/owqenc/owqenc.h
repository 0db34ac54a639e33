// The project's OWQ encoder: 16-bit mono PCM at 16000, 22050 or 24000 Hz in,
// an OWQ stream out (audio/middleware/owq.h): the version-6 header with its
// extension area and play parameters, MPEG audio Layer II frames at low
// sampling frequencies (single channel, no checksum, each padded to the
// exact length its bit-rate index gives, so a standard decoder reads the
// unkeyed frames too), and the end block 0x80 0x01 0x00 0x0C.
//
// The analysis filter bank uses the decoder's window (D[i] / 32); the bit
// allocation is greedy: the subband whose scale factor stands highest above
// its quantisation's signal-to-noise ratio gets the next step while the
// frame's bits last; the quantiser inverts the decoder's requantisation.
// Enough frames are written that the decoder's first 480 dropped samples
// leave the whole input. The same input and parameters always give the same
// bytes.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace owqenc {

struct Params {
  s32 sfreq = 24000;    // 16000, 22050 or 24000
  s32 kbps = 64;        // 8 to 160, a rate of the low-sampling-frequency table
  u8 flags = 0;         // 0 none, 8 the key of `key`, 16 the built-in key
  std::string key;
  // Play parameters of the header; absent unless set.
  bool has_volume = false;
  s16 volume = 0;
  bool has_pan = false;
  s8 pan = 0;
  bool has_direct = false;
  s8 direct = 0;
};

// False, with a message in `error` and `out` untouched, when the parameters
// are refused.
bool encode(const Params& p, const s16* samples, s32 nsamples, std::vector<u8>& out, std::string& error);

// The header's length: the frames start there.
constexpr s32 kHeaderLen = 42;

}  // namespace owqenc
