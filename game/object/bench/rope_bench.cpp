// Ropes and straps:
// - one settling second of a hanging rope (idleSec(1.0): 60 frames of five
//   sub-steps, 6 masses in collision mode 10 with the grid test, over the
//   fixture ground under water), as a rope's jump costs;
// - one frame of a gun strap whose gun turns a little every frame (the
//   set's step, the model placed and its bones turned toward the masses);
// beside the anchor: plain float loops doing the same 300 sub-steps of 6
// masses and 5 springs.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/object/tests/ObjectModels.h"
// (keep this order: the writer's headers first)
#include "game/object/ObjMsdRope.h"
#include "game/object/bench/BenchWorld.h"
#include "game/player/Player.h"

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// The collision world and a bank with the garlic string and the strap.
struct Stage {
  Stage() {
    objtest::ModelBank::SetUpTestSuite();
    std::vector<objtest::ModelNode> garlic{{"j_top"}, {"j_garlic5", "j_top", {0, -1, 0}}};
    std::vector<objtest::ModelNode> strap{{"j_base"}, {"j_strap5", "j_base", {0, 0, 3.6f}}};
    for (int i = 1; i <= 5; ++i) {
      garlic.push_back({"j_g" + std::to_string(i), i == 1 ? "j_garlic5" : "j_g" + std::to_string(i - 1), {0, -2, 0}});
    }
    for (int i = 1; i <= 4; ++i) {
      strap.push_back({"j_s" + std::to_string(i), i == 1 ? "j_strap5" : "j_s" + std::to_string(i - 1), {0, -1, -0.9f}});
    }
    bank.add("system/model/oso_ny_garlic.efo", objtest::skeletonModel("oso_ny_garlic", garlic));
    bank.add("system/model/ny_strap.efo", objtest::skeletonModel("ny_strap", strap));
    bank.open();
    one.gunPut = 1;
    g_pPlayer1 = &one;
  }
  ~Stage() {
    g_pPlayer1 = nullptr;
    objtest::ModelBank::TearDownTestSuite();
  }
  objbench::World world;
  objtest::ModelBank bank;
  acpPlayer one{0};
};

void BM_RopeSettleSecond(benchmark::State& state) {
  Stage stage;
  auto* rope = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  setHangingRopeSettings(rope);
  M held = M::unit;
  held.m[0][3] = -400.0f;
  held.m[1][3] = 30.0f;
  rope->m_msd.preTranslateAllMass(V{-400.0f, 20.0f, 0.0f});
  rope->m_msd.m_pMass[0]->setAttach(&held, -1);
  float side = 0.0f;
  for (auto _ : state) {
    side = side > 0.0f ? -20.0f : 20.0f;  // a jump to settle each time
    held.m[2][3] = side;
    rope->m_msd.idleSec(1.0f);
    benchmark::DoNotOptimize(rope->m_msd.m_pMass[5]->m_vPos);
  }
  state.counters["masses"] = rope->m_msd.m_iMassNum;
}
BENCHMARK(BM_RopeSettleSecond)->Unit(benchmark::kMicrosecond);

void BM_StrapFrame(benchmark::State& state) {
  Stage stage;
  M gun = M::unit;
  const int id = new_ObjRopePlayer_ArmsGunDecoration01(&gun);
  auto* strap = static_cast<TObjMsdRopePlayer*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    gun = getQuaternionMatrix({0, 1, 0}, 0.3f * std::sin(static_cast<float>(frame) * 0.1f));
    gun.m[0][3] = static_cast<float>(frame % 100);
    strap->calc();
    benchmark::DoNotOptimize(strap->m_tree.mtxBase);
  }
  state.counters["masses"] = strap->m_msd.m_iMassNum;
}
BENCHMARK(BM_StrapFrame)->Unit(benchmark::kMicrosecond);

// The anchor: 300 sub-steps of 6 masses (gravity, damping, a ground plane)
// and 5 springs on bare floats, the first mass held.
void BM_AnchorPlainSettleSecond(benchmark::State& state) {
  struct Mass {
    float p[3], v[3];
  };
  struct Spring {
    int a, b;
    float rest, gap[3];
  };
  std::vector<Mass> masses(6);
  std::vector<Spring> springs;
  for (int i = 0; i < 6; ++i) masses[static_cast<size_t>(i)] = {{-400.0f, 20.0f - 2.0f * static_cast<float>(i), 0}, {}};
  for (int i = 0; i < 5; ++i) springs.push_back({i, i + 1, 2.0f, {}});
  const float dt = 1.0f / 300.0f;
  float side = 0.0f;
  for (auto _ : state) {
    side = side > 0.0f ? -20.0f : 20.0f;
    for (int step = 0; step < 300; ++step) {
      masses[0].p[2] = side;
      for (size_t i = 1; i < masses.size(); ++i) {
        Mass& m = masses[i];
        m.v[1] -= 98.0f * dt;
        for (int k = 0; k < 3; ++k) m.p[k] += m.v[k] * dt * 2.0f;
        if (m.p[1] < 2.5f) {
          m.p[1] = 2.5f;
          m.v[1] = -m.v[1] * 0.8f;
        }
        for (float& v : m.v) v -= v * 0.2f * dt;
      }
      for (Spring& s : springs) {
        Mass& a = masses[static_cast<size_t>(s.a)];
        Mass& b = masses[static_cast<size_t>(s.b)];
        float d[3] = {a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-6f;
        for (int k = 0; k < 3; ++k) {
          const float gap = d[k] - d[k] / length * s.rest;
          const float f = gap * 8.0f - (s.gap[k] - gap) * 32.0f;
          a.v[k] -= f * 0.5f;
          b.v[k] += f * 0.5f;
          s.gap[k] = gap;
        }
      }
    }
    benchmark::DoNotOptimize(masses.data());
  }
}
BENCHMARK(BM_AnchorPlainSettleSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
