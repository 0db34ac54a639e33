// The collision manager task, its range functions, the free functions and
// the creation and deletion of both managers. The queries are in
// CollisionManagerQuery.cpp.
#include "game/collision/CollisionManager.h"

#include <algorithm>
#include <cmath>

#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLocal.h"

using Vec3 = ov::_sSerial::_sVector3d;

// Turns queries and model boxes into cells of a horizontal grid that moves with a shared centre,
// and gives the rest of the game its way in to the manager. The range functions reduce a shape to
// inclusive X and Z cell indices and ignore height. The constructor publishes the manager through
// the global pointer, and the check module methods and free functions forward through that
// pointer, answering 0 while it is null. The free functions share one check module, so each writes
// its mask there just before forwarding. Deletion clears each global before terminating its task.
VRBCollisionManager* g_pCollisionManager = nullptr;

namespace {

// Borrowed, not owned: calc reads through it on each run, so whoever installs a position must set
// this back to null before that position goes away.
const Vec3* s_centerSource = nullptr;

}  // namespace

void vrbSetCollisionCenterSource(const Vec3* source) { s_centerSource = source; }
const Vec3* vrbGetCollisionCenterSource() { return s_centerSource; }

VRBCollisionManager::VRBCollisionManager(const VRBCollisionContext& context)
    : VRBCollisionManagerBase(context), m_SearchNext{} {
  // The free functions change only the mask of this module, so their queries run with whatever
  // other settings it holds.
  m_CheckModule = VRBCollisionCheckModule{};
  g_pCollisionManager = this;
  // One list head more than there are cells: the head at index m_iGridNum is the land list, so 400
  // cells need 401 heads.
  createHeads(m_iGridNum + 1);
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBCollisionManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &VRBCollisionManager::draw);
}

VRBCollisionManager::~VRBCollisionManager() {
  // delete_CollisionManager clears the global before this runs, and a new manager may have taken
  // it since; clearing it without the test would disconnect the newer one.
  if (g_pCollisionManager == this) g_pCollisionManager = nullptr;
}

void VRBCollisionManager::calc() {
  if (s_centerSource != nullptr) s_vecCenter = *s_centerSource;
}

int VRBCollisionManager::getIndexRangeL(const Vec3& end, const Vec3& start, VRBSIndexRange* range) const {
  // Taking the minimum and maximum of each axis makes the result independent of which way the
  // segment runs.
  return getIndexRangeMinMax(VRBSRange{std::min(end.x, start.x), std::min(end.z, start.z), std::max(end.x, start.x),
                                       std::max(end.z, start.z)},
                             range);
}

int VRBCollisionManager::getIndexRangeV(const Vec3& point, VRBSIndexRange* range) const {
  // The extents are relative to the centre, so the world bounds have to be worked out afresh on
  // each call.
  const f32 minX = s_vecCenter.x + m_fMinX, minZ = s_vecCenter.z + m_fMinZ;
  const f32 maxX = s_vecCenter.x + m_fMaxX, maxZ = s_vecCenter.z + m_fMaxZ;
  // Negated so that NaN is outside.
  if (!(point.x >= minX && point.x <= maxX && point.z >= minZ && point.z <= maxZ)) return 0;
  // The cast truncates, which equals rounding down here because points below the minimum are
  // already out. With minX -100, cells of 10 and 20 cells, x = 37 gives 13.7 and so cell 13, while
  // x = 100 gives 20 and is held to 19.
  const s32 x = std::min(static_cast<s32>((point.x - minX) / m_fGridSize), m_iGridNumX - 1);
  const s32 z = std::min(static_cast<s32>((point.z - minZ) / m_fGridSize), m_iGridNumZ - 1);
  *range = VRBSIndexRange{x, z, x, z};
  return 1;
}

int VRBCollisionManager::getIndexRangeS(const Vec3& centre, f32 radius, VRBSIndexRange* range) const {
  return getIndexRangeMinMax(VRBSRange{centre.x - radius, centre.z - radius, centre.x + radius, centre.z + radius},
                             range);
}

int VRBCollisionManager::getIndexRangeCCH(const Vec3& centre, f32 radius, VRBSIndexRange* range) const {
  return getIndexRangeS(centre, radius, range);
}

int VRBCollisionManager::getIndexRangeLColObj(const VRBPal::CollisionObject* object, const Mat34* matrix,
                                              VRBSIndexRange* range) const {
  if (object == nullptr) return 0;
  Vec3 a{object->m_vecAllmin.x, object->m_vecAllmin.y, object->m_vecAllmin.z};
  Vec3 b{object->m_vecAllmax.x, object->m_vecAllmax.y, object->m_vecAllmax.z};
  // A matrix can swap which corner is smaller, so the minimum and maximum are taken again below: a
  // half turn about Y sends x from 1..3 to -1..-3.
  if (matrix != nullptr) {
    a = vrbColli::mulPoint(*matrix, a);
    b = vrbColli::mulPoint(*matrix, b);
  }
  const int cells = getIndexRangeMinMax(
      VRBSRange{std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)}, range);
  // A range of 3 by 2 cells counts 6, which is over the limit of 4: it shrinks to the cell at its
  // minimum corner and still answers 4. The count therefore need not match the cells in the range.
  if (cells <= VRBCollisionGridModule::MAX_LINK) return cells;
  range->m_iMaxX = range->m_iMinX;
  range->m_iMaxZ = range->m_iMinZ;
  return VRBCollisionGridModule::MAX_LINK;
}

int VRBCollisionManager::getColPolNum(const VRBPal::CollisionObject* object) {
  if (object == nullptr || object->m_Data.getSize() <= 0) return 0;
  // Walked by the counts: only a block that passed the check (its owner's
  // initObject) is trusted; anything shorter than a header counts nothing.
  const s32* block = &object->m_Data[0];
  const size_t words = static_cast<size_t>(object->m_Data.getSize());
  // The array size is in 4-byte words, so the header size is divided by 4 to compare like with
  // like.
  if (words < sizeof(vrbColli::BlockHeader) / 4) return 0;
  const s32 groups = vrbColli::blockHeader(block)->groupNum;
  const unsigned char* at = vrbColli::firstGroup(block);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(block + words);
  int polygons = 0;
  for (s32 i = 0; i < groups; ++i) {
    if (static_cast<size_t>(end - at) < sizeof(vrbColli::GroupHeader)) break;
    const auto* group = reinterpret_cast<const vrbColli::GroupHeader*>(at);
    const size_t count = vrbColli::groupCount(group);
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // overflowing. If records took 64 bytes and 200 were left, 3 would fit and a count of 4 would
    // end the walk. Passing this test also keeps the next group's start within the block, so the
    // subtraction above stays non-negative.
    if (static_cast<size_t>(end - vrbColli::groupRecords(group)) / vrbColli::recordSize(group) < count) break;
    polygons += static_cast<int>(count);
    at = vrbColli::groupEnd(group);
  }
  // When the walk stops early, the groups before the stop are still counted.
  return polygons;
}

int VRBCollisionCheckModule::getCollisionL(const Vec3& end, const Vec3& start) const {
  return g_pCollisionManager != nullptr ? g_pCollisionManager->getCollisionL(this, end, start) : 0;
}

int VRBCollisionCheckModule::getCollisionV(const Vec3& point) const {
  return g_pCollisionManager != nullptr ? g_pCollisionManager->getCollisionV(this, point) : 0;
}

int VRBCollisionCheckModule::getCollisionSSearchNext(const Vec3& centre, f32 radius) const {
  return g_pCollisionManager != nullptr ? g_pCollisionManager->getCollisionSSearchNext(this, centre, radius) : 0;
}

int VRBCollisionCheckModule::getCollisionCCHSearchNext(const Vec3& centre, f32 radius) const {
  return g_pCollisionManager != nullptr ? g_pCollisionManager->getCollisionCCHSearchNext(this, centre, radius) : 0;
}

void VRBCollisionCheckModule::getCollisionSearchInit() const {
  if (g_pCollisionManager != nullptr) g_pCollisionManager->getCollisionSearchInit();
}

int vrbGetCollisionL(const Vec3& end, const Vec3& start, int mask) {
  if (g_pCollisionManager == nullptr) return 0;
  g_pCollisionManager->m_CheckModule.m_iType = mask;
  return g_pCollisionManager->getCollisionL(&g_pCollisionManager->m_CheckModule, end, start);
}

int vrbGetCollisionV(const Vec3& point, int mask) {
  if (g_pCollisionManager == nullptr) return 0;
  g_pCollisionManager->m_CheckModule.m_iType = mask;
  return g_pCollisionManager->getCollisionV(&g_pCollisionManager->m_CheckModule, point);
}

int vrbGetCollisionSSearchNext(const Vec3& centre, f32 radius, int mask) {
  if (g_pCollisionManager == nullptr) return 0;
  g_pCollisionManager->m_CheckModule.m_iType = mask;
  return g_pCollisionManager->getCollisionSSearchNext(&g_pCollisionManager->m_CheckModule, centre, radius);
}

int vrbGetCollisionCCHSearchNext(const Vec3& centre, f32 radius, int mask) {
  if (g_pCollisionManager == nullptr) return 0;
  g_pCollisionManager->m_CheckModule.m_iType = mask;
  return g_pCollisionManager->getCollisionCCHSearchNext(&g_pCollisionManager->m_CheckModule, centre, radius);
}

void vrbGetCollisionSearchInit() {
  if (g_pCollisionManager != nullptr) g_pCollisionManager->getCollisionSearchInit();
}

// This points into the shared record, which later hits overwrite, so a caller that needs the
// position for longer must copy it.
Vec3* vrbGetColliPosRef() { return &s_nlColliResult.pos; }

// Only the normal and the plane constant of this view are meaningful.
tagNL_COLLI_PLANE* vrbGetColliNrmRef() { return reinterpret_cast<tagNL_COLLI_PLANE*>(&s_nlColliResult.nrm); }

void vrbCollisionDataDraw() {}

void new_CollisionManager() {
  // The pointer from new can be dropped because the constructor stores it in g_pCollisionManager.
  if (g_pCollisionManager == nullptr) new VRBCollisionManager(CollisionManagerContext);
  if (g_pBodyCollisionManager == nullptr) new VRBBodyCollisionManager(BodyCollisionManagerContext);
}

int delete_CollisionManager() {
  if (VRBCollisionManager* task = g_pCollisionManager) {
    g_pCollisionManager = nullptr;
    task->terminate();
  }
  VRBBodyCollisionManager* body = g_pBodyCollisionManager;
  if (body == nullptr) return 0;
  g_pBodyCollisionManager = nullptr;
  body->terminate();
  return 1;
}
