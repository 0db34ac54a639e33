// The layout images: layout data (".fnd", an FNDA chunk) and layout
// resources (".fnr", an FNRS chunk). Every multi-byte field is in this
// machine's (little-endian) order; pointer fields are ZvPtr (chunk offsets in
// a file, solved in place, see layout/math/ZvChunkAdr.h). The records are
// read directly from the solved image; their byte layouts are pinned below.
//
// Solving checks everything first: the offset list, then a walk of every
// record reachable from the header, each whole inside the image, and every
// non-zero pointer field on the way named by the list (one it does not name
// would keep its chunk offset). A refused image is left byte for byte as it
// came, with one "[Fnk][Err]" line on the report channel saying why. Main
// thread only (the solvers report).
#pragma once

#include <cstddef>
#include <span>

#include "base/platform/Types.h"
#include "layout/math/ZvChunkAdr.h"

// The header common to FNDA and FNRS.
struct ZvChunk {
  char magic[4];  // "FNDA" or "FNRS"
  u32 unread4[2];
  u16 state;  // bit 8 (0x0100): pointers solved; 0 in a file
  u16 unread14;
  u32 version;  // kFnkChunkVersion
  u32 count;    // trunks (FNDA) or resources (FNRS)
  u32 pof0Offset;
};
static_assert(sizeof(ZvChunk) == 28 && offsetof(ZvChunk, state) == 12 && offsetof(ZvChunk, version) == 16 &&
              offsetof(ZvChunk, count) == 20 && offsetof(ZvChunk, pof0Offset) == 24);

constexpr u32 kFnkChunkVersion = 2004083102;
constexpr u16 kFnkChunkSolved = 0x0100;
// The runtime's own version, printed beside a refused chunk's.
constexpr s32 kFnkRuntimeVersion = 20040831;
constexpr s32 kFnkRuntimeRevision = 2;

constexpr u8 kFndDataType32 = 0x32;  // '2': 32-bit data
constexpr u8 kFndDataType64 = 0x64;  // 'd': refused

// The POF0 block at the header's pof0Offset.
struct ZvPOF0Block {
  char magic[4];  // "POF0"
  u32 unread4;
  u32 listOffset;  // from the block's start to the offset list
};
static_assert(sizeof(ZvPOF0Block) == 12);

struct _fndNotice {
  f32 time;
  s32 value1;
  s32 value2;
};
static_assert(sizeof(_fndNotice) == 12);

struct _fndBranchChain {
  u32 flags;  // bit 0 restart a running target; bit 1 hand over the matrix
  u32 keepRotation;
  u32 targetBranch;
};
static_assert(sizeof(_fndBranchChain) == 12);

// The start of a resource reference: the resource slot index.
struct _fndResourceRef {
  s32 slot;
};

// A module kind's parameter words (laid out per kind).
struct _fndMomParam {
  u32 words[1];
};

struct _fndMomentum {
  u8 flags;  // bit 0 keep calling; bit 1 keep affection; bit 2 time base; bit 3 debug
  u8 unread1[3];
  u32 moduleId;
  s32 controlId;
  f32 windowStart;
  f32 windowEnd;  // negative: open
  u32 wordCount;  // 32-bit words in the parameter block
  ZvPtr<_fndMomParam> param;
};
static_assert(sizeof(_fndMomentum) == 28 && offsetof(_fndMomentum, moduleId) == 4 &&
              offsetof(_fndMomentum, wordCount) == 20 && offsetof(_fndMomentum, param) == 24);

struct _fndMomentumList {
  u32 unread0;
  s32 id;
  u32 startMatrixMode;  // 0 none, 1 leaf matrix, 2 times a node matrix
  u32 keepRotation;
  s32 node;
  u32 momentumCount;
  ZvPtr<ZvPtr<_fndMomentum>> momenta;
};
static_assert(sizeof(_fndMomentumList) == 28 && offsetof(_fndMomentumList, momenta) == 24);

// One of a leaf control's four resource lists.
struct _fndResourceList {
  u32 count;
  ZvPtr<ZvPtr<_fndResourceRef>> refs;
};

struct _fndLeafControl {
  u32 flags;
  s32 id;
  u32 inheritRotation;
  f32 lifeMin;  // negative: endless
  f32 lifeMax;  // negative: exactly the minimum
  f32 startTime;
  f32 unread24;
  f32 interval;
  f32 window;  // negative: open
  f32 probability;
  f32 countMin;
  f32 countMax;
  f32 nearDistance;  // squared
  f32 farDistance;   // squared
  f32 farPercentage;
  f32 farCountMin;
  f32 farCountMax;
  s32 noticeValue1;
  s32 noticeValue2;
  f32 radius;
  f32 nearClip;  // squared
  f32 farClip;   // squared
  u32 blendMode;
  u32 childCoordinateMode;
  u32 nodeMatrix;
  s32 node;
  u32 attachTarget;
  u32 drawMode;
  f32 x0;
  f32 y1;
  f32 x1;
  f32 y0;
  u32 kind;  // 0 model, 4 text, 5 camera, 7 UV reset, 8 textured quad
  _fndResourceList resources[4];
  u32 attributeBits;
  u32 unread168[3];
  u32 momentumListCount;
  ZvPtr<ZvPtr<_fndMomentumList>> momentumLists;
};
static_assert(sizeof(_fndLeafControl) == 188 && offsetof(_fndLeafControl, noticeValue1) == 68 &&
              offsetof(_fndLeafControl, blendMode) == 88 && offsetof(_fndLeafControl, x0) == 112 &&
              offsetof(_fndLeafControl, kind) == 128 && offsetof(_fndLeafControl, resources) == 132 &&
              offsetof(_fndLeafControl, attributeBits) == 164 && offsetof(_fndLeafControl, momentumListCount) == 180 &&
              offsetof(_fndLeafControl, momentumLists) == 184);

struct _fndBranchControl {
  u32 flags;
  s32 id;
  f32 radius;
  f32 farDistance;  // squared
  f32 startDelay;
  f32 life;  // negative: never ends
  u32 coordinateMode;
  u32 sourceBranch;
  s32 node;
  u32 keepRotation;
  s32 noticeValue1;
  s32 noticeValue2;
  u32 chainCount;
  ZvPtr<ZvPtr<_fndBranchChain>> chains;
  s32 sortGroup;
  s32 repeat;
  u32 leafCount;
  ZvPtr<ZvPtr<_fndLeafControl>> leaves;
};
static_assert(sizeof(_fndBranchControl) == 72 && offsetof(_fndBranchControl, chainCount) == 48 &&
              offsetof(_fndBranchControl, chains) == 52 && offsetof(_fndBranchControl, leaves) == 68);

struct _fndTrunkControl {
  u32 unread0;
  u32 flags;
  u32 unread8;
  f32 radius;
  f32 farDistance;  // squared
  f32 startDelay;
  f32 endTime;  // negative: never
  u32 noticeCount;
  ZvPtr<ZvPtr<_fndNotice>> notices;
  u32 branchCount;
  ZvPtr<ZvPtr<_fndBranchControl>> branches;
};
static_assert(sizeof(_fndTrunkControl) == 44 && offsetof(_fndTrunkControl, noticeCount) == 28 &&
              offsetof(_fndTrunkControl, branches) == 40);

// A trunk's own small header: word 8 is the offset of its _fndTrunkControl
// from this header's start.
struct _fndTrunkChunk {
  u32 unread0[2];
  u32 controlOffset;
};
static_assert(sizeof(_fndTrunkChunk) == 12);

struct _fndTrunkEntry {
  ZvPtr<_fndTrunkChunk> chunk;  // 0: no trunk at this index
  u32 param;                    // handed to the game unchanged
};

struct _fndHeader {
  ZvChunk chunk;
  u8 dataType;       // kFndDataType32, kFndDataType64, or untested
  char byteOrder[2];  // "BE" or "LE", tested for kFndDataType32
  u8 unread31;
  // Then chunk.count _fndTrunkEntry.
  _fndTrunkEntry* trunks() { return reinterpret_cast<_fndTrunkEntry*>(this + 1); }
};
static_assert(sizeof(_fndHeader) == 32 && sizeof(_fndTrunkEntry) == 8);

struct _fnrEntry {
  ZvPtr<u8> chunk;  // the resource chunk; 0: empty slot
  u32 virtualId;
};

struct _fnrHeader {
  ZvChunk chunk;
  // Then chunk.count _fnrEntry.
  _fnrEntry* resources() { return reinterpret_cast<_fnrEntry*>(this + 1); }
};
static_assert(sizeof(_fnrHeader) == 28 && sizeof(_fnrEntry) == 8);

// Kind tags of attached resource slots (four characters, the first in the
// most significant byte).
enum FnkResourceKind : u32 {
  FNK_KIND_MODEL = 0x484D444C,    // "HMDL" scene database with shapes
  FNK_KIND_TEXTURE = 0x48544558,  // "HTEX" scene database without shapes
  FNK_KIND_MOTION = 0x484D4F54,   // "HMOT" animation database
  FNK_KIND_CAMERA = 0x4843414D,   // "HCAM"
  FNK_KIND_FONT = 0x48544654,     // "HTFT" text-table font
  FNK_KIND_BSP = 0x48425350,      // "HBSP" destroyed as a model, never attached
};

// What the solvers' reports name: the file being solved (its bank and
// entry), set by the caller around its calls on the calling thread; an inner
// one stands for its lifetime, then the outer one again. Without one the
// reports name no file. The text is the caller's and must outlive the object.
class FnkReportSubject {
 public:
  explicit FnkReportSubject(const char* subject);
  ~FnkReportSubject();
  FnkReportSubject(const FnkReportSubject&) = delete;
  FnkReportSubject& operator=(const FnkReportSubject&) = delete;

 private:
  const char* m_outer;
};

// Solves the FNDA chunk of `size` bytes in place once (the solved bit), after
// checking it whole; a chunk already solved is walked again against its
// offset list. The header, or null (refused, no byte changed; a "[Fnk][Err]"
// line on the report channel, vud::Platform::diagnosis, says why, followed by
// the report subject in parentheses when one is set).
_fndHeader* FnkSolveChunkFNDA(ZvChunk* chunk, size_t size);
_fnrHeader* FnkSolveChunkFNRS(ZvChunk* chunk, size_t size);
// True for the magic and version this runtime reads.
bool FnkVersionCheckFNDA(const ZvChunk* chunk);
bool FnkVersionCheckFNRS(const ZvChunk* chunk);

// Accessors of solved headers; a null or wrong-magic header, or an index not
// below the count, gives 0 or null.
u32 FnkGetTrunkNum(_fndHeader* header);
_fndTrunkControl* FnkGetTrunkData(_fndHeader* header, u32 index);
u32 FnkGetTrunkParam(_fndHeader* header, u32 index);
u32 FnkGetResourceNum(_fnrHeader* header);
u8* FnkGetResourceData(_fnrHeader* header, u32 index);
u32 FnkGetVirtualResourceId(_fnrHeader* header, u32 index);

// The total length of the resource chunk at p with `available` bytes: an
// object stream ("PALX": 16 plus word 8; "XLAP": the same byte-swapped) or a
// plain chunk (word 4). 0 when its header does not fit.
u64 FnkResourceChunkLength(const u8* p, size_t available);
