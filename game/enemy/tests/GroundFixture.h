// Collision ground for the enemy tests, written with the collision data
// writer.
//
// FixtureGround links the division a builder's rows make into the land
// cells of the current collision manager, under a name, while it lives; the
// named grounds below are its rows. A test's own ground is one more:
//
//   FixtureGround ground(vrbColliTools::DivisionBuilder(-100, -100, 200, 200, 1, 1)
//                            .plane(vrbColliTools::kColourGround, 0, -100, -100, 100, 100), "floor");
#pragma once

#include "game/collision/CollisionLandModule.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

struct FixtureGround {
  FixtureGround(const vrbColliTools::DivisionBuilder& rows, const char* name)
      : division(rows.build()), land(division, name) {}
  ~FixtureGround() { division->unlink(); }
  FixtureGround(const FixtureGround&) = delete;
  FixtureGround& operator=(const FixtureGround&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

// A level collision surface of 200 x 200 (or twice `half` each way) at
// height y (0 unless given) around the origin, a square a cell: ground or
// water by the colour.
struct LevelSurface : FixtureGround {
  LevelSurface(u32 colour, const char* name, float half = 100, float y = 0)
      : FixtureGround(vrbColliTools::DivisionBuilder(-half, -half, half, half, 2, 2)
                          .plane(colour, y, -half, -half, 0, 0)
                          .plane(colour, y, 0, -half, half, 0)
                          .plane(colour, y, -half, 0, 0, half)
                          .plane(colour, y, 0, 0, half, half),
                      name) {}
};

// The species bench's ground: a land plane (GRASS, LAND) at height kLand
// over x < 0, a water surface at y = 0 over a land floor at kFloor for
// x > 0, and a wall (IRON, WALL) across the land at x = kWallX from
// y = kFloor up to y = 50, facing +x.
struct BenchGround : FixtureGround {
  static constexpr float kHalf = 100.0f;
  static constexpr float kLand = 3.0f;
  static constexpr float kFloor = -20.0f;
  static constexpr float kWallX = -50.0f;

  BenchGround()
      : FixtureGround(vrbColliTools::DivisionBuilder(-kHalf, -kHalf, kHalf, kHalf, 2, 2)
                          .plane(vrbColliTools::kColourGround, kLand, -kHalf, -kHalf, 0, 0)
                          .plane(vrbColliTools::kColourGround, kLand, -kHalf, 0, 0, kHalf)
                          .plane(vrbColliTools::kColourWater, 0, 0, -kHalf, kHalf, 0)
                          .plane(vrbColliTools::kColourWater, 0, 0, 0, kHalf, kHalf)
                          .plane(vrbColliTools::kColourGround, kFloor, 0, -kHalf, kHalf, 0)
                          .plane(vrbColliTools::kColourGround, kFloor, 0, 0, kHalf, kHalf)
                          .wall(vrbColliTools::kColourWall, kWallX, 0, kWallX, -kHalf, kFloor, 50)
                          .wall(vrbColliTools::kColourWall, kWallX, kHalf, kWallX, 0, kFloor, 50),
                      "bench") {}
};

// The arena's world, in 100 x 100 cells around the origin:
//   x -100..0,  z -100..0: level ground at y = 0, walled at x = -100 (from
//                          y = 0 up to 50, facing +x) by an enemy wall
//                          that is also a 360-degree land (kinds 0x4000 and
//                          0x20000, a pass-through wall for the shots);
//   x 0..100,   z -100..0: a slope rising 30 degrees toward +x from y = 0
//                          at x = 0 (normal (-1/2, sqrt(3)/2, 0));
//   x -100..0,  z 0..100:  a hole: nothing at all;
//   x 0..100,   z 0..100:  water at y = 0 with a boat deck of ground at
//                          y = kDeck over x, z 25..75.
struct ArenaGround : FixtureGround {
  static constexpr u32 kColourEnemyWall360 = 0x80323241u;  // ENEMYWALL, THROUGH, LAND360
  static constexpr float kSlope = 0.57735027f;             // tan 30 degrees
  static constexpr float kDeck = 2.0f;
  static constexpr float kWallX = -100.0f;

  ArenaGround()
      : FixtureGround(vrbColliTools::DivisionBuilder(-200, -200, 100, 100, 4, 4)
                          .plane(vrbColliTools::kColourGround, 0, -100, -100, 0, 0)
                          .quad(vrbColliTools::kColourGround, {0, 0, -100}, {100, 100 * kSlope, -100},
                                {100, 100 * kSlope, 0}, {0, 0, 0})
                          .plane(vrbColliTools::kColourWater, 0, 0, 0, 100, 100)
                          .plane(vrbColliTools::kColourGround, kDeck, 25, 25, 75, 75)
                          .wall(kColourEnemyWall360, kWallX, 0, kWallX, -100, 0, 50),
                      "arena") {}
};

}  // namespace enemytest
