#include "game/player/Vehicle.h"

acpVehicle* g_pVehicle = nullptr;
