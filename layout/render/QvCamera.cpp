/*
 * Gives a layout camera resource a camera of the engine, either borrowed from the scene manager or
 * built from the resource's values. The constructor maps the resource's camera id to a manager and
 * decides which of the two applies; the ownership flag it sets tells Destroy() whether to delete
 * the camera. The accessors do nothing, or return null, while there is no camera. After a change
 * of position or target, settle() keeps the two points apart and refreshes the view.
 */
#include "layout/render/QvCamera.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/render/QvEnv.h"

using ov::_sDebug;
using ov::_sSceneManager;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kDegreeToRadian = 0.017453292f;
// Compared with a squared distance, so it stands for about 0.000345 units.
constexpr float kEpsilon = 1.1920929e-7f;

// The scene-manager id of a resource's camera id, and whether it has a
// manager and an environment; reported when not.
bool managerOf(const fenwirth_vud::FenwirthCameraResource* resource, u32* id, _sSceneManager** manager,
               QvEnv** env) {
  // Must come before the table lookup, which this id indexes.
  if (resource->_cameraID >= QvEnv::kCameraIds) {
    _sDebug::putConsole("[Fnk][Err] QvCamera: camera id %u is not below %u", resource->_cameraID, QvEnv::kCameraIds);
    return false;
  }
  *id = QvEnv::_cameraID2SceneManIDTable[resource->_cameraID];
  *manager = _sSceneManager::get(*id);
  *env = QvEnv::get(*id);
  if (*manager == nullptr || *env == nullptr) {
    _sDebug::putConsole("[Fnk][Err] QvCamera: camera id %u has no scene manager with an environment (%u)",
                        resource->_cameraID, *id);
    return false;
  }
  return true;
}

void copyOut(KfVector* out, const _sVector3d& v) {
  out->x = v.x;
  out->y = v.y;
  out->z = v.z;
  out->w = 0.0f;
}

}  // namespace

// When the resource is null or the lookup fails, no camera is made or borrowed, and the accessors'
// null tests cover that state.
QvCamera::QvCamera(fenwirth_vud::FenwirthCameraResource* resource) : _pResource(resource) {
  if (resource == nullptr) return;
  u32 id = 0;
  _sSceneManager* manager = nullptr;
  QvEnv* env = nullptr;
  if (!managerOf(resource, &id, &manager, &env)) return;
  // The default scene's camera belongs to others: it is used as it stands, without the resource's
  // view values, and Destroy() does not delete it.
  if (id == QvEnv::_defaultID) {
    _pCamera = manager->getAttachedCamera();
    return;
  }

  auto* camera = new QvDummyCamera;
  _pCamera = camera;
  _bOwnsCamera = true;
  camera->vTarget = resource->_target;
  camera->vPosition = resource->_position;
  const float dx = camera->vTarget.x - camera->vPosition.x;
  const float dy = camera->vTarget.y - camera->vPosition.y;
  const float dz = camera->vTarget.z - camera->vPosition.z;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Coincident eye and target keep the camera's initial direction (0, 0, -1).
  if (length > 0.0f) camera->vDirection = {dx / length, dy / length, dz / length};
  // The view is refreshed only once eye, target, direction and up vector are all in place.
  camera->vUp = resource->_upVector;
  camera->setLookAt();

  s32 x = 0, y = 0, width = 0, height = 0;
  manager->getViewport(&x, &y, &width, &height);
  const float w = static_cast<float>(static_cast<u32>(width));
  const float h = static_cast<float>(static_cast<u32>(height));
  const bool autoPerPixel = env->_autoPerPixel != 0;

  // The orthographic box is the viewport's size, centred on the axis, so 720 pixels of height span
  // −360 to 360. The resource's own size only feeds the manager's scale, which is off in per-pixel
  // mode.
  if (!resource->_bPerspective) {
    camera->setOrtho(-h / 2, h / 2, -w / 2, w / 2, resource->_fNear, resource->_fFar);
    manager->setOrthoScaleWindowSize(resource->_width, resource->_height);
    manager->enableOrthoScale(!autoPerPixel);
    return;
  }
  float fov = resource->_fFovY * kDegreeToRadian;
  const float z = resource->_position.z;
  // At distance z one unit covers one viewport pixel vertically; a camera at
  // or behind the plane keeps its stored field of view.
  if (autoPerPixel && (static_cast<float>(resource->_width) != w || static_cast<float>(resource->_height) != h) &&
      z > 0.0f) {
    // A viewport height of 720 seen from z 360 gives 2 × atan(1), or 90 degrees. It uses z, not
    // the distance to the target, so it fits the plane z = 0.
    fov = 2.0f * std::atan((h * 0.5f) / z);
  }
  camera->setPerspective(fov, w / h, resource->_fNear, resource->_fFar);
}

// Points into the camera itself, so it is valid only as long as the camera is, and a write through
// it is not followed by settle(). The overload with an output gives a copy.
KfVector* QvCamera::GetPosition() const {
  return _pCamera != nullptr ? reinterpret_cast<KfVector*>(&_pCamera->vPosition) : nullptr;
}

KfVector* QvCamera::GetTarget() const {
  return _pCamera != nullptr ? reinterpret_cast<KfVector*>(&_pCamera->vTarget) : nullptr;
}

void QvCamera::GetPosition(KfVector* out) {
  if (_pCamera != nullptr && out != nullptr) copyOut(out, _pCamera->vPosition);
}

void QvCamera::GetTarget(KfVector* out) const {
  if (_pCamera != nullptr && out != nullptr) copyOut(out, _pCamera->vTarget);
}

void QvCamera::GetUpVector(KfVector* out) {
  if (_pCamera != nullptr && out != nullptr) copyOut(out, _pCamera->vUp);
}

// Callers check the camera pointer first. The target may be replaced here, so it can differ
// afterwards from what SetTarget() was given.
void QvCamera::settle() {
  _sVector3d& t = _pCamera->vTarget;
  const _sVector3d& e = _pCamera->vPosition;
  const float dx = t.x - e.x, dy = t.y - e.y, dz = t.z - e.z;
  if (dx * dx + dy * dy + dz * dz < kEpsilon) {
    const float ax = t.x, ay = t.y, az = t.z - 1.0f;
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    if (length > 0.0f) {
      t = {ax / length, ay / length, az / length};
    } else {
      // Reached when the target is exactly (0, 0, 1), where there is no length to divide by; the
      // target then goes one unit from the eye along −z.
      t = {e.x, e.y, e.z - 1.0f};
    }
  }
  _pCamera->setLookAt();
}

// To move both points, set the position first: if the eye lands on the old target, settle()
// replaces that target, and the SetTarget() that follows puts in the wanted one.
void QvCamera::SetPosition(const KfVector* position) {
  if (_pCamera == nullptr || position == nullptr) return;
  _pCamera->vPosition = {position->x, position->y, position->z};
  settle();
}

void QvCamera::SetTarget(const KfVector* target) {
  if (_pCamera == nullptr || target == nullptr) return;
  _pCamera->vTarget = {target->x, target->y, target->z};
  settle();
}

// Turns (0, 1, 0) about the view direction, so the roll is absolute: a second call does not add to
// the first, and 0 restores the plain y axis in place of the resource's up vector. Looking along
// (0, 0, −1), a quarter turn gives (1, 0, 0).
void QvCamera::SetRoll(s32 roll) {
  if (_pCamera == nullptr) return;
  const float a = static_cast<float>(roll) * kRollToRadian;
  const float c = std::cos(a);
  const float s = std::sin(a);
  const _sVector3d d = _pCamera->vDirection;
  _pCamera->vUp = {d.x * d.y * (1.0f - c) - d.z * s, d.y * d.y * (1.0f - c) + c, d.y * d.z * (1.0f - c) + d.x * s};
  _pCamera->setLookAt();
}

s32 QvCamera::Destroy() {
  if (_pResource != nullptr) {
    u32 id = 0;
    _sSceneManager* manager = nullptr;
    QvEnv* env = nullptr;
    // Looked up without managerOf(), which gives up when either part is missing; here whichever of
    // the two still exists must be told.
    if (_pResource->_cameraID < QvEnv::kCameraIds) {
      id = QvEnv::_cameraID2SceneManIDTable[_pResource->_cameraID];
      manager = _sSceneManager::get(id);
      env = QvEnv::get(id);
    }
    // Applies to borrowed cameras too, and comes before the deletion so that the environment drops
    // this object while its camera still exists.
    if (env != nullptr) env->removeCamera(this);
    if (_bOwnsCamera) {
      // A manager never keeps a camera that is gone.
      if (manager != nullptr && manager->getAttachedCamera() == _pCamera) manager->attachCamera(nullptr);
      delete _pCamera;
      _pCamera = nullptr;
      _bOwnsCamera = false;
    }
    // Clearing the pointer after the unlink keeps a repeated Destroy() from unlinking the resource
    // twice.
    _pResource->unlink();
    _pResource = nullptr;
  } else if (_bOwnsCamera) {
    delete _pCamera;
    _pCamera = nullptr;
    _bOwnsCamera = false;
  }
  _deleteCount = 1;
  return QvContainer::Destroy();
}
