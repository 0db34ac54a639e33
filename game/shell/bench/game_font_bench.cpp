// The text queue's frame: 128 entries of 60 characters each through their
// text boxes and the font manager, on the recording GL driver. The queue's
// font manager holds 2048 glyphs a frame and the layer's list 1024 packets,
// so the glyphs past them are refused and counted, as in a real overfull
// frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/math/Vertex.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/tesmir/tools/FontBuilder.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace {

std::vector<u8> asciiFont() {
  ov::mfo::Face face;
  face.name = "bench";
  face.point = 8;
  face.ascent = 8;
  face.descent = 2;
  for (u32 code = 0x21; code < 0x7F; ++code) {
    ov::mfo::FaceGlyph g;
    g.code = code;
    g.advance = 8;
    g.width = 6;
    g.height = 8;
    g.pixels.assign(48, 1);
    face.glyphs.push_back(g);
  }
  ov::mfo::FontOptions options;
  options.name = face.name;
  ov::mfo::FontBuilder builder;
  std::string error;
  builder.build(face, options, &error);
  return builder.bytes(false);
}

void BM_TextQueueExec128Entries(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sDebug::setConsoleSink(nullptr);
  {
    ov::GLRecorder recorder;
    ov::_sScene::initialize();
    ov::_sPrimitive::initializeWorkBuffer(0x100000, 0x4000);
    ov::_sCamera camera;
    camera.vPosition = {0, 0, 10};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    ov::_sSceneManager layer;
    layer.initialize(0);
    layer.attachCamera(&camera);
    layer.beginPacketList();
    acpMain main;
    main.m_pSceneManager1 = &layer;
    g_pAcpMain = &main;
    auto banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    const std::vector<u8> font = asciiFont();
    if (banks->getFontDatabase(1)->createFromMemory(font.data(), static_cast<u32>(font.size()), 0) != 1) {
      state.SkipWithError("the font did not load");
    } else {
      auto queue = std::make_unique<vrbFont>();
      std::string line;
      for (int i = 0; i < 60; ++i) line.push_back(static_cast<char>('!' + i % 90));
      for (auto _ : state) {
        state.PauseTiming();
        // What the draw phase does between two frames: without rewinding the
        // immediate buffers every frame after the first few would be refused.
        layer.initializePacketList();
        ov::_sScene::initializePacket();
        ov::_sPrimitive::reset();
        layer.beginPacketList();
        for (int i = 0; i < vrbFont::kEntryNum; ++i) queue->puts(0, 6 * i, 0xFFFFFFFFu, line.c_str());
        state.ResumeTiming();
        queue->exec();
      }
      state.counters["characters"] = vrbFont::kEntryNum * 60;
      state.counters["packets"] = layer.getPacketNumber();
      // The manager counts since it was made: per frame is the average.
      state.counters["refused"] =
          benchmark::Counter(queue->getFontManager().getOverflowCount(), benchmark::Counter::kAvgIterations);
      queue.reset();
    }
    g_pBankManager = nullptr;
    banks.reset();
    g_pAcpMain = nullptr;
    layer.terminate();
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sScene::terminate();
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_TextQueueExec128Entries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
