// What the species driven by AI modes share besides their frame: poses held
// in camera space, clinging to the screen, the un-projection of a screen
// point at one's own depth, a companion game object kept by handle, and a
// kept 3D sound.
//
// Camera space is the current game camera's (gEnemyManager_getViewMatrixInv,
// the camera-to-world matrix); the camera looks along -z. A pose held there
// keeps its place in the view while the ride moves: turn it into the world
// every frame. The inverse is the general 3x4 one (setInverse34): a camera
// matrix whose determinant is not above 1.1920929e-7 gives the identity
// rotation.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VrbObjModulePhysicsCore;
class TObjBase;

// The world pose `world` as seen from the camera.
ov::_sSerial::_sMatrix34 vrbAiCameraSpace(const ov::_sSerial::_sMatrix34& world);
// A camera-space pose in the world now.
ov::_sSerial::_sMatrix34 vrbAiWorldFromCamera(const ov::_sSerial::_sMatrix34& cameraPose);
// The translation of a camera-space goal in the world now.
ov::_sSerial::_sVector3d vrbAiGoalInWorld(const ov::_sSerial::_sMatrix34& cameraPose);
// The camera's position (the translation of camera-to-world).
ov::_sSerial::_sVector3d vrbAiCameraPos();
// The body clings to the screen: its pose is the camera-space pose in the
// world now, its velocity zero and gravity cancelled for its next step.
void vrbAiClingToScreen(VrbObjModulePhysicsCore& body, const ov::_sSerial::_sMatrix34& cameraPose);
// Cancels the constant vertical acceleration for the body's next step.
void vrbAiCancelGravity(VrbObjModulePhysicsCore& body);
// The world point at screen pixel (x, y) of the game view, as far in front
// of the camera as the world point `at` is: its view depth as a fraction of
// far - near (through gEnemyManager_getCam), then VRBEnemyBase::getUnProject.
ov::_sSerial::_sVector3d vrbAiUnProjectAtDepth(float x, float y, const ov::_sSerial::_sVector3d& at);
// The translation of a matrix.
inline ov::_sSerial::_sVector3d vrbAiPos(const ov::_sSerial::_sMatrix34& m) {
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}
inline void vrbAiSetPos(ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
}
// m x (cos, sin) turn about its own axis: 0 x, 1 y, 2 z (applied on the
// right, so the turn is in the matrix's own frame).
void vrbAiTurnLocal(ov::_sSerial::_sMatrix34& m, int axis, float angle);

// A game object the enemy started and may have to end: its pointer and its
// task handle. The pointer is used only while the handle still resolves to
// it, so an object whose task already ended is forgotten, never ended again.
struct VRBAiCompanion {
  TObjBase* m_pObject = nullptr;
  int m_iTask = -1;

  void keep(TObjBase* object);
  // The object while its task lives, else null.
  TObjBase* get() const;
  // Asks a living object to end at its next update; forgets it in any case.
  void end();
  void forget() {
    m_pObject = nullptr;
    m_iTask = -1;
  }
};

// A kept 3D sound handle: -1 none. Ids of 0 and below are kept like live
// ones; the audio front end ignores them on update and release.
struct VRBAiKeptSound {
  int m_iHandle = -1;

  bool held() const { return m_iHandle != -1; }
  void start(unsigned long cue, const ov::_sSerial::_sVector3d& pos);
  void follow(const ov::_sSerial::_sVector3d& pos) const;
  // Stops it at once (letFinish false) and forgets it.
  void release(bool letFinish = false);
};
