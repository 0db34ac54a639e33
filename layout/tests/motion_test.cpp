// The motion set (500) played through the runtime on the module test kit: a
// model leaf over a motion of 12 frames, whose applied frame is the model's
// motion frame; the sequence, loops with their pause, backwards play, the
// hold and the notices through the trunk's message callback; the controls;
// a sprite leaf and a camera leaf without a current camera.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/modules/FnmMotion.h"
#include "layout/render/QvObject3D.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/ModuleFixtures.h"

namespace motion_test {

namespace {

using modtest::Mom;

// An entry: resource 0, the speed, start and end frames, loops, pause and
// hold; a motion resource, no counter offset, loops from the start frame.
std::vector<std::string> entry(float speed, float start, float end, int loops = 0, float pause = 0.0f,
                               float hold = 0.0f, int counter = 0) {
  return {"0",  Mom::real(speed), Mom::real(start), Mom::real(end), std::to_string(loops), "0", std::to_string(counter),
          "0", Mom::real(pause),  Mom::real(hold),  "0"};
}

// Sequence 0, `repeats`, own counter, no link, the entries, notices with
// values 7 and 9.
Mom sequence(const std::vector<std::vector<std::string>>& entries, int repeats = 0) {
  return Mom{500}.i(0).i(repeats).i(0).i(0).f(0.0f).list(entries).i(1).i(7).i(9);
}

class MotionSet : public modtest::ModuleSuite {
 protected:
  // Slot 0: a model; 1: a motion of 12 frames; 2: a texture. A model leaf
  // carries the model and the motion; a sprite leaf the texture as its
  // pattern and the motion; a camera leaf the motion.
  FnkTrunk& playOn(const Mom& mom, u32 kind = 0) {
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::modelChunk("m")});
    r.slots.push_back({true, 1, datatest::motionChunk("bob", 12)});
    r.slots.push_back({true, 2, datatest::textureChunk("t")});
    std::string text = "trunk\n  branch id=0\n    leaf kind=" + std::to_string(kind) + " probability=100\n";
    if (kind == 0) text += "      resource list=1 slot=0\n";
    if (kind == 4) text += "      resource list=1 slot=2\n";
    text += "      resource list=2 slot=1\n      momentumList\n        " + mom.line() + "\n";
    load(text, &r);
    return another(0);
  }
  _fnmMotionSet* motion(const FnkTrunk& t) const { return moduleOf<_fnmMotionSet>(leafOf(t)); }
  // The model's motion frame after each of n frames.
  std::vector<float> applied(FnkTrunk& t, int n) {
    std::vector<float> out;
    for (int f = 0; f < n; ++f) {
      frame(t);
      out.push_back(leafOf(t)->_status._pObject->_frame);
    }
    return out;
  }
  static u32 notices() {
    u32 n = 0;
    for (const trunktest::Message& m : trunktest::messages()) {
      if (m.kind == 3) {
        EXPECT_EQ(m.value1, 7);
        EXPECT_EQ(m.value2, 9);
        ++n;
      }
    }
    return n;
  }
};

TEST_F(MotionSet, AModelLeafPlaysItsEntriesThroughTheirLoopsAndHoldsThenEnds) {
  const struct {
    const char* name;
    Mom mom;
    std::vector<float> want;
    u32 notices;
    bool ended;
  } rows[] = {
      {"two once-played entries end after the second's hold",
       sequence({entry(1, 0, 4, 0, 0, 2), entry(1, 0, 4, 0, 0, 2)}),
       {0, 1, 2, 3, 3, 0, 1, 2, 3, 3, 3},
       2,
       true},
      {"two loops pausing a frame at the loop point, then the end",
       sequence({entry(1, 0, 3, 2, 1)}),
       {0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2},
       3,
       true},
      {"backwards from the last frame to frame 8",
       sequence({entry(-1, -1, 8)}),
       {11, 10, 9, 8, 8},
       1,
       true},
      {"an open end runs to the motion's last frame; one repeat plays it again",
       sequence({entry(4, 0, -1)}, 1),
       {0, 4, 8, 0, 4, 8, 11, 11},
       2,
       true},
      {"a negative loop count never ends",
       sequence({entry(2, 0, 6, -1)}),
       {0, 2, 4, 0, 2, 4, 0},
       2,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    trunktest::messages().clear();
    FnkTrunk& t = playOn(row.mom);
    EXPECT_EQ(applied(t, static_cast<int>(row.want.size())), row.want);
    EXPECT_EQ(notices(), row.notices);
    EXPECT_EQ((motion(t)->flags & _fnkBase::FLAG_ENDED) != 0, row.ended);
    EXPECT_FALSE(motion(t)->isFailed());
    trunks.clear();
  }
}

TEST_F(MotionSet, ControlsLoadAnEntrySetTheFrameAndTheSpeedFromAFloatsBits) {
  FnkTrunk& t = playOn(sequence({entry(1, 0, 12, -1), entry(1, 5, 12, -1)}));
  frame(t);
  _fnmMotionSet* m = motion(t);
  m->ControlCallback(0, 1);
  EXPECT_EQ(m->entryIndex(), 1);
  EXPECT_EQ(m->frame(), 5.0f);
  m->ControlCallback(0, 2);  // outside the list: ignored
  EXPECT_EQ(m->entryIndex(), 1);
  s32 bits;
  const float at = 9.0f, speed = 0.5f;
  std::memcpy(&bits, &at, 4);
  m->ControlCallback(1, bits);
  std::memcpy(&bits, &speed, 4);
  m->ControlCallback(2, bits);
  EXPECT_EQ(applied(t, 2), (std::vector<float>{9.0f, 9.5f}));
}

TEST_F(MotionSet, UnusableEntriesDisableTheModule) {
  const struct {
    const char* name;
    Mom mom;
    u32 kind;
  } rows[] = {
      {"an empty list", Mom{500}.i(0).i(0).i(0).i(0).f(0.0f).i(0).i(0).i(0).i(0), 0},
      {"a resource outside the motion list",
       Mom{500}.i(0).i(0).i(0).i(0).f(0.0f).list({{"3", "1.0", "0", "4", "0", "0", "0", "0", "0", "0", "0"}}).i(0).i(0).i(
           0),
       0},
      {"a leaf kind that plays no motion", sequence({entry(1, 0, 4)}), 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FnkTrunk& t = playOn(row.mom, row.kind);
    frames(t, 2);
    EXPECT_TRUE(motion(t)->isFailed());
    EXPECT_FALSE(leafOf(t)->isFailed()) << "the leaf goes on";
    trunks.clear();
  }
}

TEST_F(MotionSet, ASpriteLeafTakesItsPatternOnceAndThenStaysDisabled) {
  FnkTrunk& t = playOn(sequence({entry(1, 0, 4)}), 4);
  frame(t);
  EXPECT_TRUE(motion(t)->isFailed());
  frames(t, 3);
  EXPECT_TRUE(motion(t)->isFailed());
}

TEST_F(MotionSet, ACameraLeafWithoutACurrentCameraMakesItsOwnOnceAndReleasesItAfterTheWindow) {
  withoutCamera();
  FnkTrunk& t = playOn(sequence({entry(1, 0, 12, -1)}).keepCalling().window(0, 3), 5);
  frame(t);
  QvCamera* made = motion(t)->createdCamera();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(motion(t)->state() & _fnmMotionSet::STATE_CREATED, 0u);
  frames(t, 2);
  EXPECT_EQ(motion(t)->createdCamera(), made) << "made once";
  frames(t, 3);
  EXPECT_EQ(motion(t)->createdCamera(), nullptr) << "released after the window";
  EXPECT_EQ(motion(t)->state() & _fnmMotionSet::STATE_CREATED, 0u);
  EXPECT_NE(motion(t)->flags & _fnkBase::FLAG_ENDED, 0u);
}

}  // namespace

}  // namespace motion_test
