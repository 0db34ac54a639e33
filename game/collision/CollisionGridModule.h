// The grid modules: collision bodies made of entries, each an object and a
// matrix that hangs itself into up to four cells of the collision manager's
// grid, relinked every frame by the owner's calc(); and the hit record
// that the bodies keep of the last hit reported to them.
//
// VRBCollisionModelModule's entries carry collision objects (polygon
// blocks tested in the entry matrix's space); VRBCollisionNoModelModule is
// one sphere. Enemies, props, sights and the vehicle derive from these and
// override the hit hooks.
//
// Ownership: a module owns its entries and their links; objects and
// matrices belong to the owner and must outlive the entries. When a module's
// entries go (destruction, terminate()) it tells the bullet marks through
// the marks notice, so marks left on its matrices go with it.
//
// Main thread only.
#pragma once

#include "game/collision/CollisionModule.h"
#include "game/collision/VRBPal.h"

// Told, for every entry matrix of a module whose entries go, that marks left
// on that matrix must go too. The bullet-mark manager installs it while it
// exists (null: none, nothing is told).
using VRBBulletMarkNotice = void (*)(const ov::_sSerial::_sMatrix34* matrix);
void vrbSetBulletMarkNotice(VRBBulletMarkNotice notice);
VRBBulletMarkNotice vrbGetBulletMarkNotice();

class VRBCollisionGridModule : public VRBCollisionModule {
 public:
  static constexpr int MAX_LINK = 4;

  // One entry: what it tests, where it is and its places in the grid.
  class SData {
   public:
    // Links bound to the collision manager's grid (none without one).
    SData() = default;
    virtual ~SData() = default;
    SData(const SData&) = delete;
    SData& operator=(const SData&) = delete;

    // Links the entry into the cells under its body, as the owner (link 0's
    // module) measures it: the first four cells in X-major order, more
    // reported as "over MAX_LINK". The entry must be unlinked.
    void link();
    // Unlinks the links in use, the last first.
    void unlink();
    void setModule(VRBCollisionModule* module);
    void setData(void* data);
    VRBCollisionModule* getModule() const { return m_Link[0].m_pModule; }
    void setObject(void* object) { m_pObject = object; }
    void* getObject() const { return m_pObject; }
    void setMatrixPtr(const Mat34* matrix) { m_pMatrix = matrix; }
    const Mat34* getMatrixPtr() const { return m_pMatrix; }
    void setID(int id) { m_iID = id; }
    int getID() const { return m_iID; }
    void setEnable(bool enable) { m_bEnable = enable; }
    bool isEnable() const { return m_bEnable; }

    void* m_pObject = nullptr;
    VRBCollisionLink m_Link[MAX_LINK];
    s32 m_iLinkNum = 0;
    const Mat34* m_pMatrix = nullptr;
    s32 m_iID = 0;
    bool m_bEnable = true;  // the owner's; the collision system ignores it
  };

  VRBCollisionGridModule() = default;
  // Unlinks the entries, tells the marks notice of their matrices, frees them.
  ~VRBCollisionGridModule() override;

  // n entries whose links belong to `owner`, numbered 0 to n - 1 (any
  // entries held before are let go first, as by terminate()).
  void init(VRBCollisionGridModule* owner, int n);
  // The same in two steps: allocateData(n), then setData() (links without a
  // module until setModule(owner, i)).
  void allocateData(int n);
  void setData();
  void setModule(VRBCollisionModule* owner, int n);

  // Entry n's object (n outside the entries: ignored, null).
  void setObject(void* object, int n);
  void* getObject(int n) const;
  virtual void initObject(void* object, int n);
  void setMatrixPtr(const Mat34* matrix, int n) override;
  const Mat34* getMatrixPtr(int n) const override;
  void initMatrixPtr(const Mat34* matrix, int n) { setMatrixPtr(matrix, n); }
  void setEnable(int n, bool enable);
  bool isEnable(int n) const;
  VRBCollisionGridModule* getModule(int n) const;
  SData* getData(int n) const;

  void link();
  void unlink();
  void updateLink();
  // Once a frame by the owner: relinks every entry under its matrix (or,
  // with link enable clear, only unlinks); then with a hit recorded calls
  // getHitFunc() and, with automatic hit clear, clears the hit flag and the
  // hit flags.
  void calc();

  // Records a hit without power and user word (null result: clears the hit
  // flag only).
  void setHitData(const tagNL_COLLI_RESULT* result, const Vec3& direction, int entry,
                  const VRBCollisionCheckModule* check);
  // The owner's reaction to a recorded hit; nothing here.
  virtual void getHitFunc() {}
  // The cells of the collision manager's grid under an entry's body: their
  // number, 0 for none (or without a collision manager).
  virtual int getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) = 0;

  // Tells the marks notice of every entry matrix.
  void deleteBulletMark();
  // Unlinks the entries, tells the marks notice, frees them.
  void terminate();
  void deallocateData();

  s32 m_iDataNum = 0;
  SData* m_pData = nullptr;
  // The hit record: the last hit reported, until cleared.
  bool m_bHit = false;
  tagNL_COLLI_RESULT m_HitResult = {};
  Vec3 m_vecHitDir = {0, 0, 0};
  f32 m_fPower = 0;
  s32 m_iHitID = 0;      // the entry hit
  s32 m_iShotID = 0;
  s32 m_iPlayer = -1;    // -1 none, 0 player 1, 1 player 2
  s32 m_iHitFrame = 0;   // the game's frame count at the hit
  u32 m_uUserWord = 0;
  // Hit flags of the owners: 2 hit inside a sight, 0x10 reported, 0x12
  // broken. Cleared with the hit flag.
  s32 m_iHitFlags = 0;
  bool m_bLinkEnable = true;
  bool m_bAutoHitClear = true;

 protected:
  // Records a reported hit when the check module asks for reports: power,
  // user word, the current low-level record, the direction, the entry, the
  // frame, the player and the shot id.
  void recordHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data);
};

// A body of polygon blocks: each entry a collision object under its matrix.
class VRBCollisionModelModule : public VRBCollisionGridModule {
 public:
  explicit VRBCollisionModelModule(int n = 0);
  void init(int n) { VRBCollisionGridModule::init(this, n); }

  // Attaches a collision object (null allowed) to entry n after checking its
  // block against its data (a block longer than its data is cut) and
  // converting its materials. A block that fails the check leaves the entry
  // without an object.
  void initObject(void* object, int n) override;
  // The object as initObject attaches it: checked (a block longer than its
  // data is cut) and converted; null when the block fails the check.
  static VRBPal::CollisionObject* prepareObject(VRBPal::CollisionObject* object);

  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data) override;
  int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) override;
  int getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, void* data,
                              bool next) override;
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, void* data,
                                bool next) override;
  // The box of the object's corners through the matrix; more than four
  // cells are cut to the first (and counted as four).
  int getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) override;
  void reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) override;
  // Does nothing: the entries stay until the module goes.
  void terminate() {}
};

// One sphere of a radius and a type word, centred on entry 0's matrix
// translation and scaled with it.
class VRBCollisionNoModelModule : public VRBCollisionGridModule {
 public:
  // The set-up record, also the object of entry 0.
  struct SData {
    f32 m_fRadius;
    s32 m_iType;
  };

  VRBCollisionNoModelModule() = default;
  // One entry owned by this module, holding this module's radius and type.
  void init(const SData& setup);
  void setRadius(f32 radius) { m_Sphere.m_fRadius = radius; }
  void setColliType(s32 type) { m_Sphere.m_iType = type; }

  // Missed unless the check mask shares a bit with the type word; a
  // segment hits at its point nearest the centre when that lies strictly
  // inside the scaled radius; a vertical query from above hits the upper
  // surface on the vertical through its point, never above the point.
  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data) override;
  int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) override;
  int getCollisionSSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) override { return 0; }
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) override { return 0; }
  // The centre +- the scaled radius, whatever the rotation.
  int getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) override;
  void reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) override;

  SData m_Sphere = {0, 0};
};

// The sphere bodies' geometry, shared by every sphere: a segment from start
// to end hits at its point nearest the centre when that lies strictly
// inside the radius (a segment of no length: its start); a vertical ray
// down from a point above the centre, strictly inside the radius across,
// hits the upper surface on its vertical, never above the point itself.
// False for a miss, `hit` untouched.
bool vrbSphereSegmentHit(const ov::_sSerial::_sVector3d& centre, f32 radius, const ov::_sSerial::_sVector3d& end,
                         const ov::_sSerial::_sVector3d& start, ov::_sSerial::_sVector3d* hit);
bool vrbSphereVerticalHit(const ov::_sSerial::_sVector3d& centre, f32 radius, const ov::_sSerial::_sVector3d& point,
                          ov::_sSerial::_sVector3d* hit);
