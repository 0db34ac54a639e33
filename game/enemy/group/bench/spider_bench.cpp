// A mixed crowd of 16, 64 and 256 spiders on a fixture world of level land
// and a pond: half of them ground spiders on the land, a quarter each water
// spiders A and B on the pond, on their own tables
// with a motion for every file (the walks moving the body), walking to the
// attack positions ahead of a still ride camera, approaching and jumping
// at it. One whole enemy frame (the task walk: the manager and every
// spider's modules, model, ground rays and option commands), in
// microseconds per spider-frame; every 200 frames the spiders go back to
// their start, off the clock, before they crowd at the attack positions.
// Then 32 360-degree spiders crawling on a wall near and beyond the eye
// distance (BM_Spider360Crawl). Beside them a plain loop steering as many points toward their targets with
// a limited turn.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/bench/ModelPlay.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/player/Player.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kResetEvery = 200;
constexpr float kHalf = 800.0f;  // the world runs from -800 to 800 each way

struct Crowd : enemybench::ModelPlay {
  explicit Crowd(int n) {
    rig = std::make_unique<enemytest::GameCameraRig>();
    rig->main().m_iFrameCount = 1000;
    rig->pose({-20, 20, 150}, {-20, 0, 0});
    acpPlayer::s_bNoPlayer = true;  // someone is in play: the spiders may attack
    TEnemyManager::s_bNoDamage = true;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    // Land over x < 0, a pond over x > 0 with its floor 5 below; the ride
    // and whatever the spiders carry to it stand over the land.
    // A plane a cell (two cells of kHalf each way).
    vrbColliTools::DivisionBuilder cells(-kHalf, -kHalf, kHalf, kHalf, 2, 2);
    for (float z : {-kHalf, 0.0f}) {
      cells.plane(vrbColliTools::kColourGround, 0, -kHalf, z, 0, z + kHalf)
          .plane(vrbColliTools::kColourWater, 0, 0, z, kHalf, z + kHalf)
          .plane(vrbColliTools::kColourGround, -5, 0, z, kHalf, z + kHalf);
    }
    world = std::make_unique<enemytest::FixtureGround>(cells, "spider_bench");
    // No vehicle: the attack positions stay where they are put, two rows of
    // ten between the ride and the crowd.
    CAttackPointModule& points = g_pEnemyManager->m_AttackPoint;
    points.m_vBaseDirection = {0, 0, -1};
    for (int i = 0; i < CAttackPointModule::kNum; ++i) {
      points.m_pos[i].vPos = points.m_pos[i].vPrev = {-110.0f + static_cast<float>(i % 10) * 20.0f, 0,
                                                      50.0f - static_cast<float>(i / 10) * 30.0f};
    }
    enemytest::spiderfixture::addSpiderSetFiles(spiderBank, dir);
    spiderBank.open();
    TEnemySpiderBase::s_bInitAtOnce = true;
    for (int i = 0; i < n; ++i) {
      // Rows of eight 25 apart going away from the ride, as many spiders to
      // a row whatever N: the ground spiders on the land, the water spiders
      // on the pond.
      const bool ground = i % 4 < 2;
      const int k = ground ? i / 4 * 2 + i % 4 : i / 4 * 2 + i % 4 - 2;  // the index among its kind
      const float side = ground ? -1.0f : 1.0f;
      const _sVector3d at{side * (30.0f + static_cast<float>(k % 8) * 25.0f), 0,
                          -static_cast<float>(k / 8) * 25.0f};
      VRBEnemyBase* e = ground ? new_Spider(enemytest::at(at.x, 0, at.z), nullptr)
                        : i % 4 == 2 ? new_SpiderWaterA(enemytest::at(at.x, 0, at.z), nullptr)
                                     : new_SpiderWaterB(enemytest::at(at.x, 0, at.z), nullptr);
      auto* s = static_cast<TEnemySpiderBase*>(e);
      // Living on past the lifetime: the crowd stays the same size.
      s->m_Modules.m_LifeModule.m_bLifetime = false;
      spiders.push_back(s);
      starts.push_back(at);
    }
    TEnemySpiderBase::s_bInitAtOnce = false;
    for (int f = 0; f < 3; ++f) tasks->execute();
  }
  ~Crowd() override {
    // The spiders go before the collision world they are linked into.
    delete_EnemyManager();
    tasks->execute();
    world.reset();
    delete_CollisionManager();
    TEnemyManager::s_bNoDamage = false;
    acpPlayer::s_bNoPlayer = false;
  }
  // Every spider back at its start, standing.
  void reset() {
    for (size_t i = 0; i < spiders.size(); ++i) {
      spiders[i]->m_Modules.m_MoveModule.m_vPos = starts[i];
    }
  }
  int attacking() const {
    int n = 0;
    for (const TEnemySpiderBase* s : spiders) n += s->m_eAIMode == TEnemySpiderBase::ATTACK ? 1 : 0;
    return n;
  }
  std::unique_ptr<enemytest::GameCameraRig> rig;
  std::unique_ptr<enemytest::FixtureGround> world;
  vrtest::TempDir dir{"spider_bench"};
  banktest::MountedBank spiderBank{"spider_bench"};
  std::vector<TEnemySpiderBase*> spiders;
  std::vector<_sVector3d> starts;
};

void BM_SpiderCrowdFrame(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  int frame = 0, attacks = 0, resets = 0;
  for (auto _ : state) {
    if (++frame % kResetEvery == 0) {
      state.PauseTiming();
      attacks += crowd.attacking();
      ++resets;
      crowd.reset();
      state.ResumeTiming();
    }
    crowd.tasks->execute();
    ++crowd.rig->main().m_iFrameCount;
  }
  state.counters["alive"] = static_cast<double>(gEnemyManager_getEnemyNumAll());
  state.counters["attacking"] = resets > 0 ? static_cast<double>(attacks) / resets : 0.0;
  state.counters["per_spider"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpiderCrowdFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// 32 spiders of kind 14 crawling in the all-direction transform over the
// land ahead of the ride camera (its ground probe finds land; the arena's
// pass-through enemy wall it does not), four rows of eight, each walking
// to the far end of its row from the script's queue: near (the first row
// 150 from the camera, the whole model) or far (300: only the eyes drawn).
// Every 200 frames they go back, off the clock.
struct Crawl : enemybench::ModelPlay {
  explicit Crawl(float distance) {
    rig = std::make_unique<enemytest::GameCameraRig>();
    rig->main().m_iFrameCount = 1000;
    rig->pose({0, 40, 0}, {0, 40, -100});
    acpPlayer::s_bNoPlayer = true;
    TEnemyManager::s_bNoDamage = true;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    vrbColliTools::DivisionBuilder cells(-kHalf, -kHalf, kHalf, kHalf, 2, 2);
    for (float z : {-kHalf, 0.0f}) {
      cells.plane(vrbColliTools::kColourGround, 0, -kHalf, z, 0, z + kHalf)
          .plane(vrbColliTools::kColourGround, 0, 0, z, kHalf, z + kHalf);
    }
    world = std::make_unique<enemytest::FixtureGround>(cells, "spider360_bench");
    enemytest::spiderfixture::addSpiderSetFiles(spiderBank, dir);
    spiderBank.open();
    TEnemySpiderBase::s_bInitAtOnce = true;
    for (int i = 0; i < 32; ++i) {
      const float x = -120.0f + static_cast<float>(i % 8) * 30.0f;
      const float z = -distance - static_cast<float>(i / 8) * 15.0f;  // rows to 45 beyond the first
      _sMatrix34 m = _sMatrix34::unit;
      m.m[0][3] = x;
      m.m[1][3] = 0;
      m.m[2][3] = z;
      auto* s = static_cast<TEnemySpider360*>(new_Spider360(m, nullptr));
      s->m_Modules.m_LifeModule.m_bLifetime = false;
      spiders.push_back(s);
      ids.push_back(s->getTaskID());
      starts.push_back({x, 0, z});
      targets.push_back({-x, 0, z});
    }
    TEnemySpiderBase::s_bInitAtOnce = false;
    reset();
    for (int f = 0; f < 3; ++f) tasks->execute();
  }
  ~Crawl() override {
    delete_EnemyManager();
    tasks->execute();
    world.reset();
    delete_CollisionManager();
    TEnemyManager::s_bNoDamage = false;
    acpPlayer::s_bNoPlayer = false;
  }
  // A spider that fell off the land has ended; the others go back.
  bool alive(size_t i) const { return ov::_sIdManager::get(ids[i]) != nullptr; }
  void reset() {
    for (size_t i = 0; i < spiders.size(); ++i) {
      if (!alive(i)) continue;
      spiders[i]->m_Modules.m_MoveModule.m_vPos = starts[i];
      spiders[i]->m_listCommand = {{1, targets[i]}};
    }
  }
  std::unique_ptr<enemytest::GameCameraRig> rig;
  std::unique_ptr<enemytest::FixtureGround> world;
  vrtest::TempDir dir{"spider360_bench"};
  banktest::MountedBank spiderBank{"spider360_bench"};
  std::vector<TEnemySpider360*> spiders;
  std::vector<u32> ids;
  std::vector<_sVector3d> starts, targets;
};

void BM_Spider360Crawl(benchmark::State& state) {
  Crawl crawl(static_cast<float>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    if (++frame % kResetEvery == 0) {
      state.PauseTiming();
      crawl.reset();
      state.ResumeTiming();
    }
    crawl.tasks->execute();
    ++crawl.rig->main().m_iFrameCount;
  }
  int eyes = 0, alive = 0;
  for (size_t i = 0; i < crawl.spiders.size(); ++i) {
    if (!crawl.alive(i)) continue;
    ++alive;
    eyes += crawl.spiders[i]->drewEyes() ? 1 : 0;
  }
  state.counters["alive"] = alive;
  state.counters["eyes_only"] = eyes;
  state.counters["per_spider"] = benchmark::Counter(32, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_Spider360Crawl)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// The anchor: N points steering toward their targets, the heading turned
// by at most 0.05 radian a frame, moving 1 a frame and picking a new
// target on arrival.
void BM_PlainSteeredPoints(benchmark::State& state) {
  struct Walker {
    _sVector3d pos, target;
    float heading;
  };
  std::vector<Walker> walkers(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < walkers.size(); ++i) {
    const float f = static_cast<float>(i);
    walkers[i] = {{f, 0, -f}, {-f, 0, f}, 0};
  }
  for (auto _ : state) {
    for (Walker& w : walkers) {
      const _sVector3d d = w.target - w.pos;
      const float want = std::atan2(d.x, d.z);
      float turn = std::remainder(want - w.heading, 6.2831853f);
      turn = std::fmax(-0.05f, std::fmin(0.05f, turn));
      w.heading += turn;
      w.pos = w.pos + _sVector3d{std::sin(w.heading), 0, std::cos(w.heading)};
      if (d.x * d.x + d.z * d.z < 4.0f) w.target = {-w.target.z, 0, w.target.x};
    }
    benchmark::DoNotOptimize(walkers.data());
  }
  state.counters["per_spider"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSteeredPoints)->Arg(16)->Arg(32)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
