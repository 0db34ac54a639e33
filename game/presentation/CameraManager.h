// The game's cameras: acpCamera, the base of every game camera, and
// acpCameraManager, the owner of the seven cameras every frame is seen
// through (0 debug, 1 default, 2 ride, 3 path, 4 action event, 5 story
// scene, 6 shadow map).
//
// Each frame the manager latches the requested camera (start, before the
// inputs are read), attaches cameras to the render layers (attach: camera 1
// to layers 2, 5, 3 and 4, the requested camera to layers 10 and 8, camera 6
// to layer 11), then runs every camera whose active flag is exactly 1 and
// derives its matrices (exec): camera-to-world, view-projection and its
// inverse, Y-X-Z angles; last the debug switch to camera 0. A selection made
// later in the frame reaches the layers at the next attach and the current
// index at the next start.
//
// Selecting a camera writes the three indices and the active flags in one
// order: previous := requested, the old camera inactive (most callers),
// requested := new slot, the new camera's init (for a fresh start), the new
// camera active. select() does exactly that; code that writes the fields in
// that order itself works the same.
//
// The cameras of the slots: acpCameraDebug (CameraDebug.h), acpCameraNorm
// and acpCameraScene (fixed, below), acpCameraGame (CameraGame.h),
// acpCameraSpline (CameraSpline.h), acpCameraGameEvent (CameraEvent.h),
// acpCameraShadow (CameraShadow.h).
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

  // Resets the common parameters and matrices: the window's aspect (width /
  // height: the picture spans the whole window) and the angles that show the
  // 1360 x 768 design frame whole in it (its horizontal angle in a window up
  // to its aspect, its vertical pi/4 in a wider one), near 0.1, far 6000,
  // position at the origin looking down -z, every matrix identity (the
  // projection too: the camera's init or exec sets it), orthographic flag
  // and planes cleared.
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
  // Screen point (x, y, depth fraction) back to the world: the point of
  // normalised depth 0 under (x, y), moved away from the camera along the
  // line from its position by (far - near) x depth fraction (the engine
  // camera's near and far). Not the inverse of getProject. The model matrix
  // is not used.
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

// The default camera (slot 1, attract screens and menus) and the story-scene
// camera (slot 5); while selected, camera animators of a scene played on
// their layers move them.
class acpCameraNorm : public acpCameraFixed {};
class acpCameraScene : public acpCameraFixed {};

class acpCameraManager {
 public:
  // The debug switch: on input port mask 4 (the second pad), 0x10 pressed
  // while 0x2000000 is held.
  static constexpr unsigned long kDebugPort = 4;
  static constexpr unsigned long kDebugHold = 0x2000000;
  static constexpr unsigned long kDebugPress = 0x10;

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
  // For each camera in slot order whose active flag is exactly 1: its exec,
  // then the inverse view (the rotation by its adjugate, identity when the
  // determinant is not above 2^-23), projection x view, its inverse and the
  // Y-X-Z angles of the inverse view. Then the debug switch (the debug
  // settings' camera-pad switch, release and hold): the pad combination
  // selects camera 0, or returns from it; with release on, camera 0 is
  // selected while hold is on and left while it is off, so with the default
  // settings a switch to camera 0 is undone in the same call.
  void exec();
  // Attaches cameras to the render layers (g_pSceneManager; nothing without
  // it). A requested index outside 0..6 attaches nothing to layers 10 and 8.
  void attach();

  // Selects a camera in the order above: previous := requested, the old
  // camera inactive when `deactivate`, requested := slot, the new camera's
  // init when `fresh`, the new camera active. Nothing for a slot outside
  // 0..6.
  void select(s32 slot, bool deactivate, bool fresh);
  // Leaves camera 0: inactive, requested := previous, previous := 0, that
  // camera active.
  void leaveDebug();

  // The camera of a slot, or null outside 0..6.
  acpCamera* getCamera(s32 slot) const;
  // The main object's camera manager, or null without a main object or
  // manager.
  static acpCameraManager* getMain();

  s32 m_iPrevIndex = 0;     // the slot requested before the latest switch
  s32 m_iRequestIndex = 0;  // the slot the game selected
  s32 m_iCurrentIndex = 0;  // the requested slot latched by start for this frame
  acpCamera* m_pCamera[CAMERA_NUM] = {};
};
