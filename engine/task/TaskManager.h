// _sTaskManager: runs the procedures of its tasks once per frame.
//
// The manager keeps one doubly linked task list through all its groups:
// leader 0, the tasks of group 0, leader 1, the tasks of group 1, ..., leader G
// (G = group count), which only closes the list. For every group and level it
// keeps a list of the procedures at that level of the group's tasks, in task
// order (and, within one task, in the task's own procedure order).
//
// execute() runs level by level (every procedure of the lowest level first),
// within a level group by group and in list order; then it ends the tasks that
// were killed during the walk and advances task timers. Each procedure carries a
// parity bit that must match its level's counter for it to run, and both flip
// every walk, so a procedure attached during a walk is not met again in it.
//
// Ownership: the manager owns its arrays and its leaders; tasks own themselves
// and are deleted by the manager when they end. The owner calls terminate()
// before destroying the manager. Main thread only; nothing is locked.
#pragma once

#include "base/platform/Types.h"
#include "engine/task/Task.h"

namespace ov {

class _sTaskManager {
 public:
  static constexpr u32 kMaxManagers = 32;
  static constexpr u32 kMaxLevels = 32;  // a level is one bit of a task's level mask

  // The live managers by id; game code fetches its managers from here.
  static _sTaskManager* pInstanceList[kMaxManagers];

  _sTaskManager();
  // Releases nothing: the owner calls terminate() first.
  virtual ~_sTaskManager();
  _sTaskManager(const _sTaskManager&) = delete;
  _sTaskManager& operator=(const _sTaskManager&) = delete;

  // Builds the manager with `groups` groups and `levels` levels (at most 32)
  // and enters it in pInstanceList: id 0 takes the first free id from 1 up,
  // any other id below 32 is taken as given. A bad argument, no free id, an
  // exhausted heap or a second initialize is reported and leaves the manager
  // without groups or levels (execute() then does nothing).
  void initialize(u32 id, u32 groups, u32 levels);

  // The frame walk. Allocates nothing.
  void execute();

  // Ends a task now: procedures detached, unlinked, handle released, object
  // deleted. While the task's own procedure runs, or while the walk is ending
  // tasks, the end is deferred to the task walk instead (the caller's frame
  // may still use the object). Leaders and other managers' tasks are refused.
  void terminateTask(_sTask* task);

  // Ends every task (those whose kill is pending too), releases the leaders'
  // handles, frees the arrays and leaves pInstanceList. Refused while the walk
  // runs.
  void terminate();

  // Prepares task for this manager without linking it or counting it.
  void initializeTask(_sTask* task, u16 group);

  // The address of the level-list head of a group and level; null out of range.
  _sTaskProcBase** getProcLeaderPtr(u32 group, u32 level);
  // The leader of a group (0 to the group count); null out of range.
  _sTask* getTaskLeader(u32 group);
  // The number of tasks initialised into the group and not yet ended.
  s32 getCount(u32 group);
  // The task at position index (from 0) of the group, or null.
  _sTask* get(u32 group, u32 index);
  void dump() {}

  u32 ulId = 0;                          // index in pInstanceList
  u32* pLevelCounter = nullptr;          // one per level; low bit = the level's parity
  u32 ulGroupCount = 0;
  u32 ulLevelCount = 0;
  u32 ulLevelDisable = 0;                // bit L: execute() skips level L and keeps its counter
  s32* pGroupTaskCount = nullptr;
  _sTask* pLeader = nullptr;             // ulGroupCount + 1 leaders
  _sTaskProcBase** ppProcHead = nullptr; // [group * ulLevelCount + level]
  _sTask* pRunningTask = nullptr;        // the task whose procedure execute() is calling
  _sTaskProcBase* pRunningProc = nullptr;
  bool bEndingTasks = false;             // execute() is ending killed tasks

 private:
  friend class _sTask;
  void endTask(_sTask* task);
  void unlinkTask(_sTask* task);
  void release();
};

}  // namespace ov
