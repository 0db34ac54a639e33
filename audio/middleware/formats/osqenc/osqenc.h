// The project's OSQ encoder: 16-bit PCM in, an OSQ stream out (layout in
// audio/middleware/formats/osq_fmt.h), which the base decoder plays.
//
// Blocks are coded closed-loop: for every 18-byte channel block the encoder
// tries a few scales (1 to 8192) around the one the block's prediction
// residual asks for, predicts exactly as the decoder does from the values
// the decoder will have decoded, and keeps the scale with the smallest
// squared error. The same input and parameters always give the same bytes.
//
// Loops start and end on block boundaries (multiples of 32 samples); the
// header is padded so that the loop start's byte offset is a multiple of
// 2048, which file streams need to rewind to it.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_fmt.h"

namespace osqenc {

struct Params {
  s32 layout = 4;  // 3 or 4 (keys and initial histories need 4)
  s32 sfreq = 44100;
  s32 nch = 1;
  u16 cutoff = 500;  // Hz, of the decoder's predictor
  // Scrambling class: 0 none, 8 the key of `key` (what the player's key
  // string must be), 16 a key built from the total sample count.
  u8 flags = 0;
  std::string key;
  // The decoder's histories before the first sample, per channel.
  s16 hist1[2] = {0, 0};
  s16 hist2[2] = {0, 0};
  bool loop = false;
  s32 loop_start = 0;  // samples; the loop repeats [start, end)
  s32 loop_end = 0;
  bool ainf = true;  // write the "AINF" chunk
  u8 data_id[OSQ_DATAID_SIZE] = {};
  s16 volume = 0;
  s16 pan[2] = {-128, -128};  // -128: no pan given
};

// Encodes `nframes` interleaved frames of p.nch samples. False, with a
// message in `error` and `out` untouched, when the parameters are refused.
bool encode(const Params& p, const s16* samples, s32 nframes, std::vector<u8>& out, std::string& error);

// What the encoder made of its input.
struct Layout {
  s32 hdrlen;
  s32 nblocks;  // channel blocks
  s32 loop_start_ofs;
  s32 loop_end_ofs;
};
bool encode(const Params& p, const s16* samples, s32 nframes, std::vector<u8>& out, std::string& error,
            Layout* layout);

// Reads a WAV file's 16-bit, 8-bit or "4-bit" samples, interleaved, through
// the base decoder's WAV reader. False with a message when it cannot.
struct Wav {
  s32 sfreq = 0;
  s32 nch = 0;
  std::vector<s16> samples;
};
bool readWav(const u8* data, size_t size, Wav& wav, std::string& error);

}  // namespace osqenc
