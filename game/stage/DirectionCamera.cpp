// The camera direction: a camera path flown on the spline camera (slot 3),
// ended at its end frame or held at a pause point, or a target of the
// automatic camera placed in the Game camera's frame.
#include <cstdio>

#include "game/player/AutoCamera.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraSpline.h"
#include "game/shell/GameLoop.h"
#include "game/stage/Direction.h"

namespace {

acpCameraSpline* splineCamera() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  if (cameras == nullptr) return nullptr;
  return dynamic_cast<acpCameraSpline*>(cameras->getCamera(acpCameraManager::CAMERA_SPLINE));
}

}  // namespace

// A path's life is set 3 beyond its end frame, so actPath can still end it at that frame: delay 10
// and length 680 give end frame 680 and life 693. A negative length selects the uncut path.
TDirectionCamera::TDirectionCamera(int mode, float length, float delay, bool status, bool endFlag)
    : m_iMode(mode), m_bStatus(status ? 1 : 0), m_bEndFlag(endFlag ? 1 : 0) {
  m_clock.delay = delay;
  if (mode == MODE_PATH) {
    if (length >= 0.0f) {
      m_fEndFrame = length;
      m_bEnded = 0;
      m_clock.life = delay + length + 3.0f;
    } else {
      // The path is never cut short: it runs to its own end.
      m_fEndFrame = kWholePath;
      // Marking the path as already ended keeps actPath from ever calling setSplineEnd for it.
      m_bEnded = 1;
      m_clock.life = delay + kWholePath;
    }
  } else if (mode == MODE_TARGET) {
    m_fEndFrame = 0.0f;
    m_bEnded = 0;
    m_clock.life = delay + length;
  }
}

TDirectionCamera::~TDirectionCamera() { finish(); }

// Only a direction that was given the status flag resets the game status. Clearing the flag first
// makes a second call, such as the one from the destructor, do nothing.
void TDirectionCamera::finish() {
  if (m_bStatus == 0) return;
  m_bStatus = 0;
  g_GameStatus = 0;
}

void TDirectionCamera::setSplineFile(const char* name) {
  // A null name becomes an empty path, and a name longer than the buffer is cut but still
  // terminated.
  std::snprintf(m_szPath, sizeof m_szPath, "%s", name != nullptr ? name : "");
  m_vOffset = ov::_sSerial::_sVector3d::zero;
}

void TDirectionCamera::setTargetCam(const ov::_sSerial::_sVector3d* position, int a, int b) {
  if (position != nullptr) m_vTarget = *position;
  m_iTargetA = a;
  m_iTargetB = b;
}

// Needs the spline camera to exist; without it the pause is not recorded.
void TDirectionCamera::setPausePoint(float frame, int frames) {
  if (m_iMode != MODE_PATH) return;
  acpCameraSpline* spline = splineCamera();
  if (spline == nullptr) return;
  spline->m_bHold = 0;
  m_fPauseFrame = frame;
  // Zero is raised to 1 because actPath counts down only while the number is not 0; a zero would
  // leave the camera held with nothing to release it.
  m_iPauseFrames = frames != 0 ? frames : 1;
}

void TDirectionCamera::act() {
  if (m_iMode == MODE_TARGET) {
    actTarget();
  } else if (m_iMode == MODE_PATH) {
    actPath();
  }
}

void TDirectionCamera::actTarget() {
  if (m_bStarting != 0) {
    // The point is given in the Game camera's frame; it is placed once.
    acpCameraManager* cameras = acpCameraManager::getMain();
    const acpCamera* game = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr;
    if (game != nullptr) {
      const auto& m = game->m_mtxViewInv.m;
      // The copy is needed because m_vTarget is overwritten one component at a time while the
      // later rows still read the original x, y and z.
      const ov::_sSerial::_sVector3d p = m_vTarget;
      m_vTarget.x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + game->vPosition.x;
      m_vTarget.y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + game->vPosition.y;
      m_vTarget.z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + game->vPosition.z;
    }
    // Cleared even without a Game camera; the point is then used as it was given.
    m_bStarting = 0;
    if (m_bStatus != 0) g_GameStatus = 1;
  }
  constexpr float kPriorityWeight = 5.0f;
  // Submitted again on every act, not only on the first.
  vrbSetAutoCamTarget(m_vTarget, kPriorityWeight, m_iTargetA, m_iTargetB);
}

void TDirectionCamera::actPath() {
  acpCameraSpline* spline = splineCamera();
  // The first act only starts the path and returns, so the frame is not read before the next act.
  // The game status is raised even if there is no spline camera.
  if (m_bStarting != 0) {
    if (spline != nullptr) {
      spline->setCamSplineFile(m_szPath);
      spline->setOffset(m_vOffset);
      acpCameraManager* cameras = acpCameraManager::getMain();
      // The old request must be saved before it is overwritten on the next line. The manager
      // cannot be null here, since the spline camera was obtained through it.
      cameras->m_iPrevIndex = cameras->m_iRequestIndex;
      cameras->m_iRequestIndex = acpCameraManager::CAMERA_SPLINE;
      spline->m_iActive = 1;
      spline->init();
      spline->m_bAreaRelative = m_bAttach;
    }
    m_bStarting = 0;
    if (m_bStatus != 0) g_GameStatus = 1;
    return;
  }
  if (spline == nullptr) return;
  const f32 frame = spline->getSplineFrame();
  if (frame >= m_fEndFrame && m_bEnded == 0) {
    spline->setSplineEnd(m_bEndFlag);
    spline->m_bAreaRelative = m_bAttach;
    m_bEnded = 1;
  }
  // The countdown stands before the test that starts a pause, so a pause begun in this act loses
  // its first frame only in the next one. With m_iPauseFrames at 1 the hold lasts from one act to
  // the next.
  if (m_bPausing != 0 && m_iPauseFrames != 0) {
    if (--m_iPauseFrames <= 0) {
      m_bPausing = 0;
      spline->m_bHold = 0;
    }
  }
  if (m_fPauseFrame >= 0.0f && frame > m_fPauseFrame) {
    m_bPausing = 1;
    spline->m_bHold = 1;
    // A negative frame disarms the pause point; otherwise the path would be held again as soon as
    // it was released.
    m_fPauseFrame = -1.0f;
  }
  if (spline->m_bFinish != 0) {
    spline->m_bAreaRelative = m_bAttach;
    terminate();
  }
}
