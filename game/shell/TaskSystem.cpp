/*
 * Keeps a stack of managers for each task system in static arrays shared by all managers, with a
 * level that indexes the top entry. initialize derives the engine id from the level and then
 * pushes; the destructor pops and then ends the engine manager. A new task takes no manager
 * argument: its constructor reads the current system and joins whatever manager is on top there,
 * so the current system must be right before a task is created.
 */
#include "game/shell/TaskSystem.h"

#include "base/platform/Platform.h"

using ov::_sTask;
using ov::_sTaskManager;
using vud::EL_ERROR;
using vud::EL_FATAL;
using vud::Platform;

_acpTaskManager* _acpTaskManager::s_pCurrentTaskManager[kSystems][kStackEntries] = {};
int _acpTaskManager::s_iCurrentLevel[kSystems] = {};
bool _acpTaskManager::s_bInit[kSystems] = {};
int _acpTaskManager::s_iCurrentSystem = 0;

bool _acpTaskManager::validSystem(int system) {
  if (system >= 0 && system < kSystems) return true;
  Platform::diagnosis(EL_ERROR, "[_acpTaskManager] err: no task system %d.\n", system);
  return false;
}

void _acpTaskManager::initializeAcpTaskManager(int system) {
  if (!validSystem(system)) return;
  for (_acpTaskManager*& entry : s_pCurrentTaskManager[system]) entry = nullptr;
  s_bInit[system] = true;
}

bool _acpTaskManager::stackFull(int system) {
  if (s_iCurrentLevel[system] < kMaxLevel) return false;
  // An eighth entry would lie past the system's stack.
  Platform::diagnosis(EL_FATAL, "[_acpTaskManager] err: task system %d holds %d managers already.\n", system,
                      kMaxLevel);
  return true;
}

void _acpTaskManager::push(int system) {
  if (stackFull(system)) return;
  // The level rises before the store, so the first manager lands in entry 1 and a level of 0 reads
  // the null entry.
  s_iCurrentLevel[system] += 1;
  s_pCurrentTaskManager[system][s_iCurrentLevel[system]] = this;
}

void _acpTaskManager::initialize(int system) {
  if (!validSystem(system)) return;
  if (!s_bInit[system]) initializeAcpTaskManager(system);
  // Tested before the engine manager is built, so that no id past the system's stack is ever used.
  // push tests again because pushLevel reaches it without this check.
  if (stackFull(system)) return;
  m_iSystem = system;
  // The id is worked out before the push, hence the + 1. With one manager already in system 1 it
  // is 16 + 1 + 1 = 18, the value getTaskManagerID(1) gives once push has raised the level to 2.
  _sTaskManager::initialize(static_cast<u32>(system) * kIdsPerSystem + static_cast<u32>(s_iCurrentLevel[system]) + 1,
                            kGroups, kLevels);
  push(system);
}

void _acpTaskManager::pop() {
  int& level = s_iCurrentLevel[m_iSystem];
  if (level > 0 && s_pCurrentTaskManager[m_iSystem][level] == this) {
    s_pCurrentTaskManager[m_iSystem][level] = nullptr;
    level -= 1;
    return;
  }
  // Not on top: the search tells a manager buried in the stack, which is fatal, from one that was
  // never pushed or is already popped, which passes silently.
  for (int i = 1; i < kStackEntries; ++i) {
    if (s_pCurrentTaskManager[m_iSystem][i] == this) {
      // Its tasks' ids would be taken by the next push while the managers
      // above it still run.
      Platform::diagnosis(EL_FATAL,
                          "[_acpTaskManager] err: manager %d of task system %d destroyed below the top (%d).\n", i,
                          m_iSystem, level);
      return;
    }
  }
}

_acpTaskManager::~_acpTaskManager() {
  // Popped before its tasks are destroyed, so a task created during that teardown cannot join the
  // dying manager.
  pop();
  _sTaskManager::terminate();
}

void _acpTaskManager::execute() {
  // Tasks created during the walk join the top of this manager's system. The setting stays after
  // the walk, until another execute or setCurrentSystem changes it.
  s_iCurrentSystem = m_iSystem;
  _sTaskManager::execute();
}

void _acpTaskManager::setCurrentSystem(int system) {
  if (validSystem(system)) s_iCurrentSystem = system;
}

int _acpTaskManager::getLevel(int system) { return validSystem(system) ? s_iCurrentLevel[system] : 0; }

u32 _acpTaskManager::getTaskManagerID(int system) {
  if (!validSystem(system)) return 0;
  return static_cast<u32>(system) * kIdsPerSystem + static_cast<u32>(s_iCurrentLevel[system]);
}

_acpTaskManager* _acpTaskManager::getCurrentTaskManagerPtr() {
  return s_pCurrentTaskManager[s_iCurrentSystem][s_iCurrentLevel[s_iCurrentSystem]];
}

void _acpTaskManager::pushLevel(int system) {
  if (!validSystem(system)) return;
  m_iSystem = system;
  push(system);
}

// Drops the top entry, whichever manager it holds, without deleting that manager; an empty system
// is left alone.
void _acpTaskManager::popLevel(int system) {
  if (!validSystem(system) || s_iCurrentLevel[system] == 0) return;
  s_pCurrentTaskManager[system][s_iCurrentLevel[system]] = nullptr;
  s_iCurrentLevel[system] -= 1;
}

void _acpTaskManager::terminate(int system) {
  if (!validSystem(system)) return;
  popLevel(system);
  _sTaskManager::terminate();
}

_acpTaskBase::_acpTaskBase(TASK_LINK_METHOD method, _sTask* ref) {
  ulUser |= USER_FLAG_GAME_TASK;
  const int system = _acpTaskManager::getSystem();
  _acpTaskManager* manager = _acpTaskManager::getCurrentTaskManagerPtr();
  if (manager == nullptr) {
    Platform::diagnosis(EL_FATAL, "[_acpTask] err: task system %d has no task manager to take the task.\n", system);
    return;
  }
  // The top manager's id doubles as its index in the engine's list: in system 0 with two managers
  // pushed, the task joins instance 2.
  initialize(_sTaskManager::pInstanceList[_acpTaskManager::getTaskManagerID(system)], 0, method, ref);
}
