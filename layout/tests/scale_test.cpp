// The scale kinds 40 to 50 played through the runtime on the module test
// kit: one table of kinds and cases checked against closed forms of the
// factors (and the leaf matrix they scale), then the uniform flag, control
// jumps and what disables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmScale.h"
#include "layout/tests/ModuleFixtures.h"

namespace scale_test {

namespace {

using modtest::Mom;
using Scaler = _fnmAnimator<FnmScaleFamily>;

// Kinds 40 to 42: the same factor, rate or acceleration on every axis,
// (the counter word).
Mom normal(float k) { return Mom{40}.f(k).f(k).f(k); }
Mom grow(u32 kind, float k, int counter = 0) { return Mom{kind}.f(k).f(k).f(k).i(counter); }
// Kinds 43 to 45: min and max on every axis, the mode, (the counter,) the
// uniform flag.
Mom random(u32 kind, float min, float max, int mode, int counter = 0, int uniform = 0) {
  Mom m{kind};
  m.f(min).f(min).f(min).f(max).f(max).f(max).i(mode);
  if (kind != 43) m.i(counter);
  return m.i(uniform);
}
// Kind 46: period, extremes A and B on every axis, phase, counter 0.
Mom sine(float period, float a, float b, float phase) {
  return Mom{46}.f(period).f(a).f(b).f(a).f(b).f(a).f(b).f(phase).i(0);
}
// Kind 47 with every range min = max: as sine().
Mom randomSine(float period, float a, float b, float phase, int mode, int uniform = 0) {
  Mom m{47};
  m.f(period).f(period);
  for (int axis = 0; axis < 3; ++axis) m.f(a).f(a).f(b).f(b);
  return m.f(phase).f(phase).i(mode).i(0).i(uniform);
}
// A vector goal key of the same factor on every axis.
std::vector<std::string> key(float k, float duration, bool continues, int jump = -1) {
  return {Mom::real(k), Mom::real(k),          Mom::real(k),        "0", Mom::real(duration), "1.0",
          "0",          continues ? "1" : "0", std::to_string(jump)};
}
// A vector random goal key whose ranges are single values.
std::vector<std::string> randomKey(float k, float duration, bool continues) {
  return {
      Mom::real(k),        Mom::real(k),        Mom::real(k), Mom::real(k), Mom::real(k), Mom::real(k),          "0",
      Mom::real(duration), Mom::real(duration), "1.0",        "1.0",        "0",          continues ? "1" : "0", "-1"};
}

std::vector<float> ones(int n) { return std::vector<float>(static_cast<size_t>(n), 1.0f); }

struct Row {
  const char* name;
  std::vector<Mom> chain;
  std::vector<float> steps;     // one a frame
  std::function<float(int)> k;  // the factor on every axis after frame f
};

class ScaleKinds : public modtest::ModuleSuite {};

TEST_F(ScaleKinds, TheLeafFollowsTheClosedFormOfEachKind) {
  const Row rows[] = {
      {"40: (2, 2, 2) at step 1 doubles the leaf, at step 0 scales it to nothing",
       {normal(2)},
       {1, 0, 0.5f},
       [](int f) {
         return std::vector<float>{2, 0, 1}[f];
       }},
      {"40: after the window with keep calling and affection the last frame's factors stay",
       {normal(2).window(0, 1).keepCalling().keepAffection()},
       {1, 1.5f, 3, 0},
       [](int f) { return f == 0 ? 2.0f : 3.0f; }},
      {"41: rate 0.1 gives 1 at the start and 2 after 10 units",
       {grow(41, 0.1f)},
       ones(11),
       [](int f) { return 1.0f + 0.1f * static_cast<float>(f); }},
      {"42: 1 + a × t² / 2", {grow(42, 2)}, ones(6), [](int f) { return 1.0f + static_cast<float>(f * f); }},
      {"43: the drawn factors × the step (min = max)",
       {random(43, 1.5f, 1.5f, 2)},
       {1, 2},
       [](int f) { return 1.5f * static_cast<float>(f + 1); }},
      {"44: 1 + rate × t at the start, then + rate × step",
       {random(44, 0.5f, 0.5f, 2)},
       {2, 2, 1, 1},
       [](int f) {
         return std::vector<float>{1, 2, 2.5f, 3}[f];
       }},
      {"45: from 1 along 1 + a × t² / 2",
       {random(45, 2, 2, 2)},
       ones(6),
       [](int f) { return 1.0f + static_cast<float>(f * f); }},
      {"46: extremes 0.5 and 1.5 with phase 270 start at 0.5 and pulse",
       {sine(4, 0.5f, 1.5f, 270)},
       ones(5),
       [](int f) { return 1.0f + 0.5f * _fnmQuantisedSin(static_cast<float>(f) * 90.0f + 270.0f); }},
      {"47: drawn period, extremes and phase (min = max) as 46",
       {randomSine(4, 0.5f, 1.5f, 270, 2)},
       ones(5),
       [](int f) { return 1.0f + 0.5f * _fnmQuantisedSin(static_cast<float>(f) * 90.0f + 270.0f); }},
      {"48: the first leg grows from (1, 1, 1) to a first key of (2, 2, 2) over 30 units",
       {Mom{48}.list({key(2, 30, false)}).i(0)},
       ones(33),
       [](int f) { return 1.0f + static_cast<float>(std::min(f, 30)) / 30.0f; }},
      {"49: a random leg (min = max) from (1, 1, 1) as 48",
       {Mom{49}.list({randomKey(2, 30, false)}).i(2).i(0).i(0)},
       ones(33),
       [](int f) { return 1.0f + static_cast<float>(std::min(f, 30)) / 30.0f; }},
      {"50: the total starts at 0 and its first frame scales by V × step only, V from 1 towards 3",
       {Mom{50}.list({key(3, 2, false)}).i(0)},
       {0.5f, 0.5f, 0.5f, 0.5f},
       [](int f) {
         return std::vector<float>{0.5f, 1.5f, 3, 4.5f}[f];
       }},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({r.chain});
    for (size_t f = 0; f < r.steps.size(); ++f) {
      frame(t, r.steps[f]);
      const _fnkLeaf* l = leafOf(t);
      ASSERT_NE(l, nullptr) << r.name;
      const float want = r.k(static_cast<int>(f));
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(l->_matrix.m[5 * axis], want, 1e-5f * std::max(1.0f, want)) << r.name << ", frame " << f;
      }
    }
  }
}

TEST_F(ScaleKinds, TheUniformFlagDrawsOneFactorFromTheXRangeForEveryAxis) {
  // x ranges over [0.5, 1.5], y and z stand at 10 and 20: mode 0 reads the
  // table's entry 0 for x (and, without the flag, 10 and 20 for y and z).
  const auto block = [](u32 kind, int uniform) {
    Mom m{kind};
    m.f(0.5f).f(10).f(20).f(1.5f).f(10).f(20).i(0);
    if (kind != 43) m.i(0);
    return m.i(uniform);
  };
  const float drawn = 0.5f + static_cast<float>(effrndtable[0]) / 256.0f;
  for (const u32 kind : {43u, 44u}) {
    for (const int uniform : {0, 1}) {
      trunks.clear();
      FnkTrunk& t = play({{block(kind, uniform)}});
      // Kind 44 at counter 0 starts at 1 and adds rate × step from the
      // second frame on.
      frame(t);
      if (kind == 44) frame(t);
      const auto& v = moduleOf<Scaler>(leafOf(t))->value();
      const float base = kind == 44 ? 1.0f : 0.0f;
      const std::string what = "kind " + std::to_string(kind) + ", uniform " + std::to_string(uniform);
      EXPECT_NEAR(v[0], base + drawn, 1e-2f) << what;
      EXPECT_EQ(v[1], uniform != 0 ? v[0] : base + 10.0f) << what;
      EXPECT_EQ(v[2], uniform != 0 ? v[0] : base + 20.0f) << what;
    }
  }
  // Kind 47 with the flag: extremes B and A of x for every axis.
  Mom sin = randomSine(4, 0.5f, 1.5f, 270, 2, 1);
  sin.words[6] = sin.words[7] = Mom::real(7);  // y's extreme A, not read
  trunks.clear();
  FnkTrunk& t = play({{sin}});
  frame(t);
  const auto& v = moduleOf<Scaler>(leafOf(t))->value();
  EXPECT_FLOAT_EQ(v[0], 0.5f);
  EXPECT_EQ(v[1], v[0]);
  EXPECT_EQ(v[2], v[0]);
}

TEST_F(ScaleKinds, ControlJumpsAndWhatDisables) {
  // A negative jump index in the current key: code 0 does nothing.
  FnkTrunk& t = play({{Mom{48}.list({key(2, 0, false, -1), key(3, 0, false)}).i(0)}});
  frame(t);
  auto* goal = moduleOf<_fnmScaleGoal>(leafOf(t));
  goal->ControlCallback(0, 1);
  frame(t);
  EXPECT_EQ(goal->keyIndex(), 0u);
  EXPECT_FLOAT_EQ(leafOf(t)->_matrix.m[0], 2.0f);
  goal->ControlCallback(1, 1);
  frame(t);
  EXPECT_FLOAT_EQ(leafOf(t)->_matrix.m[0], 3.0f);

  const struct {
    const char* name;
    Mom mom;
    int frames;
  } rows[] = {
      {"48 with an empty list", Mom{48}.list({}).i(0), 1},
      {"49 with an empty list", Mom{49}.list({}).i(0).i(0).i(0), 1},
      {"50 with an empty list", Mom{50}.list({}).i(0), 1},
      {"48 whose cycle takes no time", Mom{48}.list({key(2, 0, true), key(3, 0, true)}).i(0), 1},
      {"49 whose cycle takes no time", Mom{49}.list({randomKey(2, 0, true)}).i(2).i(0).i(0), 1},
      {"50 carried through its cycle in one frame", Mom{50}.list({key(1, 0.25f, true), key(2, 0.25f, true)}).i(0), 2},
      {"49 without its uniform flag", Mom{49}.list({randomKey(2, 1, true)}).i(2).i(0), 1},
      {"46 with a period of 0", sine(0, 0.5f, 1.5f, 0), 1},
      {"47 drawing an endless period", randomSine(INFINITY, 0.5f, 1.5f, 0, 2), 1},
      {"41 with counter word 4", grow(41, 1, 4), 1},
      {"45 without its uniform flag", Mom{45}.f(1).f(1).f(1).f(1).f(1).f(1).i(2).i(0), 1},
  };
  for (const auto& r : rows) {
    trunks.clear();
    FnkTrunk& p = play({{r.mom}});
    for (int f = 0; f < r.frames; ++f) frame(p);
    const _fnkLeaf* l = leafOf(p);
    ASSERT_NE(l, nullptr) << r.name;
    EXPECT_TRUE(moduleOf(l)->isFailed()) << r.name;
    frame(p);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(l->_matrix.m[5 * axis], 1.0f) << r.name << ": nothing applied";
  }
}

}  // namespace

}  // namespace scale_test
