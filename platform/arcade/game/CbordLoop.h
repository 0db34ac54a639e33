// usrCbordLoop (pCbordLoop): the top loop "cbord", which brings the ride to
// its start position before attract mode may run. After a power-up it waits
// for the ride control board to answer, asks the operator for INITIALIZE and
// then START on the control tower, and waits until the board reports the ride
// home; after a game over, an emergency stop or an error stop it runs the
// board's return sequence (RESET) the same way. It talks to the operator
// through the system message and its own prompt lines on the text queue.
//
// States (m_iState):
//   0 the markers: "/var/tmp/seatini" (the ride was initialised since the
//     machine started) goes straight to attract mode, "/var/tmp/testhalt"
//     (a test ended with the ride stopped) runs the return first
//   1 the serial check (error 209 after 1800 frames, or at once without a
//     port)          2 the board's firmware update report, for good
//   3 INITIALIZE     4 START (blocked while a foot sensor, the armrest or a
//     belt says so)  5 the ride moves home
//   6, 11 the return after a game over / an emergency stop starts
//   7 waiting for status 20, 8 for 21, 9 for 5 (attract mode); 10, 12 a
//     stop during the return starts it again
//   13 the error stop, 14 its display until power-off or test mode,
//   15 the shutdown
// The returns come in through gotoCbordLoop2/3/4 (game/shell/TopLoops.h),
// which set the entry state that the next init starts in.
//
// Main thread only.
#pragma once

#include "game/shell/TaskLoop.h"

class usrCbordLoop : public _acpLoop {
 public:
  enum : int {
    STATE_MARKERS = 0,
    STATE_SERIAL_CHECK = 1,
    STATE_FIRMWARE = 2,
    STATE_INITIALIZE = 3,
    STATE_START = 4,
    STATE_HOMING = 5,
    STATE_RETURN_GAME_OVER = 6,
    STATE_WAIT_20 = 7,
    STATE_WAIT_21 = 8,
    STATE_WAIT_5 = 9,
    STATE_RETURN_AGAIN = 10,
    STATE_RETURN_EMERGENCY = 11,
    STATE_RETURN_STOPPED = 12,
    STATE_ERROR = 13,
    STATE_ERROR_SHOWN = 14,
    STATE_SHUTDOWN = 15,
  };
  // The serial check's frames before the checking line, and before error
  // 209 (30 seconds).
  static constexpr int kCheckLineFrames = 180;
  static constexpr int kCheckTimeoutFrames = 1800;
  // Sensor word masks of the prompt lines 0-2: feet, armrest, belts.
  static constexpr u32 kSensorMasks[3] = {0x360, 0x800, 0x3000};

  usrCbordLoop() = default;

  // Registers the loop as "cbord".
  void set(mtrLoopManager* manager);

  // Board LED mode 1; the state is the entry state when a return set one
  // (above 1), else 0; entry state -1, frame counter 0; the own task
  // manager.
  void init() override;
  // Stops first (an error stop becomes state 13; a shutdown once the loads
  // have stopped state 15), then the state's step, then the coin handling
  // unless a shutdown runs, the state is 2 or 15, or the debug pause holds.
  void exec() override;
  void finish() override;

  // Prompt line 0-4 on the text queue (Japanese in game region 1).
  static void putPrompt(int line);

  int m_iState = STATE_MARKERS;
  int m_iEntryState = -1;
  int m_iFrameCounter = 0;  // frames of the serial check

 private:
  void step();
  void serialCheck();
  void firmwareReport();
  void sensorLines();
  void rideReady();
  void returnStart(u8 ledOverride);
};
