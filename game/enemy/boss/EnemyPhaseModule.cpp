/*
 * Drives a boss through phases, sub-phases and timed events, calling the owner's hooks around each
 * change. After construction a phase change goes through changePhase, either straight from
 * setPhase or from a stored request. calc must run once per frame because the timers count its
 * calls, and a running event makes it hold requests back.
 */
#include "game/enemy/boss/EnemyPhaseModule.h"

#include "game/enemy/boss/EnemyBossBase.h"
#include "game/shell/debug/Console.h"

VRBEnemyPhaseModule::VRBEnemyPhaseModule(VRBEnemyBase* owner)
    : m_pOwner(owner), m_pBoss(dynamic_cast<VRBEnemyBossBase*>(owner)) {
  if (m_pBoss != nullptr) m_pBoss->terminatePhaseFunc(m_iPhase);
  // Phase -1 with sub-phase -1: the sub-phase -2 counts as a running one.
  m_iPhase = m_iRequestPhase = -1;
  m_iSubPhase = -2;
  setSubPhase(-1);
  if (m_pBoss != nullptr) m_pBoss->initPhaseFunc(m_iPhase);
}

void VRBEnemyPhaseModule::setPhase(int phase) {
  if (m_bInEvent) g_dbgConsole.errPrintf("setPhase inEvent..");
  changePhase(phase);
}

void VRBEnemyPhaseModule::changePhase(int phase) {
  if (phase == m_iPhase) return;
  if (m_pBoss != nullptr) m_pBoss->terminatePhaseFunc(m_iPhase);
  // Overwriting the request too drops an older pending one, which calc would otherwise apply next;
  // a request made later by initPhaseFunc survives.
  m_iPhase = m_iRequestPhase = phase;
  m_iCounter = m_iEventTimer = m_iNoEventTimer = m_iEventCount = m_iEventSuccessCount = 0;
  m_bInEvent = false;
  m_iEventID = -1;
  if (m_iSubPhase != -1) setSubPhase(-1);
  if (m_pBoss != nullptr) m_pBoss->initPhaseFunc(phase);
}

void VRBEnemyPhaseModule::checkPhaseRequest() {
  if (m_iRequestPhase != m_iPhase) setPhase(m_iRequestPhase);
}

void VRBEnemyPhaseModule::setSubPhase(int subPhase) {
  if (subPhase == m_iSubPhase) return;
  if (m_pBoss != nullptr) m_pBoss->terminateSubPhaseFunc(m_iSubPhase);
  m_iSubPhase = subPhase;
  if (m_pBoss != nullptr) m_pBoss->initSubPhaseFunc(subPhase);
}

void VRBEnemyPhaseModule::calc() {
  ++m_iCounter;
  // The hook runs before the event test, so a request it makes outside an event applies this same
  // frame, and an event it begins already gets timer 1.
  if (m_pBoss != nullptr) m_pBoss->calcPhaseFunc();
  if (m_bInEvent) {
    ++m_iEventTimer;
    return;
  }
  changePhase(m_iRequestPhase);
  ++m_iNoEventTimer;
}

void VRBEnemyPhaseModule::beginEvent(int id) {
  if (m_bInEvent) {
    g_dbgConsole.errPrintf("cannot begin Event(%d)\n", id);
    return;
  }
  m_bInEvent = true;
  m_iEventTimer = 0;
  // An event that never calls setEventResult counts with the default result.
  m_bEventResult = m_bDefaultResult;
  m_iEventID = id;
  if (m_pBoss != nullptr) m_pBoss->beginEventFunc();
}

void VRBEnemyPhaseModule::endEvent() {
  if (m_bEventResult) ++m_iEventSuccessCount;
  ++m_iEventCount;
  m_bInEvent = false;
  m_iNoEventTimer = 0;
  if (m_pBoss != nullptr) m_pBoss->endEventFunc();
}

void VRBEnemyPhaseModule::setEventResult(bool result) {
  if (!m_bInEvent) {
    g_dbgConsole.errPrintf("event result change not in event\n");
    return;
  }
  m_bEventResult = result;
}

float VRBEnemyPhaseModule::getEventSuccessRatio() const {
  return m_iEventCount == 0 ? 0.0f : static_cast<float>(m_iEventSuccessCount) / static_cast<float>(m_iEventCount);
}
