// CAttackPointModule: the twenty attack positions the enemy manager lays
// out around the ride vehicle every frame, which approaching enemies
// reserve, walk to and release.
//
// Position 0 is the formation's front point, F units from the vehicle
// along the outward direction U; the others sit in rows behind it (row
// spacing along U) and across (lateral spacing along S), by the index rule
// of rowOf/lateralOf. Every position is dropped onto the ground below it
// (a vertical ray from 100 above, type mask 0x1100). The formations:
//
//   0 front  U =  H, S = (-H.z, 0, H.x), F = D1     4 world +z, F = D1
//   1 back   U = -H, S = ( H.z, 0, -H.x), F = D1     5 world -z, F = D1
//   2 left   U = (H.z, 0, -H.x), S =  H, F = D2      6 world +x, F = D2
//   3 right  U = (-H.z, 0, H.x), S = -H, F = D3      7 world -x, F = D3
//
// H is the base direction: from a point 300 units behind the vehicle's
// previous position (along the previous H) to its present position, so it
// follows the vehicle's path with a lag and holds still while the vehicle
// does. A slide lengthens F by a step's z a frame for its frames and then
// snaps back. While the force-camera flag is set, a position is reserved
// and no slide runs, position 0 is offered to the automatic camera (weight
// 20, kind 2) every frame.
//
// Indices outside 0..19 are refused: the queries answer false or the zero
// vector (with a console line for a position), setters do nothing. A
// formation outside 0..7 is refused with a console line and the formation
// stays. Without a ride vehicle calc leaves the positions where they are.
//
// Embedded in the enemy manager, which runs initialize in its init and
// calc in its calc (step 3). Main thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/collision/CollisionCheckModule.h"

class VRBEnemyBase;

class CAttackPointModule : private VRBCollisionCheckModule {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  static constexpr int kNum = 20;
  static constexpr int kFormations = 8;
  static constexpr int kGroundMask = 0x1100;

  CAttackPointModule() { m_iType = 256; }
  virtual ~CAttackPointModule() = default;

  // The initial values; the vehicle's position and heading when it exists.
  void initialize();
  void calc();
  // Axes at the positions while m_bDebugDraw is set.
  void draw() const;
  void terminate() {}

  // The row and lateral offset of index i (0..19), in units of the row and
  // lateral spacings.
  static int rowOf(int i);
  static float lateralOf(int i);

  static bool isIdValid(int i) { return i >= 0 && i < kNum; }
  // Position i; the zero vector (said) outside 0..19.
  Vec3* getAttackPos(int i);
  // Speed i (last frame's movement); the zero vector outside 0..19.
  Vec3* getAttackPosSpd(int i);
  // The first free index, -1 when all are reserved.
  int checkReserveAttackPos() const;
  bool checkReserveAttackPos(int i) const { return isAttackPosFree(i); }
  bool isAttackPosFree(int i) const { return isIdValid(i) && !m_bReserved[i]; }
  bool isAttackPosFreeAll() const;
  // Reserves the first free index and returns it; -1 when all 20 are.
  int reserveAttackPos(VRBEnemyBase* enemy);
  void reserveAttackPos(VRBEnemyBase* enemy, int i) { (void)enemy, setAttackPos(i, true); }
  void releaseAttackPos(VRBEnemyBase* enemy, int i) { (void)enemy, setAttackPos(i, false); }
  void setAttackPos(int i, bool reserved) {
    if (isIdValid(i)) m_bReserved[i] = reserved;
  }
  bool isEnableAttack(int i) const { return isIdValid(i) && m_bEnable[i]; }
  Vec3* getBaseDirection() { return &m_vBaseDirection; }
  // The formation; a value of 0 or more becomes D1 (types 0, 1), D2 (2) or
  // D3 (3).
  void setFormation(int type, float value);
  bool& bForceCamera() { return m_bForceCamera; }
  void setParam(float d1, float lateral, float row, float d2, float d3);
  // A slide: step and frames set; the frame count and offset kept.
  void startOffset(const Vec3& step, int frames);
  void resetOffset();

  bool m_bSpeedValid = false;
  Vec3 m_vVehiclePos = Vec3::zero;
  Vec3 m_vVehiclePosPrev = Vec3::zero;
  Vec3 m_vBaseDirection = {0, 0, 1};
  float m_fDistance1 = 180.0f;
  float m_fDistance2 = 180.0f;
  float m_fDistance3 = 130.0f;
  float m_fLateral = 50.0f;
  float m_fRow = 50.0f;
  bool m_bSlide = false;
  Vec3 m_vSlideStep = Vec3::zero;
  int m_iSlideCount = 0;
  int m_iSlideFrames = 0;
  Vec3 m_vSlideOffset = Vec3::zero;
  struct SPos {
    Vec3 vPos = Vec3::zero;
    Vec3 vPrev = Vec3::zero;
  };
  SPos m_pos[kNum];
  Vec3 m_vSpeed[kNum];
  bool m_bReserved[kNum] = {};
  bool m_bEnable[kNum] = {true, true, true, true, true, true, true, true, true, true,
                          true, true, true, true, true, true, true, true, true, true};
  int m_iFormation = 1;
  bool m_bDebugDraw = false;
  bool m_bForceCamera = true;

 private:
  Vec3 m_vZero = Vec3::zero;  // handed out for refused indices
};
