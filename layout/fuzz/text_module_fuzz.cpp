// Arbitrary bytes as the layout data (".fnd") of a data instance whose
// resources hold a text table: every trunk it holds is started with every
// module kind registered and stepped through 30 frames of the three passes,
// with a font manager on the render environment, on the recording driver.
// The text modules read their parameter blocks and the layout lists they
// point to from these bytes: nothing may crash, read outside the image or
// leak, whatever the words say. The frames stop once the trunks have held
// more than kLeafBudget leaves over the frames so far (each leaf may draw a
// long text every frame), which keeps one input within the fuzzer's time.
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
#include "engine/text/FontManager.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/fuzz/TrunkLeaves.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvEnv.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

constexpr u32 kLeafBudget = 5000;
constexpr int kFrames = 30;

// A resource image whose slot 0 is a table of texts with markup and values.
std::vector<u32> tableResources() {
  using tesmir_text_table_palvoren::TesmirTextTable;
  auto* t = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  t->setName("fuzz");
  const char* texts[] = {"CREDIT $[0]", "$c1A$nB $[1:08.3:cu]", "", "$[9]$[", "PRESS START"};
  t->setVectorSize(5);
  for (u32 i = 0; i < 5; ++i) {
    tesmir_text_table_palvoren::TesmirText entry;
    entry.text.set(texts[i]);
    t->setTesmirText(i, entry);
  }
  t->setDefaultDataVectorSize(2);
  tesmir_text_table_palvoren::DefaultData value;
  value.value.typeID = ov::_sFontDef::kTYPE_STRING;
  value.value.pString = "12";
  t->setDefaultData(0, value);
  value.value.typeID = ov::_sFontDef::kTYPE_FLOAT;
  value.value.fValue = 2.5f;
  t->setDefaultData(1, value);
  fnkwriter::FnrDescription d;
  d.slots.push_back({true, 0, fnkwriter::textTableChunk(t, "fuzz")});
  t->unlink();
  std::string error;
  const std::vector<u8> bytes = fnkwriter::writeFnr(d, &error);
  std::vector<u32> words(bytes.size() / 4 + 1, 0);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  words.push_back(static_cast<u32>(bytes.size()));  // the size, last
  return words;
}

struct World {
  World() {
    vrfuzz::startRecordingEngine("1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression");
    ov::_sScene::initialize();
    manager.initialize(8);
    manager.attachCamera(&camera);
    FnkAttachAllMomentums(&server);
    fonts.initialize(2, 256);
    resources = tableResources();
  }
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  FnkMomServer server;
  ov::_sFontManager fonts;
  std::vector<u32> resources;
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& w = world();
  VudFenwirthSystem::initialize(1, &w.manager, &w.fonts, 512);
  ov::_sRandom::initRandMT(5489);
  {
    std::vector<u32> image(size / 4 + 1, 0);
    if (size != 0) std::memcpy(image.data(), bytes, size);
    std::vector<u32> resources(w.resources.begin(), w.resources.end() - 1);
    FnkDataInst instance(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(size), false);
    instance.AttachResource(reinterpret_cast<ZvChunk*>(resources.data()), w.resources.back(), 0);
    std::vector<std::unique_ptr<FnkTrunk>> trunks;
    for (u32 t = 0; t < instance.GetTrunkDataNum() && t < 8; ++t) {
      auto trunk = std::make_unique<FnkTrunk>(1.0f);
      if (trunk->Start(&instance, t, nullptr, &w.server) != 0) trunks.push_back(std::move(trunk));
    }
    u32 total = 0;
    for (int f = 0; f < kFrames; ++f) {
      VudFenwirthSystem::_pInstance->preTrunkDraw();
      for (auto& t : trunks) {
        t->ServerExec(1.0f);
        t->ServerDraw();
        t->ServerPostExec();
        total += fnkfuzz::leaves(*t);
      }
      VudFenwirthSystem::_pInstance->postTrunkDraw();
      if (total > kLeafBudget) break;
    }
  }
  delete VudFenwirthSystem::_pInstance;
  VudFenwirthSystem::_pInstance = nullptr;
  ov::_sSerial::_sSceneDatabase::killAll();
  return 0;
}
