// acpSystem: the game's system services (static members and globals).
//
// The screen mode from the window width, the test-mode switch from the
// command line, the platform and game regions, the credit configuration the
// game installs and the copies it reads, each player's credit status, and
// the JVS board checks. Errors are values of slError_ (0 none, -1 no JVS
// I/O board, -2 a board not fit for the game); in test mode the checks set
// none. initialize runs before the main object exists and terminate last of
// all; every exit leaves the boot loader's test-mode marker.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_credit.h"

// Player credit status of acpSystem::acpdata.
enum ACP_PLAYER_STATUS : int {
  ACP_PLAYER_NONE = 0,
  ACP_PLAYER_PLAYING = 1,    // a start was granted
  ACP_PLAYER_CONTINUE = 2,   // waiting for a continue
  ACP_PLAYER_GAME_OVER = 3,
};

class acpSystem {
 public:
  static constexpr int kPlayers = 2;
  static constexpr int kSoundQueue = 16;
  static constexpr int ERROR_NO_JVS = -1;
  static constexpr int ERROR_JVS_UNFIT = -2;

  struct AcpData {
    int status[kPlayers];
    int inPlay[kPlayers];
  };

  static void initialize();
  static void terminate();
  static void initializeMem() {}
  // Sets slError_ unless in test mode.
  static void setError(int code);
  // When a JVS board is expected: no node is -1; one node that lacks analog
  // input of more than 3 channels or switch input for 2 players, or two
  // nodes, is -2.
  static void checkIOBoardInit();
  // Every frame: with a JVS board expected, no node found, no ride-board
  // error and no error sequence running, error -1 (not in test mode).
  // checkIOBoard makes the same test.
  static void execute();
  static void checkIOBoard();

  // The error display: starts the sequence and stops credit counting.
  static void setError_seq();
  // One frame of the sequence: the error's name and description until the
  // test switch or the first push switch, then the ride board's test-halt
  // request; two frames later the shutdown's last state. True on the frame
  // it ends.
  static bool errorSeq();

  // Installs the game's credit configuration when it must be replaced
  // (bNeedOverwriteCreditConfig); setCreditInitData always. Both end with
  // getCreditUpdate. A configuration the arcade layer refuses is reported on
  // the game's console.
  static void checkCreditConfig();
  static void setCreditInitData();
  // The arcade context's credit configuration and records into the copies.
  static void getCreditUpdate();
  static void setCreditStartCost(int cost);
  static void setCreditContinueCost(int cost);
  static void setCreditPlayer2Cost(int cost);

  static void setGameStart(int player);
  static void setGameContinue(int player);
  static void setGameOver(int player);
  static void setGameEnd(int player);
  static int getPlayerStatus(int player);
  static int getPlayerGamePlay(int player);
  // Whether the player may start (or continue): always in ticket operation,
  // else when the credits pay the start (or continue) cost, which is taken.
  static bool checkCreditStart(int player);
  // -1 while playing, else the credit status of the start or continue cost
  // (0 none, 1 not enough, 2 enough).
  static int checkCreditStatus(int player);

  static int getRegion();
  static int getChuteType();
  static int getServiceType();
  static bool isFreePlay();
  static int getCreditCostToStart();
  static const char* getCreditToStart();
  static const char* getCreditString(int player);
  static int getCreditSound();
  // A stack of 16 sound codes; a push onto a full stack overwrites its top,
  // a pop of an empty one gives 0.
  static void acCreditSetSound(int code);
  static int acCreditGetSound();

  static AcpData acpdata;
  static int slError_;
  static bool bError_seq_;
  static int slError_Mode;

 private:
  static void writeGameCreditConfig();
  static bool validPlayer(int player);
};

extern int g_iScreenMode;        // 640: 2, 800: 1 (4:3), else 0 (the wide screen, 2048 too)
extern int g_SystemRegion;       // the platform region
extern u8 g_VrbRegion;           // the game region: platform 0 -> 1, 1 -> 2, 2 -> 3, else 0
extern AM_CREDIT_CONFIG g_CreditConfig;
extern AM_CREDIT_RECORD g_CreditData[AM_CREDIT_PLAYER_MAX];
extern bool bNeedOverwriteCreditConfig;
extern char str_dummy[16];
extern u8 dummy_sound_que[acpSystem::kSoundQueue];
extern int dummy_sound_que_pos;  // -1: empty
