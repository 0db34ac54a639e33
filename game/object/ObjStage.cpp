/*
 * Floats a raft of point masses joined by springs and makes the current stage area move with it.
 * init builds the raft in the platform's own frame, and place then carries it into the world,
 * once, before the first calc. Each calc steps the masses, derives one pose from them and writes
 * that pose, with the rest placement taken out, to the area slot and its trees. The static pushes
 * and tilts turn the masses rather than the pose, so their effect reaches the area at the next
 * calc.
 */
#include "game/object/ObjStage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/Math2.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjVehicleDrive.h"
#include "game/player/AutoCamera.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

TObjStage* TObjStage::s_pTObjStage = nullptr;

namespace {

// The platform's masses in its own frame (all of mass 6 and radius 24).
constexpr _sVector3d kStageMass[] = {
    {0, 100, 0},                                                            // top point
    {100, 0, 150}, {-100, 0, 150}, {100, 0, -150}, {-100, 0, -150},          // corners
    {0, 0, 50},    {0, 0, -50},                                              // tethers
};
// Has to stay the index of the first tether row in kStageMass, because init pins every mass from
// here to the end of the table.
constexpr int kTetherFirst = 5;
constexpr float kStageMassWeight = 6.0f;
constexpr float kStageMassRadius = 24.0f;
// Each pair indexes kStageMass, so reordering that table means renumbering these. The first four
// tie the top point to the corners, the next six join every pair of corners, and the last four tie
// each tether to the two corners on its own side.
constexpr int kStageSpring[][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4},
                                   {4, 1}, {1, 3}, {2, 4}, {1, 5}, {2, 5}, {3, 6}, {4, 6}};
constexpr float kStageSpringK = 4.0f;
constexpr float kStageSpringC = 16.0f;
// The push's lever: a force of 1 at a lever of 98 turns by about 1/98.
constexpr float kStagePushLever = 98.0f;
// A turn below this leaves the masses alone.
constexpr float kStageMinAngle = 0.001f;
// A tilt whose axis is shorter has no side to tilt to.
constexpr float kStageMinTiltAxis = 0.01f;

// The platform's place in its area: 17, -24, -359, turned by -7.2 degrees.
_sMatrix34 localPlacement() {
  const float a = ov::_sMath::PI / 180.0f * -7.2f;
  // The yaw applies first and the translation second, so the offset itself is not turned.
  return objbone::translation({17.0f, -24.0f, -359.0f}) * vehicle::yaw(a);
}

_sMatrix34 inverseOf(const _sMatrix34& m) {
  _sMatrix34 out;
  out.setInverse34(m);
  return out;
}

// The angle between two vectors, the cosine clamped to +-1.
float stageAngle(const _sVector3d& a, const _sVector3d& b) {
  // A zero vector counts as cosine 1, an angle of 0, which callers treat as no turn. The clamp
  // matters because rounding can push the quotient just past 1, where acos gives NaN.
  const float lengths = getVecLength(a) * getVecLength(b);
  float cosine = lengths > 0.0f ? ov::_sSerial::dot(a, b) / lengths : 1.0f;
  cosine = std::clamp(cosine, -1.0f, 1.0f);
  return std::acos(cosine);
}

}  // namespace

TObjStage::TObjStage(float radius, int unused) { init(radius, unused); }

TObjStage::~TObjStage() {
  m_core.finish();
  m_msd.finish();
  m_msd.m_iMassNum = 0;
  m_msd.m_iSpringNum = 0;
  // The pointer is cleared here and not when the end is requested, so a platform that is ending
  // still blocks a new one.
  if (s_pTObjStage == this) s_pTObjStage = nullptr;
}

void TObjStage::init(float radius, int) {
  m_core.init();
  m_core.m_fMass = 7.0f;
  m_core.m_fDamping = 0.15f;
  m_core.m_fRestitution = 0.3f;
  m_core.m_fFriction = 0.8f;
  m_core.m_fFriction2 = 0.01f;
  m_core.m_fWaterDrag = 1.5f;
  m_core.m_fBuoyancy = 200.0f;
  m_core.m_bSlopeSlip = true;
  m_core.m_fCollisionR = kStageMassRadius;

  m_msd.finish();
  m_msd.init();
  for (const _sVector3d& p : kStageMass) {
    m_msd.addMass(p, kStageMassWeight, m_core.m_fDamping, m_core.m_fRestitution, m_core.m_fFriction, m_core.m_fFriction2,
                  kStageMassRadius);
  }
  // Springs hold pointers to masses, so every mass has to be added first.
  for (const int* s : kStageSpring) m_msd.addSpring(m_msd.m_pMass[s[0]], m_msd.m_pMass[s[1]], kStageSpringK, kStageSpringC);
  m_msd.setPramCollisionMode(3);
  for (int i = 0; i < m_msd.m_iMassNum; ++i) {
    m_msd.m_pMass[i]->m_fWaterDrag = m_core.m_fWaterDrag;
    m_msd.m_pMass[i]->m_fBuoyancy = m_core.m_fBuoyancy;
  }
  for (int i = kTetherFirst; i < m_msd.m_iMassNum; ++i) {
    VrbObjModuleMass& tether = *m_msd.m_pMass[i];
    // The tethers are bound to the address of m_matAnchor, still the identity here; place fills it
    // in later and the tethers follow. Each offset is the mass's own rest position, so the pins
    // hold the raft's original shape.
    tether.setAttach(&m_matAnchor, -1);
    tether.m_matAttachOffset = objbone::translation(kStageMass[i]);
  }

  // Replaces the 24 used for the masses above; from here the body carries the caller's radius, 10
  // from new_ObjStage, while the masses keep 24 until setParamAll.
  m_core.m_fCollisionR = radius;
  m_fLift = 10.0f;
  m_matArea = m_matLocal = m_matAnchor = _sMatrix34::unit;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjStage::place() {
  m_matArea = g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : _sMatrix34::unit;
  m_matLocal = localPlacement();
  m_matAnchor = m_matArea * m_matLocal;
  m_core.m_matWorld = m_matAnchor;
  // Moves the masses from the platform's frame to the world. It acts on their present positions,
  // so a second call would apply the anchor twice.
  m_msd.preTranslateAllMass(m_matAnchor);
}

void TObjStage::calc() {
  if (g_pStageManager == nullptr) {
    setTerminate(true);
    alivetimer();
    return;
  }
  if (alivetimer()) {
    m_msd.calc();
    if (m_iAutoCamKind > 0) {
      vrbSetAutoCamTarget(objbone::positionOf(m_core.m_matWorld), kAutoCamWeightActive, 0, m_iAutoCamKind);
    }
  }
  // Runs even when alivetimer returns false, so the area still gets a pose on that frame.
  procPost();
  writeArea();
}

void TObjStage::procPost() {
  vehicle::poseFromMasses(m_core, m_msd);
  _sMatrix34& w = m_core.m_matWorld;
  const _sVector3d up = {w.m[0][1], w.m[1][1], w.m[2][1]};
  // The masses give a pose at the corners' centre; column 1 is the platform's up axis, so the lift
  // stays perpendicular to the deck when it tilts.
  objbone::setPosition(&w, objbone::positionOf(w) + up * m_fLift);
}

void TObjStage::writeArea() {
  // At rest the pose is m_matArea x m_matLocal, so this product gives back m_matArea and the area
  // stays where it was placed. Any drift from rest shows up as a change of the offset.
  const _sMatrix34 offset = m_core.m_matWorld * inverseOf(m_matLocal);
  VRBStageManager::AreaSlot& slot = *g_pStageManager->getStageAreaDataPtr(0);
  slot.mtxOffset = offset;
  for (int i = 0; i < slot.iTreeNum && i < VRBStageManager::kTreesPerSlot; ++i) {
    slot.tree[i].mtxBase = offset;
    slot.tree[i].update();
  }
}

void TObjStage::setParamAll(float mass, float damping, float angularDamping, float restitution, float waterDrag,
                            float buoyancy) {
  for (int i = 0; i < m_msd.m_iMassNum; ++i) {
    VrbObjModuleMass& m = *m_msd.m_pMass[i];
    m.m_fMass = mass;
    m.m_fDamping = damping;
    m.m_fAngularDamping = angularDamping;
    m.m_fRestitution = restitution;
    m.m_fWaterDrag = waterDrag;
    m.m_fBuoyancy = buoyancy;
    // Takes the body's radius, so on a platform from new_ObjStage this call shrinks the masses
    // from 24 to 10.
    m.m_fCollisionR = m_core.m_fCollisionR;
  }
}

void TObjStage::turn(const _sVector3d& axis, float angle) {
  m_msd.postRotateAllMass(getQuaternionMatrix(getVecNormalize(axis), angle),
                          objbone::positionOf(m_core.m_matWorld));
}

void TObjStage::s_addForceLocal(_sVector3d pos, _sVector3d force) {
  TObjStage* stage = s_pTObjStage;
  if (stage == nullptr) return;
  const _sMatrix34& w = stage->m_core.m_matWorld;
  const float c = getVecLength(pos) / kStagePushLever * getVecLength(force);
  _sVector3d n = force;
  setVecNormalize(&n);
  const _sVector3d lever = objbone::rotate(w, pos);
  const _sVector3d t = getVecNormalize(lever + n * c);
  const _sVector3d d = getVecNormalize(lever);
  const float angle = stageAngle(t, d);
  // A zero force, a force along the lever or a point at the centre leaves
  // no turn to make.
  if (!(angle >= kStageMinAngle)) return;
  // cross(t, d) is the axis that carries t to d, so the negative angle carries the lever d toward
  // the pushed direction t.
  stage->turn(ov::_sSerial::cross(t, d), -angle);
}

void TObjStage::s_addForceWorld(_sVector3d pos, _sVector3d force) {
  // Logged before the null check, so a push without a platform is recorded too.
  g_standInLog.add(s_pTObjStage, "TObjStage::s_addForceWorld(%g, %g, %g, %g, %g, %g)", pos.x, pos.y, pos.z, force.x,
                   force.y, force.z);
  if (s_pTObjStage == nullptr) return;
  const _sMatrix34& w = s_pTObjStage->m_core.m_matWorld;
  s_addForceLocal(objbone::inverseRotate(w, pos - objbone::positionOf(w)), force);
}

// v is where the platform's horizontal direction points now, and u is the same direction with its
// world height replaced by dir.y. On a level platform, dir {1, 0.1, 0} gives an angle of about
// 0.0997, and rate 0.5 turns by half of it.
void TObjStage::s_addForceRotLocal(_sVector3d dir, float rate) {
  TObjStage* stage = s_pTObjStage;
  if (stage == nullptr || rate == 0.0f) return;
  const _sVector3d h = objbone::rotate(stage->m_core.m_matWorld, {dir.x, 0.0f, dir.z});
  const _sVector3d u = getVecNormalize({h.x, dir.y, h.z});
  const _sVector3d v = getVecNormalize(h);
  const float angle = stageAngle(u, v);
  const _sVector3d axis = ov::_sSerial::cross(u, v);
  // u and v are unit vectors, so the axis length is the sine of the angle: tilts under about 0.01
  // radians stop here. Both limits test the full angle, before rate scales it.
  if (getVecLength(axis) < kStageMinTiltAxis || angle < kStageMinAngle) return;
  stage->turn(axis, -angle * rate);
}

void TObjStage::s_addForceRotWorld(_sVector3d pos, float height, float rate) {
  if (s_pTObjStage == nullptr) return;
  const _sMatrix34& w = s_pTObjStage->m_core.m_matWorld;
  const _sVector3d local = objbone::inverseRotate(w, pos - objbone::positionOf(w));
  // height stands beside the local x and z, so distance matters: height 10 at a horizontal
  // distance of 100 asks for a slope of 0.1.
  s_addForceRotLocal({local.x, height, local.z}, rate);
}

_sMatrix34 TObjStage::s_getMatDiff() {
  if (s_pTObjStage == nullptr) return _sMatrix34::unit;
  const VrbObjModulePhysicsCore& core = s_pTObjStage->m_core;
  // Equals inverse(current) x previous, the step backwards: an unturned platform that moved +1
  // along x gives a translation of -1.
  return inverseOf(inverseOf(core.m_matWorldPrev) * core.m_matWorld);
}

void new_ObjStage() {
  TObjStage* made = nullptr;
  if (g_pStageManager == nullptr) {
    // No area to carry: nothing is made.
  } else if (TObjStage::s_pTObjStage != nullptr) {
    // Acts as a toggle: a call while a platform exists only requests its end, and a further call
    // is needed once it is gone.
    TObjStage::s_pTObjStage->setTerminate(true);
  } else if (TObjBase::canCreate("new_ObjStage")) {
    made = new TObjStage(10.0f, -1);
    TObjStage::s_pTObjStage = made;
    made->place();
  }
  g_standInLog.add(made, "new_ObjStage()");
}

void new_ObjStage(void*) { new_ObjStage(); }

void del_ObjStage() {
  if (TObjStage::s_pTObjStage != nullptr) TObjStage::s_pTObjStage->setTerminate(true);
  g_standInLog.add(nullptr, "del_ObjStage()");
}
