// Arbitrary bytes as the layout data (".fnd") of a data instance: every
// trunk it holds is started with a module server of the recording kind and
// stepped through 60 frames of the three passes, on the recording driver
// with the system object running. Whatever a layout asks, nothing may
// crash, read outside the image or leak. A layout may legitimately ask for
// millions of leaves; the frames stop once the trunks hold more than
// kLeafBudget, which keeps one input within the fuzzer's time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "engine/database/fuzz/RecordingEngine.h"
#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/fuzz/TrunkLeaves.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/tests/RecordingMomentum.h"

namespace {

constexpr u32 kLeafBudget = 20000;
constexpr int kFrames = 60;

struct World {
  World() {
    vrfuzz::startRecordingEngine("1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression");
    ov::_sScene::initialize();
    manager.initialize(8);
    manager.attachCamera(&camera);
    momtest::RecordingMomentum::attach(&server);
  }
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  FnkMomServer server;
};

World& world() {
  static World* w = new World;
  return *w;
}

void notice(u32, float, s32, s32) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& w = world();
  VudFenwirthSystem::initialize(1, &w.manager, nullptr, 512);
  ov::_sRandom::initRandMT(5489);
  momtest::log().clear();
  {
    std::vector<u32> image(size / 4 + 1, 0);
    if (size != 0) std::memcpy(image.data(), bytes, size);
    FnkDataInst instance(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(size), false);
    std::vector<std::unique_ptr<FnkTrunk>> trunks;
    for (u32 t = 0; t < instance.GetTrunkDataNum() && t < 8; ++t) {
      auto trunk = std::make_unique<FnkTrunk>(1.0f);
      trunk->SetMessageCallBack(&notice);
      if (trunk->Start(&instance, t, nullptr, &w.server) != 0) trunks.push_back(std::move(trunk));
    }
    for (int f = 0; f < kFrames; ++f) {
      u32 total = 0;
      for (auto& t : trunks) {
        t->ServerExec(1.0f);
        t->ServerDraw();
        t->ServerPostExec();
        total += fnkfuzz::leaves(*t);
        momtest::log().clear();
      }
      if (total > kLeafBudget) break;
    }
    for (auto& t : trunks) {
      t->IsEnd();
      t->StartBranch(-1, 1);
      t->FinishBranch(-1);
      t->ServerExec(1.0f);
    }
  }
  delete VudFenwirthSystem::_pInstance;
  VudFenwirthSystem::_pInstance = nullptr;
  ov::_sSerial::_sSceneDatabase::killAll();
  return 0;
}
