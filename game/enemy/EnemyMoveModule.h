// VRBEnemyMoveModule: an enemy's position. During a frame the species, the
// model's root motion, the matrix the enemy rides on, the body push-out and
// gravity add to the frame displacement (world units) and the frame rotation
// (radians about x, y, z, applied in the model's own frame in the order y,
// x, z); the transform step turns the model, moves the position and settles
// it against the ground collision through the enemy's query record; the post
// step records the frame's travel and clears both accumulators.
//
// The normal transform keeps "up" as world +y: a sideways query (segment or
// horizontal circle) with a response by the collide-move mode (slide, stop,
// bounce, slide keeping length), then a query straight down that puts the
// enemy on the ground, keeps it there on slopes (less than the step height
// above and rising no more than the stick limit) or lets it fall. The 360
// transform uses the model's up vector instead, for enemies walking on walls
// and ceilings. An enemy with no ground below for more than 60 frames asks
// for its end. Without a query record the queries find nothing.
//
// Embedded by value in the module container; main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionData.h"

class VRBEnemyBase;
class VRBEnemyCollisionCheckModule;

class VRBEnemyMoveModule {
 public:
  enum TRANSFORM_MODE : s32 { TRANSFORM_NORMAL = 0, TRANSFORM_360 = 2 };
  // Negative or above 2: no sideways query.
  enum COLLISION_MODE : s32 { COLLISION_SEGMENT = 0, COLLISION_SEGMENT2 = 1, COLLISION_CIRCLE = 2 };
  // Above 4: no response.
  enum COLLIDEMOVE_MODE : s32 {
    COLLIDEMOVE_SLIDE = 0,
    COLLIDEMOVE_STOP = 1,
    COLLIDEMOVE_BOUNCE = 2,
    COLLIDEMOVE_SLIDE2 = 3,
    COLLIDEMOVE_SLIDE_KEEP = 4,
  };

  static constexpr f32 kGravity = 0.0816667f;  // 4.9 / 60 per frame, per frame
  static constexpr int kNoGroundLimit = 60;

  class CFall {
   public:
    virtual ~CFall() = default;
    // Ending a fall zeroes the velocity.
    void setFalling(bool falling);

    bool m_bFalling = true;
    ov::_sSerial::_sVector3d m_vVelocity = ov::_sSerial::_sVector3d::zero;  // per frame
    f32 m_fGravity = kGravity;
  };

  class CDependMatrix {
   public:
    virtual ~CDependMatrix() = default;
    // A new matrix is taken on the next update; the first frame after a
    // change moves nothing. Null: nothing followed.
    void setDependMatrix(const ov::_sSerial::_sMatrix34* matrix);
    // Auto also switches update and calc on.
    void setEnableAuto(bool on);
    // The followed matrix's motion since the last frame: the move of a
    // point at `position` and the turn as Y-X-Z angles.
    void calc(const ov::_sSerial::_sVector3d& position);

    bool m_bValid = false;
    bool m_bUpdate = false;
    bool m_bCalc = false;
    bool m_bAuto = false;
    bool m_bJustChanged = false;
    const ov::_sSerial::_sMatrix34* m_pMatrix = nullptr;  // not owned
    ov::_sSerial::_sMatrix34 m_mtxCurrent = ov::_sSerial::_sMatrix34::unit;
    ov::_sSerial::_sMatrix34 m_mtxPrevious = ov::_sSerial::_sMatrix34::unit;
    ov::_sSerial::_sVector3d m_vPosDelta = ov::_sSerial::_sVector3d::zero;
    ov::_sSerial::_sVector3d m_vRotDelta = ov::_sSerial::_sVector3d::zero;
  };

  explicit VRBEnemyMoveModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyMoveModule() = default;

  // Everything zero, thresholds 5.0, 3.0 and 1.0, gravity on (falling when
  // it was off), modes 0. The fall velocity and the ridden matrix stay.
  void init();
  void setTransformMode(TRANSFORM_MODE mode) { m_iTransformMode = mode; }
  TRANSFORM_MODE getTransformMode() const { return m_iTransformMode; }
  void setCollisionSideMode(COLLISION_MODE mode) { m_iSideMode = mode; }
  COLLISION_MODE getCollisionSideMode() const { return m_iSideMode; }
  void setCollideMoveMode(COLLIDEMOVE_MODE mode) { m_iCollideMoveMode = mode; }
  COLLIDEMOVE_MODE getCollideMoveMode() const { return m_iCollideMoveMode; }
  // d below the delta distance (5.0).
  bool isDeltaDistance(f32 d) const { return d < m_fDeltaDistance; }
  // Turning gravity on starts a fall; off ends one.
  void setEnableGravity(bool on);

  void setDependMatrix(const ov::_sSerial::_sMatrix34* matrix) { m_Depend.setDependMatrix(matrix); }
  const ov::_sSerial::_sMatrix34* getDependMatrix() const { return m_Depend.m_pMatrix; }
  void setEnableUpdateDependMatrix(bool on) { m_Depend.m_bUpdate = on; }
  void setEnableCalcDependMatrix(bool on) { m_Depend.m_bCalc = on; }
  void setEnableAutoDependMatrix(bool on) { m_Depend.setEnableAuto(on); }
  bool isEnableUpdateDependMatrix() const { return m_Depend.m_bUpdate; }
  bool isEnableCalcDependMatrix() const { return !m_Depend.m_bJustChanged && m_Depend.m_bValid && m_Depend.m_bCalc; }
  bool isEnableAutoDependMatrix() const { return m_Depend.m_bAuto; }
  bool isJustChangedDependMatrix() const { return m_Depend.m_bJustChanged; }

  // The frame's transform: ridden matrix, skip, turn, body push, fall, the
  // normal or 360 transform, the model's translation, the ground watch.
  void processTransform();
  void processTransformNormal();
  void processTransform360();
  // The frame's travel recorded; accumulators and one-frame flags cleared.
  void processPost();

  VRBEnemyBase* m_pOwner;
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;  // the enemy's position
  ov::_sSerial::_sVector3d m_vPrevPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vDelta = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vLastDelta = ov::_sSerial::_sVector3d::zero;
  f32 m_fSpeed = 0;
  f32 m_fLastSpeed = 0;
  ov::_sSerial::_sVector3d m_vMove = ov::_sSerial::_sVector3d::zero;  // displacement of the frame
  ov::_sSerial::_sVector3d m_vLastMove = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vRot = ov::_sSerial::_sVector3d::zero;  // rotation of the frame
  ov::_sSerial::_sVector3d m_vLastRot = ov::_sSerial::_sVector3d::zero;
  f32 m_fDeltaDistance = 5.0f;
  f32 m_fStepHeight = 3.0f;      // query lift and stick-to-ground height
  f32 m_fStickRiseLimit = 1.0f;  // the largest rise that still sticks
  int m_iNoGroundFrames = 0;
  tagNL_COLLI_RESULT m_GroundHit = {};
  f32 m_fDistance = 0;
  f32 m_fLastDistance = 0;
  bool m_bOnGround = false;
  bool m_bGravity = true;
  bool m_bGravityThisFrame = true;
  bool m_bStickToGround = false;
  bool m_bStickOnce = false;
  bool m_bSideCollision = true;
  bool m_bGroundCollision = true;
  bool m_bSkipOnce = false;
  bool m_bIgnorePush = false;
  bool m_bFree = false;
  CFall m_Fall;
  CDependMatrix m_Depend;
  TRANSFORM_MODE m_iTransformMode = TRANSFORM_NORMAL;
  COLLISION_MODE m_iSideMode = COLLISION_SEGMENT;
  COLLIDEMOVE_MODE m_iCollideMoveMode = COLLIDEMOVE_SLIDE;

 private:
  VRBEnemyCollisionCheckModule* check() const;
  // On the ground at the query's hit: flag, copy, and an auto-followed
  // matrix becomes the hit object's.
  void land(const tagNL_COLLI_RESULT& hit);
  // Off the ground: flag cleared and an auto-followed matrix dropped.
  void leaveGround();
  void updateFalling();
  void moveBodyPush();
};
