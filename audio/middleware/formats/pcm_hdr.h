// The uncompressed containers the base decoder plays besides OSQ: RIFF WAVE,
// AIFF, Sun/NeXT AU and SPSD (a raw 16-bit container with a small header of
// the middleware's own).
//
// Each header reader fills an OSQ_PCMINFO: header length (where the sample
// data starts), encoding type (always 255), bits per sample, channel count,
// block length, sample rate, total samples per channel, samples per block,
// and the sub-format that picks the sample conversion (osqb_pcm.cpp):
//
//   WAV   0 16-bit little-endian   1 8-bit unsigned   2 the "4-bit" form,
//         played as 16-bit frames (stereo frames b0 b1 b2 b3 give
//         left = b2 b0, right = b3 b1)
//   SPSD  always 16-bit little-endian; the sub-format only changes the bits
//         reported by OSQB_GetOutBps
//   AIFF  0 16-bit big-endian      1 8-bit signed
//   AU    0 16-bit big-endian (encoding 3)   1 8-bit signed (encoding 2)
//         2 8-bit mu-law (encoding 1)
//
// Readers return 0 on success, -1 when the bytes at hand do not hold the
// header yet (the caller waits for more), and -2 when the header can never
// be played: a field no more data can change (an unsupported channel count
// or sample size, a zero rate or block length, an encoding other than 1, 2
// and 3, a misplaced "fmt " chunk, a header longer than 32,767 bytes). Every
// length and offset is checked against the bytes at hand before it is used.
#pragma once

#include "base/platform/Types.h"

// The base decoder's format codes.
enum {
  OSQB_FMT_OSQ = 0,
  OSQB_FMT_WAV = 1,
  OSQB_FMT_SPSD = 2,
  OSQB_FMT_AIFF = 3,
  OSQB_FMT_AU = 4,
  OSQB_FMT_OWQ = 10,
  OSQB_FMT_NONE = -1,  // no default format
};

constexpr s32 OSQ_PCM_ENCTYPE = 255;

struct OSQ_PCMINFO {
  s32 hdrlen;
  s32 enctype;
  s32 bits;
  s32 nch;
  s32 blklen;
  s32 sfreq;
  s32 total;
  s32 blksmpl;
  s32 subfmt;  // in and out: SPSD leaves it as it was for unknown format bytes
};

enum {
  OSQ_WAV_SUBFMT_16 = 0,
  OSQ_WAV_SUBFMT_8 = 1,
  OSQ_WAV_SUBFMT_4 = 2,
  OSQ_AIFF_SUBFMT_16 = 0,
  OSQ_AIFF_SUBFMT_8 = 1,
  OSQ_AU_SUBFMT_16 = 0,
  OSQ_AU_SUBFMT_8 = 1,
  OSQ_AU_SUBFMT_ULAW = 2,
};

// Recognisers: 4-byte comparisons at the start of a buffer of at least 12
// bytes. 1 when the container matches.
s32 OSQB_CheckSpsd(const u8* buf);  // "SPSD" at 0
s32 OSQB_CheckWav(const u8* buf);   // "RIFF" at 0, "WAVE" at 8
s32 OSQB_CheckAiff(const u8* buf);  // "FORM" at 0, "AIFF" at 8
s32 OSQB_CheckAu(const u8* buf);    // ".snd" at 0, or ".sd" and a zero byte

// Little-endian. The first "fmt " must stand at a multiple of 4; a format
// tag above 1 (as a signed 16-bit number) is refused; header length = the
// "data" chunk's offset + 8; 1 or 2 channels, 4, 8 or 16 bits, a nonzero
// rate and block length.
s32 OSQ_DecodeInfoWav(const u8* buf, s32 len, OSQ_PCMINFO* info);
// Little-endian: header length in 16-byte units at 7, format byte at 8,
// channels - 1 in the low two bits of 9, data size at 12, rate at 0x2A;
// always 16-bit frames, total = data size / 2 / channels. Needs 0x2C bytes
// and a header that covers them; 1 to 4 channels.
s32 OSQ_DecodeInfoSpsd(const u8* buf, s32 len, OSQ_PCMINFO* info);
// Big-endian. Waits (-1, header length 0) until 4096 bytes are at hand, then
// walks the chunks from offset 12 while below the FORM size + 8 until both
// "COMM" (at least 18 bytes; rate from the 80-bit number's exponent e and
// top mantissa word m: m >> ((16398 - e) AND 31)) and "SSND" (data at its
// body + 8 + offset field) were read. 1 or 2 channels of 8 or 16 bits.
s32 OSQ_DecodeInfoAiff(const u8* buf, s32 len, OSQ_PCMINFO* info);
s32 AIFF_GetInfo(const u8* buf, s32 len, OSQ_PCMINFO* info);
// Big-endian fields after the magic: data offset, data size, encoding, rate,
// channels. Waits (-1, header length 0) for fewer than 24 bytes; the data
// offset (the header length, 1 to 32,767) must lie among the bytes at hand.
s32 OSQ_DecodeInfoAu(const u8* buf, s32 len, OSQ_PCMINFO* info);
s32 AU_GetInfo(const u8* buf, s32 len, OSQ_PCMINFO* info);

// Converts n interleaved frames of a container's sample form (format code
// and sub-format, as a reader gave them) into 16-bit planes (out1: channel
// 1, stereo only). The input bytes the frames took, or -1 for a form with
// no conversion.
s32 OSQ_PcmConvert(s32 format, s32 subfmt, const u8* in, s32 n, s32 nch, s16* out0, s16* out1);
// Bytes of one input sample of the form (0 for a form with no conversion).
s32 OSQ_PcmInBytes(s32 format, s32 subfmt);

// ITU-T G.711 mu-law expansion, by code byte.
extern const s16 OSQ_UlawTable[256];
