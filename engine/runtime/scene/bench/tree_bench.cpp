// Model instance trees per frame and their copies: a 100-bone skinned tree
// updated (world and blend matrices, spheres, the frustum) and queued with
// culling into a begun manager, alone and as 200 trees a frame; and clone of
// that tree. No GL: queuing touches none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/Skeleton.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"

namespace {

using ov::_sScene;
using ov::_sSceneManager;
using ov::_sTree;
using ov::scenePacket;
using ov::_sSerial::_sMatrix34;

constexpr int kBones = 100;
constexpr int kBlendBones = 64;

std::string boneName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "b%d", i);
  return text;
}

// The object system, a figure of 100 bones and a begun manager with a
// camera at z 30. The figure: the root carries the skinned body, the other
// bones hang from it in chains of five, the first 64 carry blend matrices
// and every tenth after the root an attached plain model: 10 models in
// all.
class Figure {
 public:
  Figure() {
    palvoren::System::initializeSystem(0, nullptr);
    builder = std::make_unique<ov::sdb::SceneBuilder>("figure");
    auto* m = builder->addMaterial("m");
    auto* skin = builder->addShapeHeader("skin", {{builder->addBox("body", {.format = "PNW4"}), m}});
    auto* prop = builder->addShapeHeader("prop", {{builder->addBox("prop"), m}});
    skeleton = builder->addSkeleton("figure");
    for (int i = 0; i < kBones; ++i) {
      ov::sdb::BoneOptions o;
      o.parent = i == 0 ? "" : boneName(i % 5 == 1 ? 0 : i - 1);
      o.shapeHeader = i == 0 ? skin : i % 10 == 0 ? prop : nullptr;
      o.blendIndex = i < kBlendBones ? i : -1;
      o.translation = {0, 0.2f, 0};
      builder->addBone(skeleton, boneName(i), o);
    }
    camera.vPosition = {0, 0, 30};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    manager.initialize(1);
    manager.createPacketList(scenePacket::kPoolSize);
    manager.attachCamera(&camera);
    manager.beginPacketList();
    _sScene::initializePacket();  // the pool is shared by every run
  }
  ~Figure() {
    manager.terminate();
    builder.reset();
    palvoren::System::terminateSystem();
  }
  // A tree of the figure with culling on, placed at x.
  void build(_sTree& tree, f32 x) {
    tree.initialize(&manager, builder->database(), skeleton);
    tree.setEnableCulling(true);
    tree.mtxBase.m[0][3] = x;
  }
  // What an animation does each frame: every local matrix turned a little.
  static void animate(_sTree& tree, f32 t) {
    for (u32 i = 0; i < kBones; ++i) {
      _sMatrix34* local = tree.getNodeLocalMatrix(i);
      const f32 a = 0.01f * t + 0.001f * static_cast<f32>(i);
      local->m[0][0] = std::cos(a), local->m[0][1] = -std::sin(a);
      local->m[1][0] = std::sin(a), local->m[1][1] = std::cos(a);
    }
  }
  void nextFrame() {
    manager.initializePacketList();
    manager.beginPacketList();
    _sScene::initializePacket();
  }

  std::unique_ptr<ov::sdb::SceneBuilder> builder;
  ov::sdb::_sSkeleton* skeleton = nullptr;
  ov::_sCamera camera;
  _sSceneManager manager;
};

// update() and addScene() of one tree; its 10 models are in view.
void BM_UpdateAndAddScene(benchmark::State& state) {
  Figure figure;
  _sTree tree;
  figure.build(tree, 0);
  Figure::animate(tree, 1);
  tree.update();
  tree.addScene();
  state.counters["packets"] = static_cast<double>(figure.manager.getPacketNumber());
  // The manager's list is emptied only when it fills: emptying it costs
  // more than one tree.
  _sScene::bPacketOverflow = false;
  for (auto _ : state) {
    if (scenePacket::getUsedNumber() + 64 > scenePacket::kPoolSize) figure.nextFrame();
    tree.update();
    tree.addScene();
  }
  state.counters["overflow"] = _sScene::bPacketOverflow ? 1 : 0;
}
BENCHMARK(BM_UpdateAndAddScene)->Unit(benchmark::kMicrosecond);

// A frame of 200 such trees, spread along x (some outside the view).
void BM_UpdateAndAddScene200Trees(benchmark::State& state) {
  Figure figure;
  std::vector<_sTree> trees(200);
  for (size_t i = 0; i < trees.size(); ++i) {
    figure.build(trees[i], static_cast<f32>(i) * 0.2f - 20.0f);
    Figure::animate(trees[i], static_cast<f32>(i));
  }
  for (auto _ : state) {
    figure.nextFrame();
    for (_sTree& tree : trees) {
      tree.update();
      tree.addScene();
    }
  }
  state.counters["packets"] = static_cast<double>(figure.manager.getPacketNumber());
}
BENCHMARK(BM_UpdateAndAddScene200Trees)->Unit(benchmark::kMicrosecond);

// clone() of the tree into an empty destination (the copy's release is not
// timed).
void BM_Clone(benchmark::State& state) {
  Figure figure;
  _sTree tree;
  figure.build(tree, 0);
  tree.update();
  _sTree copy;
  for (auto _ : state) {
    tree.clone(&copy);
    benchmark::DoNotOptimize(copy.pRoot);
    state.PauseTiming();
    copy.destroy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Clone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
