// The enemy manager's scripted camera targets and its seat control by the
// camera's direction.
#include <algorithm>
#include <cmath>

#include "game/enemy/EnemyManager.h"
#include "game/player/AutoCamera.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/SeatManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Compared with a squared length, so the shortest horizontal length still accepted is about
// 0.000345.
constexpr float kEpsilonManagerCamera = 1.1920929e-7f;
// 180 / pi: turns the radians of acos into degrees.
constexpr float kDegrees = 57.29578f;

// (x, 0, z) of unit length; (0, 0, 1) when it has no horizontal length.
_sVector3d horizontal(float x, float z) {
  // The height is dropped before measuring, so only the heading counts: x 3 and z 4 give (0.6, 0,
  // 0.8) whatever y was.
  const _sVector3d v{x, 0, z};
  const float squared = dot(v, v);
  return squared > kEpsilonManagerCamera ? v / std::sqrt(squared) : _sVector3d{0, 0, 1};
}

}  // namespace

// Takes the first inactive slot; when all are taken the target is dropped with a console line.
// Equal targets are not merged. With frames at 0 or below the target has no time limit and stays
// until it is deleted.
void TEnemyManager::addCamTarget(const _sVector3d& position, int frames, float weight, int value, int kind, int group) {
  for (SCamTarget& target : m_camTargets) {
    if (target.bActive) continue;
    // The values are matched by position and their order differs from the parameters', so a change
    // to SCamTarget's fields has to be followed here.
    target = {true, group, position, weight, value, kind, frames};
    return;
  }
  g_dbgConsole.errPrintf("cannot add cam target\n");
}

void TEnemyManager::delCamTargetAll() {
  for (SCamTarget& target : m_camTargets) target.bActive = false;
}

void TEnemyManager::delCamTargetByGroupID(int group) {
  for (SCamTarget& target : m_camTargets) {
    if (target.bActive && target.iGroup == group) target.bActive = false;
  }
}

// Resets the speed to 0, so a speed chosen before this call is lost. The on flag and the current
// mode are left as they are.
void TEnemyManager::beginSeatCtrlByCamera(const _sVector3d& direction, float deadZone, float extraA, float extraB) {
  m_vSeatCtrlDirection = horizontal(direction.x, direction.z);
  m_fSeatCtrlDeadZone = deadZone;
  m_fSeatCtrlExtra[0] = extraA;
  m_fSeatCtrlExtra[1] = extraB;
  m_iSeatCtrlSpeed = 0;
}

// A target added with 2 frames is offered on two calls: the first counts it down to 1, the second
// to 0, which frees the slot but still offers it.
void TEnemyManager::calcCamTarget() {
  for (SCamTarget& target : m_camTargets) {
    if (!target.bActive) continue;
    // The last frame is still offered.
    if (target.iFrames > 0 && --target.iFrames == 0) target.bActive = false;
    vrbSetAutoCamTarget(target.vPos, target.fWeight, target.iValue, target.iKind);
  }
}

// Sorts the camera's heading into a mode by its angle to the stored direction and moves the seat
// only when that mode changes.
void TEnemyManager::calcSeatCtrlByCamera() {
  if (!m_bSeatCtrl) return;
  const _sMatrix34* inverse = gEnemyManager_getViewMatrixInv();
  if (inverse == nullptr) return;
  // The camera looks along its negative z axis, which is the negated third column of the inverse
  // view matrix.
  const _sVector3d forward = horizontal(-inverse->m[0][2], -inverse->m[2][2]);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
  // clamp prevents that.
  const float angle = std::acos(std::clamp(dot(forward, m_vSeatCtrlDirection), -1.0f, 1.0f)) * kDegrees;
  // Starting from the current mode means that an angle of 90 degrees or more, unless inside the
  // dead zone, changes nothing.
  int mode = m_iSeatCtrlMode;
  if (angle < m_fSeatCtrlDeadZone) {
    mode = 0;
  } else if (angle < 90) {
    // The sign of the cross product's y tells the side: direction (0, 0, 1) and heading (0.6, 0,
    // 0.8) give 0.6, so mode 1.
    mode = cross(m_vSeatCtrlDirection, forward).y > 0 ? 1 : 2;
  }
  if (mode == m_iSeatCtrlMode) return;
  m_iSeatCtrlMode = mode;
  constexpr int kPosition[3] = {1, 2, 0};  // by mode: middle, one side, the other
  constexpr int kPriority = 2;
  if (g_pSeatManager != nullptr) g_pSeatManager->set(kPosition[mode], m_iSeatCtrlSpeed, kPriority);
}

void gEnemyManager_addCamTarget(const _sVector3d& position, int frames, float weight, int value, int kind, int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->addCamTarget(position, frames, weight, value, kind, group);
}
void gEnemyManager_delCamTargetAll() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->delCamTargetAll();
}
void gEnemyManager_delCamTargetByGroupID(int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->delCamTargetByGroupID(group);
}
void gEnemyManager_beginSeatCtrlByCamera(const _sVector3d& direction, float deadZone, float extraA, float extraB) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->beginSeatCtrlByCamera(direction, deadZone, extraA, extraB);
}
void gEnemyManager_endSeatCtrlByCamera() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->endSeatCtrlByCamera();
}
void gEnemyManager_setSeatCtrlByCamera(bool on) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setSeatCtrlByCamera(on);
}
bool gEnemyManager_isSeatCtrlByCamera() { return g_pEnemyManager != nullptr && g_pEnemyManager->isSeatCtrlByCamera(); }
void gEnemyManager_setSeatCtrlSpd(int speed) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setSeatCtrlSpd(speed);
}
