#include "game/player/PlayerShot.h"

#include <initializer_list>

namespace {

std::vector<PlayerShotRecord>& records() {
  static std::vector<PlayerShotRecord> list;
  return list;
}

void record(PlayerShotRecord::Kind kind, std::initializer_list<double> args) { records().push_back({kind, args}); }

}  // namespace

const std::vector<PlayerShotRecord>& getPlayerShotRecords() { return records(); }
void clearPlayerShotRecords() { records().clear(); }

tskPlayerShotGun::tskPlayerShotGun(float speed, int life, float spread, int player, int gunMode)
    : _acpTask(LINK_GROUP_TAIL),
      m_fSpeed(speed),
      m_fSpread(spread),
      m_iLife(life),
      m_iPlayer(player),
      m_iGunMode(gunMode) {
  record(PlayerShotRecord::Gun, {speed, static_cast<double>(life), spread, static_cast<double>(player),
                                 static_cast<double>(gunMode)});
}

tskPlayerShotOar::tskPlayerShotOar(int startDelay, int life, float reach, float width, float depth, float speed,
                                   int player, bool thrown, int gunMode)
    : _acpTask(LINK_GROUP_TAIL),
      m_iStartDelay(startDelay),
      m_iLife(life),
      m_fReach(reach),
      m_fWidth(width),
      m_fDepth(depth),
      m_fSpeed(speed),
      m_iPlayer(player),
      m_bThrown(thrown),
      m_iGunMode(gunMode) {
  record(PlayerShotRecord::Oar, {static_cast<double>(startDelay), static_cast<double>(life), reach, width, depth,
                                 speed, static_cast<double>(player), thrown ? 1.0 : 0.0, static_cast<double>(gunMode)});
}

tskPlayerShotPachinko::tskPlayerShotPachinko(float speed, int launchDelay, int life, float height, int player,
                                             int gunMode)
    : _acpTask(LINK_GROUP_TAIL),
      m_fSpeed(speed),
      m_iLaunchDelay(launchDelay),
      m_iLife(life),
      m_fHeight(height),
      m_iPlayer(player),
      m_iGunMode(gunMode) {
  record(PlayerShotRecord::Pachinko, {speed, static_cast<double>(launchDelay), static_cast<double>(life), height,
                                      static_cast<double>(player), static_cast<double>(gunMode)});
}

tskElephantBomb::tskElephantBomb(int firstDelay, int secondDelay, float firstRadius, float secondRadius)
    : _acpTask(LINK_GROUP_TAIL),
      m_iFirstDelay(firstDelay),
      m_iSecondDelay(secondDelay),
      m_fFirstRadius(firstRadius),
      m_fSecondRadius(secondRadius) {
  record(PlayerShotRecord::ElephantBomb,
         {static_cast<double>(firstDelay), static_cast<double>(secondDelay), firstRadius, secondRadius});
}

tskElephantShot::tskElephantShot(int firstDelay, int secondDelay, float length, float height, float centre,
                                 float width, float stepLength)
    : _acpTask(LINK_GROUP_TAIL),
      m_iFirstDelay(firstDelay),
      m_iSecondDelay(secondDelay),
      m_fLength(length),
      m_fHeight(height),
      m_fCentre(centre),
      m_fWidth(width),
      m_fStepLength(stepLength) {
  record(PlayerShotRecord::ElephantShot, {static_cast<double>(firstDelay), static_cast<double>(secondDelay), length,
                                          height, centre, width, stepLength});
}
