// acpMain: the main game object, its data. Everything the game builds at
// start-up hangs off it; the game's subsystems read its camera manager, its
// cached render layers and its frame count.
//
// This header holds the object's fields only. Its operations (the engine
// hooks' start-up, the frame order and the orderly shutdown) come with the
// main object itself; until then tests and stand-ins fill the fields they
// need. Main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {
class _sSceneManager;
}  // namespace ov
class _acpTaskManager;
class acpCameraManager;
class acpLightManager;

class acpMain {
 public:
  // Every pointer null, the frame count 0.
  acpMain() = default;
  acpMain(const acpMain&) = delete;
  acpMain& operator=(const acpMain&) = delete;

  _acpTaskManager* m_pTaskManagerGame = nullptr;      // task system 0: game tasks
  _acpTaskManager* m_pTaskManagerFenwirth = nullptr;  // task system 1: 2D layout tasks
  acpCameraManager* m_pCameraManager = nullptr;
  acpLightManager* m_pLightManager = nullptr;
  // The render layers' engine scene managers, copied once from the render
  // layers object when it is created; the first is the main 3D layer.
  ov::_sSceneManager* m_pSceneManager8 = nullptr;
  ov::_sSceneManager* m_pSceneManager10 = nullptr;
  ov::_sSceneManager* m_pSceneManager5 = nullptr;
  ov::_sSceneManager* m_pSceneManager4 = nullptr;
  ov::_sSceneManager* m_pSceneManager3 = nullptr;
  ov::_sSceneManager* m_pSceneManager2 = nullptr;
  ov::_sSceneManager* m_pSceneManager1 = nullptr;
  ov::_sSceneManager* m_pSceneManager11 = nullptr;
  // Frames since initialization; stands still during the debug pause.
  int m_iFrameCount = 0;
};
