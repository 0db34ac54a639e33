// TEnemyBossFrog: the frog boss. Only its water level exists so far: two
// four-float vectors that the water shaders read every draw (the level the
// boss raises and lowers during its fight); both zero until the fight runs.
#pragma once

#include "engine/math/Vector.h"

class TEnemyBossFrog {
 public:
  static ov::_sSerial::_sVector4d s_vecWaterLevel[2];
};
