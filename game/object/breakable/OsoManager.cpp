/*
 * Builds breakable pieces on request and remembers their task ids, so that the manager can end
 * them with itself. The script's creators log the call and pass it on through g_pOsoManager;
 * setOso builds the task, then record stores its id and raises the count. An id of 0 fills an
 * entry for which nothing was built. Entries are not reused, so the count is also the number
 * handed to the next piece.
 */
#include "game/object/breakable/OsoManager.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/player/BulletMark.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/EventModule.h"

VRBOsoManager* g_pOsoManager = nullptr;

int g_iOsoType = 0;
float g_fOsoRotY = 0;
float g_fOsoRotX = 0;
float g_fOsoPosZ = 0;
float g_fOsoPosY = 0;
float g_fOsoPosX = 0;
float g_fOsoFlame = 0;
ov::_sSerial::_sVector3d g_vecOsoPos = ov::_sSerial::_sVector3d::zero;

VRBOsoManager::VRBOsoManager() {
  g_pOsoManager = this;
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBOsoManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &VRBOsoManager::draw);
  g_iOsoType = 0;
  g_fOsoRotY = g_fOsoRotX = g_fOsoPosZ = g_fOsoPosY = g_fOsoPosX = 0;
  m_pEvent = new_EventModule("vrbOso");
  m_pEvent->reply = VRBEventModule::IDLE;
  m_pEvent->command = VRBEventModule::IDLE;
  m_pEvent->ownerState = 0;
}

VRBOsoManager::~VRBOsoManager() {
  for (int i = 0; i < std::min(m_iCount, kIdNum); ++i) {
    if (m_aiId[static_cast<size_t>(i)] == 0) continue;
    if (auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(m_aiId[static_cast<size_t>(i)])))) {
      task->terminate();
    }
  }
  delete_EventModule(m_pEvent);
  // A manager built later has already put itself in the pointer and must stay reachable when the
  // older one goes.
  if (g_pOsoManager == this) g_pOsoManager = nullptr;
}

void VRBOsoManager::calc() {
  if (m_pEvent == nullptr) return;
  const s32 command = m_pEvent->command;
  // Taken once: without the reset the same command would be acted on again in the next frame.
  m_pEvent->command = VRBEventModule::IDLE;
  // The receiver only takes its events: the pieces are made by the
  // direction script, not by these records.
  if (command == VRBEventModule::COMMAND_FIRE) m_pEvent->ownerState = 2;
}

bool VRBOsoManager::record(const char* who, int id) {
  if (m_iCount >= kIdNum) {
    g_dbgConsole.errPrintf("%s: the breakable table holds %d pieces; no more is made\n", who, kIdNum);
    return false;
  }
  m_aiId[static_cast<size_t>(m_iCount)] = id;
  ++m_iCount;
  return true;
}

int VRBOsoManager::setOso(int type, const ov::_sSerial::_sMatrix34& matrix) {
  if (type == VRBOso::TYPE_KANBAN) return setOso(type);
  // Fullness is tested before the new, so no task is built without a place for its id; record is
  // called here just to print the refusal. The piece's number is the index its id will take: with
  // 3 entries used it gets 3 and the call returns 4.
  if (m_iCount >= kIdNum) {
    record("VRBOsoManager::setOso", 0);
    return m_iCount;
  }
  int id = 0;
  if (type == VRBOso::TYPE_SHOUNYU || type == VRBOso::TYPE_DAINYU) {
    id = static_cast<int>((new TOsoShounyu(m_iCount, type, matrix))->ulHandle);
  }
  record("VRBOsoManager::setOso", id);
  return m_iCount;
}

int VRBOsoManager::setOso(int type) {
  // A full table leaves the count alone, while a wrong type with room left still uses up an entry,
  // with id 0.
  if (m_iCount >= kIdNum || type != VRBOso::TYPE_KANBAN) {
    record("VRBOsoManager::setOso", 0);
    return m_iCount;
  }
  record("VRBOsoManager::setOso", static_cast<int>((new TOsoKanban(m_iCount, type))->ulHandle));
  return m_iCount;
}

int VRBOsoManager::setOso(int type, const ov::_sSerial::_sVector3d&, float, float) {
  // The position form has no piece to build: the lantern and the dropped
  // stalactite are not part of this game.
  if (type == 0) return m_iCount;
  record("VRBOsoManager::setOso", 0);
  return m_iCount;
}

void VRBOsoManager::DeleteBulletMark() {
  if (g_pBulletMarkManager == nullptr) return;
  // Marks are not matched to a piece, so those on other scenery are flagged as well.
  for (TBulletMarkManager::CData* mark = g_pBulletMarkManager->m_pFirst; mark != nullptr; mark = mark->m_pNext) {
    mark->setDelete(true);
  }
}

// Holds a plain pointer: the piece has to leave before it is destroyed.
void VRBOsoManager::entry(TOsoBase* oso) { m_handles.push_back(oso); }

// Later pieces move down one index, so a loop over getOso during which pieces leave would skip
// some if it simply stepped on.
void VRBOsoManager::leave(TOsoBase* oso) { std::erase(m_handles, oso); }

namespace {

// The creators' shared path: the call logged, then the manager asked.
void osoCreate(const char* name, int type, const ov::_sSerial::_sMatrix34& m) {
  // Logged ahead of the null test, so the request shows in the log even without a manager.
  g_standInLog.add(g_pOsoManager, "%s(%g, %g, %g)", name, m.m[0][3], m.m[1][3], m.m[2][3]);
  if (g_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("%s: no breakable-scenery manager\n", name);
    return;
  }
  g_pOsoManager->setOso(type, m);
}

}  // namespace

void new_OsoShounyuM(ov::_sSerial::_sMatrix34 matrix) { osoCreate("new_OsoShounyuM", VRBOso::TYPE_SHOUNYU, matrix); }

void new_OsoDainyuM(ov::_sSerial::_sMatrix34 matrix) { osoCreate("new_OsoDainyuM", VRBOso::TYPE_DAINYU, matrix); }

void new_OsoKanban() {
  g_standInLog.add(g_pOsoManager, "new_OsoKanban()");
  if (g_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("new_OsoKanban: no breakable-scenery manager\n");
    return;
  }
  g_pOsoManager->setOso(VRBOso::TYPE_KANBAN);
}

void new_OsoWood(const ov::_sSerial::_sVector3d& position) {
  if (g_pOsoManager == nullptr) return;
  g_pOsoManager->setOso(0, position, ov::_sRandom::getRandMT_F32() * 360.0f, 0.0f);
}

void new_OsoWood_Flame(float) {
  if (g_pOsoManager == nullptr) return;
  g_pOsoManager->setOso(0, g_vecOsoPos, ov::_sRandom::getRandMT_F32() * 360.0f, 0.0f);
}

void new_TestOso(void*) {
  g_vecOsoPos = {g_fOsoPosX, g_fOsoPosY, g_fOsoPosZ};
  new_OsoWood(g_vecOsoPos);
}

void new_TestOso_Flame(void*) {
  // Written first because new_OsoWood_Flame takes its position from this global, not from an
  // argument.
  g_vecOsoPos = {g_fOsoPosX, g_fOsoPosY, g_fOsoPosZ};
  new_OsoWood_Flame(g_fOsoFlame);
}
