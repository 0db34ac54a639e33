// Arbitrary bytes as the momentum records of one leaf control: each record
// names a module kind among those registered, a header (flags, control id,
// calling window) and up to 72 parameter words, some of them small layout
// lists. The layout is written by the layout writer, then played for 30
// frames of the three passes by a trunk whose server holds every kind, once
// with the environment's camera and once without a current camera. The
// modules read their blocks through the bounded reader: nothing may crash,
// read outside the image or leak, whatever the words say.
//
// The bytes, read in order (0 once they run out): the record count (1 to
// 3) and the leaf count (1 to 3); per record the kind (two bytes: an index
// into the kind list), the flags, the control id, the window start and end
// (signed quarters; an end byte of 0xFF leaves the window open), the word
// count, then per word a tag: 0 a raw word, 1 a small counter-like integer,
// 2 a float of whole quarters, 3 a list of up to 3 entries of 1 to 16 raw
// words (a goal key is 9 to 16 words).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "engine/database/fuzz/RecordingEngine.h"
#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvEnv.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

constexpr int kFrames = 30;
constexpr u32 kMaxWords = 72;

struct World {
  World() {
    vrfuzz::startRecordingEngine("1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression");
    ov::_sScene::initialize();
    manager.initialize(8);
    manager.attachCamera(&camera);
    FnkAttachAllMomentums(&server);
  }
  ov::_sSceneManager manager;
  ov::_sCamera camera;
  FnkMomServer server;
};

World& world() {
  static World* w = new World;
  return *w;
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  u8 byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(byte()) << (8 * i);
    return w;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

std::string hex(u32 w) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", w);
  return text;
}

std::string quarter(s32 q) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(q) / 4.0);
  return text;
}

std::string param(Bytes& in) {
  std::string words;
  const u32 count = in.byte() % (kMaxWords + 1);
  for (u32 w = 0; w < count; ++w) {
    if (w != 0) words += ',';
    switch (in.byte() % 4) {
      case 0:
        words += hex(in.word());
        break;
      case 1:
        words += std::to_string(static_cast<s32>(in.byte() % 8) - 2);
        break;
      case 2:
        words += quarter(static_cast<s8>(in.byte()));
        break;
      default: {
        const u32 entries = 1 + in.byte() % 3;
        words += "L(";
        for (u32 e = 0; e < entries; ++e) {
          if (e != 0) words += ';';
          const u32 n = 1 + in.byte() % 16;
          for (u32 k = 0; k < n; ++k) words += (k != 0 ? ":" : "") + hex(in.word());
        }
        words += ')';
        break;
      }
    }
  }
  return words;
}

std::string description(Bytes& in) {
  const u32 records = 1 + in.byte() % 3;
  const u32 leaves = 1 + in.byte() % 3;
  std::string text = "trunk\n  branch id=0\n    leaf kind=7 probability=100 countMin=" + std::to_string(leaves) +
                     "\n      momentumList\n";
  for (u32 r = 0; r < records; ++r) {
    const u32 index = (in.byte() | static_cast<u32>(in.byte()) << 8) % kFnkMomentumKindCount;
    text += "        momentum moduleId=" + std::to_string(fnk_detail::kMomentumKindIds[index]);
    text += " flags=" + std::to_string(in.byte() & 0xF);
    text += " controlId=" + std::to_string(static_cast<s8>(in.byte()));
    text += " windowStart=" + quarter(static_cast<s8>(in.byte()));
    const u8 end = in.byte();
    text += " windowEnd=" + (end == 0xFF ? std::string("-1.0") : quarter(static_cast<s8>(end)));
    const std::string words = param(in);
    if (!words.empty()) text += " param=" + words;
    text += "\n";
  }
  return text;
}

void play(World& w, FnkDataInst* instance) {
  FnkTrunk trunk(1.0f);
  if (trunk.Start(instance, 0, nullptr, &w.server) == 0) return;
  for (int f = 0; f < kFrames; ++f) {
    VudFenwirthSystem::_pInstance->preTrunkDraw();
    trunk.ServerExec(1.0f);
    trunk.ServerDraw();
    trunk.ServerPostExec();
    VudFenwirthSystem::_pInstance->postTrunkDraw();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  World& w = world();
  Bytes in(bytes, size);
  fnkwriter::FndDescription fnd;
  fnkwriter::FnrDescription fnr;
  std::string error;
  if (!fnkwriter::parseDescription(description(in), &fnd, &fnr, &error)) return 0;
  const std::vector<u8> written = fnkwriter::writeFnd(fnd, &error);
  if (written.empty()) return 0;
  std::vector<u32> image(written.size() / 4 + 1, 0);
  std::memcpy(image.data(), written.data(), written.size());

  VudFenwirthSystem::initialize(1, &w.manager, nullptr, 512);
  ov::_sRandom::initRandMT(5489);
  {
    FnkDataInst instance(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(written.size()), false);
    play(w, &instance);
    QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
    if (g_pEnv != nullptr) g_pEnv->_pCurrentCamera = nullptr;
    play(w, &instance);
    if (g_pEnv != nullptr) g_pEnv->_pCurrentCamera = camera;
  }
  delete VudFenwirthSystem::_pInstance;
  VudFenwirthSystem::_pInstance = nullptr;
  ov::_sSerial::_sSceneDatabase::killAll();
  return 0;
}
