// vrbAirManager (g_pAirManager): blows air at the riders through the ride
// board's front and rear blowers, by a blow type 1-25 that names the
// players, the blowers, the time and an optional 30-frame stagger between
// the players (the table in AirManager.cpp).
//
//   g_pAirManager->set(20, 0);  // in a game: both players, front and rear,
//                               // player 2 30 frames after player 1
//   g_pAirManager->exec();      // once per frame (the seat manager calls it)
//
// A channel per player waits out its delay and then fires once: the board's
// blower bits of that player go on and their timers are raised to at least
// the blow's time, so overlapping blows extend, never shorten, a running
// blow. The board switches each bit off when its timer runs out. The stage's
// events drive it through its mailbox "vrbAirManager" (p0 the type, p1 the
// time).
//
// Main thread only.
#pragma once

#include "platform/arcade/game/RideManagers.h"

class VRBEventModule;

class vrbAirManager {
 public:
  static constexpr int kFirstType = 1;
  static constexpr int kLastType = 25;
  // Blow times in frames (15, 30, 60, 120), then the stagger delay.
  static const int s_Param[5];

  struct Channel {
    int delay = 0;  // frames before it fires
    int time = 0;   // frames the blowers stay on
    bool active = false;
  };

  // Type 0, both channels idle, enabled; opens its mailbox.
  vrbAirManager();
  // Runs terminate().
  virtual ~vrbAirManager();
  vrbAirManager(const vrbAirManager&) = delete;
  vrbAirManager& operator=(const vrbAirManager&) = delete;

  // In a game: stores the type and arms the channels of types 1-25 (`time`
  // is used by the types that take a given time); another type says
  // "illegal blow type (%d)" and arms nothing. Outside a game: nothing.
  void set(int type, int time);
  // The frame's step: the mailbox, then each channel's delay or firing.
  void exec();
  // Closes the mailbox. Safe to run twice.
  void terminate();

  int m_iType = 0;  // the type of the last set
  Channel m_channel[2];  // player 1, player 2
  VRBEventModule* m_pEvent = nullptr;  // owned
  bool m_bEnable = true;  // while false a firing channel sends nothing
  // Null, or where set logs its calls, in a game or not (RideManagers.h);
  // not owned.
  vrbRideCallLog* m_pCallLog = nullptr;
};

// The air manager, null when there is none.
extern vrbAirManager* g_pAirManager;
