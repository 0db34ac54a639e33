/*
 * Moves one rigid body a frame at a time: calc drops an attachment whose owner is gone, then
 * PhysicsBasic either copies the followed pose or integrates velocity and spin, and a body that
 * follows nothing goes on to Collision. Accelerations gather in members that AtoV and WtoR consume
 * and clear, so the friction and buoyancy added by a collision act in the next step. Collision
 * queries leave their hit in shared state, which has to be read before another query runs. The
 * steering methods turn m_matWorld in place, and the vector helpers at the end serve them and
 * other modules.
 */
#include "game/object/ObjPhysicsCore.h"

#include <algorithm>
#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionData.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/FloatCheck.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Vec3 = VrbObjModulePhysicsCore::Vec3;
using Mat34 = VrbObjModulePhysicsCore::Mat34;
constexpr float kEps = VrbObjModulePhysicsCore::kEpsilon;
constexpr float kNearestStart = 4096.0f;
// A sphere contact this close to straight along the normal from the centre
// (within about 2.5 degrees) lies on a face the centre has crossed.
constexpr float kCrossedCos = 0.999f;

Vec3 positionOf(const Mat34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
void setPosition(Mat34* m, const Vec3& p) {
  m->m[0][3] = p.x;
  m->m[1][3] = p.y;
  m->m[2][3] = p.z;
}
// The rotation part applied to a vector.
Vec3 rotate(const Mat34& m, const Vec3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
Vec3 transform(const Mat34& m, const Vec3& v) { return rotate(m, v) + positionOf(m); }

// The rotation columns times the turn about the body's own axis `axis`
// (0 X: Y toward Z, 1 Y: Z toward X, 2 Z: X toward Y).
void turnAbout(Mat34* m, int axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // column a turns toward column b
  for (int r = 0; r < 3; ++r) {
    const float ca = m->m[r][a], cb = m->m[r][b];
    m->m[r][a] = ca * c + cb * s;
    m->m[r][b] = cb * c - ca * s;
  }
}

using objbone::inverseRotate;

// Rounding can carry the dot product of two unit vectors just past 1, and acos would then return
// NaN.
float clampUnit(float c) { return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c); }

// The penetration's length along the surface normal: |pen| x cos of its
// angle to -n (0 when the penetration is too short to measure).
float pushOut(const Vec3& pen, const Vec3& normal) {
  // The result is a length without sign, so callers move the body along +n. A penetration 5 long
  // at 60 degrees to -n gives 2.5.
  const float penLen = getVecLength(pen);
  const float c = clampUnit(ov::_sSerial::dot(getVecNormalize(pen), getVecNormalize(-normal)));
  return std::fabs(penLen * c);
}

// The hits of the sphere test; shared, as the test runs on the main thread
// only and nothing reads them after it.
struct SphereHits {
  Vec3 pos[VrbObjModulePhysicsCore::kSphereHits];
  u32 flag[VrbObjModulePhysicsCore::kSphereHits];
  int num = 0;
};
SphereHits g_sphereHits;

}  // namespace

// init later changes m_bGrid but none of the other query settings made here, so calling init again
// keeps a type or flag an owner has set in m_check.
VrbObjModulePhysicsCore::VrbObjModulePhysicsCore() {
  m_check.m_pModule = nullptr;
  m_check.m_iType = -1;
  m_check.m_iFlags = 0;
  m_check.m_bGrid = true;
  m_check.m_bLand = true;
  m_check.m_bFirstOnly = false;
  m_check.m_fPower = 0.0f;
  m_check.m_iShotID = 0;
  m_check.m_uUserWord = 0;
  init();
}

// Puts the body back to its defaults and drops whatever it followed without raising the
// attach-lost flag. Owners have to call it before their own settings and before setAttach, or it
// wipes them.
void VrbObjModulePhysicsCore::init() {
  m_fMass = 1.0f;
  m_fDamping = 0.0f;
  m_fWaterDrag = 3.6f;
  m_fAngularDamping = 0.01f;
  m_fRestitution = 0.55f;
  m_fFriction = 0.05f;
  m_fFriction2 = 0.05f;
  m_fBuoyancy = 128.0f;
  m_matWorld = Mat34::unit;
  m_matWorldPrev = Mat34::unit;
  m_matRotStep = Mat34::unit;
  m_matRot = Mat34::unit;
  m_vAccelWorld = Vec3::zero;
  m_vGravity = {0.0f, -98.0f, 0.0f};
  m_vAccelLocal = Vec3::zero;
  m_vVelocity = Vec3::zero;
  m_vVelocityLocal = Vec3::zero;
  m_vAngAccel = Vec3::zero;
  m_vAngAccelConst = Vec3::zero;
  m_vAngAccel2 = Vec3::zero;
  m_vAngVelocity = Vec3::zero;
  m_iAttachOwnerID = -1;
  m_matAttachOffset = Mat34::unit;
  m_bGunStrap1 = m_bGunStrap2 = false;
  m_bFollowVehicle = m_bVehiclePrev = m_bFollowCamera = false;
  m_pAttachMatrix = nullptr;
  m_pAttachVector = nullptr;
  m_iHoldCount = -1;
  m_iCollisionType = kTypeDefault;
  m_iCollisionMode = 0;
  m_bLand = m_bLandPrev = false;
  m_bHitV = m_bHitVPrev = false;
  m_bHitS = m_bHitSPrev = false;
  m_bInWater = m_bInWaterPrev = false;
  m_bCollided = false;
  m_bSlopeSlip = true;
  m_fCollisionStartLength = 1.0f;
  m_fCollisionR = 0.0f;
  m_fGroundDepth = 0.0f;
  m_fWaterDepth = 0.0f;
  m_check.m_bGrid = false;  // a body tests the land unless its owner asks for more
  m_bSqueezed = false;
  m_fSqueezeR = 0.5f;
  m_fSqueezePower = 1.0f;
  m_vSqueeze = Vec3::zero;
  m_vSqueezePos = Vec3::zero;
  m_iSqueezeTaskID = -1;
  m_vContactPos = Vec3::zero;
  m_vContactNormal = Vec3::unitPY;
  m_vImpulse = Vec3::zero;
  m_vModelOffset = Vec3::zero;
  m_bAttachLost = false;
}

// The two strap flags count as following although PhysicsBasic takes no pose from them, so a body
// with just a strap flag integrates freely and still skips Collision.
bool VrbObjModulePhysicsCore::following() const {
  return m_pAttachMatrix != nullptr || m_pAttachVector != nullptr || m_bGunStrap1 || m_bGunStrap2 ||
         m_bFollowVehicle || m_bFollowCamera;
}

// The owner is looked up by id before the step, so a matrix or vector belonging to a dead owner is
// let go before PhysicsBasic would read through its pointer. Owner -1 skips the lookup, and the
// caller must then keep the target alive. A body released here already moves and collides freely
// in the same frame.
void VrbObjModulePhysicsCore::calc() {
  if (!m_bAttachLost && m_iAttachOwnerID != -1 && ov::_sIdManager::get(static_cast<u32>(m_iAttachOwnerID)) == nullptr) {
    setForcedAttachOff();
  }
  PhysicsBasic();
  if (!following()) Collision();
}

void VrbObjModulePhysicsCore::PhysicsBasic() {
  // The count drops before it is tested, so a hold of 3 freezes two frames, moves on the third at
  // 0 and ends at -1. The freeze applies to a body with a living owner; others count down while
  // moving. A frozen frame skips AtoV, so accelerations added meanwhile stay stored.
  if (m_iHoldCount >= 0) {
    --m_iHoldCount;
    if (m_iHoldCount > 0 && !m_bAttachLost && m_iAttachOwnerID != -1) {
      if (ov::_sIdManager::get(static_cast<u32>(m_iAttachOwnerID)) != nullptr) {
        m_matWorldPrev = m_matWorld;
        return;
      }
      setForcedAttachOff();
    }
  }
  m_matWorldPrev = m_matWorld;

  Mat34 point = Mat34::unit;
  const Mat34* source = nullptr;
  bool sourceMissing = false;
  // One source is used, in the order matrix, vector, vehicle, camera. A vector supplies a position
  // without rotation, so the attach offset then applies along the world axes.
  if (m_pAttachMatrix != nullptr) {
    source = m_pAttachMatrix;
  } else if (m_pAttachVector != nullptr) {
    setPosition(&point, *m_pAttachVector);
    source = &point;
  } else if (m_bFollowVehicle) {
    if (g_pVehicle != nullptr) {
      source = m_bVehiclePrev ? &g_pVehicle->m_mtxPlacedPrev : &g_pVehicle->m_mtxPlaced;
    } else {
      sourceMissing = true;
    }
  } else if (m_bFollowCamera) {
    const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
    if (camera != nullptr) {
      source = &camera->m_mtxViewInv;
    } else {
      sourceMissing = true;
    }
  }
  // With no vehicle or camera to follow, the pose stays where it is, while AtoV still adds gravity
  // to the velocity and empties the accelerations.
  if (sourceMissing) {
    AtoV();
    return;
  }
  if (source != nullptr) {
    // The velocity is overwritten just below; AtoV is needed here to clear the accelerations,
    // which would otherwise pile up while attached and burst out on release.
    AtoV();
    const Vec3 before = positionOf(m_matWorld);
    m_matWorld.setMul(*source, m_matAttachOffset);
    // Half the speed seen over the frame, because a free step moves by twice the velocity. A
    // target that moved 1 unit in the frame gives 30, so a released body carries on at about the
    // target's pace.
    m_vVelocity = (positionOf(m_matWorld) - before) * 60.0f * 0.5f;
    return;
  }

  // Velocity is updated before position, so this step's acceleration already counts in the move.
  // Damping comes after the move and works per step: an angular damping of 0.01 keeps 99 percent
  // of the spin each time. m_vVelocityLocal is taken before the linear damping.
  AtoV();
  setPosition(&m_matWorld, positionOf(m_matWorld) + m_vVelocity * kStep * 2.0f);
  WtoR();
  RtoP();
  m_vAngVelocity *= 1.0f - m_fAngularDamping;
  m_vVelocityLocal = inverseRotate(m_matWorld, m_vVelocity);
  m_vVelocity -= m_vVelocity * m_fDamping;
}

// The local acceleration is turned by the current rotation before it joins gravity and the world
// acceleration. Both added accelerations are cleared, so a lasting push has to be added again
// every frame, whereas m_vGravity persists.
void VrbObjModulePhysicsCore::AtoV() {
  const Vec3 a = rotate(m_matWorld, m_vAccelLocal) + m_vGravity + m_vAccelWorld;
  m_vVelocity += a * kStep;
  m_vAccelLocal = Vec3::zero;
  m_vAccelWorld = Vec3::zero;
}

void VrbObjModulePhysicsCore::VtoP() { setPosition(&m_matWorld, positionOf(m_matWorld) + m_vVelocity * kStep * 2.0f); }

// m_vAngAccelConst keeps acting while the other two angular accelerations last one step.
// m_matRotStep is folded into m_matRot and reset, but m_matRot itself stays and RtoP applies it in
// each free step, so one added turn becomes a continuing spin.
void VrbObjModulePhysicsCore::WtoR() {
  m_vAngVelocity += (m_vAngAccel2 + m_vAngAccelConst + m_vAngAccel) * kStep;
  m_vAngAccel2 = Vec3::zero;
  m_vAngAccel = Vec3::zero;
  const Mat34 rot = m_matRot;
  m_matRot.setMul(rot, m_matRotStep);
  m_matRotStep = Mat34::unit;
}

void VrbObjModulePhysicsCore::RtoP() {
  const float w[3] = {m_vAngVelocity.x, m_vAngVelocity.y, m_vAngVelocity.z};
  // The turns run X, Z, Y about the body's own axes, each starting from axes the previous one has
  // already turned, so another order gives another pose. The factor 2 matches the position step.
  for (const int axis : {0, 2, 1}) {
    if (std::fabs(w[axis]) > kEps) turnAbout(&m_matWorld, axis, w[axis] * kStep * 2.0f);
  }
  const Mat34 world = m_matWorld;
  m_matWorld.setMul(world, m_matRot);
}

// The previous flags are saved before any test changes them, so an owner can compare the two to
// see a landing or a first hit. The contact starts as the origin with normal +Y and keeps those
// values when no test finds anything.
bool VrbObjModulePhysicsCore::Collision() {
  m_bLandPrev = m_bLand;
  m_bHitVPrev = m_bHitV;
  m_bHitSPrev = m_bHitS;
  m_bInWaterPrev = m_bInWater;
  m_vContactPos = Vec3::zero;
  m_vContactNormal = Vec3::unitPY;
  switch (m_iCollisionMode) {
    case 0: m_bCollided = CollisionZero(); break;
    case 2: m_bCollided = CollisionLand(); break;
    case 3: m_bCollided = CollisionWater(); break;
    // Both tests run before the results are joined: writing the calls straight into || would skip
    // the land test over water and let the body sink through the bed. Land comes second, so its
    // contact replaces the water's when both hit.
    case 4: {
      const bool water = CollisionWater();
      const bool land = CollisionLand();
      m_bCollided = water || land;
      break;
    }
    case 5: m_bCollided = CollisionLandV(); break;
    // Here the short circuit is wanted: the vertical land test runs just when the swept test
    // missed, so a body already pushed out and bounced is not handled twice.
    case 6: m_bCollided = CollisionLandV() || CollisionLand(); break;
    case 7: {
      const bool water = CollisionWater();
      const bool swept = CollisionLandV();
      m_bCollided = water || swept;
      break;
    }
    case 8: {
      const bool water = CollisionWater();
      const bool swept = CollisionLandV();
      m_bCollided = water || swept || CollisionLand();
      break;
    }
    case 9: m_bCollided = CollisionLandS(); break;
    case 10: {
      const bool water = CollisionWater();
      const bool sphere = CollisionLandS();
      m_bCollided = water || sphere;
      break;
    }
    default: break;  // 1 and every other mode: no collision
  }
  return m_bCollided;
}

bool VrbObjModulePhysicsCore::CollisionZero() {
  const Vec3 p = positionOf(m_matWorld);
  m_fGroundDepth = p.y;
  if (!(p.y < 0.0f)) {
    m_bLand = false;
    return false;
  }
  setPosition(&m_matWorld, {p.x, 0.0f, p.z});
  // A body already rising keeps its speed. With the default restitution a fall at -10 becomes a
  // rise at 5.5.
  if (m_vVelocity.y < 0.0f) m_vVelocity.y = -m_vVelocity.y * m_fRestitution;
  m_bLand = true;
  // Gravity's y is negative, so the product opposes the motion: friction 0.05, speed 10 and
  // gravity -98 give -4.9.
  m_vAccelWorld.x += m_fFriction * m_vVelocity.x * m_vGravity.y * 0.1f;
  m_vAccelWorld.z += m_fFriction * m_vVelocity.z * m_vGravity.y * 0.1f;
  return true;
}

bool VrbObjModulePhysicsCore::CollisionWater() {
  m_bInWater = false;
  m_check.m_iType = kTypeWater;
  const Vec3 p = positionOf(m_matWorld);
  // The query starts more than 1000 above the body, so a deeply sunk body still finds the surface
  // over it. A miss returns with m_bInWater cleared and the old m_fWaterDepth kept.
  if (m_check.getCollisionV({p.x, p.y + m_fCollisionStartLength + 1000.0f, p.z}) == 0) return false;
  const Vec3 hit = nlGetColliPos();
  m_vContactPos = hit;
  m_vContactNormal = getVecNormalize(nlGetColliNrm());
  const float floatLine = hit.y + m_fCollisionR;
  m_fWaterDepth = floatLine - p.y;
  if (floatLine > p.y) {
    // Immersion k rises from 0, when the sphere's bottom touches the surface, to 1, when its top
    // goes under. With radius 2 and the surface at 10, a body at 11 has depth 1 of 4, so k is 0.25
    // and the default buoyancy adds 32. A radius of 0 takes the first branch and avoids a division
    // by zero. Against the default gravity a body settles near k = 98 / 128, about 0.77.
    const float twoR = 2.0f * m_fCollisionR;
    const float k = m_fWaterDepth >= twoR ? 1.0f : m_fWaterDepth / twoR;
    m_vAccelWorld.y += m_fBuoyancy * k;
    m_vAccelWorld += m_vVelocity * (-m_fWaterDrag * k);
    m_bInWater = true;
  }
  // True means water was found below the start point, even with the body well above it; m_bInWater
  // tells whether it is immersed.
  return true;
}

// Both callers have made the vertical velocity upward before calling, so its product with the
// normal's x and z pushes downhill. With normal (0.6, 0.8, 0), an upward speed of 10 and friction
// 0.05, x gains 5.7. Called with a falling velocity it would push uphill.
void VrbObjModulePhysicsCore::slopeAndDrag(const Vec3& normal) {
  if (m_bSlopeSlip) {
    m_vVelocity.x += m_vVelocity.y * normal.x * (1.0f - m_fFriction);
    m_vVelocity.z += m_vVelocity.y * normal.z * (1.0f - m_fFriction);
  }
  const bool swept = m_iCollisionMode == 5 || m_iCollisionMode == 6 || m_iCollisionMode == 8;
  const float k = swept ? kStep : 0.1f;
  m_vAccelWorld.x += m_fFriction * m_vVelocity.x * m_vGravity.y * k;
  m_vAccelWorld.z += m_fFriction * m_vVelocity.z * m_vGravity.y * k;
}

bool VrbObjModulePhysicsCore::CollisionLand() {
  m_check.m_iType = m_iCollisionType;
  const Vec3 p = positionOf(m_matWorld);
  // Starting at least one radius above the centre lets the test find ground that has risen into
  // the body.
  const float above = m_fCollisionStartLength > m_fCollisionR ? m_fCollisionStartLength : m_fCollisionR;
  if (m_check.getCollisionV({p.x, p.y + above, p.z}) == 0) return false;
  const Vec3 hit = nlGetColliPos();
  const Vec3 normal = getVecNormalize(nlGetColliNrm());
  m_vContactPos = hit;
  m_vContactNormal = normal;
  const float rest = hit.y + m_fCollisionR;
  const float gravityStep = m_vGravity.y / 60.0f;
  if (rest > p.y) {
    setPosition(&m_matWorld, {p.x, rest, p.z});
    if (m_vVelocity.y < 0.0f) {
      m_vVelocity.y = -m_vVelocity.y * m_fRestitution;
      slopeAndDrag(normal);
    }
    // Catches a slow body hovering just over the ground. With gravity -98 one step is -1.63, so a
    // body slower than that and less than 1.63 above its rest height is set down and given a rise
    // of about 0.9. Without this m_bLand would flicker as the body made tiny hops.
    m_bLand = true;
  } else if (std::fabs(gravityStep) > std::fabs(m_vVelocity.y) && rest > p.y + gravityStep) {
    setPosition(&m_matWorld, {p.x, rest, p.z});
    m_vVelocity.y = m_vGravity.y * (-1.0f / 60.0f) * m_fRestitution;
    slopeAndDrag(normal);
    m_bLand = true;
  } else {
    m_bLand = false;
  }
  // Measured from the height before any correction, so a positive value is how deep the body had
  // sunk. The method returns true for ground merely found below; m_bLand tells contact.
  m_fGroundDepth = rest - p.y;
  return true;
}

bool VrbObjModulePhysicsCore::CollisionLandV() {
  const Vec3 now = positionOf(m_matWorld), before = positionOf(m_matWorldPrev);
  const Vec3 dir = getVecNormalize(now - before);
  // The swept segment begins behind the old position, to catch a face the body was already
  // touching, and ends one radius ahead of the new one, where the body's leading point lies.
  const Vec3 start = before - dir * m_fCollisionStartLength;
  const Vec3 end = now + dir * m_fCollisionR;
  m_check.m_iType = m_iCollisionType;
  if (m_check.getCollisionL(end, start) == 0) {
    m_bHitV = false;
    return false;
  }
  m_bHitV = true;
  const Vec3 hit = nlGetColliPos();
  const Vec3 n = getVecNormalize(nlGetColliNrm());
  m_vContactPos = hit;
  m_vContactNormal = n;
  // Brings the leading point back to the face: if it went 3 straight through a floor, the body
  // rises by 3.
  setPosition(&m_matWorld, now + n * pushOut(end - hit, n));
  // Mirrors the travel direction at the face: (0.6, -0.8, 0) on a floor becomes (0.6, 0.8, 0).
  // Restitution then scales the whole speed, so the part along the face slows as well.
  const Vec3 mirrored = getVecNormalize((dir - n * ov::_sSerial::dot(dir, n)) * 2.0f - dir);
  m_vVelocity = mirrored * (getVecLength(m_vVelocity) * m_fRestitution);
  return true;
}

bool VrbObjModulePhysicsCore::CollisionLandS() {
  m_check.m_iType = m_iCollisionType;
  const Vec3 centre = positionOf(m_matWorld);
  m_check.getCollisionSearchInit();
  g_sphereHits.num = 0;
  float nearest = kNearestStart;
  bool any = false;
  while (m_check.getCollisionSSearchNext(centre, m_fCollisionR) != 0) {
    const Vec3 hit = nlGetColliPos();
    // Contacts beyond the array's size are left out of the record but still compete for the
    // nearest, which alone decides the response.
    if (g_sphereHits.num < kSphereHits) {
      g_sphereHits.pos[g_sphereHits.num] = hit;
      g_sphereHits.flag[g_sphereHits.num] = nlGetColliHitFlag();
      ++g_sphereHits.num;
    }
    any = true;
    const float distance = getVecLength(hit - centre);
    if (distance < nearest) {
      nearest = distance;
      m_vContactPos = hit;
      m_vContactNormal = nlGetColliNrm();
    }
  }
  m_vContactNormal = getVecNormalize(m_vContactNormal);
  // With no contact the body is left alone, and a vertical query from its top decides the result.
  // True can therefore mean ground somewhere below; m_bHitS tells a real touch.
  if (!any) {
    m_bHitS = false;
    m_check.m_iType = m_iCollisionType;
    return m_check.getCollisionV({centre.x, centre.y + m_fCollisionR, centre.z}) != 0;
  }
  m_bHitS = true;
  const Vec3 n = m_vContactNormal;
  const Vec3 u = m_vVelocity;
  const float speed = getVecLength(u);
  // A small, fast body can cross a face within one step, its centre ending
  // behind the face, straight below the contact (which then lies along the
  // normal from the centre). Taken as it stands, the contact direction
  // points back through the face, so the push-out leaves the body inside
  // and the bounce sends it on down: it falls through the ground. Such a
  // body is pushed out and bounced from the front side, as if its centre
  // had stopped short of the face. A contact on a face's edge seen from
  // beside it lies aslant and keeps the rule as it stands.
  Vec3 toContact = getVecNormalize(m_vContactPos - centre);
  if (ov::_sSerial::dot(toContact, n) > kCrossedCos) toContact = -n;
  // Compares the sphere's surface point with the contact. With radius 2 and a floor 1.5 below the
  // centre, the penetration is 0.5 and the centre rises to 2 above the floor. For a centre 0.5
  // under the face the flipped direction makes it 2.5, which ends at the same height.
  const Vec3 surface = centre + toContact * m_fCollisionR;
  const Vec3 pen = surface - m_vContactPos;
  const float c = clampUnit(ov::_sSerial::dot(getVecNormalize(pen), getVecNormalize(-n)));
  setPosition(&m_matWorld, centre + n * std::fabs(getVecLength(pen) * c));
  const Vec3 uUnit = getVecNormalize(u);
  Vec3 v = getVecNormalize((uUnit - n * ov::_sSerial::dot(uUnit, n)) * 2.0f - toContact) * speed;
  const float cosTheta = clampUnit(ov::_sSerial::dot(getVecNormalize(n), getVecNormalize(-u)));
  // Removes the part of the bounce that restitution does not return: a straight hit at speed 10
  // with 0.55 leaves at 5.5. A grazing hit has a small cosine and loses little here.
  v -= n * (cosTheta * speed * (1.0f - m_fRestitution));
  v -= (n * (getVecLength(v) * c) + v) * (m_fFriction * kStep);
  m_vVelocity = v;
  m_vImpulse = v - u;
  return true;
}

bool VrbObjModulePhysicsCore::getCollisionV(const Vec3& local, int mask, Vec3* outPos, Vec3* outNormal) {
  // Works on a copy, so forcing land-only and another type does not disturb the settings used by
  // the body's own collision step. The segment runs from the body's centre to the local point,
  // which turns with the body. The outputs are written on a hit and may be null.
  VRBCollisionCheckModule landOnly = m_check;
  landOnly.m_bGrid = false;
  landOnly.m_bLand = true;
  landOnly.m_iType = mask;
  if (landOnly.getCollisionL(transform(m_matWorld, local), positionOf(m_matWorld)) == 0) return false;
  if (outPos != nullptr) *outPos = nlGetColliPos();
  if (outNormal != nullptr) *outNormal = getVecNormalize(nlGetColliNrm());
  return true;
}

bool VrbObjModulePhysicsCore::getCollisionY(float height, int mask, Vec3* outPos, Vec3* outNormal) {
  VRBCollisionCheckModule landOnly = m_check;
  landOnly.m_bGrid = false;
  landOnly.m_bLand = true;
  landOnly.m_iType = mask;
  const Vec3 p = positionOf(m_matWorld);
  // The segment is vertical in the world however the body is turned, from height above the centre
  // to one radius below it.
  if (landOnly.getCollisionL({p.x, p.y - m_fCollisionR, p.z}, {p.x, p.y + height, p.z}) == 0) return false;
  if (outPos != nullptr) *outPos = nlGetColliPos();
  if (outNormal != nullptr) *outNormal = getVecNormalize(nlGetColliNrm());
  return true;
}

void VrbObjModulePhysicsCore::getCollisionTrans(Vec3* outPos, Vec3* outNormal) {
  VRBCollisionCheckModule landOnly = m_check;
  landOnly.m_bGrid = false;
  landOnly.m_bLand = true;
  landOnly.m_iType = -1;
  // Tests the path covered by the last step. Nothing reports a miss and the outputs then stay
  // untouched, so a caller has to preset them to notice one. The normal is handed over as the
  // query gives it, not normalized as in the two methods above.
  if (landOnly.getCollisionL(positionOf(m_matWorld), positionOf(m_matWorldPrev)) == 0) return;
  if (outPos != nullptr) *outPos = nlGetColliPos();
  if (outNormal != nullptr) *outNormal = nlGetColliNrm();
}

void VrbObjModulePhysicsCore::setAttach(Mat34* matrix, int ownerId) {
  m_pAttachMatrix = matrix;
  m_iAttachOwnerID = ownerId;
  m_bAttachLost = false;
}

// PhysicsBasic looks at the matrix first, so a point set while a matrix is still attached is not
// followed until the matrix is released.
void VrbObjModulePhysicsCore::setAttach(Vec3* point, int ownerId) {
  m_pAttachVector = point;
  m_iAttachOwnerID = ownerId;
  m_bAttachLost = false;
}

// Clears all sources at once and the owner id with them, so calc does not look the owner up again.
// The lost flag then stays set until setAttach or init clears it.
void VrbObjModulePhysicsCore::setForcedAttachOff() {
  m_pAttachMatrix = nullptr;
  m_pAttachVector = nullptr;
  m_bGunStrap1 = m_bGunStrap2 = false;
  m_bFollowVehicle = m_bVehiclePrev = m_bFollowCamera = false;
  m_iAttachOwnerID = -1;
  m_bAttachLost = true;
}

// Asking can also release the body, when its owner is gone. A body attached with owner -1 gets
// false although it is following, because there is no owner to check.
bool VrbObjModulePhysicsCore::checkExistAttachTarget() {
  if (m_bAttachLost || m_iAttachOwnerID == -1) return false;
  if (ov::_sIdManager::get(static_cast<u32>(m_iAttachOwnerID)) != nullptr) return true;
  setForcedAttachOff();
  return false;
}

// The flag is copied after the step, so an owner that checks its life before stepping reacts to a
// lost attachment one frame later.
void stepObjectBody(TObjBase& object, VrbObjModulePhysicsCore& core) {
  core.calc();
  object.m_bAttachLost = core.m_bAttachLost;
}

// A vector shorter than about 0.000345 returns +Y, which avoids dividing by zero; the negated test
// sends NaN there too. Callers for whom +Y would be a wrong direction have to check the length
// themselves.
_sVector3d getVecNormalize(const _sVector3d& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(squared > 1.1920929e-7f)) return _sVector3d::unitPY;
  const float length = std::sqrt(squared);
  return {v.x / length, v.y / length, v.z / length};
}

void setVecNormalize(_sVector3d* v) {
  if (v != nullptr) *v = getVecNormalize(*v);
}

// The cut-off is far lower than in getVecNormalize: a vector 0.0002 long still has a length here
// but normalizes to +Y.
float getVecLength(const _sVector3d& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  return squared > 1.4210855e-14f ? std::sqrt(squared) : 0.0f;
}

// ---- Steering ----

_sMatrix34 getQuaternionMatrix(const _sVector3d& axis, float angle) {
  // The axis has to be a unit vector, or the result also scales. A turn of 90 degrees about +Y
  // carries +Z to +X. The translation column stays zero.
  const float s = std::sin(angle * 0.5f);
  const float x = axis.x * s, y = axis.y * s, z = axis.z * s, w = std::cos(angle * 0.5f);
  _sMatrix34 q{};
  q.m[0][0] = 1 - 2 * (y * y + z * z);
  q.m[0][1] = 2 * (x * y - w * z);
  q.m[0][2] = 2 * (x * z + w * y);
  q.m[1][0] = 2 * (x * y + w * z);
  q.m[1][1] = 1 - 2 * (x * x + z * z);
  q.m[1][2] = 2 * (y * z - w * x);
  q.m[2][0] = 2 * (x * z - w * y);
  q.m[2][1] = 2 * (y * z + w * x);
  q.m[2][2] = 1 - 2 * (x * x + y * y);
  return q;
}

// Moving the axis into the body's frame lets the turn be multiplied on the right and still act
// about the world axis. The position column is not touched, so the body turns in place. A zero
// axis becomes the body's own +Y through getVecNormalize.
void VrbObjModulePhysicsCore::turnAboutWorldAxis(const Vec3& axis, float angle) {
  const Mat34 q = getQuaternionMatrix(getVecNormalize(inverseRotate(m_matWorld, axis)), angle);
  const Mat34 r = m_matWorld;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m_matWorld.m[i][j] = r.m[i][0] * q.m[0][j] + r.m[i][1] * q.m[1][j] + r.m[i][2] * q.m[2][j];
  }
}

// The angle is negated because getQuaternionRot's axis leads from the target back to the start.
// The rate is the share of the angle closed per call: 1 aims at once, 0.5 goes half way.
void VrbObjModulePhysicsCore::setMatDir(Vec3 localAxis, Vec3 direction, float rate) {
  Vec3 axis;
  float angle = 0.0f;
  getQuaternionRot(rotate(m_matWorld, localAxis), direction, &axis, &angle);
  turnAboutWorldAxis(axis, -rate * angle);
}

void VrbObjModulePhysicsCore::setMatAxel(Vec3 forward, Vec3 up, float rate) {
  // Forward is aimed first; the roll that follows turns about that forward axis, so it cannot
  // spoil the aim.
  setMatDir(_sVector3d::unitPZ, forward, rate);
  const Vec3 f = rotate(m_matWorld, _sVector3d::unitPZ);
  const Vec3 u = rotate(m_matWorld, _sVector3d::unitPY);
  const float ff = ov::_sSerial::dot(f, f);
  const Vec3 across = ff > kEps ? u - f * (ov::_sSerial::dot(u, f) / ff) : u;
  float roll = getRot(across, up);
  // The roll's direction: toward up about +f when across x up lies along f.
  if (getRot(f, getVecNormalize(ov::_sSerial::cross(across, up))) < 1.5707964f) roll = -roll;
  turnAboutWorldAxis(f, -rate * roll);
}

void VrbObjModulePhysicsCore::setLookAt(Vec3 target, Vec3 localAxis, Vec3 localUp, float rate, float rollRate) {
  setMatDir(localAxis, target - positionOf(m_matWorld), rate);
  const Vec3 side = rotate(m_matWorld, ov::_sSerial::cross(localAxis, localUp));
  Vec3 axis;
  float tilt = 0.0f;
  getQuaternionRot(_sVector3d::unitPY, rotate(m_matWorld, localUp), &axis, &tilt);
  // The side axis is flattened to the horizontal. When the body's up points below the horizon the
  // level target is reversed, so the roll brings the body upright instead of levelling it upside
  // down.
  const Vec3 level = std::fabs(tilt) < 1.5707964f ? Vec3{side.x, 0.0f, side.z} : Vec3{-side.x, 0.0f, -side.z};
  float angle = 0.0f;
  getQuaternionRot(side, level, &axis, &angle);
  // Exactly upside down the side axis must turn half a turn and the two
  // name no axis: roll about the axis that now faces the target, which
  // keeps it there (a turn about any other axis would swing it away).
  if (!checkVecZero(axis)) axis = rotate(m_matWorld, localAxis);
  // A roll rate of -1 means the same rate as the aim; 0 leaves the roll alone.
  turnAboutWorldAxis(axis, -(rollRate == -1.0f ? rate : rollRate) * angle);
}

void VrbObjModulePhysicsCore::setLookAtVelocity(float rate, float rollRate) {
  setLookAt(positionOf(m_matWorld) + m_vVelocity, _sVector3d::unitPZ, _sVector3d::unitPY, rate, rollRate);
}

void VrbObjModulePhysicsCore::setLookAtCamera(float rate, float rollRate) {
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) return;
  setLookAt(positionOf(camera->m_mtxViewInv), _sVector3d::unitPZ, _sVector3d::unitPY, rate, rollRate);
}

float VrbObjModulePhysicsCore::setTrajectoryJump(Vec3 offset, float height) {
  const float g = std::fabs(m_vGravity.y);
  const float dy = offset.y;
  // The peak cannot lie below the landing point, or the path would never reach it.
  const float apex = std::max(height, dy);
  // As the step doubles the velocity, the body in effect rises at 2u under 2g, so a peak h needs u
  // = sqrt(h * g). For a peak of 2 with g 98 and a level landing, u is 14 and the flight lasts 28
  // / 98, about 0.29. A horizontal distance of 10 then needs speed 35, stored as 17.5.
  const float u = std::sqrt(std::fabs(apex * g));
  const float time = g > kEps ? (std::sqrt(std::fabs(u * u - dy * g)) + u) / g : 0.0f;
  // No gravity or no flight time: the launch speed would be infinite.
  if (!(time > kEps)) {
    g_dbgConsole.errPrintf("cannot jump without gravity or flight time\n");
    return 0.0f;
  }
  const float speed = std::sqrt(offset.x * offset.x + offset.z * offset.z) / time;
  const Vec3 dir = getVecNormalize({offset.x, 0.0f, offset.z});
  // The step moves the body by twice its velocity, hence the halves.
  m_vVelocity = {dir.x * speed * 0.5f, u, dir.z * speed * 0.5f};
  return time;
}

void VrbObjModulePhysicsCore::setSphereRotate() {
  const Vec3 p = positionOf(m_matWorld), q = positionOf(m_matWorldPrev);
  const Vec3 mid = (p + q) * 0.5f;
  // The turn is the angle between the old and new positions seen from a point one radius below
  // their midpoint. With radius 1 and a move of 1 it is about 53 degrees, close to true rolling.
  // The negative angle below leads from old to new, and RtoP applies the matrix in the next free
  // step.
  const Vec3 centre{mid.x, mid.y - m_fCollisionR, mid.z};
  const Vec3 a = getVecNormalize(p - centre);
  const Vec3 w = q - centre;
  const Vec3 axis = ov::_sSerial::cross(a, w);
  const float angle = std::acos(getfRotIn(w, a));
  if (getVecLength(axis) < 0.01f || angle < 0.001f) return;
  m_matRot = getQuaternionMatrix(getVecNormalize(inverseRotate(m_matWorld, axis)), -angle);
}

// A full turn is 65536 units, and wrapping to 16 bits picks the shorter way round: from 65000 to
// 500 the result is 1036, not -64500.
int VrbObjModulePhysicsCore::getAngleDiff(long a, long b) { return static_cast<s16>(static_cast<u16>(b - a)); }

int VrbObjModulePhysicsCore::getAngleDiff(const Vec3& point) const {
  const auto& m = m_matWorld.m;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A flattened or mirrored rotation part is refused, as its axes give no usable heading.
  if (!(det > kEps)) {
    g_dbgConsole.errPrintf("cannot get angle diff\n");
    return 0;
  }
  const Vec3 local = inverseRotate(m_matWorld, point - positionOf(m_matWorld));
  // The heading is 0 along the body's +Z and grows toward +X, where it reaches about 16384. Height
  // is ignored.
  const float turn = std::atan2(local.x, local.z) * (32768.0f / 3.14159265f);
  return static_cast<s16>(static_cast<u16>(static_cast<int>(turn)));
}

// ---- Shared vector functions ----

float getRot(_sVector3d a, _sVector3d b) {
  // The angle runs from 0 to pi without a sign, so a caller that needs a direction has to find it
  // separately, as setMatAxel does.
  return std::acos(clampUnit(ov::_sSerial::dot(getVecNormalize(a), getVecNormalize(b))));
}

int getQuaternionRot(_sVector3d from, _sVector3d to, _sVector3d* axis, float* angle) {
  const _sVector3d f = getVecNormalize(from), t = getVecNormalize(to);
  // The cross product runs from target to start, so callers turn by the negative angle. It is not
  // normalized, and it vanishes when the two directions are equal or opposite.
  if (axis != nullptr) *axis = ov::_sSerial::cross(t, f);
  if (angle != nullptr) *angle = std::acos(clampUnit(ov::_sSerial::dot(f, t)));
  return 1;
}

bool checkVec3dValueIsNan(const _sVector3d* v) {
  if (v == nullptr) return false;
  return FloatValueIsNaN(v->x) || FloatValueIsNaN(v->y) || FloatValueIsNaN(v->z);
}

// True when the vector is longer than the epsilon allows, not when it is zero; setLookAt negates
// it to find a missing axis.
bool checkVecZero(const _sVector3d& v) { return ov::_sSerial::dot(v, v) > kEps; }

// Returns the cosine, not the angle. A vector too short to measure gives 0, which acos reads as a
// right angle.
float getfRotIn(_sVector3d a, _sVector3d b) {
  const float la = std::sqrt(ov::_sSerial::dot(a, a)), lb = std::sqrt(ov::_sSerial::dot(b, b));
  if (!(la > kEps) || !(lb > kEps)) return 0.0f;
  return clampUnit(ov::_sSerial::dot(a, b) / (la * lb));
}

_sVector3d getCrossDirToPoint(_sVector3d origin, _sVector3d direction, _sVector3d point) {
  const float dd = ov::_sSerial::dot(direction, direction);
  // A zero direction names no line.
  if (!(dd > 0.0f)) return origin;
  // Gives the foot of the perpendicular on the endless line; dividing by the squared length lets
  // the direction have any length. From the origin along (2, 0, 0), the point (3, 4, 0) gives (3,
  // 0, 0).
  return origin + direction * (ov::_sSerial::dot(point - origin, direction) / dd);
}

int serchStrNum(const char* key, const char* text) {
  if (key == nullptr || text == nullptr) return -1;
  const auto end = [](const char* s) {
    size_t n = 0;
    while (s[n] != '\0' && s[n] != '\n') ++n;
    return n;
  };
  const size_t keyLength = end(key), textLength = end(text);
  // Both strings end at a newline as well as at their terminator. Adding the key's length to i,
  // rather than subtracting it from the text's, keeps the unsigned bound from wrapping when the
  // key is longer.
  for (size_t i = 0; i + keyLength <= textLength; ++i) {
    if (std::equal(key, key + keyLength, text + i)) return static_cast<int>(i);
  }
  return -1;
}

int serchSkeletonNo(ov::_sSerial::_sSceneDatabase* database, const char* key) {
  if (database == nullptr) return -1;
  const int count = database->getSkeletonNumber();
  for (int i = 0; i < count; ++i) {
    const ov::_sSerial::_sSkeleton* skeleton = database->getSkeleton(i);
    const char* name = skeleton == nullptr ? nullptr : skeleton->name.c_str();
    if (name == nullptr || name[0] == '\0') continue;
    // The key may stand anywhere in the name and the first match in database order wins, so a
    // short key can pick an earlier bone that merely contains it.
    if (serchStrNum(key, name) >= 0) return i;
  }
  return -1;
}

ov::_sSerial::_sSkeleton* getSkeleton(ov::_sSerial::_sSceneDatabase* database, const char* key) {
  const int index = serchSkeletonNo(database, key);
  return index < 0 ? nullptr : database->getSkeleton(index);
}
