// The collision grid: square cells in the horizontal X-Z plane around a
// centre that follows the ride vehicle, each cell a list of links, and the
// links by which collision bodies hang into the cells under their boxes.
//
// Cell i along X is centred at (origin X + i) x cell size from the centre,
// so with origin -9 cell 9 sits on the centre and the grid reaches 9.5 cells
// to the negative side and 10.5 to the positive. Cell (x, z) has the index
// x * count Z + z; a grid may own one more list after its cells, the land
// cell (index = cell count), which has no position and holds the bodies that
// are linked once (the stage ground).
//
// Ownership: the grid owns its heads (one per cell, plus the land cell), the
// tails of their lists and its hit buffer; links belong to their owners
// (modules) and only point to the grid. A grid knows every link bound to
// it, so when it goes while bodies are still linked it detaches them
// (reporting how many) and a link bound to it refuses to link again
// (reporting it) instead of touching freed memory.
//
// Errors are console errors (g_dbgConsole); nothing throws. Main thread
// only: the lists have no locks, and the centre is one static shared by
// every grid of the program.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionData.h"

class VRBCollisionModule;
class VRBCollisionLink;

// A grid's shape, read-only.
struct VRBCollisionContext {
  s32 m_iGridNumX;  // cells along X
  s32 m_iGridNumZ;  // cells along Z
  f32 m_fGridSize;  // edge of a square cell, world units
  s32 m_iOriginX;   // index offset of cell 0 along X (see above)
  s32 m_iOriginZ;
};

// The ground collision grid (20 x 20 cells of 400: -3800 to 4200 around the
// centre) and the body grid (20 x 20 of 50: -475 to 525).
extern const VRBCollisionContext CollisionManagerContext;
extern const VRBCollisionContext BodyCollisionManagerContext;

// A horizontal box.
struct VRBSRange {
  f32 m_fMinX, m_fMinZ, m_fMaxX, m_fMaxZ;
};

// A block of cells, both ends inclusive.
struct VRBSIndexRange {
  s32 m_iMinX, m_iMinZ, m_iMaxX, m_iMaxZ;
};

// What a query hit and where it was tested: the module, the matrix it was
// tested with (the unit matrix when it has none) and the low-level record as
// the module's test found it. Holds pointers: copy it whole.
struct VRBColliExResult {
  VRBCollisionModule* m_pModule;
  const ov::_sSerial::_sMatrix34* m_pMatrix;
  tagNL_COLLI_RESULT m_Result;
};

// One stored hit of a query: its sort key, the records as the module left
// them (in world space) and the data word of the link it was found through.
struct VRBCollisionHitRecord {
  f32 m_fLength2;
  tagNL_COLLI_RESULT m_Result;
  VRBColliExResult m_ExResult;
  void* m_pData;
};

class VRBCollisionManagerBase {
 public:
  static constexpr int kHitBufferSize = 128;

  // Copies the context, computes the cell count and the extents and
  // allocates the hit buffer; the heads come from the derived grid
  // (createHeads).
  explicit VRBCollisionManagerBase(const VRBCollisionContext& context);
  // Detaches every node still in a list (one console error with the count),
  // unbinds every link bound here, frees the heads and the hit buffer.
  virtual ~VRBCollisionManagerBase();
  VRBCollisionManagerBase(const VRBCollisionManagerBase&) = delete;
  VRBCollisionManagerBase& operator=(const VRBCollisionManagerBase&) = delete;

  // The land cell's index, or -1 when the grid has none (this base).
  virtual int getGridIDLand() const { return -1; }
  // The first node of the land cell, or null (this base: always null).
  virtual VRBCollisionLink* getLandLink() { return nullptr; }

  // x * count Z + z; no range check.
  int getGridIDFromXZ(int x, int z) const { return x * m_iGridNumZ + z; }
  // The cell under a position, or -1 when it lies outside the grid or is
  // not finite.
  int getGridIDFromPos(const ov::_sSerial::_sVector3d& position) const;
  // The last node of a cell's list, the head when it is empty; null for an
  // index that has no head. Kept by the grid, so it costs no walk.
  VRBCollisionLink* getLinkTailPtr(int cell);
  // The head of a cell (the land cell included), or null.
  VRBCollisionLink* getHead(int cell);

  // The cells under a box: their number, 0 when the box misses the grid
  // (touching its edge does not miss), with the range left untouched. A box
  // or centre that is not finite misses.
  int getIndexRangeMinMax(const VRBSRange& box, VRBSIndexRange* range) const;
  // The same with the box (min.x, min.z, max.x, max.z); not sorted.
  int getIndexRangeMinMax(const ov::_sSerial::_sVector3d& min, const ov::_sSerial::_sVector3d& max,
                          VRBSIndexRange* range) const;
  // (0, 0, 0) for every cell; kept for completeness.
  ov::_sSerial::_sVector3d getGridCenter(int cell) const;

  // Heads allocated (cells, plus the land cell when there is one).
  int getHeadNum() const { return m_iHeadNum; }

  VRBCollisionHitRecord* m_pHitBuffer;  // kHitBufferSize records
  s32 m_iGridNumX;
  s32 m_iGridNumZ;
  f32 m_fGridSize;
  s32 m_iOriginX;
  s32 m_iOriginZ;
  s32 m_iGridNum;  // m_iGridNumX * m_iGridNumZ
  // Extents relative to the centre.
  f32 m_fMinX, m_fMaxX, m_fMinZ, m_fMaxZ;
  VRBCollisionLink* m_pHead;  // m_iHeadNum heads, by cell index

  // The centre of every grid, in world space (its Y is not used).
  static ov::_sSerial::_sVector3d s_vecCenter;

 protected:
  // Allocates `count` heads bound to this grid: m_iGridNum, or one more
  // with a land cell.
  void createHeads(int count);

 private:
  friend class VRBCollisionLink;
  void bind(VRBCollisionLink* link);
  void unbind(VRBCollisionLink* link);

  s32 m_iHeadNum = 0;
  // The last node of each list (its head when empty), so that appending
  // costs the same however many movers share a cell.
  VRBCollisionLink** m_ppTail = nullptr;
  VRBCollisionLink* m_pBound = nullptr;  // every link bound here, heads included
};

// A node of a cell's doubly linked list. Lists are appended at the tail, so
// a cell's nodes are in the order they were linked; the grid keeps each
// cell's tail, and a node knows its cell, so linking and unlinking are
// constant time.
class VRBCollisionLink {
 public:
  // Bound to the grid, or with null to the collision manager's grid (none
  // when there is no collision manager).
  explicit VRBCollisionLink(VRBCollisionManagerBase* grid = nullptr);
  // unlink(), and unbinds from its grid.
  virtual ~VRBCollisionLink();
  VRBCollisionLink(const VRBCollisionLink&) = delete;
  VRBCollisionLink& operator=(const VRBCollisionLink&) = delete;

  // Joins the neighbours to each other; harmless when not linked.
  void unlink();
  // Binds the link to another grid (null: none); it must not be linked.
  void setManager(VRBCollisionManagerBase* grid);

  // Appends the node at the tail of a cell's list. Refused (nothing linked,
  // false) when the node is linked already, has no grid, its grid was
  // destroyed, or the cell has no head; the first refusal of a link is
  // reported on the console.
  bool setLink(int cell);
  bool setLink(int x, int z);
  bool setLink(const ov::_sSerial::_sVector3d& position);
  // The land cell; refused likewise on a grid without one.
  bool setLink();

  bool isLinked() const { return m_pPrev != nullptr; }

  VRBCollisionLink* m_pPrev = nullptr;  // the head for the first node; null when not linked
  VRBCollisionLink* m_pNext = nullptr;
  VRBCollisionModule* m_pModule = nullptr;       // the owner; null in heads
  VRBCollisionManagerBase* m_pManager = nullptr;  // the grid it hangs into
  void* m_pData = nullptr;  // the owner's word for its tests (its entry, or the land division)

 private:
  friend class VRBCollisionManagerBase;
  bool refuse(const char* why, int cell);

  // The grid's list of bound links.
  VRBCollisionLink* m_pBoundPrev = nullptr;
  VRBCollisionLink* m_pBoundNext = nullptr;
  bool m_bGridGone = false;  // its grid was destroyed while it was bound
  bool m_bReported = false;
  s32 m_iCell = -1;  // the cell whose list holds it; -1 when not linked
};

// Moves the centre of every grid.
void vrbSetCollisionCenter(const ov::_sSerial::_sVector3d& position);
