// vrbSeatManager (g_pSeatManager): turns the game's seat requests into ride
// board commands. It turns the seat to one of six positions (0-2 face the
// front, 3-5 the rear) at one of five speeds, starts the three kinds of
// vibration for a number of frames or until stopped, keeps a background
// (base) vibration, and follows the seat's rotation with a ramp: timed
// vibrations count down only while the ramp rests on its target, and the
// picture turns to the rear once a rear position is asked under normal
// motion.
//
//   g_pSeatManager = new vrbSeatManager;   // also creates the screen and air managers
//   g_pSeatManager->set(3, 0, 2);          // in a game: position 3, fastest
//   g_pSeatManager->setVib0(0, 0, 60, 2);  // vibration 0 for 60 frames
//   g_pSeatManager->exec();                // once per frame
//   delete g_pSeatManager;                 // stops the seat, deletes the others
//
// Every setter but setType, stopVib and stopBaseVib returns -1 and sends
// nothing outside a game (the coin object's in-game flag); the board object
// further filters commands by the game motion status. Invalid arguments say
// so on the game's console ("illegal set seat (%d)", ...) and return -1.
// The priority arguments are accepted and change nothing. The stage's events
// drive it through its mailbox "vrbSeatManager" (p0 the request, see exec).
//
// Main thread only.
#pragma once

#include "platform/arcade/game/RideManagers.h"

class VRBEventModule;

class vrbSeatManager {
 public:
  // Vibration states.
  enum : int { VIB_NONE = 6, VIB_0 = 7, VIB_1 = 8, VIB_2 = 9 };
  static constexpr int kPositions = 6;
  static constexpr int kStartTarget = 0x4000;  // position 1
  static constexpr int kRearAbove = 0x7FFF;    // targets above face the rear
  static constexpr int kStoppedFrames = -100;  // frames after an automatic stop
  // Seat codes of setType(1) to setType(5).
  static const int s_Param[5];

  // Runs init().
  vrbSeatManager();
  // Runs terminate().
  virtual ~vrbSeatManager();
  vrbSeatManager(const vrbSeatManager&) = delete;
  vrbSeatManager& operator=(const vrbSeatManager&) = delete;

  // Opens the mailbox, sets the initial values and creates the screen and
  // air managers (g_pScreenManager, g_pAirManager).
  void init();

  // Position 0-5 at speed 0 (fastest) to 4: the board's command id. A
  // position above 5 returns -1 without a word.
  int set(int position, int speed, int priority);
  // Vibration 0: pattern 0-2, level 0-4, for `frames` frames (counted while
  // the seat rests): the id.
  int setVib0(int pattern, int level, int frames, int priority);
  // Vibration 1: pattern 0-2, level 0-4, interval 0-2, until stopped: the id.
  int setVib1(int pattern, int level, int interval, int priority);
  // Vibration 2: level 0-4 for `frames` frames: the id.
  int setVib2(int level, int frames, int priority);
  // Stops vibration `id` (-1 or 0: whatever runs).
  void stopVib(int id);
  // The same for the base vibration. 0 frames sends nothing and returns -1;
  // the next step then clears the board's base command.
  int setBaseVib0(int pattern, int level, int frames, int priority);
  int setBaseVib1(int pattern, int level, int interval, int priority);
  int setBaseVib2(int level, int frames, int priority);
  void stopBaseVib(int id);
  // The hit shake of type 1-5 (in or out of a game): the id; -1 for another
  // type or while disabled.
  int setType(int type);

  // The frame's step: the mailbox, the ramp, the timed vibrations, the
  // screen side, then the screen and air managers' steps.
  void exec();
  // Stops the vibration and the base vibration, closes the mailbox and
  // deletes the screen and air managers. Safe to run twice.
  void terminate();

  int m_iTarget = kStartTarget;
  int m_iRamp = kStartTarget;
  int m_iVibState = VIB_0;
  int m_iBaseVibState = VIB_0;
  int m_iVibFrames = 0;  // left; -1 until stopped; kStoppedFrames after an automatic stop
  int m_iBaseVibFrames = 0;
  int m_iVibId = 0;
  int m_iBaseVibId = 0;
  int m_iRampStep = 256;
  VRBEventModule* m_pEvent = nullptr;  // owned
  bool m_bEnable = true;  // setType does nothing while clear
  // Null, or where set, setVib0, setVib1 and setVib2 log their calls, in a
  // game or not (RideManagers.h); not owned.
  vrbRideCallLog* m_pCallLog = nullptr;

 private:
  // The request of a fired mailbox.
  void runEvent(const int p[8]);
  bool m_bTerminated = false;
};

// The seat manager, null outside a stage.
extern vrbSeatManager* g_pSeatManager;
