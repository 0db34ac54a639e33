// The ground of the game-object tests: the presentation rig (camera manager,
// render layers, a stand-in vehicle) with the main view 1024 x 768 at (0, 0)
// and the game camera posed by the test, a game task system stepped one frame
// at a time, an automatic camera whose target list the tests read frame by
// frame (it never aims), the story-scene player's idle switch, and the shared
// generator reseeded to 5489 (the order of draws is part of many results).
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjBase.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/tests/CameraRig.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/util/StandInLog.h"

namespace objtest {

inline ov::_sSerial::_sMatrix34 at(float x, float y, float z) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

class ObjectSuite : public vrtest::CameraRig {
 protected:
  static constexpr int kViewWidth = 1024;
  static constexpr int kViewHeight = 768;

  void SetUp() override {
    CameraRig::SetUp();
    ov::_sRandom::initRandMT(5489);
    ov::_sIdManager::initialize();
    g_standInLog.clear();
    stack->main.m_pSceneManager8 = stack->layer(8);
    stack->layer(8)->setViewport(0, 0, kViewWidth, kViewHeight);
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    autoCamera = new VRBAutoCamera;
    autoCamera->detachProc(_acpTaskManager::LEVEL_CALC);  // the list stays for the test to read
    g_pFNScene = &scene;
    console.clear();
  }
  void TearDown() override {
    g_pFNScene = nullptr;
    delete tasks;  // ends the objects still alive and the automatic camera
    tasks = nullptr;
    TObjBase::s_bTerminateAll = false;
    CameraRig::TearDown();
  }

  // One frame of the game task system: the calculation walk, the drawing
  // walk, then the deletion of the tasks ended in it.
  void step() { tasks->execute(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }

  // Camera `slot` at eye looking at target with the perspective given.
  void pose(int slot, const V& eye, const V& target, float fov, float aspect, float nearZ, float farZ) {
    acpCamera* c = cameras().getCamera(slot);
    c->vPosition = eye;
    c->vTarget = target;
    c->vUp = V{0, 1, 0};
    c->setPerspective(fov, aspect, nearZ, farZ);
    c->setLookAt();
  }
  // The camera the frame is latched to.
  void latch(int slot) { cameras().m_iCurrentIndex = slot; }

  // The automatic camera's targets registered since the last call.
  std::vector<VRBAutoCamera::Target> takeTargets() {
    std::vector<VRBAutoCamera::Target> out(autoCamera->m_target, autoCamera->m_target + autoCamera->m_iTargetNum);
    autoCamera->m_iTargetNum = 0;
    autoCamera->m_bPriority = false;
    return out;
  }

  // The story-scene player idle (no scene requested or playing) or not.
  void sceneIdle(bool idle) { scene.m_bIdle = idle; }

  static bool alive(int id) { return ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }

  _acpTaskManager* tasks = nullptr;
  VRBAutoCamera* autoCamera = nullptr;
  vrbFNScene scene;
};

}  // namespace objtest
