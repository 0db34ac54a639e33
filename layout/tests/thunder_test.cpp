// The thunder kind (600) played through the runtime on the module test kit,
// on a quad leaf over a texture of three surfaces, with the random source
// seeded: a steady bolt between two control points in the leaf's space,
// new jitter at the control points' interval, the colour jitter's limits,
// the strips and their surfaces, a frozen step, and what disables it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/modules/FnmThunder.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/ModuleFixtures.h"

namespace thunder_test {

namespace {

using modtest::Mom;

std::vector<std::string> reals(std::initializer_list<float> values) {
  std::vector<std::string> out;
  for (float v : values) out.push_back(Mom::real(v));
  return out;
}

// A node record: position jitter, then red, green, blue and alpha with
// their jitters.
std::vector<std::string> record(float jitter, float base = 1.0f, float spread = 0.0f) {
  // The position jitter sits in the second word alone. Red, green and blue share one base and one
  // spread, and alpha stays at 1 without jitter.
  return reals({0.0f, jitter, 0.0f, base, spread, base, spread, base, spread, 1.0f, 0.0f});
}

// A control point in the leaf's space at (x, y, 0), with an x jitter.
std::vector<std::string> point(float time, float x, float y, float jitter = 0.0f, int placement = 0) {
  std::vector<std::string> p{Mom::real(time), std::to_string(placement), "0"};
  for (const std::string& w : reals({x, jitter, y, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})) p.push_back(w);
  return p;
}

// The defaults give a still bolt of four segments and one strip between two control points, so a
// test sets just the fields it is about.
struct Bolt {
  int segments = 4, strips = 1;
  float halfWidth = 1.0f, nodeJitter = 0.0f;
  float pointInterval = 0.0f, nodeInterval = 0.0f;
  float pointJitter = 0.0f;
  std::vector<std::string> middle = record(0.0f);
  int points = 2;

  Mom mom() const {
    std::vector<std::vector<std::string>> controls;
    for (int i = 0; i < points; ++i) {
      // Two points get the times 0 and 1 and so x = 0 and x = 10. A single point would divide 0 by
      // 0, hence its fixed time of 0.
      const float t = points > 1 ? static_cast<float>(i) / static_cast<float>(points - 1) : 0.0f;
      controls.push_back(point(t, 10.0f * t, 0.0f, i == points - 1 ? pointJitter : 0.0f));
    }
    // The calls append the block's words in order, so moving one shifts what the kind reads. The
    // middle record stands between the start and end records, which share the node jitter.
    return Mom{600}
        .i(segments)
        .f(0.0f)
        .i(strips)
        .i(1)
        .i(3)
        .i(0)
        .list({reals({halfWidth, 0.0f})})
        .list({record(nodeJitter)})
        .list({middle})
        .list({record(nodeJitter)})
        .list({reals({pointInterval, nodeInterval})})
        .list({{"0", "0"}})
        .list(controls);
  }
};

class Thunder : public modtest::ModuleSuite {
 protected:
  FnkTrunk& playOn(const Mom& mom) {
    // Seeded before the layout is loaded and the trunk made, so that the draws of the whole play
    // repeat from run to run.
    ov::_sRandom::initRandMT(5489);
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::texturesChunk("bolt", 3)});
    const std::string text =
        "trunk\n  branch id=0\n    leaf kind=8 probability=100\n      resource list=1 slot=0\n"
        "      momentumList\n        " +
        mom.line() + "\n";
    load(text, &r);
    return another(0);
  }
  _fnmThunder* bolt(const FnkTrunk& t) const { return moduleOf<_fnmThunder>(leafOf(t)); }
};

TEST_F(Thunder, AStillBoltRunsThroughItsControlPointsWithARibbonOfItsWidth) {
  FnkTrunk& t = playOn(Bolt{}.mom());
  frame(t);
  _fnmThunder* m = bolt(t);
  ASSERT_FALSE(m->isDisabled());
  ASSERT_EQ(m->nodeCount(), 5u);
  EXPECT_NEAR(m->node(0).base.x, 0.0f, 1e-4f);
  EXPECT_NEAR(m->node(4).base.x, 10.0f, 1e-2f);
  for (u32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Each node owns two neighbouring vertices, one on either side of the bolt: node 3 has
    // vertices 6 and 7. Four segments make five nodes and so ten vertices.
    const QvTextureVertex* v = m->vertices() + 2 * i;
    const float dx = v[0].x - v[1].x, dy = v[0].y - v[1].y, dz = v[0].z - v[1].z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-4f) << "twice the half width";
    EXPECT_NEAR(dx, 0.0f, 1e-4f) << "across the bolt";
    EXPECT_NEAR((v[0].x + v[1].x) * 0.5f, m->node(i).drawn.x, 1e-4f);
    EXPECT_EQ(v[0].color.r, 255);
  }
  // A copy is needed, because the module's own vertices are read again after the next frames.
  const std::vector<QvTextureVertex> first(m->vertices(), m->vertices() + 10);
  frames(t, 5);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(m->vertices()[i].y, first[i].y) << "steady: " << i;
}

TEST_F(Thunder, ControlPointsTakeNewJitterAtTheirIntervalAndAFrozenStepKeepsTheVertices) {
  Bolt b;
  b.pointInterval = 10.0f;
  b.pointJitter = 3.0f;
  FnkTrunk& t = playOn(b.mom());
  std::vector<float> ends;
  for (int f = 0; f < 21; ++f) {
    frame(t);
    ends.push_back(bolt(t)->controlPoint(1).x);
  }
  for (int f = 1; f < 21; ++f) {
    // The first ten frames share one jitter and the eleventh (f = 10) draws the next, so with an
    // interval of 10 the value changes at f = 10 and f = 20.
    if (f == 10 || f == 20) {
      EXPECT_NE(ends[static_cast<size_t>(f)], ends[static_cast<size_t>(f) - 1]) << "new jitter at frame " << f + 1;
    } else {
      EXPECT_EQ(ends[static_cast<size_t>(f)], ends[static_cast<size_t>(f) - 1]) << f + 1;
    }
  }
  for (float x : ends) EXPECT_LE(std::fabs(x - 10.0f), 3.0f);
  const std::vector<QvTextureVertex> before(bolt(t)->vertices(), bolt(t)->vertices() + 10);
  // Twelve frames are more than the interval of 10, so an interval counted in frames instead of in
  // steps would move the vertices here.
  frames(t, 12, 0.0f);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(bolt(t)->vertices()[i].x, before[i].x) << i;
}

TEST_F(Thunder, AColourJitterStaysWithinItsBaseAndOne) {
  Bolt b;
  b.middle = reals({0.0f, 0.0f, 0.0f, 0.8f, 0.5f, 0.3f, 0.5f, 0.5f, 0.0f, 1.0f, 0.0f});
  FnkTrunk& t = playOn(b.mom());
  frame(t);
  const _fnmThunder::Record& r = bolt(t)->record(1);
  // The spread is cut to the smaller distance from the base to 0 or to 1. Red at 0.8 with 0.5
  // keeps 0.2, and green at 0.3 with 0.5 keeps 0.3.
  EXPECT_FLOAT_EQ(r.spread.r, 0.2f) << "0.8 + 0.2 reaches 1";
  EXPECT_FLOAT_EQ(r.spread.g, 0.3f) << "0.3 - 0.3 reaches 0";
  // The flags tell which records have anything to draw: the middle record has a colour spread, the
  // start record has none.
  EXPECT_NE(bolt(t)->ownFlags() & _fnmThunder::TF_RANDOM_MIDDLE, 0u);
  EXPECT_EQ(bolt(t)->ownFlags() & _fnmThunder::TF_RANDOM_START, 0u);
}

TEST_F(Thunder, EachStripTakesTheNextSurfaceAndRunsItsTextureFromZeroToTheVLength) {
  const struct {
    int segments, strips;
    std::vector<s32> surfaces;
  } rows[] = {{6, 3, {0, 1, 2}}, {8, 4, {0, 1, 2, 0}}, {2, 5, {0, 1}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.strips);
    Bolt b;
    b.segments = row.segments;
    b.strips = row.strips;
    FnkTrunk& t = playOn(b.mom());
    frame(t);
    // With three surfaces the fourth strip wraps to surface 0. Five strips over two segments are
    // checked for two surfaces, one for each segment.
    for (u32 s = 0; s < row.surfaces.size(); ++s) EXPECT_EQ(bolt(t)->drawnSurface(s), row.surfaces[s]) << s;
    EXPECT_EQ(bolt(t)->vertices()[0].v, 0.0f);
    // Node number `segments` is the last one, and its first vertex is at twice that index: 12 for
    // six segments.
    EXPECT_EQ(bolt(t)->vertices()[2 * row.segments].v, 1.0f) << "the last node at the V length";
    trunks.clear();
  }
}

TEST_F(Thunder, FewerThanTwoNodesOrControlPointsDisableIt) {
  Bolt noSegments;
  // No segments leave a single node, which has nothing to be joined to.
  noSegments.segments = 0;
  Bolt onePoint;
  onePoint.points = 1;
  for (const Bolt& b : {noSegments, onePoint}) {
    FnkTrunk& t = playOn(b.mom());
    frames(t, 2);
    EXPECT_TRUE(bolt(t)->isDisabled());
    // The module switches itself off, but the leaf that carries it goes on.
    EXPECT_FALSE(leafOf(t)->isFailed());
    trunks.clear();
  }
}

}  // namespace

}  // namespace thunder_test
