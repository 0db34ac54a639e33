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
// The attract screens (AdvScreens.h) run on the loop's own loop manager:
// state 0 steps it every frame, starting at the warning after power-on and
// at the maker logo later; a start-demo request sends it back to the logo,
// and the preparation parks it on "adv dummy".
//
// Stand-in: what it leaves out. The demo play (states 1 and 2), the story
// scenes and the how-to-play sequence of the preparation (its sub-states),
// the preparation layouts, voices and music, stand-by avoidance on board
// status 7 (status 7 only answers request 8), the voice chord, and freeing
// the stage data the preparation requested (the mark is kept and cleared).
//
// Main thread only.
#pragma once

#include <memory>

#include "game/shell/TaskLoop.h"

struct SAdvScreens;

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

  // Demo kind -1, both layout slots -1, everything else 0; whether the
  // warning is needed (the marker file).
  usrAdvLoop();
  ~usrAdvLoop() override;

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
  // The how-to-play sequence that the demo play of kind 2 runs over the
  // instruction layout (AdvScreens.cpp). init loads the layout once, hides
  // it and starts branch 1; exec runs steps 0 to 8, one call a frame;
  // finish ends the forced input, the gauges and the pause, frees the
  // layout and unloads it. Freed slots are -1 at once, so finish may run
  // any number of times.
  struct HowToSeq {
    static constexpr int kLayouts = 4;
    HowToSeq() = default;
    ~HowToSeq() { finish(); }
    HowToSeq(const HowToSeq&) = delete;
    HowToSeq& operator=(const HowToSeq&) = delete;
    void init();
    void exec();
    void finish();
    bool bDone = true;
    bool bLoaded = false;
    int iStep = 0;
    int iCount = 0;
    int iLayout[kLayouts] = {-1, -1, -1, -1};
  };
  HowToSeq m_HowToSeq;

  // The age-rating files (region 2 only): loaded once, marked loaded;
  // FreeRating frees g_IDRating and the files and clears the mark.
  void EntryRating();
  void FreeRating();
  // The attract screens' own loop manager and the screens on it, made by
  // init and destroyed by finish (see AdvScreens.h).
  void createScreens();
  void destroyScreens();
  // The mode the sub-loop manager shows or is about to show.
  bool isScreen(const char* mode) const;
  // The start buttons of ports 1 and 2 as the preparation story reads
  // them: true for a tap (a release while the other button is up). Player
  // 2 holding and player 1 tapping switches the voice instead
  // (setVolumeId(-1) and the stream's volume); the reverse chord does
  // nothing.
  bool checkActionButton();
  // n < 0 switches the voice on or off and shows "Voice/..." for 120
  // frames; otherwise voice off = n.
  void setVolumeId(int n);

 private:
  std::unique_ptr<mtrLoopManager> m_pScreenManager;
  std::unique_ptr<SAdvScreens> m_pScreens;
  // The state's step; false when the frame ends there (a shutdown's frames,
  // a wait for the loads).
  bool step();
  // resetStartFlags without the credit display.
  void clearStartFlags();
  void boarding();
  // The preparation story's sub-state (0 the first part, repeating; 1 the
  // game's explanation; 2 the buttons and sensors); false when the loop
  // went back to attract mode under stand-by avoidance.
  bool story();
  void handOver();
};

// The preparation's music by the operator's theme setting (0 none, 1 to 3
// the seasons): file and volume (0.1 dB).
struct SPreparationBgm {
  const char* file;
  int volume;
};
extern const SPreparationBgm ListBGM_Preparation[4];

// The stand-by avoidance state.
extern bool bEvasin;
// The layout slot of the age-rating screen, -1 when none is shown.
extern int g_IDRating;
// The layout slot of the title, -1 when none is shown.
extern int g_IDTitle;
// True once the warning screen was shown or was not needed (the marker file
// existed at power-on).
extern bool g_bNeedNotWarning;
// The attract screens' loop manager, null while the attract loop has none.
extern mtrLoopManager* pAdvLoopManager;

// The demo rows the maker logo steps through: demo kind (1 a story-scene
// finale on stage 2, 2 the how-to-play sequence, 3 a fixed number of
// frames), stage, start area, frames.
struct SAdvGameStage {
  int iKind;
  int iStage;
  int iArea;
  int iFrames;
};
inline constexpr int kAdvGameStageRows = 3;
extern SAdvGameStage ADV_GAME_STAGE_TBL[kAdvGameStageRows];

// Deletes the title layout and ends the story scene unless it has finished.
void TitleHarrokFinish();
// Two entries on the game font's queue: the EUC-JP text at (x, y), layout
// code 4, priority 255, in the colour of its type (1 red, 2 white, 3 grey,
// else orange), and a black copy at (x + 2, y + 2), priority 253. The text
// is cut to the entry's size.
void PrintJapanese(int x, int y, const char* text, int type);
// The same in green at priority 250 with the black copy at 249.
void advPrint(int x, int y, const char* text);
