#include "game/layout/FNSceneStuffRoll.h"

#include "engine/text/Fix.h"
#include "game/layout/FNScene.h"
#include "game/layout/FNSceneLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

// Both regions' pairs: the roll loads its region's, and unloads all four.
constexpr const char* kRollFiles[] = {"ny_stuffroll.fnd", "ny_stuffroll.fnr", "ny_ENGLISHstuffroll.fnd",
                                      "ny_ENGLISHstuffroll.fnr"};

// The task system must have a manager for the task to join.
bool canJoin(const char* who) {
  if (_acpTaskManager::getCurrentTaskManagerPtr() != nullptr) return true;
  g_dbgConsole.errPrintf("%s: no task manager to join\n", who);
  return false;
}

FnkTrunk* trunkOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
  return s.iState == vrbFenwirth::STATE_RUNNING || s.iState == vrbFenwirth::STATE_ENDED ? s.pTrunk : nullptr;
}

}  // namespace

TStuffRoll::TStuffRoll() {
  attachProc(_acpTaskManager::LEVEL_CALC, &TStuffRoll::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TStuffRoll::draw);
  const bool region1 = acpSystem::getRegion() == 1;
  const char* data = region1 ? kRollFiles[0] : kRollFiles[2];
  const char* resource = region1 ? kRollFiles[1] : kRollFiles[3];
  if (g_pBankManager != nullptr) {
    g_pBankManager->load(data, false);
    g_pBankManager->load(resource, false);
  }
  // Move type 6: the table post-steps and draws the roll but never steps
  // it; kept after its end, so the slot stays the roll's until it is freed.
  m_iSlot = fnscene::makeLayout(resource, vrbFenwirth::MOVE_OWNER, 0);
  if (m_iSlot >= 0) g_pFenwirth->m_slot[m_iSlot].bKeep = true;
  m_iCounter = 0;
}

TStuffRoll::~TStuffRoll() {
  fnscene::freeLayout(m_iSlot);
  if (g_pBankManager == nullptr) return;
  for (const char* file : kRollFiles) g_pBankManager->del(file);
}

void TStuffRoll::calc() {
  if (m_iCounter < kRollFrames) {
    FnkTrunk* trunk = trunkOf(m_iSlot);
    const bool held = _sInterfaceJvs::checkStsOn(1, kSpeedUpBit) || _sInterfaceJvs::checkStsOn(2, kSpeedUpBit);
    if (held) {
      for (int i = 1; i < kHeldSteps; ++i) {
        if (trunk != nullptr) {
          trunk->ServerExec(1.0f);
          trunk->ServerPostExec();
        }
        ++m_iCounter;
      }
    }
    // The frame's own step; the table post-steps it later in the frame.
    if (trunk != nullptr) trunk->ServerExec(1.0f);
    ++m_iCounter;
    return;
  }
  terminate();
  if (g_pFNScene != nullptr && (g_pFNScene->m_iSceneNo == 70 || g_pFNScene->m_iSceneNo == 71)) g_pFNScene->del();
  ++m_iCounter;
}

TFNDelTimer::TFNDelTimer(int frames, int slot) : m_iCount(frames), m_iSlot(slot) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TFNDelTimer::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TFNDelTimer::draw);
}

void TFNDelTimer::calc() {
  if (m_iCount > 0) {
    --m_iCount;
    return;
  }
  // Freed once: afterwards the slot may belong to another layout, so the
  // timer's work is done and it ends.
  if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  terminate();
}

void TFNDelTimer::draw() {
  if (m_iCount > 0) ov::_sFix::put(4, 14, ov::_sFix::FIX_COLOR_BOX_MAGENTA, "timer %d", m_iCount);
}

void new_StuffRoll() {
  if (canJoin("new_StuffRoll")) new TStuffRoll();
}

void new_FNDelTimer(int frames, int slot) {
  if (canJoin("new_FNDelTimer")) new TFNDelTimer(frames, slot);
}
