// A ground of 800 x 800 at y = 0 around the origin for the attack
// positions' tests and benchmark, a square of 400 a cell, in the land cell
// of a collision manager of its own.
#pragma once

#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

class AttackPointFloor {
 public:
  AttackPointFloor() {
    new_CollisionManager();
    division = vrbColliTools::DivisionBuilder(-400, -400, 400, 400, 2, 2)
                   .plane(vrbColliTools::kColourGround, 0, -400, -400, 0, 0)
                   .plane(vrbColliTools::kColourGround, 0, 0, -400, 400, 0)
                   .plane(vrbColliTools::kColourGround, 0, -400, 0, 0, 400)
                   .plane(vrbColliTools::kColourGround, 0, 0, 0, 400, 400)
                   .build();
    land = new VRBCollisionLandModule(division, "floor");
  }
  ~AttackPointFloor() {
    delete land;
    division->unlink();
    delete_CollisionManager();
  }
  AttackPointFloor(const AttackPointFloor&) = delete;
  AttackPointFloor& operator=(const AttackPointFloor&) = delete;

  VRBPal::CollisionDivObject* division = nullptr;
  VRBCollisionLandModule* land = nullptr;
};

}  // namespace enemytest
