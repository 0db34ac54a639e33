#include "platform/arcade/game/RideManagers.h"

#include "game/stage/EventModule.h"
#include "platform/arcade/game/Coin.h"

bool vrbRideInGame() { return g_pCoin != nullptr && g_pCoin->flag; }

bool vrbRidePollEvent(VRBEventModule* event) {
  if (event == nullptr) return false;
  const bool fired = event->command == VRBEventModule::COMMAND_FIRE;
  event->command = VRBEventModule::IDLE;
  return fired;
}
