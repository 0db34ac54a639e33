// The stream the playback benchmarks play: 48 kHz stereo OSQ of two tones.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqenc/osqenc.h"

namespace osqbench {

inline std::vector<u8> StereoStream(s32 seconds) {
  const s32 frames = 48000 * seconds;
  std::vector<s16> pcm(2 * (size_t)frames);
  for (size_t i = 0; i < pcm.size(); i++)
    pcm[i] = (s16)(10000 * std::sin(0.02 * (double)i) + 2000 * std::sin(0.7 * (double)i));
  osqenc::Params p;
  p.nch = 2;
  p.sfreq = 48000;
  std::vector<u8> out;
  std::string error;
  osqenc::encode(p, pcm.data(), frames, out, error);
  return out;
}

}  // namespace osqbench
