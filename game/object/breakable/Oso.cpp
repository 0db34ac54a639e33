/*
 * Turns world points and lengths into screen measures for breakable scenery, records which
 * player's shot hit a piece, and keeps the manager's handles in step with the pieces' lives. Both
 * point projections take one path: the game camera is fetched anew, osoClip gives clip x, y and w,
 * and the viewport enters the final scaling. A recorded hit stays in the collision module until
 * the piece's own code reads it.
 */
#include "game/object/breakable/Oso.h"

#include <cmath>

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionData.h"
#include "game/object/ObjBase.h"
#include "game/object/breakable/OsoManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMath.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kEpsilonOso = 1.1920929e-07f;  // clip w is held at least this far from 0
constexpr float kDepthScaleOso = 16777215.0f;
constexpr float kSpriteLinesOso = 768.0f;  // the 2D layer's height

struct OsoViewport {
  float w = 1, h = 1;
};

// The main view's size; the window's without a main view.
OsoViewport osoViewport() {
  s32 x = 0, y = 0, width = static_cast<s32>(ov::_sSystem::ulWindowSizeX),
      height = static_cast<s32>(ov::_sSystem::ulWindowSizeY);
  // The window size is only the starting value, overwritten by the view. Sizes of 0 or less become
  // 1 below.
  if (const ov::_sSceneManager* main = TObjBase::getSceneManager()) main->getViewport(&x, &y, &width, &height);
  return {width > 0 ? static_cast<float>(width) : 1.0f, height > 0 ? static_cast<float>(height) : 1.0f};
}

struct OsoClip {
  float x, y, w;
};

// Projection x view of the game camera applied to the point.
OsoClip osoClip(const acpCamera& camera, const _sVector3d& p) {
  const _sVector3d view = acpCameraMath::transformPoint(camera.mtxView, p);
  const ov::_sSerial::_sMatrix44& m = camera.mtxProj;
  float c[4];
  // Row 2 is computed but not returned, as callers take the depth from w. A negative w beyond the
  // epsilon passes through and flips the signs of x / w and y / w.
  for (int r = 0; r < 4; ++r) c[r] = m.m[r][0] * view.x + m.m[r][1] * view.y + m.m[r][2] * view.z + m.m[r][3];
  return {c[0], c[1], std::fabs(c[3]) <= kEpsilonOso ? kEpsilonOso : c[3]};
}

const acpCamera* gameCamera() { return TObjBase::getCamera(acpCameraManager::CAMERA_GAME); }

}  // namespace

int OsoCollisionModule::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                      void* data) {
  const int hit = VRBCollisionModelModule::getCollisionL(check, end, start, data);
  // nlGetColliResult names no test, so it is read straight after the one that hit.
  if (hit != 0) setHitData(nlGetColliResult(), check);
  return hit;
}

int OsoCollisionModule::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) {
  return VRBCollisionModelModule::getCollisionV(check, point, data);
}

void OsoCollisionModule::setHitData(const tagNL_COLLI_RESULT* result, const VRBCollisionCheckModule* check) {
  if (result == nullptr || check == nullptr || (check->m_iFlags & VRBCollisionCheckModule::FLAG_REPORT) == 0) return;
  // Nothing here clears the flag; of two hits before the piece looks, the later position stands.
  m_bHit = true;
  m_HitResult.pos = result->pos;
  if ((check->m_iFlags & VRBCollisionCheckModule::FLAG_PLAYER1) != 0) {
    m_iPlayer = 0;
  } else if ((check->m_iFlags & VRBCollisionCheckModule::FLAG_PLAYER2) != 0) {
    m_iPlayer = 1;
  }
}

// The model gets a member's address, so the object must stay where it was built.
VRBOso::VRBOso() { m_Model.entryWorldMatrix(&m_mtxWorld); }

void VRBOso::getProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34*) {
  const acpCamera* camera = gameCamera();
  if (camera == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const OsoClip c = osoClip(*camera, *in);
  const OsoViewport v = osoViewport();
  // A quarter of the width: the main view is twice as wide as the picture
  // its projection was made for (two screens side by side).
  out->x = v.w * 0.25f * (c.x / c.w) + v.w * 0.5f;
  // A y / w of 1 gives 0, the top edge, and -1 gives the full height.
  out->y = v.h * 0.5f * (-c.y / c.w) + v.h * 0.5f;
  out->z = c.w / kDepthScaleOso;
}

void VRBOso::getProjectSprite(_sVector3d* out, const _sVector3d* in, const _sMatrix34*) {
  const acpCamera* camera = gameCamera();
  if (camera == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const OsoClip c = osoClip(*camera, *in);
  const OsoViewport v = osoViewport();
  // Cut to whole pixels: an aspect of 1.5 gives 1152.
  const float width = static_cast<float>(static_cast<int>(camera->fAspect * kSpriteLinesOso));
  out->x = width * 0.5f * (c.x / c.w) + v.w * 0.5f;
  out->y = -(c.y / c.w) * (kSpriteLinesOso / 2) + v.h * 0.5f;
  out->z = c.w / kDepthScaleOso;
}

float VRBOso::getProjectLength(const _sVector3d* in, float length, const _sMatrix34* matrix) {
  const acpCamera* camera = gameCamera();
  if (camera == nullptr) return 0.0f;
  const _sVector3d world = matrix != nullptr ? acpCameraMath::transformPoint(*matrix, *in) : *in;
  // View z is negative ahead of the camera, so a point behind it yields a negative length. With a
  // 90 degree field of view, height 720 and depth 100, a length of 10 becomes 360 / 100 * 10 = 36
  // pixels.
  const float depth = -acpCameraMath::transformPoint(camera->mtxView, world).z;
  // On the camera plane the divisor is held off zero as clip w is.
  float divisor = std::tan(camera->fFovY / 2) * depth;
  if (std::fabs(divisor) <= kEpsilonOso) divisor = kEpsilonOso;
  return osoViewport().h * 0.5f / divisor * length;
}

TOsoBase::TOsoBase(int kind) : m_iKind(kind) {
  // The derived part is not built yet, so entry must not call sightModules.
  if (g_pOsoManager != nullptr) g_pOsoManager->entry(this);
}

TOsoBase::~TOsoBase() {
  if (g_pOsoManager != nullptr) g_pOsoManager->leave(this);
}
