// usrAdvLoop (pAdvLoop): the top loop "adv", everything the cabinet does
// between two plays: the attract screens and the demo play, the reaction to
// coins, the preparation on the ride and the start of a game.
//
// The cabinet layer reads and writes these members (the names its credit
// handling uses, mapped once here): its "active" and "credit-display" flag
// is m_bCreditDisplay (set by gotoAdvLoop, cleared by every stop take-over),
// the "coin-wake" flag m_bTitleAfterCoinReq, the "start-accept" flag
// m_bBoardingReady, the "start-countdown" flag m_bPreparing, and "both
// seat-belt pending flags" are the board's two pending-confirmation flags.
//
// One frame (exec), in order: a shutdown request is taken over (the loads
// and cue sheets stopped first, and a demo play set up); a stop is taken
// over (error: state 12; emergency, unless the warning runs or is about to:
// state 11); the state's step; the preparation layouts catch up with the
// story scene's trunk; the start voices (countdown 30, 20, 10); both
// players and the play-mode flags; the coin handling; a start accepted in
// state 5 begins the countdown; the screens' manager and the own tasks.
//
// States:
//   0     the attract cycle on the screens' manager; a reason to prepare a
//         game (enough credit for player 1 in coin operation; in free play
//         or under stand-by avoidance riders on the ride, board status 8 to
//         11, or no boarding check) leads to 3, a coin to "adv title2", the
//         start-demo request to the demo ("main", state 1)
//   1     the demo play: frame n counts from 1; start requests at 15 (18
//         for kind 1), the title or rating removed at 25 (19 for kind 1),
//         the light set at 24; it ends after its frames (kind 3), its
//         scenes (kind 1) or the how-to-play sequence and action sequence 0
//         (kind 2), or on a coin
//   2     the demo end: three frames, then "adv logo" (or "adv title2"
//         after a coin)
//   3, 4  the preparation's start-up: preload event 36, stage 1 area 1,
//         the wait for the loads
//   5     boarding and the story (sub-states 0 to 2: scenes 0, 1 and 2)
//   7-10  a start press: the 120-frame countdown, then "game" with request
//         12 (13 after status 10, 14 after 11)
//   11,12 an emergency / error stop: the message, the loads stopped and
//         the demo set up, then back to "cbord"
//   13,14 a shutdown: four frames, then the shutdown state 3
// A stop raised while a shutdown runs is left to the shutdown.
//
// Stand-by avoidance (bEvasin): board status 7 in the first story scene
// once a tap may move it on restarts attract mode with the flag set; then
// screen changes show the start-wait message, coins raise no title request
// and boarding alone starts the preparation, which clears the flag.
//
// Ownership: init creates the screens' loop manager's loops, the score
// manager (g_pScoreManager) and the collision world; finish destroys them
// and clears every pointer and slot it frees, so a second finish (the
// destructor's) frees nothing twice.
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
    STATE_DEMO = 1,
    STATE_DEMO_END = 2,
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
  // Frames of the demo end and of the stop of a demo for the preparation.
  static constexpr int kDemoEndFrames = 3;

  // Demo kind -1, both layout slots -1, everything else 0; whether the
  // warning is needed (the marker file).
  usrAdvLoop();
  ~usrAdvLoop() override;

  // Registers the loop as "adv"; demo row base and cycle index -1; the flag
  // reset of gotoAdvLoop on the loop; bEvasin false.
  void set(mtrLoopManager* manager);

  // The screens' manager; the title's files; JVS outputs all off, then
  // 0x20; the own task manager; game mode 0, game status 4, continue pause
  // off, the attract demo's game parameters; the screens and the demo play
  // registered; a new score manager; camera 1 current and active; frame
  // clear on; the first screen ("adv warning" after power-on, else "adv
  // rating2" in region 2, else "adv logo"); state 0; the collision world.
  void init() override;
  // One frame (see above).
  void exec() override;
  // Deletes the score manager, the screens (a running demo play finished
  // first), the title, scene, rating and preparation layouts, the title's
  // files, the collision world and the own task manager. Again: nothing.
  void finish() override;
  // Sound stopped (music, stream, channels, cues, the effect send preset),
  // then finish.
  void toShutdown();

  // The board's attract handshake (request 24 with status 5 becomes 5, 25
  // with 6 becomes 6), then raises the to-preparation request when a game
  // may be prepared (see state 0 above).
  void CheckToPreparation();
  // Leaving for a stop: both preparation layouts freed, the story scene
  // ended, sound stopped, the effect send preset cleared, the credit
  // display off.
  void toCloseInit();
  // 1 while the loads are still stopping or the demo play is not set up;
  // then the title, scene, rating and demo taken down, both players out,
  // input buffering off, frame clear on, the effect layouts deleted, the
  // screens parked on "adv dummy": 0.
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
  // A preparation layout's slot whose trunk is a whole frame or more
  // behind the story scene's trunk (elapsed times truncated) takes one
  // more step (ServerExec(1.0), ServerPostExec); nothing for -1 or without
  // a scene layout.
  void catchUp(int slot);

 private:
  std::unique_ptr<mtrLoopManager> m_pScreenManager;
  std::unique_ptr<SAdvScreens> m_pScreens;
  bool m_bStarted = false;      // init ran and finish has not
  bool m_bTitleLoaded = false;  // the title's files are loaded
  // The shutdown's take-over (exec's first step, once the loads and the
  // cue sheets have stopped and no demo is setting itself up).
  void takeShutdown();
  // States 3, 7 to 9, 11 and 12 (AdvLoopPreparation.cpp, stop here).
  bool preparationStart();
  void countdown();
  void stop();
  // A start accepted while boarding: the countdown begins.
  void startCountdown();
  // The state's step; false when the frame ends there (a shutdown's frames,
  // a wait for the loads).
  bool step();
  // States 0, 1 and 2 (AdvLoopDemo.cpp).
  bool cycle();
  bool demo();
  void demoEnd();
  // The demo play's frames from n = 1 on (kinds 1, 2 and 3).
  void demoTimeline(int n);
  // The demo's end test holds.
  bool demoOver(int n) const;
  // What every way out of the demo play takes down: the title, the scene,
  // the rating, the demo scene, the how-to-play sequence (kind 2), both
  // players, input buffering, sounds, the effect layouts.
  void closeDemo(bool stopSound);
  // "main" is shown or about to be, and the play has not set itself up.
  bool demoSettingUp() const;
  // The preparation is requested: board request 8, lamp mode 32, state 3.
  void toPreparation(int counter);
  void freeStageData();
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

// The light parameter sets the demo applies on its 24th frame, by stage
// (any other stage: the first).
inline constexpr int gAdvGame1LightParamID = 2;
inline constexpr int gAdvGame2LightParamID = 15;
inline constexpr int gAdvGame3LightParamID = 19;

// True while the attract screens' manager shows the demo play ("main"):
// the stage events then play no music.
bool IsAdvertizeForGame();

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
// A game may start again after a stop: no boarding check, or the board
// reports riders seated (status 9, 10 or 11).
bool checkRecoveryStartOK();
// Two entries on the game font's queue: the EUC-JP text at (x, y), layout
// code 4, priority 255, in the colour of its type (1 red, 2 white, 3 grey,
// else orange), and a black copy at (x + 2, y + 2), priority 253. The text
// is cut to the entry's size.
void PrintJapanese(int x, int y, const char* text, int type);
// The same in green at priority 250 with the black copy at 249.
void advPrint(int x, int y, const char* text);
