// The parameter senders 700 to 712 played through the runtime on the module
// test kit, each before the probe receiver, which shows channel 0 of a
// frame's sum in the leaf matrix's y and channel 1 in its z: one table of
// kinds and cases with the values each frame sends, then the chains (sums,
// targets, skipping, a lone sender), the leaves made together, the draws of
// the random kinds, the goal keys and control jumps, and the spline's key
// times.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "layout/modules/FnmCamera.h"
#include "layout/modules/FnmSend.h"
#include "layout/modules/FnmUv.h"
#include "layout/tests/ModuleFixtures.h"

namespace send_test {

namespace {

using modtest::Mom;
using probes::ProbeAnimator;
using probes::ProbeReceiver;

// A sender of `kind` on the channels given (one entry each).
Mom sender(u32 kind, const std::vector<int>& channels = {0}) {
  std::vector<std::vector<std::string>> entries;
  for (int c : channels) entries.push_back({std::to_string(c)});
  return Mom{kind}.list(entries);
}
using modtest::goalKey;
using modtest::randomKey;
// A spline key: span, value, tension, continuity, bias, eases.
std::vector<std::string> splineKey(float span, float value) {
  return {Mom::real(span), Mom::real(value), "0.0", "0.0", "0.0", "0.0", "0.0"};
}

class SendKinds : public modtest::ModuleSuite {
 protected:
  // What the receiver got on channel 0 in each of n frames of step dt.
  std::vector<float> received(const Mom& s, int n, float dt = 1.0f) {
    trunks.clear();
    FnkTrunk& t = play({{s, Mom{ProbeReceiver::kId}}});
    return axis(run(t, n, dt), 1);
  }
  // The generator's numbers a play of frames of the steps given consumes,
  // beyond those of a play whose sender draws nothing.
  int drawsOf(const Mom& s, const std::vector<float>& steps) {
    return consumed(s, steps) - consumed(sender(700).f(1), steps);
  }
  int consumed(const Mom& s, const std::vector<float>& steps) {
    trunks.clear();
    std::vector<float> sequence;
    ov::_sRandom::initRandMT(11);
    for (int i = 0; i < 64; ++i) sequence.push_back(ov::_sRandom::getRandMT_F32());
    ov::_sRandom::initRandMT(11);
    FnkTrunk& t = play({{s, Mom{ProbeReceiver::kId}}});
    for (float dt : steps) frame(t, dt);
    const float next = ov::_sRandom::getRandMT_F32();
    for (size_t i = 0; i < sequence.size(); ++i) {
      if (sequence[i] == next) return static_cast<int>(i);
    }
    return -1;
  }
};

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << name << " frame " << i;
}

TEST_F(SendKinds, EachKindSendsItsValueOfTheFrame) {
  struct Row {
    const char* name;
    Mom mom;
    float dt;
    std::vector<float> want;
  };
  const std::vector<Row> rows = {
      {"700 rate × step", sender(700).f(2), 0.5f, {1, 1, 1}},
      {"700 at step 0", sender(700).f(2), 0.0f, {0, 0, 0}},
      {"712 on one leaf: the middle × step", sender(712).f(1).f(3), 2.0f, {4, 4, 4}},
      {"712 at step 0", sender(712).f(1).f(3), 0.0f, {0, 0}},
      {"704 a drawn rate × step", sender(704).f(5).f(5).i(2), 2.0f, {10, 10}},
      {"704 at step 0", sender(704).f(5).f(5).i(3), 0.0f, {0, 0}},
      {"701 unclamped", sender(701).f(0.75f).i(0).i(0).f(0).f(1), 1.0f, {0, 0.75f, 1.5f, 2.25f}},
      {"701 saturated into [0, 1]", sender(701).f(0.75f).i(0).i(1).f(0).f(1), 1.0f, {0, 0.75f, 1, 1}},
      {"701 wrapped into [0, 1]", sender(701).f(0.75f).i(0).i(2).f(0).f(1), 1.0f, {0, 0.75f, 0.5f, 0.25f}},
      {"702 a × t² / 2", sender(702).f(2).i(0).i(0).f(0).f(0), 1.0f, {0, 1, 4, 9}},
      {"703 sine", sender(703).f(4).f(0).f(2).f(0).i(0), 1.0f, {1, 2, 1, 0, 1}},
      {"705 a running sum from the second frame", sender(705).f(1).f(1).i(2).i(0).i(0).f(0).f(0), 1.0f, {0, 1, 2, 3}},
      {"705 saturated", sender(705).f(1).f(1).i(2).i(0).i(1).f(0).f(2), 1.0f, {0, 1, 2, 2}},
      {"706 the integral of its increments", sender(706).f(2).f(2).i(2).i(0).i(0).f(0).f(0), 1.0f, {0, 1, 4, 9}},
      {"707 single ranges: the sine",
       sender(707).f(4).f(4).f(0).f(0).f(2).f(2).f(0).f(0).i(2).i(0),
       1.0f,
       {1, 2, 1, 0, 1}},
      {"708 holds key 0's goal and never reaches key 1",
       sender(708).list({goalKey(4, 4, false), goalKey(100, 1)}).i(0),
       1.0f,
       {0, 1, 2, 3, 4, 4, 4}},
      {"708 a zero-duration key jumps in the frame and stepping goes on",
       sender(708).list({goalKey(2, 2), goalKey(10, 0), goalKey(14, 2, false)}).i(0),
       1.0f,
       {0, 1, 10, 12, 14, 14}},
      {"709 a held speed adds up", sender(709).list({goalKey(2, 0, false)}).i(0), 1.0f, {2, 4, 6}},
      {"709 an unknown interpolation blends fully",
       sender(709).list({goalKey(2, 4, false, -1, 7)}).i(0),
       1.0f,
       {2, 4, 6}},
      {"709 a linear leg from 0", sender(709).list({goalKey(4, 4, false)}).i(0), 1.0f, {0, 1, 3, 6, 10, 14}},
      {"711 single ranges: as 708",
       sender(711).list({randomKey(4, 4, false), randomKey(100, 1)}).i(2).i(0),
       1.0f,
       {0, 1, 2, 3, 4, 4}},
  };
  for (const Row& r : rows) expectNear(received(r.mom, static_cast<int>(r.want.size()), r.dt), r.want, r.name);
}

TEST_F(SendKinds, TheSplinePutsEachKeyAtTheSumOfTheSpansBeforeIt) {
  EXPECT_EQ(_fnmSendSplineTimes({0, 30, 30}), (std::vector<f32>{0, 0, 30}));
  EXPECT_EQ(_fnmSendSplineTimes({2, 2, 5}), (std::vector<f32>{0, 2, 4}));
  // Keys at 0, 2 and 4: each key's value at its time.
  const std::vector<float> got =
      received(sender(710).list({splineKey(2, 0), splineKey(2, 4), splineKey(9, 8)}).i(0), 5);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NEAR(got[0], 0, 1e-5f);
  EXPECT_NEAR(got[2], 4, 1e-5f);
  EXPECT_NEAR(got[4], 8, 1e-3f);
  // Spans 0, 30, 30 put two keys at time 0: no spline, nothing sent.
  trunks.clear();
  FnkTrunk& t =
      play({{sender(710).list({splineKey(0, 1), splineKey(30, 2), splineKey(30, 3)}).i(0), Mom{ProbeReceiver::kId}}});
  EXPECT_EQ(axis(run(t, 2), 1), (std::vector<float>{0, 0}));
  EXPECT_TRUE(moduleOf(leafOf(t))->isFailed());
}

TEST_F(SendKinds, SendersAddUpAtTheFirstModuleAfterThemThatIsNoSender) {
  // Two senders on channel 0 before one receiver: the sum; a channel list
  // of 0 and 1 feeds both; channel 9 is ignored.
  FnkTrunk& t = play({{sender(700, {0, 1}).f(2), sender(700, {0, 9}).f(3), Mom{ProbeReceiver::kId}}});
  const std::vector<modtest::Shot> shots = run(t, 2);
  EXPECT_EQ(axis(shots, 1), (std::vector<float>{5, 5}));
  EXPECT_EQ(axis(shots, 2), (std::vector<float>{2, 2}));
  EXPECT_EQ(moduleOf(leafOf(t), 0)->sendTarget(), moduleOf(leafOf(t), 2)) << "a sender right after it is skipped";

  // A module that is no sender between them is the first one's target.
  trunks.clear();
  FnkTrunk& u =
      play({{sender(700).f(2), Mom{ProbeAnimator::kId}.f(0).i(0), sender(700).f(3), Mom{ProbeReceiver::kId}}});
  EXPECT_EQ(axis(run(u, 2), 1), (std::vector<float>{3, 3}));
  EXPECT_EQ(moduleOf(leafOf(u), 0)->sendTarget(), moduleOf(leafOf(u), 1));

  // Nothing after a sender but senders: both disabled; values last one frame.
  trunks.clear();
  FnkTrunk& v = play({{sender(700).f(1), sender(708).list({goalKey(1, 0)}).i(0)},
                      {sender(700).f(4).window(0, 1), Mom{ProbeReceiver::kId}}});
  frames(v, 1);
  EXPECT_TRUE(moduleOf(leafOf(v), 0)->isFailed());
  EXPECT_TRUE(moduleOf(leafOf(v), 1)->isFailed());
  EXPECT_EQ(axis(run(v, 3, 1.0f, 1), 1), (std::vector<float>{4, 0, 0})) << "the window ends after 1";
}

TEST_F(SendKinds, WhatASenderCannotUseDisablesIt) {
  FnkTrunk& t = play({{Mom{700}.list({}).f(1), Mom{ProbeReceiver::kId}},
                      {sender(708).list({}).i(0), Mom{ProbeReceiver::kId}},
                      {sender(711).list({}).i(2).i(0), Mom{ProbeReceiver::kId}},
                      {sender(710).list({splineKey(1, 1)}).i(0), Mom{ProbeReceiver::kId}},
                      {sender(703).f(0).f(0).f(2).f(0).i(0), Mom{ProbeReceiver::kId}},
                      {sender(701).f(1).i(7).i(0).f(0).f(0), Mom{ProbeReceiver::kId}},
                      {sender(702).f(1).i(0), Mom{ProbeReceiver::kId}},
                      // A random mode outside 0 to 3 draws durations of 0: a
                      // cycle of no time.
                      {sender(711).list({randomKey(4, 5)}).i(9).i(0), Mom{ProbeReceiver::kId}}});
  frames(t, 2);
  for (u32 c = 0; c < 8; ++c) {
    EXPECT_TRUE(moduleOf(leafOf(t, c))->isFailed()) << "chain " << c;
    EXPECT_EQ(leafOf(t, c)->_matrix.m[7], 0.0f) << "chain " << c;
  }
}

TEST_F(SendKinds, AGoalKindWithoutKeysStaysInertAfterItsStateIsSetBack) {
  // Setting the state back clears the disabled flag: the goal kinds must
  // still not step through a key list that is empty.
  FnkTrunk& t = play({{sender(708).list({}).i(0), Mom{ProbeReceiver::kId}},
                      {sender(709).list({}).i(0), Mom{ProbeReceiver::kId}},
                      {sender(711).list({}).i(2).i(0), Mom{ProbeReceiver::kId}},
                      {Mom{28}.list({}).i(0), Mom{ProbeReceiver::kId}},
                      {Mom{30}.list({}).i(0), Mom{ProbeReceiver::kId}},
                      {Mom{8}.list({}).i(0), Mom{ProbeReceiver::kId}}});
  frames(t, 1);
  for (u32 c = 0; c < 6; ++c) leafOf(t, c)->initializeState(0.0f);
  frames(t, 2);
  for (u32 c = 0; c < 6; ++c) EXPECT_EQ(leafOf(t, c)->_matrix.m[7], 0.0f) << "chain " << c;
}

TEST_F(SendKinds, EqualSpacingOverThreeLeavesMadeTogether) {
  FnkTrunk& t = play({{sender(712).f(1).f(5), Mom{ProbeReceiver::kId}}}, 3);
  frame(t, 2.0f);
  std::vector<float> got;
  for (u32 k = 0; k < 3; ++k) got.push_back(leafOf(t, 0, k)->_matrix.m[7]);
  EXPECT_EQ(got, (std::vector<float>{2, 6, 10}));
}

TEST_F(SendKinds, RandomDrawsAtTheStartAndInModeThreeOnlyInFramesThatTakeTime) {
  // Only the drawn quantity has a range: one number a draw.
  const Mom normal = sender(704).f(0).f(1).i(3);
  const Mom add = sender(705).f(0).f(1).i(3).i(0).i(0).f(0).f(0);
  const Mom accel = sender(706).f(0).f(1).i(3).i(0).i(0).f(0).f(0);
  const Mom sine = sender(707).f(4).f(4).f(0).f(0).f(2).f(2).f(0).f(90).i(3).i(0);
  for (const Mom& m : {normal, add, sine}) {
    EXPECT_EQ(drawsOf(m, {1}), 1) << m.kind << ": no draw again in the first frame";
    EXPECT_EQ(drawsOf(m, {1, 1, 1}), 3) << m.kind;
    EXPECT_EQ(drawsOf(m, {0, 0, 0}), 1) << m.kind << ": frames of no time draw nothing";
  }
  EXPECT_EQ(drawsOf(accel, {1}), 2) << "706 draws again in its first frame";
  EXPECT_EQ(drawsOf(accel, {1, 1, 1}), 4);
  EXPECT_EQ(drawsOf(accel, {0, 0}), 1);
  // 711 draws its goal as it takes a key, when it is made; in mode 3 a new
  // goal each later frame that takes time, never in the first.
  Mom goal = sender(711).list({randomKey(4, 40, false)}).i(3).i(0);
  goal.words[1] = "L(4.0:8.0:0:40.0:40.0:1.0:1.0:0:0:-1)";
  const int made = drawsOf(goal, {1});
  EXPECT_GE(made, 1);
  EXPECT_EQ(drawsOf(goal, {1, 1, 1}) - made, 2);
  EXPECT_EQ(drawsOf(goal, {1, 0, 0}) - made, 0);
  // A mode outside 0 to 3 draws 0: the sine's period of 0 disables 707.
  trunks.clear();
  FnkTrunk& t = play({{sender(707).f(4).f(4).f(0).f(0).f(2).f(2).f(0).f(0).i(9).i(0), Mom{ProbeReceiver::kId}}});
  frames(t, 1);
  EXPECT_TRUE(moduleOf(leafOf(t))->isFailed());
}

TEST_F(SendKinds, AfterTheStateIsSetBackTheRandomAddAddsItsFirstStepAtOnceAndStaysASender) {
  FnkTrunk& t = play({{sender(705).f(1).f(1).i(2).i(0).i(0).f(0).f(0), sender(700).f(10), Mom{ProbeReceiver::kId}}});
  EXPECT_EQ(axis(run(t, 3), 1), (std::vector<float>{10, 11, 12}));
  leafOf(t)->initializeState(0.0f);
  // The local time starts again: the start value is 0, and the first step
  // is added at once; the second sender is still skipped.
  EXPECT_EQ(axis(run(t, 2), 1), (std::vector<float>{11, 12}));
  EXPECT_TRUE(moduleOf(leafOf(t), 1)->IsSendParam());
  EXPECT_EQ(moduleOf(leafOf(t), 0)->sendTarget(), moduleOf(leafOf(t), 2));
}

TEST_F(SendKinds, ControlJumpsFollowTheCodeAndStayInsideTheKeyList) {
  struct Row {
    const char* name;
    s32 code, index;
    std::vector<float> want;  // frames 3 to 5, the jump after frame 2
  };
  // Keys: 0 → goal 4 over 4 (jump index 1), 1 → 0 over 2, holding.
  const std::vector<Row> rows = {
      {"(1, 2) with two keys does nothing", 1, 2, {3, 4, 2}},
      {"(1, -1) does nothing", 1, -1, {3, 4, 2}},
      {"(2, 1): an unknown code does nothing", 2, 1, {3, 4, 2}},
      {"(0, 7) follows key 0's jump index to key 1", 0, 7, {1, 0, 0}},
      {"(1, 1) starts key 1 from where the value stands", 1, 1, {1, 0, 0}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{sender(708).list({goalKey(4, 4, true, 1), goalKey(0, 2, false)}).i(0).controlId(5),
                         Mom{ProbeReceiver::kId}}});
    frames(t, 3);
    moduleOf(leafOf(t))->_setMomentumControlId(5, r.code, r.index);
    EXPECT_EQ(axis(run(t, 3), 1), r.want) << r.name;
  }
}

// The UV rectangle of a quad leaf after each frame.
std::vector<std::vector<float>> rectangles(const std::vector<modtest::Shot>& shots) {
  std::vector<std::vector<float>> out;
  for (const modtest::Shot& s : shots) out.push_back({s.ua, s.va, s.ub, s.vb});
  return out;
}

TEST_F(SendKinds, TheUvSetterMovesAQuadsRectangleByWhatItWasSentThisFrame) {
  struct Row {
    const char* name;
    std::vector<Mom> chain;
    std::vector<std::vector<float>> want;  // two frames
  };
  const Mom set = Mom{303}.i(0).i(0), far = Mom{303}.i(0).i(1);
  const std::vector<Row> rows = {
      {"two senders on channel 0 add up; channel 1 moves V",
       {sender(700).f(0.25f), sender(700, {0, 1}).f(0.5f), set},
       {{0.75f, 0.5f, 1.75f, 1.5f}, {0.75f, 0.5f, 1.75f, 1.5f}}},
      {"with the far-corner flag, channels 2 and 3 stretch only the ends",
       {sender(700, {2}).f(0.5f), sender(700, {3}).f(0.25f), far},
       {{0, 0, 1.5f, 1.25f}, {0, 0, 1.5f, 1.25f}}},
      {"without the flag, channels 2 and 3 move nothing",
       {sender(700, {2, 3}).f(0.5f), set},
       {{0, 0, 1, 1}, {0, 0, 1, 1}}},
      {"without senders nothing moves", {set}, {{0, 0, 1, 1}, {0, 0, 1, 1}}},
      {"a scroll of 701 by the counter, offset by the rectangle set back each frame",
       {sender(701).f(0.25f).i(0).i(2).f(0).f(1), set},
       {{0, 0, 1, 1}, {0.25f, 0, 1.25f, 1}}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({r.chain}, 1, 8);
    EXPECT_EQ(rectangles(run(t, 2)), r.want) << r.name;
  }
}

TEST_F(SendKinds, TheFieldOfViewIsTheSumOfTheSendersAndZeroIsRefused) {
  ov::_sCamera* engine = savedCamera->_pCamera;
  ASSERT_NE(engine, nullptr);
  engine->setPerspective(1.0f, 1.5f, 2.0f, 300.0f);
  FnkTrunk& t = play({{sender(700).f(30), sender(700).f(15), Mom{550}}});
  frames(t, 1);
  EXPECT_NEAR(engine->fFovY, 0.017453292f * 45.0f, 1e-6f);
  EXPECT_EQ(engine->fAspect, 1.5f) << "the aspect is kept";
  EXPECT_EQ(engine->fNear, 2.0f);
  EXPECT_EQ(engine->fFar, 300.0f);

  // Without a sender the module asks for 0: the camera keeps its projection.
  engine->setPerspective(1.0f, 1.5f, 2.0f, 300.0f);
  trunks.clear();
  FnkTrunk& u = play({{Mom{550}}});
  frames(u, 2);
  EXPECT_EQ(engine->fFovY, 1.0f);

  // Without a current camera nothing happens.
  trunks.clear();
  FnkTrunk& v = play({{sender(700).f(30), Mom{550}}});
  withoutCamera();
  frames(v, 2);
  EXPECT_EQ(engine->fFovY, 1.0f);
}

TEST_F(SendKinds, TheRollIsTheSentAngleAndRelativeIsAbsoluteWhileTheCameraReportsNone) {
  ov::_sCamera* engine = savedCamera->_pCamera;
  ASSERT_NE(engine, nullptr);
  const auto up = [&](s32 relative) {
    trunks.clear();
    savedCamera->SetRoll(0);
    FnkTrunk& t = play({{sender(700).f(45), sender(700).f(45), Mom{452}.i(relative)}});
    frames(t, 2);
    return std::vector<float>{engine->vUp.x, engine->vUp.y, engine->vUp.z};
  };
  savedCamera->SetRoll(0);
  const std::vector<float> level{engine->vUp.x, engine->vUp.y, engine->vUp.z};
  savedCamera->SetRoll(_fnmAngleOfDegrees(90));
  const std::vector<float> quarter{engine->vUp.x, engine->vUp.y, engine->vUp.z};
  ASSERT_NE(level, quarter);
  EXPECT_EQ(up(0), quarter) << "two senders of 45° roll a quarter turn";
  EXPECT_EQ(up(1), up(0));
}

TEST_F(SendKinds, TheEyeAndTargetFollowTheLeafAndRelativeEyesCaptureOncePerWindow) {
  struct Row {
    const char* name;
    Mom mom;
    std::vector<float> eyeX, targetX;  // three frames; the leaf at x = 0, 1, 2
  };
  const std::vector<Row> rows = {
      {"450 at the leaf", Mom{450}.i(0), {0, 1, 2}, {5, 5, 5}},
      {"450 relative: the eye of the window's start moved by the leaf", Mom{450}.i(1), {3, 4, 5}, {5, 5, 5}},
      {"451 at the leaf", Mom{451}.i(0), {3, 3, 3}, {0, 1, 2}},
      {"451 relative: the target of each frame moved by the leaf", Mom{451}.i(1), {3, 3, 3}, {5, 6, 8}},
  };
  const Mom along = Mom{1}.f(1).f(0).f(0).i(0).i(0).i(0);  // x = the counter
  for (const Row& r : rows) {
    trunks.clear();
    const KfVector eye{3, 0, 10, 0}, target{5, 0, 0, 0};
    savedCamera->SetPosition(&eye);
    savedCamera->SetTarget(&target);
    FnkTrunk& t = play({{along, r.mom}});
    std::vector<float> eyeX, targetX;
    for (const modtest::Shot& s : run(t, 3)) {
      eyeX.push_back(s.eye.x);
      targetX.push_back(s.target.x);
    }
    EXPECT_EQ(eyeX, r.eyeX) << r.name;
    EXPECT_EQ(targetX, r.targetX) << r.name;
  }
  // Without a current camera they do nothing.
  trunks.clear();
  FnkTrunk& t = play({{along, Mom{450}.i(1), Mom{451}.i(1)}});
  withoutCamera();
  frames(t, 2);
}

}  // namespace

}  // namespace send_test
