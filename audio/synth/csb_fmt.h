// The cue-sheet file ("TALF"): a header, then chunks of tables, then synth
// records and sample data anywhere in the data. All numbers big-endian;
// offsets count from the file's first byte. The reader (orvau_csb.cpp) and
// the builder (csbbuild/) both take the layout from here.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace csb {

inline u32 load32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
inline u16 load16(const u8* p) { return (u16)(p[0] << 8 | p[1]); }
inline void store32(u8* p, u32 v) {
  p[0] = (u8)(v >> 24), p[1] = (u8)(v >> 16), p[2] = (u8)(v >> 8), p[3] = (u8)v;
}
inline void store16(u8* p, u16 v) { p[0] = (u8)(v >> 8), p[1] = (u8)v; }

constexpr u8 kMagic[4] = {'T', 'A', 'L', 'F'};
// Versions up to this one are refused.
constexpr u32 kOldestRefusedVersion = 0x50FF;

// Header fields.
constexpr u32 kHeaderRestSize = 4;  // bytes after the first 8: the first chunk is at 8 + this
constexpr u32 kHeaderVersion = 8;
constexpr u32 kHeaderDataSize = 12;
constexpr u32 kHeaderWalkLimit = 16;
constexpr u32 kHeaderCueCount = 40;
constexpr u32 kHeaderSize = 44;

// Chunks: tag, size of the rest, then (all but CUEL) an entry count and the
// entries; CUEL's entries start right after the size and number the
// header's cue count.
constexpr u32 kChunkHead = 8;
constexpr u32 kChunkCount = 8;
constexpr u32 kChunkEntries = 12;

// The chunk kinds the reader keeps, one row each.
#define CSB_CHUNKS(X) \
  X(CUEL, 16)         \
  X(MSAG, 4)          \
  X(PARG, 8)          \
  X(OUTG, 64)         \
  X(ADSR, 12)         \
  X(SSAG, 4)

enum class Chunk : u8 {
#define CSB_CHUNK_ID(tag, size) tag,
  CSB_CHUNKS(CSB_CHUNK_ID)
#undef CSB_CHUNK_ID
};

struct ChunkKind {
  char tag[5];
  u32 entrySize;
};
constexpr ChunkKind kChunkKinds[] = {
#define CSB_CHUNK_ROW(tag, size) {#tag, size},
    CSB_CHUNKS(CSB_CHUNK_ROW)
#undef CSB_CHUNK_ROW
};
constexpr int kChunkKindCount = sizeof(kChunkKinds) / sizeof(kChunkKinds[0]);
static_assert(kChunkKindCount == 6, "one row per kept chunk");

// CUEL entry fields.
constexpr u32 kCueId = 0;
constexpr u32 kCueSynth = 8;

// Synth kinds (the first byte of a synth record).
enum SynthKind : u8 { kMemorySynth = 1, kStreamSynth = 2, kRandomSynth = 3, kControlSynth = 4 };

// Memory synth record.
constexpr u32 kMemSize = 32;
constexpr u32 kMemChannels = 1;
constexpr u32 kMemPriority = 3;
constexpr u32 kMemAssignGroup = 4;
constexpr u32 kMemParamGroup = 6;
constexpr u32 kMemVolume = 8;
constexpr u32 kMemLength = 12;
constexpr u32 kMemData = 16;
constexpr u32 kMemRate = 22;
constexpr u32 kMemLoopStart = 24;
constexpr u32 kMemLoopEnd = 28;

// Random synth: count at 2, offsets from 4. Interactive-control synth: part
// count at 2, volume at 4, part offsets from 8.
constexpr u32 kRandomCount = 2;
constexpr u32 kRandomList = 4;
constexpr u32 kControlCount = 2;
constexpr u32 kControlVolume = 4;
constexpr u32 kControlList = 8;

// Interactive-control part, curve and point records.
constexpr u32 kPartSynth = 0;
constexpr u32 kPartLow = 4;
constexpr u32 kPartHigh = 6;
constexpr u32 kPartCurveCount = 8;
constexpr u32 kPartSilenceStop = 10;
constexpr u32 kPartCurves = 12;
constexpr u32 kCurveTarget = 0;
constexpr u32 kCurvePointCount = 2;
constexpr u32 kCurvePoints = 4;
constexpr u32 kPointSize = 12;

// How a chunk walk ended: at a zero tag or the walk limit, off the 4-byte
// grid, or at a chunk that leaves the data.
enum class WalkEnd { Done, OffGrid, Outside };

// Walks the chunks from `pos` while it is on the 4-byte grid, below `limit`
// and holds a non-zero tag. visit(offset of the chunk) returns false when
// the chunk's contents leave the `size` bytes of data.
template <typename F>
WalkEnd walk(const u8* d, u32 size, u32 limit, u64 pos, F visit) {
  for (;;) {
    if (pos % 4 != 0) return WalkEnd::OffGrid;
    if (pos >= limit) return WalkEnd::Done;
    if (pos + kChunkHead > size) return WalkEnd::Outside;
    if (load32(d + pos) == 0) return WalkEnd::Done;
    u64 next = pos + kChunkHead + load32(d + pos + 4);
    if (next > size || !visit((u32)pos)) return WalkEnd::Outside;
    pos = next;
  }
}

// The entry count of a counted chunk at `pos`, when its entries lie inside
// the data.
inline bool countedEntries(const u8* d, u32 size, u32 pos, u32 entrySize, u32* count) {
  if ((u64)pos + kChunkEntries > size) return false;
  *count = load32(d + pos + kChunkCount);
  return (u64)pos + kChunkEntries + (u64)*count * entrySize <= size;
}

// The bytes a synth record of this kind needs at `offset` of `size` bytes of
// data, its lists included; 0 when it does not fit or the kind is unknown.
inline u32 synthRecordSize(const u8* data, u32 size, u32 offset) {
  if (offset == 0 || offset >= size || size - offset < 4) return 0;
  const u8* r = data + offset;
  u64 need = 0;
  switch (r[0]) {
    case kMemorySynth: need = kMemSize; break;
    case kStreamSynth: need = 4; break;
    case kRandomSynth: need = kRandomList + 4ull * load16(r + kRandomCount); break;
    case kControlSynth: need = kControlList + 4ull * load16(r + kControlCount); break;
    default: return 0;
  }
  return need <= size - offset ? (u32)need : 0;
}

}  // namespace csb
