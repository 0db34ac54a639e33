// mtrLoop and mtrLoopManager: the game's named loops.
//
// A loop is an object with three hooks, init, exec and finish. A loop manager
// keeps loops by name and runs exactly one of them per call of its exec,
// switching only at the start of that call: setMode() makes a loop pending
// and marks the current one to be finished; the next exec() finishes the old
// loop, starts the new one (init, then its first exec in the same call) and
// counts its frames.
//
// Loops are registered in chains: a loop registered without a predecessor
// starts a new chain (chain heads are kept in registration order); one
// registered with a predecessor becomes that loop's successor, which
// setMode(nullptr) switches to.
//
// Ownership: a loop does not own its manager and is not owned by it; whoever
// creates a loop deletes it. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/shell/Counter.h"

class mtrLoop {
 public:
  static constexpr u32 kNameSize = 32;

  // Counter 0 in the range -999999 .. 999999.
  mtrLoop();
  virtual ~mtrLoop() = default;
  mtrLoop(const mtrLoop&) = delete;
  mtrLoop& operator=(const mtrLoop&) = delete;

  virtual void init() = 0;
  virtual void exec() = 0;
  virtual void finish() = 0;

  // True the first time it is asked after the loop was started.
  bool initCheck();
  // Makes the manager run init again instead of the next exec.
  void loop() { m_bRestart = true; }

  const char* getName() const { return m_name; }
  mtrCounter& getCounter() { return m_counter; }

 protected:
  mtrCounter m_counter;  // frames since the loop was started

 private:
  friend class mtrLoopManager;

  mtrLoop* m_pChainNext = nullptr;  // successor in the loop's chain
  mtrLoop* m_pNextHead = nullptr;   // next chain head of the manager
  char m_name[kNameSize] = {};
  bool m_bInitialized = false;
  bool m_bRestart = false;
};

class mtrLoopManager {
 public:
  static constexpr int kStackSize = 8;

  // The process-wide instance of create(); destroy() deletes it.
  static mtrLoopManager* gp;
  static mtrLoopManager* create();
  static void destroy();

  mtrLoopManager() { init(); }

  // Forgets every loop and the stack (the loops themselves are untouched).
  void init();
  void finish() {}

  // Registers the loop under the name (cut to 31 characters; names are
  // compared on those). With a
  // predecessor it becomes the predecessor's chain successor, replacing any
  // earlier one; without, it is appended to the chain heads. It does not
  // become current. A null loop, or a loop already registered as a chain
  // head, is reported on the console and ignored.
  void set(mtrLoop* loop, const char* name, mtrLoop* predecessor = nullptr);

  // Switches to the first loop of that name (chain heads in registration
  // order, each chain from its head) at the next exec; the current loop is
  // finished then. A name that no loop carries is reported on the console
  // and changes nothing. A null name switches to the current loop's chain
  // successor, and does nothing when there is none.
  void setMode(const char* name);

  // One frame: finish, start, then exec (or a restart's init) of the current
  // loop, whose counter then advances by one.
  void exec();

  // The current / pending loop carries the name.
  bool checkMode(const char* name) const;
  bool checkNextMode(const char* name) const;

  // push stores the current loop and, with a name, acts as setMode(name);
  // pop goes back to the loop stored last. Nine pushes deep, or a pop with
  // nothing stored, is reported on the console and refused.
  void push(const char* name);
  void pop();

  mtrLoop* getCurrent() const { return m_pCurrent; }
  mtrLoop* getPending() const { return m_pPending; }

 private:
  mtrLoop* find(const char* name, mtrLoop** chainHead) const;

  mtrLoop* m_pFirstHead;
  mtrLoop* m_pCurrentHead;
  mtrLoop* m_pCurrent;
  mtrLoop* m_pFinish;
  mtrLoop* m_pPending;
  mtrLoop* m_stack[kStackSize];
  int m_iStackDepth;
};
