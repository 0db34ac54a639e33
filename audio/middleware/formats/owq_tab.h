// The fixed tables of the OWQ decoder and encoder, and the synthesis filter
// bank that turns 32 subband samples into 32 output samples.
//
// OWQ frames are MPEG audio Layer II frames at low sampling frequencies
// (ISO/IEC 13818-3), single channel. Two tables are facts of the published
// standards and are written here as numbers:
//   - the Layer II allocation table for low sampling frequencies (ISO/IEC
//     13818-3, Table B.1) with the classes of quantisation (ISO/IEC 11172-3,
//     Table B.4): steps, bits per code, and whether three samples share one
//     grouped code;
//   - the synthesis window D[i] (ISO/IEC 11172-3, Table B.3).
// Everything else is computed from its formula when the tables start: the
// requantisation multipliers 2 / steps and offsets -(steps - 1) / steps and
// the scale factors 2^(1 - i / 3) as 16.16 fixed-point numbers, and the
// matrixing coefficients cos((16 + i)(2k + 1) pi / 64) and the window in
// 4.12 fixed point.
//
// Synthesis, in integers on 16-bit samples: a subband sample of 16384 is 1.0
// (sums are kept in 64 bits, so a garbled stream cannot overflow them).
// Each call moves the channel's ring offset back by 64 (modulo 1024) and
// writes there the 64 matrixed values ((sum of coefficient x sample) >> 12);
// each of the 32 outputs is the sum of 16 windowed ring values plus 65536,
// then 32767 when the sum is 67,106,817 or more, -32768 when it is below
// -67,108,864, else the sum >> 11. owqsbf_Synthesize is the fast form;
// owqsbf_SynthesizePlain (owq_sbf_plain.h) the textbook form it must equal.
#pragma once

#include "base/platform/Types.h"

constexpr s32 OWQ_SBLIMIT = 30;  // subbands with an allocation
constexpr s32 OWQ_NSUBBAND = 32;
constexpr s32 OWQ_GRANULES = 12;
constexpr s32 OWQ_GRANULE_SMPL = 96;
constexpr s32 OWQ_FRAME_SMPL = OWQ_GRANULES * OWQ_GRANULE_SMPL;
constexpr s32 OWQ_DROP_SMPL = 480;  // the filter bank's delay, dropped at the start
constexpr s32 OWQ_RING = 1024;
constexpr s32 OWQ_DC_OFFSET = 65536;
constexpr s32 OWQ_SCF_NONE = 63;  // scale-factor index of an unallocated subband

// One quantisation class.
struct OWQ_QCLASS {
  s32 steps;
  s32 bits;     // bits per code (per group of three when grouped)
  bool grouped;  // three samples in one code (3, 5 and 9 steps)
};

// ISO/IEC 13818-3 Table B.1 (low sampling frequencies): the bits of each
// subband's allocation field and the class each allocation selects.
struct OWQ_ALLOC {
  s32 nbal;                 // 4 in subbands 0-3, 3 in 4-10, 2 in 11-29
  OWQ_QCLASS cls[16];       // by allocation; steps 0: none
};
const OWQ_ALLOC& owq_AllocOf(s32 sb);

// 16.16 fixed point: multiplier 2 / steps and offset -(steps - 1) / steps
// of a class; the scale factor 2^(1 - i / 3) (index 63: 0).
s32 owq_Multiplier(s32 steps);
s32 owq_Offset(s32 steps);
s32 owq_ScaleFactor(s32 index);
// The synthesis window D[i] and its 4.12 form.
double owq_Window(s32 i);
s16 owq_Window412(s32 i);
// The matrixing coefficient of output i (0..63) and subband k in 4.12.
s16 owq_Matrix412(s32 i, s32 k);

// The process-wide tables; counted.
void OWQSBF_Init();
void OWQSBF_Finish();

// A channel's filter bank: its ring and offset.
struct OWQSBF_CH {
  s16 ring[OWQ_RING];
  s32 ofs;
};
void owqsbf_Reset(OWQSBF_CH* ch);
// A window sum to an output sample: the offset added, clamped, >> 11.
s16 owqsbf_Output(s64 sum);
// 32 subband samples in, 32 output samples out.
void owqsbf_Synthesize(OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]);
// The same in the baseline instruction set, or (wide) in 256-bit lanes where
// the processor has them, as owqsbf_Synthesize picks; for the tests.
void owqsbf_SynthesizeWith(bool wide, OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]);
