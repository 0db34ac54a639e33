#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"

namespace {

using ov::_sNode;
using ov::_sSceneNode;
using ov::_sVBModelNode;
using ov::_sVertexBlendModel;
using ov::_sSerial::_sMatrix34;

// The blend matrices of one skinned tree per frame: a 100-bone hierarchy
// (spine chains of five bones hanging from the root) of which 64 bones carry
// blend matrices. Reported per call.
void BM_SetVertexBlendMatrix(benchmark::State& state) {
  constexpr u32 kBones = 100;
  constexpr u32 kBlend = 64;
  std::vector<_sMatrix34> list(kBlend);
  _sVBModelNode root(0, nullptr, 9);
  auto* model = new _sVertexBlendModel();
  model->setVertexBlendMtx(list.data(), kBlend);
  root.setModel(model);
  root.mtxW = {{{0.8f, -0.6f, 0, 1}, {0.6f, 0.8f, 0, 2}, {0, 0, 1, 3}}};
  std::vector<std::unique_ptr<_sSceneNode>> nodes;
  _sNode* parent = &root;
  for (u32 i = 1; i < kBones; ++i) {
    auto node = std::make_unique<_sSceneNode>(i, nullptr, 9);
    const f32 a = 0.01f * static_cast<f32>(i);
    node->mtxW = {{{std::cos(a), -std::sin(a), 0, a}, {std::sin(a), std::cos(a), 0, -a}, {0, 0, 1, 2 * a}}};
    node->mtxDefault = {{{1, 0, 0, -a}, {0, 1, 0, a}, {0, 0, 1, 0}}};
    node->slBlendIndex = i <= kBlend ? static_cast<s32>(i - 1) : -1;
    (i % 5 == 1 ? static_cast<_sNode*>(&root) : parent)->addChild(node.get());
    parent = node.get();
    nodes.push_back(std::move(node));
  }
  for (auto _ : state) {
    root.setVertexBlendMatrix(&root);
    benchmark::DoNotOptimize(list.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetVertexBlendMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
