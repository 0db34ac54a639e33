// Collision ground for the enemy tests, written with the collision data
// writer.
//
// A level collision surface of 200 x 200 (or twice `half` each way) at
// height y (0 unless given) around the origin, a square a cell, linked into the land cells of the current collision
// manager while it lives: ground or water by the colour.
#pragma once

#include "game/collision/CollisionLandModule.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

struct LevelSurface {
  LevelSurface(u32 colour, const char* name, float half = 100, float y = 0)
      : division(vrbColliTools::DivisionBuilder(-half, -half, half, half, 2, 2)
                     .plane(colour, y, -half, -half, 0, 0)
                     .plane(colour, y, 0, -half, half, 0)
                     .plane(colour, y, -half, 0, 0, half)
                     .plane(colour, y, 0, 0, half, half)
                     .build()),
        land(division, name) {}
  ~LevelSurface() { division->unlink(); }
  LevelSurface(const LevelSurface&) = delete;
  LevelSurface& operator=(const LevelSurface&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

// The species bench's ground, linked like LevelSurface: a land plane
// (GRASS, LAND) at height kLand over x < 0, a water surface at y = 0 over a
// land floor at kFloor for x > 0, and a wall (IRON, WALL) across the land at
// x = kWallX from y = kFloor up to y = 50, facing +x.
struct BenchGround {
  static constexpr float kHalf = 100.0f;
  static constexpr float kLand = 3.0f;
  static constexpr float kFloor = -20.0f;
  static constexpr float kWallX = -50.0f;

  BenchGround()
      : division(vrbColliTools::DivisionBuilder(-kHalf, -kHalf, kHalf, kHalf, 2, 2)
                     .plane(vrbColliTools::kColourGround, kLand, -kHalf, -kHalf, 0, 0)
                     .plane(vrbColliTools::kColourGround, kLand, -kHalf, 0, 0, kHalf)
                     .plane(vrbColliTools::kColourWater, 0, 0, -kHalf, kHalf, 0)
                     .plane(vrbColliTools::kColourWater, 0, 0, 0, kHalf, kHalf)
                     .plane(vrbColliTools::kColourGround, kFloor, 0, -kHalf, kHalf, 0)
                     .plane(vrbColliTools::kColourGround, kFloor, 0, 0, kHalf, kHalf)
                     .wall(vrbColliTools::kColourWall, kWallX, 0, kWallX, -kHalf, kFloor, 50)
                     .wall(vrbColliTools::kColourWall, kWallX, kHalf, kWallX, 0, kFloor, 50)
                     .build()),
        land(division, "bench") {}
  ~BenchGround() { division->unlink(); }
  BenchGround(const BenchGround&) = delete;
  BenchGround& operator=(const BenchGround&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

}  // namespace enemytest
