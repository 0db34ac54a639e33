// The OSQ stream as it lies in a file: a big-endian header, fixed-size ADPCM
// channel blocks, and an end block. The header readers (osq_hdr.h), the base
// decoder (osqb.h) and the encoder (osqenc/) all read and write through these
// records, so the layout is described once.
//
// Header, common part (OSQHDR_COMMON, 20 bytes at offset 0). The 16-bit word
// N at offset 2 places the six marker bytes "(c)ORV" at N - 2 ... N + 3; the
// audio data starts at N + 4, the header length every reader reports.
//
// What follows depends on the version byte: exactly 4 selects layout 4, every
// other value layout 3.
//
//   layout 3                       layout 4
//   0x14 loop area                 0x14 reserved (4 bytes)
//                                  0x18 history words (OSQHDR_HISTORY)
//                                  0x20 loop area
//
// Loop area: insertion samples and loop count (OSQHDR_LOOPAREA), then, when
// the count is not 0, one 20-byte loop block (OSQHDR_LOOPBLOCK). An optional
// "AINF" chunk (OSQHDR_AINF) follows right after.
//
// Channel blocks: a 16-bit scale word whose top bit is clear, then 16 bytes
// of 4-bit codes, high nibble first. Stereo streams alternate a channel-0
// and a channel-1 block. The end block starts 0x80 0x01 and a 16-bit length
// L; it is L + 4 bytes long.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

// Big-endian fields, kept as bytes so every record maps a file byte for byte
// at any address.
struct OSQ_BE16 {
  u8 b[2];
  constexpr u16 get() const { return (u16)(b[0] << 8 | b[1]); }
  constexpr void set(u16 v) {
    b[0] = (u8)(v >> 8);
    b[1] = (u8)v;
  }
};
struct OSQ_BE32 {
  u8 b[4];
  constexpr u32 get() const { return (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3]; }
  constexpr void set(u32 v) {
    b[0] = (u8)(v >> 24);
    b[1] = (u8)(v >> 16);
    b[2] = (u8)(v >> 8);
    b[3] = (u8)v;
  }
};

constexpr u8 OSQ_MAGIC0 = 0x80;
constexpr u8 OSQ_MAGIC1_HEADER = 0x00;
constexpr u8 OSQ_MAGIC1_END = 0x01;
constexpr char OSQ_MARKER[6] = {'(', 'c', ')', 'O', 'R', 'V'};
constexpr char OSQ_AINF_ID[4] = {'A', 'I', 'N', 'F'};

// Encoding types up to this one are OSQ ADPCM; larger ones mark OWQ.
constexpr s32 OSQ_ENCTYPE_ADPCM_MAX = 4;
// The version byte that selects layout 4, and the one that marks OWQ.
constexpr s32 OSQ_VERSION_LAYOUT4 = 4;
constexpr s32 OSQ_VERSION_OWQ = 6;

// The only block form the block decoder reads: 18 bytes of 4-bit codes, 32
// samples per channel block.
constexpr s32 OSQ_BLOCK_LEN = 18;
constexpr s32 OSQ_BLOCK_BITS = 4;
constexpr s32 OSQ_BLOCK_SMPL = 32;
constexpr s32 OSQ_BLOCK_CODES = OSQ_BLOCK_LEN - 2;

struct OSQHDR_COMMON {
  u8 magic[2];  // 0x80 0x00
  OSQ_BE16 marker_ofs;
  u8 enctype;
  u8 blklen;  // bytes per channel block
  u8 bits;    // per sample
  u8 nch;
  OSQ_BE32 sfreq;
  OSQ_BE32 total;  // samples per channel
  OSQ_BE16 cutoff;  // high-pass cut-off in Hz
  u8 version;
  u8 flags;  // scrambling class
};

struct OSQHDR_HISTORY {
  struct {
    OSQ_BE16 hist1;  // the sample before the first one
    OSQ_BE16 hist2;
  } ch[2];
};

struct OSQHDR_LOOPAREA {
  OSQ_BE16 insert;  // loop insertion samples, signed
  OSQ_BE16 count;   // 0: no loop block follows
};

// Also the form of every loop entry of the extension area (OSQ_DecodeHeader).
struct OSQHDR_LOOPBLOCK {
  OSQ_BE16 reserved;
  OSQ_BE16 type;
  OSQ_BE32 start;      // samples
  OSQ_BE32 start_ofs;  // byte offset in the file
  OSQ_BE32 end;
  OSQ_BE32 end_ofs;
};

constexpr s32 OSQ_DATAID_SIZE = 16;
struct OSQHDR_AINF {
  char id[4];  // "AINF"
  OSQ_BE32 len;
  u8 data_id[OSQ_DATAID_SIZE];
  OSQ_BE16 volume;  // signed
  OSQ_BE16 reserved;
  OSQ_BE16 pan[2];  // signed
};

// One channel's play parameters in the extension area: each value counts
// only when its presence field is positive.
struct OSQHDR_PLAYPRM {
  OSQ_BE16 vol_present;
  OSQ_BE16 vol;
  s8 drct_present;
  s8 drct;
  s8 fx1_present;
  s8 fx1;
  s8 fx2_present;
  s8 fx2;
  s8 pan_present;
  s8 pan;
};

struct OSQHDR_END {
  u8 magic[2];  // 0x80 0x01
  OSQ_BE16 len;  // bytes after these four
};

static_assert(sizeof(OSQHDR_COMMON) == 0x14);
static_assert(offsetof(OSQHDR_COMMON, marker_ofs) == 0x02 && offsetof(OSQHDR_COMMON, enctype) == 0x04);
static_assert(offsetof(OSQHDR_COMMON, blklen) == 0x05 && offsetof(OSQHDR_COMMON, bits) == 0x06);
static_assert(offsetof(OSQHDR_COMMON, nch) == 0x07 && offsetof(OSQHDR_COMMON, sfreq) == 0x08);
static_assert(offsetof(OSQHDR_COMMON, total) == 0x0C && offsetof(OSQHDR_COMMON, cutoff) == 0x10);
static_assert(offsetof(OSQHDR_COMMON, version) == 0x12 && offsetof(OSQHDR_COMMON, flags) == 0x13);
static_assert(sizeof(OSQHDR_HISTORY) == 8);
static_assert(sizeof(OSQHDR_LOOPAREA) == 4);
static_assert(sizeof(OSQHDR_LOOPBLOCK) == 20);
static_assert(offsetof(OSQHDR_LOOPBLOCK, type) == 2 && offsetof(OSQHDR_LOOPBLOCK, start) == 4);
static_assert(offsetof(OSQHDR_LOOPBLOCK, start_ofs) == 8 && offsetof(OSQHDR_LOOPBLOCK, end) == 12);
static_assert(offsetof(OSQHDR_LOOPBLOCK, end_ofs) == 16);
static_assert(sizeof(OSQHDR_AINF) == 32);
static_assert(offsetof(OSQHDR_AINF, len) == 4 && offsetof(OSQHDR_AINF, data_id) == 8);
static_assert(offsetof(OSQHDR_AINF, volume) == 24 && offsetof(OSQHDR_AINF, pan) == 28);
static_assert(sizeof(OSQHDR_PLAYPRM) == 12);
static_assert(offsetof(OSQHDR_PLAYPRM, drct_present) == 4 && offsetof(OSQHDR_PLAYPRM, pan) == 11);
static_assert(sizeof(OSQHDR_END) == 4);

// Where a layout puts its version-dependent fields.
struct OSQHDR_LAYOUT {
  s32 history;    // offset of OSQHDR_HISTORY; -1: none
  s32 loop_area;  // offset of OSQHDR_LOOPAREA
};
constexpr OSQHDR_LAYOUT OSQHDR_LAYOUT3{-1, 0x14};
constexpr OSQHDR_LAYOUT OSQHDR_LAYOUT4{0x18, 0x20};
constexpr OSQHDR_LAYOUT osqhdr_Layout(s32 version) {
  return version == OSQ_VERSION_LAYOUT4 ? OSQHDR_LAYOUT4 : OSQHDR_LAYOUT3;
}
// The history words are read from offset 0x18 for every version from 4 on,
// whatever the layout.
constexpr s32 OSQHDR_HISTORY_OFS = 0x18;
constexpr s32 osqhdr_LoopBlockOfs(const OSQHDR_LAYOUT& l) { return l.loop_area + (s32)sizeof(OSQHDR_LOOPAREA); }
constexpr s32 osqhdr_AinfOfs(const OSQHDR_LAYOUT& l, s32 loop_count) {
  return osqhdr_LoopBlockOfs(l) + (loop_count == 0 ? 0 : (s32)sizeof(OSQHDR_LOOPBLOCK));
}
static_assert(osqhdr_AinfOfs(OSQHDR_LAYOUT3, 0) == 0x18 && osqhdr_AinfOfs(OSQHDR_LAYOUT3, 1) == 0x2C);
static_assert(osqhdr_AinfOfs(OSQHDR_LAYOUT4, 0) == 0x24 && osqhdr_AinfOfs(OSQHDR_LAYOUT4, 1) == 0x38);
