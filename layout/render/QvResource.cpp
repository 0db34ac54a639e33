/*
 * Releases the databases behind layout resources and answers guarded queries on them. Each Destroy
 * deals with the database before it sets the delete count and hands over to QvContainer. Once the
 * pointer is cleared, GetSurface answers null and GetMaxMotionFrame zero.
 */
#include "layout/render/QvResource.h"

#include "anim/AnimDatabase.h"
#include "engine/database/SceneDatabase.h"
#include "layout/Vud/VudFenwirthSystem.h"

QvModel::~QvModel() {
  // With delayed release off, Destroy has already let the database go.
  if (_bOwnsDatabase && _pDatabase != nullptr) _pDatabase->destroy();
  _pDatabase = nullptr;
}

s32 QvModel::Destroy() {
  if (!VudFenwirthSystem::_bEnableDelayRelease && _bOwnsDatabase && _pDatabase != nullptr) {
    _pDatabase->destroy();
    // Clearing the pointer keeps the destructor from destroying the same database again.
    _pDatabase = nullptr;
  }
  _deleteCount = 1;
  return QvContainer::Destroy();
}

s32 QvTexture::Destroy() {
  if (_bOwnsDatabase && _pDatabase != nullptr) _pDatabase->destroy();
  _pDatabase = nullptr;
  _deleteCount = 1;
  return QvContainer::Destroy();
}

ov::_sSerial::_sTexture* QvTexture::GetSurface(s32 index) const {
  // With three textures, index 2 is the last accepted; 3 and -1 give null.
  if (_pDatabase == nullptr || index < 0 || index >= _pDatabase->getTextureNumber()) return nullptr;
  return _pDatabase->getTexture(index);
}

s32 QvMotion::Destroy() {
  if (_pDatabase != nullptr) _pDatabase->destroy();
  _pDatabase = nullptr;
  _deleteCount = 1;
  return QvContainer::Destroy();
}

float QvMotion::GetMaxMotionFrame() const {
  if (_pDatabase == nullptr || _pDatabase->_pSceneProperty == nullptr) return 0.0f;
  return static_cast<float>(_pDatabase->_pSceneProperty->_frameNumber);
}

s32 QvMotion::GetLocalMatrix(ZvMatrix*, QvObject3D*, float, s32) const { return 1; }
