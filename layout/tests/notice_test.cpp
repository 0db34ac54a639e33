// The timed kinds played through the runtime on the module test kit, with
// the message log installed as the trunk's callback: the detach (602) on a
// leaf the trunk moves; the notices by time (606) with their repeats; the
// notices at frames of the motion of the branch's model (603, 604), which
// the test sets frame by frame, over a fixture model of two nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "layout/modules/FnmNotice.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"
#include "layout/tests/ModuleFixtures.h"

namespace notice_test {

namespace {

using modtest::Mom;
using trunktest::Message;

class Notices : public modtest::ModuleSuite {
 protected:
  void SetUp() override {
    ModuleSuite::SetUp();
    // "root" at the origin, "tip" 10 above it.
    auto* header = builder.addShapeHeader("quad", {{builder.addQuad("q"), builder.addMaterial("m")}});
    auto* skeleton = builder.addSkeleton("stick");
    builder.addBone(skeleton, "root", {.shapeHeader = header});
    builder.addBone(skeleton, "tip", {.parent = "root", .translation = {0, 10, 0}});
    model = std::make_unique<QvModel>(builder.database(), false);
    object = std::make_unique<QvObject3D>(model.get(), nullptr);
  }
  void TearDown() override {
    trunks.clear();
    object.reset();
    model.reset();
    ModuleSuite::TearDown();
  }

  // One leaf running the record, its branch on the trunk's coordinate and
  // the trunk's model object.
  FnkTrunk& playOne(const Mom& mom) {
    trunks.clear();
    trunktest::messages().clear();
    load(
        "trunk\n  branch id=0 coordinateMode=1 node=-1\n    leaf kind=7 probability=100\n      momentumList\n        " +
        mom.line() + "\n");
    FnkTrunk& t = another(0);
    t.SetCoordinateObject(object.get());
    return t;
  }
  // Frames with the model's motion at each frame given; the frame index of
  // every notice sent.
  std::vector<int> atFrames(FnkTrunk& t, const std::vector<float>& motion) {
    std::vector<int> out;
    for (size_t f = 0; f < motion.size(); ++f) {
      object->_frame = motion[f];
      const size_t before = trunktest::messages().size();
      frame(t);
      for (size_t k = before; k < trunktest::messages().size(); ++k) out.push_back(static_cast<int>(f));
    }
    return out;
  }

  ov::sdb::SceneBuilder builder{"stick"};
  std::unique_ptr<QvModel> model;
  std::unique_ptr<QvObject3D> object;
};

TEST_F(Notices, TheDetachKeepsTheLeafAtItsParentsMatrixOfTheFrameItDetached) {
  const struct {
    const char* name;
    Mom mom;
    std::vector<float> x;
  } rows[] = {
      {"time 0: the first running frame", Mom{602}.f(0).i(0), {1, 1, 1, 1}},
      {"time 2 on the own counter", Mom{602}.f(2).i(0), {1, 2, 3, 3}},
      {"counter word 4: disabled, the leaf follows", Mom{602}.f(0).i(4), {1, 2, 3, 4}},
  };
  for (const auto& r : rows) {
    FnkTrunk& t = playOne(r.mom);
    std::vector<float> x;
    for (int f = 1; f <= 4; ++f) {
      ZvMatrixInit(&t._status._coordinate);
      ZvMatrixTranslateX(&t._status._coordinate, static_cast<float>(f));
      frame(t);
      x.push_back(leafOf(t)->_matrix.m[3]);
    }
    EXPECT_EQ(x, r.x) << r.name;
  }
}

// Notices at delays 1 and 2 on the own counter, values (7, 8) and (9, 10).
Mom byFrame(int repeat) { return Mom{606}.i(repeat).list({{"1.0", "7", "8", "0"}, {"2.0", "9", "10", "0"}}); }

TEST_F(Notices, ByTimeEachEntryAfterItsDelayThroughTheRepeats) {
  const struct {
    const char* name;
    int repeat;
    std::vector<int> frames;
    bool ended;
  } rows[] = {
      {"repeat 0: each entry once, then the end", 0, {1, 3}, true},
      {"repeat 1: twice through", 1, {1, 3, 4, 6}, true},
      {"repeat -1: without end", -1, {1, 3, 4, 6, 7, 9}, false},
      {"repeat -2: never", -2, {}, false},
  };
  for (const auto& r : rows) {
    FnkTrunk& t = playOne(byFrame(r.repeat));
    EXPECT_EQ(atFrames(t, std::vector<float>(10, 0.0f)), r.frames) << r.name;
    EXPECT_EQ((moduleOf(leafOf(t))->flags & _fnkBase::FLAG_ENDED) != 0, r.ended) << r.name;
  }
  FnkTrunk& t = playOne(byFrame(0));
  atFrames(t, {0, 0});
  EXPECT_EQ(trunktest::messages(), (std::vector<Message>{{3, 1.0f, 7, 8}}));
}

TEST_F(Notices, ATrunkWithoutACallbackSendsNothing) {
  for (const Mom& mom : {byFrame(-1), Mom{603}.list({{"1.0", "7", "8"}})}) {
    FnkTrunk& t = playOne(mom);
    t.SetMessageCallBack(nullptr);
    atFrames(t, {0, 2, 4, 0, 2});
    EXPECT_TRUE(trunktest::messages().empty());
    EXPECT_FALSE(moduleOf(leafOf(t))->isFailed());
  }
}

TEST_F(Notices, ByMotionEachTriggerOnceItIsPassedAndTheRestWhenTheMotionWraps) {
  // Triggers at 10 and 20 on a motion that wraps after 15.
  FnkTrunk& t = playOne(Mom{603}.list({{"10.0", "1", "2"}, {"20.0", "3", "4"}}));
  EXPECT_EQ(atFrames(t, {0, 5, 10, 15, 0, 5, 12, 15, 3}), (std::vector<int>{2, 4, 6, 8}));
  EXPECT_EQ(trunktest::messages(),
            (std::vector<Message>{{3, 10.0f, 1, 2}, {3, 20.0f, 3, 4}, {3, 10.0f, 1, 2}, {3, 20.0f, 3, 4}}));
}

TEST_F(Notices, ByMotionWithANodeSendsTheNodeAndKeepsItsMatrix) {
  // Entry: trigger 5 at the tip, moved 1 along X, turned a quarter about Z,
  // scaled by 2; and one of a negative trigger at the root.
  const std::vector<std::string> tip = {"5.0", "1", "1.0", "0.0", "0.0", "0.0", "0.0", "90.0", "2.0", "2.0", "2.0"};
  const std::vector<std::string> root = {"-1.0", "0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "1.0", "1.0", "1.0"};
  FnkTrunk& t = playOne(Mom{604}.list({tip}));
  EXPECT_EQ(atFrames(t, {0, 3, 6, 7}), (std::vector<int>{2}));
  EXPECT_EQ(trunktest::messages(), (std::vector<Message>{{3, 5.0f, 0, 1}}));
  const ZvMatrix& m = moduleOf<_fnmSimpleNoticeNMByMotion>(leafOf(t))->noticeMatrix();
  EXPECT_NEAR(m.m[3], 1.0f, 1e-5f);
  EXPECT_NEAR(m.m[7], 10.0f, 1e-5f);
  EXPECT_NEAR(m.m[4], 2.0f, 1e-4f) << "X turned onto Y and doubled";
  EXPECT_EQ(object->_frame, 7.0f) << "the model is set back to its frame";

  FnkTrunk& every = playOne(Mom{604}.list({root, tip}));
  EXPECT_EQ(atFrames(every, {0, 6, 2, 3}), (std::vector<int>{0, 1, 1, 2, 3}))
      << "the negative trigger every frame, the wrap included; the tip once passed";
}

TEST_F(Notices, EmptyListsAndShortBlocksDisable) {
  for (const Mom& mom : {Mom{603}.i(0), Mom{604}, Mom{606}.i(0).i(0), Mom{606}.i(0), Mom{602}.f(0)}) {
    FnkTrunk& t = playOne(mom);
    atFrames(t, {0, 5, 10});
    EXPECT_TRUE(moduleOf(leafOf(t))->isFailed()) << mom.line();
    EXPECT_TRUE(trunktest::messages().empty()) << mom.line();
  }
}

}  // namespace

}  // namespace notice_test
