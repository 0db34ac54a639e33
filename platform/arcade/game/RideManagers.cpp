#include "platform/arcade/game/RideManagers.h"

#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Coin.h"

bool vrbRideInGame() { return g_pCoin != nullptr && g_pCoin->flag; }

VRBEventModule* vrbRideOpenEvent(const char* name) {
  auto* event = new VRBEventModule;
  if (g_pStageManager != nullptr) g_pStageManager->add(event);
  event->reply = VRBEventModule::IDLE;
  event->command = VRBEventModule::IDLE;
  event->ownerState = 0;
  event->name = name;
  return event;
}

bool vrbRidePollEvent(VRBEventModule* event) {
  if (event == nullptr) return false;
  const bool fired = event->command == VRBEventModule::COMMAND_FIRE;
  event->command = VRBEventModule::IDLE;
  return fired;
}
