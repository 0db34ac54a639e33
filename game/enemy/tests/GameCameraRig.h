// The Game camera (camera 2) the species tests look through, on the
// camera tests' rig: the presentation objects in the main object's start-up
// order (game/presentation/tests/PresentationStack.h: the main object in
// g_pAcpMain, its camera manager, lights, render layers and shader frame)
// in the camera tests' window of 2048 x 768 (the game view, the whole
// window) or a window of the test's size, restored afterwards. The test
// poses the camera (eye, target, near, far) and moves it per frame by posing
// it again. The main object's layers stay unhung, so enemies queue no models
// and their screen functions read the window. Plain object, no test framework:
//
//   enemytest::GameCameraRig rig;  // or rig(1360, 768), rig(GameCameraRig::kKeepWindow)
//   rig.pose({0, 20, 60}, {0, 0, 0});
//   rig.main().m_iFrameCount = 1000;
#pragma once

// The vertex formats before the GL headers, whose X11 headers define names
// the formats use.
#include "engine/math/Vertex.h"
#include "engine/runtime/System.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/Main.h"

namespace enemytest {

class GameCameraRig {
 public:
  explicit GameCameraRig(u32 windowX = 2048, u32 windowY = 768) : m_window(windowX, windowY) {}
  // In the window the test has already.
  enum KeepWindow { kKeepWindow };
  explicit GameCameraRig(KeepWindow) : GameCameraRig(ov::_sSystem::ulWindowSizeX, ov::_sSystem::ulWindowSizeY) {}
  GameCameraRig(const GameCameraRig&) = delete;
  GameCameraRig& operator=(const GameCameraRig&) = delete;

  acpMain& main() { return m_stack.main; }
  acpCameraManager& cameras() { return m_stack.cameras(); }
  // The Game camera's pose of this frame.
  void pose(const ov::_sSerial::_sVector3d& eye, const ov::_sSerial::_sVector3d& target, float nearZ = 1,
            float farZ = 1001) {
    poseRideCamera(cameras(), eye, target, nearZ, farZ);
  }

 private:
  // The window is set before the presentation objects are made and put
  // back after they are gone.
  struct Window {
    Window(u32 sizeX, u32 sizeY) {
      ov::_sSystem::ulWindowSizeX = sizeX;
      ov::_sSystem::ulWindowSizeY = sizeY;
    }
    ~Window() {
      ov::_sSystem::ulWindowSizeX = x;
      ov::_sSystem::ulWindowSizeY = y;
    }
    u32 x = ov::_sSystem::ulWindowSizeX, y = ov::_sSystem::ulWindowSizeY;
  } m_window;
  vrtest::PresentationStack m_stack;
};

}  // namespace enemytest
