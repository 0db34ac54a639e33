/*
 * Maps world positions and boxes around a shared moving centre to square cells, and keeps for each
 * cell a doubly linked list of the links placed in it. A derived grid allocates the list heads
 * with createHeads; a link is bound to a grid, asks it for a cell and is appended at that list's
 * tail. Besides the cell lists, a grid chains the links bound to it, so that its destructor can
 * detach them and their later attempts to link are refused. Moving the centre relinks nothing: a
 * node stays in its cell until it is unlinked and linked again.
 */
#include "game/collision/CollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/collision/CollisionManager.h"
#include "game/shell/debug/Console.h"

using Vec3 = ov::_sSerial::_sVector3d;

const VRBCollisionContext CollisionManagerContext = {20, 20, 400.0f, -9, -9};
const VRBCollisionContext BodyCollisionManagerContext = {20, 20, 50.0f, -9, -9};

Vec3 VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};

void vrbSetCollisionCenter(const Vec3& position) { VRBCollisionManagerBase::s_vecCenter = position; }

VRBCollisionManagerBase::VRBCollisionManagerBase(const VRBCollisionContext& context)
    : m_pHitBuffer(new VRBCollisionHitRecord[kHitBufferSize]),
      m_iGridNumX(context.m_iGridNumX),
      m_iGridNumZ(context.m_iGridNumZ),
      m_fGridSize(context.m_fGridSize),
      m_iOriginX(context.m_iOriginX),
      m_iOriginZ(context.m_iOriginZ),
      m_iGridNum(context.m_iGridNumX * context.m_iGridNumZ),
      m_pHead(nullptr) {
  // Half a cell is taken off so that a cell's centre, not its edge, falls on a multiple of the
  // size. For the body grid the minimum is -9 * 50 - 25 = -475 and the maximum 11 * 50 - 25 = 525.
  const f32 half = m_fGridSize / 2;
  m_fMinX = static_cast<f32>(m_iOriginX) * m_fGridSize - half;
  m_fMaxX = static_cast<f32>(m_iGridNumX + m_iOriginX) * m_fGridSize - half;
  m_fMinZ = static_cast<f32>(m_iOriginZ) * m_fGridSize - half;
  m_fMaxZ = static_cast<f32>(m_iGridNumZ + m_iOriginZ) * m_fGridSize - half;
}

VRBCollisionManagerBase::~VRBCollisionManagerBase() {
  // Nodes still linked would keep pointing at freed heads: detach them all.
  int detached = 0;
  for (int i = 0; i < m_iHeadNum; ++i) {
    VRBCollisionLink* node = m_pHead[i].m_pNext;
    m_pHead[i].m_pNext = nullptr;
    m_ppTail[i] = &m_pHead[i];
    while (node != nullptr) {
      VRBCollisionLink* next = node->m_pNext;
      node->m_pPrev = node->m_pNext = nullptr;
      node->m_iCell = -1;
      ++detached;
      node = next;
    }
  }
  if (detached != 0) g_dbgConsole.errPrintf("collision grid destroyed; links still in its cells: %d\n", detached);
  // Each head's destructor takes it off the m_pBound chain, so this has to run before the memory
  // is freed; the walk further down would otherwise step through freed heads.
  for (int i = m_iHeadNum - 1; i >= 0; --i) m_pHead[i].~VRBCollisionLink();
  ::operator delete(static_cast<void*>(m_pHead));
  delete[] m_ppTail;
  // What is still bound belongs to owners that outlive the grid.
  for (VRBCollisionLink* link = m_pBound; link != nullptr;) {
    VRBCollisionLink* next = link->m_pBoundNext;
    link->m_pManager = nullptr;
    link->m_pBoundPrev = link->m_pBoundNext = nullptr;
    link->m_bGridGone = true;
    link = next;
  }
  delete[] m_pHitBuffer;
}

void VRBCollisionManagerBase::createHeads(int count) {
  m_pHead = static_cast<VRBCollisionLink*>(::operator new(sizeof(VRBCollisionLink) * static_cast<size_t>(count)));
  m_ppTail = new VRBCollisionLink*[static_cast<size_t>(count)];
  for (int i = 0; i < count; ++i) {
    // Placement new lets each head be bound to this grid; a plain array new would take the default
    // argument and bind them to g_pCollisionManager.
    new (&m_pHead[i]) VRBCollisionLink(this);
    m_ppTail[i] = &m_pHead[i];
  }
  m_iHeadNum = count;
}

void VRBCollisionManagerBase::bind(VRBCollisionLink* link) {
  link->m_pBoundPrev = nullptr;
  link->m_pBoundNext = m_pBound;
  if (m_pBound != nullptr) m_pBound->m_pBoundPrev = link;
  m_pBound = link;
}

void VRBCollisionManagerBase::unbind(VRBCollisionLink* link) {
  if (link->m_pBoundPrev != nullptr) {
    link->m_pBoundPrev->m_pBoundNext = link->m_pBoundNext;
  } else if (m_pBound == link) {
    m_pBound = link->m_pBoundNext;
  }
  if (link->m_pBoundNext != nullptr) link->m_pBoundNext->m_pBoundPrev = link->m_pBoundPrev;
  link->m_pBoundPrev = link->m_pBoundNext = nullptr;
}

int VRBCollisionManagerBase::getGridIDFromPos(const Vec3& position) const {
  // With the centre at 0 on the body grid, x = 60 gives (60 + 475) / 50 = 10.7, column 10, and z =
  // -475 gives row 0: index 10 * 20 + 0 = 200. The far edge is outside: x = 525 gives 20, which is
  // refused.
  const f32 fx = (position.x - (s_vecCenter.x + m_fMinX)) / m_fGridSize;
  const f32 fz = (position.z - (s_vecCenter.z + m_fMinZ)) / m_fGridSize;
  // Negated comparisons so that NaN lands outside too.
  if (!(fx >= 0 && fx < static_cast<f32>(m_iGridNumX)) || !(fz >= 0 && fz < static_cast<f32>(m_iGridNumZ))) return -1;
  return getGridIDFromXZ(static_cast<int>(fx), static_cast<int>(fz));
}

VRBCollisionLink* VRBCollisionManagerBase::getHead(int cell) {
  return cell >= 0 && cell < m_iHeadNum ? &m_pHead[cell] : nullptr;
}

VRBCollisionLink* VRBCollisionManagerBase::getLinkTailPtr(int cell) {
  return cell >= 0 && cell < m_iHeadNum ? m_ppTail[cell] : nullptr;
}

namespace {

// First and last cell of one axis for a box that meets the grid. The first
// index is kept below the count too, so a box lying on the far edge takes
// the last cell rather than an empty range.
void axisRange(f32 boxMin, f32 boxMax, f32 gridMin, f32 gridMax, f32 size, s32 count, s32* first, s32* last) {
  *first = static_cast<s32>((std::max(boxMin, gridMin) - gridMin) / size);
  *last = static_cast<s32>((std::min(gridMax, boxMax) - gridMin) / size);
  *first = std::clamp(*first, 0, count - 1);
  *last = std::clamp(*last, 0, count - 1);
}

}  // namespace

int VRBCollisionManagerBase::getIndexRangeMinMax(const VRBSRange& box, VRBSIndexRange* range) const {
  const f32 gridMinX = s_vecCenter.x + m_fMinX;
  const f32 gridMaxX = s_vecCenter.x + m_fMaxX;
  const f32 gridMinZ = s_vecCenter.z + m_fMinZ;
  const f32 gridMaxZ = s_vecCenter.z + m_fMaxZ;
  const f32 values[] = {box.m_fMinX, box.m_fMinZ, box.m_fMaxX, box.m_fMaxZ, gridMinX, gridMaxX, gridMinZ, gridMaxZ};
  // Comparisons with NaN are false, so without this test such a box would pass as one that meets
  // the grid and then be cast to an integer.
  for (f32 v : values) {
    if (!std::isfinite(v)) return 0;
  }
  if (gridMinX > box.m_fMaxX || box.m_fMinX > gridMaxX || gridMinZ > box.m_fMaxZ || box.m_fMinZ > gridMaxZ) return 0;
  // An inverted box holds no cells.
  if (box.m_fMinX > box.m_fMaxX || box.m_fMinZ > box.m_fMaxZ) return 0;
  VRBSIndexRange r;
  // On the body grid centred at 0, x from -30 to 80 gives 445 / 50 and 555 / 50, columns 8 to 11;
  // z from -10 to 10 stays in row 9, so the result is 4 cells.
  axisRange(box.m_fMinX, box.m_fMaxX, gridMinX, gridMaxX, m_fGridSize, m_iGridNumX, &r.m_iMinX, &r.m_iMaxX);
  axisRange(box.m_fMinZ, box.m_fMaxZ, gridMinZ, gridMaxZ, m_fGridSize, m_iGridNumZ, &r.m_iMinZ, &r.m_iMaxZ);
  *range = r;
  return (r.m_iMaxX - r.m_iMinX + 1) * (r.m_iMaxZ - r.m_iMinZ + 1);
}

int VRBCollisionManagerBase::getIndexRangeMinMax(const Vec3& min, const Vec3& max, VRBSIndexRange* range) const {
  return getIndexRangeMinMax(VRBSRange{min.x, min.z, max.x, max.z}, range);
}

Vec3 VRBCollisionManagerBase::getGridCenter(int) const { return {0, 0, 0}; }

VRBCollisionLink::VRBCollisionLink(VRBCollisionManagerBase* grid) {
  if (grid == nullptr) grid = g_pCollisionManager;
  m_pManager = grid;
  if (grid != nullptr) grid->bind(this);
}

VRBCollisionLink::~VRBCollisionLink() {
  unlink();
  if (m_pManager != nullptr) m_pManager->unbind(this);
}

void VRBCollisionLink::unlink() {
  if (m_pPrev == nullptr) return;
  m_pPrev->m_pNext = m_pNext;
  if (m_pNext != nullptr) {
    m_pNext->m_pPrev = m_pPrev;
  } else {
    // A linked node's grid is still there: a grid that goes detaches its
    // nodes first, and a node changes grids only unlinked.
    m_pManager->m_ppTail[m_iCell] = m_pPrev;
  }
  m_pPrev = m_pNext = nullptr;
  m_iCell = -1;
}

void VRBCollisionLink::setManager(VRBCollisionManagerBase* grid) {
  // Has to come first: unlinking the last node writes the tail of the grid it leaves, found
  // through m_pManager.
  unlink();
  if (m_pManager != nullptr) m_pManager->unbind(this);
  m_pManager = grid;
  m_bGridGone = false;
  m_bReported = false;
  if (grid != nullptr) grid->bind(this);
}

bool VRBCollisionLink::refuse(const char* why, int cell) {
  if (!m_bReported) {
    m_bReported = true;
    g_dbgConsole.errPrintf("collision link not linked into cell %d: %s\n", cell, why);
  }
  return false;
}

bool VRBCollisionLink::setLink(int cell) {
  if (m_pManager == nullptr) return refuse(m_bGridGone ? "its grid was destroyed" : "it has no grid", cell);
  // Linking a node twice would overwrite its neighbours and leave the old list still pointing at
  // it.
  if (isLinked()) return refuse("it is linked already", cell);
  VRBCollisionLink* tail = m_pManager->getLinkTailPtr(cell);
  if (tail == nullptr) return refuse("no such cell", cell);
  tail->m_pNext = this;
  m_pPrev = tail;
  m_pNext = nullptr;
  m_iCell = cell;
  m_pManager->m_ppTail[cell] = this;
  return true;
}

bool VRBCollisionLink::setLink(int x, int z) {
  // With no grid, the call only reaches the refusal there, which picks the reason.
  if (m_pManager == nullptr) return setLink(-1);
  // Each axis is checked by itself because a bad pair can still give a valid index: on 20 x 20
  // cells (0, 20) yields 20, the cell (1, 0).
  if (x < 0 || x >= m_pManager->m_iGridNumX || z < 0 || z >= m_pManager->m_iGridNumZ) {
    return refuse("no such cell", m_pManager->getGridIDFromXZ(x, z));
  }
  return setLink(m_pManager->getGridIDFromXZ(x, z));
}

bool VRBCollisionLink::setLink(const Vec3& position) {
  if (m_pManager == nullptr) return setLink(-1);
  const int cell = m_pManager->getGridIDFromPos(position);
  return cell < 0 ? refuse("the position is outside the grid", cell) : setLink(cell);
}

bool VRBCollisionLink::setLink() {
  if (m_pManager == nullptr) return setLink(-1);
  const int land = m_pManager->getGridIDLand();
  return land < 0 ? refuse("the grid has no land cell", land) : setLink(land);
}
