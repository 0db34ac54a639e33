// Per-frame cost of text: 2048 glyphs queued through registerString and
// drawn into 2048 immediate primitives of a scene manager, and 128 text boxes of 40 characters laid out with the line-break
// rules and a measure pass. A font of ASCII and kana made by the font
// builder, loaded on the recording driver (no display).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontTextBox.h"
#include "engine/text/tesmir/CodeUtils.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"

namespace {

struct Text {
  ov::GLRecorder gl;
  ov::_sFontDatabase font;

  Text() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sScene::initialize();
    std::vector<u32> codes;
    for (u32 c = 0x21; c < 0x7F; ++c) codes.push_back(c);
    for (u32 c = 0x3001; c <= 0x3002; ++c) codes.push_back(c);
    for (u32 c = 0x300C; c <= 0x300D; ++c) codes.push_back(c);
    for (u32 c = 0x3041; c <= 0x3093; ++c) codes.push_back(c);
    const std::vector<u8> bytes = fonttest::fontBytes(fonttest::face(codes, 12, 16), fonttest::options("bench", 512), true);
    if (font.createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0) != 1) std::abort();
  }
};

Text& text() {
  static Text* t = new Text;
  return *t;
}

void BM_RegisterStringAndDraw(benchmark::State& state) {
  Text& t = text();
  // draw() builds one immediate primitive per glyph in a scene manager, as
  // the game's frames do; the draw phase's rewinds end each frame.
  ov::_sCamera camera;
  ov::_sSceneManager layer;
  layer.initialize(0);
  layer.createPacketList(4096);
  layer.attachCamera(&camera);
  ov::_sPrimitive::initializeWorkBuffer(2048 * 6 * sizeof(ov::_sFontManager::Vertex), 4096);
  ov::_sFontManager manager;
  // Room for the text with its terminators.
  manager.initialize(1, 2048 + 32);
  manager.setDatabase(0, &t.font, &layer);
  ov::_sFont font;
  font.pManager = &manager;
  // 32 lines of 64 characters.
  std::u16string line;
  for (int i = 0; i < 64; ++i) line.push_back(static_cast<char16_t>(i % 3 == 0 ? 0x3042 + i % 40 : 'A' + i % 26));
  for (auto _ : state) {
    layer.beginPacketList();
    for (int row = 0; row < 32; ++row) {
      font.fPosX = 8;
      font.fPosY = static_cast<f32>(row * 18);
      const u16* at = manager.pwstrBufferCur;
      font.setStringByUNICODE(reinterpret_cast<const u16*>(line.c_str()));
      font.registerString(at);
    }
    manager.draw();
    if (layer.getPacketNumber() != 2048) std::abort();
    layer.initializePacketList();
    ov::_sScene::initializePacket();
    ov::_sPrimitive::reset();
  }
  layer.terminate();
  ov::_sPrimitive::terminateWorkBuffer();
  state.counters["glyphs"] = 2048;
}
BENCHMARK(BM_RegisterStringAndDraw)->Unit(benchmark::kMicrosecond);

void BM_TextBoxes(benchmark::State& state) {
  Text& t = text();
  ov::_sFontManager manager;
  manager.initialize(1, 8192);
  manager.setDatabase(0, &t.font, nullptr);
  std::vector<ov::_sFontTextBox> boxes(128);
  // 40 characters of kana, punctuation that may not start a line and
  // brackets that may not end one, in EUC-JP as the game's text queue takes.
  std::u16string ucs;
  for (int i = 0; i < 40; ++i) {
    const char16_t pick[] = {0x3042, 0x3044, 0x3046, 0x3001, 0x300C, 0x304B, 0x3002, 0x300D, 0x3055, 0x3063};
    ucs.push_back(pick[i % 10]);
  }
  char sjis[256], euc[256];
  tesmir::CodeUtils::convertStrUCS2toSJIS(sjis, reinterpret_cast<const u16*>(ucs.c_str()), sizeof sjis);
  tesmir::CodeUtils::convertStrSJIStoEUC(euc, sjis, sizeof euc);
  for (size_t i = 0; i < boxes.size(); ++i) {
    ov::_sFontTextBox& b = boxes[i];
    b.pManager = &manager;
    b.fBoxWidth = 150;
    b.fBoxHeight = 120;
    b.fBoxX = static_cast<f32>(i % 8 * 160);
    b.fBoxY = static_cast<f32>(i / 8 * 48);
    b.slAlign = 4;
    b.ulLayoutFlags = ov::_sFontTextBox::LAYOUT_KINSOKU;
  }
  ov::_sFont::_idEncoding = ov::_sFont::ENCODING_EUC;
  for (auto _ : state) {
    for (ov::_sFontTextBox& b : boxes) b.putText(euc);
    manager.draw();
  }
  state.counters["boxes"] = 128;
}
BENCHMARK(BM_TextBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
