/*
 * Runs tasks under a real task manager and compares what happened, written as a text log, with an
 * expected string. World sets up the handle table and one manager, adds named Obj tasks and
 * returns the log of each walk. Procedures and destructors append to the shared g_log, and
 * one-shot actions let a test kill, detach or attach from inside a call. Most cases are table
 * rows, each run in a World of its own. The remaining tests look at timers, allocations, lookups,
 * manager ids and the reports for misuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/task/IdManager.h"
#include "engine/task/TaskManager.h"
#include "engine/task/tests/AllocationCounter.h"
#include "testkit/CaptureOutput.h"

namespace task_test {

using ov::_sIdManager;
using ov::_sTask;
using ov::_sTaskManager;
using ov::_sTaskProc;

namespace {

using vrtest::captureStderr;

// What the procedures and destructors did, as "a0 b1 ~c".
std::string g_log;
// Off while allocations are counted, because building log text would itself allocate. It has to be
// on again afterwards, or later tests would compare against an empty log.
bool g_logging = true;

// The space goes in front of every entry but the first, so "a0" then "b0" gives exactly "a0 b0"
// with nothing trailing to upset the comparison.
void note(const std::string& text) {
  if (!g_log.empty()) g_log += ' ';
  g_log += text;
}

// A first base in front of the task part, so the task is not at the object's
// address and every call has to adjust the pointer.
struct Padding {
  virtual ~Padding() = default;
  u64 words[2] = {1, 2};
};

// A task with four procedure slots; slot i calls p<i>, which logs name + i and
// then runs the slot's one-shot action.
struct Obj : Padding, _sTask {
  explicit Obj(std::string taskName) : name(std::move(taskName)) {}
  // Logs before running onDestroy, so a task ended from that action appears after this one, as in
  // "~x ~y".
  ~Obj() override {
    if (g_logging) note("~" + name);
    if (onDestroy) onDestroy();
  }
  virtual void p0() { hit(0); }
  virtual void p1() { hit(1); }
  virtual void p2() { hit(2); }
  virtual void p3() { hit(3); }
  void hit(int slot) {
    // Counted even with logging off, which is how the allocation test knows that the procedures
    // really ran.
    calls += 1;
    if (g_logging) note(name + static_cast<char>('0' + slot));
    if (action[slot]) {
      // The action moves to a local and the slot is emptied before the call. It therefore runs
      // once only, may set a new action for the slot, and its closure stays alive whatever it does
      // to the task. The explicit null is needed because a moved-from std::function has an
      // unspecified value.
      std::function<void()> once = std::move(action[slot]);
      action[slot] = nullptr;
      once();
    }
  }

  std::string name;
  _sTaskProc<Obj> proc[4];
  std::function<void()> action[4];
  std::function<void()> onDestroy;
  u64 calls = 0;
};

// Pointers to virtual members still dispatch on the object's real type, so slot 2 of a VirtualObj
// reaches its own p2.
constexpr _sTaskProc<Obj>::MemberFunction kSlotFunction[4] = {&Obj::p0, &Obj::p1, &Obj::p2, &Obj::p3};

// Its p2 bypasses hit, so slot 2 neither counts a call nor runs an action here. A task named "v"
// logs "vv".
struct VirtualObj : Obj {
  using Obj::Obj;
  void p2() override { note(name + "v"); }
};

// One manager with named tasks.
struct World {
  explicit World(u32 groups = 2, u32 levels = 4) {
    // The handle table is reset before the manager starts, because the manager's leaders hold
    // handles from it. The other order would wipe those.
    _sIdManager::initialize();
    g_log.clear();
    manager.initialize(0, groups, levels);
  }
  ~World() {
    // Ends the tasks still alive, whose destructors write to the log, so the log is cleared after
    // it. A scenario may have terminated the manager already, which makes this a second call.
    manager.terminate();
    g_log.clear();
  }

  // levels: the level of each slot in turn, '-' for a slot left unattached.
  template <class T = Obj>
  Obj* add(const std::string& name, const char* levels, u16 group = 0,
           _sTask::TASK_LINK_METHOD method = _sTask::LINK_GROUP_TAIL, const char* ref = nullptr) {
    Obj* task = new T(name);
    // A ref name that was never added looks up as null, the same as giving no reference.
    task->initialize(&manager, group, method, ref != nullptr ? tasks[ref] : nullptr);
    tasks[name] = task;
    handles[name] = task->ulHandle;
    // The position in the string is the slot and the digit is the level: "0-2" attaches slot 0 at
    // level 0 and slot 2 at level 2. The string may have at most four characters, one for each
    // slot.
    for (int slot = 0; levels[slot] != 0; ++slot) {
      if (levels[slot] != '-') attach(name, slot, static_cast<u32>(levels[slot] - '0'));
    }
    return task;
  }
  void attach(const std::string& name, int slot, u32 level) {
    Obj* task = tasks[name];
    task->proc[slot].attach(task, level, kSlotFunction[slot]);
  }
  // The name must belong to a task that is still alive. An unknown name would dereference null,
  // and an ended one a dangling pointer.
  Obj& operator[](const std::string& name) { return *tasks[name]; }
  // Asks the handle table and not the stored pointer, so it can be called after the task has been
  // freed.
  bool alive(const std::string& name) { return _sIdManager::get(handles[name]) != nullptr; }
  std::string walk() {
    // Drops what was logged since the last walk, so the result covers this execute alone,
    // including tasks it ends.
    g_log.clear();
    manager.execute();
    return g_log;
  }

  _sTaskManager manager;
  std::map<std::string, Obj*> tasks;  // dangles once a task has ended
  std::map<std::string, vud::ULong> handles;
};

// One execute and the whole log it must produce. The optional before step runs first, and anything
// it logs is discarded by walk.
struct Walk {
  std::function<void(World&)> before;
  const char* expect;
};

// The walks run in order on the same World, so each one starts from the state the last one left.
// The check, if given, runs after the last walk.
struct Scenario {
  const char* name;
  std::function<void(World&)> setup;
  std::vector<Walk> walks;
  std::function<void(World&)> check;
};

// The digit in a log entry is the slot and not the level. The two agree for tasks added with "012"
// but differ where a scenario attaches slots by hand.
const Scenario kScenarios[] = {
    {"levels, then groups, then list order",
     [](World& w) {
       // Group 0 grows as a, then c a, then c d a, then c d e a. Level 0 therefore runs c0 e0 a0
       // and then group 1's b0. At level 1 c has no procedure, so d1 comes first.
       w.add("b", "012", 1);
       w.add("a", "012");
       w.add("c", "0-2", 0, _sTask::LINK_GROUP_HEAD);
       w.add("d", "-1", 0, _sTask::LINK_AFTER, "c");
       w.add("e", "0", 0, _sTask::LINK_BEFORE, "a");
     },
     {{nullptr, "c0 e0 a0 b0 d1 a1 b1 c2 a2 b2"}},
     [](World& w) {
       const char* order[] = {"c", "d", "e", "a"};
       // Index 0 is the first real task. Leaders are left out of both get and getCount.
       for (u32 i = 0; i < 4; ++i) EXPECT_EQ(w.manager.get(0, i), &w[order[i]]) << i;
       EXPECT_EQ(w.manager.get(0, 4), nullptr);
       EXPECT_EQ(w.manager.get(1, 0), &w["b"]);
       EXPECT_EQ(w.manager.get(1, 1), nullptr);
       EXPECT_EQ(w.manager.getCount(0), 4);
       EXPECT_EQ(w.manager.getCount(1), 1);
     }},

    {"level lists follow task order whatever the attach order",
     [](World& w) {
       w.add("a", "");
       w.add("b", "");
       w.add("c", "");
       // Level 0 is attached in the order c, a, b, yet runs a, b, c. Procedures of one task at the
       // same level keep their attach order, as b0 b3 and a1 a2 show.
       w.attach("c", 0, 0);
       w.attach("a", 1, 1);
       w.attach("a", 0, 0);
       w.attach("b", 0, 0);
       w.attach("b", 3, 0);
       w.attach("a", 2, 1);
     },
     {{nullptr, "a0 b0 b3 c0 a1 a2"}},
     nullptr},

    {"a procedure attached during a walk runs from the next walk",
     [](World& w) {
       w.add("a", "-1");
       w.add("b", "-1");
       w.add("c", "-1");
       // The action is one-shot, so nothing is attached after the first walk and the third walk
       // repeats the second.
       w["a"].action[1] = [&w] {
         w.attach("a", 3, 1);  // same level, right behind the running procedure
         w.attach("b", 0, 0);  // a level already walked
         w.attach("c", 2, 2);  // a level still to come
       };
     },
     {{nullptr, "a1 b1 c1"}, {nullptr, "b0 a1 a3 b1 c1 c2"}, {nullptr, "b0 a1 a3 b1 c1 c2"}},
     nullptr},

    {"a task that kills itself ends in the same execute",
     [](World& w) {
       w.add("a", "01");
       w.add("b", "01");
       // The kill stops a1 from running, but the object is freed only after the walk, which is why
       // ~a comes last. Its own procedure is still on the stack when terminate is called.
       w["a"].action[0] = [&w] { w["a"].terminate(); };
     },
     {{nullptr, "a0 b0 b1 ~a"}, {nullptr, "b0 b1"}},
     [](World& w) {
       EXPECT_FALSE(w.alive("a"));
       EXPECT_EQ(w.manager.getCount(0), 1);
     }},

    {"killing another task ends it at once, ahead of or behind the walk",
     [](World& w) {
       w.add("a", "01");
       w.add("b", "01");
       w.add("c", "01");
       // b is freed inside a's call, so ~b comes before c0 and b0 is not reached. Later c ends a,
       // whose a0 has run but whose a1 is still ahead and must be skipped.
       w["a"].action[0] = [&w] { w["b"].terminate(); };
       w["c"].action[0] = [&w] { w["a"].terminate(); };
     },
     {{nullptr, "a0 ~b c0 ~a c1"}},
     [](World& w) {
       EXPECT_FALSE(w.alive("a"));
       EXPECT_FALSE(w.alive("b"));
       EXPECT_EQ(w.manager.getCount(0), 1);
     }},

    {"a procedure that detaches itself",
     [](World& w) {
       w.add("a", "01");
       w.add("b", "0");
       w["a"].action[0] = [&w] { w["a"].proc[0].detach(); };
     },
     {{nullptr, "a0 b0 a1"}, {nullptr, "b0 a1"}},
     [](World& w) {
       // Only level 1 is still in use, so bit 1 alone remains: 0x2.
       EXPECT_EQ(w["a"].ulLevelMask, 0x2u);
       EXPECT_EQ(w["a"].ucProcCount, 1);
       EXPECT_EQ(w["a"].proc[0].pTask, nullptr);
     }},

    {"detaching every procedure from inside one of them",
     [](World& w) {
       w.add("a", "012");
       w.add("b", "0");
       // Called at level 1, so a0 has already run, while a2 at the next level is dropped in this
       // same walk.
       w["a"].action[1] = [&w] { w["a"].detachProcAll(); };
     },
     {{nullptr, "a0 b0 a1"}, {nullptr, "b0"}},
     [](World& w) {
       EXPECT_EQ(w["a"].ucProcCount, 0);
       EXPECT_EQ(w["a"].ulLevelMask, 0u);
       EXPECT_EQ(w["a"].pProcFirst, nullptr);
     }},

    {"procedures detached from outside a walk, then attached again",
     [](World& w) {
       w.add("a", "0");
       w.add("b", "0");
       w.add("c", "0");
     },
     {{[](World& w) {
         w["b"].proc[0].detach();
         w["a"].proc[0].detach();
         w["a"].proc[0].detach();  // a second detach does nothing
       },
       "c0"},
      {[](World& w) { w.attach("a", 0, 0); }, "a0 c0"}},
     nullptr},

    {"inactive procedures keep their step",
     [](World& w) {
       w.add("a", "01");
       w.add("b", "0");
       w["a"].enableActiveProcAll(false);
     },
     {{nullptr, "b0"}, {[](World& w) { w["a"].enableActiveProcAll(true); }, "a0 b0 a1"}},
     nullptr},

    {"a disabled level runs nothing and keeps its counter",
     [](World& w) {
       w.add("a", "012");
       w.manager.ulLevelDisable = 0x2;
     },
     {{nullptr, "a0 a2"}, {nullptr, "a0 a2"}, {[](World& w) { w.manager.ulLevelDisable = 0; }, "a0 a1 a2"}},
     [](World& w) {
       // Three walks ran. Levels 0 and 2 count 3, while level 1 was enabled only for the last one
       // and counts 1.
       EXPECT_EQ(w.manager.pLevelCounter[0], 3u);
       EXPECT_EQ(w.manager.pLevelCounter[1], 1u);
       EXPECT_EQ(w.manager.pLevelCounter[2], 3u);
     }},

    {"a function changed from inside its call runs from the next walk",
     [](World& w) {
       w.add("a", "0");
       // The log names the function and not the slot, so slot 0 shows as a3 once it calls p3.
       w["a"].action[0] = [&w] { w["a"].proc[0].change(&Obj::p3); };
     },
     {{nullptr, "a0"}, {nullptr, "a3"}},
     nullptr},

    {"virtual member functions through a task part that is not the first base",
     [](World& w) { w.add<VirtualObj>("v", "012"); },
     {{nullptr, "v0 v1 vv"}},
     [](World& w) {
       Obj* object = &w["v"];
       // Both sides are cast to void pointers because comparing the typed pointers would convert
       // one to the other and find them equal. If the addresses matched, the scenario would pass
       // without any pointer adjustment.
       EXPECT_NE(static_cast<void*>(object), static_cast<void*>(static_cast<_sTask*>(object)));
     }},

    // Ending a killed task may end others from its destructor; the walk must
    // never be left holding a freed task.
    {"a destructor ending the next task while killed tasks are ended",
     [](World& w) {
       w.add("x", "0");
       w.add("y", "0");
       w.add("z", "0");
       w["x"].action[0] = [&w] { w["x"].terminate(); };
       w["x"].onDestroy = [&w] { w["y"].terminate(); };
     },
     {{nullptr, "x0 y0 z0 ~x ~y"}, {nullptr, "z0"}},
     [](World& w) {
       EXPECT_FALSE(w.alive("y"));
       EXPECT_EQ(w.manager.getCount(0), 1);
     }},

    {"a destructor ending an earlier task: it ends in the next walk; terminate ends pending kills",
     [](World& w) {
       w.add("x", "0");
       w.add("y", "0");
       w.add("z", "0");
       w["y"].action[0] = [&w] { w["y"].terminate(); };
       // x lies before y, so ending y marks x when the pass over killed tasks has already gone by
       // it. x stays alive with FLAG_KILL set until something ends it.
       w["y"].onDestroy = [&w] { w["x"].terminate(); };
     },
     {{nullptr, "x0 y0 z0 ~y"}},
     [](World& w) {
       EXPECT_TRUE(w.alive("x"));
       EXPECT_NE(w["x"].ucFlags & _sTask::FLAG_KILL, 0);
       g_log.clear();
       w.manager.terminate();
       EXPECT_EQ(g_log, "~x ~z");
       EXPECT_FALSE(w.alive("x"));
       EXPECT_EQ(_sIdManager::getUseCount(), 0u);  // leaders' handles too
     }},
};

TEST(TaskWalk, Scenarios) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    World w;
    s.setup(w);
    for (size_t i = 0; i < s.walks.size(); ++i) {
      if (s.walks[i].before) s.walks[i].before(w);
      EXPECT_EQ(w.walk(), s.walks[i].expect) << "walk " << i + 1;
    }
    if (s.check) s.check(w);
  }
}

TEST(TaskWalk, TimerAdvancesFramesAndCountdown) {
  World w;
  Obj* timed = w.add("t", "0");
  Obj* plain = w.add("p", "0");
  timed->ucFlags |= _sTask::FLAG_TIMER;
  timed->ulCountdown = 2;
  plain->ulCountdown = 2;
  // The countdown goes 2, 1, 0 and then stays at 0 without wrapping, and the ended value stays 1.
  // Frames go on counting. The task without FLAG_TIMER keeps its starting values.
  struct Expect { u32 frames, countdown, ended; } after[] = {{1, 1, 0}, {2, 0, 1}, {3, 0, 1}};
  for (const Expect& e : after) {
    w.walk();
    EXPECT_EQ(timed->ulFrameCount, e.frames);
    EXPECT_EQ(timed->ulCountdown, e.countdown);
    EXPECT_EQ(timed->ulCountdownEnded, e.ended);
  }
  EXPECT_EQ(plain->ulFrameCount, 0u);
  EXPECT_EQ(plain->ulCountdown, 2u);
}

TEST(TaskWalk, AllocatesNothing) {
  g_logging = false;
  {
    World w(2, 3);
    for (int i = 0; i < 200; ++i) w.add("t" + std::to_string(i), "012", static_cast<u16>(i % 2));
    // One walk before the count starts, so the measured stretch holds repeat walks only.
    w.walk();
    std::uint64_t before = vrtest::allocationCount();
    // Calls execute directly to keep the log string out of the measured stretch.
    for (int i = 0; i < 10; ++i) w.manager.execute();
    EXPECT_EQ(vrtest::allocationCount(), before);
    // Three procedures in 1 + 10 walks make 33 calls.
    EXPECT_EQ(w["t0"].calls, 3u * 11);
  }
  g_logging = true;
  // The counter does see the allocator.
  std::uint64_t before = vrtest::allocationCount();
  // The allocation adds one and the free adds none, so the count of zero above cannot come from a
  // counter that is not linked in.
  vud::Platform::raw_free(vud::Platform::raw_malloc(16));
  EXPECT_EQ(vrtest::allocationCount(), before + 1);
}

TEST(TaskManager, CountsAndLookups) {
  World w(3, 2);
  w.add("a", "0");
  w.add("b", "0");
  Obj* loose = new Obj("loose");  // constructed, never initialised: not counted
  // With three groups, 3 is the first number out of range. It gives the same empty answer as a
  // group without tasks.
  struct Case { u32 group; s32 count; const char* first; } cases[] = {
      {0, 2, "a"}, {1, 0, nullptr}, {2, 0, nullptr}, {3, 0, nullptr}, {99, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(w.manager.getCount(c.group), c.count);
    EXPECT_EQ(w.manager.get(c.group, 0), c.first != nullptr ? &w[c.first] : nullptr);
  }
  w["a"].terminate();
  EXPECT_EQ(w.manager.getCount(0), 1);
  EXPECT_EQ(w.manager.get(0, 0), &w["b"]);

  EXPECT_NE(w.manager.getTaskLeader(3), nullptr);  // the closing leader
  EXPECT_EQ(w.manager.getTaskLeader(4), nullptr);
  EXPECT_EQ(w.manager.getProcLeaderPtr(0, 0), &w.manager.ppProcHead[0]);
  // Three groups of two levels make six list heads, and the last group's last level is index 5.
  // Level 2 is out of range and gives null.
  EXPECT_EQ(w.manager.getProcLeaderPtr(2, 1), &w.manager.ppProcHead[5]);
  EXPECT_EQ(w.manager.getProcLeaderPtr(0, 2), nullptr);

  // A task that never joined a manager gives its handle back when it goes.
  vud::ULong handle = loose->ulHandle;
  // The table holds the address of the task part, which is not the Obj's own address, hence the
  // cast.
  EXPECT_EQ(_sIdManager::get(handle), static_cast<_sTask*>(loose));
  loose->terminate();
  EXPECT_EQ(_sIdManager::get(handle), nullptr);
}

TEST(TaskManager, IdsAndInstanceList) {
  _sIdManager::initialize();
  _sTaskManager first, second, fixed;
  // Id 0 asks for a free id, and numbering starts at 1. The instance list is shared by all
  // managers, so ids 1, 2 and 7 must have been given back by earlier tests.
  first.initialize(0, 1, 1);
  second.initialize(0, 1, 1);
  fixed.initialize(7, 1, 1);
  EXPECT_EQ(first.ulId, 1u);
  EXPECT_EQ(second.ulId, 2u);
  EXPECT_EQ(fixed.ulId, 7u);
  EXPECT_EQ(_sTaskManager::pInstanceList[2], &second);
  EXPECT_EQ(_sTaskManager::pInstanceList[7], &fixed);
  first.terminate();
  EXPECT_EQ(_sTaskManager::pInstanceList[1], nullptr);
  _sTaskManager again;
  again.initialize(0, 1, 1);
  EXPECT_EQ(again.ulId, 1u);  // the freed id is taken again
  for (_sTaskManager* m : {&second, &fixed, &again}) m->terminate();
  EXPECT_EQ(_sIdManager::getUseCount(), 0u);
}

TEST(TaskManager, BadManagerArgumentsAreReported) {
  _sIdManager::initialize();
  // Each row has one bad argument, and the message repeats all three as decimals: 0x10000 prints
  // as 65536.
  struct Case { const char* name; u32 id, groups, levels; const char* message; } cases[] = {
      {"id", 32, 1, 1, "[_sTaskManager] err: bad id 32, groups 1 or levels 1.\n"},
      {"levels", 0, 1, 33, "[_sTaskManager] err: bad id 0, groups 1 or levels 33.\n"},
      {"groups", 0, 0x10000, 1, "[_sTaskManager] err: bad id 0, groups 65536 or levels 1.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sTaskManager m;
    EXPECT_EQ(captureStderr([&] { m.initialize(c.id, c.groups, c.levels); }), c.message);
    EXPECT_EQ(m.ulLevelCount, 0u);
    m.execute();  // nothing to run, nothing to break
    m.terminate();
  }

  // Every id taken.
  _sTaskManager* saved[_sTaskManager::kMaxManagers];
  // Stands in for a manager in every entry, so that the search for an id finds none. The old
  // entries must be put back before the test ends, as the list would otherwise point at this
  // local.
  _sTaskManager placeholder;
  for (u32 i = 0; i < _sTaskManager::kMaxManagers; ++i) {
    saved[i] = _sTaskManager::pInstanceList[i];
    _sTaskManager::pInstanceList[i] = &placeholder;
  }
  _sTaskManager m;
  EXPECT_EQ(captureStderr([&] { m.initialize(0, 1, 1); }), "[_sTaskManager] err: no free manager id.\n");
  for (u32 i = 0; i < _sTaskManager::kMaxManagers; ++i) _sTaskManager::pInstanceList[i] = saved[i];

  // The failed attempt left m unused, so it can start now. The refused second call must not
  // disturb it, or terminate would leave handles in use.
  m.initialize(0, 1, 1);
  EXPECT_EQ(captureStderr([&] { m.initialize(0, 1, 1); }), "[_sTaskManager] err: already initialised.\n");
  m.terminate();
  EXPECT_EQ(_sIdManager::getUseCount(), 0u);
}

// Misuse is reported and changes nothing: the walk afterwards shows the lists intact.
TEST(TaskManager, MisuseIsReportedAndHarmless) {
  struct Case {
    const char* name;
    std::function<void(World&)> misuse;
    const char* message;
    const char* walk;
  } cases[] = {
      {"group out of range",
       [](World& w) {
         Obj* t = new Obj("t");
         t->initialize(&w.manager, 7, _sTask::LINK_GROUP_TAIL, nullptr);
         // A refused task has no flags set and still belongs to the caller, which has to delete
         // it.
         EXPECT_EQ(t->ucFlags, 0);
         delete t;
       },
       "[_sTask] err: no group 7 in the task manager.\n", "a0 g0"},
      {"initialised twice", [](World& w) { w["a"].initialize(&w.manager, 1, _sTask::LINK_GROUP_HEAD, nullptr); },
       "[_sTask] err: task already initialised.\n", "a0 g0"},
      {"no reference task", [](World& w) { w.add("b", "0", 0, _sTask::LINK_AFTER); },
       "[_sTask] err: bad link method 2 or reference; linked at the group's tail.\n", "a0 b0 g0"},
      {"reference in another group", [](World& w) { w.add("b", "0", 0, _sTask::LINK_BEFORE, "g"); },
       "[_sTask] err: bad link method 3 or reference; linked at the group's tail.\n", "a0 b0 g0"},
      {"unknown link method", [](World& w) { w.add("b", "0", 0, static_cast<_sTask::TASK_LINK_METHOD>(9)); },
       "[_sTask] err: bad link method 9 or reference; linked at the group's tail.\n", "a0 b0 g0"},
      {"level out of range", [](World& w) { w.attach("a", 1, 4); },
       "[_sTaskProc] err: level 4 out of range (4 levels).\n", "a0 g0"},
      {"attached twice", [](World& w) { w.attach("a", 0, 2); }, "[_sTaskProc] err: procedure already attached.\n",
       "a0 g0"},
      {"attach to a task that is not in a manager",
       [](World&) {
         // On the stack, so the attach must be refused: a list entry for t would dangle as soon as
         // this function returns.
         Obj t("t");
         t.proc[0].attach(&t, 0, &Obj::p0);
       },
       "[_sTaskProc] err: attach to a task that is not alive.\n", "a0 g0"},
      {"ending a leader", [](World& w) { w.manager.terminateTask(w.manager.getTaskLeader(1)); },
       "[_sTaskManager] err: terminateTask of a task it does not run.\n", "a0 g0"},
      {"ending another manager's task",
       [](World& w) {
         Obj t("t");
         w.manager.terminateTask(&t);
       },
       "[_sTaskManager] err: terminateTask of a task it does not run.\n", "a0 g0"},
      {"terminating the manager from inside the walk",
       [](World& w) {
         // The action is one-shot, so the walk that follows the misuse runs a0 without trying to
         // terminate again.
         w["a"].action[0] = [&w] { w.manager.terminate(); };
         w.manager.execute();
       },
       "[_sTaskManager] err: terminate while the walk runs.\n", "a0 g0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.add("a", "0");
    // g is in group 1 and runs after all of group 0. A task b that falls back to group 0's tail
    // therefore shows between them, as "a0 b0 g0".
    w.add("g", "0", 1);
    std::string out = captureStderr([&] { c.misuse(w); });
    // Compares the whole output, so a second report for the same misuse would fail as well.
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(w.walk(), c.walk);
  }
}

}  // namespace

}  // namespace task_test
