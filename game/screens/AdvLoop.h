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
// What runs (the cabinet's part of the cycle between two plays):
//   state 0   waits for a reason to prepare a game: enough credit for
//             player 1 in coin operation; in free play (ticket operation
//             counts as free play) or under stand-by avoidance, riders on
//             the ride (board status 8 to 11) or no boarding check
//             ("./dummy_autoplay"); then board request 8, LED mode 32
//   3, 4      the preparation's start-up: preload event 36, the wait for
//             the loads
//   5         boarding: start buttons are accepted (board requests 9 to 11,
//             START lamp blinking) once both belts were seen unlocked and
//             are locked again, else request 8 to 10 by the status
//   7, 8, 9   a start press: the 120-frame countdown, then "game" with
//             request 12 (13 after status 10, 14 after 11), also the
//             board's game motion status, and the seat commands and lamps
//             of a game
//   10        handed over
//   11, 12    an emergency / error stop: the message, the loads stopped,
//             then back to "cbord" (gotoCbordLoop3 / gotoCbordLoop4)
//   13, 14    a shutdown: loads and sound stopped, four frames, then the
//             shutdown state 3
// The coin handling runs every frame. Stops raised while a shutdown runs
// are left to the shutdown.
//
// Stand-in: what it leaves out. The attract screens and their sub-loops,
// the demo play (states 1 and 2), the story scenes and the how-to-play
// sequence of the preparation (its sub-states), the title, rating and
// preparation layouts, voices and music, stand-by avoidance on board
// status 7 (status 7 only answers request 8), the voice chord, and freeing
// the stage data the preparation requested (the mark is kept and cleared).
//
// Main thread only.
#pragma once

#include "game/shell/TaskLoop.h"

class usrAdvLoop : public _acpLoop {
 public:
  enum : int {
    STATE_CYCLE = 0,
    STATE_PREPARATION_START = 3,
    STATE_PREPARATION_LOADING = 4,
    STATE_BOARDING = 5,
    STATE_COUNTDOWN = 7,
    STATE_HANDOVER_WAIT = 8,
    STATE_HANDOVER = 9,
    STATE_HANDED_OVER = 10,
    STATE_EMERGENCY = 11,
    STATE_ERROR = 12,
    STATE_SHUTDOWN = 13,
    STATE_ENDED = 14,
  };
  static constexpr int kCountdownFrames = 120;
  static constexpr int kShutdownFrames = 4;
  static constexpr int kPreloadEvent = 36;
  // Preparation frames before a start tap may move the story on.
  static constexpr int kSkipFrames = 1400;

  // Demo kind -1, both layout slots -1, everything else 0.
  usrAdvLoop() = default;

  // Registers the loop as "adv"; demo row base and cycle index -1; the flag
  // reset of gotoAdvLoop on the loop; bEvasin false.
  void set(mtrLoopManager* manager);

  // JVS outputs: all off, then 0x20; the own task manager; game mode 0,
  // game status 4, continue pause off, the attract demo's game parameters;
  // a new score manager; frame clear on; state 0.
  void init() override;
  // One frame (see above).
  void exec() override;
  // Deletes the score manager and the own task manager; again does nothing.
  void finish() override;

  // The board's attract handshake (request 24 with status 5 becomes 5, 25
  // with 6 becomes 6), then raises the to-preparation request when a game
  // may be prepared (see state 0 above).
  void CheckToPreparation();
  // Leaving for a stop: sound stopped, the effect send preset cleared, the
  // credit display off.
  void toCloseInit();
  // 1 while the loads are still stopping; then both players out, input
  // buffering off, frame clear on: 0.
  int toCloseExec();
  // The flags gotoAdvLoop and set reset.
  void resetStartFlags();
  // True while the loop counts down to a game start (states 7 to 9).
  bool checkGameStartWait() const;
  // Finish and init of the loop's own task system (drops the demo's tasks).
  void acpLoopRefresh();
  // The attract voice's volume (0.1 dB): -960 while a player has switched
  // the voice off, else 0. The opening's story scenes stream at it.
  int getVolume() const { return m_iVoiceOff == 1 ? -960 : 0; }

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
  int m_iPreparationCount = 0;  // frames since the preparation story began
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
  // The how-to-play sequence that the demo play of kind 2 runs (stand-in:
  // only its done flag, which its init clears when the sequence starts).
  struct HowToSeq {
    bool bDone = true;
  };
  HowToSeq m_HowToSeq;

 private:
  // The state's step; false when the frame ends there (a shutdown's frames,
  // a wait for the loads).
  bool step();
  // resetStartFlags without the credit display.
  void clearStartFlags();
  void boarding();
  void handOver();
};

// The stand-by avoidance state.
extern bool bEvasin;
// The layout slot of the age-rating screen, -1 when none is shown.
extern int g_IDRating;
