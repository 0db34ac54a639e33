// The render adapter's wrappers of a layout's loaded resources: a scene
// database with shapes is a QvModel, one with textures only a QvTexture (the
// textures immediate primitives draw with), an animation database a QvMotion.
// The layout data instance builds them when its resource file is attached
// and releases them with Destroy when it is detached; the leaves share them.
//
// Release: every Destroy hands the object to the deferred-delete list
// (QvContainer), which deletes it two checks later. A QvTexture and a
// QvMotion destroy their database at once. A QvModel that owns its database
// destroys it at once only while VudFenwirthSystem::_bEnableDelayRelease is
// off; with it on (its start value) the database lives until the model
// object itself is deleted, so instances drawn this frame never point at a
// released database. After Destroy the object must not be used.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvContainer.h"

namespace ov {
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
}  // namespace _sSerial
}  // namespace ov
namespace ixo {
class AnimDatabase;
}  // namespace ixo

class QvObject3D;

class QvModel : public QvContainer {
 public:
  QvModel(ov::_sSerial::_sSceneDatabase* database, bool ownsDatabase)
      : _pDatabase(database), _bOwnsDatabase(ownsDatabase) {}
  // Destroys an owned database still held (delayed release).
  ~QvModel() override;

  // 1 (see above).
  s32 Destroy();

  ov::_sSerial::_sSceneDatabase* _pDatabase;
  bool _bOwnsDatabase;
};

class QvTexture : public QvContainer {
 public:
  // The scene database whose textures primitives take; the value is not
  // used.
  explicit QvTexture(ov::_sSerial::_sSceneDatabase* database, u32 value = 0) : _pDatabase(database) {
    static_cast<void>(value);
  }
  ~QvTexture() override { _pDatabase = nullptr; }

  // Destroys the database at once when it owns it. 1.
  s32 Destroy();
  // Texture `index` of the database; null without a database or for an
  // index outside its textures.
  ov::_sSerial::_sTexture* GetSurface(s32 index) const;

  ov::_sSerial::_sSceneDatabase* _pDatabase;
  // False for a database the caller keeps (a slot overwritten by database
  // without handing it over).
  bool _bOwnsDatabase = true;
};

class QvMotion : public QvContainer {
 public:
  explicit QvMotion(ixo::AnimDatabase* database) : _pDatabase(database) {}
  ~QvMotion() override = default;

  // Destroys the animation database at once. 1.
  s32 Destroy();
  // The database's frame count; 0 without a database.
  float GetMaxMotionFrame() const;
  // Does nothing. 1.
  s32 GetLocalMatrix(ZvMatrix* matrix, QvObject3D* model, float frame, s32 node) const;

  ixo::AnimDatabase* _pDatabase;
};

// Morph motions are not played: every operation is a stub.
class QvMorphMotion : public QvContainer {
 public:
  ~QvMorphMotion() override = default;

  void SetFrame(float) {}
  void AddFrame(float) {}
  float GetFrame() const { return 0.0f; }
  float GetMaxMotionFrame() const { return 0.0f; }
};
