// TEnemyBossFrog: the frog boss. Its water level: two four-float vectors
// that the water shaders read every draw (the level the boss raises and
// lowers during its fight); both zero until the fight runs. Its gas bomb
// prop (not owned; null when none) carries the sight the players shoot
// while the frog holds one of them.
//
// Stand-in: what it leaves out. The boss's fight; initWaterLevel zeroes the
// levels and logs its call to the stand-in log.
#pragma once

#include "engine/math/Vector.h"
#include "game/enemy/boss/EnemyBossBase.h"

class TObjOsoGasbombe;

class TEnemyBossFrog : public VRBEnemyBossBase {
 public:
  // Both water levels back to zero (each new enemy manager).
  static void initWaterLevel();
  static ov::_sSerial::_sVector4d s_vecWaterLevel[2];

  TObjOsoGasbombe* m_pGasbombe = nullptr;
};
