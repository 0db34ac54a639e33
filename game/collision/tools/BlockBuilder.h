// Builds collision data blocks (the words a collision object carries) from
// triangles: per triangle the unit normal along (V2 - V0) x (V1 - V0), the
// plane constant, the axis word; per group and for the block the boxes and
// the count words. Groups hold a material colour (or, once the test wants
// it, any type word) and optionally a colour per vertex.
//
// Used by the tests, fuzz seeds, benchmarks and the collision data writer.
// Not for the game itself: it allocates freely.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

namespace vrbColliTools {

using Vec3 = ov::_sSerial::_sVector3d;

class BlockBuilder {
 public:
  // Starts a group; the triangles added next belong to it. With
  // vertexColours its records carry three colour words.
  BlockBuilder& group(u32 colour, bool vertexColours = false);
  // A triangle of the current group (a group is started with colour 0 when
  // there is none); the colours count only in a vertex-colour group.
  BlockBuilder& triangle(const Vec3& v0, const Vec3& v1, const Vec3& v2, u32 c0 = 0, u32 c1 = 0, u32 c2 = 0);

  // The block's words. An empty group has a zero box; the block's box spans
  // the groups' (zero without groups).
  std::vector<s32> words() const;

 private:
  struct Triangle {
    Vec3 v[3];
    u32 colours[3];
  };
  struct Group {
    u32 colour;
    bool vertexColours;
    std::vector<Triangle> triangles;
  };
  std::vector<Group> m_groups;
};

// The record of one triangle as the block stores it.
struct PlaneWords {
  Vec3 normal;
  f32 d;
  s32 axis;
};
PlaneWords planeOf(const Vec3& v0, const Vec3& v1, const Vec3& v2);

}  // namespace vrbColliTools
