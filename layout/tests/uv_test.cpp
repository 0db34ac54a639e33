// The UV kinds 300 to 302 played through the runtime on the module test kit
// on a quad leaf, whose UV rectangle the leaf sets back to (0, 0, 1, 1)
// every frame: one table of kinds and cases with the rectangle's start
// corner after each frame; the camera direction kind's angle ranges; and a
// model leaf, whose layer 0 is set back every frame and layer 1 never.
// (303, fed by senders, is with the senders.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Camera.h"
#include "layout/modules/FnmUv.h"
#include "layout/render/QvObject3D.h"
#include "layout/tests/DataInstanceFixtures.h"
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

std::vector<std::string> angleRange(float from, float to, float perDegree) {
  return {Mom::real(from), Mom::real(to), Mom::real(perDegree)};
}

TEST_F(UvKinds, TheCameraDirectionGoesThroughItsAngleRanges) {
  struct Row {
    const char* name;
    float x, y, z;  // the direction in the camera's axes
    std::vector<std::vector<std::string>> uList;
    float u, v;
  };
  const std::vector<std::vector<std::string>> half{angleRange(0, 180, 1.0f / 180)};
  const std::vector<std::vector<std::string>> two{angleRange(0, 30, 0.01f), angleRange(30, 90, 0.02f)};
  const std::vector<Row> rows = {
      {"a yaw of +90°", 1, 0, 0, half, 0.5f, 0},
      {"a yaw of -90°: negated, then wrapped into 0 to 1", -1, 0, 0, half, 0.5f, 0},
      {"straight ahead", 0, 0, 1, half, 0, 0},
      {"45° through two ranges: the first's whole span, then 15° of the second", 1, 0, 1, two, 0.6f, 0},
      {"-90° through two ranges: -1.5, wrapped only once", -1, 0, 0, two, -0.5f, 0},
      {"an angle in no range gives 0", 0, 0, -1, two, 0, 0},
      {"a pitch of -45° through the V list", 0, 1, 1, half, 0, 0.55f},
  };
  savedCamera->_pCamera->mtxView = ov::_sSerial::_sMatrix34::unit;
  for (const Row& r : rows) {
    trunks.clear();
    const Mom mom = Mom{300}.f(r.x).f(r.y).f(r.z).i(0).list(r.uList).list({angleRange(0, 90, 0.01f)});
    FnkTrunk& t = play({{mom}}, 1, 8);
    const std::vector<modtest::Shot> shots = run(t, 2);
    ASSERT_EQ(shots.size(), 2u) << r.name;
    EXPECT_NEAR(shots[1].ua, r.u, 1e-3f) << r.name;
    EXPECT_NEAR(shots[1].va, r.v, 1e-3f) << r.name;
  }
  // The view's rotation turns the direction into the world: a camera turned
  // a quarter about Y sees its +Z as the world's +X.
  trunks.clear();
  savedCamera->_pCamera->mtxView = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}};
  FnkTrunk& t = play({{Mom{300}.f(0).f(0).f(1).i(0).list(half).list(half)}}, 1, 8);
  EXPECT_NEAR(run(t, 2)[1].ua, 0.5f, 1e-3f);

  // Without a current camera it computes nothing; an empty list disables.
  trunks.clear();
  FnkTrunk& u = play({{Mom{300}.f(1).f(0).f(0).i(0).list(half).list(half)}}, 1, 8);
  withoutCamera();
  EXPECT_EQ(run(u, 2)[1].ua, 0.0f);
  trunks.clear();
  FnkTrunk& e = play({{Mom{300}.f(1).f(0).f(0).i(0).list({}).list(half)}}, 1, 8);
  frame(e);
  ASSERT_NE(leafOf(e), nullptr);
  EXPECT_TRUE(moduleOf(leafOf(e))->isFailed());
}

TEST_F(UvKinds, OnAModelLayerZeroCountsForItsFrameAndLayerOneAddsUp) {
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::modelChunk("m")});
  const auto playOnModel = [&](const Mom& mom) -> FnkTrunk& {
    trunks.clear();
    load("trunk\n  branch id=0\n    leaf kind=0 probability=100\n      resource list=1 slot=0\n      momentumList\n"
         "        " + mom.line() + "\n",
         &r);
    return another(0);
  };
  // layer | U after each frame (the scroll gives 0, 0.25, 0.5, 0.75)
  struct Row {
    int layer;
    std::vector<float> u;
  };
  const Row rows[] = {{0, {0, 0.25f, 0.5f, 0.75f}}, {1, {0, 0.25f, 0.75f, 1.5f}}, {2, {0, 0, 0, 0}}};
  for (const Row& row : rows) {
    FnkTrunk& t = playOnModel(Mom{301}.f(0.25f).f(0).i(row.layer).i(0));
    for (size_t f = 0; f < row.u.size(); ++f) {
      frame(t);
      const QvObject3D* model = leafOf(t)->_status._pObject;
      ASSERT_NE(model, nullptr);
      float u = -1, v = -1;
      model->GetUvOffset(row.layer == 2 ? 0 : row.layer, &u, &v);
      EXPECT_NEAR(u, row.u[f], 1e-6f) << "layer " << row.layer << " frame " << f;
    }
  }
}

}  // namespace

}  // namespace uv_test
