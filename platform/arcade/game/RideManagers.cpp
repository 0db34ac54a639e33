/*
 * Small helpers for the ride managers: the in-game test, a mailbox poll that reads and clears the
 * command, and a text log of calls.
 */
#include "platform/arcade/game/RideManagers.h"

#include "game/stage/EventModule.h"
#include "platform/arcade/game/Coin.h"

bool vrbRideInGame() { return g_pCoin != nullptr && g_pCoin->flag; }

bool vrbRidePollEvent(VRBEventModule* event) {
  if (event == nullptr) return false;
  const bool fired = event->command == VRBEventModule::COMMAND_FIRE;
  // Cleared on every poll, so one firing is reported once; the parameters stay readable.
  event->command = VRBEventModule::IDLE;
  return fired;
}

void vrbRideLogCall(vrbRideCallLog* log, const char* name, std::initializer_list<int> args) {
  if (log == nullptr) return;
  std::string call = std::string(name) + "(";
  const char* separator = "";
  for (int a : args) {
    call += separator + std::to_string(a);
    separator = ", ";
  }
  log->push_back(call + ")");
}
