// Tension-mass decorations of 20 character models, each with all 23 listed
// bones (23 links): one frame of the links' steps, the bones written back
// and the skinning matrices rebuilt, beside a plain loop of the same number
// of damped springs on bare vectors with a matrix copy each. Figures in
// microseconds per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/object/tests/ObjectModels.h"
// (the writer's headers before the scene's)
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjTensionalMass.h"
#include "game/shell/TaskSystem.h"

namespace {

constexpr int kModels = 20;

struct Cast {
  Cast() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    objtest::ModelBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    std::vector<objtest::ModelNode> nodes = {{"j_root", "", {0, 10, 0}}};
    for (int i = 0; i < kObjParamTMRows; ++i) {
      nodes.push_back({sObjParamTMList[i].bone, "j_root", {static_cast<float>(i % 5) - 2.0f, -1.0f, 0.5f}});
    }
    bank = std::make_unique<objtest::ModelBank>();
    bank->add("system/model/si_cast.efo", objtest::skeletonModel("si_cast", nodes));
    bank->open();
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("si_cast.efo", 1);
    for (int m = 0; m < kModels; ++m) {
      trees.push_back(std::make_unique<ov::_sTree>());
      trees.back()->initialize(nullptr, db, db->getSkeleton(0));
      decorations.push_back(new_ObjTensionalMassSerch(trees.back().get(), -1));
    }
  }
  ~Cast() {
    delete tasks;
    trees.clear();
    bank.reset();
    objtest::ModelBank::TearDownTestSuite();
  }
  _acpTaskManager* tasks;
  std::unique_ptr<objtest::ModelBank> bank;
  std::vector<std::unique_ptr<ov::_sTree>> trees;
  std::vector<TObjTensionalMass*> decorations;
};

void BM_TensionMassModels(benchmark::State& state) {
  Cast cast;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t m = 0; m < cast.decorations.size(); ++m) {
      // The animation moves the root a little every frame.
      ov::_sTree& tree = *cast.trees[m];
      ov::_sSerial::_sMatrix34* root = tree.getNodeWorldMatrix(0);
      root->m[0][3] = static_cast<float>(frame % 30) * 0.1f;
      TObjTensionalMass* d = cast.decorations[m];
      d->m_tm.calc();
      d->m_tm.update();
      tree.updateVertexBlendMatrix();
    }
    benchmark::DoNotOptimize(cast.decorations.front()->m_tm.m_matWorld);
  }
  state.counters["links"] = static_cast<double>(kModels * kObjParamTMRows);
}
BENCHMARK(BM_TensionMassModels)->Unit(benchmark::kMicrosecond);

// The anchor: the same number of damped springs on bare vectors, each
// writing a 3 x 4 matrix.
void BM_PlainSprings(benchmark::State& state) {
  struct Spring {
    float p[3], v[3], gap[3];
    float m[3][4];
  };
  std::vector<Spring> springs(static_cast<size_t>(kModels * kObjParamTMRows), Spring{});
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    const float target = static_cast<float>(frame % 30) * 0.1f;
    for (Spring& s : springs) {
      for (int k = 0; k < 3; ++k) {
        s.p[k] += s.v[k] * (2.0f / 60.0f);
        const float d = target - s.p[k];
        s.v[k] += d * 1.0f + (d - s.gap[k]) * 2.0f;
        s.gap[k] = d;
        s.m[k][3] = s.p[k];
      }
    }
    benchmark::DoNotOptimize(springs.data());
  }
}
BENCHMARK(BM_PlainSprings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
