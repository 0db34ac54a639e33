// The placements played through the runtime on the module test kit: the
// fan (60), its angle for each of the copies one leaf control made
// together, where each form puts it about each axis, the radius by the time
// step; the line (61); select location (62) by each selection type; the
// polygon (63) with equal and per-segment spacing and its turns; and the
// blocks, lists and axes that place nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/modules/FnmPlace.h"
#include "layout/tests/ModuleFixtures.h"

namespace place_test {

namespace {

using modtest::Mom;

Mom fan(int axis, s64 start, s64 end, float radius, int form = 0) {
  return Mom{60}.i(axis).i(start).i(end).f(radius).i(form);
}

class PlaceFan : public modtest::ModuleSuite {
 protected:
  // Every copy's angle and its leaf matrix after one frame of step dt.
  struct Copy {
    s32 angle;
    ZvMatrix matrix;
  };
  std::vector<Copy> copies(const Mom& mom, u32 n, float dt = 1.0f) {
    trunks.clear();
    FnkTrunk& t = play({{mom}}, n);
    frame(t, dt);
    std::vector<Copy> out;
    for (u32 k = 0; k < n; ++k) {
      const _fnkLeaf* l = leafOf(t, 0, k);
      if (l == nullptr) break;
      out.push_back({moduleOf<_fnmPlaceFanShaped>(l)->angle(), l->_matrix});
    }
    return out;
  }
};

KfVector translation(const ZvMatrix& m) { return {m.m[3], m.m[7], m.m[11], 0}; }

TEST_F(PlaceFan, TheCopiesSplitTheCircleOrSpreadOverTheArc) {
  struct Row {
    const char* name;
    s64 start, end;
    u32 n;
    std::vector<s32> angles;
  };
  const std::vector<Row> rows = {
      {"equal start and end split the whole circle", 0, 0, 4, {0, 16384, 32768, 49152}},
      {"from the start to the end, both ends taken", 0, 16384, 3, {0, 8192, 16384}},
      {"a single copy keeps angle 0, not the start", 8192, 16384, 1, {0}},
      {"an arc over the whole range of angles takes no 32-bit product",
       -2147483647,
       2147483647,
       3,
       {-2147483647, 0, 2147483647}},
  };
  for (const Row& r : rows) {
    std::vector<s32> got;
    for (const Copy& c : copies(fan(2, r.start, r.end, 10.0f), r.n)) got.push_back(c.angle);
    EXPECT_EQ(got, r.angles) << r.name;
  }
}

TEST_F(PlaceFan, EachFormPutsTheCopyAtTheRadiusAboutItsAxis) {
  // Four copies on the whole circle, radius 2: copy 1 at a quarter turn.
  struct Row {
    const char* name;
    Mom mom;
    KfVector at;      // copy 1's position
    KfVector column;  // copy 1's X column, its turn
  };
  const std::vector<Row> rows = {
      {"form 0 about X: (0, r sin, r cos)", fan(0, 0, 0, 2.0f), {0, 2, 0, 0}, {1, 0, 0, 0}},
      {"form 0 about Y: (r sin, 0, r cos)", fan(1, 0, 0, 2.0f), {2, 0, 0, 0}, {1, 0, 0, 0}},
      {"form 0 about Z: (r cos, r sin, 0)", fan(2, 0, 0, 2.0f), {0, 2, 0, 0}, {1, 0, 0, 0}},
      {"form 1 about Z: turned, then pushed along X", fan(2, 0, 0, 2.0f, 1), {0, 2, 0, 0}, {0, 1, 0, 0}},
      {"form 1 about Y: turned, then pushed along Z", fan(1, 0, 0, 2.0f, 1), {2, 0, 0, 0}, {0, 0, -1, 0}},
      {"form 1 about X: turned, then pushed along Z", fan(0, 0, 0, 2.0f, 1), {0, -2, 0, 0}, {1, 0, 0, 0}},
      {"form 0 with no axis: left where it is", fan(3, 0, 0, 2.0f), {0, 0, 0, 0}, {1, 0, 0, 0}},
      {"form 1 with no axis: left where it is", fan(-1, 0, 0, 2.0f, 1), {0, 0, 0, 0}, {1, 0, 0, 0}},
      {"a block of four words: disabled", Mom{60}.i(2).i(0).i(0).f(2.0f), {0, 0, 0, 0}, {1, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    const std::vector<Copy> c = copies(r.mom, 4);
    ASSERT_EQ(c.size(), 4u) << r.name;
    const KfVector t = translation(c[1].matrix);
    EXPECT_NEAR(t.x, r.at.x, 1e-4f) << r.name;
    EXPECT_NEAR(t.y, r.at.y, 1e-4f) << r.name;
    EXPECT_NEAR(t.z, r.at.z, 1e-4f) << r.name;
    EXPECT_NEAR(c[1].matrix.m[0], r.column.x, 1e-4f) << r.name;
    EXPECT_NEAR(c[1].matrix.m[4], r.column.y, 1e-4f) << r.name;
    EXPECT_NEAR(c[1].matrix.m[8], r.column.z, 1e-4f) << r.name;
  }
}

TEST_F(PlaceFan, TheRadiusScalesWithTheTimeStep) {
  // Copy 0 of two on the circle about Z lies along +X at radius × step; a
  // paused trunk keeps every copy at the leaf's origin.
  for (const float dt : {0.0f, 1.0f, 2.5f}) {
    for (const int form : {0, 1}) {
      const std::vector<Copy> c = copies(fan(2, 0, 0, 2.0f, form), 2, dt);
      ASSERT_EQ(c.size(), 2u);
      EXPECT_NEAR(translation(c[0].matrix).x, 2.0f * dt, 1e-4f) << "step " << dt << " form " << form;
      EXPECT_NEAR(translation(c[1].matrix).x, -2.0f * dt, 1e-4f) << "step " << dt << " form " << form;
    }
  }
}

TEST_F(PlaceFan, ItPlacesOnlyInsideItsWindow) {
  trunks.clear();
  FnkTrunk& t = play({{fan(2, 0, 0, 2.0f).window(0, 1)}}, 2);
  const std::vector<float> x = axis(run(t, 4, 1.0f, 0, 0), 0);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_NEAR(x[0], 2.0f, 1e-4f);
  EXPECT_NEAR(x[3], 0.0f, 1e-4f) << "the leaf matrix is rebuilt without the fan after the window";
}

class Place : public modtest::ModuleSuite {
 protected:
  // Every copy's leaf matrix after `steps.size()` frames of those steps.
  std::vector<ZvMatrix> placed(const Mom& mom, u32 n, const std::vector<float>& steps = {1.0f}) {
    trunks.clear();
    FnkTrunk& t = play({{mom}}, n);
    for (const float dt : steps) frame(t, dt);
    std::vector<ZvMatrix> out;
    for (u32 k = 0; k < n; ++k) {
      const _fnkLeaf* l = leafOf(t, 0, k);
      if (l == nullptr) break;
      out.push_back(l->_matrix);
    }
    return out;
  }
};

void expectAt(const ZvMatrix& m, const KfVector& at, const std::string& what) {
  EXPECT_NEAR(m.m[3], at.x, 1e-3f) << what;
  EXPECT_NEAR(m.m[7], at.y, 1e-3f) << what;
  EXPECT_NEAR(m.m[11], at.z, 1e-3f) << what;
}

Mom line(const KfVector& a, const KfVector& b) { return Mom{61}.f(a.x).f(a.y).f(a.z).f(b.x).f(b.y).f(b.z); }

TEST_F(Place, TheLineSpreadsTheCopiesFromTheStartToTheEnd) {
  const struct {
    const char* name;
    Mom mom;
    u32 n;
    std::vector<KfVector> at;
  } rows[] = {
      {"one copy stays at the origin", line({2, 4, 6, 0}, {8, 4, 0, 0}), 1, {{0, 0, 0, 0}}},
      {"three: the start, the middle, the end",
       line({2, 4, 6, 0}, {8, 4, 0, 0}),
       3,
       {{2, 4, 6, 0}, {5, 4, 3, 0}, {8, 4, 0, 0}}},
      {"five words: disabled", Mom{61}.f(2).f(4).f(6).f(8).f(4), 2, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const auto& r : rows) {
    const std::vector<ZvMatrix> m = placed(r.mom, r.n);
    ASSERT_EQ(m.size(), r.at.size()) << r.name;
    for (size_t k = 0; k < m.size(); ++k) expectAt(m[k], r.at[k], std::string(r.name) + " copy " + std::to_string(k));
  }
}

// Locations at x = 0, 1, ... (no turn, unit scale); the second entry of
// the first three also turned a quarter about Z and scaled by 2.
Mom locations(u32 count, int type) {
  std::vector<std::vector<std::string>> rows;
  for (u32 k = 0; k < count; ++k) {
    const bool turned = k == 1;
    rows.push_back({Mom::real(static_cast<float>(k)), "0.0", "0.0", "0.0", "0.0", turned ? "90.0" : "0.0",
                    turned ? "2.0" : "1.0", turned ? "2.0" : "1.0", "1.0"});
  }
  return Mom{62}.list(rows).i(type);
}

TEST_F(Place, SelectLocationTakesTheLocationOfItsIndex) {
  // Type 0, 3 locations, 5 copies: copies 3 and 4 take locations 0 and 1.
  const std::vector<ZvMatrix> m = placed(locations(3, 0), 5);
  ASSERT_EQ(m.size(), 5u);
  const float want[] = {0, 1, 2, 0, 1};
  for (u32 k = 0; k < 5; ++k) EXPECT_NEAR(m[k].m[3], want[k], 1e-5f) << k;
  // Location 1: turned a quarter about Z, then scaled by 2: X goes to 2Y.
  EXPECT_NEAR(m[1].m[0], 0.0f, 1e-5f);
  EXPECT_NEAR(m[1].m[4], 2.0f, 1e-5f);
  EXPECT_NEAR(m[4].m[4], 2.0f, 1e-5f);
}

TEST_F(Place, SelectLocationDrawsOncePerWindowOrAgainEveryRunningFrame) {
  // 64 locations; frames of steps 1, 1, 0, 0, 1, 1: type 3 keeps its first
  // draw, type 4 draws again at every running frame after the first and
  // holds while the trunk is paused.
  const std::vector<float> steps = {1, 1, 0, 0, 1, 1};
  for (const int type : {3, 4}) {
    ov::_sRandom::initRandMT(7);
    trunks.clear();
    FnkTrunk& t = play({{locations(64, type)}});
    std::vector<u32> picks;
    for (const float dt : steps) {
      frame(t, dt);
      picks.push_back(moduleOf<_fnmPlaceSelectLocation>(leafOf(t))->picked());
      EXPECT_NEAR(leafOf(t)->_matrix.m[3], static_cast<float>(picks.back()), 1e-5f);
    }
    if (type == 3) {
      EXPECT_EQ(picks, std::vector<u32>(steps.size(), picks[0])) << "one draw for the window";
      continue;
    }
    EXPECT_EQ(picks[2], picks[1]) << "step 0 holds the pick";
    EXPECT_EQ(picks[3], picks[1]);
    EXPECT_TRUE(picks[1] != picks[0] || picks[4] != picks[3] || picks[5] != picks[4]) << "running frames draw again";
  }
}

TEST_F(Place, SelectLocationWithoutLocationsIsDisabled) {
  for (const Mom& mom : {Mom{62}.i(0).i(0), Mom{62}}) {
    trunks.clear();
    FnkTrunk& t = play({{mom}});
    frame(t);
    EXPECT_TRUE(leafOf(t)->_pMomentum->isFailed());
    expectAt(leafOf(t)->_matrix, {0, 0, 0, 0}, "not placed");
  }
}

// A polygon block: closed, spacing (0 equal, else per segment), reference
// axis and its points, each x, y, z, segment count and turn.
struct Pt {
  float x, y;
  int count = 0, turn = 0;
};
Mom polygon(bool closed, bool equal, int axis, const std::vector<Pt>& points) {
  std::vector<std::vector<std::string>> rows;
  for (const Pt& p : points) {
    rows.push_back({Mom::real(p.x), Mom::real(p.y), "0.0", std::to_string(p.count), std::to_string(p.turn)});
  }
  Mom m{63};
  m.i(closed ? 1 : 0).i(equal ? 0 : 1).i(axis);
  return points.empty() ? m.i(0) : m.list(rows);
}

const std::vector<Pt> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<Pt> kCorner = {{0, 0, 2}, {10, 0, 1}, {10, 10, 0}};

TEST_F(Place, ThePolygonSpreadsTheCopiesAlongItsSegments) {
  const struct {
    const char* name;
    Mom mom;
    u32 n;
    std::vector<KfVector> at;
  } rows[] = {
      {"a closed square, equal spacing: 0, L/4, L/2, 3L/4, copy 0 a little along",
       polygon(true, true, 4, kSquare),
       4,
       {{0.1f, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}}},
      {"an open corner, equal spacing, both ends taken",
       polygon(false, true, 4, kCorner),
       3,
       {{0.1f, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}},
      {"per-segment counts: two on the first segment, one on the second",
       polygon(false, false, 4, kCorner),
       3,
       {{0.1f, 0, 0, 0}, {5, 0, 0, 0}, {10, 0.1f, 0, 0}}},
      {"copies past the counts go on the first segment",
       polygon(false, false, 4, {{0, 0, 1}, {10, 0, 0}}),
       3,
       {{0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}, {10, 0, 0, 0}}},
      {"one copy: not placed", polygon(true, true, 4, kSquare), 1, {{0, 0, 0, 0}}},
      {"an open line of one point: not placed", polygon(false, true, 4, {{5, 5}}), 2, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"a closed polygon of two points: not placed",
       polygon(true, true, 4, {{5, 5}, {6, 6}}),
       2,
       {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"no points", polygon(true, true, 4, {}), 2, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"reference axis 6: not placed", polygon(true, true, 6, kSquare), 2, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"reference axis -1: not placed", polygon(true, true, -1, kSquare), 2, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const auto& r : rows) {
    const std::vector<ZvMatrix> m = placed(r.mom, r.n);
    ASSERT_EQ(m.size(), r.at.size()) << r.name;
    for (size_t k = 0; k < m.size(); ++k) expectAt(m[k], r.at[k], std::string(r.name) + " copy " + std::to_string(k));
  }
}

TEST_F(Place, APolygonEnteringItsWindowAgainBuildsItsPointsAgain) {
  // A seek re-enters the window: the point array is made again, the old one
  // freed (the leak check sees it), and the copies stay where they were.
  trunks.clear();
  FnkTrunk& t = play({{polygon(true, true, 4, kSquare)}}, 4);
  frame(t);
  t.setFrame(1.0f);
  frame(t);
  ASSERT_NE(leafOf(t, 0, 1), nullptr);
  expectAt(leafOf(t, 0, 1)->_matrix, {10, 0, 0, 0}, "copy 1 after the seek");
}

TEST_F(Place, ThePolygonTurnsEachCopyToFollowItsSegment) {
  // The square in the XY plane, reference +Z: the plane normal of the first
  // segment is +Z. Turn 1 puts the leaf's Z axis along the segment (+X) and
  // its Y axis on the normal; turns 2 and 3 first turn the segment a
  // quarter about the normal one way or the other. In turn 2 the leaf's X
  // axis, once its Y axis is on the normal, points exactly against the side
  // wanted, and the half turn that mends it is about the segment: that copy
  // ends upside down, facing back along its turned segment.
  const struct {
    int turn;
    KfVector x, y, z;  // where the leaf's axes point
  } rows[] = {
      {0, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
      {1, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},
      {2, {-1, 0, 0, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}},
      {3, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}},
  };
  for (const auto& r : rows) {
    std::vector<Pt> square = kSquare;
    square[0].turn = r.turn;
    const std::vector<ZvMatrix> m = placed(polygon(true, true, 4, square), 4);
    ASSERT_EQ(m.size(), 4u);
    const ZvMatrix& c = m[0];
    const std::string what = "turn " + std::to_string(r.turn);
    const KfVector want[3] = {r.x, r.y, r.z};
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(c.m[a], want[a].x, 2e-3f) << what << " axis " << a;
      EXPECT_NEAR(c.m[4 + a], want[a].y, 2e-3f) << what << " axis " << a;
      EXPECT_NEAR(c.m[8 + a], want[a].z, 2e-3f) << what << " axis " << a;
    }
    expectAt(c, {0.1f, 0, 0, 0}, what);
  }
}

}  // namespace

}  // namespace place_test
