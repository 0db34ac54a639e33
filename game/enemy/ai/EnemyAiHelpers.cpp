/*
 * Gives AI species camera-relative poses, body and matrix adjustments, and holders for a companion
 * object and a kept sound. The pose functions share one camera-to-world matrix, read anew at each
 * call, so a stored camera pose must be converted again whenever the camera moves. Both holders
 * use -1 for nothing held.
 */
#include "game/enemy/ai/EnemyAiHelpers.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
const _sMatrix34& cameraToWorld() {
  // Without a camera matrix, camera space and world space coincide.
  const _sMatrix34* m = gEnemyManager_getViewMatrixInv();
  return m != nullptr ? *m : _sMatrix34::unit;
}
}  // namespace

_sMatrix34 vrbAiCameraSpace(const _sMatrix34& world) {
  _sMatrix34 inverse;
  inverse.setInverse34(cameraToWorld());
  return inverse * world;
}

_sMatrix34 vrbAiWorldFromCamera(const _sMatrix34& cameraPose) { return cameraToWorld() * cameraPose; }

_sVector3d vrbAiGoalInWorld(const _sMatrix34& cameraPose) { return vrbAiPos(vrbAiWorldFromCamera(cameraPose)); }

_sVector3d vrbAiCameraPos() { return vrbAiPos(cameraToWorld()); }

// Each call subtracts gravity again, so call it once per body step; the gravity field itself stays
// as it is.
void vrbAiCancelGravity(VrbObjModulePhysicsCore& body) { body.m_vAccelWorld.y -= body.m_vGravity.y; }

void vrbAiClingToScreen(VrbObjModulePhysicsCore& body, const _sMatrix34& cameraPose) {
  body.m_matWorld = vrbAiWorldFromCamera(cameraPose);
  body.m_vVelocity = _sVector3d::zero;
  vrbAiCancelGravity(body);
}

_sVector3d vrbAiUnProjectAtDepth(float x, float y, const _sVector3d& at) {
  _sMatrix34 p = _sMatrix34::unit;
  vrbAiSetPos(p, at);
  const float z = vrbAiCameraSpace(p).m[2][3];
  float depth = 0.0f;
  if (const acpCamera* camera = gEnemyManager_getCam()) {
    // The view looks along -z, hence the sign change: near 1, far 101 and z -51 give (51 - 1) /
    // 100 = 0.5. An empty range gives 0 instead of a division by zero.
    const float range = camera->m_fFar - camera->m_fNear;
    depth = range > 0.0f ? (-z - camera->m_fNear) / range : 0.0f;
  }
  const _sVector3d screen = {x, y, depth};
  _sVector3d out = _sVector3d::zero;
  VRBEnemyBase::getUnProject(&out, &screen, &_sMatrix34::unit);
  return out;
}

void vrbAiTurnLocal(_sMatrix34& m, int axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // The two columns that span the plane of the turn.
  const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
  // The pair runs in cyclic order, which keeps the turn's sense alike for all three axes. About z
  // by 90 degrees, column 0 takes old column 1 and column 1 takes minus old column 0; the
  // translation stays.
  const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
  for (auto& row : m.m) {
    const float ra = row[a];
    const float rb = row[b];
    row[a] = c * ra + s * rb;
    row[b] = -s * ra + c * rb;
  }
}

void VRBAiCompanion::keep(TObjBase* object) {
  m_pObject = object;
  m_iTask = object != nullptr ? object->m_iID : -1;
}

TObjBase* VRBAiCompanion::get() const {
  if (m_pObject == nullptr || m_iTask == -1) return nullptr;
  // The handle is looked up first because the stored pointer may outlive its object.
  return ov::_sIdManager::get(static_cast<vud::ULong>(m_iTask)) != nullptr ? m_pObject : nullptr;
}

void VRBAiCompanion::end() {
  if (TObjBase* object = get()) object->setTerminate(true);
  forget();
}

void VRBAiKeptSound::start(unsigned long cue, const _sVector3d& pos) {
  m_iHandle = vrbAudio_request3d_keep_add_base(cue, 0, pos, false, false);
}

void VRBAiKeptSound::follow(const _sVector3d& pos) const {
  if (held()) vrbAudio_update3d_keep_add_base(m_iHandle, pos);
}

void VRBAiKeptSound::release(bool letFinish) {
  if (held()) vrbAudio_release3d_keep_add_base(m_iHandle, letFinish);
  // Forgetting the handle makes a second release do nothing.
  m_iHandle = -1;
}
