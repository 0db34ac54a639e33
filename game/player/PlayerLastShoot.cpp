// The start of the last-shot finale, which the finale's direction event
// asks of both players after giving them the slingshot.
#include "game/player/Player.h"

void acpPlayer::setStartLastShoot() {
  lastShootPhase = 1;
  if (udeMode != 0) {
    udeMode = 0;
    udeModeReq = 0;
    udePhase = 0;
  }
  sightOn = 0;
  armed = 0;
  poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
  udeMode = 0;
  udePhase = 0;
  poseCtrl = 1;
}
