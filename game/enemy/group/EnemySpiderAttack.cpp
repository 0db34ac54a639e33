// The spider's attack rectangle, its attack position around the players,
// the approach's stand-off and the missile's start.
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"

// Supplies the positions, distances and screen targets that the AI steers by. m_iAttackPos and
// m_bAttackPosLock change together with the manager's reservation, so they are changed through
// lockAttackPos and unlockAttackPos. beginToAttackFunc picks a stand-off distance and angle, and
// aimApproach turns them into m_vecDstOffset, which the approach adds to the camera position. This
// rectangle has to be set before setAIModeMissile, which picks its target inside it.
void TEnemySpiderBase::initStaticValue() {
  const float w = VRBEnemyBase::getDrawSizeX();
  const float h = VRBEnemyBase::getDrawSizeY();
  // The margin scales with the draw size: a width of 680 gives 50, so the rectangle runs from 50
  // to 630.
  s_fAttackPosSX = w * 100.0f / 1360.0f;
  s_fAttackPosSY = h * 100.0f / 768.0f;
  s_fAttackPosEX = w - s_fAttackPosSX;
  s_fAttackPosEY = h - s_fAttackPosSY;
}

// The lock flag means that a position was asked for, not that one was given: the index may still
// be negative. Later calls then keep looking for a free one, so this can run every frame.
void TEnemySpiderBase::lockAttackPos() {
  if (!m_bAttackPosLock) {
    m_iAttackPos = gEnemyManager_reserveAttackPosition(this);
    m_bAttackPosLock = true;
    return;
  }
  const int first = gEnemyManager_checkReserveAttackPosition();
  if (m_iAttackPos >= 0 && gEnemyManager_isEnableAttackPosition(m_iAttackPos)) {
    // Only a position at least 3 lower is worth the walk.
    if (first < 0 || m_iAttackPos - first <= 2) return;
  } else {
    // The held position left the formation (or none is held): the first
    // free one, when the formation has it.
    if (first < 0 || !gEnemyManager_isEnableAttackPosition(first)) return;
  }
  if (m_iAttackPos >= 0) gEnemyManager_releaseAttackPosition(this, m_iAttackPos);
  gEnemyManager_reserveAttackPosition(this, first);
  m_iAttackPos = first;
}

void TEnemySpiderBase::unlockAttackPos() {
  if (!m_bAttackPosLock) return;
  if (m_iAttackPos >= 0) gEnemyManager_releaseAttackPosition(this, m_iAttackPos);
  // With the flag cleared as well, the next lockAttackPos starts with a fresh reservation.
  m_iAttackPos = -1;
  m_bAttackPosLock = false;
}

namespace {
constexpr int kApproachPriority = 3;
constexpr int kMissileAction = 22;
constexpr int kMissileSlots = 4;
constexpr int kMissileWarn = 40;
constexpr int kMissileSightValue = 2;
constexpr float kMissileRadius = 10.0f;
constexpr float kMissileLifeMax = 25.0f;
constexpr float kMissileStrongLife = 15.0f;  // above: the larger sight
constexpr float kMissileDepth = 30.0f;

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// A vector too short to divide by comes back unchanged, so the result is not unit length in every
// case.
_sVector3d spiderNormalised(const _sVector3d& v) {
  const float l2 = dot(v, v);
  return l2 > TEnemySpiderBase::kTinyLength2 ? v * (1.0f / std::sqrt(l2)) : v;
}
}  // namespace

void TEnemySpiderBase::beginToAttackFunc() {
  const _sMatrix34& view = *gEnemyManager_getViewMatrixInv();
  const _sVector3d camera = {view.m[0][3], view.m[1][3], view.m[2][3]};
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  _sVector3d dir = {camera.x - pos.x, 0.0f, camera.z - pos.z};
  const bool degenerate = dot(dir, dir) <= kTinyLength2;
  if (!degenerate) dir = spiderNormalised(dir);
  // 1 when the camera lies along the base direction, ahead or behind, and 0 when it lies straight
  // across. At 45 degrees the distance is about 71% s_fToAttackDistBase and 29%
  // s_fToAttackDistBaseLR.
  const float m = std::min(1.0f, std::fabs(dot(dir, *gEnemyManager_getBaseDirection())));
  m_fDstDistPlus = s_fToAttackDistBase * m + s_fToAttackDistBaseLR * (1.0f - m);
  m_fToAttackParam = (ov::_sRandom::getRandMT_F32() - 0.5f) * s_fToAttackRotBase;
  aimApproach();
}

// Draws no random numbers, so calling it again follows the camera and the spider but keeps the
// chosen distance and angle.
void TEnemySpiderBase::aimApproach() {
  const _sMatrix34& view = *gEnemyManager_getViewMatrixInv();
  const _sVector3d camera = {view.m[0][3], view.m[1][3], view.m[2][3]};
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  _sVector3d dir = {camera.x - pos.x, 0.0f, camera.z - pos.z};
  const bool degenerate = dot(dir, dir) <= kTinyLength2;
  if (!degenerate) dir = spiderNormalised(dir);

  // A frame at the camera whose -z looks at the spider, upright on the
  // camera's up axis (the world's when the camera has none).
  _sVector3d x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  if (!degenerate) {
    _sVector3d up = {view.m[0][1], view.m[1][1], view.m[2][1]};
    if (up == _sVector3d::zero) up = {0, 1, 0};
    z = dir;
    x = spiderNormalised(cross(up, z));
    y = cross(z, x);
  }
  const float r = m_fToAttackParam;
  // Angle 0 lies on the line from the camera to the spider: a distance of 40 gives (0, 0, -40).
  // Other angles swing the point sideways around the camera.
  const _sVector3d local = {std::sin(r) * m_fDstDistPlus, 0.0f, -std::cos(r) * m_fDstDistPlus};
  m_vecDstOffset = x * local.x + y * local.y + z * local.z;
  setAIMode(TO_ATTACK);
  if (m_eType != TYPE_360AMENBO) {
    if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kApproachPriority);
    m_Modules.m_CameraModule.m_iExtra = 0;
  }
}

void TEnemySpiderBase::setAIModeMissileWait() {
  setAIMode(MISSILE_WAIT);
  m_bMissileWait = true;
  // The second modulo keeps a negative ID in range: -1 gives -1, then 3. The slot is the anchor
  // number asked of the spider boss.
  m_iMissileWaitSlot = (getID() % kMissileSlots + kMissileSlots) % kMissileSlots;
}

void TEnemySpiderBase::setAIModeMissile() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  so.requestAction(kMissileAction, -1, false);
  setAIMode(MISSILE);
  m_bMissile = true;
  // 120 to 179 frames.
  m_iMissileTime = static_cast<int>(ov::_sRandom::getRandMT_U32() % 60u) + 120;
  // Without the pelvis (said on the console) the sight rides the body.
  _sMatrix34* pelvis = so.getNodeWorldMatrix("j_pelvis");
  m_sight.init(pelvis != nullptr ? pelvis : so.getWorldMatrix(0), m_iMissileTime, kMissileWarn, 1, false,
               kMissileSightValue);
  m_sight.initLife(life.m_fLife);
  m_sight.setRadius(kMissileRadius);
  m_sight.setSightType(life.m_fLife > kMissileStrongLife ? 2 : 1);
  m_sight.setON();
  if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kApproachPriority);
  // Only lowers life: 40 becomes 25 of 25, while 20 keeps its own maximum.
  if (life.m_fLife > kMissileLifeMax) {
    life.m_fLifeMax = kMissileLifeMax;
    life.m_fLife = kMissileLifeMax;
  }
  const float rx = ov::_sRandom::getRandMT_F32();
  const float ry = ov::_sRandom::getRandMT_F32();
  // Kept in screen coordinates, like the start below, because missileFlight unprojects both each
  // frame and the curve so follows the camera.
  m_vecMissileTarget = {s_fAttackPosSX + (s_fAttackPosEX - s_fAttackPosSX) * rx,
                        s_fAttackPosSY + (s_fAttackPosEY - s_fAttackPosSY) * ry, kMissileDepth};
  getProject(&m_vecMissileStart, &m_Modules.m_MoveModule.m_vPos, -1, nullptr);
}

float TEnemySpiderBase::s_fRatioFrontAttackInSide = 0.3f;
float TEnemySpiderBase::s_fNextDamageStartFrameThreshold = 8;

TEnemySpiderBase::SSide TEnemySpiderBase::sideOf() const {
  constexpr float kCos45 = 0.70710678f;
  const _sVector3d* cam = gEnemyManager_getCamPos();
  const _sVector3d* base = gEnemyManager_getBaseDirection();
  _sVector3d d = m_Modules.m_MoveModule.m_vPos - (cam != nullptr ? *cam : _sVector3d::zero);
  d.y = 0;
  const float l2 = dot(d, d);
  if (l2 > kTinyLength2) d = d / std::sqrt(l2);
  // The absolute value makes front true behind the camera as well, within 45 degrees of the base
  // direction either way.
  const bool front = base != nullptr && std::fabs(dot(d, *base)) > kCos45;
  // d points away from the camera, so -1 means the spider's left side faces it.
  return {front, dot(m_Modules.m_SOModule.getVecLeft(), d) < 0 ? -1.0f : 1.0f};
}

// Returns the running sequence if it is one of the count poses from first, else -1. With first 30
// and count 3, 32 is kept and 33 gives -1.
int TEnemySpiderBase::keptDamagePose(int first, int count) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int current = so.getCurrentSequence();
  if (current < first || current >= first + count) return -1;
  // A hit in the opening frames lets the pose play on, so rapid hits can't hold it at its start.
  if (so.getCurrentFrame() >= s_fNextDamageStartFrameThreshold) so.resetCurrentSequence();
  return current;
}
