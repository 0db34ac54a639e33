// A level collision surface of 200 x 200 (or twice `half` each way) at
// y = 0 around the origin, a
// square a cell, linked into the land cells of the current collision
// manager while it lives: ground or water by the colour.
#pragma once

#include "game/collision/CollisionLandModule.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

struct LevelSurface {
  LevelSurface(u32 colour, const char* name, float half = 100)
      : division(vrbColliTools::DivisionBuilder(-half, -half, half, half, 2, 2)
                     .plane(colour, 0, -half, -half, 0, 0)
                     .plane(colour, 0, 0, -half, half, 0)
                     .plane(colour, 0, -half, 0, 0, half)
                     .plane(colour, 0, 0, 0, half, half)
                     .build()),
        land(division, name) {}
  ~LevelSurface() { division->unlink(); }
  LevelSurface(const LevelSurface&) = delete;
  LevelSurface& operator=(const LevelSurface&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

}  // namespace enemytest
