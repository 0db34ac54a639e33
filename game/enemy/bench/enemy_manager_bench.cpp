// The enemy manager's frame work beside a plain loop over the same enemies:
// the recount of all and alive enemies and a count by kind, alive and group,
// over 64, 256 and 1024 enemies; and 100 creations and terminations in a
// frame through the registry. Then an attack's question and the damage it
// deals (the shared-life game without players, no feedback devices) beside
// plain arithmetic of the same tests.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Player.h"
#include "game/enemy/tests/TestEnemy.h"

using enemytest::TTestEnemy;

namespace {

// A play with n enemies of kinds 0..30 in two groups, every third dead.
struct Play {
  explicit Play(int n) {
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
    for (int i = 0; i < n; ++i) {
      VRBEnemyBase::beginGroupID(i % 2);
      auto* e = new TTestEnemy(i % VRB_ENEMY_KIND_NUM, ov::_sSerial::_sMatrix34::unit);
      if (i % 3 == 0) e->setLife(0);
      enemies.push_back(e);
    }
    VRBEnemyBase::endGroupID();
  }
  ~Play() {
    delete_EnemyManager();
    delete tasks;
  }
  _acpTaskManager* tasks;
  std::vector<TTestEnemy*> enemies;
};

void perEnemy(benchmark::State& state) {
  state.counters["per_enemy"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_Recount(benchmark::State& state) {
  Play play(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    g_pEnemyManager->recount();
    benchmark::DoNotOptimize(g_pEnemyManager->m_iEnemyNumAlive);
  }
  perEnemy(state);
}
BENCHMARK(BM_Recount)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_EnemyNumByKindAliveGroup(benchmark::State& state) {
  Play play(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(gEnemyManager_getEnemyNumAlive(13, 1));
  perEnemy(state);
}
BENCHMARK(BM_EnemyNumByKindAliveGroup)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Anchor: the same alive count as a plain loop over a vector of lives.
void BM_AnchorPlainAliveCount(benchmark::State& state) {
  std::vector<float> lives(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < lives.size(); ++i) lives[i] = i % 3 == 0 ? 0.0f : 10.0f;
  for (auto _ : state) {
    int alive = 0;
    for (float life : lives) alive += life > 0.0f ? 1 : 0;
    benchmark::DoNotOptimize(alive);
  }
  perEnemy(state);
}
BENCHMARK(BM_AnchorPlainAliveCount)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// 100 enemies made and ended in one frame beside 400 standing ones; the
// registry's places stay within the 512 reserved, so it never grows.
void BM_CreateAndTerminate100(benchmark::State& state) {
  Play play(400);
  const size_t capacity = g_pEnemyManager->m_enemies.capacity();
  for (auto _ : state) {
    TTestEnemy* made[100];
    for (TTestEnemy*& e : made) e = new TTestEnemy(3, ov::_sSerial::_sMatrix34::unit);
    for (TTestEnemy* e : made) e->end();
  }
  state.counters["registry_growths"] = g_pEnemyManager->m_enemies.capacity() != capacity ? 1 : 0;
}
BENCHMARK(BM_CreateAndTerminate100)->Unit(benchmark::kMicrosecond);

// Anchor: 100 plain heap objects of the same size made and freed.
void BM_AnchorNewDelete100(benchmark::State& state) {
  for (auto _ : state) {
    char* made[100];
    for (char*& p : made) p = new char[sizeof(TTestEnemy)];
    benchmark::DoNotOptimize(made);
    for (char* p : made) delete[] p;
  }
}
BENCHMARK(BM_AnchorNewDelete100)->Unit(benchmark::kMicrosecond);

// canInAttack, then a hit past the immunity (the window is set open again
// each time, so every hit is dealt in full).
void BM_CanInAttackAndRequestDamage(benchmark::State& state) {
  Play play(1);
  acpPlayer::s_bNoPlayer = true;
  TEnemyManager& manager = *g_pEnemyManager;
  const ov::_sSerial::_sVector3d at{-50, 0, 0};
  for (auto _ : state) {
    manager.m_iDamageWindow = TEnemyManager::kImmunityFrames;
    acpPlayer::s_fLife = 1e6f;
    const bool can = manager.canInAttack(play.enemies[0]);
    benchmark::DoNotOptimize(can);
    benchmark::DoNotOptimize(
        manager.requestDamage(1.0f, static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(1), play.enemies[0], at, 0));
  }
  acpPlayer::s_bNoPlayer = false;
}
BENCHMARK(BM_CanInAttackAndRequestDamage)->Unit(benchmark::kNanosecond);

// Anchor: the same comparisons and the pacing and life arithmetic on plain
// variables.
void BM_AnchorPlainDamageArithmetic(benchmark::State& state) {
  int count = 1, limit = 2, after = 50, interval = 40, window = 0, since = 0;
  float sum = 0, life = 1e6f, damage = 1.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(count);
    window = 120;
    life = 1e6f;
    const bool can = count < limit && after > interval;
    benchmark::DoNotOptimize(can);
    if (window >= 120) {
      sum = since < 60 ? sum + damage : damage;
      since = 0;
      if (sum > 25.0f) {
        sum = 0;
        window = 0;
      }
      life = life - damage > 0 ? life - damage : 0;
    }
    benchmark::DoNotOptimize(life);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_AnchorPlainDamageArithmetic)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
