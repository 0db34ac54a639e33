/*
 * Switches between named loops in two steps. setMode, directly or through push and pop, only
 * records which loop to finish and which to start; exec acts on both records at the start of a
 * frame, then runs the current loop. A loop therefore is not replaced in the middle of its own
 * exec, and several requests within a frame collapse into the last one.
 */
#include "game/shell/Loop.h"

#include <cstring>

#include "game/shell/debug/Console.h"

namespace {

// Names are kept and compared on their first 31 characters.
bool sameName(const mtrLoop* loop, const char* name) {
  return loop != nullptr && name != nullptr && std::strncmp(loop->getName(), name, mtrLoop::kNameSize - 1) == 0;
}

}  // namespace

mtrLoop::mtrLoop() : m_counter(-mtrCounter::kDefaultRange, mtrCounter::kDefaultRange, 0.0f) {}

// The manager clears the flag just before a started loop's init, so init itself may be the first
// to ask. A restart through loop() does not clear it.
bool mtrLoop::initCheck() {
  if (m_bInitialized) return false;
  m_bInitialized = true;
  return true;
}

mtrLoopManager* mtrLoopManager::gp = nullptr;

mtrLoopManager* mtrLoopManager::create() {
  if (gp == nullptr) gp = new mtrLoopManager();
  return gp;
}

void mtrLoopManager::destroy() {
  delete gp;
  gp = nullptr;
}

void mtrLoopManager::init() {
  m_pFirstHead = nullptr;
  m_pCurrentHead = nullptr;
  m_pCurrent = nullptr;
  m_pFinish = nullptr;
  m_pPending = nullptr;
  for (mtrLoop*& entry : m_stack) entry = nullptr;
  m_iStackDepth = 0;
}

void mtrLoopManager::set(mtrLoop* loop, const char* name, mtrLoop* predecessor) {
  if (loop == nullptr) {
    g_dbgConsole.errPrintf("[mtrLoopManager] set: no loop for \"%s\".\n", name != nullptr ? name : "");
    return;
  }
  // Walks the links themselves, so end finishes on the null link where a new head is stored. The
  // walk also runs when a predecessor is given, to refuse a loop that is already a head.
  mtrLoop** end = &m_pFirstHead;
  for (; *end != nullptr; end = &(*end)->m_pNextHead) {
    if (*end == loop) {
      g_dbgConsole.errPrintf("[mtrLoopManager] set: loop \"%s\" is registered already.\n", loop->m_name);
      return;
    }
  }
  // strncpy adds no NUL to a name that fills the count; the zeroed last byte provides it.
  std::memset(loop->m_name, 0, sizeof loop->m_name);
  if (name != nullptr) std::strncpy(loop->m_name, name, sizeof loop->m_name - 1);
  loop->m_pChainNext = nullptr;
  loop->m_pNextHead = nullptr;
  if (predecessor != nullptr) {
    predecessor->m_pChainNext = loop;
    return;
  }
  *end = loop;
  if (m_pCurrentHead == nullptr) m_pCurrentHead = loop;
}

mtrLoop* mtrLoopManager::find(const char* name, mtrLoop** chainHead) const {
  for (mtrLoop* head = m_pFirstHead; head != nullptr; head = head->m_pNextHead) {
    for (mtrLoop* loop = head; loop != nullptr; loop = loop->m_pChainNext) {
      if (sameName(loop, name)) {
        *chainHead = head;
        return loop;
      }
    }
  }
  return nullptr;
}

void mtrLoopManager::setMode(const char* name) {
  if (name == nullptr) {
    if (m_pCurrent != nullptr && m_pCurrent->m_pChainNext != nullptr) {
      m_pFinish = m_pCurrent;
      m_pPending = m_pCurrent->m_pChainNext;
    }
    return;
  }
  mtrLoop* head = nullptr;
  mtrLoop* loop = find(name, &head);
  if (loop == nullptr) {
    // Finishing the current loop without starting another would leave it
    // running on without a new init.
    g_dbgConsole.errPrintf("[mtrLoopManager] setMode: no loop named \"%.31s\".\n", name);
    return;
  }
  // Naming the current loop is allowed: it is finished and then started afresh. Before the first
  // start there is nothing to finish.
  if (m_pCurrent != nullptr) m_pFinish = m_pCurrent;
  m_pCurrentHead = head;
  m_pPending = loop;
}

void mtrLoopManager::exec() {
  if (m_pFinish != nullptr) {
    mtrLoop* finished = m_pFinish;
    m_pFinish = nullptr;
    finished->finish();
  }
  bool started = false;
  if (m_pPending != nullptr) {
    // Taken off the field before init, so that a switch init asks for waits
    // for the next exec.
    mtrLoop* loop = m_pPending;
    m_pPending = nullptr;
    loop->m_bInitialized = false;
    loop->m_bRestart = false;
    loop->init();
    // Set after init, so anything init did to the counter is dropped, and the first frame ends at
    // 1.
    loop->m_counter.set(0.0f);
    m_pCurrent = loop;
    started = true;
  }
  if (m_pCurrent == nullptr) return;
  // If init asked for a restart during this same call, neither branch runs and the second init
  // waits for the next exec.
  if (!m_pCurrent->m_bRestart) {
    m_pCurrent->exec();
  } else if (!started) {
    m_pCurrent->m_bRestart = false;
    m_pCurrent->init();
  }
  m_pCurrent->m_counter.add(1.0f);
}

bool mtrLoopManager::checkMode(const char* name) const { return sameName(m_pCurrent, name); }

bool mtrLoopManager::checkNextMode(const char* name) const { return sameName(m_pPending, name); }

void mtrLoopManager::push(const char* name) {
  if (m_iStackDepth >= kStackSize) {
    g_dbgConsole.errPrintf("[mtrLoopManager] push: the loop stack holds %d loops.\n", kStackSize);
    return;
  }
  // Stores the running loop, not a pending one. Null is stored when none runs, and popping that
  // entry switches nothing.
  m_stack[m_iStackDepth++] = m_pCurrent;
  if (name != nullptr) setMode(name);
}

void mtrLoopManager::pop() {
  if (m_iStackDepth <= 0) {
    g_dbgConsole.errPrintf("[mtrLoopManager] pop: the loop stack is empty.\n");
    return;
  }
  mtrLoop* back = m_stack[--m_iStackDepth];
  m_stack[m_iStackDepth] = nullptr;
  // Returns by name, so the stored loop must still be registered and its name must be unique.
  if (back != nullptr) setMode(back->getName());
}
