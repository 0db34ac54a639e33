/*
 * Steps a list of masses, each pulled toward a rest point that a parent matrix carries along.
 * Hanging a link fixes its rest offset, calc moves each link in list order, and update then copies
 * the finished world matrices to the bones, so update has to follow calc within a frame. Between
 * steps a link keeps its state in its world matrix, its velocity and the last gap to the rest
 * point.
 */
#include "game/object/ObjModuleTensionalMass.h"

#include "engine/task/IdManager.h"

namespace {

using Vec3 = VrbObjModulePhysicsCore::Vec3;
using Mat34 = VrbObjModulePhysicsCore::Mat34;

Vec3 positionOfObjModuleTensionalMass(const Mat34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

}  // namespace

VrbObjModuleTensionalMass::VrbObjModuleTensionalMass() : m_pPrev(nullptr), m_pNext(nullptr) { init(); }

// Deleting the next link runs this same destructor there, so the whole tail goes. m_pPrev is only
// a back pointer and frees nothing.
VrbObjModuleTensionalMass::~VrbObjModuleTensionalMass() { delete m_pNext; }

void VrbObjModuleTensionalMass::init() {
  // The body's init has to come first, because some values below, such as the collision mode and
  // the hold count, replace the ones it sets.
  VrbObjModulePhysicsCore::init();
  m_fFollow = 0.0f;
  m_fSpringK = kDefaultSpringK;
  m_fSpringD = kDefaultSpringD;
  m_fMaxStretch = kDefaultMaxStretch;
  m_fStretchLimit = kNoStretchLimit;
  m_iCollisionMode = 1;
  m_iHoldCount = 1;
  m_vGapOld = Vec3::zero;
  m_pParentMatrix = nullptr;
  m_pBoneMatrix = nullptr;
  m_pPrev = nullptr;
  m_pNext = nullptr;
}

void VrbObjModuleTensionalMass::hang(Mat34* parent, Mat34* bone) {
  m_pParentMatrix = parent;
  m_pBoneMatrix = bone;
  if (bone != nullptr) {
    // A null parent has no inverse; the unit offset then stands.
    Mat34 inverse = Mat34::unit;
    if (parent != nullptr) inverse.setInverse34(*parent);
    // With an unrotated parent at (0, 10, 0) and a bone at (0, 12, 1) the offset is a translation
    // by (0, 2, 1), so parent x offset gives the bone's pose back.
    m_matAttachOffset.setMul(inverse, *bone);
  }
}

void VrbObjModuleTensionalMass::setAttachTM(Mat34* parent, Mat34* bone, int ownerId) {
  hang(parent, bone);
  m_iAttachOwnerID = ownerId;
}

VrbObjModuleTensionalMass* VrbObjModuleTensionalMass::addNext(Mat34* parent, Mat34* bone) {
  // The call may be made on any link: the walk finds the tail, but the values copied below come
  // from the link it was made on.
  VrbObjModuleTensionalMass* last = this;
  while (last->m_pNext != nullptr) last = last->m_pNext;
  auto* link = new VrbObjModuleTensionalMass;
  link->hang(parent, bone);
  link->m_iAttachOwnerID = m_iAttachOwnerID;
  link->m_fMass = m_fMass;
  link->m_fDamping = m_fDamping;
  link->m_fRestitution = m_fRestitution;
  link->m_fFollow = m_fFollow;
  link->m_fSpringK = m_fSpringK;
  link->m_fSpringD = m_fSpringD;
  link->m_fMaxStretch = m_fMaxStretch;
  link->m_fStretchLimit = kNextStretchLimit;
  link->m_pPrev = last;
  last->m_pNext = link;
  return link;
}

void VrbObjModuleTensionalMass::setPramTM(const float& mass, const float& damping, const float& follow,
                                          const float& springK, const float& springD, const float& restitution,
                                          const float& maxStretch, const float& stretchLimit) {
  m_fMass = mass;
  m_fDamping = damping;
  m_fFollow = follow;
  m_fSpringK = springK;
  m_fSpringD = springD;
  m_fRestitution = restitution;
  m_fMaxStretch = maxStretch;
  m_fStretchLimit = stretchLimit;
}

void VrbObjModuleTensionalMass::setPramAllTM(const float& mass, const float& damping, const float& follow,
                                             const float& springK, const float& springD,
                                             const float& restitution, const float& maxStretch,
                                             const float& stretchLimit) {
  for (VrbObjModuleTensionalMass* link = this; link != nullptr; link = link->m_pNext) {
    link->setPramTM(mass, damping, follow, springK, springD, restitution, maxStretch, stretchLimit);
  }
}

void VrbObjModuleTensionalMass::calc() {
  // A loop rather than a call per link: the steps run in list order all the
  // same, and a long list cannot run the stack out.
  for (VrbObjModuleTensionalMass* link = this; link != nullptr; link = link->m_pNext) link->step();
}

void VrbObjModuleTensionalMass::step() {
  if (!m_bAttachLost && m_iAttachOwnerID != -1 &&
      ov::_sIdManager::get(static_cast<u32>(m_iAttachOwnerID)) == nullptr) {
    setForcedAttachOff();
    m_pParentMatrix = nullptr;
  }
  // A matrix given through the body's setAttach is taken as the parent (the
  // link never follows a matrix rigidly).
  if (m_pParentMatrix == nullptr && m_pAttachMatrix != nullptr) m_pParentMatrix = m_pAttachMatrix;
  // Cleared before PhysicsBasic so that the body finds no matrix to follow. A matrix given while a
  // parent is already set is dropped here.
  m_pAttachMatrix = nullptr;
  if (m_pParentMatrix == nullptr) return;

  PhysicsBasic();
  Mat34 rest;
  rest.setMul(*m_pParentMatrix, m_matAttachOffset);
  if (!m_bGunStrap1 && !m_bGunStrap2 && !m_bFollowCamera && m_iHoldCount >= 0) {
    m_matWorld = rest;
    // The stored gap is zeroed with the snap, so the damping term below does not react to the
    // offset from before it.
    m_vGapOld = Vec3::zero;
  }
  if (m_pAttachVector == nullptr && !m_bGunStrap1 && !m_bGunStrap2 && !m_bFollowVehicle && !m_bFollowCamera) {
    Collision();
  }

  const Vec3 target = positionOfObjModuleTensionalMass(rest);
  Vec3 p = positionOfObjModuleTensionalMass(m_matWorld);
  Vec3 d = target - p;
  // With a follow of 0.25 and a gap of 8, p moves 2 and the spring sees the remaining 6; a follow
  // of 1 puts the link on its rest point.
  if (m_fFollow > kEpsilon) {
    p += d * m_fFollow;
    d = target - p;
  }
  if (getVecLength(d) > m_fMaxStretch) {
    // The velocity is taken from the distance covered since the previous matrix, before the clamp
    // moves p. With a maximum of 128 and a gap of (0, 200, 0), p then moves 72 toward the target
    // and the gap becomes (0, 128, 0).
    m_vVelocity = (p - positionOfObjModuleTensionalMass(m_matWorldPrev)) * 30.0f;
    p = target - getVecNormalize(d) * m_fMaxStretch;
    d = target - p;
  }
  if (m_fStretchLimit < kNoStretchLimit) {
    // With a limit of 0.5 and a maximum stretch of 4, the gap may change by 2. A gap going from 1
    // to 4 along one axis is 1 over, so p moves 1 toward the target and the gap ends at 3.
    const Vec3 change = d - m_vGapOld;
    const float length = getVecLength(change);
    const float limit = m_fStretchLimit * m_fMaxStretch;
    if (length > limit) {
      p += getVecNormalize(change) * (length - limit);
      d = target - p;
    }
  }
  // Only the position lags: the rotation is taken whole from the rest pose.
  m_matWorld = rest;
  m_matWorld.m[0][3] = p.x;
  m_matWorld.m[1][3] = p.y;
  m_matWorld.m[2][3] = p.z;

  // With a stiffness of 2 and a damping of 1, a gap growing from 1 to 3 adds 2 x 3 + 1 x 2 = 8.
  // The old gap may be overwritten only after this sum.
  m_vVelocity += d * m_fSpringK + (d - m_vGapOld) * m_fSpringD;
  m_vGapOld = d;
}

void VrbObjModuleTensionalMass::update() {
  for (VrbObjModuleTensionalMass* link = this; link != nullptr; link = link->m_pNext) {
    // A link whose parent is gone still writes its last matrix.
    if (link->m_pBoneMatrix != nullptr) *link->m_pBoneMatrix = link->m_matWorld;
  }
}
