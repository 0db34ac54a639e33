// The enemy's two collision bodies.
//
// VRBEnemyCollisionModule is the shot-collision module every shootable
// enemy owns: a grid module whose entries (the enemy's hit shapes) are
// relinked into the collision grid each frame, so that a player's shot
// reaches the enemy only through them. The collision manager reports each
// hit it keeps through reportHit: the shot's power is added to what the
// frame has collected, the hit is recorded, the owner starts its hit effect
// and sound (VRBEnemyBase::setHit) and the shooting player counts its combo.
// The owner's next calc() turns the collected power into pending damage of
// the life module. Two shapes:
//  - VRBEnemyCollisionNoModelModule: one sphere around a matrix (small
//    enemies), the same sphere tests as the collision system's sphere body;
//  - VRBEnemyCollisionModelModule: collision objects from collision data
//    files, each bound to a joint of the enemy's model.
// The module also carries the enemy's own query record, through which the
// enemy asks about ground and walls without hitting itself.
//
// VRBEnemyBodyCollisionModule is the enemy's body for body-versus-body
// contact: it follows the model's first tree (or, without a model, the
// enemy's position) instead of a matrix pointer.
//
// Set-up of a species (see VRBEnemyModules):
//   modules.setColliModPtr(&m_Collision);
//   modules.initCharacter(kind);               // sphere: its one entry
//   m_Collision.init({radius, 0x400});         // sphere, then
//   m_Collision.initMatrixPtr(&worldMatrix, 0);
//   m_Collision.init(n, table, true);          // or joints, once the model is built
//
// Ownership: the species embeds the shot-collision module; the container
// points at it. Entries, links and the hit record are the grid module's;
// collision objects belong to the bank manager; offset records to the
// model module. Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionGridModule.h"

class VRBEnemyBase;

class VRBEnemyBodyCollisionModule : public VRBBodyCollisionModule {
 public:
  explicit VRBEnemyBodyCollisionModule(VRBEnemyBase* owner) : m_pOwner(owner) {}

  // With a model (the owner's model flag and a first tree): the tree's
  // root matrix applied to the local centre offset, the radius times that
  // matrix's mean axis length, the segment through its rotation and scale.
  // Without one: the offset added to the owner's position, the radius and
  // segment as stored. A shape neither sphere nor capsule has radius 0.
  Vec3 getPos() const override;
  f32 getRadius() const override;
  Vec3 getDirSeg() const override;

  VRBEnemyBase* m_pOwner;

 private:
  // The first tree's root matrix; null without a model.
  const Mat34* modelMatrix() const;
};

// The enemy's own query record: what its move module asks the collision
// system about ground and walls, never hitting its own body. Sideways
// queries may use a type mask of their own, swapped in and out by push and
// pop.
class VRBEnemyCollisionCheckModule : public VRBCollisionCheckModule {
 public:
  void setEnableSideMaterial(bool on) { m_bSideMaterial = on; }
  bool isEnableSideMaterial() const { return m_bSideMaterial; }
  // Stores the type and switches side material on.
  void setSideMaterialType(s32 type) {
    m_iSideMaterialType = type;
    m_bSideMaterial = true;
  }
  s32 getSideMaterialType() const { return m_iSideMaterialType; }
  // Saves the type mask and puts the side material type in its place.
  void pushSetSideMaterialType() {
    m_iSavedType = m_iType;
    m_iType = m_iSideMaterialType;
  }
  // Puts the saved mask back.
  void popMaterialType() { m_iType = m_iSavedType; }

  bool m_bSideMaterial = false;
  s32 m_iSideMaterialType = 0;
  s32 m_iSavedType = 0;
};

class VRBEnemyCollisionModule : public VRBCollisionGridModule {
 public:
  static constexpr s32 kCheckType = 0x2100;  // LAND 0x100 | ENEMYLAND 0x2000
  // Hit kind bits (the grid module's hit flags): a weak-point sight was
  // hit, that sight is a large one, a sight broke, the last sight broke.
  // Set by boss sights; the owner's setHit reads and clears them.
  static constexpr s32 HITKIND_SIGHT = 0x02;
  static constexpr s32 HITKIND_LARGE = 0x04;
  static constexpr s32 HITKIND_BREAK = 0x08;
  static constexpr s32 HITKIND_LAST = 0x10;

  // The query record skips this module and asks only land and enemy land
  // (no grid, no reports, no player).
  explicit VRBEnemyCollisionModule(VRBEnemyBase* owner);

  // One hit kept by the collision manager. Nothing without a query or when
  // the query does not ask for reports. The query's power is added to this
  // frame's, its user word kept, the hit recorded (setHitData), and a
  // player's shot (flags 2 or 4) counts for that player's combo.
  void reportHit(const VRBCollisionCheckModule* query, const Vec3& segment, void* entry) override;
  // Records the hit (result words, direction, entry, frame, player, shot
  // id); on a boss its weak-point sights take the hit first (which may set
  // hit kind bits); then the owner starts its hit effect and sounds. A null
  // result only clears the hit flag.
  void setHitData(const tagNL_COLLI_RESULT* result, const Vec3& direction, int entry,
                  const VRBCollisionCheckModule* query);

  // The species' character set-up of its hit shapes.
  virtual void initCharacter() = 0;
  // The shape's own step at the start of calc(); nothing here.
  virtual void calcFunc() {}
  // What the shape frees before the module goes; nothing here.
  virtual void terminate() {}
  // Once a frame from the container: calcFunc; the entries relinked while
  // the owner lives (unlinked once it is dead or linking is off); a
  // recorded hit's power and direction moved to the life module's pending
  // damage; then the owner's append_damage_func, hit or not.
  void calc();

  VRBEnemyBase* m_pOwner;
  VRBEnemyCollisionCheckModule m_CheckModule;
};

// One sphere of a radius and a type word around entry 0's matrix, scaled
// with it.
class VRBEnemyCollisionNoModelModule : public VRBEnemyCollisionModule {
 public:
  // The shape, also entry 0's object: radius before the matrix's scale,
  // and the type word a hit reports (0x400 for an enemy).
  struct SData {
    f32 m_fRadius;
    s32 m_iType;
  };

  explicit VRBEnemyCollisionNoModelModule(VRBEnemyBase* owner) : VRBEnemyCollisionModule(owner) {}

  // One entry owned by this module.
  void initCharacter() override;
  // Stores the shape and attaches it to entry 0.
  void init(const SData& data);

  // Missed when the query's mask shares no bit with the type word. A
  // segment hits at its point nearest the centre when that lies strictly
  // inside the scaled radius (normal from the centre, (0, 0, 1) at the
  // centre itself); a vertical ray from above the centre and strictly
  // inside the radius across hits the upper surface, never above its point.
  int getCollisionL(const VRBCollisionCheckModule* query, const Vec3& end, const Vec3& start, void* entry) override;
  int getCollisionV(const VRBCollisionCheckModule* query, const Vec3& point, void* entry) override;
  // Spheres take no part in the incremental searches.
  int getCollisionSSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) override { return 0; }
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) override { return 0; }
  // The cells under the centre +- the scaled radius.
  int getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) override;

  SData m_Data = {0, 0};
};

// Collision objects of collision data files, each bound to a joint of the
// enemy's model.
class VRBEnemyCollisionModelModule : public VRBEnemyCollisionModule {
 public:
  // One row of a species' collision table: the collision data file and the
  // joint that carries it (one file may serve two mirrored joints).
  struct SDataTable {
    const char* m_pFileName;
    const char* m_pJointName;
  };
  // Where an entry stands: the joint's world matrix times the offset.
  struct SOffset {
    Mat34 m_mtxResult = Mat34::unit;  // the entry's matrix
    const Mat34* m_pJoint = nullptr;  // the joint's world matrix
    Mat34 m_mtxOffset = Mat34::unit;
  };

  explicit VRBEnemyCollisionModelModule(VRBEnemyBase* owner) : VRBEnemyCollisionModule(owner) {}

  // Nothing: the entries come with init.
  void initCharacter() override {}
  // After the scene-object module has its models: `count` entries, each
  // row's collision object fetched from the banks and attached, each joint
  // looked up in the models in order; with offsets every entry follows its
  // record's result matrix, else the joint's world matrix itself. A row
  // whose file gives no collision object, or whose joint no model has,
  // leaves its entry without object or matrix (never linked), said on the
  // console ("cannot find joint[%s]").
  void init(u32 count, const SDataTable* table, bool withOffsets);
  // Attaches a collision object (null allowed) after checking its block
  // and converting its materials; a block that fails the check is not
  // attached.
  void initObject(void* object, int n) override;
  // Every record's result = joint × offset, in entry order.
  void calcFunc() override;
  // Frees the offset records.
  void terminate() override;

  // The collision system's shared polygon tests on the entry's object.
  int getCollisionL(const VRBCollisionCheckModule* query, const Vec3& end, const Vec3& start, void* entry) override;
  int getCollisionV(const VRBCollisionCheckModule* query, const Vec3& point, void* entry) override;
  int getCollisionSSearchNext(const VRBCollisionCheckModule* query, const Vec3& centre, f32 radius, void* entry,
                              bool next) override;
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule* query, const Vec3& centre, f32 radius, void* entry,
                                bool next) override;
  // The cells under the box of matrix·min and matrix·max of the object's
  // bounds; more than 4 is said ("region(%d) is over MAX_LINK(%d)") and
  // links nothing this frame.
  int getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) override;

  // Entry n's offset record; null without offsets or outside the entries.
  SOffset* getOffset(int n) const {
    return m_pOffset != nullptr && n >= 0 && static_cast<u32>(n) < m_uDataNum ? &m_pOffset[n] : nullptr;
  }

  u32 m_uDataNum = 0;
  std::unique_ptr<SOffset[]> m_pOffset;  // one per entry; null without offsets
  const SDataTable* m_pTable = nullptr;  // the species'
};
