// Engine tasks and their procedures.
//
// Every game object that acts over time derives from _sTask, belongs to one
// _sTaskManager and carries procedures: _sTaskProc members of the object, each
// binding one member function of the object's class to an execution level.
// Once per frame the manager runs every procedure of level 0 of every task,
// then level 1, and so on (TaskManager.h).
//
// Nothing here allocates: procedures are members of the task object and every
// list is intrusive. Killing a task or detaching a procedure from inside a
// running procedure is deferred, so the walk never steps on freed memory.
//
// Main thread only; nothing is locked.
#pragma once

#include <type_traits>

#include "base/platform/Types.h"

namespace ov {

class _sTaskManager;
class _sTaskProcBase;

class _sTask {
 public:
  // Where initialize() links a task into its group.
  enum TASK_LINK_METHOD {
    LINK_GROUP_HEAD = 0,  // first in the group
    LINK_GROUP_TAIL = 1,  // last in the group
    LINK_AFTER = 2,       // right after the reference task
    LINK_BEFORE = 3,      // right before the reference task
  };

  static constexpr u8 FLAG_ALIVE = 0x1;
  static constexpr u8 FLAG_LEADER = 0x2;  // a manager's group boundary, never run or deleted
  static constexpr u8 FLAG_KILL = 0x4;    // ended by the task walk at the end of execute()
  static constexpr u8 FLAG_TIMER = 0x10;  // the task walk advances the frame counter and countdown

  // Takes a handle (0 when the handle table is full); the task is not linked
  // anywhere until initialize().
  _sTask();
  // Releases the handle if the task still holds one (a task that was never
  // initialised and is deleted directly). Does not unlink: tasks of a manager
  // end through terminate(), which unlinks them before deleting them.
  virtual ~_sTask();
  _sTask(const _sTask&) = delete;
  _sTask& operator=(const _sTask&) = delete;

  // Links the task into group `group` of manager, marks it alive and counts it
  // in the group. ref is used by LINK_AFTER and LINK_BEFORE and must be a live
  // task of the same manager and group; a bad method or ref is reported and the
  // task goes to the group's tail. A null or uninitialised manager, a group out
  // of range or a task that is already alive is reported and nothing changes.
  void initialize(_sTaskManager* manager, u16 group, TASK_LINK_METHOD method, _sTask* ref);

  // Kills the task: at once (procedures detached, unlinked, handle released,
  // object deleted), or, when called while its own procedure runs, at the end
  // of the manager's walk; its remaining procedures are not called in between.
  void terminate();

  // Detaches every procedure; the one that is running is detached when its
  // call returns.
  void detachProcAll();

  // Clears (true) or sets (false) the inactive flag of every procedure. An
  // inactive procedure is not called but keeps its step with the frame.
  void enableActiveProcAll(bool enable);

  vud::ULong ulHandle;
  u16 usGroup;
  u8 ucFlags;
  u8 ucProcCount;
  u32 ulLevelMask;              // bit L: at least one procedure at level L
  _sTaskProcBase* pProcFirst;   // the task's procedures, sorted by level
  _sTask* pNext;                // the manager's task list
  _sTask* pPrev;
  _sTaskManager* pManager;
  u32 ulUser;                   // the game's own word
  u32 ulFrameCount;             // advanced by the task walk while FLAG_TIMER is set
  u32 ulCountdown;              // run down by the task walk while FLAG_TIMER is set
  u32 ulReserved[2];
  u32 ulCountdownEnded;         // 1 once the countdown has reached 0
};

// The part of a procedure that the manager walks. The links live here, not in
// the template, so one body of attach, detach and walk serves every class.
class _sTaskProcBase {
 public:
  static constexpr u8 FLAG_PARITY = 0x1;    // runs when equal to the low bit of its level's counter
  static constexpr u8 FLAG_INACTIVE = 0x2;
  static constexpr u8 FLAG_DETACH = 0x4;    // detach requested while running

  virtual void call() = 0;
  // Detaches the procedure; while it is the procedure being called, only marks
  // it, and the walk detaches it after the call. Does nothing when detached.
  virtual void detach();
  virtual ~_sTaskProcBase() = default;

  _sTask* pTask = nullptr;  // null while detached
  u8 ucLevel = 0;
  u8 ucFlags = 0;
  _sTaskProcBase* pLevelNext = nullptr;  // the manager's list of this group and level
  _sTaskProcBase* pLevelPrev = nullptr;
  _sTaskProcBase* pTaskNext = nullptr;   // the task's own list
  _sTaskProcBase* pTaskPrev = nullptr;

 protected:
  _sTaskProcBase() = default;
  // Enters the procedure in both lists; false after reporting when it cannot
  // be attached (already attached, no live task, level out of range).
  bool link(_sTask* task, u32 level);
};

// A procedure of objects of class T (which derives from _sTask, not
// necessarily as its first base): a member function of T run once per walk.
template <class T>
class _sTaskProc : public _sTaskProcBase {
 public:
  using MemberFunction = void (T::*)();

  // Attaches the procedure to task at level. Attached from inside a procedure
  // of the same manager, it first runs in the next walk; attached from outside,
  // in the manager's next walk. Bad arguments are reported and ignored.
  void attach(_sTask* task, vud::ULong level, MemberFunction function) {
    if (link(task, level)) m_function = function;
  }

  // Replaces the member function only: level, place and parity stay. Changed
  // from inside its own call, the new function runs from the next walk.
  void change(MemberFunction function) { m_function = function; }

  // Runs the member function on the object that owns the task (virtual member
  // functions dispatch through the object).
  void call() override {
    static_assert(std::is_base_of_v<_sTask, T>, "the procedure's class must derive from _sTask");
    if (pTask != nullptr && m_function != nullptr) (static_cast<T*>(pTask)->*m_function)();
  }

 private:
  MemberFunction m_function = nullptr;
};

}  // namespace ov
