// The attack positions' frame (the base direction, the formation and twenty
// positions each dropped onto the ground by a vertical ray through the
// collision manager) on a fixture floor, beside a plain loop laying out the
// same twenty positions with the same arithmetic and no rays.
#include <benchmark/benchmark.h>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyAttackPoint.h"
#include "game/enemy/tests/AttackPointFloor.h"
#include "game/player/Vehicle.h"
#include "game/shell/TaskSystem.h"

using ov::_sSerial::_sVector3d;

namespace {

// Made once and kept past the end of main: the object system goes with the
// program's statics, so the floor may not be released after it.
struct Ground {
  Ground() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    floor = new enemytest::AttackPointFloor;
    ride.m_vPos = {0, 30, 0};
    g_pVehicle = &ride;
  }
  _acpTaskManager tasks;
  enemytest::AttackPointFloor* floor = nullptr;
  acpVehicle ride;
};

Ground& ground() {
  static Ground* made = new Ground;
  return *made;
}

void BM_AttackPointCalc(benchmark::State& state) {
  Ground& world = ground();
  CAttackPointModule module;
  module.initialize();
  float z = 0;
  for (auto _ : state) {
    world.ride.m_vPos.z = z;
    z = z < 100.0f ? z + 1.0f : 0.0f;
    module.calc();
    benchmark::DoNotOptimize(module.m_pos[19].vPos);
  }
}
BENCHMARK(BM_AttackPointCalc)->Unit(benchmark::kMicrosecond);

// The anchor: the same twenty positions from a front point, the row and
// lateral offsets looked up, without the ground.
void BM_PlainTwentyPositions(benchmark::State& state) {
  float rows[CAttackPointModule::kNum], laterals[CAttackPointModule::kNum];
  for (int i = 0; i < CAttackPointModule::kNum; ++i) {
    rows[i] = static_cast<float>(CAttackPointModule::rowOf(i));
    laterals[i] = CAttackPointModule::lateralOf(i);
  }
  _sVector3d out[CAttackPointModule::kNum];
  const _sVector3d u{0, 0, -1}, s{1, 0, 0};
  float z = 0;
  for (auto _ : state) {
    z = z < 100.0f ? z + 1.0f : 0.0f;
    out[0] = _sVector3d{0, 30, z} + 180.0f * u;
    for (int i = 1; i < CAttackPointModule::kNum; ++i) out[i] = out[0] + (50.0f * laterals[i]) * s + (50.0f * rows[i]) * u;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PlainTwentyPositions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
