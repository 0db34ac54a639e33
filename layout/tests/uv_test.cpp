// The UV kinds 301 and 302 played through the runtime on the module test kit
// on a quad leaf, whose UV rectangle the leaf sets back to (0, 0, 1, 1)
// every frame: one table of kinds and cases with the rectangle's start
// corner after each frame. (303, fed by senders, is with the senders.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/modules/FnmUv.h"
#include "layout/tests/ModuleFixtures.h"

namespace uv_test {

namespace {

using modtest::Mom;

class UvKinds : public modtest::ModuleSuite {};

TEST_F(UvKinds, TheStartCornerFollowsEachKind) {
  struct Row {
    const char* name;
    Mom mom;
    std::vector<float> u, v;  // the start corner after each frame
  };
  const std::vector<Row> rows = {
      {"301 U by the remainder of 1",
       Mom{301}.f(0.25f).f(0.5f).i(0).i(0),
       {0, 0.25f, 0.5f, 0.75f, 0, 0.25f},
       {0, 0.5f, 0, 0.5f, 0, 0.5f}},
      {"301 a negative speed stays within -1 to 0",
       Mom{301}.f(-0.25f).f(0).i(0).i(0),
       {0, -0.25f, -0.5f, -0.75f, 0, -0.25f},
       {0, 0, 0, 0, 0, 0}},
      {"302 the sine between the extremes",
       Mom{302}.f(4).f(0).f(1).f(0).f(0).f(0).i(0),
       {0.5f, 1, 0.5f, 0, 0.5f, 1},
       {0, 0, 0, 0, 0, 0}},
      {"301 a counter word outside 0 to 3", Mom{301}.f(0.25f).f(0).i(0).i(4), {0, 0, 0}, {0, 0, 0}},
      {"302 a period of 0", Mom{302}.f(0).f(0).f(1).f(0).f(0).f(0).i(0), {0, 0, 0}, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{r.mom}}, 1, 8);
    const std::vector<modtest::Shot> shots = run(t, static_cast<int>(r.u.size()));
    ASSERT_EQ(shots.size(), r.u.size()) << r.name;
    for (size_t f = 0; f < shots.size(); ++f) {
      EXPECT_NEAR(shots[f].ua, r.u[f], 1e-5f) << r.name << " frame " << f;
      EXPECT_NEAR(shots[f].va, r.v[f], 1e-5f) << r.name << " frame " << f;
      EXPECT_NEAR(shots[f].ub - shots[f].ua, 1.0f, 1e-5f) << r.name << ": the rectangle keeps its size";
    }
  }
}

}  // namespace

}  // namespace uv_test
