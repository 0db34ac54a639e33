#include "game/object/ObjBase.h"

#include <cstdio>

#include "game/layout/FNScene.h"
#include "game/shell/debug/Console.h"

int TObjBase::s_iCountAllObj = 0;
int TObjBase::s_iCountAllObjSum = 0;
bool TObjBase::s_bTerminateAll = false;
bool TObjBase::s_bDrawAll = true;

TObjBase::TObjBase() : _acpTask<TObjBase>(LINK_GROUP_TAIL) {
  ulUser |= USER_FLAG_GAME_TASK;
  attachProc(_acpTaskManager::LEVEL_CALC, &TObjBase::calcBase);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TObjBase::drawBase);
  init();
  ++s_iCountAllObj;
  ++s_iCountAllObjSum;
}

TObjBase::~TObjBase() { --s_iCountAllObj; }

bool TObjBase::canCreate(const char* who) {
  if (_acpTaskManager::getCurrentTaskManagerPtr() != nullptr) return true;
  g_dbgConsole.errPrintf("%s: no game task manager to join\n", who);
  return false;
}

void TObjBase::init() {
  m_iRunMode = 0;
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
  m_fAliveTime = kEndless;
  m_fAliveTimeAttachLost = 1.0f;
  m_bTerminate = false;
  m_eAttachMode = ATTACHMODE_END;
  m_bAttachLost = false;
  m_iAutoCamKind = -1;
  m_pAutoCamMatrix = nullptr;
  m_bAutoCamTimed = false;
  m_fAutoCamDelay = -1.0f;
  m_fAutoCamTime = -1.0f;
  m_bEndWithScene = false;
  m_bCalcOn = m_bCalcOnNow = true;
  m_bDrawOn = m_bDrawOnNow = true;
}

void TObjBase::procAttachCheck() {
  if (!m_bAttachLost) return;
  switch (m_eAttachMode) {
    case ATTACHMODE_NONE: break;
    case ATTACHMODE_LIFE:
      if (m_fAliveTime > m_fAliveTimeAttachLost || m_fAliveTime == kEndless) m_fAliveTime = m_fAliveTimeAttachLost;
      break;
    default: m_bTerminate = true; break;
  }
}

bool TObjBase::alivetimer() {
  procAttachCheck();
  if (s_bTerminateAll) m_bTerminate = true;
  if (m_bEndWithScene && g_pFNScene != nullptr && !g_pFNScene->m_bIdle) m_bTerminate = true;
  if (!m_bTerminate) {
    if (m_fAliveTime == kEndless) return true;
    m_fAliveTime -= kStep;
    if (m_fAliveTime > 0.0f) return true;
    m_bTerminate = true;
  }
  terminate();
  return false;
}

void TObjBase::calcBase() {
  m_bCalcOnNow = m_bCalcOn;
  calc();
  if (m_iRunMode == 1 || m_iRunMode == 2) m_bCalcOn = false;
}

void TObjBase::drawBase() {
  m_bDrawOnNow = m_bDrawOn;
  draw();
  if (m_iRunMode == 1 || m_iRunMode == 2) m_bDrawOn = false;
}
