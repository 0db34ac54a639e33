// The collision world's two manager tasks: the ground collision manager
// (g_pCollisionManager) and the body collision manager
// (g_pBodyCollisionManager). The attract and game loops create them when
// they start and delete them when they finish, so every play starts with an
// empty collision world.
//
// The collision manager owns the grid of CollisionManagerContext (400 cells
// and the land cell, index 400) that follows the vehicle's eye, and answers
// every collision question of the game:
//  - segment (L) and vertical (V) queries test the modules linked into the
//    cells under the query (skipping the asker's own module), then the land
//    cell; the hits, sorted by squared distance from the start (equal
//    distances in the order found: cells in X-major order, list order, land
//    last), are reported in that order to the bodies hit, stopping at the
//    first hit without THROUGH (or at the first with first-only). The answer
//    is that hit's type word, 0 for none or when every hit was passable;
//    s_nlColliResult and g_vrbColliResult hold the hit reported last.
//    At most the 128 nearest hits of a query are kept, each once.
//  - incremental sphere (S) and horizontal circle (CCH) searches step, after
//    getCollisionSearchInit, through the modules of the cells under the
//    first step's square and then through the land; each step returns the
//    next hit (grid hits are reported to their body), 0 at the end. The
//    range of the first step holds until the next reset, which also resets
//    the land modules' own searches.
//
// Errors: a query started from a reportHit of a running segment or vertical
// query would overwrite what is being reported: it is refused with a
// console error and answers 0. Without a collision manager every free
// function answers 0.
//
// Main thread only; the records are single statics.
#pragma once

#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionGrid.h"
#include "game/collision/CollisionModule.h"
#include "game/collision/VRBPal.h"
#include "game/shell/TaskSystem.h"

class VRBCollisionManager : public _acpTask<VRBCollisionManager>, public VRBCollisionManagerBase {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  // Where an incremental search stands.
  struct SSearchNext {
    bool m_bGridEnd;  // the grid phase is done
    bool m_bRange;    // the range of the first step is taken
    s32 m_iX, m_iZ;   // the cell being walked
    VRBCollisionLink* m_pLink;  // the node whose module gave the last hit
    VRBSIndexRange m_Range;
    s32 m_iRangeNum;
  };

  // Joins the current game task system (group 0, at the head), builds the
  // grid and its heads, sets g_pCollisionManager and attaches calc (level 1)
  // and draw (level 2).
  explicit VRBCollisionManager(const VRBCollisionContext& context = CollisionManagerContext);
  // Clears g_pCollisionManager when it names this task.
  ~VRBCollisionManager() override;

  int getGridIDLand() const override { return m_iGridNum; }
  VRBCollisionLink* getLandLink() override { return m_pHead[m_iGridNum].m_pNext; }

  // Once a frame: the centre to the installed centre source (the vehicle's
  // eye), or left where it is without one.
  void calc();
  void draw() {}
  void drawCollisionData() {}

  // Queries; the check module may be null (mask -1, no reports recorded,
  // grid and land, no skipping).
  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start);
  int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point);
  int getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius);
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius);
  // kind 0 sphere, 1 horizontal circle.
  int getCollisionSearchNextCommon(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, int kind);
  int getCollisionSearchNextCommon_loop_dolink(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                              int kind, bool next);
  int getCollisionSearchNextCommon_loop(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                        int kind);
  void getCollisionSearchInit();

  // Cell ranges: the segment's box, the one cell under a point (its edges
  // included; the far edge takes the last cell), the square centre +- radius.
  int getIndexRangeL(const Vec3& end, const Vec3& start, VRBSIndexRange* range) const;
  int getIndexRangeV(const Vec3& point, VRBSIndexRange* range) const;
  int getIndexRangeS(const Vec3& centre, f32 radius, VRBSIndexRange* range) const;
  int getIndexRangeCCH(const Vec3& centre, f32 radius, VRBSIndexRange* range) const;
  // As a model module's box: cut to the first cell (and 4) past 4 cells.
  int getIndexRangeLColObj(const VRBPal::CollisionObject* object, const Mat34* matrix, VRBSIndexRange* range) const;
  // Polygons in the object's block (0 for null or an unusable block).
  static int getColPolNum(const VRBPal::CollisionObject* object);

  // Cells of a ground division (its own grid; indices along both axes by
  // its X cell size), clamped to its counts: under the box of two points,
  // under the square centre +- radius, and the one cell under a point (the
  // division's extent, edges included; the far edge takes the last cell).
  // The number of cells, 0 when the query misses the division or a
  // coordinate is not finite. The division must have positive finite cell
  // sizes and positive counts (a land module takes no other).
  static int getIndexRangeLColDivObj(const VRBPal::CollisionDivObject* division, const Vec3& end, const Vec3& start,
                                     VRBSIndexRange* range);
  static int getIndexRangeSColDivObj(const VRBPal::CollisionDivObject* division, const Vec3& centre, f32 radius,
                                     VRBSIndexRange* range);
  static int getIndexRangeCCHColDivObj(const VRBPal::CollisionDivObject* division, const Vec3& centre, f32 radius,
                                       VRBSIndexRange* range);
  static int getIndexRangeVColDivObj(const VRBPal::CollisionDivObject* division, const Vec3& point,
                                     VRBSIndexRange* range);

  SSearchNext m_SearchNext;
  VRBCollisionCheckModule m_CheckModule;  // the free functions'

 private:
  enum class Query { kSegment, kVertical };
  int query(Query kind, const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start);
  void store(const Vec3& from, Query kind, void* data);
  int ask(VRBCollisionLink* node, const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, int kind,
          bool next);

  VRBCollisionHitRecord* m_pSorted[kHitBufferSize];
  int m_iHitNum = 0;
  bool m_bOverflow = false;
  bool m_bReporting = false;
};

extern VRBCollisionManager* g_pCollisionManager;

// What the centre follows: a position that its owner (the ride vehicle)
// installs while it exists; null: none, the centre stays.
void vrbSetCollisionCenterSource(const ov::_sSerial::_sVector3d* source);
const ov::_sSerial::_sVector3d* vrbGetCollisionCenterSource();

// The free functions: the manager's own check module with the mask given
// (flags 0: hits are reported but no body records them).
int vrbGetCollisionL(const ov::_sSerial::_sVector3d& end, const ov::_sSerial::_sVector3d& start, int mask);
int vrbGetCollisionV(const ov::_sSerial::_sVector3d& point, int mask);
int vrbGetCollisionSSearchNext(const ov::_sSerial::_sVector3d& centre, f32 radius, int mask);
int vrbGetCollisionCCHSearchNext(const ov::_sSerial::_sVector3d& centre, f32 radius, int mask);
void vrbGetCollisionSearchInit();
// The hit position, and the hit normal followed by the plane constant, in
// the low-level record.
ov::_sSerial::_sVector3d* vrbGetColliPosRef();
tagNL_COLLI_PLANE* vrbGetColliNrmRef();
void vrbCollisionDataDraw();

// The collision manager, then the body collision manager, each only when
// none exists, in the current game task system.
void new_CollisionManager();
// Terminates both, clearing each global first. The engine's terminate
// answers nothing, so the result says what was done: 1 when a body
// collision manager was terminated, else 0.
int delete_CollisionManager();
