// Requests that the directions make of the vehicle and the automatic camera
// before those parts exist: each is recorded in the stand-in log, so the
// course's scripts can be followed and tested.
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/shell/util/StandInLog.h"

void vrbSetAutoCamTarget(const ov::_sSerial::_sVector3d& position, float weight, int value, int kind) {
  g_standInLog.add(nullptr, "vrbSetAutoCamTarget(%g, %g, %g, %g, %d, %d)", static_cast<double>(position.x),
                   static_cast<double>(position.y), static_cast<double>(position.z), static_cast<double>(weight),
                   value, kind);
}
