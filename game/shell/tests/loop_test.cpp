// The loop manager's switching, told by a call log, and the frame counter.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/shell/Counter.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/TopLoops.h"
#include "game/shell/debug/Console.h"

namespace loop_test {

namespace {

// Shared by every LogLoop. Constructing a Loops clears it, so a test that compares the log must
// build its Loops first.
std::string g_log;

// Puts one space between entries and none in front of the first, so a whole log can be compared
// with a single literal.
void note(const std::string& text) {
  if (!g_log.empty()) g_log += ' ';
  g_log += text;
}

struct LogLoop : mtrLoop {
  // The tag is separate from the name given to the manager. That is how the log tells bdup from
  // hdup, which are both registered as "dup".
  explicit LogLoop(std::string loopTag) : tag(std::move(loopTag)) {}
  void init() override { note(tag + ".init"); }
  void exec() override {
    note(tag + ".exec");
    if (onExec) {
      // The action is moved out and the member emptied before the call, so it runs in one frame
      // only, and an action installed during the call would not be wiped afterwards.
      std::function<void()> once = std::move(onExec);
      onExec = nullptr;
      once();
    }
  }
  void finish() override { note(tag + ".finish"); }
  std::string tag;
  std::function<void()> onExec;
};

// Heads a, b, c and h (named "dup"), registered in that order; a2 follows a
// and bdup (also named "dup") follows b.
struct Loops {
  Loops() {
    g_log.clear();
    for (const char* tag : {"a", "a2", "b", "bdup", "c", "hdup"}) loops[tag] = std::make_unique<LogLoop>(tag);
    // The order of these calls is part of the test data: a lookup by name takes the earlier chain,
    // so "dup" finds bdup behind b before the later head hdup. The third argument names the loop
    // that the new one follows.
    manager.set(loops["a"].get(), "a");
    manager.set(loops["a2"].get(), "a2", loops["a"].get());
    manager.set(loops["b"].get(), "b");
    manager.set(loops["bdup"].get(), "dup", loops["b"].get());
    manager.set(loops["c"].get(), "c");
    manager.set(loops["hdup"].get(), "dup");
  }
  // The tag must be one of the six made in the constructor; for another one the map would insert
  // an empty pointer, which is then dereferenced.
  LogLoop& operator[](const char* tag) { return *loops[tag]; }

  // Steps: "mode X" (X "null" passes a null name), "exec" (logged as "|"
  // after the frame), "loop" (restart the current loop), "push X", "pop",
  // "switch X" (the current loop's next exec asks for X).
  void run(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      std::istringstream in(step);
      std::string verb, arg;
      in >> verb >> arg;
      // The pointer refers to arg, which lives for this step only. A verb without an argument,
      // such as "exec", leaves arg empty.
      const char* name = arg == "null" ? nullptr : arg.c_str();
      if (verb == "mode") {
        manager.setMode(name);
      } else if (verb == "exec") {
        manager.exec();
        // Marks the end of the frame, so the log shows in which frame each call happened and not
        // just the order.
        note("|");
      } else if (verb == "loop") {
        // Needs a current loop, so an "exec" that starts one has to come before this step; the
        // same holds for "switch".
        manager.getCurrent()->loop();
      } else if (verb == "push") {
        manager.push(name);
      } else if (verb == "pop") {
        manager.pop();
      } else if (verb == "switch") {
        // The cast holds because Loops registers nothing but LogLoop objects. The lambda copies
        // arg, since it runs in a later step, when this step's strings are gone.
        static_cast<LogLoop*>(manager.getCurrent())->onExec = [this, arg] { manager.setMode(arg.c_str()); };
      }
    }
  }

  // Declared before the manager so that it is destroyed after it; the manager is given plain
  // pointers to these loops.
  std::map<std::string, std::unique_ptr<LogLoop>> loops;
  mtrLoopManager manager;
};

struct SwitchCase {
  const char* name;
  std::vector<std::string> steps;
  const char* log;
};

// In the first row the second frame still logs a.exec, because b is asked for from inside it. The
// third frame then logs a.finish, b.init and b.exec, so a new loop is initialised and executed in
// the same frame.
const SwitchCase kSwitchCases[] = {
    {"a switch asked for in frame N runs at the start of frame N+1",
     {"mode a", "exec", "switch b", "exec", "exec"},
     "a.init a.exec | a.exec | a.finish b.init b.exec |"},
    {"the second of two setMode calls wins; the current loop is finished",
     {"mode a", "exec", "mode b", "mode c", "exec"},
     "a.init a.exec | a.finish c.init c.exec |"},
    {"setMode of the current loop finishes and starts it again",
     {"mode a", "exec", "mode a", "exec"},
     "a.init a.exec | a.finish a.init a.exec |"},
    {"of two loops with one name the earlier chain wins",
     {"mode dup", "exec"},
     "bdup.init bdup.exec |"},
    {"setMode(null) goes to the chain successor",
     {"mode a", "exec", "mode null", "exec"},
     "a.init a.exec | a.finish a2.init a2.exec |"},
    {"setMode(null) without a successor changes nothing",
     {"mode a2", "exec", "mode null", "exec"},
     "a2.init a2.exec | a2.exec |"},
    {"setMode(null) without a current loop changes nothing",
     {"mode null", "exec"},
     "|"},
    {"loop() runs init again instead of exec",
     {"mode a", "exec", "loop", "exec", "exec"},
     "a.init a.exec | a.init | a.exec |"},
    {"a name no loop carries changes nothing",
     {"mode a", "exec", "mode nowhere", "exec"},
     "a.init a.exec | a.exec |"},
    {"push switches and pop comes back",
     {"mode a", "exec", "push b", "exec", "pop", "exec"},
     "a.init a.exec | a.finish b.init b.exec | b.finish a.init a.exec |"},
    {"pop with nothing pushed is refused",
     {"mode a", "exec", "pop", "exec"},
     "a.init a.exec | a.exec |"},
};

TEST(LoopManager, SwitchesFollowTheCallLog) {
  for (const SwitchCase& c : kSwitchCases) {
    // A new set for each row, so that no current loop, pushed entry or log text carries over.
    Loops loops;
    loops.run(c.steps);
    EXPECT_EQ(g_log, c.log) << c.name;
  }
}

TEST(LoopManager, CounterReadsOneAfterTheFirstFrameAndQueriesSeeCurrentAndPending) {
  Loops loops;
  // Before the first frame the loop is pending but not yet current, so checkNextMode and checkMode
  // give different answers.
  loops.manager.setMode("a");
  EXPECT_TRUE(loops.manager.checkNextMode("a"));
  EXPECT_FALSE(loops.manager.checkMode("a"));
  loops.manager.exec();
  EXPECT_EQ(loops["a"].getCounter().getInt(), 1);
  EXPECT_TRUE(loops.manager.checkMode("a"));
  // Asking uses the answer up: the second call is false until the loop is started again.
  EXPECT_TRUE(loops["a"].initCheck());
  EXPECT_FALSE(loops["a"].initCheck());
  loops.manager.exec();
  EXPECT_EQ(loops["a"].getCounter().getInt(), 2);
  // A restarted loop counts from 0 again, and initCheck answers once more.
  loops.manager.setMode("a");
  loops.manager.exec();
  EXPECT_EQ(loops["a"].getCounter().getInt(), 1);
  EXPECT_TRUE(loops["a"].initCheck());
}

TEST(LoopManager, RefusalsAreReportedOnTheConsole) {
  vrtest::ConsoleCapture console;
  // The flag belongs to the global console, so its old value is kept and put back once the
  // refusals have been provoked.
  bool* echo = g_dbgConsole.getDebugOutFlag();
  const bool saved = *echo;
  *echo = true;
  Loops loops;
  loops.manager.setMode("nowhere");
  loops.manager.pop();
  // Null pushes fill the stack without asking for a switch, as there is no current loop whose
  // successor could be taken. The push of "a" is then one too many, and it must not leave "a"
  // pending.
  for (int i = 0; i < mtrLoopManager::kStackSize; ++i) loops.manager.push(nullptr);
  loops.manager.push("a");
  EXPECT_EQ(loops.manager.getPending(), nullptr);
  // A loop that is already registered is refused under a second name and keeps its first one.
  loops.manager.set(&loops["a"], "again");
  EXPECT_STREQ(loops["a"].getName(), "a");
  *echo = saved;

  const std::vector<std::string> lines = console.lines();
  // One line for each of the four refusals, in call order, so the pushes that fitted printed
  // nothing. The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ERROR:[mtrLoopManager] setMode: no loop named \"nowhere\".\n");
  EXPECT_NE(lines[1].find("pop"), std::string::npos);
  EXPECT_NE(lines[2].find("push"), std::string::npos);
  EXPECT_NE(lines[3].find("registered already"), std::string::npos);
}

TEST(LoopManager, LongNamesAreCutTo31Characters) {
  LogLoop loop("long");
  mtrLoopManager manager;
  const std::string name(40, 'n');
  manager.set(&loop, name.c_str());
  EXPECT_EQ(std::string(loop.getName()), name.substr(0, 31));
  // The full 40 characters still find the loop stored under 31, so a lookup must disregard what
  // lies beyond the cut.
  manager.setMode(name.c_str());
  EXPECT_TRUE(manager.checkNextMode(name.substr(0, 31).c_str()));
}

// A switch whose loop did not fill it only names the loop; a filled one is
// called with its kind.
TEST(TopLoops, SwitchesGoThroughTheLoopsOrByName) {
  const TopLoopSwitches saved = g_topLoopSwitches;
  LogLoop cbord("cbord"), adv("adv");
  mtrLoopManager manager;
  manager.set(&cbord, "cbord");
  manager.set(&adv, "adv");
  // Points to a local manager, so it has to be reset before the test returns.
  pLoopManager = &manager;
  // With the switches empty, the goto functions fall back to setMode by loop name.
  g_topLoopSwitches = TopLoopSwitches{};
  gotoAdvLoop(false);
  EXPECT_TRUE(manager.checkNextMode("adv"));
  gotoCbordLoop3();
  EXPECT_TRUE(manager.checkNextMode("cbord"));

  // Static, so the lambdas can reach it without a capture; it is cleared because it outlives one
  // run of the test.
  static std::vector<int> kinds;
  kinds.clear();
  g_topLoopSwitches.cbord = [](int kind) { kinds.push_back(kind); };
  // 11 and 10 stand for true and false, apart from the kinds 0, 2, 3 and 4 that the cbord
  // functions pass.
  g_topLoopSwitches.adv = [](bool evasion) { kinds.push_back(evasion ? 11 : 10); };
  gotoCbordLoop();
  gotoCbordLoop2();
  gotoCbordLoop3();
  gotoCbordLoop4();
  gotoAdvLoop(true);
  gotoAdvLoop(false);
  EXPECT_EQ(kinds, (std::vector<int>{0, 2, 3, 4, 11, 10}));
  g_topLoopSwitches = saved;
  pLoopManager = nullptr;
}

struct CounterCase {
  const char* name;
  std::function<void(mtrCounter&)> steps;
  f32 value;
  // After set and mul this is the result before clamping, e.g. 600000 * 2 = 1200000; after add and
  // addFrame it is the value before the step.
  f32 prev;
  s32 integer;
  std::function<bool(const mtrCounter&)> query;  // optional, must hold
};

// check covers the range from the previous value, excluded, to the current one, included: going
// from 0 to 1 it accepts 0.5 and 1 but not 0. blink holds while the count modulo the period is
// below the second argument: 37 % 10 = 7 is below 8 but not below 7, and a period of 0 gives
// false. A count of -1 is read as 4294967295, whose remainder is 5.
const CounterCase kCounterCases[] = {
    {"add stops at the maximum", [](mtrCounter& c) { c.set(999999); c.add(5); }, 999999, 999999, 999999, nullptr},
    {"a negative add stops at the minimum", [](mtrCounter& c) { c.set(-999998); c.add(-3); }, -999999, -999998,
     -999999, nullptr},
    {"set clamps, the previous value is unclamped", [](mtrCounter& c) { c.set(2e6f); }, 999999, 2e6f, 999999,
     nullptr},
    {"the integer copy of -0.5 is 0", [](mtrCounter& c) { c.set(-0.5f); }, -0.5f, -0.5f, 0, nullptr},
    {"the integer copy truncates toward zero", [](mtrCounter& c) { c.set(-1.75f); }, -1.75f, -1.75f, -1, nullptr},
    {"addFrame ignores gInter", [](mtrCounter& c) { c.set(1); c.addFrame(2); }, 3, 1, 3, nullptr},
    {"mul keeps the unclamped previous value", [](mtrCounter& c) { c.set(600000); c.mul(2); }, 999999, 1200000,
     999999, nullptr},
    {"check sees a crossing going up", [](mtrCounter& c) { c.set(0); c.add(1); }, 1, 0, 1,
     [](const mtrCounter& c) { return c.check(0.5f) && c.check(1) && !c.check(0) && !c.check(1.5f); }},
    {"check sees a crossing going down", [](mtrCounter& c) { c.set(2); c.add(-1); }, 1, 2, 1,
     [](const mtrCounter& c) { return c.check(1.5f) && c.check(1) && !c.check(2) && !c.check(0.5f); }},
    {"blink compares the integer copy mod the period", [](mtrCounter& c) { c.set(37); }, 37, 37, 37,
     [](const mtrCounter& c) { return c.blink(10, 8) && !c.blink(10, 7) && !c.blink(0, 1); }},
    {"blink takes a negative count as unsigned", [](mtrCounter& c) { c.set(-1); }, -1, -1, -1,
     [](const mtrCounter& c) { return c.blink(10, 6) && !c.blink(10, 5); }},
    {"gPause stops add, addFrame and mul but not set",
     [](mtrCounter& c) {
       // The flag is shared by all counters, so the row has to switch it off again before it ends.
       mtrCounter::gPause = true;
       c.set(5);
       c.add(1);
       c.addFrame(1);
       c.mul(3);
       mtrCounter::gPause = false;
     },
     5, 5, 5, nullptr},
};

TEST(Counter, Table) {
  for (const CounterCase& c : kCounterCases) {
    mtrCounter counter;
    c.steps(counter);
    // Exact comparison works because these values, up to 2000000 in size, are represented exactly
    // in a float.
    EXPECT_EQ(counter.get(), c.value) << c.name;
    EXPECT_EQ(counter.getPrev(), c.prev) << c.name;
    EXPECT_EQ(counter.getInt(), c.integer) << c.name;
    // Rows without a query hold an empty function, and calling that would throw.
    if (c.query) {
      EXPECT_TRUE(c.query(counter)) << c.name;
    }
  }
}

}  // namespace

}  // namespace loop_test
