// Writes collision data files for fixtures: collision objects from
// triangles, ground divisions from triangles or a heightfield cut into an
// x/z grid of cells, and file packs; saved through the serializer by the
// path's extension (".pvo" little-endian, ".pvb" big-endian, ".pvz"
// compressed).
//
// A triangle goes to the cell that holds its centroid (a triangle is not
// clipped at cell borders); a cell without triangles stays null. Triangles
// of one colour in one cell form one group, in the order the colours first
// appear.
//
// Objects returned carry one reference for the caller. Not for the game
// itself: it allocates freely. Main thread only (the object system).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/collision/VRBPal.h"
#include "game/collision/tools/BlockBuilder.h"

namespace vrbColliTools {

// Material colours of the conversion table that fixtures use most.
inline constexpr u32 kColourGround = 0x80006400u;   // GRASS, LAND
inline constexpr u32 kColourWall = 0x80553741u;     // IRON, WALL
inline constexpr u32 kColourThrough = 0x80006900u;  // GRASS, WALL, THROUGH
inline constexpr u32 kColourWater = 0x80505000u;    // WATER
inline constexpr u32 kColourEnemy = 0x80800080u;    // BODY, ENEMY

struct ColouredTriangle {
  u32 colour;
  Vec3 v[3];
};

// A collision object holding the block's words, its box from the block and
// the material count given.
VRBPal::CollisionObject* makeCollisionObject(const std::vector<s32>& block, s32 matNum = 1);

class DivisionBuilder {
 public:
  DivisionBuilder(f32 startX, f32 startZ, f32 sizeX, f32 sizeZ, s32 numX, s32 numZ);

  DivisionBuilder& triangle(u32 colour, const Vec3& v0, const Vec3& v1, const Vec3& v2);
  // Two triangles facing the side from which v0, v1, v2, v3 run clockwise.
  DivisionBuilder& quad(u32 colour, const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& v3);
  // Ground facing up: heights[x + z * (countX + 1)] over a lattice of
  // countX x countZ squares of `step` from (x0, z0).
  DivisionBuilder& heightfield(u32 colour, f32 x0, f32 z0, f32 step, int countX, int countZ,
                               const std::vector<f32>& heights);
  // A level plane facing up over the rectangle (water surfaces).
  DivisionBuilder& plane(u32 colour, f32 y, f32 x0, f32 z0, f32 x1, f32 z1);
  // A wall from (x0, z0) to (x1, z1), from y0 up to y1, facing the side on
  // the right when looking from the first point to the second from above.
  DivisionBuilder& wall(u32 colour, f32 x0, f32 z0, f32 x1, f32 z1, f32 y0, f32 y1);

  VRBPal::CollisionDivObject* build() const;

 private:
  f32 m_startX, m_startZ, m_sizeX, m_sizeZ;
  s32 m_numX, m_numZ;
  std::vector<ColouredTriangle> m_triangles;
};

// A pack of named files with m_uDataNum set to the count.
VRBPal::FilePackObject* makePack(const std::vector<std::pair<std::string, std::vector<s32>>>& files);

// Saves the object and what it reaches; false when the file was not written.
bool saveObject(palvoren::Object* object, const std::string& path);

}  // namespace vrbColliTools
