// The water strider's movement: the frame's tracking, its target points,
// the wander impulses, the approach to the attack point and the transform
// step that moves and turns the model. Its animations do not move it.
#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kWanderLimit = 3.0f;
constexpr float kTurnRate = 0.05f;
constexpr float kAttackDepth = -30.0f;

// The place beside (types 0 and 1), behind (2) or in front of (others)
// the vehicle, in its frame.
constexpr _sVector3d kPlaces[] = {{100, 0, 0}, {-100, 0, 0}, {0, 0, -50}, {0, 0, 50}};

_sVector3d apply(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

const acpCamera* gameCamera() { return VRBEnemyBase::getCamera(TEnemyGerris::kGameCamera); }

// The velocity along a yaw.
_sVector3d along(float yaw, float speed) { return {speed * std::sin(yaw), 0.0f, speed * std::cos(yaw)}; }

}  // namespace

void TEnemyGerris::ebProcessStartFunc() {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  track(so.getCurrentSequence(), so.getCurrentFrame());
  if (const _sMatrix34* world = so.getWorldMatrix(0)) m_vecPos = {world->m[0][3], world->m[1][3], world->m[2][3]};
  m_vecVelocity = m_vecVelocity * m_fDamp;
  m_fDamp += (m_fDampTarget - m_fDamp) * 0.99f;
}

float TEnemyGerris::get_angleY_with_distance(const _sVector3d& pos, int mode, float& dist, int frame,
                                             float offset) {
  _sVector3d target = _sVector3d::zero;
  if (mode == 1 && frame == 1) {
    _sVector3d place = kPlaces[m_iAttackType >= 0 && m_iAttackType < 3 ? m_iAttackType : 3];
    if (m_bFinalNear) {
      // The places move back as the drift grows, the side places closing
      // in on the vehicle's line.
      if (m_fFinalDrift <= -100.0f) {
        place.x = 0.0f;
      } else if (place.x > 0.0f) {
        place.x += m_fFinalDrift;
      } else if (place.x < 0.0f) {
        place.x -= m_fFinalDrift;
      }
      place.z += m_fFinalDrift;
    }
    target = apply(g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit, place);
  } else if (mode == 0) {
    const acpCamera* camera = gameCamera();
    target = apply(camera != nullptr ? camera->m_mtxViewInv : _sMatrix34::unit, {offset, 0.0f, kAttackDepth});
  } else {
    const acpCamera* camera = gameCamera();
    if (camera != nullptr) target = camera->vPosition;
  }
  const float dx = target.x - pos.x, dz = target.z - pos.z;
  dist = std::sqrt(dx * dx + dz * dz);
  float yaw = std::atan2(dx, dz);
  if (mode == -1) {
    // Types 0 and 1 show their side to the camera, type 2 faces it.
    if (m_iAttackType == 0) yaw += kPi / 2;
    if (m_iAttackType == 1) yaw -= kPi / 2;
  }
  return yaw;
}

void TEnemyGerris::beginWander() {
  float d = 0;
  const float y = get_angleY_with_distance(m_vecPos, 1, d, 1, 0);
  m_fMoveAngle = y;
  const float r = _sRandom::getRandMT_F32();
  const float speed = d * 0.125f * 0.5f * (0.25f + 1.75f * r);
  // The impulse goes the way the model faces; it turns toward its place
  // while it glides.
  m_vecVelocity = along(m_vecAngle.y, speed);
  const float length = std::sqrt(m_vecVelocity.x * m_vecVelocity.x + m_vecVelocity.z * m_vecVelocity.z);
  if (length > kWanderLimit) m_vecVelocity = m_vecVelocity * (kWanderLimit / length);
  m_fDamp = m_fDampTarget = kGlideDamp;
  m_fFaceAngle = y;
}

void TEnemyGerris::beginTurnedWander() {
  float o = 0.4f + 0.2f * _sRandom::getRandMT_F32();
  if (m_iAttackType == 1) o = -o;
  float d = 0;
  m_fMoveAngle = get_angleY_with_distance(m_vecPos, 1, d, 1, 0) + o;
  const float speed = d * 0.125f * 0.25f * (0.75f + 0.25f * _sRandom::getRandMT_F32());
  m_vecVelocity = along(m_fMoveAngle, speed);
  m_fDamp = m_fDampTarget = kGlideDamp;
  m_fFaceAngle = m_fMoveAngle;
}

void TEnemyGerris::approachAttackPoint() {
  float d = 0;
  const float y = get_angleY_with_distance(m_vecPos, 0, d, 0, m_fSideOffset);
  m_fMoveAngle = y;
  float speed = d;
  if (m_iHokanPos != 0) {
    --m_iHokanPos;
    speed = d / (static_cast<float>(m_iHokanPos) * 0.25f + 1.0f);
  }
  m_fDamp = m_fDampTarget = 1.0f;
  m_vecVelocity = along(y, speed);

  float unused = 0;
  const float f = get_angleY_with_distance(m_vecPos, -1, unused, 0, 0);
  m_fFaceAngle = f;
  if (m_iHokanAng == 0) {
    m_vecAngle.y = f;
    return;
  }
  --m_iHokanAng;
  const float a = vrbGroupYawNear(m_vecAngle.y, f);
  m_vecAngle.y = a + (f - a) / (static_cast<float>(m_iHokanAng) * 0.25f + 1.0f);
}

void TEnemyGerris::holdAtAttackPoint() {
  float d = 0;
  const float y = get_angleY_with_distance(m_vecPos, 0, d, 0, m_fSideOffset);
  m_fDamp = m_fDampTarget = 1.0f;
  m_vecVelocity = along(y, d);
}

void TEnemyGerris::ebProcessTransformPreFunc() {
  m_Modules.m_MoveModule.m_vMove = m_vecVelocity;
  const float a = vrbGroupYawNear(m_vecAngle.y, m_fFaceAngle);
  m_vecAngle.y = a + (m_fFaceAngle - a) * kTurnRate;
  if (_sMatrix34* world = m_Modules.m_SOModule.getWorldMatrix(0)) {
    _sMatrix34 w = *world;
    vrbGroupSwapRotation(w, m_matRot, vrbGroupRotationYXZ(m_vecAngle.x, m_vecAngle.y, m_vecAngle.z));
    m_Modules.m_SOModule.setWorldMatrix(&w);
  }
}
