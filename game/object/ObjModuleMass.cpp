/*
 * Steps point masses and the springs between them. A set's frame is cut into fixed sub-steps, with
 * the leftover time carried over; in each, the masses move first, then the springs change their
 * velocities, then the springs measure the new positions. A spring therefore pushes with the
 * stretch measured one sub-step earlier, and its push reaches the positions in the next one.
 * Masses and springs meet only through position, velocity and mass, so a mass that follows
 * something needs no special case in the springs.
 */
#include "game/object/ObjModuleMass.h"

#include <cmath>

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"

using objbone::positionOf;
using objbone::setPosition;
using objbone::transform;

namespace {

constexpr float kEpsObjModuleMass = 1.1920929e-7f;
// At this speed a free mass covers 2 x 1024 / 300, about 6.8 units, in a sub-step of 1/300 s.
constexpr float kSpeedLimit = 1024.0f;
constexpr float kFrame = 1.0f / 60.0f;

// An attachment already lost and the ID -1 both mean there is no owner to look up.
bool ownerGone(const VrbObjModulePhysicsCore& body) {
  return !body.m_bAttachLost && body.m_iAttachOwnerID != -1 &&
         ov::_sIdManager::get(static_cast<u32>(body.m_iAttachOwnerID)) == nullptr;
}

bool followsNothing(const VrbObjModuleMass& m) {
  return m.m_pAttachMatrix == nullptr && m.m_pAttachVector == nullptr && !m.m_bGunStrap1 && !m.m_bGunStrap2 &&
         !m.m_bFollowVehicle && !m.m_bFollowCamera;
}

}  // namespace

VrbObjModuleMass::VrbObjModuleMass(Vec3 pos, float mass, float damping, float restitution, float friction,
                                   float friction2) {
  init(pos, mass, damping, restitution, friction, friction2);
}

// Leaves the hold count, the owner ID, the collision radius and the world matrix alone; addMass
// sets the radius afterwards.
void VrbObjModuleMass::init(Vec3 pos, float mass, float damping, float restitution, float friction, float friction2) {
  m_vPos = pos;
  m_fMass = mass;
  m_fDamping = damping;
  m_fRestitution = restitution;
  m_fFriction = friction;
  m_fFriction2 = friction2;
  m_vVelocity = Vec3::zero;
  m_vAccelWorld = Vec3::zero;
  m_vGravity = {0.0f, -98.0f, 0.0f};
  m_bLand = false;
  m_pAttachMatrix = nullptr;
  m_pAttachVector = nullptr;
  m_check.m_bGrid = false;
  m_iCollisionMode = 0;
}

void VrbObjModuleMass::placeWorld() { m_matWorld = objbone::translation(m_vPos); }

void VrbObjModuleMass::moveOnto(const Mat34& target, float dt) {
  const Vec3 to = positionOf(target);
  // Half of 60 because free motion covers 2 v dt: a displacement of 1 gives a velocity of 30, and
  // 2 x 30 / 60 is 1 again over a frame.
  m_vVelocity = (to - m_vPos) * 60.0f * 0.5f;
  m_vPos = to;
  AtoV(dt);
  placeWorld();
}

void VrbObjModuleMass::calc(float dt) {
  // Has to come before the attach pointers are followed, since they may point into the object that
  // is gone.
  if (ownerGone(*this)) setForcedAttachOff();
  if (m_pAttachMatrix != nullptr) {
    moveOnto(*m_pAttachMatrix * m_matAttachOffset, dt);
    return;
  }
  if (m_pAttachVector != nullptr) {
    // The velocity is overwritten on the next line, so this call serves only to use up the pending
    // forces; moveOnto calls it last and keeps the gravity in the velocity.
    AtoV(dt);
    m_vVelocity = (*m_pAttachVector - m_vPos) * 30.0f;
    m_vPos = *m_pAttachVector;
    placeWorld();
    return;
  }
  if (m_bFollowCamera) {
    const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
    // Without a game camera the mass keeps its place and velocity, and its pending forces wait.
    if (camera != nullptr) moveOnto(camera->m_mtxViewInv * m_matAttachOffset, dt);
    return;
  }
  AtoV(dt);
  m_vPos += m_vVelocity * dt * 2.0f;
  // Collision works on the world matrix, so the new position goes in before it and the corrected
  // one is read back after it.
  placeWorld();
  Collision();
  m_vPos = positionOf(m_matWorld);
  // Takes the fraction damping x dt each time: 0.5 at 300 sub-steps a second leaves about 61% of
  // the speed after one second.
  m_vVelocity -= m_vVelocity * m_fDamping * dt;
}

void VrbObjModuleMass::AtoV(float dt) {
  m_vAccelWorld += m_vGravity;
  m_vVelocity += m_vAccelWorld * dt;
  // Cleared on every call, so a force must be added again for each sub-step in which it should
  // act.
  m_vAccelWorld = Vec3::zero;
  if (getVecLength(m_vVelocity) > kSpeedLimit) m_vVelocity = getVecNormalize(m_vVelocity) * kSpeedLimit;
}

void VrbObjModuleMass::VtoP(float dt) { m_vPos += m_vVelocity * dt * 2.0f; }

void VrbObjModuleSpring::init(VrbObjModuleMass* a, VrbObjModuleMass* b, float k, float c) {
  m_fK = k;
  m_fC = c;
  m_pMassA = a;
  m_pMassB = b;
  const Vec3 d = a->m_vPos - b->m_vPos;
  m_fLength = getVecLength(d);
  m_vDelta = d;
  m_vGap = d - getVecNormalize(d) * m_fLength;
  // Equal old and new stretch keeps the damping term at zero until the spring has measured a
  // movement.
  m_vGapOld = m_vGap;
  m_vGapDiff = Vec3::zero;
}

void VrbObjModuleSpring::calc(float) {
  // Must be saved before m_vGap is measured anew. A stretch growing from 1 to 2 gives a difference
  // of -1, which updateGap subtracts, so damping adds to the pull while the spring lengthens.
  m_vGapOld = m_vGap;
  m_vDelta = m_pMassA->m_vPos - m_pMassB->m_vPos;
  m_vGap = m_vDelta - getVecNormalize(m_vDelta) * m_fLength;
  m_vGapDiff = m_vGapOld - m_vGap;
}

void VrbObjModuleSpring::updateGap(float) {
  const float ma = m_pMassA->m_fMass, mb = m_pMassB->m_fMass;
  const float sum = ma + mb;
  // Two weightless masses have no share to split the push by.
  if (!(sum > kEpsObjModuleMass)) return;
  // With k 0.5, c 0.1, a stretch of 2 and a difference of -1, f is 1.1 along the line from B to A.
  // There is no dt in it, so raising m_fRate also stiffens the springs.
  const Vec3 f = m_vGap * m_fK - m_vGapDiff * m_fC;
  // Each mass takes the other's share: with masses 1 and 3, A gets 3/4 of the push and B 1/4. A
  // mass attached to a matrix or point is pushed too, but its velocity is replaced in the next
  // sub-step.
  m_pMassA->m_vVelocity -= f * (mb / sum);
  m_pMassB->m_vVelocity += f * (ma / sum);
}

void VrbObjModuleMSD::init() {
  m_fRate = 300.0f;
  m_fStep = 1.0f / m_fRate;
  m_iStepNum = 1;
  m_fRest = 0.0f;
  m_iMassNum = 0;
  m_iSpringNum = 0;
  for (VrbObjModuleMass*& m : m_pMass) m = nullptr;
  for (VrbObjModuleSpring*& s : m_pSpring) s = nullptr;
}

// Walks the whole tables, so a second call finds only nulls. Call init before filling the set
// again: with the old count, new masses would land behind an empty first slot and calc would step
// nothing.
void VrbObjModuleMSD::finish() {
  for (VrbObjModuleMass*& m : m_pMass) {
    delete m;
    m = nullptr;
  }
  for (VrbObjModuleSpring*& s : m_pSpring) {
    delete s;
    s = nullptr;
  }
}

VrbObjModuleMass* VrbObjModuleMSD::addMass(Vec3 pos, float mass, float damping, float restitution, float friction,
                                           float friction2, float radius) {
  if (m_iMassNum < 0 || m_iMassNum >= kMaxMass) {
    g_dbgConsole.errPrintf("mass-spring set: no room for a mass past %d\n", kMaxMass);
    return nullptr;
  }
  auto* m = new VrbObjModuleMass(pos, mass, damping, restitution, friction, friction2);
  m->m_fCollisionR = radius;
  // Each mass is its own allocation, so a pointer to it or to its m_vPos stays valid until finish.
  m_pMass[m_iMassNum++] = m;
  return m;
}

VrbObjModuleSpring* VrbObjModuleMSD::addSpring(VrbObjModuleMass* a, VrbObjModuleMass* b, float k, float c) {
  // A mass refused by addMass can be passed straight in: its null refuses the spring as well.
  if (a == nullptr || b == nullptr) return nullptr;
  if (m_iSpringNum < 0 || m_iSpringNum >= kMaxSpring) {
    g_dbgConsole.errPrintf("mass-spring set: no room for a spring past %d\n", kMaxSpring);
    return nullptr;
  }
  auto* s = new VrbObjModuleSpring(a, b, k, c);
  m_pSpring[m_iSpringNum++] = s;
  return s;
}

namespace {

// The loops walk the filled slots: the counts outlive the masses after
// finish, so a null slot is passed over.
template <typename F>
void eachMass(const VrbObjModuleMSD& set, F&& apply) {
  for (int i = 0; i < set.m_iMassNum && i < VrbObjModuleMSD::kMaxMass; ++i) {
    if (set.m_pMass[i] != nullptr) apply(*set.m_pMass[i]);
  }
}
template <typename F>
void eachSpring(const VrbObjModuleMSD& set, F&& apply) {
  for (int i = 0; i < set.m_iSpringNum && i < VrbObjModuleMSD::kMaxSpring; ++i) {
    if (set.m_pSpring[i] != nullptr) apply(*set.m_pSpring[i]);
  }
}
}  // namespace

// Rest lengths stay, and masses or springs added later keep the values they were made with.
void VrbObjModuleMSD::setPramAll(float mass, float damping, float restitution, float friction, float k, float c) {
  eachMass(*this, [&](VrbObjModuleMass& m) {
    m.m_fMass = mass;
    m.m_fDamping = damping;
    m.m_fRestitution = restitution;
    m.m_fFriction = friction;
  });
  eachSpring(*this, [&](VrbObjModuleSpring& s) {
    s.m_fK = k;
    s.m_fC = c;
  });
}

void VrbObjModuleMSD::setPramSlopeSlip(bool on) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_bSlopeSlip = on; });
}
void VrbObjModuleMSD::setPramSerchGrid(bool on) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_check.m_bGrid = on; });
}
void VrbObjModuleMSD::setPramCollisionMode(int mode) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_iCollisionMode = mode; });
}
void VrbObjModuleMSD::setPramCollisionR(float radius) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_fCollisionR = radius; });
}
void VrbObjModuleMSD::setPramCollisionStartLength(float length) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_fCollisionStartLength = length; });
}
void VrbObjModuleMSD::setMassVvAll(Vec3 velocity) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_vVelocity = velocity; });
}

void VrbObjModuleMSD::setMassPosAll(Vec3 p) {
  eachMass(*this, [&](VrbObjModuleMass& m) {
    // Attached masses stay with their source, while the others all land on one point.
    if (followsNothing(m)) m.m_vPos = p + Vec3{0.0f, -5.0f, 0.0f};
  });
}

void VrbObjModuleMSD::preTranslateAllMass(Vec3 v) {
  eachMass(*this, [&](VrbObjModuleMass& m) {
    m.m_vPos += v;
    // Rewriting the matrices keeps the shift from counting as motion: the next swept test starts
    // from the new place.
    m.m_matWorld = objbone::translation(m.m_vPos);
    m.m_matWorldPrev = m.m_matWorld;
  });
}

void VrbObjModuleMSD::preTranslateAllMass(Mat34 matrix) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_vPos = transform(matrix, m.m_vPos); });
}

void VrbObjModuleMSD::postRotateAllMass(Mat34 matrix, Vec3 c) {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_vPos = c + transform(matrix, m.m_vPos - c); });
}

void VrbObjModuleMSD::setForcedAttachOff() {
  eachMass(*this, [&](VrbObjModuleMass& m) { m.setForcedAttachOff(); });
}

bool VrbObjModuleMSD::held() {
  VrbObjModuleMass& first = *m_pMass[0];
  if (first.m_iHoldCount < 0) return false;
  // Counts down even when there is no owner to hold to. A count of 3 holds four frames, since the
  // frame that takes it from 0 to -1 still rests.
  --first.m_iHoldCount;
  if (first.m_bAttachLost || first.m_iAttachOwnerID == -1) return false;
  if (ov::_sIdManager::get(static_cast<u32>(first.m_iAttachOwnerID)) == nullptr) {
    first.setForcedAttachOff();
    return false;
  }
  // A resting mass shows no movement between its previous and current matrix.
  first.m_matWorldPrev = first.m_matWorld;
  return true;
}

void VrbObjModuleMSD::calc() {
  // The hold reads the first mass: a set without one has nothing to step.
  if (m_iMassNum <= 0 || m_pMass[0] == nullptr) return;
  // A held frame leaves before the time budget, so no time builds up to be caught up later.
  if (held()) return;

  const float t = kFrame + m_fRest;
  m_fStep = 1.0f / m_fRate;
  // Truncated, with the remainder kept in m_fRest, so no time is lost: at a rate of 200 the frames
  // take about 3, 3 and 4 sub-steps. The rate must be positive.
  m_iStepNum = static_cast<int>(t / m_fStep);
  m_fRest = t - static_cast<float>(m_iStepNum) * m_fStep;

  // Not renewed between sub-steps: a swept test runs from where the mass
  // stood at the start of the frame.
  eachMass(*this, [&](VrbObjModuleMass& m) { m.m_matWorldPrev = m.m_matWorld; });
  for (int step = 0; step < m_iStepNum; ++step) {
    eachMass(*this, [&](VrbObjModuleMass& m) { m.calc(m_fStep); });
    // Pushes change only velocities, and all of them come before any measuring, so the result does
    // not hang on the order of the springs.
    eachSpring(*this, [&](VrbObjModuleSpring& s) { s.updateGap(m_fStep); });
    eachSpring(*this, [&](VrbObjModuleSpring& s) { s.calc(m_fStep); });
  }
}

void VrbObjModuleMSD::idleFrame(int frames) {
  for (int i = 0; i < frames; ++i) calc();
}

// One second is 60 frames, about 300 sub-steps; each is a full calc, so a hold on the first mass
// runs down here too.
void VrbObjModuleMSD::idleSec(float seconds) { idleFrame(static_cast<int>(60.0f * seconds)); }

// Not weighted by mass: masses 1 and 3 at heights 0 and 10 give 5.
VrbObjModuleMSD::Vec3 VrbObjModuleMSD::getG() const {
  Vec3 sum = Vec3::zero;
  int n = 0;
  eachMass(*this, [&](VrbObjModuleMass& m) {
    sum += m.m_vPos;
    ++n;
  });
  return n == 0 ? Vec3::zero : sum / static_cast<float>(n);
}

// The mean and not the total: masses 1 and 3 give 2.
float VrbObjModuleMSD::getW() const {
  float sum = 0.0f;
  int n = 0;
  eachMass(*this, [&](VrbObjModuleMass& m) {
    sum += m.m_fMass;
    ++n;
  });
  return n == 0 ? 0.0f : sum / static_cast<float>(n);
}
