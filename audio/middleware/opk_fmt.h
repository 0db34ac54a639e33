// The OPK archive as it lies on disk, and the partition record the file
// handles fill from it. The loader (osqf_pt.cpp), the writer (opkpack) and
// the fuzz target share these definitions, so the layout is described once.
//
// An archive is a table followed by its files, back to back, each starting
// on a 2048-byte sector boundary, in table order. The table (little-endian):
//   bytes 0..2        "OPK" (byte 3 is not examined; the writer puts 0)
//   bytes 4..7        number of files
//   8 + 8k .. 11 + 8k  byte offset of file k from the archive's start
//   12 + 8k .. 15 + 8k byte size of file k
// Only the offset of file 0 is read back; the others follow from the sizes.
//
// Normal mode keeps each file's size as a 16-bit sector count, so a file
// must be shorter than 65536 sectors and reads back as sectors * 2048 bytes.
// Long mode keeps exact 32-bit byte sizes.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace opk {

constexpr s32 kSectorSize = 2048;
constexpr char kMagic[3] = {'O', 'P', 'K'};
constexpr s32 kHeaderSize = 8;     // magic and count
constexpr s32 kEntrySize = 8;      // offset and size
constexpr s64 kMaxFiles = 65535;   // the record keeps the count in 16 bits
constexpr s64 kMaxNormalSectors = 65535;

enum Mode : u8 { MODE_NORMAL = 0, MODE_LONG = 1 };

// sct(b): sectors that hold b bytes.
constexpr s64 Sectors(s64 bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

constexpr u32 LoadLe32(const u8* p) {
  return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}
constexpr void StoreLe32(u8* p, u32 v) {
  p[0] = (u8)v;
  p[1] = (u8)(v >> 8);
  p[2] = (u8)(v >> 16);
  p[3] = (u8)(v >> 24);
}

// Bytes of the table of an archive of n files, and where file 0 starts when
// the table is followed directly by the files.
constexpr s64 TableBytes(s64 nfiles) { return kHeaderSize + kEntrySize * nfiles; }
constexpr s64 FirstFileOffset(s64 nfiles) { return Sectors(TableBytes(nfiles)) * kSectorSize; }

// A partition record: this fixed head, then the file table in the mode's
// form (normal: a 16-bit first sector and one 16-bit sector count per file;
// long: a 32-bit first byte offset and one 32-bit byte size per file). The
// record lives in caller memory (host byte order) and holds no pointer, so
// its layout is the same on every machine.
struct PtInfo {
  s32 reserved;       // 0
  s32 size;           // bytes of the record
  s32 nfile;
  u16 nfile16;
  u8 zero;
  u8 mode;            // Mode
  char fname[256];    // the file that holds the archive
  s32 attr;           // its open attribute
  s32 start_sct;      // the archive's first sector in that file
};
static_assert(sizeof(PtInfo) == 280);
static_assert(offsetof(PtInfo, nfile16) == 12 && offsetof(PtInfo, mode) == 15);
static_assert(offsetof(PtInfo, fname) == 16 && offsetof(PtInfo, attr) == 272 && offsetof(PtInfo, start_sct) == 276);

// Where the table starts in a record, the bytes cleared when a load starts,
// and the record's size for n files in each mode.
constexpr s32 kPtTableOffset = 280;
constexpr s32 kPtClearBytes = 284;
constexpr s32 PtInfoSize(s64 nfiles, u8 mode) {
  return mode == MODE_LONG ? (s32)(288 + 4 * nfiles) : (s32)((284 + 2 * nfiles) & ~3);
}

}  // namespace opk
