// Mass-spring sets and bone chains per frame, with heap allocations per
// frame in steady state (which must be 0):
// - one set of 6 masses and 5 springs hanging from a held first mass, in
//   collision modes 1, 3, 4 and 10, over the fixture grounds (under water);
// - a busy frame: 20 such sets in mode 10 with the grid test on, plus 2 in
//   mode 1;
// - a 6- and a 12-link chain in link modes 1 and 2: one front and rear pass
//   with the tree update between, and one settling second (idleSec(1.0));
// - the worst story-scene frame: eight 12-link chains settling twice;
// beside plain float loops doing the same sub-steps of springs and masses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/tests/AllocationCounter.h"
#include "game/object/ObjModuleChain.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/bench/BenchWorld.h"

namespace {

using objbench::World;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// 6 masses 2 apart along x from a held first mass; 5 springs.
struct Rope {
  Rope(const V& top, int mode, bool grid) {
    held.m[0][3] = top.x;
    held.m[1][3] = top.y;
    held.m[2][3] = top.z;
    VrbObjModuleMass* previous = nullptr;
    for (int i = 0; i < 6; ++i) {
      VrbObjModuleMass* m = set.addMass(top + V{2.0f * static_cast<float>(i), 0, 0}, 1, 0.5f, 0.5f, 0.1f, 0.1f, 1);
      if (previous != nullptr) set.addSpring(previous, m, 0.5f, 0.1f);
      previous = m;
    }
    set.setPramCollisionMode(mode);
    set.setPramSerchGrid(grid);
    set.m_pMass[0]->setAttach(&held, -1);
  }
  M held = M::unit;
  VrbObjModuleMSD set;
};

void allocationsPerFrame(benchmark::State& state, std::uint64_t before) {
  state.counters["allocations_per_frame"] =
      static_cast<double>(vrtest::allocationCount() - before) / static_cast<double>(state.iterations());
}

// Argument: collision mode.
void BM_MassSetFrame(benchmark::State& state) {
  World world;
  Rope rope({-400, 12, 0}, static_cast<int>(state.range(0)), false);
  rope.set.idleSec(0.5f);
  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    rope.set.calc();
    benchmark::ClobberMemory();
  }
  allocationsPerFrame(state, before);
}
BENCHMARK(BM_MassSetFrame)->Arg(1)->Arg(3)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_MassBusyFrame(benchmark::State& state) {
  World world;
  std::vector<std::unique_ptr<Rope>> ropes;
  for (int i = 0; i < 22; ++i) {
    const bool busy = i < 20;
    ropes.push_back(std::make_unique<Rope>(V{-800.0f + 30.0f * static_cast<float>(i), 12, 0}, busy ? 10 : 1, busy));
    ropes.back()->set.idleSec(0.5f);
  }
  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    for (auto& r : ropes) r->set.calc();
    benchmark::ClobberMemory();
  }
  allocationsPerFrame(state, before);
}
BENCHMARK(BM_MassBusyFrame)->Unit(benchmark::kMillisecond);

// Anchor: the same 6 masses and 5 springs, five sub-steps of plain floats
// (gravity, move, the plane y = 0, springs), no collision queries.
void BM_AnchorPlainSprings(benchmark::State& state) {
  struct P {
    float p[3], v[3];
  };
  std::vector<P> m(6);
  for (int i = 0; i < 6; ++i) m[static_cast<size_t>(i)] = P{{2.0f * static_cast<float>(i), 12, 0}, {0, 0, 0}};
  const float dt = 1.0f / 300.0f;
  for (auto _ : state) {
    for (int s = 0; s < 5; ++s) {
      for (size_t i = 1; i < m.size(); ++i) {
        m[i].v[1] -= 98.0f * dt;
        for (int k = 0; k < 3; ++k) m[i].p[k] += 2.0f * m[i].v[k] * dt;
        if (m[i].p[1] < 0) m[i].p[1] = 0;
      }
      for (size_t i = 1; i < m.size(); ++i) {
        float d[3], len = 0;
        for (int k = 0; k < 3; ++k) {
          d[k] = m[i - 1].p[k] - m[i].p[k];
          len += d[k] * d[k];
        }
        len = std::sqrt(len);
        const float stretch = len > 0 ? (len - 2.0f) / len : 0.0f;
        for (int k = 0; k < 3; ++k) {
          m[i - 1].v[k] -= 0.25f * stretch * d[k];
          m[i].v[k] += 0.25f * stretch * d[k];
        }
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorPlainSprings)->Unit(benchmark::kMicrosecond);

// A strip skeleton of `links` bones along -y (scene nodes only), kept for
// the process (never freed: the library outlives no static destructor).
ov::_sSerial::_sSceneDatabase* strip(int links) {
  static std::map<int, ov::sdb::SceneBuilder*> builders;
  ov::sdb::SceneBuilder*& builder = builders[links];
  if (builder != nullptr) return builder->database();
  builder = new ov::sdb::SceneBuilder("bench_strip_" + std::to_string(links));
  auto* skeleton = builder->addSkeleton("strip");
  std::string parent;
  for (int i = 0; i < links; ++i) {
    const std::string name = "j_" + std::to_string(i);
    builder->addBone(skeleton, name, {.parent = parent, .translation = parent.empty() ? V{0, 0, 0} : V{0, -2, 0}});
    parent = name;
  }
  return builder->database();
}

struct ChainRig {
  ChainRig(int links, int mode) {
    tree.initialize(nullptr, strip(links));
    chain.initRoot(&tree, "j_0", &root, true);
    chain.setCollisionMode(mode);
    chain.setCollisionRAll(0.3f);
    chain.setPramAllChain(0.1f, 0.1f, 0.1f, 0.4f, 10, 4, 12, 0.5f);
  }
  // The root sways so that every pass has work to do.
  void sway(int frame) {
    root.m[0][3] = -400.0f + 3.0f * std::sin(static_cast<float>(frame) * 0.1f);
    root.m[1][3] = 40.0f;
  }
  void frame() {
    chain.calcFrontUpdate();
    tree.mtxBase = root;
    tree.update();
    chain.calcLearUpdate();
  }
  ov::_sTree tree;
  M root = M::unit;
  VrbObjModuleChain chain;
};

// Arguments: links, link collision mode.
void BM_ChainPass(benchmark::State& state) {
  World world;
  ChainRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int frame = 0;
  for (; frame < 60; ++frame) {
    rig.sway(frame);
    rig.frame();
  }
  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    rig.sway(frame++);
    rig.frame();
    benchmark::ClobberMemory();
  }
  allocationsPerFrame(state, before);
}
BENCHMARK(BM_ChainPass)->ArgsProduct({{6, 12}, {1, 2}})->Unit(benchmark::kMicrosecond);

void BM_ChainSettle(benchmark::State& state) {
  World world;
  ChainRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int frame = 0;
  for (auto _ : state) {
    rig.sway(frame += 10);
    rig.chain.idleSec(1.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChainSettle)->ArgsProduct({{6, 12}, {1, 2}})->Unit(benchmark::kMicrosecond);

// The worst story-scene frame: eight 12-link chains whose roots jumped and
// turned, each settling twice between its passes.
void BM_ChainSceneFrameSettlingTwice(benchmark::State& state) {
  World world;
  std::vector<std::unique_ptr<ChainRig>> rigs;
  for (int i = 0; i < 8; ++i) rigs.push_back(std::make_unique<ChainRig>(12, 2));
  int frame = 0;
  for (auto _ : state) {
    frame += 10;
    for (auto& rig : rigs) {
      rig->sway(frame);
      rig->chain.calcFrontUpdate();
      rig->tree.mtxBase = rig->root;
      rig->tree.update();
      rig->chain.idleSec(1.0f);
      rig->chain.idleSec(1.0f);
      rig->chain.calcLearUpdate();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChainSceneFrameSettlingTwice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
