// The reticle and the placement of the arm and weapon models in front of the
// camera: the raise and lowering offsets, the turn toward the aim with its
// smoothing, the recoil kick, and the muzzle point and shot origin that the
// muzzle flash and new shots start from.
//
// Matrices rotate column vectors; Ry, Rx and Rz are the usual right-handed
// rotations about y, x and z, applied to the columns of the matrix on their
// left.
#include <cmath>

#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/Rotation.h"
#include "layout/kernel/FnkTrunk.h"

using namespace playerlocal;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

_sVector3d gan_pos1P = _sVector3d::zero;
_sVector3d gan_pos2P = _sVector3d::zero;
_sVector3d col_pos1P = _sVector3d::zero;
_sVector3d col_pos2P = _sVector3d::zero;

namespace {

constexpr f32 kPiPlayerSight = 3.14159265f;
constexpr f32 kTwoPiPlayerSight = 6.2831853f;
// The 2D layout space is 768 units high.
constexpr f32 kLayoutHeight = 768.0f;
// Raise offset per unit of the raise curve (x by player), lowering offset
// per unit of the lowering curve, the lowering curve's length.
constexpr f32 kRaiseX[2] = {-0.6f, 0.6f};
constexpr f32 kRaiseY = -0.8f, kRaiseZ = 3.5f;
constexpr f32 kLowerX = 1.4f, kLowerY = -0.3f, kLowerZ = 1.0f;
constexpr int kLowerLengthPlayerSight = 20;
// Distances along the aim ray of the muzzle point and the shot origin; the
// recoil kick along the model's z axis.
constexpr f32 kMuzzleDistance = 4.4f, kShotDistance = 2.0f, kKick = 0.08f;
// Smoothing countdown steps toward the aim and toward the camera.
constexpr int kBlendStepAim = 1, kBlendStepCamera = 5;
constexpr int kSightTypes = 2;

struct SightVec {
  f32 x, y, z;
  SightVec operator+(const SightVec& o) const { return {x + o.x, y + o.y, z + o.z}; }
  SightVec operator-(const SightVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
  SightVec operator*(f32 s) const { return {x * s, y * s, z * s}; }
};

SightVec of(const _sVector3d& v) { return {v.x, v.y, v.z}; }
_sVector3d to(const SightVec& v) { return {v.x, v.y, v.z}; }

// The rotation part of m times v.
SightVec rotateSight(const _sMatrix34& m, const SightVec& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// The rotation part of m, translation zero.
_sMatrix34 rotationOf(const _sMatrix34& m) {
  _sMatrix34 r = m;
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  return r;
}

_sMatrix34 rotY(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
_sMatrix34 rotX(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
_sMatrix34 rotZ(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}

void place(_sMatrix34& m, const SightVec& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
}

SightVec column(const _sMatrix34& m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j]}; }

// v scaled to the given length; zero stays zero.
SightVec scaledTo(const f32 (&v)[3], f32 length) {
  const f32 n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(n > 0.0f)) return {0, 0, 0};
  const f32 s = length / n;
  return {v[0] * s, v[1] * s, v[2] * s};
}

// Yaw and pitch that turn +z toward d.
void aimAt(const SightVec& d, f32* yaw, f32* pitch) {
  *yaw = std::atan2(d.x, d.z);
  *pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

// One smoothing step of an angle toward its target, across +-pi.
f32 halfway(f32 current, f32 target) {
  if (std::fabs(current - target) > kPiPlayerSight) {
    if (current > target) {
      current -= kTwoPiPlayerSight;
    } else {
      target -= kTwoPiPlayerSight;
    }
  }
  return current + (target - current) * 0.5f;
}

}  // namespace

void acpPlayer::initSight() {
  if (sightSlot >= 0) return;
  sightPos = sightDir = _sVector3d::zero;
  if (g_pFenwirth != nullptr) {
    const int data = g_pFenwirth->getDataNo("ok_sp_game.fnr", 0);
    const int slot = g_pFenwirth->set(data, &sightPos, &sightDir, vrbFenwirth::MOVE_PPOS_PDIR, index);
    if (slotOf(slot) != nullptr) {
      sightSlot = slot;
      // The reticle keeps animating through the continue and score pauses.
      g_pFenwirth->m_slot[slot].bPausable = false;
    }
  }
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
  sightType = sightTypeShown = 0;
  if (const vrbFenwirth::SSlot* s = slotOf(sightSlot); s != nullptr && s->pTrunk != nullptr) {
    s->pTrunk->StartBranch(0, 1);
    s->pTrunk->SleepBranch(1);
  }
}

void acpPlayer::OnSight() {
  if (gunMode != GMODE_NONE) {
    sightOn = armed = 1;
    raiseCount = raiseLength = kRaiseLength;
  } else {
    sightOn = armed = 0;
  }
  poseCtrl = 1;
  lowerCount = 0;
  aimBlend = 0;
  aimFollow = 1;
  shotCount = 0;
}

void acpPlayer::OffSight() {
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
}

void acpPlayer::delSight() {
  raiseCount = raiseLength = lowerCount = 0;
  release(sightSlot);
}

void acpPlayer::calcSight() {
  if (sightType == sightTypeShown) return;
  const vrbFenwirth::SSlot* s = slotOf(sightSlot);
  if (s != nullptr && s->pTrunk != nullptr && sightType >= 0 && sightType < kSightTypes) {
    s->pTrunk->StartBranch(sightType, 1);
    s->pTrunk->SleepBranch(sightType ^ 1);
  }
  sightTypeShown = sightType;
}

void acpPlayer::put_sight() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  if (cameras == nullptr) return;
  const bool spline = cameras->m_iCurrentIndex == acpCameraManager::CAMERA_SPLINE;
  const acpCamera* cam = cameras->getCamera(spline ? acpCameraManager::CAMERA_SPLINE : acpCameraManager::CAMERA_GAME);
  if (cam == nullptr) return;
  const _sMatrix34 Vr = rotationOf(cam->mtxView);
  const _sMatrix34 R = rotationOf(cam->m_mtxViewInv);
  const SightVec P = of(cam->vPosition);
  const f32(&aim)[3] = gan_v[index];

  const f32 scale = windowHeight() > 0.0f ? kLayoutHeight / windowHeight() : 0.0f;
  sightPos = {aim[0] * scale, aim[1] * scale, 0.0f};
  sightDir = _sVector3d::zero;

  SightVec A = {0, 0, 0};
  if (raiseCount >= 1) {
    const s32 x = poseCtrl ? raiseLength - raiseCount : raiseCount;
    // A raise length of 0 would divide by zero: the arms stand in place.
    const f32 u = raiseLength > 0
                      ? 1.0f - std::sin(static_cast<f32>(x) / static_cast<f32>(raiseLength) * kPiPlayerSight * 0.5f)
                      : 0.0f;
    A = {kRaiseX[index] * u, kRaiseY * u, kRaiseZ * u};
  } else if (!poseCtrl) {
    return;
  }
  SightVec B = {0, 0, 0};
  if (lowerCount >= 1) {
    const f32 v = 1.0f - std::sin(static_cast<f32>(kLowerLengthPlayerSight - lowerCount) / kLowerLengthPlayerSight *
                                  kPiPlayerSight * 0.5f);
    B = {kLowerX * v, kLowerY * v, kLowerZ * v};
  }

  const SightVec g = SightVec{gunOffset[0], gunOffset[1], gunOffset[2]} + A;
  const acpVehicle* vehicle = g_pVehicle;
  SightVec W = {0, 0, 0}, Q = {0, 0, 0};
  if (vehicle != nullptr) {
    const SightVec eye = of(vehicle->m_vEyePos);
    W = rotateSight(R, g) + (spline ? P : eye);
    Q = spline ? W : rotateSight(R, g + B) + eye;
  }
  const SightVec T = Q + rotateSight(R, scaledTo(aim, kMuzzleDistance));
  (index == 0 ? gan_pos1P : gan_pos2P) = to(T);

  _sMatrix34 M1, M2;
  if (spline) {
    M2 = R * rotY(kPiPlayerSight);
    place(M2, W);
    M1 = M2;
  } else {
    f32 yaw, pitch;
    aimAt(rotateSight(Vr, T - Q), &yaw, &pitch);
    M2 = R * rotY(yaw) * rotX(pitch);
    place(M2, Q);

    aimAt(rotateSight(R, {0, 0, -1}), &yaw, &pitch);
    const _sMatrix34 camera = rotY(yaw) * rotX(pitch);
    _sVector3d K, G;
    acpGetRotYXZ(&camera, K);
    acpGetRotYXZ(&M2, G);
    f32* cur = aimAngles;
    if (aimBlend < 1) {
      const _sVector3d& t = aimFollow && armed ? G : K;
      cur[0] = t.x;
      cur[1] = t.y;
      cur[2] = t.z;
    } else {
      const _sVector3d& t = aimFollow ? G : K;
      aimBlend -= aimFollow ? kBlendStepAim : kBlendStepCamera;
      cur[0] = halfway(cur[0], t.x);
      cur[1] = halfway(cur[1], t.y);
    }
    M1 = rotY(aimAngles[1]) * rotX(aimAngles[0]) * rotZ(aimAngles[2]);
    place(M1, W);
  }
  if (!armed) M2 = M1;

  if (gunMode == GMODE_GUN) {
    if (shotCount == g_ctxDebug.m_iShotInterval) {
      place(M2, column(M2, 3) + column(M2, 2) * kKick);
      if (aimFollow) place(M1, column(M1, 3) + column(M1, 2) * kKick);
    }
  } else if (gunMode == GMODE_OAR) {
    const _sMatrix34 roll = rotZ(udeMods[acpUdeAnimMod::KIND_LEFT].motionSpeed - 1.0f);
    M2 = M2 * roll;
    M1 = M1 * roll;
  }

  (index == 0 ? col_pos1P : col_pos2P) = to(P + rotateSight(R, scaledTo(aim, kShotDistance)));

  if (!poseCtrl && raiseCount == 0) return;
  udeMods[acpUdeAnimMod::KIND_WEAPON].setWorldMatrix(&M2);
  udeMods[acpUdeAnimMod::KIND_LEFT].setWorldMatrix(&M1);
  udeMods[acpUdeAnimMod::KIND_RIGHT].setWorldMatrix(&M2);
  for (int k : {acpUdeAnimMod::KIND_WEAPON, acpUdeAnimMod::KIND_LEFT, acpUdeAnimMod::KIND_RIGHT}) {
    udeMods[k].addmodel();
  }
  gunPut = 1;
}
