// The fan placement (60) played through the runtime on the module test kit:
// the angle each of the copies one leaf control made together takes, where
// each form puts it about each axis, the radius by the time step, and the
// blocks and axes that place nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace

}  // namespace place_test
