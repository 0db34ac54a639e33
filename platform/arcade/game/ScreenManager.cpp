/*
 * Delays the picture's change of side until a wipe has run for a while. A new state starts the
 * wipe layout and a countdown; exec takes the mailbox request, counts down and then passes the
 * state to the shader and the ride board. The seat manager also writes the state directly, so it
 * has to call setWipe first, while the old state still tells which branch to play.
 */
#include "platform/arcade/game/ScreenManager.h"

#include "game/presentation/Shader.h"
#include "game/shell/BankManager.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/RideManagers.h"
#include "platform/arcade/game/SysDisplay.h"

vrbScreenManager* g_pScreenManager = nullptr;
bool g_bScreenTest = true;

vrbScreenManager::vrbScreenManager() : m_pEvent(new_EventModule("vrbScreenManager")) {
  if (g_pBankManager != nullptr) {
    g_pBankManager->load(kWipeData, false);
    g_pBankManager->load(kWipeResource, false);
  }
}

vrbScreenManager::~vrbScreenManager() { terminate(); }

void vrbScreenManager::terminate() {
  if (m_bTerminated) return;
  m_bTerminated = true;
  gsysGetDisplay().del(m_iWipeSlot);
  m_iWipeSlot = -1;
  if (g_pBankManager != nullptr) {
    g_pBankManager->del(kWipeData);
    g_pBankManager->del(kWipeResource);
  }
  delete_EventModule(m_pEvent);
  if (g_pShader != nullptr) g_pShader->m_fFrameOffsetTarget = 0.0f;
}

void vrbScreenManager::set(int state) {
  if (!vrbRideInGame() || (state != 0 && state != 1)) return;
  if (m_iScreenState != state) setWipe();
  m_iScreenState = state;
}

void vrbScreenManager::setWipe() {
  gsysDisplay& d = gsysGetDisplay();
  // A turn during a running wipe drops the old layout and starts the count again at 40.
  d.del(m_iWipeSlot);
  m_iWipeSlot = d.set(d.getDataNo(kWipeResource), 0, 0);
  if (m_iWipeSlot >= 0) {
    // The state is still the side the riders turn away from.
    if (m_iScreenState == 1) {
      d.sleepBranch(m_iWipeSlot, 0);
      d.startBranch(m_iWipeSlot, 1, 1);
    } else {
      d.startBranch(m_iWipeSlot, 0, 1);
      d.sleepBranch(m_iWipeSlot, 1);
    }
    d.setVisible(m_iWipeSlot, g_bScreenTest);
    d.setScale(m_iWipeSlot, kWipeScale);
  }
  m_iWipeCount = kWipeFrames;
}

void vrbScreenManager::exec() {
  if (vrbRidePollEvent(m_pEvent)) set(m_pEvent->p[0]);
  if (m_iWipeCount > 0) --m_iWipeCount;
  // Written on every frame once the count is 0, not just at the flip. A turn polled in this call
  // has already gone from 40 to 39.
  if (m_iWipeCount == 0 && g_bScreenTest) {
    const bool rear = m_iScreenState == 1;
    if (g_pShader != nullptr) g_pShader->m_fFrameOffsetTarget = rear ? 1.0f : 0.0f;
    if (g_pCbord != nullptr) g_pCbord->m_bFront = !rear;
  }
  gsysDisplay& d = gsysGetDisplay();
  if (m_iWipeSlot >= 0 && d.getNowTime(m_iWipeSlot) > kWipeEndTime) {
    d.setVisible(m_iWipeSlot, false);
    d.setScale(m_iWipeSlot, 0.0f);
  }
}
