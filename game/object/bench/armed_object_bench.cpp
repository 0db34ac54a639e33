// One firing armed object on the cue front end with its null sink: every
// call makes a gunfire sound object of one second's life, which asks for its
// cue on a kept handle. After 600 frames of warming up, each iteration is
// one game frame (the objects' walk, the sound step); the counters give the
// live sound objects and the kept handles in use at steady state beside the
// front end's handle limit. The anchor counts down and places as many plain
// records as there are live sound objects.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjArms.h"
#include "game/object/ObjSound.h"
#include "game/shell/TaskSystem.h"

using M = ov::_sSerial::_sMatrix34;

namespace {

constexpr int kWarmUp = 600;

int keptHandles() {
  int n = 0;
  for (const AudioHandle* slot : test_sound->m_pSlot) n += slot != nullptr ? 1 : 0;
  return n;
}

void BM_FiringGunFrame(benchmark::State& state) {
  cuetest::Rig rig;
  cuetest::Rig::loadAll();
  ov::_sIdManager::initialize();
  auto* tasks = new _acpTaskManager;
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  M holder = M::unit;
  holder.m[2][3] = -20;
  auto* gun = new TObjArms("ny_fal.efo", 5.0f);  // no bank: the model stays empty
  gun->setAttach(&holder, -1);
  const auto frame = [&] {
    tasks->execute();
    g_pSound->exec();
    cuetest::Rig::frame();
  };
  for (int i = 0; i < kWarmUp; ++i) frame();
  for (auto _ : state) frame();
  state.counters["sound_objects"] = TObjSound::s_iCount;
  state.counters["kept_handles"] = keptHandles();
  state.counters["handle_limit"] = testSound::kHandleMax;
  delete tasks;
}
BENCHMARK(BM_FiringGunFrame)->Unit(benchmark::kMicrosecond);

// Anchor: 60 plain records a frame, each counted down and its matrix copied.
void BM_AnchorPlainRecords(benchmark::State& state) {
  struct Record {
    float life = 1.0f;
    M matrix = M::unit;
  };
  std::vector<Record> records(60);
  M source = M::unit;
  for (auto _ : state) {
    source.m[0][3] += 0.001f;
    for (Record& r : records) {
      r.life -= 1.0f / 60.0f;
      if (r.life <= 0.0f) r.life = 1.0f;
      r.matrix = source;
    }
    benchmark::DoNotOptimize(records.data());
  }
}
BENCHMARK(BM_AnchorPlainRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
