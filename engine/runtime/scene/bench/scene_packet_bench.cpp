// Render packets and immediate primitives on a driver that only counts its
// calls: sorting and executing 1024 packets that draw nothing, addModel, and
// 10,000 quads of immediate primitives in a frame, queued and then drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"

namespace {

using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSceneManager;
using ov::scenePacket;

// The object system, the capability flags of a GL 2.1 driver with assembly
// programs and multitexturing, the counting table, and a begun manager 1
// with a camera. No shader manager: shaders bind nothing.
class Stage {
 public:
  Stage() {
    palvoren::System::initializeSystem(0, nullptr);
    m_recorder.glStrings[GL_VERSION] = "2.1";
    m_recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_multitexture";
    ov::g_glh_helper.init_extensions();
    ov::g_gl = ov::makeGLStubTable<ov::GLCounting>();
    ov::_sRender::initializeRenderStatus();
    camera.vPosition = {0, 0, 10};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    manager.initialize(1);
    manager.createPacketList(scenePacket::kPoolSize);
    manager.attachCamera(&camera);
    manager.beginPacketList();
    _sScene::pCurrentSceneManager = &manager;
  }
  ~Stage() {
    manager.terminate();
    _sScene::pCurrentSceneManager = nullptr;
    palvoren::System::terminateSystem();
  }
  // An empty list and pool for the next frame.
  void nextFrame() {
    manager.initializePacketList();
    manager.beginPacketList();
    _sScene::initializePacket();
  }

  // The capability flags come from the recorder's answers; it puts the
  // system's table back when the stage ends.
  ov::GLRecorder m_recorder;
  ov::_sCamera camera;
  _sSceneManager manager;
};

// 1024 packets of random keys that draw nothing, queued, sorted and walked
// (with the three markers and the target's set-up and end).
void BM_SortAndExecute1024Packets(benchmark::State& state) {
  Stage stage;
  std::mt19937_64 random(1);
  std::vector<u64> keys(1024);
  for (u64& k : keys) k = random();
  auto frame = [&] {
    stage.nextFrame();
    for (u64 key : keys) {
      stage.manager.addCallBack(300, nullptr, nullptr);
      scenePacket* p = stage.manager.getPacket(stage.manager.getPacketNumber() - 1);
      p->kind = 0;
      p->sortKey = key;
    }
    stage.manager.executePacketList();
  };
  ov::GLCounting::calls = 0;
  frame();
  state.counters["gl_calls_per_frame"] = static_cast<double>(ov::GLCounting::calls);
  for (auto _ : state) frame();
}
BENCHMARK(BM_SortAndExecute1024Packets)->Unit(benchmark::kMicrosecond);

// One model of one opaque shape queued: its depth, key and packet.
void BM_AddModel(benchmark::State& state) {
  Stage stage;
  ov::sdb::SceneBuilder b("bench");
  auto* header = b.addShapeHeader("box", {{b.addBox("box"), b.addMaterial("m")}});
  header->initialize();
  ov::_sStandardModel model;
  model.initialize(header);
  ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
  model.entryWorldMatrix(&world);
  u32 queued = 0;
  for (auto _ : state) {
    if (++queued == scenePacket::kPoolSize) {
      stage.nextFrame();
      queued = 1;
    }
    stage.manager.addModel(&model);
  }
}
BENCHMARK(BM_AddModel)->Unit(benchmark::kNanosecond);

// 10,000 coloured, textured quads of the immediate primitives (ten calls of
// 1,000 quads, 40,000 vertices), queued in the game phase; with `draw`, then
// drawn by the manager's packet execution.
void BM_DrawPrimitive10000Quads(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  Stage stage;
  _sPrimitive::initializeWorkBuffer(2 << 20, 64);
  _sPrimitive::pSceneManagerCurrent = &stage.manager;
  std::vector<ov::_sPolyVertexPCT> quads(4000);
  for (size_t i = 0; i < quads.size(); ++i) {
    const f32 x = static_cast<f32>(i / 4 % 40) * 16, y = static_cast<f32>(i / 160) * 16;
    quads[i] = {x + (i % 4 == 1 || i % 4 == 2 ? 16.0f : 0.0f), y + (i % 4 >= 2 ? 16.0f : 0.0f), 0.5f,
                {255, 255, 255, 255}, 0, 0};
  }
  for (auto _ : state) {
    stage.nextFrame();
    _sPrimitive::reset();
    for (int call = 0; call < 10; ++call) {
      _sPrimitive::drawPrimitive(quads.data(), 4000, ov::_sAttribute::kScreen2D, _sScene::PRIM_QUADS, 0x29);
    }
    if (draw) stage.manager.executePacketList();
  }
  state.counters["overflow"] = _sPrimitive::getBufferOverflow() ? 1 : 0;
  _sPrimitive::terminateWorkBuffer();
  _sPrimitive::resetCurrentState();
}
BENCHMARK(BM_DrawPrimitive10000Quads)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
