/*
 * Turns triangles gathered by group into the flat word array that collision searches read. Calls
 * to group and triangle only store their input; words then lays it out in one pass, deriving boxes
 * and planes as it goes. Floats are stored as their bit patterns, so the array stays a plain list
 * of integers. Since words is const and builds afresh, a builder can be extended and asked again.
 */
#include "game/collision/tools/BlockBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrbColliTools {

namespace {

constexpr u32 kVertexColourBit = 0x80000000u;

void put(std::vector<s32>& out, f32 value) {
  s32 word;
  std::memcpy(&word, &value, 4);
  out.push_back(word);
}
void put(std::vector<s32>& out, const Vec3& v) {
  put(out, v.x);
  put(out, v.y);
  put(out, v.z);
}

struct Box {
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  bool empty = true;
  void add(const Vec3& p) {
    if (empty) {
      min = max = p;
      empty = false;
      return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  // Skipping an empty box keeps a group without triangles from stretching the block's box to the
  // origin.
  void add(const Box& b) {
    if (b.empty) return;
    add(b.min);
    add(b.max);
  }
};

}  // namespace

// For (0,0,0), (4,0,0), (0,0,4) the cross product is (0, 16, 0), giving normal (0, 1, 0), d 0 and
// axis 1. A triangle without area keeps a zero normal, with d 0 and axis 0.
PlaneWords planeOf(const Vec3& v0, const Vec3& v1, const Vec3& v2) {
  const Vec3 a{v2.x - v0.x, v2.y - v0.y, v2.z - v0.z};
  const Vec3 b{v1.x - v0.x, v1.y - v0.y, v1.z - v0.z};
  Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const f32 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length > 0) n = {n.x / length, n.y / length, n.z / length};
  // Adding 0 turns a negative zero into a positive one: the words of a plane
  // through the origin are all zero bits.
  PlaneWords out;
  out.normal = {n.x + 0.0f, n.y + 0.0f, n.z + 0.0f};
  out.d = -(n.x * v0.x + n.y * v0.y + n.z * v0.z) + 0.0f;
  const f32 ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // Picks the axis of the normal's largest component; a tie goes to x first, then y.
  out.axis = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  return out;
}

BlockBuilder& BlockBuilder::group(u32 colour, bool vertexColours) {
  m_groups.push_back({colour, vertexColours, {}});
  return *this;
}

BlockBuilder& BlockBuilder::triangle(const Vec3& v0, const Vec3& v1, const Vec3& v2, u32 c0, u32 c1, u32 c2) {
  if (m_groups.empty()) group(0);
  m_groups.back().triangles.push_back({{v0, v1, v2}, {c0, c1, c2}});
  return *this;
}

std::vector<s32> BlockBuilder::words() const {
  Box all;
  std::vector<s32> body;
  for (const Group& g : m_groups) {
    Box box;
    for (const Triangle& t : g.triangles) {
      for (const Vec3& v : t.v) box.add(v);
    }
    all.add(box);
    // The triangle count shares its word with the top bit, which tells a reader that three colour
    // words follow the vertices in each record.
    body.push_back(static_cast<s32>(static_cast<u32>(g.triangles.size()) | (g.vertexColours ? kVertexColourBit : 0)));
    put(body, box.min);
    put(body, box.max);
    body.push_back(static_cast<s32>(g.colour));
    for (const Triangle& t : g.triangles) {
      const PlaneWords plane = planeOf(t.v[0], t.v[1], t.v[2]);
      put(body, plane.normal);
      put(body, plane.d);
      body.push_back(plane.axis);
      for (const Vec3& v : t.v) put(body, v);
      if (g.vertexColours) {
        for (u32 c : t.colours) body.push_back(static_cast<s32>(c));
      }
    }
  }
  // The header is written last because the block's box is known only after the groups have been
  // walked.
  std::vector<s32> out;
  put(out, all.min);
  put(out, all.max);
  out.push_back(static_cast<s32>(m_groups.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace vrbColliTools
