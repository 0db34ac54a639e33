#include "engine/task/Task.h"

#include "base/platform/Platform.h"
#include "engine/task/IdManager.h"
#include "engine/task/TaskManager.h"

namespace ov {

using vud::EL_ERROR;
using vud::Platform;

_sTask::_sTask()
    : usGroup(0),
      ucFlags(0),
      ucProcCount(0),
      ulLevelMask(0),
      pProcFirst(nullptr),
      pNext(nullptr),
      pPrev(nullptr),
      pManager(nullptr),
      ulUser(0),
      ulFrameCount(0),
      ulCountdown(0),
      ulReserved{0, 0},
      ulCountdownEnded(0) {
  ulHandle = _sIdManager::create(this);
}

_sTask::~_sTask() {
  // Ended tasks have handed their handle back already; a task that never
  // joined a manager would otherwise leave a dangling pointer in the table.
  if (ulHandle != 0 && _sIdManager::get(ulHandle) == this) _sIdManager::destroy(ulHandle);
}

void _sTask::initialize(_sTaskManager* manager, u16 group, TASK_LINK_METHOD method, _sTask* ref) {
  if (manager == nullptr || manager->pLeader == nullptr || group >= manager->ulGroupCount) {
    Platform::diagnosis(EL_ERROR, "[_sTask] err: no group %u in the task manager.\n", group);
    return;
  }
  if ((ucFlags & FLAG_ALIVE) != 0) {
    Platform::diagnosis(EL_ERROR, "[_sTask] err: task already initialised.\n");
    return;
  }
  bool refUsable = ref != nullptr && ref != this && ref->pManager == manager && ref->usGroup == group &&
                   (ref->ucFlags & (FLAG_ALIVE | FLAG_LEADER)) == FLAG_ALIVE && ref->pPrev != nullptr;
  _sTask* after = nullptr;  // the task this one is inserted after
  switch (method) {
    case LINK_GROUP_HEAD: after = &manager->pLeader[group]; break;
    case LINK_GROUP_TAIL: break;
    case LINK_AFTER: after = refUsable ? ref : nullptr; break;
    case LINK_BEFORE: after = refUsable ? ref->pPrev : nullptr; break;
  }
  if (after == nullptr) {
    if (method != LINK_GROUP_TAIL) {
      Platform::diagnosis(EL_ERROR, "[_sTask] err: bad link method %d or reference; linked at the group's tail.\n",
                          static_cast<int>(method));
    }
    after = manager->pLeader[group + 1].pPrev;
  }
  manager->initializeTask(this, group);
  manager->pGroupTaskCount[group] += 1;
  pPrev = after;
  pNext = after->pNext;
  if (pNext != nullptr) pNext->pPrev = this;
  after->pNext = this;
}

void _sTask::terminate() {
  if (pManager == nullptr) {
    // Never joined a manager: nothing links to it, so it can go at once.
    delete this;
    return;
  }
  pManager->terminateTask(this);
}

void _sTask::detachProcAll() {
  // Stepping along the list instead of detaching the first entry until the
  // count is 0: a running procedure stays attached until its call returns.
  for (_sTaskProcBase* proc = pProcFirst; proc != nullptr;) {
    _sTaskProcBase* next = proc->pTaskNext;
    proc->detach();
    proc = next;
  }
}

void _sTask::enableActiveProcAll(bool enable) {
  for (_sTaskProcBase* proc = pProcFirst; proc != nullptr; proc = proc->pTaskNext) {
    if (enable) {
      proc->ucFlags &= static_cast<u8>(~_sTaskProcBase::FLAG_INACTIVE);
    } else {
      proc->ucFlags |= _sTaskProcBase::FLAG_INACTIVE;
    }
  }
}

namespace {

void insertLevelAfter(_sTaskProcBase* proc, _sTaskProcBase* after) {
  proc->pLevelPrev = after;
  proc->pLevelNext = after->pLevelNext;
  if (after->pLevelNext != nullptr) after->pLevelNext->pLevelPrev = proc;
  after->pLevelNext = proc;
}

void insertLevelHead(_sTaskProcBase* proc, _sTaskProcBase** head) {
  proc->pLevelPrev = nullptr;
  proc->pLevelNext = *head;
  if (*head != nullptr) (*head)->pLevelPrev = proc;
  *head = proc;
}

// The last procedure of task at level, or null.
_sTaskProcBase* lastAtLevel(_sTask* task, u32 level) {
  _sTaskProcBase* last = nullptr;
  for (_sTaskProcBase* proc = task->pProcFirst; proc != nullptr && proc->ucLevel <= level;
       proc = proc->pTaskNext) {
    if (proc->ucLevel == level) last = proc;
  }
  return last;
}

}  // namespace

bool _sTaskProcBase::link(_sTask* task, u32 level) {
  if (pTask != nullptr) {
    Platform::diagnosis(EL_ERROR, "[_sTaskProc] err: procedure already attached.\n");
    return false;
  }
  if (task == nullptr || task->pManager == nullptr ||
      (task->ucFlags & (_sTask::FLAG_ALIVE | _sTask::FLAG_LEADER)) != _sTask::FLAG_ALIVE) {
    Platform::diagnosis(EL_ERROR, "[_sTaskProc] err: attach to a task that is not alive.\n");
    return false;
  }
  _sTaskManager* manager = task->pManager;
  if (level >= manager->ulLevelCount) {
    Platform::diagnosis(EL_ERROR, "[_sTaskProc] err: level %u out of range (%u levels).\n", level,
                        manager->ulLevelCount);
    return false;
  }
  if (task->ucProcCount == 0xFF) {
    Platform::diagnosis(EL_ERROR, "[_sTaskProc] err: too many procedures on one task.\n");
    return false;
  }

  const u32 bit = 1u << level;
  task->ulLevelMask |= bit;
  task->ucProcCount += 1;
  pTask = task;
  ucLevel = static_cast<u8>(level);
  // Attached from inside a running procedure, the parity is the one the level
  // takes after this walk, so the walk passes it by even if it lies ahead.
  u32 parity = manager->pLevelCounter[level] & 1u;
  if (manager->pRunningProc != nullptr) parity ^= 1u;
  ucFlags = parity != 0 ? FLAG_PARITY : 0;

  // Task list: after every procedure of a lower or equal level.
  _sTaskProcBase* prev = nullptr;
  _sTaskProcBase* next = task->pProcFirst;
  while (next != nullptr && next->ucLevel <= level) {
    prev = next;
    next = next->pTaskNext;
  }
  pTaskPrev = prev;
  pTaskNext = next;
  if (prev != nullptr) {
    prev->pTaskNext = this;
  } else {
    task->pProcFirst = this;
  }
  if (next != nullptr) next->pTaskPrev = this;

  // Level list: keep task order, and within the task its own order. The task
  // list put every procedure of an equal level before this one, so a same-level
  // neighbour can only be the previous entry.
  _sTaskProcBase** head = manager->getProcLeaderPtr(task->usGroup, level);
  if (prev != nullptr && prev->ucLevel == level) {
    insertLevelAfter(this, prev);
  } else {
    _sTaskProcBase* after = nullptr;
    for (_sTask* t = task->pPrev; t != nullptr && (t->ucFlags & _sTask::FLAG_LEADER) == 0; t = t->pPrev) {
      if ((t->ulLevelMask & bit) != 0) {
        after = lastAtLevel(t, level);
        break;
      }
    }
    if (after != nullptr) {
      insertLevelAfter(this, after);
    } else {
      insertLevelHead(this, head);
    }
  }
  return true;
}

void _sTaskProcBase::detach() {
  _sTask* task = pTask;
  if (task == nullptr) return;
  _sTaskManager* manager = task->pManager;
  if (manager->pRunningProc == this) {
    ucFlags |= FLAG_DETACH;
    return;
  }
  task->ucProcCount -= 1;
  bool levelShared = (pTaskPrev != nullptr && pTaskPrev->ucLevel == ucLevel) ||
                     (pTaskNext != nullptr && pTaskNext->ucLevel == ucLevel);
  if (!levelShared) task->ulLevelMask &= ~(1u << ucLevel);

  if (pLevelPrev != nullptr) {
    pLevelPrev->pLevelNext = pLevelNext;
  } else {
    *manager->getProcLeaderPtr(task->usGroup, ucLevel) = pLevelNext;
  }
  if (pLevelNext != nullptr) pLevelNext->pLevelPrev = pLevelPrev;
  if (pTaskPrev != nullptr) {
    pTaskPrev->pTaskNext = pTaskNext;
  } else {
    task->pProcFirst = pTaskNext;
  }
  if (pTaskNext != nullptr) pTaskNext->pTaskPrev = pTaskPrev;

  // The links stay as they were: a walk positioned on this procedure still
  // steps to its former level-list next. The member function stays too, but
  // call() does nothing without a task.
  pTask = nullptr;
  ucLevel = 0;
  ucFlags = 0;
}

}  // namespace ov
