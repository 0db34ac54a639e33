// usrGameLoop (pGameLoop): the top loop "game", the flow of one game from
// route selection to game over, with the globals of the game flow, the
// lamp and gun-motor output byte g_uJvsOutput and the queries about the
// players taking part.
//
// g_uJvsOutput bits: 0x04 base lamp (after setJvsAllOff outside test mode),
// 0x08 player 1's gun motor, 0x40 player 2's, 0x80 and 0x10 the two start
// lamps.
//
// What works: the loop's data and its registration, the globals, the output
// byte's setters, the play-mode computation and the player queries, the
// settings the flow reads and the game parameters of a game and of the
// attract demo.
//
// Not here yet: the loop's init, exec and finish are those of _acpLoop (its
// own task manager); the game modes, the interruptions, safety, the stage
// entries and map layouts, the closing and shutdown steps, the start lamps
// and the per-frame output to the boards come with the in-game flow.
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
// Whether game sounds may play: true while the attract loop prepares a game
// start, otherwise the settings image's attract-sound setting (false without
// the persistent data). Stand-in: the coin handling's in-game flag, which
// also makes it true, comes with the coin object.
bool IsAdvertiseSound();
