// Operator actions for the simulated ride board as lines of text, for the
// separate board program and for scripted tests. One action a line:
//
//   press NAME...        switches or sensors on (NAME below)
//   release NAME...      and off again
//   motion normal|mild|stop|error
//   error N              board error number N in status byte 7 (0 none)
//   firmware A B C       status 255 with the loader states A B C (0-255)
//   firmware off
//   standby N            ticks of boarding without riders before status 7
//   silent on|off        answer nothing, or answer again
//   noise HEX...         bytes before the next status packet's head
//   badcheck             the next status packet with a wrong check byte
//   split N              the next status packet in two writes, N bytes first
//   status               prints the board's status, seat and tick
//   wait N               waits until N commands have come since the board
//                        started (at most 10 seconds; its thread must run)
//   reset                back to power-up
//
// NAME: initialize, reset, tower-stop, ride-stop, door-left, door-right,
// armrest, belt1, belt2, foot-rear, foot-left, foot-right, foot-front.
// Empty lines and lines starting with '#' do nothing.
#pragma once

#include <string>

#include "platform/arcade/serial/vrb_ride_sim.h"

// Carries out one line. Returns false with the reason in `reply` for a line
// it does not understand (nothing changes then); `reply` gets the answer of
// "status" and is empty otherwise.
bool vrbRideScriptLine(vrbRideBoardSim& sim, const std::string& line, std::string* reply);
