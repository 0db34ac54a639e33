// The blur belt (120) with a history of 32 slots and 32 vertex pairs behind
// a swinging blade: one frame of the trunk (the node lookups, the shift of
// the full history, the two splines fitted and sampled at 32 points, the
// strip uploaded), in microseconds per frame; beside a plain loop that
// blends 32 pairs linearly between neighbouring slots and copies the 64
// vertices, the least a rebuilt strip costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anim/SceneObject.h"
#include "base/reflection/System.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvPrimLow.h"
#include "layout/render/QvResource.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

using layoutbench::world;

struct Blade {
  Blade() {
    auto* header = builder.addShapeHeader("quad", {{builder.addQuad("q"), builder.addMaterial("m")}});
    auto* skeleton = builder.addSkeleton("blade");
    builder.addBone(skeleton, "hilt", {.shapeHeader = header});
    builder.addBone(skeleton, "tip", {.parent = "hilt", .translation = {0, 10, 0}});
    model = std::make_unique<QvModel>(builder.database(), false);
    object = std::make_unique<QvObject3D>(model.get(), nullptr);
  }
  // The blade turned by angle a about z, as a swing.
  void swing(float a) {
    auto* n = static_cast<ov::_sSceneNode*>(object->_pSceneObject->_pTreeArray[0]->getNode(0));
    ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
    m.m[0][0] = std::cos(a), m.m[0][1] = -std::sin(a);
    m.m[1][0] = std::sin(a), m.m[1][1] = std::cos(a);
    m.m[2][3] = -40.0f;
    n->setLocalMatrix(&m);
  }
  ov::sdb::SceneBuilder builder{"blade"};
  std::unique_ptr<QvModel> model;
  std::unique_ptr<QvObject3D> object;
};

struct Belt {
  Belt() {
    const std::string edge = "0.0,1.0,1.0,1.0,0.8,1.0,2,1.0,0.0,";
    const std::string text =
        "trunk\n  branch coordinateMode=1 node=-1\n    leaf kind=7 probability=100\n      momentumList\n"
        "        momentum moduleId=120 param=0,0.0,-1.0,4.0,32,31,0.02,0,3,0,0.0," +
        edge + "1,0.0," + edge + "0.0,0.0,1280.0,0.0,720.0\n";
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    fnkwriter::parseDescription(text, &fnd, &fnr, &error);
    const std::vector<u8> bytes = fnkwriter::writeFnd(fnd, &error);
    image.assign(bytes.size() / 4 + 1, 0);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    instance =
        std::make_unique<FnkDataInst>(reinterpret_cast<ZvChunk*>(image.data()), static_cast<u32>(bytes.size()), false);
    trunk = std::make_unique<FnkTrunk>(1.0f);
    trunk->Start(instance.get(), 0, nullptr, &world().server);
    trunk->SetCoordinateObject(blade.object.get());
  }
  void frame() {
    world().begin();
    blade.swing(angle);
    angle += 0.1f;
    trunk->ServerExec(1.0f);
    trunk->ServerDraw();
    trunk->ServerPostExec();
  }

  Blade blade;
  float angle = 0.0f;
  std::vector<u32> image;
  std::unique_ptr<FnkDataInst> instance;
  std::unique_ptr<FnkTrunk> trunk;
};

void BM_BlurBeltFrame(benchmark::State& state) {
  static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);  // the record classes
  (void)started;
  world();
  Belt belt;
  for (int f = 0; f < 40; ++f) belt.frame();  // past the filling: the history is full
  QvPrimitiveTakeCounts();
  for (auto _ : state) belt.frame();
  // 62 a frame: the strip of 32 pairs is drawn.
  state.counters["triangles_per_frame"] =
      static_cast<double>(QvPrimitiveTakeCounts().polygons) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BlurBeltFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainStripOf32Pairs(benchmark::State& state) {
  std::vector<KfVector> slots(33);
  for (size_t i = 0; i < slots.size(); ++i) slots[i] = {static_cast<float>(i), 1, 2, 0};
  std::vector<QvTextureVertex> built(64), uploaded(64);
  float shift = 0.0f;
  for (auto _ : state) {
    for (int k = 0; k < 32; ++k) {
      const float f = 32.0f - static_cast<float>(k) + shift;
      const int i = static_cast<int>(f) % 32;
      const float r = f - std::floor(f);
      const KfVector& a = slots[i];
      const KfVector& b = slots[i + 1];
      for (int e = 0; e < 2; ++e) {
        QvTextureVertex& v = built[2 * k + e];
        v.x = a.x + (b.x - a.x) * r;
        v.y = a.y + (b.y - a.y) * r + static_cast<float>(e) * 10.0f;
        v.z = a.z + (b.z - a.z) * r;
      }
    }
    std::memcpy(uploaded.data(), built.data(), built.size() * sizeof(QvTextureVertex));
    benchmark::DoNotOptimize(uploaded.data());
    shift = shift < 0.5f ? shift + 0.01f : 0.0f;
  }
}
BENCHMARK(BM_PlainStripOf32Pairs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
