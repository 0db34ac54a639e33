// The game's cameras: acpCamera, the base of every game camera, and
// acpCameraManager, the owner of the seven cameras every frame is seen
// through (0 debug, 1 default, 2 ride, 3 path, 4 action event, 5 story
// scene, 6 shadow map).
//
// Each frame the manager latches the requested camera (start), attaches
// cameras to the render layers (attach: camera 1 to layers 2 to 5, the
// requested camera to layers 10 and 8, camera 6 to layer 11), then runs
// every camera whose active flag is exactly 1 and derives its matrices
// (exec): camera-to-world, view-projection and its inverse. Code that selects
// a camera writes the three indices and the active flags directly, in the
// order: previous := requested, old camera inactive, requested := new slot,
// the new camera's init, new camera active.
//
// Stand-in: what it leaves out.
//  - Every slot holds a fixed camera at the origin looking down -z (the
//    default and story-scene cameras' real behaviour); the ride camera with
//    its shakes, the path, action-event and debug cameras and the shadow-map
//    camera with its projections come with the presentation subsystem.
//  - exec derives no Y-X-Z angles (m_vAngle stays zero) and has no debug
//    switch to camera 0.
//
// Units: angles in radians, distances in world units; screen results are
// pixels of engine scene manager 1's viewport, origin top left, y down.
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"

class acpCamera : public ov::_sCamera {
 public:
  acpCamera() = default;
  ~acpCamera() override = default;

  // The camera's own start-up and its per-frame update.
  virtual void init() = 0;
  virtual void exec() = 0;

  // Resets the common parameters and matrices: the field of view from the
  // fixed horizontal angle and the window's aspect ((width >> 1) / height),
  // near 0.1, far 6000, position at the origin looking down -z, every matrix
  // identity (the projection too), orthographic flag and planes cleared.
  void initParam();

  // World to screen: the point in the space of the model matrix (null: unit)
  // through view and projection into the viewport of scene manager 1, z =
  // clip w / 16777215. A clip w at or below 2^-23 in magnitude is taken as
  // 2^-23, so a point on the eye plane gives finite values.
  void getProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                  const ov::_sSerial::_sMatrix34* model) const;
  // The same into the 2D sprite space: 768 units high, 768 x aspect wide,
  // centred on the viewport.
  void getProjectSprite(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                        const ov::_sSerial::_sMatrix34* model) const;
  // Screen point (x, y, depth fraction) back to the world: the point under
  // (x, y) at clip depth 0, moved away from the camera by (far - near) x
  // depth. The model matrix is not used.
  void getUnProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                    const ov::_sSerial::_sMatrix34* model) const;

  ov::_sSerial::_sMatrix34 m_mtxViewInv = ov::_sSerial::_sMatrix34::unit;  // camera to world
  ov::_sSerial::_sMatrix44 m_mtxViewProj = ov::_sSerial::_sMatrix44::unit;
  ov::_sSerial::_sMatrix44 m_mtxViewProjInv = ov::_sSerial::_sMatrix44::unit;
  ov::_sSerial::_sVector3d m_vAngle = ov::_sSerial::_sVector3d::zero;  // Y-X-Z angles of m_mtxViewInv
  s32 m_iActive = 0;         // the camera runs only while this is 1
  f32 m_fHalfAngleH = 0;     // horizontal half-angle
  f32 m_fFovY = 0;           // vertical field of view given to setPerspective
  f32 m_fAspect = 0;
  f32 m_fNear = 0;
  f32 m_fFar = 0;
};

// The fixed camera: at the origin looking at (0, 0, -50) with the stored
// perspective; exec leaves it where it is.
class acpCameraFixed : public acpCamera {
 public:
  void init() override;
  void exec() override {}
};

// The seven camera classes by slot; until their own behaviour exists each is
// the fixed camera.
class acpCameraDebug : public acpCameraFixed {};
class acpCameraNorm : public acpCameraFixed {};
class acpCameraGame : public acpCameraFixed {};
class acpCameraSpline : public acpCameraFixed {};
class acpCameraGameEvent : public acpCameraFixed {};
class acpCameraScene : public acpCameraFixed {};
class acpCameraShadow : public acpCameraFixed {};

class acpCameraManager {
 public:
  enum : s32 {
    CAMERA_DEBUG = 0,
    CAMERA_NORM = 1,
    CAMERA_GAME = 2,
    CAMERA_SPLINE = 3,
    CAMERA_GAME_EVENT = 4,
    CAMERA_SCENE = 5,
    CAMERA_SHADOW = 6,
    CAMERA_NUM = 7,
  };

  // Creates the seven cameras in slot order; indices 0.
  acpCameraManager();
  // Deletes the cameras in slot order.
  ~acpCameraManager();
  acpCameraManager(const acpCameraManager&) = delete;
  acpCameraManager& operator=(const acpCameraManager&) = delete;

  // Previous, requested and current index 1; then every camera in slot
  // order: initParam, inactive, its init, inverse view, view-projection and
  // its inverse identity.
  void init();
  // The current index becomes the requested one.
  void start() { m_iCurrentIndex = m_iRequestIndex; }
  // Runs every active camera (flag exactly 1) and derives its matrices.
  void exec();
  // Attaches cameras to the render layers (g_pSceneManager; nothing without
  // it). A requested index outside 0..6 attaches nothing to layers 10 and 8.
  void attach();

  // The camera of a slot, or null outside 0..6.
  acpCamera* getCamera(s32 slot) const;

  s32 m_iPrevIndex = 0;     // the slot requested before the latest switch
  s32 m_iRequestIndex = 0;  // the slot the game selected
  s32 m_iCurrentIndex = 0;  // the requested slot latched by start for this frame
  acpCamera* m_pCamera[CAMERA_NUM] = {};
};
