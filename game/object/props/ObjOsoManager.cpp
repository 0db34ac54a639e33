/*
 * Tracks props through a doubly linked list of cells. s_add makes the registry on demand and then
 * a cell, whose constructor links itself through s_pOsoManager. Each calc zeroes the type counts,
 * recounts the cells whose task id still resolves and deletes the rest, so a count read between
 * frames is as old as the last calc. s_iCount and s_iCountTotal are static and so shared by
 * successive registries.
 */
#include "game/object/props/ObjOsoManager.h"

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/shell/debug/Console.h"

TObjOsoManager* TObjOsoManager::s_pOsoManager = nullptr;
int TObjOsoManager::s_iCount = 0;
int TObjOsoManager::s_iCountTotal = 0;

namespace {

// Ids of 0 and below are turned away before the cast, which would make -1 the id 0xFFFFFFFF.
bool taskLives(int taskId) { return taskId > 0 && ov::_sIdManager::get(static_cast<u32>(taskId)) != nullptr; }

}  // namespace

// m_iSerial takes s_iCountTotal before the body raises it, so the first cell gets 0 and the second
// 1.
TObjOsoManager::_sCell::_sCell(int taskId, eOBJOSOTYPE type, int variant, VrbObjModulePhysicsCore* core,
                               TObjBase* object)
    : m_iTaskID(taskId), m_iSerial(s_iCountTotal), m_eType(type), m_iVariant(variant), m_pObject(object),
      m_pCore(core) {
  TObjOsoManager* registry = s_pOsoManager;
  m_pNext = registry->m_pHead;
  if (m_pNext != nullptr) m_pNext->m_pPrev = this;
  registry->m_pHead = this;
  ++s_iCount;
  ++s_iCountTotal;
}

TObjOsoManager::_sCell::~_sCell() {
  // A cell with no newer neighbour moves the current registry's head only if that head is this
  // very cell; otherwise the registry is left alone.
  if (m_pPrev != nullptr) m_pPrev->m_pNext = m_pNext;
  else if (s_pOsoManager != nullptr && s_pOsoManager->m_pHead == this) s_pOsoManager->m_pHead = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  --s_iCount;
}

TObjOsoManager::TObjOsoManager() : _acpTask(LINK_GROUP_TAIL) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TObjOsoManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TObjOsoManager::draw);
  s_pOsoManager = this;
}

TObjOsoManager::~TObjOsoManager() {
  finish();
  // A registry made later may have taken the pointer over; it must stay.
  if (s_pOsoManager == this) s_pOsoManager = nullptr;
}

void TObjOsoManager::finish() {
  // The cells unlink themselves from the registry in s_pOsoManager, which
  // may already be another one: walk this list by hand.
  while (m_pHead != nullptr) {
    _sCell* cell = m_pHead;
    m_pHead = cell->m_pNext;
    // Cutting the links leaves the destructor no neighbour to write to; a stale m_pPrev would make
    // the next cell's destructor write into freed memory.
    if (m_pHead != nullptr) m_pHead->m_pPrev = nullptr;
    cell->m_pNext = nullptr;
    delete cell;
  }
}

void TObjOsoManager::s_add(int taskId, eOBJOSOTYPE type, int variant, VrbObjModulePhysicsCore* core,
                           TObjBase* object) {
  if (s_pOsoManager == nullptr) new TObjOsoManager;
  new _sCell(taskId, type, variant, core, object);
}

int TObjOsoManager::s_getObjOsoNum(eOBJOSOTYPE type) {
  const int t = static_cast<int>(type);
  if (s_pOsoManager == nullptr || t < 0 || t >= kObjOsoTypeNum) return 0;
  return s_pOsoManager->m_iTypeCount[t];
}

// Looks at the head alone: null when its prop has ended, even with older ones alive. The cell's
// raw object and core pointers are followed only after this check. Callers test s_pOsoManager
// first.
TObjOsoManager::_sCell* TObjOsoManager::liveHead() {
  _sCell* head = s_pOsoManager->m_pHead;
  return head != nullptr && taskLives(head->m_iTaskID) ? head : nullptr;
}

bool TObjOsoManager::s_isLastAlive() {
  if (s_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("EM:NO MANAGER IN bool TObjOsoManager::s_isLastAlive()\n");
    return false;
  }
  return liveHead() != nullptr;
}

void TObjOsoManager::s_setLastAliveTime(float seconds) {
  if (s_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("EM:NO MANAGER IN bool TObjOsoManager::s_setLastAliveTime()\n");
    return;
  }
  if (_sCell* head = liveHead(); head != nullptr && head->m_pObject != nullptr) head->m_pObject->m_fAliveTime = seconds;
}

void TObjOsoManager::s_setLastVelocity(ov::_sSerial::_sVector3d& v) {
  if (s_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("EM:NO MANAGER IN void TObjOsoManager::s_setLastVelocity(_sVector3d &vec)\n");
    return;
  }
  if (_sCell* head = liveHead(); head != nullptr && head->m_pCore != nullptr) head->m_pCore->m_vVelocity = v;
}

void TObjOsoManager::s_setLastWorldMat(ov::_sSerial::_sMatrix34& m) {
  if (s_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("EM:NO MANAGER IN void TObjOsoManager::s_setLastWorldMat(_sMatrix34 &mat)\n");
    return;
  }
  if (_sCell* head = liveHead(); head != nullptr && head->m_pCore != nullptr) head->m_pCore->m_matWorld = m;
}

void TObjOsoManager::calc() {
  for (int& count : m_iTypeCount) count = 0;
  for (_sCell* cell = m_pHead; cell != nullptr;) {
    // Read now, since the cell may be deleted below.
    _sCell* next = cell->m_pNext;
    const int t = static_cast<int>(cell->m_eType);
    if (taskLives(cell->m_iTaskID)) {
      if (t >= 0 && t < kObjOsoTypeNum) ++m_iTypeCount[t];
    } else {
      delete cell;
    }
    cell = next;
  }
  // The registry is the running task: its end comes after the frame's walk.
  if (s_iCount < 1) terminate();
}
