// usrAdvLoop (pAdvLoop): the top loop "adv", everything the cabinet does
// between two plays: the attract screens and the demo play, the reaction to
// coins, the preparation on the ride and the start of a game.
//
// This holds the loop's members as the cabinet layer reads and writes them:
// the credit display flag (m_bCreditDisplay, also the flag the stops clear),
// the coin-wake request (m_bTitleAfterCoinReq), the start-accept flag
// (m_bBoardingReady) and the start-countdown flag (m_bPreparing), with
// checkGameStartWait and acpLoopRefresh.
//
// Stand-in: what it leaves out. The loop's init, exec and finish are those
// of _acpLoop (its own task manager only): no attract sub-loops, demo play,
// preparation, how-to-play sequence, title or rating layouts, voices or
// stops. set registers "adv" and resets the flags as the loop does.
//
// Main thread only.
#pragma once

#include "game/shell/TaskLoop.h"

class usrAdvLoop : public _acpLoop {
 public:
  enum : int { STATE_COUNTDOWN = 7, STATE_HANDOVER_WAIT = 8, STATE_HANDOVER = 9 };

  // Demo kind -1, both layout slots -1, everything else 0.
  usrAdvLoop() = default;

  // Registers the loop as "adv"; demo row base and cycle index -1; the flag
  // reset of gotoAdvLoop on the loop; bEvasin false.
  void set(mtrLoopManager* manager);
  // True while the loop counts down to a game start (states 7 to 9).
  bool checkGameStartWait() const;
  // Finish and init of the loop's own task system (drops the demo's tasks).
  void acpLoopRefresh();

  int m_iDemoRowBase = 0;
  int m_iDemoCycle = 0;
  int m_iStateCounter = 0;
  int m_iVoiceCountdown = 0;
  int m_iDemoKind = -1;
  int m_iDemoLength = 0;
  bool m_bDemoDataEntered = false;
  bool m_bStartDemoReq = false;
  bool m_bTitleAfterCoinReq = false;  // raised by the credit handling on a coin
  bool m_bRatingLoaded = false;
  bool m_bDemoSceneRunning = false;
  int m_iState = 0;
  int m_iPrevState = 0;
  int m_iSubState = 0;
  int m_iPreparationCount = 0;
  int m_iSkipLatch = 0;
  bool m_bPreparing = false;          // preparing a game start (the countdown)
  bool m_bBoardingReady = false;      // start buttons are accepted
  bool m_bAdvanceAllowed = false;
  bool m_bToPreparationReq = false;
  bool m_bCreditDisplay = false;      // the attract credit display is shown
  int m_iPreparationLayout = -1;
  int m_iIntroLayout = -1;
  int m_iVoiceOff = 0;
  int m_iVoiceDisplayCountdown = 0;
  int m_iActionButtonState = 0;
};

// The stand-by avoidance state.
extern bool bEvasin;
// The layout slot of the age-rating screen, -1 when none is shown.
extern int g_IDRating;
