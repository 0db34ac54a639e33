/*
 * Ties the life of a task manager to a loop: init creates it, exec refreshes its level mask and
 * runs it, and finish or the destructor deletes it, after which exec returns at once.
 */
#include "game/shell/TaskLoop.h"

#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"

namespace {

constexpr u32 kCalcBit = 1u << _acpTaskManager::LEVEL_CALC;
constexpr u32 kDrawBit = 1u << _acpTaskManager::LEVEL_DRAW;

}  // namespace

_acpLoop::~_acpLoop() { terminateTaskManager(); }

void _acpLoop::set(mtrLoopManager* manager, const char* name, int value) {
  m_pLoopManager = manager;
  m_iValue = value;
  if (manager != nullptr) manager->set(this, name, nullptr);
}

void _acpLoop::initTaskManager() {
  terminateTaskManager();
  m_pTaskManager = new _acpTaskManager();
  if (m_pTaskManager != nullptr) m_pTaskManager->initialize(0);
}

void _acpLoop::terminateTaskManager() {
  delete m_pTaskManager;
  // Null makes a repeated call harmless, as when the destructor follows finish.
  m_pTaskManager = nullptr;
}

void _acpLoop::init() {
  initTaskManager();
  m_counter.set(0.0f);
}

void _acpLoop::exec() {
  if (m_pTaskManager == nullptr) return;
  // The calc and draw bits are rebuilt from the pause flags on every run, so other changes to them
  // are lost, while the control and free bits carry over: 0b1010 with only the draw pause on
  // becomes 0b1100.
  u32 mask = m_pTaskManager->ulLevelDisable & ~(kCalcBit | kDrawBit);
  if (g_ctxDebug.isUpdatePaused() || g_bContinuePause) mask |= kCalcBit;
  if (g_ctxDebug.isDrawPaused()) mask |= kDrawBit;
  m_pTaskManager->ulLevelDisable = mask;
  _acpTaskManager::setCurrentSystem(0);
  m_pTaskManager->execute();
}

void _acpLoop::finish() { terminateTaskManager(); }
