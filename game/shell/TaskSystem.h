// The game's two task systems and the base of every game task.
//
// System 0 runs the game tasks, system 1 the 2D layout tasks. Each system is
// a stack of up to seven engine task managers (_acpTaskManager), one group
// and four levels each (0 control, 1 calc, 2 draw, 3 free). A manager's
// engine id, its index in _sTaskManager::pInstanceList, is
// system * 16 + level + 1, where level counts the managers pushed before it in
// that system: the main object's base managers are 1 and 17, a loop's manager
// on top of the system-0 base is 2.
//
// A game task (_acpTask<T>) joins group 0 of the manager on top of the
// current system when it is constructed, so whoever pushed that manager owns
// the task's life: deleting the manager destroys every task registered in it.
// Tasks are linked at the head of the group by default, so newer tasks run
// before older ones within a level.
//
// Programming errors stop the program with a fatal diagnosis: an eighth
// manager in one system, destroying a manager that is not the top of its
// system, constructing a task while the current system has no manager.
//
// Main thread only; the statics are plain.
#pragma once

#include "base/platform/Types.h"
#include "engine/task/Task.h"
#include "engine/task/TaskManager.h"

class _acpTaskManager : public ov::_sTaskManager {
 public:
  static constexpr int kSystems = 2;
  static constexpr int kStackEntries = 8;  // entry 0 stays null
  static constexpr int kMaxLevel = kStackEntries - 1;
  static constexpr u32 kGroups = 1;
  static constexpr u32 kLevels = 4;
  static constexpr u32 kIdsPerSystem = 16;

  enum Level : u32 { LEVEL_CONTROL = 0, LEVEL_CALC = 1, LEVEL_DRAW = 2, LEVEL_FREE = 3 };

  _acpTaskManager() = default;
  // Pops the manager off its system (it must be the top) and destroys every
  // task still registered in it.
  ~_acpTaskManager() override;

  // Builds the engine manager under the id of the system's next level and
  // pushes it; the first call for a system clears its stack.
  void initialize(int system);
  // Makes the manager's system current, then runs the engine walk.
  void execute();

  // The current system, which receives new tasks.
  static int getSystem() { return s_iCurrentSystem; }
  static void setCurrentSystem(int system);
  // Managers pushed in the system.
  static int getLevel(int system);
  // Engine id of the system's top manager: system * 16 + level.
  static u32 getTaskManagerID(int system);
  // The top manager of the current system, or null.
  static _acpTaskManager* getCurrentTaskManagerPtr();

  // Present for completeness; nothing in the game calls them.
  static void initializeAcpTaskManager(int system);
  void pushLevel(int system);
  static void popLevel(int system);
  void terminate(int system);

  int getSystemNumber() const { return m_iSystem; }

  static _acpTaskManager* s_pCurrentTaskManager[kSystems][kStackEntries];
  static int s_iCurrentLevel[kSystems];
  static bool s_bInit[kSystems];
  static int s_iCurrentSystem;

 private:
  static bool validSystem(int system);
  static bool stackFull(int system);
  void push(int system);
  void pop();

  int m_iSystem = 0;
};

// The part of _acpTask that does not depend on T.
class _acpTaskBase : public ov::_sTask {
 public:
  static constexpr int kProcSlots = 4;
  static constexpr u32 USER_FLAG_GAME_TASK = 0x1;

 protected:
  // Joins group 0 of the current system's top manager by method (ref for
  // LINK_AFTER and LINK_BEFORE).
  _acpTaskBase(TASK_LINK_METHOD method, ov::_sTask* ref);
};

// Base of every game task class T (T derives from _acpTask<T>, not
// necessarily as its first base). Slot i of m_proc is attached at level i;
// the derived constructor attaches the slots it needs. A task ends through
// the engine (terminate(), or its manager's end), which detaches its
// procedures first.
template <class T>
class _acpTask : public _acpTaskBase {
 public:
  using Member = void (T::*)();

  explicit _acpTask(TASK_LINK_METHOD method = LINK_GROUP_HEAD, ov::_sTask* ref = nullptr)
      : _acpTaskBase(method, ref) {}

  // Attaches slot `slot` at level `slot` with the member function.
  void attachProc(u32 slot, Member member) {
    if (slot < kProcSlots) m_proc[slot].attach(this, slot, member);
  }
  void detachProc(u32 slot) {
    if (slot < kProcSlots) m_proc[slot].detach();
  }

  ov::_sTaskProc<T> m_proc[kProcSlots];
};
