#include "game/screens/AdvLoop.h"

bool bEvasin = false;
int g_IDRating = -1;

void usrAdvLoop::set(mtrLoopManager* manager) {
  _acpLoop::set(manager, "adv", 0);
  m_iDemoRowBase = -1;
  m_iDemoCycle = -1;
  m_bPreparing = m_bBoardingReady = m_bAdvanceAllowed = m_bToPreparationReq = false;
  m_iVoiceOff = 0;
  m_iActionButtonState = 0;
  m_iVoiceDisplayCountdown = 0;
  m_bCreditDisplay = true;
  bEvasin = false;
}

bool usrAdvLoop::checkGameStartWait() const {
  return m_iState == STATE_COUNTDOWN || m_iState == STATE_HANDOVER_WAIT || m_iState == STATE_HANDOVER;
}

void usrAdvLoop::acpLoopRefresh() {
  _acpLoop::finish();
  _acpLoop::init();
}
