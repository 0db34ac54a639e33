// One arranged plant's frame (five animators, ten blend matrices): the pose
// and the frame advance, without and with a blend running, in nanoseconds
// per plant per frame; and 64 plants in one frame. Beside them, the anchor:
// the same chain of five local matrices from quaternions and ten matrix
// products on plain floats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/Animator.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/object/arrange/ArrangePlant.h"

namespace {

using M = ov::_sSerial::_sMatrix34;

// Ten chained blend bones and a 60-frame loop turning the first five.
struct PlantData {
  PlantData() {
    skeleton = builder.addSkeleton("si_plant_a");
    std::string parent;
    ixo::writer::Animation loop("loop", 60);
    for (int i = 0; i < VRBArrangeObjectPlant::kBlendMax; ++i) {
      const std::string name = "j_" + std::to_string(i);
      builder.addBone(skeleton, name, {.parent = parent, .blendIndex = i, .translation = {0, 2, 0}});
      parent = name;
      if (i >= VRBArrangeObjectPlant::kAnimatorMax) continue;
      ixo::writer::NodeTrack& t = loop.nodes.emplace_back();
      t.name = name;
      t.translation = {0, 2, 0};
      for (int f = 0; f < 60; ++f) {
        const float a = 0.1f * std::sin(0.1f * static_cast<float>(f + i));
        t.rotationKeys[2].samples.push_back(std::sin(a / 2));
        t.rotationKeys[3].samples.push_back(std::cos(a / 2));
      }
    }
    anim = ixo::writer::build(loop);
    for (ixo::AnimDatabase*& a : anims) a = anim;
  }
  ~PlantData() { anim->unlink(); }
  std::unique_ptr<VRBArrangeObjectPlant> plant() const {
    auto p = std::make_unique<VRBArrangeObjectPlant>(1, g_ElemDummy, SI_ROPE, M::unit);
    p->setUp(SI_ROPE, builder.database(), skeleton, anims);
    return p;
  }

  // The object system starts before the builder.
  struct Started {
    Started() {
      static const bool once = [] {
        palvoren::System::initializeSystem(0, nullptr);
        ov::_sDebug::setConsoleSink(nullptr);  // the shapeless model says so once a plant
        return true;
      }();
      (void)once;
    }
  } started;
  ov::sdb::SceneBuilder builder{"bench"};
  ov::_sSerial::_sSkeleton* skeleton = nullptr;
  ixo::AnimDatabase* anim = nullptr;
  ixo::AnimDatabase* anims[kPlantAnimNum] = {};
};

void BM_PlantFrame(benchmark::State& state) {
  PlantData data;
  auto p = data.plant();
  const bool blending = state.range(0) != 0;
  for (auto _ : state) {
    if (blending && p->m_bBlend == 0) p->setAnimID(PLANT_ANIM_SHOT, true);
    p->update();
    benchmark::DoNotOptimize(p->m_matBlend[9]);
  }
  state.SetLabel(blending ? "blending" : "playing");
}
BENCHMARK(BM_PlantFrame)->Arg(0)->Arg(1);

void BM_SixtyFourPlants(benchmark::State& state) {
  PlantData data;
  std::vector<std::unique_ptr<VRBArrangeObjectPlant>> plants;
  for (int i = 0; i < 64; ++i) plants.push_back(data.plant());
  for (auto _ : state) {
    for (auto& p : plants) p->update();
    benchmark::DoNotOptimize(plants.back()->m_matBlend[9]);
  }
  VRBArrangeObjectBase::s_iTotalNum = 0;
}
BENCHMARK(BM_SixtyFourPlants)->Unit(benchmark::kMicrosecond);

// The anchor: five local matrices from quaternions, five chained products
// and five more with fixed matrices.
void BM_PlainChain(benchmark::State& state) {
  M bind = M::unit;
  float angle = 0;
  for (auto _ : state) {
    M acc = M::unit;
    M out[10];
    angle += 0.01f;
    for (int i = 0; i < 5; ++i) {
      const float a = 0.1f * angle + static_cast<float>(i);
      acc = acc * ixo::localMatrix({0, 2, 0}, {0, 0, std::sin(a / 2), std::cos(a / 2)}, {1, 1, 1});
      out[i] = acc * bind;
    }
    for (int i = 5; i < 10; ++i) out[i] = acc * bind;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PlainChain);

}  // namespace

BENCHMARK_MAIN();
