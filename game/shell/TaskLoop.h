// _acpLoop: a loop that owns a task manager of its own while it runs.
//
// init() pushes a new manager onto task system 0, so every task created while
// the loop runs belongs to it; finish() deletes that manager, and with it
// every task registered in it. exec() runs the manager, with its calc level
// masked during the debug pause or the continue pause and its draw level
// masked during the debug draw pause (g_ctxDebug, g_bContinuePause); the
// main object's base managers are not affected.
//
// The derived top loops call _acpLoop::init, exec and finish from their own
// overrides. Main thread only.
#pragma once

#include "game/shell/Loop.h"
#include "game/shell/TaskSystem.h"

class _acpLoop : public mtrLoop {
 public:
  _acpLoop() = default;
  // Deletes the own task manager if the loop is still started.
  ~_acpLoop() override;

  // Stores the manager and the value and registers the loop under the name,
  // without predecessor.
  void set(mtrLoopManager* manager, const char* name, int value);

  void init() override;
  void exec() override;
  void finish() override;

  // A new manager on task system 0, as _acpTaskManager::initialize(0). A
  // loop restarted while it holds one (mtrLoop::loop) ends the old one and
  // its tasks first, so the stack never keeps a manager nobody owns.
  void initTaskManager();
  // The same as finish.
  void terminateTaskManager();
  void terminate() {}
  void initTimer() { m_counter.set(0.0f); }
  void incTimer() { m_counter.add(1.0f); }
  int getTimerInt() const { return m_counter.getInt(); }

  int getValue() const { return m_iValue; }
  mtrLoopManager* getLoopManager() const { return m_pLoopManager; }
  _acpTaskManager* getTaskManager() const { return m_pTaskManager; }

 private:
  int m_iValue = 0;
  mtrLoopManager* m_pLoopManager = nullptr;
  _acpTaskManager* m_pTaskManager = nullptr;
};
