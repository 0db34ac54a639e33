// Stage events run frame by frame: the test sets the vehicle's window of each
// frame, steps the stage manager, and lets probe owners take their commands
// (recording each delivery with its frame), keep them, or release waits as a
// watch does. Area changes flush the area being left and move to the area the
// row names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

namespace event_test {

namespace {

constexpr s32 kHold = SM_EVENT_DATA_TBL::CONTROL_HOLD;
constexpr s32 kRelease = SM_EVENT_DATA_TBL::CONTROL_RELEASE;

// One record of a row's area table: at a percent of the area, of a kind, for
// a receiver (null: a control record) with a command and word 0.
struct Rec {
  float percent;
  s32 kind;
  const char* name;
  s32 command;
  s32 p0;
};

enum class Owner {
  TAKE,   // takes and resets the command every frame
  KEEP,   // leaves a command in place until its frame `until`, then takes
  WATCH,  // takes it; releases one wait in its (word 0)th frame
};

struct Probe {
  const char* name;
  Owner owner;
  int until;  // KEEP: busy (an untaken command) until this frame's update
};

struct Frame {
  float from, to;     // the window in percent (the course is 100 frames long)
  int areaTo = -1;    // an area change to this area before the frame
  bool release = false;  // 7 into "vrbStageManager" after the frame
};

struct Row {
  const char* what;
  std::vector<std::vector<Rec>> areas;
  std::vector<Probe> probes;
  std::vector<Frame> frames;
  const char* deliveries;  // "frame:probe:word0" in update order
  const char* counts;      // the wait count after each frame
};

class EventRun {
 public:
  explicit EventRun(const Row& row) : m_row(row) {
    for (const std::vector<Rec>& recs : row.areas) {
      std::vector<SM_EVENT_DATA_TBL>& table = m_tables.emplace_back();
      for (const Rec& r : recs) {
        SM_EVENT_DATA_TBL e = {99, r.kind, -1.0f, r.percent, r.name, {r.p0}, r.command};
        table.push_back(e);
      }
      table.push_back(SM_EVENT_END);
    }
    for (std::vector<SM_EVENT_DATA_TBL>& table : m_tables) {
      m_areas.push_back({"", "area", 0, "", table.data(), 0, {}, nullptr});
    }
    for (const _sm_stage_data_tbl& area : m_areas) m_list.push_back(&area);
    m_list.push_back(nullptr);
    VRBStageManager::setStageDataTbl(5, m_list.data());
    m_stage = new VRBStageManager;
    m_stage->init(5, 0);
    for (const Probe& p : row.probes) {
      VRBEventModule* m = new_EventModule(p.name);
      if (p.owner == Owner::KEEP) {
        m->command = VRBEventModule::COMMAND_FIRE;
        m->p[0] = -1;  // a command from before: not logged when taken
      }
      m_probes.push_back(m);
      m_releaseAt.push_back(-1);
    }
  }
  ~EventRun() {
    for (VRBEventModule*& m : m_probes) delete_EventModule(m);
    delete m_stage;
    VRBStageManager::setStageDataTbl(5, nullptr);
  }

  void run() {
    for (size_t f = 0; f < m_row.frames.size(); ++f) step(static_cast<int>(f), m_row.frames[f]);
  }

  void step(int frame, const Frame& fr) {
    if (fr.areaTo >= 0) {
      m_stage->event_manager_next();
      m_stage->m_pNowArea = &m_areas[static_cast<size_t>(fr.areaTo)];
    }
    m_stage->setCourseWindow(fr.to, fr.from, 100.0f);
    m_stage->exec();
    for (size_t i = 0; i < m_probes.size(); ++i) update(frame, i);
    if (fr.release) m_stage->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
    m_counts += (m_counts.empty() ? "" : " ") + std::to_string(m_stage->m_iWaitCount);
  }

  void update(int frame, size_t i) {
    VRBEventModule* m = m_probes[i];
    const Probe& p = m_row.probes[i];
    if (p.owner == Owner::KEEP && frame < p.until) return;
    if (m->command != VRBEventModule::IDLE) {
      if (m->p[0] >= 0) {
        m_log += (m_log.empty() ? "" : " ") + std::to_string(frame) + ":" + std::to_string(i) + ":" +
                 std::to_string(m->p[0]);
      }
      if (p.owner == Owner::WATCH) m_releaseAt[i] = frame + (m->p[0] > 1 ? m->p[0] : 1) - 1;
      m->command = VRBEventModule::IDLE;
    }
    if (m_releaseAt[i] == frame) m->reply = VRBEventModule::REPLY_RELEASE;
  }

  const Row& m_row;
  std::vector<std::vector<SM_EVENT_DATA_TBL>> m_tables;
  std::vector<_sm_stage_data_tbl> m_areas;
  std::vector<const _sm_stage_data_tbl*> m_list;
  VRBStageManager* m_stage = nullptr;
  std::vector<VRBEventModule*> m_probes;
  std::vector<int> m_releaseAt;
  std::string m_log;
  std::string m_counts;
};

// Frames that stand still at `at` percent.
std::vector<Frame> standing(float at, int n) { return std::vector<Frame>(static_cast<size_t>(n), Frame{at, at}); }

TEST(StageEvents, TheWorkedExampleRunsAsOneScript) {
  // At 50 %: a watch that holds at once, control 6, spawn A (held), control
  // 7 (held), control 6, a watch of 30 frames (held), control 6, spawn B
  // (held). The first frame delivers the first watch and queues the rest
  // with countdowns 1, 1, 2 and 3.
  const Row row = {"worked example",
                   {{{50, 0, "vrbEnemyWatch", 1, 1},
                     {50, 0, nullptr, kHold, 0},
                     {50, 2, "vrbEnemySetup", 1, 100},
                     {50, 2, nullptr, kRelease, 0},
                     {50, 0, nullptr, kHold, 0},
                     {50, 2, "vrbEnemyWatch", 1, 30},
                     {50, 0, nullptr, kHold, 0},
                     {50, 2, "vrbEnemySetup", 1, 200}}},
                   {{"vrbEnemyWatch", Owner::WATCH, 0}, {"vrbEnemySetup", Owner::TAKE, 0}},
                   {},
                   "",
                   ""};
  Row script = row;
  script.frames = {{40, 50}};
  for (int f = 1; f < 34; ++f) script.frames.push_back({50, 50 + 0.1f * static_cast<float>(f)});
  EventRun run(script);
  run.step(0, script.frames[0]);
  EXPECT_EQ(run.m_log, "0:0:1");
  EXPECT_EQ(run.m_stage->m_iWaitCount, 3);
  std::vector<s32> countdowns;
  for (acpLinkList* l = run.m_stage->m_waitList.head; l != nullptr; l = l->next) {
    countdowns.push_back(static_cast<VRBWaitEventList*>(l)->countdown);
  }
  EXPECT_EQ(countdowns, (std::vector<s32>{1, 1, 2, 3}));
  for (size_t f = 1; f < script.frames.size(); ++f) run.step(static_cast<int>(f), script.frames[f]);
  // Spawn A and the queued release in frame 1, the second watch in frame 2,
  // spawn B in the frame after the watch's thirtieth (frames 2 to 31).
  EXPECT_EQ(run.m_log, "0:0:1 1:1:100 2:0:30 32:1:200");
  EXPECT_EQ(run.m_counts.substr(0, 12), "3 2 1 1 1 1 ");
  EXPECT_EQ(run.m_stage->m_iWaitCount, 0);
  EXPECT_EQ(run.m_stage->m_waitList.count, 0);
}

TEST(StageEvents, DeliveryAndHoldRules) {
  const std::vector<Row> rows = {
      {"two receivers of a name, both idle, both served",
       {{{10, 0, "x", 1, 7}}},
       {{"x", Owner::TAKE, 0}, {"x", Owner::TAKE, 0}},
       {{0, 20}, {20, 30}},
       "0:0:7 0:1:7",
       "0 0"},
      {"one busy: the idle one is served each frame until both are idle",
       {{{10, 0, "x", 1, 7}}},
       {{"x", Owner::KEEP, 2}, {"x", Owner::TAKE, 0}},
       {{0, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}},
       "0:1:7 1:1:7 2:1:7 3:0:7 3:1:7",
       "0 0 0 0 0"},
      {"an untaken command: delivered the frame after the reset, before that frame's table",
       {{{10, 0, "r", 1, 1}, {30, 0, "r", 1, 2}}},
       {{"r", Owner::KEEP, 1}},
       {{0, 20}, {20, 25}, {25, 35}, {35, 40}},
       "2:0:1 3:0:2",
       "0 0 0 0"},
      {"held at count 2: two releases, although a third wait opens",
       {{{10, 0, nullptr, kHold, 0}, {10, 0, nullptr, kHold, 0}, {10, 2, "h", 1, 5}, {30, 0, nullptr, kHold, 0}}},
       {{"h", Owner::TAKE, 0}},
       {{0, 20}, {20, 25, -1, true}, {25, 35}, {35, 40, -1, true}, {40, 45}, {45, 50}},
       "4:0:5",
       "2 2 2 2 1 1"},
      {"kind 1 at every crossing and once more at the area change",
       {{{50, 1, "k", 1, 3}}},
       {{"k", Owner::TAKE, 0}},
       {{0, 40}, {40, 80}, {0, 30, 0}, {30, 60}, {60, 70}},
       "1:0:3 2:0:3 3:0:3",
       "0 0 0 0 0"},
      {"a standing vehicle gets a kind-1 record at its position every frame",
       {{{20, 1, "k", 1, 4}}},
       {{"k", Owner::TAKE, 0}},
       standing(20, 3),
       "0:0:4 1:0:4 2:0:4",
       "0 0 0"},
      {"0 % on the first frame of the stage and of an area",
       {{{0, 0, "a", 1, 1}}, {{0, 0, "a", 1, 2}}},
       {{"a", Owner::TAKE, 0}},
       {{0, 0}, {0, 99}, {0, 1, 1}},
       "0:0:1 2:0:2",
       "0 0 0"},
      {"a held control 6 raises the count one frame after its release",
       {{{10, 0, nullptr, kHold, 0}, {10, 2, nullptr, kHold, 0}}},
       {},
       {{0, 20}, {20, 30, -1, true}, {30, 40}, {40, 50}},
       "",
       "1 1 0 1"},
      {"a release at count 0 is discarded",
       {{{30, 0, nullptr, kHold, 0}}},
       {},
       {{0, 10, -1, true}, {10, 20}, {20, 40}},
       "",
       "0 0 1"},
      {"unreached records fire at the area change in table order",
       {{{10, 0, "a", 1, 1}, {60, 0, "a", 1, 2}, {70, 0, nullptr, kHold, 0}, {80, 2, "b", 1, 3}, {90, 0, "c", 1, 4}},
        {}},
       {{"a", Owner::TAKE, 0}, {"b", Owner::TAKE, 0}, {"c", Owner::TAKE, 0}},
       {{0, 50}, {0, 10, 1}, {10, 20, -1, true}, {20, 30}, {30, 40}},
       "0:0:1 1:0:2 1:2:4 3:1:3",
       "0 1 1 0 0"},
      {"a held record survives area changes",
       {{{10, 0, nullptr, kHold, 0}, {10, 2, "h", 1, 9}}, {}, {}},
       {{"h", Owner::TAKE, 0}},
       {{0, 20}, {0, 10, 1}, {0, 10, 2, true}, {10, 20}},
       "3:0:9",
       "1 1 1 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EventRun run(row);
    run.run();
    EXPECT_EQ(run.m_log, row.deliveries);
    EXPECT_EQ(run.m_counts, row.counts);
    EXPECT_EQ(run.m_stage->m_pEventStageManager->reply, VRBEventModule::IDLE);
  }
}

TEST(StageEvents, ANameNobodyBearsIsDroppedAndDone) {
  const Row row = {"", {{{10, 0, "nobody", 1, 1}, {10, 2, "nobody", 1, 2}}}, {}, {{0, 20}}, "", ""};
  EventRun run(row);
  run.run();
  EXPECT_EQ(run.m_tables[0][0].state, SM_EVENT_DATA_TBL::STATE_DONE);
  EXPECT_EQ(run.m_tables[0][1].state, SM_EVENT_DATA_TBL::STATE_DONE);
  EXPECT_EQ(run.m_stage->m_waitList.count, 0);
}

TEST(StageEvents, ReleasesAtAnAreaChangeMayTakeTheCountBelowZero) {
  // The area is left before its control 7 is reached; the count goes to -1
  // and a kind-2 record of the next area is delivered at once.
  const Row row = {"",
                   {{{90, 0, nullptr, kRelease, 0}}, {{10, 2, "h", 1, 6}}},
                   {{"h", Owner::TAKE, 0}},
                   {{0, 20}, {0, 20, 1}},
                   "1:0:6",
                   "0 -1"};
  EventRun run(row);
  run.run();
  EXPECT_EQ(run.m_log, row.deliveries);
  EXPECT_EQ(run.m_counts, row.counts);
  EXPECT_EQ(run.m_stage->m_waitList.count, 0);
}

TEST(StageEvents, CallEventSaysWhetherEveryReceiverWasIdle) {
  const Row row = {"", {{}}, {{"x", Owner::TAKE, 0}, {"x", Owner::TAKE, 0}}, {}, "", ""};
  EventRun run(row);
  SM_EVENT_DATA_TBL record = {0, 0, -1.0f, 10.0f, "nobody", {1, 2, 3, 4, 5, 6, 7, 8}, 3};
  EXPECT_TRUE(run.m_stage->call_event(&record));
  record.name = "x";
  EXPECT_TRUE(run.m_stage->call_event(&record));
  for (VRBEventModule* m : run.m_probes) {
    EXPECT_EQ(m->command, 3);
    EXPECT_EQ(std::vector<s32>(m->p, m->p + 8), (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
  run.m_probes[1]->command = VRBEventModule::IDLE;
  record.p[0] = 11;
  EXPECT_FALSE(run.m_stage->call_event(&record));
  EXPECT_EQ(run.m_probes[0]->p[0], 1);  // busy: untouched
  EXPECT_EQ(run.m_probes[1]->p[0], 11);
}

TEST(StageEvents, ACourseWithoutLengthGivesZeroPercentOnce) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  VRBStageManager stage;
  stage.setCourseWindow(5.0f, 3.0f, 0.0f);
  EXPECT_EQ(stage.m_fNowPer, 0.0f);
  EXPECT_EQ(stage.m_fOldPer, 0.0f);
  EXPECT_EQ(stage.m_fNowDist, 5.0f);
  stage.setCourseWindow(6.0f, 5.0f, -1.0f);
  stage.setCourseWindow(50.0f, 25.0f, 200.0f);
  EXPECT_EQ(stage.m_fNowPer, 25.0f);
  EXPECT_EQ(stage.m_fOldPer, 12.5f);
  *g_dbgConsole.getDebugOutFlag() = false;
  int reports = 0;
  for (const std::string& line : console.lines()) reports += line.find("course length") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

TEST(StageEvents, ATriggerInCourseFramesFiresLikeAPercent) {
  VRBStageManager stage;
  SM_EVENT_DATA_TBL table[] = {{0, 0, 30.0f, -1.0f, "d", {4}, 1}, SM_EVENT_END};
  const _sm_stage_data_tbl area = {"", "a", 0, "", table, 0, {}, nullptr};
  stage.m_pNowArea = &area;
  VRBEventModule* d = new_EventModule("d");
  stage.setCourseWindow(29.0f, 0.0f, 1000.0f);
  stage.event_manager();
  EXPECT_EQ(d->command, VRBEventModule::IDLE);
  stage.setCourseWindow(30.0f, 29.0f, 1000.0f);
  stage.event_manager();
  EXPECT_EQ(d->command, 1);
  EXPECT_EQ(d->p[0], 4);
  delete_EventModule(d);
}

}  // namespace

}  // namespace event_test
