/*
 * Turns a WAV image in memory into interleaved 16-bit samples: the header is parsed, the PCM
 * converted into one plane per channel, and the planes woven together.
 */
#include <algorithm>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/pcm_hdr.h"

namespace osqenc {

bool readWav(const u8* data, size_t size, Wav& wav, std::string& error) {
  const s32 len = (s32)std::min(size, (size_t)INT32_MAX);
  OSQ_PCMINFO info{};
  if (data == nullptr || len < 12 || !OSQB_CheckWav(data) || OSQ_DecodeInfoWav(data, len, &info) != 0) {
    error = "[osqenc] err: not a WAV file of 16-bit, 8-bit or 4-bit PCM in 1 or 2 channels";
    return false;
  }
  const s32 frame_bytes = OSQ_PcmInBytes(OSQB_FMT_WAV, info.subfmt) * info.nch;
  // A header may promise more frames than the buffer holds after it, so the smaller count wins.
  const s32 frames = std::min(info.total, (len - info.hdrlen) / frame_bytes);
  std::vector<s16> planes((size_t)frames * 2);
  OSQ_PcmConvert(OSQB_FMT_WAV, info.subfmt, data + info.hdrlen, frames, info.nch, planes.data(),
                 planes.data() + frames);
  wav.sfreq = info.sfreq;
  wav.nch = info.nch;
  wav.samples.resize((size_t)frames * info.nch);
  // Channel ch's plane starts at ch * frames: in stereo with 100 frames, planes[103] goes to
  // samples[7].
  for (s32 f = 0; f < frames; f++)
    for (s32 ch = 0; ch < info.nch; ch++) wav.samples[(size_t)f * info.nch + ch] = planes[(size_t)ch * frames + f];
  return true;
}

}  // namespace osqenc
