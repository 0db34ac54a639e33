// The rotate kinds 20 to 30 played through the runtime on the module test
// kit: one table of kinds and cases checked against closed forms of the
// rotation in whole 1/65536 turns (and the leaf matrix it turns), then the
// cases a table cannot show (draws, comparisons of two kinds, disabling,
// control jumps).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/modules/FnmRotate.h"
#include "layout/tests/ModuleFixtures.h"

namespace rotate_test {

namespace {

using modtest::Mom;
using Rotator = _fnmAnimator<FnmRotateFamily>;

s32 q(float degrees) { return _fnmAngleOfDegrees(degrees); }

// Kind 20: angles (0, 0, z).
Mom normal(float z) { return Mom{20}.f(0).f(0).f(z); }
// Kinds 21 and 22: (0, 0, z) and the counter word.
Mom grow(u32 kind, float z, int counter = 0) { return Mom{kind}.f(0).f(0).f(z).i(counter); }
// Kinds 23 to 25: min and max of z (x and y at 0), the mode, (the counter).
Mom random(u32 kind, float min, float max, int mode, int counter = 0) {
  Mom m{kind};
  m.f(0).f(0).f(min).f(0).f(0).f(max).i(mode);
  if (kind != 23) m.i(counter);
  return m;
}
// Kind 26: period, extremes A and B of z, phase, counter.
Mom sine(float period, float a, float b, float phase, int counter = 0) {
  return Mom{26}.f(period).f(0).f(0).f(0).f(0).f(a).f(b).f(phase).i(counter);
}
// Kind 27 with every range min = max: as sine().
Mom randomSine(float period, float a, float b, float phase, int mode, int counter = 0) {
  return Mom{27}
      .f(period)
      .f(period)
      .f(0)
      .f(0)
      .f(0)
      .f(0)
      .f(0)
      .f(0)
      .f(0)
      .f(0)
      .f(a)
      .f(a)
      .f(b)
      .f(b)
      .f(phase)
      .f(phase)
      .i(mode)
      .i(counter);
}
// A vector goal key of angles (0, 0, z).
std::vector<std::string> key(float z, float duration, bool continues, int jump = -1) {
  return {
      "0.0", "0.0", Mom::real(z), "0", Mom::real(duration), "1.0", "0", continues ? "1" : "0", std::to_string(jump)};
}
// A vector random goal key whose ranges are single values.
std::vector<std::string> randomKey(float z, float duration, bool continues) {
  return {"0.0",
          "0.0",
          "0.0",
          "0.0",
          Mom::real(z),
          Mom::real(z),
          "0",
          Mom::real(duration),
          Mom::real(duration),
          "1.0",
          "1.0",
          "0",
          continues ? "1" : "0",
          "-1"};
}

std::vector<float> ones(int n) { return std::vector<float>(static_cast<size_t>(n), 1.0f); }

// The running sum of q(increment(k)) for k below f.
s32 sumBelow(int f, const std::function<float(int)>& increment) {
  s32 total = 0;
  for (int k = 0; k < f; ++k) total += q(increment(k));
  return total;
}
// Kind 22's increment of frame k at a constant step: a × 0.5 × ((t + dt)² −
// t²), t = k × dt; kind 25's takes it once more times the step.
float accelIncrement(float a, float dt, int k, bool timesStep) {
  const float t = static_cast<float>(k) * dt;
  return a * 0.5f * (((t + dt) * (t + dt) - t * t) * (timesStep ? dt : 1.0f));
}

struct Row {
  const char* name;
  std::vector<Mom> chain;
  std::vector<float> steps;   // one a frame
  std::function<s32(int)> z;  // the rotation about z applied after frame f
};

class RotateKinds : public modtest::ModuleSuite {
 protected:
  // The z angle of the leaf's matrix is compared through the matrix the
  // angle makes: the leaf stands unturned at the origin.
  static void expectTurnedBy(const ZvMatrix& m, s32 z, const std::string& what) {
    ZvMatrix want;
    ZvMatrixInit(&want);
    ZvMatrixRotateZ(&want, z);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want.m[i], 1e-5f) << what << ", element " << i;
  }
};

TEST_F(RotateKinds, TheRotationFollowsTheClosedFormOfEachKind) {
  const Row rows[] = {
      {"20: angles (0, 0, 90) at step 1 turn a quarter, q(90 × step) at other steps",
       {normal(90)},
       {1, 2, 0.5f},
       [](int f) {
         return std::vector<s32>{16384, 32768, 8192}[f];
       }},
      {"20: angles beyond a turn do not wrap, q(720) = 131072", {normal(720)}, ones(2), [](int) { return 131072; }},
      {"20: after the window with keep calling and affection the last frame's rotation stays",
       {normal(90).window(0, 1).keepCalling().keepAffection()},
       {1, 1, 2, 3},
       [](int) { return 16384; }},
      {"20: keep calling alone stops after the window",
       {normal(90).window(0, 1).keepCalling()},
       ones(4),
       [](int f) { return f <= 1 ? 16384 : 0; }},
      {"21: 0.004° a unit adds q(0.004) = 0 a frame and never turns",
       {grow(21, 0.004f)},
       ones(6),
       [](int) { return 0; }},
      {"21: q(speed × t) at the start, then + q(speed × step) from the second frame",
       {grow(21, 10)},
       {2, 2, 1, 1},
       [](int f) {
         return std::vector<s32>{0, q(20), q(20) + q(10), q(20) + 2 * q(10)}[f];
       }},
      {"22: the first frame adds an increment of 0, then the truncated increments",
       {grow(22, 2)},
       ones(8),
       [](int f) { return sumBelow(f, [](int k) { return accelIncrement(2, 1, k, false); }); }},
      {"22: at step 2",
       {grow(22, 2)},
       {2, 2, 2, 2, 2},
       [](int f) { return sumBelow(f, [](int k) { return accelIncrement(2, 2, k, false); }); }},
      {"23: the drawn angle × the step (min = max)",
       {random(23, 45, 45, 2)},
       {1, 2},
       [](int f) {
         return std::vector<s32>{q(45), q(90)}[f];
       }},
      {"24: a drawn speed's running sum (min = max)",
       {random(24, 10, 10, 2)},
       {2, 2, 1, 1},
       [](int f) {
         return std::vector<s32>{0, q(20), q(20) + q(10), q(20) + 2 * q(10)}[f];
       }},
      {"25: adds nothing in its first frame; at step 1 it agrees with 22",
       {random(25, 2, 2, 2)},
       ones(8),
       [](int f) { return sumBelow(f, [](int k) { return accelIncrement(2, 1, k, false); }); }},
      {"25: at step 2 its increments are taken once more times the step",
       {random(25, 2, 2, 2)},
       {2, 2, 2, 2, 2},
       [](int f) { return sumBelow(f, [](int k) { return accelIncrement(2, 2, k, true); }); }},
      {"26: q(centre + amplitude × sine) between 90 and -90",
       {sine(8, 90, -90, 0)},
       ones(9),
       [](int f) { return q(90.0f * _fnmQuantisedSin(static_cast<float>(f) * 45.0f)); }},
      {"27: drawn period, extremes and phase (min = max) as 26",
       {randomSine(8, 90, -90, 0, 2)},
       ones(9),
       [](int f) { return q(90.0f * _fnmQuantisedSin(static_cast<float>(f) * 45.0f)); }},
      {"28: a leg of 4 units from 0 to 90, then held",
       {Mom{28}.list({key(90, 4, false)}).i(0)},
       ones(7),
       [](int f) { return q(90.0f * static_cast<float>(std::min(f, 4)) / 4.0f); }},
      {"29: a random leg of 4 units (min = max) as 28",
       {Mom{29}.list({randomKey(90, 4, false)}).i(2).i(0)},
       ones(7),
       [](int f) { return q(90.0f * static_cast<float>(std::min(f, 4)) / 4.0f); }},
      {"30: keys advance 1.0 a frame while the rotation adds q(speed × step)",
       {Mom{30}.list({key(0, 0, true), key(40, 4, false)}).i(0)},
       {2, 2, 2, 2, 2, 2},
       [](int f) {
         s32 z = 0;
         for (int k = 0; k <= f; ++k) z += q(10.0f * static_cast<float>(std::min(k, 4)) * 2.0f);
         return z;
       }},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({r.chain});
    for (size_t f = 0; f < r.steps.size(); ++f) {
      frame(t, r.steps[f]);
      const _fnkLeaf* l = leafOf(t);
      ASSERT_NE(l, nullptr) << r.name;
      const s32 want = r.z(static_cast<int>(f));
      const std::string what = std::string(r.name) + ", frame " + std::to_string(f);
      if (moduleOf<Rotator>(l)->isApplying()) {
        EXPECT_EQ(moduleOf<Rotator>(l)->value()[2], want) << what;
        EXPECT_EQ(moduleOf<Rotator>(l)->value()[0], 0) << what;
      }
      expectTurnedBy(l->_matrix, want, what);
    }
  }
}

TEST_F(RotateKinds, AtStepTwoTheRandomAccelTurnsTwiceAsFarAsTheAccelAndAtStepOneTheyAgree) {
  for (const float dt : {1.0f, 2.0f}) {
    trunks.clear();
    FnkTrunk& t = play({{grow(22, 3)}, {random(25, 3, 3, 2)}});
    for (int f = 0; f < 10; ++f) {
      frame(t, dt);
      const s32 accel = moduleOf<Rotator>(leafOf(t, 0))->value()[2];
      const s32 random = moduleOf<Rotator>(leafOf(t, 1))->value()[2];
      if (dt == 1.0f) {
        EXPECT_EQ(random, accel) << "frame " << f;
      } else {
        // Each frame's increment truncates once: twice the sum differs from
        // the sum of doubled increments by under a unit a frame.
        EXPECT_NEAR(random, 2 * accel, f) << "frame " << f;
        if (f > 1) {
          EXPECT_GT(random, accel + accel / 2) << "frame " << f;
        }
      }
    }
  }
}

TEST_F(RotateKinds, TheRandomSineOnTheBranchCounterSwingsLikeTheSineAndModeThreeDrawsEveryFrame) {
  FnkTrunk& t = play({{sine(16, 60, -30, 10, 1)}, {randomSine(16, 60, -30, 10, 2, 1)}});
  for (int f = 0; f < 12; ++f) {
    frame(t, 1.0f + 0.25f * static_cast<float>(f % 3));
    EXPECT_EQ(moduleOf<Rotator>(leafOf(t, 1))->value(), moduleOf<Rotator>(leafOf(t, 0))->value()) << "frame " << f;
  }

  // The generator's numbers a play consumes beyond a play drawing nothing.
  const auto consumed = [this](const Mom& mom, const std::vector<float>& steps) {
    trunks.clear();
    std::vector<float> sequence;
    ov::_sRandom::initRandMT(7);
    for (int i = 0; i < 64; ++i) sequence.push_back(ov::_sRandom::getRandMT_F32());
    ov::_sRandom::initRandMT(7);
    FnkTrunk& p = play({{mom}});
    for (float dt : steps) frame(p, dt);
    const float next = ov::_sRandom::getRandMT_F32();
    for (size_t i = 0; i < sequence.size(); ++i) {
      if (sequence[i] == next) return static_cast<int>(i);
    }
    return -1;
  };
  // Only the period has a range: one number a draw.
  Mom ranged = randomSine(16, 60, -30, 10, 3, 1);
  ranged.words[1] = Mom::real(32);
  const int base = consumed(randomSine(16, 60, -30, 10, 2, 1), {1, 1, 1});
  ASSERT_GE(base, 0);
  EXPECT_EQ(consumed(ranged, {1, 1, 1}) - base, 3) << "a draw at the start and in every later frame";
  EXPECT_EQ(consumed(ranged, {1, 0, 0}) - base, 1) << "frames of no time draw nothing";
}

TEST_F(RotateKinds, TheGoalKeepsApplyingItsLastRotationAfterDisablingItselfTheOthersStop) {
  const struct {
    const char* name;
    Mom mom;
    int frames;
    s32 applied;  // the rotation the leaf still shows
  } rows[] = {
      {"28 with zero-duration keys all continuing ends on key 0's angles",
       Mom{28}.list({key(30, 0, true), key(60, 0, true)}).i(0), 1, q(30)},
      {"29 with zero-duration keys all continuing",
       Mom{29}.list({randomKey(30, 0, true), randomKey(60, 0, true)}).i(2).i(0), 1, 0},
      {"30 carried through its cycle in one frame", Mom{30}.list({key(1, 0.25f, true), key(2, 0.25f, true)}).i(0), 2,
       0},
      {"28 with an empty list", Mom{28}.list({}).i(0), 1, 0},
      {"29 with an empty list", Mom{29}.list({}).i(0).i(0), 1, 0},
      {"30 with an empty list", Mom{30}.list({}).i(0), 1, 0},
      {"26 with a period of 0", sine(0, 90, -90, 0), 1, 0},
      {"27 drawing a period that is not finite", randomSine(NAN, 90, -90, 0, 2), 1, 0},
      {"21 with counter word 4", grow(21, 90, 4), 1, 0},
      {"25 with counter word -1", random(25, 1, 1, 2, -1), 1, 0},
      {"20 one word short", Mom{20}.f(0).f(0), 1, 0},
  };
  for (const auto& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{r.mom}});
    for (int f = 0; f < r.frames; ++f) frame(t);
    const _fnkLeaf* l = leafOf(t);
    ASSERT_NE(l, nullptr) << r.name;
    EXPECT_FALSE(l->isFailed()) << r.name;
    EXPECT_TRUE(moduleOf(l)->isFailed()) << r.name;
    for (int f = 0; f < 2; ++f) {
      frame(t);
      expectTurnedBy(l->_matrix, r.applied, r.name);
    }
  }
}

TEST_F(RotateKinds, AGoalIsSetUpAgainAtEveryWindowEntryAndControlJumpsStartFromTheCurrentAngles) {
  // Keys at 10, 20 (continue 0) and 30 over 4: the module holds 10; key 0's
  // jump index is negative.
  FnkTrunk& t = play({{Mom{28}.list({key(10, 0, false, -1), key(20, 0, false), key(30, 4, false)}).i(0)}});
  frame(t);
  auto* goal = moduleOf<_fnmRotateGoal>(leafOf(t));
  ASSERT_EQ(goal->value()[2], q(10));
  goal->ControlCallback(0, 2);
  goal->ControlCallback(1, 3);
  EXPECT_EQ(goal->keyIndex(), 0u);
  goal->ControlCallback(1, 2);
  EXPECT_EQ(goal->keyIndex(), 2u);
  std::vector<s32> z;
  for (int f = 0; f < 6; ++f) {
    frame(t);
    z.push_back(goal->value()[2]);
  }
  EXPECT_EQ(z, (std::vector<s32>{q(10), q(15), q(20), q(25), q(30), q(30)}));

  // A reset of the leaf starts the goal again from key 0.
  leafOf(t)->initializeState(0.0f);
  frame(t);
  EXPECT_EQ(goal->keyIndex(), 0u);
  EXPECT_EQ(goal->value()[2], q(10));
}

}  // namespace

}  // namespace rotate_test
