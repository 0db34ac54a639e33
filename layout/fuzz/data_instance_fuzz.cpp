// Arbitrary bytes as the resource image (".fnr") of a data instance over a
// writer-made layout, and as one resource chunk given to every builder (scene
// and animation databases, text tables read as ".ttd", cameras), on the
// recording driver with the system object running. Whatever an input builds
// must be released by detaching: nothing may crash, read outside the bytes
// or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "engine/database/fuzz/RecordingEngine.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvContainer.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

struct World {
  World() {
    vrfuzz::startRecordingEngine("1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression");
    ov::_sScene::initialize();
    manager.initialize(8);
    manager.attachCamera(&camera);
    std::string error;
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    fnkwriter::parseDescription("trunk\n  branch\n    leaf kind=8\n      resource list=1 slot=0\nnoSlot id=3\n",
                                &fnd, &fnr, &error);
    const std::vector<u8> d = fnkwriter::writeFnd(fnd, &error);
    const std::vector<u8> r = fnkwriter::writeFnr(fnr, &error);
    data.assign(d.size() / 4 + 1, 0);
    std::memcpy(data.data(), d.data(), d.size());
    dataSize = static_cast<u32>(d.size());
    oneSlot.assign(r.size() / 4 + 1, 0);
    std::memcpy(oneSlot.data(), r.data(), r.size());
    oneSlotSize = static_cast<u32>(r.size());
  }
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  std::vector<u32> data, oneSlot;
  u32 dataSize = 0, oneSlotSize = 0;
};

World& world() {
  static World* w = new World;
  return *w;
}

void exercise(FnkDataInst& d) {
  d.SetCurrentBranchData(0);
  d.SetCurrentLeafData(0);
  d.CheckVirtualResourceAttached(d.getCurrentLeaf());
  for (u32 i = 0; i < d.getSlotCount(); ++i) d.GetResourcePtr(static_cast<s32>(i));
  d.DetachResource(0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& w = world();
  VudFenwirthSystem::initialize(1, &w.manager, nullptr, 512);
  {
    std::vector<u32> image(size / 4 + 1, 0);
    if (size != 0) std::memcpy(image.data(), bytes, size);
    FnkDataInst d(reinterpret_cast<ZvChunk*>(w.data.data()), w.dataSize, false);
    d.AttachResource(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(size), 0);
    exercise(d);

    // The same bytes as one resource chunk, through every builder in turn.
    std::vector<u32> slotImage = w.oneSlot;
    FnkDataInst one(reinterpret_cast<ZvChunk*>(w.data.data()), w.dataSize, false);
    one.AttachResource(reinterpret_cast<ZvChunk*>(slotImage.data()), w.oneSlotSize, 0);
    one.deserializeAnonymous(reinterpret_cast<const u8*>(image.data()), static_cast<u32>(size), 0);
    exercise(one);
  }
  delete VudFenwirthSystem::_pInstance;
  VudFenwirthSystem::_pInstance = nullptr;
  ov::_sSerial::_sSceneDatabase::killAll();
  return 0;
}
