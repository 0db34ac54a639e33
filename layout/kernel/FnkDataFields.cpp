/*
 * Describes the layout's record types as tables, so that code can handle their fields by name,
 * type and offset without knowing the structs. Each record kind has a row in kFndRecords that
 * points to its field table. An array field carries the kind of its elements, which leads from the
 * trunk through branches and leaves down to single momenta. FndFindField searches one such table
 * by name.
 */
#include "layout/kernel/FnkDataFields.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "layout/kernel/FnkDataFormat.h"

namespace {

// The field's name is the member's own spelling, so renaming a struct member also changes the name
// that FndFindField matches. FND_RECORD_KINDS in the last place stands for no element kind, as it
// is one past the last valid index.
#define F(S, m, t, d) FndField{offsetof(S, m), FndType::t, #m, d, 0, FND_RECORD_KINDS}
// Stores the offset of the count member beside that of the array, so the length can be read from
// the same record, and the kind k of the elements.
#define ARRAY(S, m, c, k) FndField{offsetof(S, m), FndType::Array, #m, 0, offsetof(S, c), k}

constexpr FndField kTrunk[] = {
    F(_fndTrunkControl, flags, U32, 0),           F(_fndTrunkControl, radius, F32, 0),
    F(_fndTrunkControl, farDistance, F32, 0),     F(_fndTrunkControl, startDelay, F32, 0),
    F(_fndTrunkControl, endTime, F32, -1),        F(_fndTrunkControl, noticeCount, Count, 0),
    ARRAY(_fndTrunkControl, notices, noticeCount, FND_NOTICE),
    F(_fndTrunkControl, branchCount, Count, 0),
    ARRAY(_fndTrunkControl, branches, branchCount, FND_BRANCH),
};

constexpr FndField kNotice[] = {
    F(_fndNotice, time, F32, 0), F(_fndNotice, value1, S32, 0), F(_fndNotice, value2, S32, 0)};

// The flags value 1 is the RECORD_START bit. The life value -1 is negative, which the branch's
// post-exec pass takes as no end by time.
constexpr FndField kBranch[] = {
    F(_fndBranchControl, flags, U32, 1),
    F(_fndBranchControl, id, S32, 0),
    F(_fndBranchControl, radius, F32, 0),
    F(_fndBranchControl, farDistance, F32, 0),
    F(_fndBranchControl, startDelay, F32, 0),
    F(_fndBranchControl, life, F32, -1),
    F(_fndBranchControl, coordinateMode, U32, 0),
    F(_fndBranchControl, sourceBranch, U32, 0),
    F(_fndBranchControl, node, S32, -1),
    F(_fndBranchControl, keepRotation, U32, 0),
    F(_fndBranchControl, noticeValue1, S32, 0),
    F(_fndBranchControl, noticeValue2, S32, 0),
    F(_fndBranchControl, chainCount, Count, 0),
    ARRAY(_fndBranchControl, chains, chainCount, FND_CHAIN),
    F(_fndBranchControl, sortGroup, S32, 0),
    F(_fndBranchControl, repeat, S32, 0),
    F(_fndBranchControl, leafCount, Count, 0),
    ARRAY(_fndBranchControl, leaves, leafCount, FND_LEAF),
};

constexpr FndField kChain[] = {F(_fndBranchChain, flags, U32, 0), F(_fndBranchChain, keepRotation, U32, 0),
                               F(_fndBranchChain, targetBranch, U32, 0)};

// The four resource lists are written out by hand as pairs 8 bytes apart, a count and 4 bytes
// later its array: pair 3 has its count at +16 and its array at +20. These fixed steps must match
// the layout of the resources member; the compiler doesn't check them, unlike the offsets taken
// with offsetof.
constexpr u16 kResources = offsetof(_fndLeafControl, resources);
// A row's place in the table doesn't decide where its value lies, since each row carries its own
// offset. A count must still be the one its array row refers to.
constexpr FndField kLeaf[] = {
    F(_fndLeafControl, flags, U32, 0),
    F(_fndLeafControl, id, S32, 0),
    F(_fndLeafControl, inheritRotation, U32, 1),
    F(_fndLeafControl, lifeMin, F32, -1),
    F(_fndLeafControl, lifeMax, F32, -1),
    F(_fndLeafControl, startTime, F32, 0),
    F(_fndLeafControl, interval, F32, 0),
    F(_fndLeafControl, window, F32, 0),
    F(_fndLeafControl, probability, F32, 0),
    F(_fndLeafControl, countMin, F32, 1),
    F(_fndLeafControl, countMax, F32, -1),
    F(_fndLeafControl, nearDistance, F32, -1),
    F(_fndLeafControl, farDistance, F32, -1),
    F(_fndLeafControl, farPercentage, F32, 0),
    F(_fndLeafControl, farCountMin, F32, 0),
    F(_fndLeafControl, farCountMax, F32, 0),
    F(_fndLeafControl, noticeValue1, S32, 0),
    F(_fndLeafControl, noticeValue2, S32, 0),
    F(_fndLeafControl, radius, F32, 0),
    F(_fndLeafControl, nearClip, F32, 0),
    F(_fndLeafControl, farClip, F32, 0),
    F(_fndLeafControl, blendMode, U32, 0),
    F(_fndLeafControl, childCoordinateMode, U32, 0),
    F(_fndLeafControl, nodeMatrix, U32, 0),
    F(_fndLeafControl, node, S32, -1),
    F(_fndLeafControl, attachTarget, U32, 0),
    F(_fndLeafControl, drawMode, U32, 0),
    F(_fndLeafControl, x0, F32, 0),
    F(_fndLeafControl, y1, F32, 0),
    F(_fndLeafControl, x1, F32, 0),
    F(_fndLeafControl, y0, F32, 0),
    F(_fndLeafControl, kind, U32, 0),
    FndField{kResources + 0, FndType::Count, "resourceCount1", 0, 0, FND_RECORD_KINDS},
    FndField{kResources + 4, FndType::Array, "resources1", 0, kResources + 0, FND_RESOURCE_REF},
    FndField{kResources + 8, FndType::Count, "resourceCount2", 0, 0, FND_RECORD_KINDS},
    FndField{kResources + 12, FndType::Array, "resources2", 0, kResources + 8, FND_RESOURCE_REF},
    FndField{kResources + 16, FndType::Count, "resourceCount3", 0, 0, FND_RECORD_KINDS},
    FndField{kResources + 20, FndType::Array, "resources3", 0, kResources + 16, FND_RESOURCE_REF},
    FndField{kResources + 24, FndType::Count, "resourceCount4", 0, 0, FND_RECORD_KINDS},
    FndField{kResources + 28, FndType::Array, "resources4", 0, kResources + 24, FND_RESOURCE_REF},
    F(_fndLeafControl, attributeBits, U32, 0),
    F(_fndLeafControl, momentumListCount, Count, 0),
    ARRAY(_fndLeafControl, momentumLists, momentumListCount, FND_MOMENTUM_LIST),
};

constexpr FndField kResourceRef[] = {F(_fndResourceRef, slot, S32, 0)};

// The last level but one: each list holds its momenta as a counted array.
constexpr FndField kMomentumList[] = {
    F(_fndMomentumList, id, S32, 0),
    F(_fndMomentumList, startMatrixMode, U32, 0),
    F(_fndMomentumList, keepRotation, U32, 0),
    F(_fndMomentumList, node, S32, -1),
    F(_fndMomentumList, momentumCount, Count, 0),
    ARRAY(_fndMomentumList, momenta, momentumCount, FND_MOMENTUM),
};

// param is a block and not an array of records: its length comes from wordCount, and it has no
// element kind.
constexpr FndField kMomentum[] = {
    F(_fndMomentum, flags, U8, 0),
    F(_fndMomentum, moduleId, U32, 0),
    F(_fndMomentum, controlId, S32, 0),
    F(_fndMomentum, windowStart, F32, 0),
    F(_fndMomentum, windowEnd, F32, -1),
    F(_fndMomentum, wordCount, Count, 0),
    FndField{offsetof(_fndMomentum, param), FndType::Block, "param", 0, offsetof(_fndMomentum, wordCount),
             FND_RECORD_KINDS},
};

#undef F
#undef ARRAY

}  // namespace

// Rows are found by record kind, so their order must follow the FND_ constants: a new kind needs
// its row at the matching place, or array fields would lead to the wrong table. The size comes
// from the struct itself and follows changes to it.
const FndRecord kFndRecords[FND_RECORD_KINDS] = {
    {"_fndTrunkControl", "trunk", sizeof(_fndTrunkControl), kTrunk},
    {"_fndNotice", "notice", sizeof(_fndNotice), kNotice},
    {"_fndBranchControl", "branch", sizeof(_fndBranchControl), kBranch},
    {"_fndBranchChain", "chain", sizeof(_fndBranchChain), kChain},
    {"_fndLeafControl", "leaf", sizeof(_fndLeafControl), kLeaf},
    {"_fndResourceRef", "resource", sizeof(_fndResourceRef), kResourceRef},
    {"_fndMomentumList", "momentumList", sizeof(_fndMomentumList), kMomentumList},
    {"_fndMomentum", "momentum", sizeof(_fndMomentum), kMomentum},
};
static_assert(std::size(kFndRecords) == FND_RECORD_KINDS);

// Compares whole names with case, in table order, and gives null for an unknown name, so callers
// must check. The name must be a terminated string, not null. The result points into the record's
// table and isn't the caller's to free.
const FndField* FndFindField(const FndRecord& record, const char* name) {
  for (const FndField& f : record.fields)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}
