// The polygon queries over small blocks with hand-computed contacts: one
// table per shape, then the three modes, the block check and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/collision/CollisionModule.h"
#include "game/collision/tests/CollisionFixtures.h"

namespace collision_query_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrtest::floatBits;
using vrtest::floatWord;
using vrtest::planeAt;
using vrtest::V3;

// The raw group words go to the builder, and setColliMask turns them into the short types noted on
// the right, which the scans return. A type argument takes a group when the two share a bit: 0x100
// takes 0x101 but not 0x208, and 0x300 takes both.
constexpr u32 kGround = 0x80006400u;  // GRASS, LAND: 0x101
constexpr u32 kWall = 0x80553741u;    // IRON, WALL: 0x208
constexpr u32 kWater = 0x80505000u;   // WATER: 0x1006

// Triangle A of the floor square (0..4, y, 0..4), facing up; B shares the
// edge x + z = 4 with it.
BlockBuilder& floorA(BlockBuilder& b, f32 y) { return b.triangle({0, y, 0}, {4, y, 0}, {0, y, 4}); }
BlockBuilder& floorB(BlockBuilder& b, f32 y) { return b.triangle({4, y, 0}, {4, y, 4}, {0, y, 4}); }

// The block comes in by value because setColliMask rewrites the words in place; the caller's
// builder words stay raw.
std::vector<s32> converted(std::vector<s32> block) {
  VRBCollisionModule::setColliMask(block.data());
  return block;
}

// Triangle A at y = 0 in one group of type 0x101, written word by word from
// the layout: block box, group count, group word, box, type, the record.
std::vector<s32> handFloor() {
  // A box is its minimum corner followed by its maximum corner. With a single group the block box
  // and the group box are the same six words.
  const f32 one[] = {0, 0, 0, 4, 0, 4};
  std::vector<s32> w;
  for (f32 f : one) w.push_back(floatWord(f));
  w.push_back(1);                   // groups
  w.push_back(0x40000001);          // one record, masked
  for (f32 f : one) w.push_back(floatWord(f));
  w.push_back(0x101);               // GRASS, LAND
  for (f32 f : {0.0f, 1.0f, 0.0f}) w.push_back(floatWord(f));  // normal
  // The plane passes through the origin, so its offset is zero whatever the normal.
  w.push_back(floatWord(0.0f));     // d
  // The axis word holds the index of the axis the normal points along: 1 for this floor and 2 for
  // the wall below.
  w.push_back(1);                   // axis y
  for (f32 f : {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f}) w.push_back(floatWord(f));
  return w;
}

// A wall in the plane z = 0 facing +z, V1 on top: (0,0,0) (0,4,0) (4,0,0).
std::vector<s32> handWall() {
  // The wall is flat in z, so the minimum and maximum z of its box are equal; queries must still
  // accept a box without thickness.
  const f32 box[] = {0, 0, 0, 4, 4, 0};
  std::vector<s32> w;
  for (f32 f : box) w.push_back(floatWord(f));
  w.push_back(1);
  w.push_back(0x40000001);
  for (f32 f : box) w.push_back(floatWord(f));
  w.push_back(0x208);
  for (f32 f : {0.0f, 0.0f, 1.0f, 0.0f}) w.push_back(floatWord(f));
  w.push_back(2);
  for (f32 f : {0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 4.0f, 0.0f, 0.0f}) w.push_back(floatWord(f));
  return w;
}

::testing::AssertionResult at(const V3& v, const V3& want) {
  // The comparison is exact, without a tolerance. It holds because the tables use values such as
  // 0.5 and 0.25 that floats represent exactly; a new row needs numbers of the same kind.
  if (v == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << want.x << ", "
                                       << want.y << ", " << want.z << ")";
}

class CollisionQuery : public vrtest::CollisionConsole {};

// The other tests build their blocks with BlockBuilder, so its converted output is first compared
// word for word with the two blocks written out by hand. A change in the record layout shows up
// here before it muddles the query tables.
TEST_F(CollisionQuery, TheBuilderWritesTheHandWrittenWords) {
  BlockBuilder floor;
  floorA(floor.group(kGround), 0);
  std::vector<s32> built = converted(floor.words());
  EXPECT_EQ(built, handFloor());
  BlockBuilder wall;
  wall.group(kWall).triangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0});
  EXPECT_EQ(converted(wall.words()), handWall());
}

TEST_F(CollisionQuery, Segments) {
  const std::vector<s32> hand = handFloor();
  BlockBuilder square;
  // The calls nest, so the innermost runs first: A then B become records 0 and 1 of group 0, then
  // group(kWall) opens group 1 and A at y = 1 becomes its record 0. The tie on the shared edge
  // depends on this order.
  floorA(floorB(floorA(square.group(kGround), 0), 0).group(kWall), 1);  // A, B on y = 0; A on y = 1 a wall
  const std::vector<s32> two = converted(square.words());
  BlockBuilder masked;
  masked.group(0x80000000u);
  floorA(masked, 0);
  // This block skips setColliMask, so both words that the conversion would write are set here. The
  // first group starts at word 7, and its type follows the group word and six box words, at 7 + 7.
  // The raw type given to group() is overwritten and does not matter.
  std::vector<s32> wide = masked.words();
  // Group type 0x0600 by hand, masked.
  wide[7 + 7] = 0x600;
  wide[7] = static_cast<s32>(0x40000001u);
  // The length column is the squared distance from the start to the contact: from y = 2 down to y
  // = 0 gives 4, and from y = 3 gives 9. The surface column is 1 when the segment comes from the
  // side the normal points to and 0 from behind. A segment lying in the plane misses even with
  // both sides enabled.
  const struct {
    const char* name;
    // This has to stay a reference: the check against planeAt below recognises its rows by the
    // address of the block, and a copy would never match.
    const std::vector<s32>& block;
    V3 end, start;
    int doubleSide;
    int type;  // 0: untyped
    int hit;
    V3 pos;
    f32 length;
    int surface;
    int record;  // in its group
  } rows[] = {
      {"starting on the front plane", hand, {1, -2, 1}, {1, 0, 1}, 0, 0, 0x101, {1, 0, 1}, 0, 1, 0},
      {"down through", hand, {1, -2, 1}, {1, 2, 1}, 0, 0, 0x101, {1, 0, 1}, 4, 1, 0},
      {"ending on the plane", hand, {1, 0, 1}, {1, 2, 1}, 0, 0, 0x101, {1, 0, 1}, 4, 1, 0},
      {"back to front, single-sided", hand, {1, 2, 1}, {1, -2, 1}, 0, 0, 0, {}, 0, 0, 0},
      {"back to front, double-sided", hand, {1, 2, 1}, {1, -2, 1}, 1, 0, 0x101, {1, 0, 1}, 4, 0, 0},
      {"outside the triangle", hand, {3, -1, 3}, {3, 1, 3}, 0, 0, 0, {}, 0, 0, 0},
      {"on its edge", hand, {2, -1, 2}, {2, 1, 2}, 0, 0, 0x101, {2, 0, 2}, 1, 1, 0},
      {"above the box", hand, {1, 3, 1}, {1, 5, 1}, 0, 0, 0, {}, 0, 0, 0},
      {"lying in the plane", hand, {3, 0, 0.5f}, {0.5f, 0, 0.5f}, 1, 0, 0, {}, 0, 0, 0},
      {"shared edge: the first polygon", two, {2, -1, 2}, {2, 0.5f, 2}, 0, 0x100, 0x101, {2, 0, 2}, 0.25f, 1, 0},
      {"nearest over all groups", two, {1, -1, 1}, {1, 3, 1}, 0, 0, 0x208, {1, 1, 1}, 4, 1, 0},
      {"typed skips the nearer wall", two, {1, -1, 1}, {1, 3, 1}, 0, 0x100, 0x101, {1, 0, 1}, 9, 1, 0},
      {"typed finds the wall", two, {1, -1, 1}, {1, 3, 1}, 0, 0x300, 0x208, {1, 1, 1}, 4, 1, 0},
      {"masked 0x600 answers 0x200", wide, {1, -1, 1}, {1, 1, 1}, 0, 0x200, 0x600, {1, 0, 1}, 1, 1, 0},
      {"masked 0x600 ignores 0x100", wide, {1, -1, 1}, {1, 1, 1}, 0, 0x100, 0, {}, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The setting is written for each row, since one row turns double-sided testing on and the
    // rows after it expect their own value.
    nlSetDoubleSide(row.doubleSide);
    const int hit = row.type == 0 ? nlCollisionL(&row.end, &row.start, row.block.data())
                                  : nlTypeCollisionL(&row.end, &row.start, row.block.data(), row.type);
    ASSERT_EQ(hit, row.hit);
    EXPECT_EQ(static_cast<int>(nlGetColliHitFlag()), row.hit);
    if (row.hit == 0) {
      // A miss clears the second flag and the last pointer, so a caller cannot pick up the polygon
      // of an earlier hit.
      EXPECT_EQ(nlGetColliHitFlag2(), 0);
      EXPECT_EQ(nlGetColliLastPointer(), nullptr);
      continue;
    }
    EXPECT_TRUE(at(nlGetColliPos(), row.pos));
    EXPECT_EQ(nlGetColliLength2(), row.length);
    EXPECT_EQ(nlGetHitSurface(), row.surface);
    EXPECT_EQ(nlGetColliHitFlag2(), row.hit);
    const tagNL_COLLI_PLANE* p = nlGetColliLastPointer();
    ASSERT_NE(p, nullptr);
    // The normal and its offset are reported from the very record that was hit, so they must equal
    // the fields behind the last pointer.
    EXPECT_EQ(nlGetColliNrm(), p->nrm);
    EXPECT_EQ(nlGetColliNrmD(), p->d);
    if (&row.block == &two) {
      // The wall is the only record of group 1. For the point (2, 0, 2) on the edge shared by A
      // and B, both contacts are equally far away and record 0 is expected, so an equal distance
      // must not replace the earlier contact.
      EXPECT_EQ(p, planeAt(row.block, row.hit == 0x208 ? 1 : 0, row.record));
    }
  }
}

// The ray runs straight down from the point, and here the length is the plain drop and not its
// square: from y = 5 to the floor at y = 2 it is 3. A point lying on a floor hits that floor with
// length 0.
TEST_F(CollisionQuery, VerticalRays) {
  BlockBuilder b;
  floorA(floorA(b.group(kGround), 0), 2);
  const std::vector<s32> block = converted(b.words());
  BlockBuilder tilted;
  // At (2, 10, 1) the slope y = x is met at y = 2, which gives the length 8. The point is inside
  // the triangle because x + z is 3, below the limit of 4.
  tilted.group(kGround).triangle({0, 0, 0}, {4, 4, 0}, {0, 0, 4});  // y = x
  const std::vector<s32> slope = converted(tilted.words());
  const struct {
    const char* name;
    const std::vector<s32>& block;
    V3 point;
    int type;
    int hit;
    V3 pos;
    f32 length;
  } rows[] = {
      {"below every floor", block, {1, -1, 1}, 0, 0, {}, 0},
      {"above two floors: the upper", block, {1, 5, 1}, 0, 0x101, {1, 2, 1}, 3},
      {"between the floors", block, {1, 1, 1}, 0, 0x101, {1, 0, 1}, 1},
      {"on the upper floor", block, {1, 2, 1}, 0, 0x101, {1, 2, 1}, 0},
      {"beside the triangles", block, {3, 5, 3}, 0, 0, {}, 0},
      {"outside the box", block, {5, 5, 1}, 0, 0, {}, 0},
      {"typed, not ground", block, {1, 5, 1}, 0x1000, 0, {}, 0},
      {"a slope", slope, {2, 10, 1}, 0x100, 0x101, {2, 2, 1}, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int hit = row.type == 0 ? nlCollisionV(&row.point, row.block.data())
                                  : nlTypeCollisionV(&row.point, row.block.data(), row.type);
    ASSERT_EQ(hit, row.hit);
    if (hit == 0) continue;
    EXPECT_TRUE(at(nlGetColliPos(), row.pos));
    EXPECT_EQ(nlGetColliLength2(), row.length);
  }
}

// Contacts on an edge count at exactly the radius, but a vertex must be strictly closer: (-3, 0,
// -4) is 5 away from the origin, so radius 5 misses and 5.5 hits with the squared length 25. The
// sign of the depth tells which side of the plane the centre is on; edge and vertex contacts in
// this table have depth 0.
TEST_F(CollisionQuery, Spheres) {
  const std::vector<s32> hand = handFloor();
  const struct {
    const char* name;
    V3 centre;
    f32 radius;
    int hit;
    V3 pos;
    f32 length;
    f32 depth;
  } rows[] = {
      {"above, within the radius", {1, 0.5f, 1}, 1, 0x101, {1, 0, 1}, 0.25f, 0.5f},
      {"behind the plane, within the radius", {1, -0.5f, 1}, 1, 0x101, {1, 0, 1}, 0.25f, -0.5f},
      {"beyond the radius", {1, 2, 1}, 1, 0, {}, 0, 0},
      {"an edge point at exactly r", {2, 0, -1}, 1, 0x101, {2, 0, 0}, 1, 0},
      {"an edge point beyond r", {2, 0, -1.5f}, 1, 0, {}, 0, 0},
      {"a vertex at exactly r", {-3, 0, -4}, 5, 0, {}, 0, 0},
      {"a vertex inside r", {-3, 0, -4}, 5.5f, 0x101, {0, 0, 0}, 25, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(nlCollisionS(&row.centre, row.radius, hand.data()), row.hit);
    if (row.hit == 0) continue;
    EXPECT_TRUE(at(nlGetColliPos(), row.pos));
    EXPECT_EQ(nlGetColliLength2(), row.length);
    EXPECT_EQ(nlGetColliDepth(), row.depth);
  }
}

// The circle lies flat at the height of its centre and is tested against the line where that
// height cuts the triangle. At y = 1 the cut runs from x = 0 to x = 3, so a centre at x = 5, z =
// 0.5 is nearest to (3, 1, 0): 2 squared plus 0.5 squared is 4.25, within 2.5 squared. Heights
// that only touch the top vertex or contain the bottom edge give no contact.
TEST_F(CollisionQuery, HorizontalCircles) {
  const std::vector<s32> wall = handWall();
  const struct {
    const char* name;
    V3 centre;
    f32 radius;
    int doubleSide;
    int hit;
    V3 pos;
    f32 length;
  } rows[] = {
      {"in front, reaching the wall", {1.5f, 1, 2}, 3, 0, 0x208, {1.5f, 1, 0}, 4},
      {"in front, too far", {1.5f, 1, 2}, 1, 0, 0, {}, 0},
      {"behind, single-sided", {1.5f, 1, -2}, 3, 0, 0, {}, 0},
      {"behind, double-sided", {1.5f, 1, -2}, 3, 1, 0x208, {1.5f, 1, 0}, 4},
      {"at the height of the top vertex", {0, 4, 1}, 3, 0, 0, {}, 0},
      {"at the height of the bottom edge", {1, 0, 1}, 3, 0, 0, {}, 0},
      {"past the cut's end", {5, 1, 0.5f}, 2.5f, 0, 0x208, {3, 1, 0}, 4.25f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    nlSetDoubleSide(row.doubleSide);
    // The search is restarted for each row; without this a row following a hit would continue
    // behind the wall's only record and find nothing.
    nlCollisionSearchInit(wall.data());
    ASSERT_EQ(nlCollisionCCHSearchNext(&row.centre, row.radius), row.hit);
    if (row.hit == 0) continue;
    EXPECT_TRUE(at(nlGetColliPos(), row.pos));
    EXPECT_EQ(nlGetColliLength2(), row.length);
    EXPECT_EQ(nlGetColliDepth(), 0.0f);
  }
}

TEST_F(CollisionQuery, PointColourOfAVertexColourGroup) {
  const u32 c[3] = {0x11223344u, 0x80FF0010u, 0x0000FF00u};
  BlockBuilder b;
  // The true argument makes this a vertex-colour group, whose records carry one colour per corner
  // after the usual words.
  b.group(kGround, true).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4}, c[0], c[1], c[2]);
  const std::vector<s32> block = converted(b.words());
  const tagNL_COLLI_PLANE* p = planeAt(block, 0, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetPointColor(&p->vtx[i], c, p->vtx), c[i]) << i;
    // A short vertical segment through the corner makes the contact coincide with the vertex, so
    // the interpolated colour must be that corner's own, bit for bit.
    const V3 end{p->vtx[i].x, -1, p->vtx[i].z}, start{p->vtx[i].x, 1, p->vtx[i].z};
    ASSERT_EQ(nlCollisionL(&end, &start, block.data()), 0x101);
    // For a group with vertex colours the second flag carries the colour at the contact, while the
    // return value is still the group type. In the segment table, whose groups have no colours,
    // the second flag repeats the type.
    EXPECT_EQ(static_cast<u32>(nlGetColliHitFlag2()), c[i]) << i;
  }
  // Halfway along V1 V2: half of each, truncated.
  const V3 mid{2, 0, 2};
  // Each byte is halved on its own: 0x80 gives 0x40, 0xFF gives 0x7F once from either corner, and
  // 0x10 gives 0x08. Rounding up would turn the 0x7F bytes into 0x80.
  EXPECT_EQ(GetPointColor(&mid, c, p->vtx), 0x407F7F08u);
}

TEST_F(CollisionQuery, VariantsEndingIn2RefuseEqualPointsUntested) {
  const std::vector<s32> hand = handFloor();
  const V3 down{1, -2, 1}, up{1, 2, 1}, same{1, 0, 1};
  const tagNL_COLLI_PLANE* plane = planeAt(hand, 0, 0);
  using Query = int (*)(const V3&, const std::vector<s32>&, const tagNL_COLLI_PLANE*);
  // The lambdas bring six different signatures to one, and each passes the same point as end and
  // start. The type argument -1 has all bits set, so no group is left out because of its type.
  const struct {
    const char* name;
    Query query;
  } rows[] = {
      {"nlCollisionL2", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE*) {
         return nlCollisionL2(&p, &p, b.data());
       }},
      {"nlTypeCollisionL2", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE*) {
         return nlTypeCollisionL2(&p, &p, b.data(), -1);
       }},
      {"nlLastCollisionL2", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE* last) {
         return nlLastCollisionL2(&p, &p, b.data(), last);
       }},
      {"nlLastTypeCollisionL2", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE* last) {
         return nlLastTypeCollisionL2(&p, &p, b.data(), last, -1);
       }},
      {"nlCollisionL2SearchNext", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE*) {
         nlCollisionSearchInit(b.data());
         return nlCollisionL2SearchNext(&p, &p);
       }},
      {"nlTypeCollisionL2SearchNext", [](const V3& p, const std::vector<s32>& b, const tagNL_COLLI_PLANE*) {
         nlCollisionSearchInit(b.data());
         return nlTypeCollisionL2SearchNext(&p, &p, -1);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A real hit comes first in each row so that there is something to clear. Its squared length,
    // 2 times 2, must still be readable afterwards, which shows that the refusal happens before a
    // scan resets the length.
    ASSERT_EQ(nlCollisionL(&down, &up, hand.data()), 0x101);
    EXPECT_EQ(row.query(same, hand, plane), 0);
    EXPECT_EQ(nlGetColliHitFlag(), 0u);
    EXPECT_EQ(nlGetColliLastPointer(), nullptr);
    EXPECT_EQ(nlGetColliLength2(), 4.0f);  // no scan began
  }
  // The plain query scans, and a zero-length segment crosses nothing.
  EXPECT_EQ(nlCollisionL(&same, &same, hand.data()), 0);
  EXPECT_EQ(floatBits(nlGetColliLength2()), 0x7F7FC99Eu);
}

// Three groups, 56- and 68-byte records: floors under (1, y, 1) at y = 0 and
// -0.5 (ground), -1 (vertex colours, wall), -2 and -3 (ground).
std::vector<s32> stack() {
  // Group 0 holds two floors, group 1 a single record with colours and group 2 three floors.
  // Mixing the two record sizes makes a walk with the wrong stride land on the wrong words, and
  // several tests below name records by these positions.
  BlockBuilder b;
  floorA(floorA(b.group(kGround), 0), -0.5f);
  b.group(kWall, true).triangle({0, -1, 0}, {4, -1, 0}, {0, -1, 4}, 1, 1, 1);
  floorB(floorA(floorA(b.group(kGround), -2), -3), -3);  // B is beside the ray
  return converted(b.words());
}

// The ray crosses five of the six records; floor B at -3 covers only the far half of the square
// and is passed over. The typed mask 0x300 and the mask -1 both accept ground and wall, so the
// four variants must give the same sequence.
TEST_F(CollisionQuery, IncrementalSearchesReturnEachContactOnceInBlockOrder) {
  const std::vector<s32> block = stack();
  const V3 top{1, 5, 1}, bottom{1, -5, 1};
  const struct {
    const char* name;
    int (*next)(const V3&, const V3&);
  } rows[] = {
      {"segment", [](const V3& e, const V3& s) { return nlCollisionLSearchNext(&e, &s); }},
      {"typed segment", [](const V3& e, const V3& s) { return nlTypeCollisionLSearchNext(&e, &s, 0x300); }},
      {"vertical", [](const V3&, const V3& s) { return nlCollisionVSearchNext(&s); }},
      {"typed vertical", [](const V3&, const V3& s) { return nlTypeCollisionVSearchNext(&s, -1); }},
  };
  const f32 heights[] = {0, -0.5f, -1, -2, -3};
  const int groups[] = {0, 0, 1, 2, 2};
  const int records[] = {0, 1, 0, 0, 1};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    nlCollisionSearchInit(block.data());
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(row.next(bottom, top), groups[i] == 1 ? 0x208 : 0x101) << i;
      EXPECT_TRUE(at(nlGetColliPos(), {1, heights[i], 1})) << i;
      EXPECT_EQ(nlGetColliLastPointer(), planeAt(block, groups[i], records[i])) << i;
    }
    // After the last contact the search returns 0 and clears the last pointer, and it stays
    // finished when called again instead of starting over.
    EXPECT_EQ(row.next(bottom, top), 0);
    EXPECT_EQ(nlGetColliLastPointer(), nullptr);
    EXPECT_EQ(row.next(bottom, top), 0);
  }
}

TEST_F(CollisionQuery, ASearchResumesInItsGroupAndIgnoresNearestQueriesBetween) {
  const std::vector<s32> block = stack();
  const std::vector<s32> other = handFloor();
  const V3 top{1, 5, 1};
  nlCollisionSearchInit(block.data());
  // The search checks a group's type when it enters the group, not at each record. That is why the
  // next call can change the mask and still receive the rest of the ground group.
  ASSERT_EQ(nlTypeCollisionVSearchNext(&top, 0x100), 0x101);
  // A nearest query over another block between two calls.
  ASSERT_EQ(nlCollisionV(&top, other.data()), 0x101);
  // The ground group's second floor, though the mask no longer takes it;
  // then the wall group, which the new mask takes.
  ASSERT_EQ(nlTypeCollisionVSearchNext(&top, 0x200), 0x101);
  EXPECT_TRUE(at(nlGetColliPos(), {1, -0.5f, 1}));
  ASSERT_EQ(nlTypeCollisionVSearchNext(&top, 0x200), 0x208);
  EXPECT_TRUE(at(nlGetColliPos(), {1, -1, 1}));
  // The last group is ground, and 0x101 shares no bit with 0x200, so the floors at -2 and -3 are
  // skipped and the search ends.
  EXPECT_EQ(nlTypeCollisionVSearchNext(&top, 0x200), 0);
}

TEST_F(CollisionQuery, SphereAndCircleSearchesStepThroughTheBlock) {
  const std::vector<s32> block = stack();
  const V3 centre{1, -1.5f, 1};
  nlCollisionSearchInit(block.data());
  std::vector<f32> found;
  while (nlTypeCollisionSSearchNext(&centre, 1, 0x300) != 0) found.push_back(nlGetColliPos().y);
  // The centre at -1.5 with radius 1 reaches from -2.5 to -0.5. The floor at exactly -0.5 counts,
  // and those at 0 and -3 are 1.5 away. The contacts come in block order, although the first one
  // is the farthest.
  EXPECT_EQ(found, (std::vector<f32>{-0.5f, -1, -2}));
  EXPECT_EQ(nlGetColliDepth(), 0.5f);  // from the last contact, the floor at -2

  BlockBuilder walls;
  walls.group(kWall).triangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0});
  walls.group(kWater).triangle({0, 0, 1}, {0, 4, 1}, {4, 0, 1});
  const std::vector<s32> two = converted(walls.words());
  const V3 front{1.5f, 1, 2};
  nlCollisionSearchInit(two.data());
  // The wall at z = 0 comes back before the nearer one at z = 1, because a stepping search follows
  // the block and does not sort by distance.
  ASSERT_EQ(nlTypeCollisionCCHSearchNext(&front, 3, -1), 0x208);
  ASSERT_EQ(nlTypeCollisionCCHSearchNext(&front, 3, -1), 0x1006);
  // The length belongs to the latest contact, the plane z = 1 seen from z = 2.
  EXPECT_EQ(nlGetColliLength2(), 1.0f);
  EXPECT_EQ(nlTypeCollisionCCHSearchNext(&front, 3, -1), 0);
  // The search above has run to its end, so it needs a new start; this time the mask passes over
  // the first group altogether.
  nlCollisionSearchInit(two.data());
  ASSERT_EQ(nlTypeCollisionCCHSearchNext(&front, 3, 0x1000), 0x1006);
}

TEST_F(CollisionQuery, LastPolygonQueries) {
  const std::vector<s32> block = stack();
  const tagNL_COLLI_PLANE* lower = planeAt(block, 2, 0);  // the floor at -2
  // The beside points have x + z = 7, outside every A triangle. Only floor B at -3, record 2 of
  // the last group, lies under them.
  const V3 top{1, 5, 1}, bottom{1, -5, 1}, beside{3.5f, 5, 3.5f}, besideLow{3.5f, -5, 3.5f};

  // The given polygon is tried first, and a hit on it ends the query even though three floors lie
  // nearer to the start. Such a hit returns 1 instead of a group type. The squared length is 7
  // times 7, from y = 5 to y = -2.
  ASSERT_EQ(nlLastCollisionL(&bottom, &top, block.data(), lower), 1);
  EXPECT_EQ(nlGetColliHitFlag(), 1u);
  EXPECT_EQ(nlGetColliHitFlag2(), 1);
  EXPECT_EQ(nlGetColliLastPointer(), lower);
  EXPECT_TRUE(at(nlGetColliPos(), {1, -2, 1}));
  EXPECT_EQ(nlGetColliLength2(), 49.0f);
  EXPECT_EQ(nlGetHitSurface(), 1);

  ASSERT_EQ(nlLastCollisionV(&top, block.data(), lower), 1);
  EXPECT_EQ(nlGetColliLength2(), 7.0f);

  // Missed polygon: the nearest scan over the block, typed or not.
  ASSERT_EQ(nlLastCollisionL(&besideLow, &beside, block.data(), lower), 0x101);
  EXPECT_EQ(nlGetColliLastPointer(), planeAt(block, 2, 2));
  // Only the wall group passes the mask 0x200, and its triangle does not reach the beside point,
  // so the fallback scan finds nothing either.
  EXPECT_EQ(nlLastTypeCollisionV(&beside, block.data(), lower, 0x200), 0);

  // Missed polygon without a block.
  ASSERT_EQ(nlLastCollisionL(&bottom, &top, block.data(), lower), 1);
  EXPECT_EQ(nlLastCollisionL(&besideLow, &beside, nullptr, lower), 0);
  EXPECT_EQ(nlGetColliHitFlag(), 0u);
  EXPECT_EQ(nlGetColliHitFlag2(), 0);
  EXPECT_EQ(nlGetColliLastPointer(), nullptr);
}

TEST_F(CollisionQuery, TheLengthWordBeforeAScan) {
  EXPECT_EQ(floatBits(vrbColli::kNoLength), 0x7F7FC99Eu);
  const std::vector<s32> block = stack();
  // Both points are far outside the block box. The queries give up early, yet they must already
  // have replaced the old length with kNoLength.
  const V3 far{50, 50, 50}, farther{60, 60, 60};
  EXPECT_EQ(nlCollisionL(&far, &farther, block.data()), 0);
  EXPECT_EQ(floatBits(nlGetColliLength2()), 0x7F7FC99Eu);
  EXPECT_EQ(nlCollisionS(&far, 1, block.data()), 0);
  EXPECT_EQ(floatBits(nlGetColliLength2()), 0x7F7FC99Eu);
  nlCollisionSearchInit(block.data());
  EXPECT_EQ(nlCollisionVSearchNext(&far), 0);
  EXPECT_EQ(floatBits(nlGetColliLength2()), 0x7F7FC99Eu);
}

TEST_F(CollisionQuery, TheBlockCheckCutsWhatDoesNotFit) {
  const std::vector<s32> whole = stack();  // groups of 8+28, 8+17, 8+42 words after 7
  const size_t n = whole.size();
  // The groups start at words 7, 43 and 68, and the block ends at 118. The sizes and indices in
  // the table below are taken from these positions.
  ASSERT_EQ(n, 7u + 36u + 25u + 50u);
  // A group that does not fit, or whose box is not finite, ends the list: the count is lowered to
  // the groups before it, so damage in the second group also drops the intact third. The block
  // remains usable, even with no groups left. Without a full header or with a block box that is
  // not finite it is refused.
  const struct {
    const char* name;
    size_t words;
    int poison;  // a word set to infinity, or -1
    bool usable;
    s32 groups;
  } rows[] = {
      {"all of it", n, -1, true, 3},
      {"no header", 6, -1, false, 0},
      {"only the header", 7, -1, true, 0},
      {"one word short of the first group", 42, -1, true, 0},
      {"two groups", 68, -1, true, 2},
      {"one word short of the last", n - 1, -1, true, 2},
      {"the block box not finite", n, 4, false, 3},
      {"the second group's box not finite", n, 43 + 2, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The check lowers the group count inside the block itself, so each row works on a fresh copy.
    std::vector<s32> block = whole;
    if (row.poison >= 0) block[static_cast<size_t>(row.poison)] = floatWord(INFINITY);
    m_console.clear();
    EXPECT_EQ(nlCheckColliData(block.data(), row.words), row.usable);
    // With fewer than seven words the count word lies outside the stated size, so there is nothing
    // to compare.
    if (row.words >= 7) {
      EXPECT_EQ(block[6], row.groups);
    }
    // One message is expected per damaged block, however many groups are lost, and none for a
    // block that fits whole.
    const bool reported = !row.usable || row.groups != 3;
    EXPECT_EQ(count("ERROR:"), reported ? 1 : 0);
  }
  // A group count beyond the data, and a negative one.
  for (s32 declared : {0x3FFFFFFF, -5}) {
    std::vector<s32> block = whole;
    block[6] = declared;
    // Counts that disagree with the data are corrected, not refused: too many groups are cut to
    // the three that fit, and a negative count becomes 0.
    EXPECT_TRUE(nlCheckColliData(block.data(), n));
    EXPECT_EQ(block[6], declared < 0 ? 0 : 3);
  }
  std::vector<s32> huge = whole;
  // The top bit marks the vertex colours and the low 30 bits are the record count. At 68 bytes a
  // record, the size computed in 32 bits would wrap round to -68 and seem to fit, so this group
  // tests that the size is calculated or limited without wrapping.
  huge[7 + 36] = static_cast<s32>(0xBFFFFFFFu);  // a vertex-colour group of 2^30 - 1 records
  EXPECT_TRUE(nlCheckColliData(huge.data(), n));
  EXPECT_EQ(huge[6], 1);
}

}  // namespace

}  // namespace collision_query_test
