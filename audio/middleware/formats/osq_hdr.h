// Readers and writers of the OSQ header (layout in osq_fmt.h).
//
// Two families of readers: the OSQ_DecodeInfo family reads one field group
// each from a buffer that starts with the header (the base decoder sets
// itself up with them); OSQ_DecodeHeader reads the whole header into one
// OSQ_HDRINFO record (OWQ streams, the OMQ demultiplexer).
//
// Unless a call says otherwise, a reader takes the first byte of the header
// and the number of valid bytes, and returns 0 on success, -1 when the bytes
// are too few for the fields asked for (or, for the readers of the
// version-dependent fields, the marker offset N, taken as a signed 16-bit
// number, is too small to cover them) and -2 when the magic is not 0x80 0x00.
// To the base decoder -1 means that more data is needed. Output pointers may
// be null for values the caller does not want. No reader but OSQT_GetHdrInfo
// reports anything.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_fmt.h"

// Needs 16 bytes: header length (N + 4), encoding type, bits per sample,
// block length, channel count, sample rate, total samples per channel, and
// samples per block, (block length x 8 - 16) / bits with both bytes taken as
// signed 8-bit numbers (0 when bits is 0).
s32 OSQ_DecodeInfo(const u8* buf, s32 len, s32* hdrlen, s32* enctype, s32* bits, s32* blklen, s32* nch,
                   s32* sfreq, s32* total, s32* blksmpl);
// Needs 18 bytes and N > 13: the high-pass cut-off in Hz.
s32 OSQ_DecodeInfoExADPCM2(const u8* buf, s32 len, s32* cutoff);
// Needs 20 bytes and N > 15.
s32 OSQ_DecodeInfoExVer(const u8* buf, s32 len, s32* version, s32* flags);
// Versions below 4: four zeros and 0. Otherwise needs 32 bytes and N > 27;
// hist1 and hist2 get the words of channel 0 and channel 1.
s32 OSQ_DecodeInfoExIdly(const u8* buf, s32 len, s16 hist1[2], s16 hist2[2]);
// Needs 48 bytes and N >= 44 (layout 4: 60 and 56). Stores the insertion
// count and the loop count, then returns -2 unless the count is 1; only then
// the loop type and the four positions are stored.
s32 OSQ_DecodeInfoExLoop(const u8* buf, s32 len, s32* insert, s32* count, s32* type, s32* startpos,
                         s32* startofs, s32* endpos, s32* endofs);
// enabled is 1 when the loop count is 1; start and end are then the loop's
// sample positions less (insertion count % 2048); otherwise 0, 0, 0.
s32 OSQ_DecodeInfoExLoopEncTime(const u8* buf, s32 len, s32* enabled, s32* start, s32* end);
// Sets *ainflen to 0 first. Needs 60 bytes and N >= 56 (layout 4: 72 and
// 68), and the whole 32-byte chunk among the valid bytes (with a loop block
// the chunk ends at 76, layout 4: 88). -2 when the chunk is not "AINF".
s32 OSQ_DecodeInfoAinf(const u8* buf, s32 len, s32* ainflen, u8 dataid[OSQ_DATAID_SIZE], s32* vol, s32 pan[2]);
// Needs 16 bytes; -2 unless they start 0x80 0x01. Footer length = L + 4.
s32 OSQ_DecodeFooter(const u8* buf, s32 len, s32* footlen);
// The first even offset below len - 1 that holds 0x80 0x00: 0 and the offset,
// or -1 and offset 0.
s32 OSQ_ScanInfoCode(const u8* buf, s32 len, s32* ofs);
// 1 when len >= 32768, the magic matches and "(c)ORV" stands at N - 2
// (hdrlen = N + 4); else 0.
s32 OSQ_IsOsqFmt(const u8* buf, s32 len, s32* hdrlen);
// align x ((a + b + align + 33) / align) - b, with 57 in place of 33 when the
// loop flag is set (unsigned arithmetic); 0 when align is 0.
u32 OSQ_CalcHdrInfoLen(s32 loopflag, u32 a, u32 b, u32 align);

// The first loop entry of a header.
struct OSQ_LOOPINFO {
  s16 reserved;
  s16 type;
  s32 start;
  s32 start_ofs;
  s32 end;
  s32 end_ofs;
};

// One channel's play parameters: each value is set only when its presence
// field is positive, else it stays 0.
struct OSQ_PLAYPRM {
  s16 vol_present;
  s16 vol;
  s8 drct_present;
  s8 drct;
  s8 fx1_present;
  s8 fx1;
  s8 fx2_present;
  s8 fx2;
  s8 pan_present;
  s8 pan;
};

struct OSQ_HDRINFO {
  u8 enctype;
  u8 blklen;
  u8 bits;
  u8 nch;
  s32 sfreq;
  s32 total;
  u16 cutoff;
  u16 nloop;
  OSQ_LOOPINFO loop;  // the first loop entry only
  OSQ_PLAYPRM prm[2];
  u8 version;
  u8 flags;
};

// Reads the whole header. Stores the raw marker offset N (not N + 4) in *n
// when asked. -1 for fewer than 4 bytes, -4 when the magic does not match;
// with no record it stops there with 0. -2 when len < N + 4 or N < 22. Then
// fills the common fields and reads the extension area (from offset 20,
// layout 4: 32, up to N - 2): the loop count at +2, 20-byte loop entries from
// +4, then one 12-byte play-parameter entry per channel (at most two). It
// stops silently with 0 when the area is 3 bytes or less, shorter than its
// loop entries, or too short for a channel's play parameters.
s32 OSQ_DecodeHeader(const u8* buf, s32 len, s32* n, OSQ_HDRINFO* rec);

// Summary of a header: stream kind (1 OSQ, 2 OWQ: the version byte is 6),
// sample rate, channels, bits, total samples, loop count, loop start, loop
// end.
struct OSQT_HDRINFO {
  s32 kind;
  s32 sfreq;
  s32 nch;
  s32 bits;
  s32 total;
  s32 nloop;
  s32 loop_start;
  s32 loop_end;
};
static_assert(sizeof(OSQT_HDRINFO) == 32);
// 0, or -1 with one report through the OSQ error path (osq_err.h) and the
// record unchanged:
//   "E02041201: NULL pointer is passed.(OSQT_GetHdrInfo)"   null buffer or record
//   "E02041201: Can not get header information.(OSQT_GetHdrInfo)"   bad magic
//   "E02041201: Buffer size is too short.(OSQT_GetHdrInfo)"   anything else
s32 OSQT_GetHdrInfo(const u8* buf, s32 len, OSQT_HDRINFO* info);

// Writes the 36-byte layout-3 header: magic, N = 32, the common fields of
// rec, version and flags, ten zero bytes and "(c)ORV" at 30; header length
// 36. -1 (nothing written) when the buffer is smaller than 36 bytes.
constexpr s32 OSQ_ENCODED_HDR_LEN = 36;
s32 OSQ_EncodeHeader(u8* buf, s32 size, s32* hdrlen, const OSQ_HDRINFO* rec);

void OSQHDR_WriteBeShort(u8* p, u16 v);
void OSQHDR_WriteBeLong(u8* p, u32 v);
void OSQHDR_WriteLeShort(u8* p, u16 v);
void OSQHDR_WriteLeLong(u8* p, u32 v);
