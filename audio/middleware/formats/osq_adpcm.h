// The ADPCM block decoding of OSQ streams.
//
// A channel block is 18 bytes: a 16-bit big-endian scale word, then 16 bytes
// of 4-bit codes, high nibble first (osq_fmt.h). Per block:
//
//   scale  = ((scale word XOR key state) AND 0x1FFF) + 1, then the key state
//            takes one step (skg.h)
//   per code c (OsqQtbl: 0-7 stand for 0-7, 8-15 for -8 to -1):
//     p      = (k1 x h1 + k2 x h2) >> 12       (32-bit, arithmetic shift)
//     sample = clamp(p + c x scale + 32, -32768, 32767)
//     h2 = h1; h1 = sample
//
// A scale word with its top bit set (an end block, or anything that is not
// audio) stops the run before that block: the call returns the blocks
// decoded so far (stereo: whole pairs x 2) and leaves the histories and the
// key state as they were at the start of the run. Only a run decoded to its
// end stores them back.
//
// Stereo runs alternate a channel-0 and a channel-1 block; both scale words
// of a pair are tested before the pair is decoded, and the key state steps
// for channel 0's block, then for channel 1's.
//
// The optimised decoders here are held against the plain twin in
// osq_adpcm_plain.h by the tests and the fuzz target.
#pragma once

#include "base/platform/Types.h"

// Added to every decoded sample.
constexpr s32 osqdcd_dc_offset = 32;
extern const s8 OsqQtbl[16];

// Predictor coefficients (12 fractional bits), histories per channel and the
// key (state, multiplier, increment).
struct OSQ_ADPCM_STATE {
  s16 k1;
  s16 k2;
  s16 hist1[2];
  s16 hist2[2];
  u16 key;
  u16 km;
  u16 ka;
};

// The high-pass predictor for a cut-off at a sample rate, in single
// precision:
//   a = sqrt(2) - cos(2 pi cutoff / sfreq); b = sqrt(2) - 1
//   c = (a - sqrt((a + b)(a - b))) / b
//   k1 = c x 2 x 4096, k2 = -c^2 x 4096, truncated toward zero
// A value outside the 16-bit range (or a rate of 0 or less) gives -32768.
void OSQ_GetCoefficient(s32 cutoff, s32 sfreq, s16* k1, s16* k2);

// Decode nblk channel blocks from `in` into `out` (32 samples per block);
// the number of blocks decoded.
s32 OSQ_DecodeMono4(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out);
// nblk channel blocks of a stereo stream (complete pairs only) into two
// planes; OSQ_DecodeSte4AsMono when the mono switch is set, else
// OSQ_DecodeSte4AsSte.
s32 OSQ_DecodeSte4(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1);
s32 OSQ_DecodeSte4AsSte(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1);
// Both channels decoded without the DC offset in their histories; each
// plane gets clamp((left + right) x 7 / 10 + 32), the division truncated
// toward zero.
s32 OSQ_DecodeSte4AsMono(OSQ_ADPCM_STATE* st, const u8* in, s32 nblk, s16* out0, s16* out1);
// Process-wide switch for OSQ_DecodeSte4.
void OSQ_SetDecodeSteAsMonoSw(s32 sw);
s32 OSQ_GetDecodeSteAsMonoSw();

// Floating-point decoding of the same blocks, without key and without DC
// offset: coefficients k / 4096, samples in 16-bit units clamped to the
// 16-bit range, histories in floating point.
struct OSQ_FLOAT_STATE {
  f32 k1;
  f32 k2;
  f32 hist1[2];
  f32 hist2[2];
};
s32 OSQ_DecodeMonoFloat(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out);
s32 OSQ_DecodeSteFloat(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1);
s32 OSQ_DecodeSteFloatAsSte(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1);
s32 OSQ_DecodeSteFloatAsMono(OSQ_FLOAT_STATE* st, const u8* in, s32 nblk, f32* out0, f32* out1);
