// What code under test registers with the automatic camera: an automatic
// camera that only collects, and the registrations taken from it.
//
//   vrtest::makeCollectingAutoCamera();          // after the task system is set up
//   enemy->calc();
//   EXPECT_EQ(vrtest::takeCamTargets(), (std::vector<vrtest::CamTarget>{{{1, 2, 3}, 4.5f, 7, 5}}));
//
// The camera is a task of the current game task system and ends with it;
// its aiming step is detached, so registrations stay until taken.
#pragma once

#include <ostream>
#include <vector>

#include "game/player/AutoCamera.h"
#include "game/shell/TaskSystem.h"

namespace vrtest {

struct CamTarget {
  ov::_sSerial::_sVector3d position;
  f32 weight = 0.0f;
  s32 flags = 0;
  s32 cls = 0;
  bool operator==(const CamTarget&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CamTarget& t) {
  return out << "(" << t.position.x << ", " << t.position.y << ", " << t.position.z << ") weight " << t.weight
             << " flags " << t.flags << " class " << t.cls;
}

// A new automatic camera in the current game task system, without its
// aiming step; it becomes g_pAutoCamera.
inline VRBAutoCamera* makeCollectingAutoCamera() {
  auto* camera = new VRBAutoCamera;
  camera->detachProc(_acpTaskManager::LEVEL_CALC);
  return camera;
}

// The registrations since the last take, in order; none without a camera.
inline std::vector<CamTarget> takeCamTargets() {
  std::vector<CamTarget> out;
  if (g_pAutoCamera == nullptr) return out;
  for (int i = 0; i < g_pAutoCamera->m_iTargetNum; ++i) {
    const VRBAutoCamera::Target& t = g_pAutoCamera->m_target[i];
    out.push_back({t.position, t.weight, t.flags, t.cls});
  }
  g_pAutoCamera->m_iTargetNum = 0;
  g_pAutoCamera->m_bPriority = false;
  return out;
}

}  // namespace vrtest
