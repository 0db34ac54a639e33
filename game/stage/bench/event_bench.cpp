// One frame of stage events as a busy stretch of course has them: 40
// receivers, an area table of 120 records of which 10 lie in the window
// (re-arming records, so every frame fires them), and 20 records held in the
// wait list behind open waits. The owners take their commands each frame.
// The anchor does the same matching in plain code: the window test over the
// 120 records and a name comparison against the 40 names for each of the 10.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/task/tests/AllocationCounter.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

namespace {

constexpr int kReceivers = 40;
constexpr int kRecords = 120;
constexpr int kInWindow = 10;
constexpr int kHeld = 20;

struct Course {
  Course() {
    for (int i = 0; i < kReceivers; ++i) names.push_back("vrbReceiver" + std::to_string(i));
    for (int i = 0; i < kRecords; ++i) {
      // Records 0-9 lie at 50 %, the others beyond the window.
      const float percent = i < kInWindow ? 50.0f : 60.0f + static_cast<float>(i) * 0.25f;
      const char* name = names[static_cast<size_t>(i * 7 % kReceivers)].c_str();
      table.push_back({SM_EVENT_DATA_TBL::KIND_EACH, SM_EVENT_DATA_TBL::KIND_EACH, -1.0f, percent, name, {i}, 1});
    }
    table.push_back(SM_EVENT_END);
    area = {"", "bench", 0, "", table.data(), 0, {}, nullptr};
  }
  std::vector<std::string> names;
  std::vector<SM_EVENT_DATA_TBL> table;
  _sm_stage_data_tbl area{};
};

void BM_EventManagerFrame(benchmark::State& state) {
  Course course;
  VRBStageManager stage;
  stage.m_pNowArea = &course.area;
  std::vector<VRBEventModule*> receivers;
  for (const std::string& name : course.names) receivers.push_back(new_EventModule(name.c_str()));
  // Held behind waits that no one releases during the run.
  stage.m_iWaitCount = kHeld;
  for (int i = 0; i < kHeld; ++i) {
    stage.m_waitList.add(new VRBWaitEventList(&course.table[static_cast<size_t>(kInWindow + i)], kHeld + i));
  }
  stage.setCourseWindow(50.0f, 49.0f, 100.0f);
  auto frame = [&] {
    stage.event_manager();
    for (VRBEventModule* r : receivers) r->command = VRBEventModule::IDLE;
  };
  frame();
  if (vrtest::allocationCount() == 0) {
    state.SkipWithError("the allocation counter sees nothing: a zero would prove nothing");
    return;
  }
  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] = static_cast<double>(vrtest::allocationCount() - before) / frames;
  state.counters["held"] = static_cast<double>(stage.m_waitList.count);
  for (VRBEventModule*& r : receivers) delete_EventModule(r);
}
BENCHMARK(BM_EventManagerFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the same window tests and name comparisons, no lists.
void BM_PlainMatchAnchor(benchmark::State& state) {
  Course course;
  std::vector<s32> commands(kReceivers, 8);
  for (auto _ : state) {
    for (const SM_EVENT_DATA_TBL& record : course.table) {
      if (record.isEnd()) break;
      if (!(49.0f <= record.percent && record.percent <= 50.0f)) continue;
      for (int r = 0; r < kReceivers; ++r) {
        if (std::strcmp(course.names[static_cast<size_t>(r)].c_str(), record.name) == 0) {
          commands[static_cast<size_t>(r)] = record.command;
        }
      }
    }
    for (s32& c : commands) c = 8;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainMatchAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
