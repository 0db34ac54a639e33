// Body collision: moving bodies (enemies, the vehicle, props) pushed apart.
//
// Each owner embeds a VRBBodyCollisionModule, a sphere or a capsule that
// follows a matrix, and calls its calc() once a frame: the body numbers
// itself in the manager and links into the cells of the body grid
// (BodyCollisionManagerContext, 50-unit cells) under its box. The manager's
// task then pairs the bodies sharing a cell, tests each pair once and adds
// the push-out to the correction vector of the body that gives way: the
// lower priority value takes the whole overlap, equal values share it. The
// owner reads the correction and sets it back to zero.
//
// Bodies number themselves 0, 1, 2 ... each frame; a body of index 256 or
// more shares processed bit 0 with body 0 (so such a pair may be skipped).
// A body covering more than 16 cells links its first 16 in X-major order and
// says so once.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionGrid.h"
#include "game/shell/TaskSystem.h"

class VRBBodyCollisionModule {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  enum STATE : s32 { STATE_NONE = 0, STATE_LINK = 1, STATE_HIT = 2 };
  // The owners' values: 0 arranged plants, 1 the ride vehicle, 3 idle, 4
  // approaching, 5 attacking enemies. The lower value gives way.
  enum PRIO : s32 { PRIO_0 = 0, PRIO_1 = 1, PRIO_2 = 2, PRIO_3 = 3, PRIO_4 = 4, PRIO_5 = 5 };
  enum SHAPE : s32 { SHAPE_SPHERE = 0, SHAPE_CAPSULE = 1 };
  static constexpr int kLinkMax = 16;
  static constexpr int kProcessedBits = 256;

  // Disabled, priority 3, index -1; 16 links bound to the body grid (none
  // without a body collision manager).
  VRBBodyCollisionModule();
  virtual ~VRBBodyCollisionModule();
  VRBBodyCollisionModule(const VRBBodyCollisionModule&) = delete;
  VRBBodyCollisionModule& operator=(const VRBBodyCollisionModule&) = delete;

  // The local position through the matrix (the position itself without
  // one), the radius (0 for another shape), the segment through the
  // matrix's rotation. Every test reads a body through these three.
  virtual Vec3 getPos() const;
  virtual f32 getRadius() const;
  virtual Vec3 getDirSeg() const;

  // Enabled sphere or capsule.
  void initSphere(f32 radius);
  void initCapsule(f32 radius, const Vec3& segment);
  // Spheres and capsules only.
  void setRadius(f32 radius);
  void setEnable(bool enable) { m_bEnable = enable; }
  void setState(STATE state) { m_iState = state; }
  STATE getState() const { return static_cast<STATE>(m_iState); }
  void setPriority(PRIO priority) { m_iPriority = priority; }
  PRIO getPriority() const { return static_cast<PRIO>(m_iPriority); }
  void setMatrixPtr(const Mat34* matrix) { m_pMatrix = matrix; }
  const Mat34* getMatrixPtr() const { return m_pMatrix; }
  // Bit of a body index (bit 0 for 256 and more).
  void setProcessed(int index);
  bool getProcessed(int index) const;

  // Once a frame by the owner: unlinks, clears the state and the count and,
  // when enabled, numbers the body and links it into the cells under it.
  void calc();
  // Debug view of an enabled body on render layer 8, facing the camera
  // attached to that layer (nothing without one): a circle of 10 segments
  // per sphere, one at each end of a capsule joined by two lines at the
  // radius across the view; yellow while linked, red otherwise; and, when
  // the centre is in front of the camera, a white line along the last
  // correction.
  void draw() const;

  Vec3 m_vecPos = {0, 0, 0};
  const Mat34* m_pMatrix = nullptr;
  s32 m_iShape = SHAPE_SPHERE;
  f32 m_fRadius = 0;
  Vec3 m_vecSeg = {0, 0, 0};
  VRBCollisionLink* m_pLink;  // kLinkMax, owned; each link's data is this body
  s32 m_iLinkNum = 0;
  s32 m_iLinkMax = kLinkMax;
  s32 m_iState = STATE_NONE;
  s32 m_iID = -1;
  s32 m_iPriority = PRIO_3;
  Vec3 m_vecCorrect = {0, 0, 0};
  Vec3 m_vecLastCorrect = {0, 0, 0};
  s32 m_iCorrectNum = 0;
  u32 m_uProcessed[kProcessedBits / 32] = {};
  bool m_bEnable = false;

  static bool s_bDebugDraw;

 private:
  bool m_bReportedCells = false;
};

class VRBBodyCollisionManager : public _acpTask<VRBBodyCollisionManager>, public VRBCollisionManagerBase {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;

  // Joins the current game task system (group 0, at the head), builds the
  // grid with a head per cell, sets g_pBodyCollisionManager, attaches calc
  // (level 1) and draw (level 2).
  explicit VRBBodyCollisionManager(const VRBCollisionContext& context = BodyCollisionManagerContext);
  // Clears g_pBodyCollisionManager when it names this task.
  ~VRBBodyCollisionManager() override;

  int publishID() { return m_iID++; }
  void resetID() { m_iID = 0; }
  // 1 equal priorities, 2 when b's is lower than a's, 0 when higher.
  static int cmpPriority(const VRBBodyCollisionModule* a, const VRBBodyCollisionModule* b);
  // The cells under the body's box; 0 for other shapes.
  int getIndexRange(const VRBBodyCollisionModule* body, VRBSIndexRange* range) const;

  // Overlap tests: true on overlap, with the push-out (from the first body
  // toward the second, as long as the overlap) in push.
  static bool chkSphereSphere(const VRBBodyCollisionModule* a, const VRBBodyCollisionModule* b, Vec3* push);
  static bool chkSphereCapsule(const VRBBodyCollisionModule* sphere, const VRBBodyCollisionModule* capsule,
                               Vec3* push);
  static bool chkCapsuleCapsule(const VRBBodyCollisionModule* a, const VRBBodyCollisionModule* b, Vec3* push);
  // Never overlaps.
  static bool chkVCapsuleVCapsule(const VRBBodyCollisionModule*, const VRBBodyCollisionModule*, Vec3*) {
    return false;
  }

  // Once a frame: pairs the bodies of every cell (see above), then resets
  // the numbering. Nothing while s_bEnable is false. Each body of a cell is
  // read through getPos and getRadius once, not once per pair (an enemy's
  // reads go through its model's matrix); a sphere pair whose centres are
  // farther apart along x than their radii is passed over before its
  // distance is taken. calcPlain is the plain pass, every pair read and
  // measured, held against calc: the same pushes in the same order.
  void calc();
  void calcPlain();
  void draw() {}

  s32 m_iID = 0;

  static bool s_bDebugDraw;
  static bool s_bEnable;

 private:
  // A body of the cell being paired, read once.
  struct CellBody {
    VRBBodyCollisionModule* body;
    Vec3 pos;
    f32 radius;
    bool sphere;
  };
  // The pushes of an overlapping pair: a gives way, b gives way, or both.
  static void push(VRBBodyCollisionModule* a, VRBBodyCollisionModule* b, const Vec3& push);
  // The overlap of a pair of any shapes, read through the bodies.
  static bool overlapOf(const VRBBodyCollisionModule* a, const VRBBodyCollisionModule* b, Vec3* push);
  // The cell's bodies, kept between frames for its capacity.
  std::vector<CellBody> m_cell;
};

extern VRBBodyCollisionManager* g_pBodyCollisionManager;
