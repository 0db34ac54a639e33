// The direction chain at its busiest: the game task walk over 200 live
// directions of mixed kinds, the clear of 200, and the wait-mode-1 test of a
// new direction behind 200. The anchor runs the same countdown over 200
// plain records in a vector.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/task/IdManager.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"

namespace {

constexpr int kDirections = 200;

struct Tasks {
  Tasks() {
    ov::_sIdManager::initialize();
    manager = new _acpTaskManager;
    manager->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  ~Tasks() { delete manager; }
  _acpTaskManager* manager = nullptr;
};

// Directions that live through the run: endless, each past its one action
// or with nothing to act on (no seat, air or layout table).
void makeMixed(int n) {
  for (int i = 0; i < n; ++i) {
    TDirection* d = nullptr;
    switch (i % 6) {
      case 0: {
        auto* sound = new TDirectionSound;
        sound->initSubtitle("voice.osq", 1.0f, 0.0f);
        sound->m_bPending = 0;
        d = sound;
        break;
      }
      case 1: d = new TDirectionSeat; break;
      case 2: d = new TDirectionAir; break;
      case 3: d = new TDirectionFenwirth("serihu.fnr", 1.0f, 0.0f, 3, 0, 0); break;
      case 4: {
        auto* stage = new TDirectionStage;
        stage->initSubtitle(26, 1.0f, 0.0f);
        stage->m_bPending = 0;
        d = stage;
        break;
      }
      default: d = new TDirection; break;
    }
    d->m_clock.life = SDirectionClock::kEndless;
  }
}

void BM_DirectionWalk200(benchmark::State& state) {
  Tasks tasks;
  makeMixed(kDirections);
  for (auto _ : state) {
    tasks.manager->execute();
    benchmark::ClobberMemory();
  }
  state.counters["directions"] = TDirection::s_iCount;
}
BENCHMARK(BM_DirectionWalk200)->Unit(benchmark::kMicrosecond);

// The anchor: the countdown over 200 plain records.
void BM_PlainCountdownAnchor(benchmark::State& state) {
  struct Record {
    float life, delay;
    int wait;
  };
  std::vector<Record> records(kDirections, Record{1e9f, 0.5f, 0});
  for (auto _ : state) {
    for (Record& r : records) {
      if (r.wait != 0) continue;
      r.life -= 1.0f / 60.0f;
      if (r.delay > 0.0f) r.delay -= 1.0f / 60.0f;
    }
    benchmark::DoNotOptimize(records.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCountdownAnchor)->Unit(benchmark::kMicrosecond);

void BM_AllClear200(benchmark::State& state) {
  Tasks tasks;
  for (auto _ : state) {
    state.PauseTiming();
    makeMixed(kDirections);
    state.ResumeTiming();
    TDirection::AllClear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AllClear200)->Unit(benchmark::kMicrosecond);

// The anchor: deleting 200 plain heap records.
void BM_PlainDeleteAnchor(benchmark::State& state) {
  struct Record {
    float life, delay;
    Record* next;
  };
  for (auto _ : state) {
    state.PauseTiming();
    Record* head = nullptr;
    for (int i = 0; i < kDirections; ++i) head = new Record{1.0f, 0.0f, head};
    state.ResumeTiming();
    while (head != nullptr) {
      Record* next = head->next;
      delete head;
      head = next;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainDeleteAnchor)->Unit(benchmark::kMicrosecond);

// A new wait-mode-1 direction behind 200: its frame while it waits.
void BM_WaitModeOneBehind200(benchmark::State& state) {
  Tasks tasks;
  makeMixed(kDirections);
  auto* waiting = new TDirectionSound;
  waiting->initSubtitle("voice.osq", 1.0f, 0.5f);
  waiting->m_iWaitMode = TDirection::WAIT_OLDER;
  for (auto _ : state) {
    waiting->calc();
    benchmark::ClobberMemory();
  }
  if (waiting->m_clock.delay != 0.5f) state.SkipWithError("the direction did not wait");
}
BENCHMARK(BM_WaitModeOneBehind200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
