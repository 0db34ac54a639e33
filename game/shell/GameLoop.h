// usrGameLoop (pGameLoop): the top loop "game", the flow of one game from
// route selection to game over, with the globals of the game flow, the
// lamp and gun-motor output byte g_uJvsOutput and the queries about the
// players taking part.
//
// exec is a state machine over g_GameMode:
//    1-3  route selection (StageSelect)
//    4-6  the stage's loads (story-scene wait before stage 3 from area 0),
//         the players' stage set-up, play switched on ("main")
//    7    play, with the game-over test
//    8-9  the stage result (none after stage 7), then the next stage (1)
//   12-14 the final score (ScoreOver) and the board's game-over request
//   16-17 the game-over screen, then "cbord" (board status 18) or "adv"
//   18    emergency stop: close the game, then the ride return loop
//   19    the seat's return to position 2 after a game over, then 12
//   20    cabinet error stop: as 18
//   21-22 shutdown: close the game, then g_iSystemShutdown 3 ends the engine
// Every frame it also watches the ride's safety sensors (g_iSystemSafety:
// 0 none, 1 a safety stop shown, 2 the game-over request asked for the
// safety return), runs both players, counts the play-mode flags, runs the
// coin logic, the sub-loop manager ("main" / "sonota") and last its own task
// manager, where every task of a play lives.
//
// Stops: an emergency (g_iSystemEmergency 1) or error stop
// (g_iSystemErrorStop 1) takes over from any mode while no shutdown is
// pending; a shutdown (g_iSystemShutdown 1) first waits for the loads and
// sounds to stop and, during play, for the play loop to be ready.
//
// g_uJvsOutput bits: 0x04 base lamp (after setJvsAllOff outside test mode),
// 0x08 player 1's gun motor, 0x40 player 2's, 0x80 and 0x10 the two start
// lamps. Only the motor bits leave the program (sendJvsOutputLoop).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/shell/TaskLoop.h"

class mtrLoopManager;
class MainGameLoop;
class SonotaGameLoop;
class StageSelect;
class ResultStage;
class ScoreOver;
class Ending;

class usrGameLoop : public _acpLoop {
 public:
  static constexpr int kStageKeyUnit = 0x10000;

  // Stage 1, previous stage 1, stage key 0x10000, no game-over slot.
  usrGameLoop() = default;
  // finish(), then the base's destructor.
  ~usrGameLoop() override;

  // Registers the loop as "game"; stage 1, area 0, stage key 0x10000,
  // previous stage 1; g_GameMode 0 and g_GameStatus 4.
  void set(mtrLoopManager* manager);

  // Game parameters of the attract demo (difficulty and level 0, flags and
  // the first-entry bytes 0, the attract-sound setting from the settings
  // image, the game start time now) and of a real game (difficulty and level from the settings image,
  // first-entry bytes 1). Both: the three frame counters 0, the saver factor
  // 4.0, every time stamp now, the level-up set-up.
  static void initGameParamADV();
  static void initGameParam();

  // A game starts: game parameters, task manager, score manager, players,
  // the sub-loop manager with "main" and "sonota", coin display and checks,
  // the LED pattern, the collision world; g_GameMode 1.
  void init() override;
  // One frame (see above).
  void exec() override;
  // Destroys the collision world, the score manager, the play loop, the
  // idle loop and the sub-loop manager (a running play is finished first),
  // then every task of the play.
  void finish() override;

  // The stage's first preload event (route selection and the attract loop
  // call it); PreFree finishes the staged initialisation.
  void PreEntry();
  void PreFree();
  // The stage's files by stage and area when the stage is entered.
  void Entry();
  // The route map layout of the stage (g_iMapID) and its release.
  void MapEntry();
  void MapFree();
  // Unloads what a stage loaded.
  void Free();
  // One frame of the closing of an emergency or error stop; false once the
  // closing is complete.
  bool toCloseExec();
  // Stops the music, the story scenes and the preloads, deletes the
  // screens and finishes the loop.
  void toShutdown();
  // A stop's first step up to the coin display: sounds stopped, the
  // game-over layout freed, the stage-score pause off.
  void toCloseInit();
  // Restarts the loop's task manager.
  void acpLoopRefresh();
  // The safety state: set (1), cleared to a value with the message off.
  bool isSafeGuard() const;
  void setSafeGuard();
  void clearSafeGuard(int value);
  // The ranking place of the score manager's combined total, -1 none.
  int IsRankIn() const;

  int m_iStage = 1;
  int m_iArea = 0;
  int m_iPrevStage = 1;
  int m_iStageKey = kStageKeyUnit;  // stage x 0x10000
  bool m_bStageEnd = false;         // the course end was reached
  bool m_bPlayReady = false;        // the play loop's objects exist
  int m_iStep = 0;                  // of the game-over screen
  int m_iCountdown = 0;             // frames of the current wait
  int m_iGameOverSlot = -1;         // layout slot of the game-over screen
  int m_iSavedMode = 0;             // the mode a stop took over from
  int m_iUnused = 0;

 private:
  // The modes' work; false when exec returns at once.
  bool execMode();
  // Stops take over (step 2); false when exec returns at once.
  bool checkStops();
  void execSafety();
  void execTail();
  // Modes 18 and 20: the first step, then the closing.
  bool execStop(bool emergency);
  // false once the cabinet is handed over.
  bool execGameOverScreen();
  // After a stage result: the next stage of the route, from its first area.
  void nextStage();
  void execSeatReturn();
  // The play loop off now ("sonota" and one exec of the sub-loop manager).
  void playOff();
  // Game over or the tour's end: statistics, players over, the stage freed.
  void closeGame();
  void deleteScreens();
  void deleteSubLoops();
  // The board's game-over request (23 in safety status 15, else 17).
  void requestGameOver();
};

// The game mode (0 to 22) and its sub-step (modes 18 to 20).
extern int g_GameMode;
extern int g_GameSubMode;
// Status of the play: 0 during play, 4 outside it.
extern int g_GameStatus;
extern mtrLoopManager* pGameLoopManager;  // "main" and "sonota"
extern MainGameLoop* pMainGameLoop;
extern SonotaGameLoop* pSonotaGameLoop;
extern StageSelect* pStageSelect;
extern ResultStage* pResultStage;
extern ScoreOver* pScoreOver;
extern Ending* pEnding;
extern bool g_bStageScorePause;
extern int g_iFNS_WAIT_TIME;
extern int g_iSelectStageType;  // the route type; 1
extern int g_iMapID;            // the route map's layout slot, -1 when none
extern u8 g_uJvsOutput;
extern u8 g_uJvsOutputOld;

void setJvsOutputOn(u8 bits);
void setJvsOutputOff(u8 bits);
// True when any of the bits is set.
bool getJvsOutputOn(u8 bits);
// Both gun motors off (0x08, 0x40).
void stopGunMotor();
// 0 in test mode, else the base lamp 0x04 alone.
void setJvsAllOff();

// The play-mode flags from the players' status: 1 (and the two-player flag)
// when both are in play (3 or 4), else 2 (and the two-player flag) when
// both are present; then the was-in-game bit of each player in play. The
// two-player flag stays set for the rest of the game.
void setIsBothPlayerInPlay();
bool IsBothPlayerInPlay();
bool IsBothPlayerInGame();
// Player 0 or 1 exists and its status is not 0.
bool IsPlayerInGame(int player);
// Player 0 or 1 was in play in this game.
bool WasPlayerInGame(int player);

// The settings image's display decoration (0 without the persistent data).
int getDispDeco();
// The settings image's ticket operation (false without the persistent data).
bool IsOperationType();
// Game start time = now.
void set_game_start_time();
// Whether game sounds may play: true while a game runs (the coin object's
// in-game flag) or the attract loop prepares a game start, otherwise the
// settings image's attract-sound setting (false without the persistent
// data).
bool IsAdvertiseSound();

// While a game runs: the start lamp of player 0 (0x80) or the other (0x10)
// on or off.
void setJvsOutputStartButton(int which, int on);
// Once per frame: the motors off outside a game, the ride board's
// gun-reaction air bits following them, and the JVS output byte built from
// the board's facing and START lamp.
void sendJvsOutputLoop();
// Coin start checks off and the coin-only credit display; the last stage's
// form also stops both players' continue.
void GameContinueStop();
void LastStageContinueStop();
