// QvCamera: a layout camera of the render adapter. It drives one engine
// camera of the scene manager that its resource's camera id selects through
// QvEnv::_cameraID2SceneManIDTable: on the default manager the camera that
// manager already has attached (borrowed, left as its owner set it up), on
// any other manager a QvDummyCamera of its own, set up from the resource with
// a perspective or orthographic projection. After construction the engine
// camera is the whole state; the resource is kept (one reference) for its
// camera id.
//
// A camera id of 48 or more, or one whose scene manager or environment does
// not exist, builds no engine camera (reported on the engine console); the
// accessors and setters then do nothing and Destroy is safe.
//
// Every camera ends through Destroy: it leaves its environment's list,
// deletes the engine camera it owns (detaching it from its manager first),
// releases the resource and goes to the deferred-delete list (QvContainer).
// The destructor releases nothing. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/Camera.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvContainer.h"

namespace fenwirth_vud {
class FenwirthCameraResource;
}  // namespace fenwirth_vud

struct QvCameraMotion;

// The engine cameras the runtime allocates for camera resources.
class QvDummyCamera : public ov::_sCamera {
 public:
  ~QvDummyCamera() override = default;
};

class QvCamera : public QvContainer {
 public:
  // Roll units: 65536 to the turn; the single-precision 2π/65536.
  static constexpr float kRollToRadian = 9.58738e-5f;

  // An empty camera: no engine camera, no resource. The render environment
  // fills in _pCamera of the default camera itself.
  QvCamera() = default;
  // Takes over the resource's reference and builds the engine camera.
  explicit QvCamera(fenwirth_vud::FenwirthCameraResource* resource);
  ~QvCamera() override = default;

  // Pointers to the engine camera's eye and target: x, y and z only; null
  // without an engine camera.
  KfVector* GetPosition() const;
  KfVector* GetTarget() const;
  // Copies with w = 0.
  void GetPosition(KfVector* out);
  void GetTarget(KfVector* out) const;
  void GetUpVector(KfVector* out);
  // New eye (target). When target and eye come closer than the square root
  // of 2^-23, the target becomes the unit vector along (t.x, t.y, t.z - 1),
  // or eye + (0, 0, -1) when that is zero. The view direction is kept.
  void SetPosition(const KfVector* position);
  void SetTarget(const KfVector* target);
  // The up vector becomes +Y turned about the stored view direction by the
  // angle (absolute, not accumulated).
  void SetRoll(s32 roll);
  s32 GetRoll() const { return 0; }
  void GetRoll(s32*) const {}
  void AddRoll(s32) {}
  s32 ExecMotion(QvCameraMotion*) { return 1; }
  s32 ExecOffsetMotion(QvCameraMotion*) { return 1; }
  // Releases the camera (see above). Returns 1.
  s32 Destroy();

  ov::_sCamera* _pCamera = nullptr;
  fenwirth_vud::FenwirthCameraResource* _pResource = nullptr;
  bool _bOwnsCamera = false;  // _pCamera was allocated here

 private:
  // Replaces a target too close to the eye and rebuilds the view.
  void settle();
};
