// TEnemyBossFrog: the frog boss. Only its water level exists so far: two
// four-float vectors that the water shaders read every draw (the level the
// boss raises and lowers during its fight); both zero until the fight runs.
//
// Stand-in: what it leaves out. The boss; initWaterLevel zeroes the levels
// and logs its call to the stand-in log.
#pragma once

#include "engine/math/Vector.h"

class TEnemyBossFrog {
 public:
  // Both water levels back to zero (each new enemy manager).
  static void initWaterLevel();
  static ov::_sSerial::_sVector4d s_vecWaterLevel[2];
};
