// The spider boss's jaw chains: fur chains on named joints of its model,
// living while the boss's task lives or until the handler ends them.
#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/boss/EnemyBossSpiderProps.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjChain.h"
#include "game/shell/debug/Console.h"

// Creates one chain task per named joint and keeps only the task ids, with 0 for no chain. init()
// ends an earlier set before it builds a new one, and terminate() asks the tasks still alive to
// end, so the destructor needs nothing more.
CChainHandler::~CChainHandler() { terminate(); }

void CChainHandler::init(int count, const SInitData* rows) {
  terminate();
  m_iChainNum = rows != nullptr && count > 0 ? count : 0;
  // The trailing parentheses zero the ids, so a row skipped for a missing joint stays 0 and
  // terminate() passes over it.
  m_pChainID.reset(new s32[m_iChainNum > 0 ? m_iChainNum : 1]());
  VRBEnemyModules* modules = m_pOwner != nullptr ? m_pOwner->m_pModules : nullptr;
  for (int i = 0; i < m_iChainNum; ++i) {
    ov::_sSerial::_sMatrix34* joint = modules != nullptr ? modules->m_SOModule.getNodeWorldMatrix(rows[i].joint) : nullptr;
    if (joint == nullptr) {
      g_dbgConsole.errPrintf("CChainHandler: no joint \"%s\": no chain\n", rows[i].joint != nullptr ? rows[i].joint : "");
      continue;
    }
    m_pChainID[i] = new_ObjChain_stage1_Boss_Arm(joint, static_cast<int>(m_pOwner->getTaskID()));
  }
}

void CChainHandler::terminate() {
  for (int i = 0; m_pChainID != nullptr && i < m_iChainNum; ++i) {
    s32& id = m_pChainID[i];
    // Looked up by id because a chain task may already have ended, in which case there is nothing
    // to stop.
    void* task = id != 0 ? ov::_sIdManager::get(static_cast<u32>(id)) : nullptr;
    if (task != nullptr) static_cast<TObjBase*>(static_cast<ov::_sTask*>(task))->setTerminate(true);
    id = 0;
  }
  m_pChainID.reset();
  m_iChainNum = 0;
}
