// The world of the layout benchmarks: a scene manager with its camera and
// packet list on the recording GL, the default render environment, and a
// module server holding every module kind and one (id 12) that does
// nothing. Header only; one world per benchmark program.
#pragma once

#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"

namespace layoutbench {

class NullModule : public _fnkMomBase {
 public:
  using _fnkMomBase::_fnkMomBase;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new NullModule(t, b, l); }
  static u32 GetId() { return 12; }
};

struct World {
  World() {
    ov::_sSystem::ulWindowSizeX = 1280;
    ov::_sSystem::ulWindowSizeY = 720;
    ov::_sScene::initialize();
    ov::_sPrimitive::initializeWorkBuffer(4 << 20, 8192);
    manager.initialize(8);
    manager.createPacketList(8192);
    manager.attachCamera(&camera);
    QvContainer::Init(512);
    env = QvEnv::createQvEnv(&manager, true, 0);
    server.AttachMomentum(&NullModule::SetUp, &NullModule::GetId);
    FnkAttachAllMomentums(&server);
  }
  ~World() {
    QvEnv::TerminateQvEnv();
    QvContainer::DeleteAll();
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sScene::terminate();
  }
  // What the draw phase does before the next frame.
  void begin() {
    QvEnv::DrawAllPrimitive(env);
    ov::_sPrimitive::reset();
    ov::_sScene::initializePacket();
    manager.initializePacketList();
    manager.beginPacketList();
  }

  ov::GLRecorder gl;
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  QvEnv* env = nullptr;
  FnkMomServer server;
};

inline World& world() {
  static World w;
  return w;
}

}  // namespace layoutbench
