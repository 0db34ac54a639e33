// The game-clear screen's steps and its layout slot.
#include "game/layout/ActionSequence.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/Screens.h"
#include "game/shell/BankManager.h"
#include "layout/kernel/FnkTrunk.h"

void Ending::init() {
  m_iCount = m_iCount2 = 0;
  m_iStep = 0;
  m_ucFlag = 0;
  m_bDone = false;
  m_iSlot = -1;
}

// Each call runs one step and returns, so the layout set up in step 0 stays through kFrames + 1
// calls of step 1, the call after that releases it, and m_bDone is set one call later still.
void Ending::exec() {
  switch (m_iStep) {
    case 0:
      m_iStep = 1;
      m_iCount = m_iCount2 = 0;
      init2d();
      return;
    case 1:
      ++m_iCount;
      ++m_iCount2;
      if (m_iCount > kFrames) m_iStep = 2;
      return;
    case 2:
      del2d();
      m_iStep = 3;
      return;
    case 3: m_bDone = true; return;
    default: return;
  }
}

void Ending::init2d() {
  if (g_pFenwirth == nullptr || g_pBankManager == nullptr) return;
  const int data = g_pBankManager->getFNDataNo(kLayout, 0);
  const int slot = g_pFenwirth->set(data, vrbFenwirth::MOVE_NONE, 0);
  // A failed set leaves m_iSlot at -1, so del2d then posts no free request.
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return;
  m_iSlot = slot;
  vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
  const int result = g_pActionSequence != nullptr ? g_pActionSequence->getResult() : vrbActionSequence::kNoResult;
  // Without an action sequence the result is kNoResult and goes through the same test.
  if (s.pTrunk != nullptr) s.pTrunk->SleepBranch(result == 0 || result == 1 ? 2 : 1);
  s.bPausable = false;
}

void Ending::del2d() {
  if (m_iSlot >= 0 && g_pFenwirth != nullptr) {
    g_pFenwirth->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestFree, m_iSlot, kFreeDelay));
  }
  // Forgotten at once although the free is only queued, so a second call posts nothing.
  m_iSlot = -1;
}
