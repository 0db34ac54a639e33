// The line kind (102) on the module test kit: emission timing, the frozen
// step, the points following the head, colours by age, the emitter and
// direction modes, segment and ribbon vertices, the buffer's capacity and
// what disables it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout/modules/FnmLine.h"
#include "layout/render/QvEnv.h"
#include "layout/tests/ParticleFixtures.h"

namespace line_test {

namespace {

using modtest::Mom;

// Kind 102's block: segments of 4 points, lines born on the base point (a
// box of size 0), one a time unit living 100, moving along +x at 1, width
// 1, one white key.
struct Block : particletest::Block {
  Block() : particletest::Block(102, _fnmLineEx::kWords, 35, 0) {
    i(1, 4).i(2, 2).f(11, 1.0f).i(13, 3).f(14, 1000.0f).f(15, 1.0f).f(16, 100.0f).i(17, 1);
    velocity(1, 0, 0);
    colours({{0, 1, 1, 1, 1}});
  }
  Block& f(u32 w, float v) { return particletest::Block::f(w, v), *this; }
  Block& i(u32 w, s64 v) { return particletest::Block::i(w, v), *this; }
  Block& velocity(float x, float y, float z) { return vector(19, x, y, z), *this; }
  Block& colours(const std::vector<std::vector<float>>& keys) { return particletest::Block::colours(keys), *this; }
};

class Line : public particletest::ParticleSuite {
 protected:
  using ParticleSuite::playOn;
  FnkTrunk& playOn(const Block& b) { return playOn(std::vector<Mom>{b.mom()}); }
  static _fnmLineEx& lx(const FnkTrunk& t) { return *moduleOf<_fnmLineEx>(leafOf(t)); }
  static float head(const FnkTrunk& t) { return lx(t).lines()->points[0].x; }
};

TEST_F(Line, AStepOfZeroFreezesAndTheTimerRestartsFromZeroAfterAnEmission) {
  FnkTrunk& t = playOn(Block{}.f(15, 2.0f));
  frame(t, 0.0f);
  EXPECT_EQ(lx(t).lineCount(), 0u) << "no emission in a frozen frame";
  std::vector<u32> counts;
  for (int f = 0; f < 5; ++f) {
    frame(t, 1.5f);
    counts.push_back(lx(t).lineCount());
  }
  // The first frame emits; then 1.5, 3 (emits), 1.5, 3 (emits), not the
  // remainder's 1.5 + 1 + 1.5.
  EXPECT_EQ(counts, (std::vector<u32>{1, 1, 2, 2, 3}));
  const float x = head(t), age = lx(t).lines()->age;
  frame(t, 0.0f);
  EXPECT_EQ(head(t), x) << "no motion";
  EXPECT_EQ(lx(t).lines()->age, age) << "no ageing";
  EXPECT_EQ(lx(t).lineCount(), 3u);
}

TEST_F(Line, TheOlderPointsFollowTheHeadAndSegmentsPairThem) {
  FnkTrunk& t = playOn(Block{}.f(15, 100.0f));
  for (int f = 0; f < 3; ++f) frame(t, 1.0f);
  const _fnmLineEx& m = lx(t);
  ASSERT_EQ(m.lineCount(), 1u);
  std::vector<float> x;
  for (int i = 0; i < 4; ++i) x.push_back(m.vertices()[i].x);
  EXPECT_EQ(x, (std::vector<float>{3, 2, 1, 0}));
  EXPECT_EQ(m.vertices()[1].u, 0.5f);
  EXPECT_EQ(m.vertices()[1].v, 0.25f);
  const ov::scenePacket& p = packet(queued() - 1);
  ASSERT_EQ(p.kind, ov::scenePacket::kPrimitive);
  EXPECT_EQ(p.primitive.count, 4u) << "points 0-1 and 2-3 as two segments";
}

TEST_F(Line, ColoursByAge) {
  struct Row {
    const char* name;
    std::vector<std::vector<float>> keys;
    bool loop;
    float age;
    u32 argb;
  };
  const std::vector<Row> rows = {
      {"one key is constant", {{5, 1, 0, 0, 1}}, false, 3.0f, 0xFFFF0000u},
      {"half way along key 1", {{1, 1, 0, 0, 1}, {2, 0, 0, 1, 1}}, false, 1.0f, 0xFF7F007Fu},
      {"past the keys holds the last", {{1, 1, 0, 0, 1}, {2, 0, 0, 1, 1}}, false, 9.0f, 0xFF0000FFu},
      {"the loop's cycle counts key 0", {{1, 1, 0, 0, 1}, {2, 0, 0, 1, 1}}, true, 4.0f, 0xFF7F007Fu},
      {"the last colour holds through key 0's time", {{1, 1, 0, 0, 1}, {2, 0, 0, 1, 1}}, true, 2.5f, 0xFF0000FFu},
      {"a channel of 1.5 packs to 126", {{0, 1.5f, 0, 0, 1}}, false, 0.0f, 0xFF7E0000u},
      {"a loop of no time holds", {{0, 1, 0, 0, 1}, {0, 0, 0, 1, 1}}, true, 3.0f, 0xFF0000FFu},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(Block{}.colours(r.keys).i(36, r.loop ? 1 : 0));
    frame(t, 1.0f);
    EXPECT_EQ(lx(t)._getLineColor(r.age), r.argb) << r.name;
  }
}

TEST_F(Line, AZeroRadiusSphereSurfaceStartsOnTheBaseAndTheRadialModeGoesUp) {
  FnkTrunk& t = playOn(Block{}.i(2, 1).f(7, 0.0f).range(3, 1, 2).f(5, 3).i(18, 1).range(25, 2, 2));
  frame(t, 0.5f);
  const KfVector& h = lx(t).lines()->points[0];
  const KfVector& tail = lx(t).lines()->points[3];
  EXPECT_EQ(tail.x, 1.0f);
  EXPECT_EQ(tail.y, 2.0f);
  EXPECT_EQ(tail.z, 3.0f);
  EXPECT_EQ(h.x, 1.0f);
  EXPECT_FLOAT_EQ(h.y, 2.0f + 2.0f * 0.5f);
  EXPECT_EQ(h.z, 3.0f);
  // A direction mode outside 0 and 1 gives no velocity.
  trunks.clear();
  FnkTrunk& still = playOn(Block{}.i(18, 7));
  frame(still, 1.0f);
  EXPECT_EQ(head(still), 0.0f);
}

TEST_F(Line, ARibbonSeenSideOnHasItsWidthAcrossTheView) {
  // Camera on +Z looking at the origin; the line runs along +x: the side is
  // view × tangent = (0, 0, −1) × (1, 0, 0) = (0, −1, 0), half a width.
  FnkTrunk& t = playOn(Block{}.i(0, 1).f(11, 0.5f).f(15, 100.0f));
  for (int f = 0; f < 3; ++f) frame(t, 1.0f);
  const QvTextureVertex* v = lx(t).vertices();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[2 * i].x, 3.0f - static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(v[2 * i].y, -0.25f) << i;
    EXPECT_FLOAT_EQ(v[2 * i + 1].y, 0.25f) << i;
    EXPECT_EQ(v[2 * i].u, 0.0f);
    EXPECT_EQ(v[2 * i + 1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2 * i].v, static_cast<float>(i) / 3.0f);
  }
  EXPECT_EQ(packet(queued() - 1).kind, ov::scenePacket::kPrimitive);
}

TEST_F(Line, TheBufferIsNeverOverrunAndWhatCannotWorkDisables) {
  // Life below the interval: capacity 2 lines, and the dead of the frame
  // before still count when the next burst comes.
  FnkTrunk& t = playOn(Block{}.f(16, 0.5f).i(17, 2));
  for (int f = 0; f < 8; ++f) {
    frame(t, 1.0f);
    EXPECT_LE(lx(t).lineCount(), lx(t).capacity());
    EXPECT_LE(static_cast<u32>(lx(t).walked()), lx(t).capacity());
  }
  EXPECT_EQ(lx(t).capacity(), 2u);
  struct Row {
    const char* name;
    Block block;
  };
  const std::vector<Row> rows = {
      {"an interval of 0", Block{}.f(15, 0.0f)},
      {"a negative interval", Block{}.f(15, -1.0f)},
      {"a draw mode of 2", Block{}.i(0, 2)},
      {"no colour keys", Block{}.colours({})},
      {"a negative key duration", Block{}.colours({{0, 1, 1, 1, 1}, {-1, 1, 1, 1, 1}})},
      {"a buffer too large", Block{}.f(15, 1e-6f)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& d = playOn(r.block);
    frame(d);
    frame(d);
    EXPECT_TRUE(lx(d).isDisabled()) << r.name;
    EXPECT_EQ(lx(d).lineCount(), 0u) << r.name;
  }
  // A point count below 2 keeps 2, and its slots are sized by 2.
  trunks.clear();
  FnkTrunk& two = playOn(Block{}.i(1, 1));
  frame(two);
  EXPECT_EQ(lx(two).stripLength(), 2);
  EXPECT_EQ(lx(two).lines()->count, 2);
}

}  // namespace

}  // namespace line_test
