// The game task systems on the real engine task manager: task order, link
// methods, procedures attached or detached during the walk, loop-owned
// managers, the pauses and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/shell/GameState.h"
#include "game/shell/TaskLoop.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/DebugContext.h"

namespace task_system_test {

using ov::_sIdManager;
using ov::_sTask;
using ov::_sTaskManager;

namespace {

// One line of words separated by spaces, so a whole run can be compared with a single literal;
// SetUp empties it.
std::string g_log;

void note(const std::string& text) {
  if (!g_log.empty()) g_log += ' ';
  g_log += text;
}

// A game task with calc (slot 1) and draw (slot 2) logging "name.c" and
// "name.d"; its calc runs a one-shot action.
struct Logged : _acpTask<Logged> {
  // Without a link method the task goes to the head of its group, in front of the older ones. It
  // joins the manager that is on top of the current system at that moment.
  explicit Logged(std::string taskName, TASK_LINK_METHOD method = LINK_GROUP_HEAD, _sTask* ref = nullptr)
      : _acpTask(method, ref), name(std::move(taskName)) {
    attachProc(1, &Logged::calc);
    attachProc(2, &Logged::draw);
  }
  void calc() {
    note(name + ".c");
    if (action) {
      // The action is moved out and cleared before it is called, so it runs once even though calc
      // comes back every frame. It may create tasks or detach this very procedure.
      std::function<void()> once = std::move(action);
      action = nullptr;
      once();
    }
  }
  void draw() { note(name + ".d"); }
  std::string name;
  std::function<void()> action;
};

// A first base in front of the task part, and a calc reached through a
// virtual member function.
struct Padding {
  // The virtual destructor and the words keep the task part of Shifted away from the start of the
  // object, so a procedure call must adjust the object pointer. A wrong adjustment would show in
  // words[2], which Overriding logs as 3.
  virtual ~Padding() = default;
  u64 words[3] = {1, 2, 3};
};
struct Shifted : Padding, _acpTask<Shifted> {
  // The attached pointer names a virtual function, so an Overriding object runs its own calc
  // although the base constructor attached it.
  Shifted() { attachProc(1, &Shifted::calc); }
  virtual void calc() { note("shifted"); }
};
struct Overriding : Shifted {
  void calc() override { note("override" + std::to_string(words[2])); }
};

// The main object's two base managers, built and torn down as it does.
class TaskSystems : public testing::Test {
 protected:
  void SetUp() override {
    _sIdManager::initialize();
    g_log.clear();
    base0 = new _acpTaskManager();
    base0->initialize(0);
    base1 = new _acpTaskManager();
    base1->initialize(1);
    // Tasks made without choosing a system must land in base0, so system 0 is selected last.
    _acpTaskManager::setCurrentSystem(0);
  }
  void TearDown() override {
    // Tears down in the reverse order of SetUp, then resets the pause globals that some tests
    // change, since they would mask levels in later tests.
    delete base1;
    delete base0;
    g_ctxDebug.init();
    g_bContinuePause = false;
  }
  // Runs only base0; loops and base1 must be run by the test itself. The bar marks the end of the
  // frame in the log.
  void frame() {
    base0->execute();
    note("|");
  }

  _acpTaskManager* base0 = nullptr;
  _acpTaskManager* base1 = nullptr;
};

// Each system has a block of 16 ids starting at 1, so the bases get 0 * 16 + 1 = 1 and 1 * 16 + 1
// = 17. A manager stacked on base0 gets the next id, 2.
TEST_F(TaskSystems, BaseManagersTakeIdsOneAndSeventeen) {
  EXPECT_EQ(base0->ulId, 1u);
  EXPECT_EQ(base1->ulId, 17u);
  EXPECT_EQ(_sTaskManager::pInstanceList[1], base0);
  EXPECT_EQ(_sTaskManager::pInstanceList[17], base1);
  EXPECT_EQ(_acpTaskManager::getLevel(0), 1);
  EXPECT_EQ(_acpTaskManager::getLevel(1), 1);
  EXPECT_EQ(_acpTaskManager::getTaskManagerID(1), 17u);
  EXPECT_EQ(base0->ulGroupCount, 1u);
  EXPECT_EQ(base0->ulLevelCount, 4u);
  Logged* task = new Logged("t");  // the manager ends it
  EXPECT_EQ(task->ulUser & 1u, 1u);
  EXPECT_EQ(task->pManager, base0);
}

// All calcs run before the first draw, both in list order. In the last case o is linked first, x
// goes in front of it and p directly behind o, giving x, o, p.
TEST_F(TaskSystems, NewerTasksRunFirstAndLinkMethodsPlaceTasks) {
  struct Case {
    const char* name;
    std::function<void()> create;
    const char* log;
  };
  const Case cases[] = {
      {"newer before older", [] { new Logged("a"); new Logged("b"); new Logged("c"); }, "c.c b.c a.c c.d b.d a.d |"},
      {"the tail goes last",
       [] {
         new Logged("a", _sTask::LINK_GROUP_TAIL);
         new Logged("b");
         new Logged("c", _sTask::LINK_GROUP_TAIL);
       },
       "b.c a.c c.c b.d a.d c.d |"},
      {"a part goes right after its owner",
       [] {
         Logged* owner = new Logged("o");
         new Logged("x");
         new Logged("p", _sTask::LINK_AFTER, owner);
       },
       "x.c o.c p.c x.d o.d p.d |"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    c.create();
    frame();
    EXPECT_EQ(g_log, c.log) << c.name;
    // terminate() takes the task out of the list, so the first one is fetched anew each time until
    // none is left for the next case.
    for (_sTask* t = base0->get(0, 0); t != nullptr; t = base0->get(0, 0)) t->terminate();
  }
}

// The new task is linked behind the running one, where the walk would still reach it, yet neither
// its calc nor its draw runs in that frame.
TEST_F(TaskSystems, ATaskCreatedInCalcRunsFromTheNextFrame) {
  Logged* a = new Logged("a");
  a->action = [] { new Logged("n", _sTask::LINK_GROUP_TAIL); };  // behind the running position
  frame();
  frame();
  EXPECT_EQ(g_log, "a.c a.d | a.c n.c a.d n.d |");
}

// While the procedure is running its slot stays filled, which the log shows as "still". The slot
// is cleared once the call has returned, leaving only the draw, so the count is 1.
TEST_F(TaskSystems, AProcedureDetachingItselfIsDetachedAfterItsCall) {
  Logged* a = new Logged("a");
  a->action = [a] {
    a->detachProc(1);
    note(a->m_proc[1].pTask != nullptr ? "still" : "gone");
  };
  frame();
  EXPECT_EQ(a->m_proc[1].pTask, nullptr);
  EXPECT_EQ(a->ucProcCount, 1);
  frame();
  EXPECT_EQ(g_log, "a.c still a.d | a.d |");
}

TEST_F(TaskSystems, ProceduresReachTheirClassThroughOtherBasesAndVirtualCalls) {
  new Shifted();
  new Overriding();
  frame();
  EXPECT_EQ(g_log, "override3 shifted |");
}

TEST_F(TaskSystems, ALoopOwnsAManagerAboveTheBaseAndItsTasksDieWithIt) {
  mtrLoopManager loops;
  _acpLoop loop;
  loop.set(&loops, "play", 7);
  EXPECT_EQ(loop.getValue(), 7);
  EXPECT_EQ(loop.getLoopManager(), &loops);
  Logged* resident = new Logged("resident");
  // The tests keep handles rather than pointers because a lookup by handle gives null for a
  // deleted task, while the pointer would dangle.
  const u32 residentHandle = resident->ulHandle;

  loops.setMode("play");
  // The first exec() starts the loop, which puts its own manager on top of base0. Tasks created
  // from here on belong to the loop, while the resident made earlier stays in the base.
  loops.exec();
  ASSERT_NE(loop.getTaskManager(), nullptr);
  EXPECT_EQ(loop.getTaskManager()->ulId, 2u);
  EXPECT_EQ(_acpTaskManager::getLevel(0), 2);
  std::vector<u32> handles;
  for (const char* name : {"p", "q", "r"}) handles.push_back((new Logged(name))->ulHandle);
  EXPECT_EQ(loop.getTaskManager()->getCount(0), 3);
  EXPECT_EQ(base0->getCount(0), 1);

  g_log.clear();
  loops.exec();
  frame();
  EXPECT_EQ(g_log, "r.c q.c p.c r.d q.d p.d resident.c resident.d |");

  // finish() deletes the loop's manager and with it p, q and r. Level and instance slot are
  // released, and the resident keeps its handle.
  loop.finish();
  EXPECT_EQ(loop.getTaskManager(), nullptr);
  EXPECT_EQ(_acpTaskManager::getLevel(0), 1);
  for (u32 handle : handles) EXPECT_EQ(_sIdManager::get(handle), nullptr);
  EXPECT_EQ(_sIdManager::get(residentHandle), resident);
  EXPECT_EQ(_sTaskManager::pInstanceList[2], nullptr);
}

// The debug pause and the continue pause each hold back the loop's calc, and the draw pause holds
// back its draw. A step lifts the two debug pauses for that run. The masks are worked out anew on
// every exec(), so one loop can serve all rows.
TEST_F(TaskSystems, PausesMaskTheLoopsLevelsAndLeaveTheBaseAlone) {
  struct Case {
    const char* name;
    bool pause, step, pauseDraw, continuePause;
    const char* log;
  };
  const Case cases[] = {
      {"running", false, false, false, false, "l.c l.d b.c b.d |"},
      {"continue pause", false, false, false, true, "l.d b.c b.d |"},
      {"debug pause", true, false, false, false, "l.d b.c b.d |"},
      {"debug pause with a step", true, true, false, false, "l.c l.d b.c b.d |"},
      {"draw pause", false, false, true, false, "l.c b.c b.d |"},
      {"draw pause with a step", false, true, true, false, "l.c l.d b.c b.d |"},
      {"both pauses", true, false, true, true, "b.c b.d |"},
  };
  // Made before loop.init(), so it belongs to the base and must appear in every row; "l" below is
  // made after it and belongs to the loop.
  new Logged("b");
  _acpLoop loop;
  loop.init();
  new Logged("l");
  for (const Case& c : cases) {
    g_ctxDebug.m_bPause = c.pause;
    g_ctxDebug.m_bStep = c.step;
    g_ctxDebug.m_bPauseDraw = c.pauseDraw;
    g_bContinuePause = c.continuePause;
    g_log.clear();
    loop.exec();
    frame();
    EXPECT_EQ(g_log, c.log) << c.name;
  }
  loop.finish();
}

TEST_F(TaskSystems, AStepLetsTheUpdatesAfterItThroughUntilTheNextDebugExec) {
  _acpLoop loop;
  loop.init();
  new Logged("l");
  g_ctxDebug.m_bPause = true;
  auto gameFrame = [&](bool stepAfterDebugExec) {
    // This call ends the previous step, so a step has to be set after it to have an effect in the
    // same frame. That is why the second frame logs l.c and the third does not.
    dbgUserExec(nullptr);
    if (stepAfterDebugExec) g_ctxDebug.m_bStep = true;
    loop.exec();
    note("|");
  };
  gameFrame(false);
  gameFrame(true);
  gameFrame(false);
  EXPECT_EQ(g_log, "l.d | l.c l.d | l.d |");
  loop.finish();
}

// The loop's manager is stacked on system 0 only, so system 1 still has its base on top and takes
// the layout task.
TEST_F(TaskSystems, TasksOfSystemOneGoToManagerSeventeenWhileALoopRuns) {
  _acpLoop loop;
  loop.init();
  _acpTaskManager::setCurrentSystem(1);
  Logged* layout = new Logged("layout");
  _acpTaskManager::setCurrentSystem(0);
  Logged* game = new Logged("game");
  EXPECT_EQ(layout->pManager, base1);
  EXPECT_EQ(game->pManager, loop.getTaskManager());
  base1->execute();
  EXPECT_EQ(_acpTaskManager::getSystem(), 1);
  EXPECT_EQ(g_log, "layout.c layout.d");
  // Executing base1 left system 1 selected, so the test goes back to system 0 itself.
  _acpTaskManager::setCurrentSystem(0);
  loop.finish();
}

TEST_F(TaskSystems, ARestartedLoopReplacesItsManager) {
  _acpLoop loop;
  loop.init();
  const u32 handle = (new Logged("old"))->ulHandle;
  // The second init() drops the first manager with its task before making the new one, so the
  // level stays at 2 instead of growing to 3.
  loop.init();
  EXPECT_EQ(_acpTaskManager::getLevel(0), 2);
  EXPECT_EQ(_sIdManager::get(handle), nullptr);
  loop.finish();
  EXPECT_EQ(_acpTaskManager::getLevel(0), 1);
}

using TaskSystemsDeathTest = TaskSystems;

// The fixture's base is the first manager, six more fill the system, and the seventh pass asks for
// the eighth. The statement runs in a child process, so the managers of the test itself stay as
// they were.
TEST_F(TaskSystemsDeathTest, AnEighthManagerStops) {
  EXPECT_DEATH(
      {
        for (int i = 0; i < 7; ++i) (new _acpTaskManager())->initialize(0);
      },
      "task system 0 holds 7 managers already");
}

// The managers of a system form a stack and must be destroyed from the top down. Here the second
// is deleted while a third still lies on it.
TEST_F(TaskSystemsDeathTest, DestroyingAManagerBelowTheTopStops) {
  EXPECT_DEATH(
      {
        _acpTaskManager* second = new _acpTaskManager();
        second->initialize(0);
        (new _acpTaskManager())->initialize(0);
        delete second;
      },
      "destroyed below the top");
}

// With its only manager gone, system 1 has nothing a new task could join. The deletion happens in
// the child process, so TearDown still finds base1 intact.
TEST_F(TaskSystemsDeathTest, ATaskWithoutAManagerStops) {
  EXPECT_DEATH(
      {
        delete base1;
        base1 = nullptr;
        _acpTaskManager::setCurrentSystem(1);
        new Logged("lost");
      },
      "task system 1 has no task manager");
}

// Reads the globals without setting them first, so tests that run earlier in the same process must
// restore what they change, as the TaskSystems fixture does with g_bContinuePause.
TEST(GameState, GlobalsStartWithTheirTableValues) {
  EXPECT_EQ(g_pAcpMain, nullptr);
  EXPECT_EQ(pLoopManager, nullptr);
  EXPECT_EQ(pCbordLoop, nullptr);
  EXPECT_EQ(pAdvLoop, nullptr);
  EXPECT_EQ(pGameLoop, nullptr);
  EXPECT_FALSE(g_bTestMode);
  EXPECT_EQ(g_iSystemShutdown, 0);
  EXPECT_EQ(g_iSystemErrorStop, 0);
  EXPECT_EQ(g_iSystemEmergency, 0);
  EXPECT_EQ(g_iSystemSafety, 0);
  EXPECT_FALSE(g_bContinuePauseReq);
  EXPECT_FALSE(g_bContinuePause);

  const char* files[] = {"./dummy_spcabi",   "./dummy_seri",         "./dummy_jvs",
                         "./dummy_autoplay", "./dummy_dispmatching", "./dummy_disptime",
                         "./dummy_debug_sound", "./dummy_spiderjumpdebug", "./dummy_dispseatcommand"};
  bool* flags[] = {&g_bSpecialCabinet, &g_bSerialComm,   &g_bJVSConnect,        &g_bNotAutoPlayCheck,
                   &g_bNotDispMatching, &g_bNotDispTime, &g_bNotDebugSound,     &g_bNextSpiderWallJump,
                   &g_bNotDispSeatCommand};
  // One index walks the table and both lists, so a marker that is added or moved in the table
  // needs the same change in files and flags. Each flag starts true.
  for (int i = 0; i < kCabinetMarkerCount; ++i) {
    EXPECT_STREQ(kCabinetMarkers[i].file, files[i]);
    EXPECT_EQ(kCabinetMarkers[i].flag, flags[i]) << files[i];
    EXPECT_TRUE(*flags[i]) << files[i];
  }
}

}  // namespace

}  // namespace task_system_test
