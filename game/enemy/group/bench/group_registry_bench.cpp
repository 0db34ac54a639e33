// The enemy group registry's frame: 4, 16 and 64 water striders in 15
// groups with the manager group on a row that lets them offer themselves,
// each asking what an idle strider asks every frame (its centre offer, the
// published centre, the manager's attack check and readiness), then the
// registry's update (publications and the manager's step), in time per
// member; beside a plain loop doing the same key searches over 16 plain
// records and keeping the nearest offer.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/enemy/group/EnemyGroup.h"

using ov::_sSerial::_sVector3d;

namespace {

using enemybench::perEnemy;

constexpr int kGerris = 7;
constexpr int kGroups = 15;  // the 16th slot holds the manager group
constexpr int kType = 2;     // the attack type of the manager's first row

struct Member {
  int group, no;
  _sVector3d pos;
};

std::vector<Member> spread(int n) {
  std::vector<Member> members;
  for (int i = 0; i < n; ++i) {
    const int group = 1 + i % kGroups;
    members.push_back({group, 0, {static_cast<float>(i % 8) * 20.0f - 70.0f, 0, -20.0f - static_cast<float>(i / 8) * 20.0f}});
  }
  return members;
}

void BM_RegistryFrame(benchmark::State& state) {
  EnemyBenchWorld world(10);
  auto* root = new TEnemyGroupRoot;
  group_root = root;
  // Mode 1 with no manager yet creates it on its first row (attack type 2).
  root->manager_create_group(TEnemyGroupRoot::kManagerGroup, kGerris, 1, 0);
  std::vector<Member> members = spread(static_cast<int>(state.range(0)));
  for (Member& m : members) m.no = root->add_member(m.group, kGerris);
  int may = 0;
  for (auto _ : state) {
    for (const Member& m : members) {
      root->entry_center(m.group, kGerris, m.no, m.pos, kType);
      may += root->get_center(m.group, kGerris, m.no) == m.no &&
             root->manager_attack_check(TEnemyGroupRoot::kManagerGroup, kGerris) &&
             root->manager_check_enemy_count(TEnemyGroupRoot::kManagerGroup, kGerris);
    }
    root->calc();
  }
  benchmark::DoNotOptimize(may);
  root->terminate();
  group_root = nullptr;
  perEnemy(state);
}
BENCHMARK(BM_RegistryFrame)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The anchor: the same questions over 16 plain records searched by key in
// order, the nearest offer to the centre line kept and published.
void BM_PlainRecordSearch(benchmark::State& state) {
  struct Record {
    int group = -1, kind = -1, center = -1, entry = -1;
    float dist = 1e9f;
    int timer = 0;
  };
  std::array<Record, 16> records{};
  for (int g = 0; g < kGroups; ++g) records[static_cast<size_t>(g)].group = g + 1, records[static_cast<size_t>(g)].kind = kGerris;
  records[kGroups].group = TEnemyGroupRoot::kManagerGroup, records[kGroups].kind = kGerris;
  auto find = [&records](int group, int kind) -> Record* {
    for (Record& r : records) {
      if (r.group == group && r.kind == kind) return &r;
    }
    return nullptr;
  };
  std::vector<Member> members = spread(static_cast<int>(state.range(0)));
  for (size_t i = 0; i < members.size(); ++i) members[i].no = static_cast<int>(i / kGroups) + 1;
  int may = 0;
  for (auto _ : state) {
    for (const Member& m : members) {
      Record* r = find(m.group, kGerris);
      const float d = std::fabs(m.pos.x);
      if (r != nullptr && r->dist > d) r->dist = d, r->entry = m.no;
      may += r != nullptr && r->center == m.no && find(TEnemyGroupRoot::kManagerGroup, kGerris)->timer == 0;
    }
    for (Record& r : records) {
      if (r.group != TEnemyGroupRoot::kManagerGroup) r.center = r.entry, r.entry = -1, r.dist = 1e9f;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(may);
  perEnemy(state);
}
BENCHMARK(BM_PlainRecordSearch)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
