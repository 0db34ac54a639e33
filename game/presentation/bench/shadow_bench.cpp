// The shadow map: the two fits per call, and on Mesa under Xvfb at 2048 x
// 768 a whole frame of 100 floating cubes over a ground plane with the
// game's shader set, the cubes casting into the shadow map (layer 11) or
// only receiving; and the shadow-map pass alone, empty or with the 100
// casters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/ShadowProjection.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/tests/PresentationStack.h"
// Last: it brings the window system's headers, whose macros clash with names above.
#include "game/presentation/bench/GameGraphics.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

// The shadow camera's region of interest, in view axes.
vrbBoxList& region() {
  static vrbBoxList list(1);
  static const bool once = [] {
    const _sVector3d roi[8] = {{-400, 300, -500}, {400, 300, -500}, {-400, -150, -500}, {400, -150, -500},
                               {-400, 200, 200},  {400, 200, 200},  {-400, -100, 200},  {400, -100, 200}};
    vrbBox box;
    for (int i = 0; i < 8; ++i) box.vPoint[i] = roi[i];
    return list.set(box);
  }();
  (void)once;
  return list;
}

void BM_TSMProjection(benchmark::State& state) {
  ov::_sCamera camera;
  camera.setPerspective(1.0058820f, 1.3333334f, 0.1f, 750.0f);
  const _sVector3d light{0.3f, -0.9f, -0.3f};
  for (auto _ : state) benchmark::DoNotOptimize(calcTSMProjectionMatrix(camera.mtxProj, _sMatrix44::unit, light, region()));
}
BENCHMARK(BM_TSMProjection)->Unit(benchmark::kMicrosecond);

void BM_OrthoProjection(benchmark::State& state) {
  const _sVector3d light{0.1f, -0.2f, -0.97f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildOrthoShadowProjectionMatrix(_sMatrix44::unit, light, region(), 1.3333334f, 1.0058820f));
  }
}
BENCHMARK(BM_OrthoProjection)->Unit(benchmark::kMicrosecond);

std::vector<u8> sceneBytes() {
  ov::sdb::SceneBuilder b("shadow_bench");
  auto* image = b.addImage("white", ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true, .rgba = {255, 255, 255, 255}});
  auto* texture = b.addTexture("white", image, {.mipFilter = 3});
  auto* material = b.addMaterial("grey", {.ambient = {160, 160, 160, 255},
                                          .diffuse = {160, 160, 160, 255},
                                          .specular = {0, 0, 0, 255},
                                          .emission = {0, 0, 0, 255},
                                          .textures = {texture}});
  b.addShapeHeader("cube", {{b.addBox("cube", {.format = "PNCT", .size = {2, 2, 2}}), material}});
  b.addShapeHeader("ground", {{b.addQuad("ground", {.format = "PNCT", .size = {200, 200, 0}}), material}});
  return b.bytes();
}

// The whole presentation in a directory holding the game's shader set, a
// 10 x 10 grid of cubes above a ground plane seen from above and behind.
class Scene {
 public:
  Scene() {
    stack = std::make_unique<vrtest::PresentationStack>(vrtest::PresentationStack::kRenderTargets);
    g_pShader->m_fFrameOffset = g_pShader->m_fFrameOffsetTarget = 0;
    database = vrtest::load(sceneBytes());
    ov::_sShader* shader = ov::_sScene::pShaderManager->getShaderByName("VRB_baseTexture_HVC_SR");
    for (const char* name : {"cube", "ground"}) database->getShapeHeaderByName(name)->getShape(0)->state->pShader = shader;
    ground.initialize(database->getShapeHeaderByName("ground"));
    ground.entryWorldMatrix(&groundWorld);
    setModelShadowReceiver(&ground, false);
    for (int i = 0; i < 100; ++i) {
      worlds[i] = {{{1, 0, 0, (i % 10) * 8.0f - 36}, {0, 1, 0, 4}, {0, 0, 1, (i / 10) * -8.0f}}};
      cubes[i].initialize(database->getShapeHeaderByName("cube"));
      cubes[i].entryWorldMatrix(&worlds[i]);
    }
    acpCamera& camera = *stack->cameras().getCamera(stack->cameras().m_iRequestIndex);
    camera.vPosition = {0, 40, 40};
    camera.vTarget = {0, 0, -36};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
  }
  ~Scene() {
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
  }
  void cast(bool on) {
    for (auto& cube : cubes) {
      if (on) {
        setModelShadowCasterReceiver(&cube, false);
      } else {
        setModelShadowReceiver(&cube, false);
      }
    }
  }
  void draw() {
    stack->frame();
    stack->layer(8)->addModel(&ground);
    for (auto& cube : cubes) stack->layer(8)->addModel(&cube);
    g_pSceneManager->exec();
    g_pSceneManager->end();
    ov::_sScene::execute();
    ov::g_gl.glFinish();
  }

  vrbench::GameDirectory directory{"shadow_bench"};
  std::unique_ptr<vrtest::PresentationStack> stack;
  ov::_sSerial::_sSceneDatabase* database = nullptr;
  ov::_sStandardModel ground;
  ov::_sStandardModel cubes[100];
  _sMatrix34 worlds[100];
  _sMatrix34 groundWorld{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}};
};

// 0: the cubes receive only (no shadow-map pass); 1: they cast as well.
void BM_ShadowFrame(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  Scene scene;
  scene.cast(state.range(0) == 1);
  for (int i = 0; i < 8; ++i) scene.draw();
  for (auto _ : state) scene.draw();
  state.SetLabel(state.range(0) == 1 ? "100 casters" : "100 receivers, no casters");
}
BENCHMARK(BM_ShadowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shadow-map pass alone: layer 11 (its 1024 x 1024 depth clear, then
// the casters drawn depth-only through the fitted camera) and nothing else:
// 0 or the 100 cubes queued into it as casters.
void BM_ShadowMapPass(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  Scene scene;
  scene.cast(true);
  for (int i = 0; i < 8; ++i) scene.draw();
  const int casters = static_cast<int>(state.range(0));
  ov::_sSceneManager* layer = scene.stack->layer(VRBSceneManager::kLayerShadowMap);
  for (auto _ : state) {
    scene.stack->cameras().exec();
    layer->beginPacketList();
    for (int i = 0; i < casters; ++i) layer->addModel(&scene.cubes[i]);
    ov::_sScene::execute();
    ov::g_gl.glFinish();
  }
  state.SetLabel(casters != 0 ? "layer 11, 100 casters" : "layer 11, clear only");
}
BENCHMARK(BM_ShadowMapPass)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
