// A level collision surface of 200 x 200 at y = 0 around the origin, a
// square a cell, linked into the land cells of the current collision
// manager while it lives: ground or water by the colour.
#pragma once

#include "game/collision/CollisionLandModule.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

struct LevelSurface {
  LevelSurface(u32 colour, const char* name)
      : division(vrbColliTools::DivisionBuilder(-100, -100, 100, 100, 2, 2)
                     .plane(colour, 0, -100, -100, 0, 0)
                     .plane(colour, 0, 0, -100, 100, 0)
                     .plane(colour, 0, -100, 0, 0, 100)
                     .plane(colour, 0, 0, 0, 100, 100)
                     .build()),
        land(division, name) {}
  ~LevelSurface() { division->unlink(); }
  LevelSurface(const LevelSurface&) = delete;
  LevelSurface& operator=(const LevelSurface&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

}  // namespace enemytest
