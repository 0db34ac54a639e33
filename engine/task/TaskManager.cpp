/*
 * Runs procedures in level, then group, then list order, and afterwards ends or ages the tasks
 * that own them. One task list threads through an array of leaders, while ppProcHead holds a
 * separate procedure list for each group and level, so running a level does not search the tasks.
 * Ending a task goes through endTask(), either at once from terminateTask() or later from the task
 * walk in execute() when FLAG_KILL was set. The fields pRunningProc, pRunningTask and bEndingTasks
 * decide which of the two applies, so they must be accurate around every call into task code.
 */
#include "engine/task/TaskManager.h"

#include "base/platform/Platform.h"
#include "engine/task/IdManager.h"

namespace ov {

using vud::EL_ERROR;
using vud::Platform;

// initialize() never fills entry 0, because id 0 asks for a search that starts at 1.
_sTaskManager* _sTaskManager::pInstanceList[kMaxManagers] = {};

_sTaskManager::_sTaskManager() = default;

_sTaskManager::~_sTaskManager() = default;

void _sTaskManager::initialize(u32 id, u32 groups, u32 levels) {
  // A non-null pLeader marks the manager as initialised; release() clears it, so initialize() may
  // run again after terminate().
  if (pLeader != nullptr) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: already initialised.\n");
    return;
  }
  // Groups are 16-bit in a task; levels are bits of a task's level mask.
  if (levels > kMaxLevels || groups > 0xFFFFu || id >= kMaxManagers) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: bad id %u, groups %u or levels %u.\n", id, groups,
                        levels);
    return;
  }
  if (id == 0) {
    for (id = 1; id < kMaxManagers && pInstanceList[id] != nullptr; ++id) {
    }
    if (id == kMaxManagers) {
      Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: no free manager id.\n");
      return;
    }
  }

  pGroupTaskCount = new s32[groups != 0 ? groups : 1]();
  // The extra leader closes the last group, so pLeader[group + 1] exists for every valid group.
  // Each leader also takes a handle when constructed.
  pLeader = new _sTask[groups + 1];
  ppProcHead = new _sTaskProcBase*[groups * levels != 0 ? groups * levels : 1]();
  pLevelCounter = static_cast<u32*>(Platform::raw_malloc(sizeof(u32) * (levels != 0 ? levels : 1)));
  if (pGroupTaskCount == nullptr || pLeader == nullptr || ppProcHead == nullptr || pLevelCounter == nullptr) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: out of memory for %u groups and %u levels.\n", groups,
                        levels);
    release();
    return;
  }
  for (u32 level = 0; level < levels; ++level) pLevelCounter[level] = 0;
  for (u32 i = 0; i <= groups; ++i) {
    _sTask& leader = pLeader[i];
    leader.usGroup = static_cast<u16>(i);
    leader.ucFlags = _sTask::FLAG_ALIVE | _sTask::FLAG_LEADER;
    leader.pManager = this;
    leader.pPrev = i > 0 ? &pLeader[i - 1] : nullptr;
    leader.pNext = i < groups ? &pLeader[i + 1] : nullptr;
  }
  // The counts are set only once the arrays are ready; until then they are 0 and execute() has
  // nothing to walk.
  ulGroupCount = groups;
  ulLevelCount = levels;
  ulId = id;
  pInstanceList[id] = this;
}

void _sTaskManager::execute() {
  for (u32 level = 0; level < ulLevelCount; ++level) {
    if ((ulLevelDisable >> level & 1u) != 0) continue;
    // With the counter at 4, procedures with a clear parity bit run and get it set. The counter
    // then becomes 5, which matches them again in the next walk.
    const u8 parity = (pLevelCounter[level] & 1u) != 0 ? _sTaskProcBase::FLAG_PARITY : 0;
    for (u32 group = 0; group < ulGroupCount; ++group) {
      // The next procedure is read only after the call: anything the call
      // unlinks at once has already updated this procedure's links.
      for (_sTaskProcBase* proc = ppProcHead[group * ulLevelCount + level]; proc != nullptr;
           proc = proc->pLevelNext) {
        pRunningProc = proc;
        pRunningTask = proc->pTask;
        if ((pRunningTask->ucFlags & _sTask::FLAG_KILL) == 0 &&
            (proc->ucFlags & _sTaskProcBase::FLAG_PARITY) == parity) {
          if ((proc->ucFlags & _sTaskProcBase::FLAG_INACTIVE) == 0) proc->call();
          // An inactive procedure flips too, or it would be out of step once reactivated. Touching
          // proc here is valid because detaching it or killing its task during its own call only
          // sets a flag.
          proc->ucFlags ^= _sTaskProcBase::FLAG_PARITY;
        }
        pRunningProc = nullptr;
        pRunningTask = nullptr;
        // pRunningProc must be null by now, or detach() would merely set the flag again. The
        // detached procedure keeps its pLevelNext, so the loop can still step on.
        if ((proc->ucFlags & _sTaskProcBase::FLAG_DETACH) != 0) proc->detach();
      }
    }
  }

  // While killed tasks are being deleted, kills that their destructors cause
  // are deferred as well, so no task the walk still has to visit is freed
  // under it; a deferred kill behind the walk waits for the next walk.
  bEndingTasks = true;
  _sTask* next = nullptr;
  for (_sTask* task = pLeader; task != nullptr; task = next) {
    // Read before endTask(), which deletes the task.
    next = task->pNext;
    if ((task->ucFlags & _sTask::FLAG_LEADER) != 0) continue;
    if ((task->ucFlags & _sTask::FLAG_KILL) != 0) {
      endTask(task);
    } else if ((task->ucFlags & _sTask::FLAG_TIMER) != 0) {
      task->ulFrameCount += 1;
      // A countdown of 2 becomes 1 in the first walk and 0 in the second, which sets
      // ulCountdownEnded. A countdown already at 0 stays there and sets nothing.
      if (task->ulCountdown != 0 && --task->ulCountdown == 0) task->ulCountdownEnded = 1;
    }
  }
  bEndingTasks = false;

  for (u32 level = 0; level < ulLevelCount; ++level) {
    // A disabled level keeps its counter because its procedures did not flip their parity either.
    if ((ulLevelDisable >> level & 1u) == 0) pLevelCounter[level] += 1;
  }
}

void _sTaskManager::terminateTask(_sTask* task) {
  if (task == nullptr || task->pManager != this || (task->ucFlags & _sTask::FLAG_LEADER) != 0) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: terminateTask of a task it does not run.\n");
    return;
  }
  // Only the running task needs deferral during the procedure walk; another task can be ended at
  // once, since its procedures leave the level lists before it is deleted.
  if (task == pRunningTask || bEndingTasks) {
    task->ucFlags |= _sTask::FLAG_KILL;
    return;
  }
  endTask(task);
}

void _sTaskManager::unlinkTask(_sTask* task) {
  if (task->pPrev != nullptr) task->pPrev->pNext = task->pNext;
  if (task->pNext != nullptr) task->pNext->pPrev = task->pPrev;
  task->pPrev = nullptr;
  task->pNext = nullptr;
}

void _sTaskManager::endTask(_sTask* task) {
  const bool leader = (task->ucFlags & _sTask::FLAG_LEADER) != 0;
  if (!leader) pGroupTaskCount[task->usGroup] -= 1;
  // Detaching finds the level-list heads through the task's pManager and usGroup, so both must
  // still be intact.
  task->detachProcAll();
  unlinkTask(task);
  if (task->ulHandle != 0) _sIdManager::destroy(task->ulHandle);
  // Cleared so that the task's destructor does not release the handle a second time.
  task->ulHandle = 0;
  // Leaders are elements of the pLeader array and are freed with it in release(), never singly.
  if (leader) return;
  // Without FLAG_ALIVE, a destructor can no longer attach procedures to the dying task.
  task->ucFlags = 0;
  delete task;
}

void _sTaskManager::terminate() {
  if (pRunningProc != nullptr || bEndingTasks) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: terminate while the walk runs.\n");
    return;
  }
  if (pLeader == nullptr) return;
  // Each group is emptied from its leader, re-reading the first task every
  // time, and the pass repeats until nothing is left: a destructor may end or
  // create other tasks of this manager while we go.
  for (bool ended = true; ended;) {
    ended = false;
    for (u32 group = 0; group < ulGroupCount; ++group) {
      _sTask* end = &pLeader[group + 1];
      for (_sTask* task = pLeader[group].pNext; task != nullptr && task != end; task = pLeader[group].pNext) {
        endTask(task);
        ended = true;
      }
    }
  }
  // Leaders go last, because the loops above use them as group boundaries.
  for (u32 i = 0; i <= ulGroupCount; ++i) endTask(&pLeader[i]);
  // An explicit id may have replaced this manager's entry with another manager, whose entry must
  // then stay.
  if (pInstanceList[ulId] == this) pInstanceList[ulId] = nullptr;
  release();
}

void _sTaskManager::release() {
  delete[] pGroupTaskCount;
  delete[] pLeader;
  delete[] ppProcHead;
  Platform::raw_free(pLevelCounter);
  pGroupTaskCount = nullptr;
  pLeader = nullptr;
  ppProcHead = nullptr;
  pLevelCounter = nullptr;
  ulGroupCount = 0;
  ulLevelCount = 0;
  ulId = 0;
}

void _sTaskManager::initializeTask(_sTask* task, u16 group) {
  if (task == nullptr || group >= ulGroupCount) {
    Platform::diagnosis(EL_ERROR, "[_sTaskManager] err: no group %u.\n", group);
    return;
  }
  // Overwrites the list links without unlinking, so the task must not be in a list.
  // _sTask::initialize() sets the links and the group count afterwards.
  task->usGroup = group;
  task->ucFlags = _sTask::FLAG_ALIVE;
  task->ucProcCount = 0;
  task->ulLevelMask = 0;
  task->pProcFirst = nullptr;
  task->pNext = nullptr;
  task->pPrev = nullptr;
  task->pManager = this;
}

_sTaskProcBase** _sTaskManager::getProcLeaderPtr(u32 group, u32 level) {
  if (group >= ulGroupCount || level >= ulLevelCount) return nullptr;
  // With 3 levels, group 2 and level 1 give index 2 * 3 + 1 = 7.
  return &ppProcHead[group * ulLevelCount + level];
}

_sTask* _sTaskManager::getTaskLeader(u32 group) {
  // Accepts the group count itself, for the closing leader. The null test matters before
  // initialize(), when group 0 would pass the range check.
  return pLeader != nullptr && group <= ulGroupCount ? &pLeader[group] : nullptr;
}

s32 _sTaskManager::getCount(u32 group) { return group < ulGroupCount ? pGroupTaskCount[group] : 0; }

_sTask* _sTaskManager::get(u32 group, u32 index) {
  if (group >= ulGroupCount) return nullptr;
  const _sTask* end = &pLeader[group + 1];
  for (_sTask* task = pLeader[group].pNext; task != nullptr && task != end; task = task->pNext) {
    // Index 2 passes two tasks and returns the third. Tasks with a pending kill still count as
    // positions.
    if (index-- == 0) return task;
  }
  return nullptr;
}

}  // namespace ov
