// The translate kinds 0 to 11 played through the runtime on the module test
// kit: one table of kinds and cases checked against closed forms of the
// leaf's position, then the cases a table cannot show (draws, control
// jumps, camera and node spaces).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/math/Random.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmTranslate.h"
#include "layout/render/QvObject3D.h"
#include "layout/tests/ModuleFixtures.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace translate_test {

namespace {

using modtest::Mom;

// Words of a translate goal key: goal, interpolation, duration, exponent,
// ease selector, goal space, node, continue flag, jump index.
std::vector<std::string> goalKey(float x, float duration, int space = 1, bool continues = true, int jump = -1,
                                 int interpolation = 0) {
  // The y and z goals stay 0 and the exponent 1. The node is word 8 of the eleven, which the
  // coordinate object test overwrites by that index, so the order here must not change.
  return {Mom::real(x),
          "0.0",
          "0.0",
          std::to_string(interpolation),
          Mom::real(duration),
          "1.0",
          "0",
          std::to_string(space),
          "0",
          continues ? "1" : "0",
          std::to_string(jump)};
}
// A vector goal key (kind 10): goal, interpolation, duration, exponent,
// ease selector, continue flag, jump index.
std::vector<std::string> speedKey(float x, float duration, bool continues) {
  // Nine words: this key has no goal space and no node, so the continue flag follows the ease
  // selector directly.
  return {Mom::real(x), "0.0", "0.0", "0", Mom::real(duration), "1.0", "0", continues ? "1" : "0", "-1"};
}
// A spline key: span, position, tension, continuity, bias, eases.
std::vector<std::string> splineKey(float span, float x) {
  // The span is counted from the key before, not from the start: spans of 0, 30 and 30 put the
  // keys at 0, 30 and 60.
  return {Mom::real(span), Mom::real(x), "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"};
}

// Kind 0's block: x, y, z, vector type, draw word.
Mom normal(float x, int type = 1) { return Mom{0}.f(x).f(0).f(0).i(type).i(0); }
// Kinds 1 and 2: the vector, counter 0, type 1.
Mom grow(u32 kind, float x) { return Mom{kind}.f(x).f(0).f(0).i(0).i(1).i(0); }
// Kinds 3 to 5: min and max vectors, the mode, (counter), type 1.
Mom random(u32 kind, float min, float max, int mode, int counter = 0) {
  // Kind 3 has no counter word. Writing one for it would shift the vector type and the draw word
  // by one place.
  Mom m{kind};
  m.f(min).f(0).f(0).f(max).f(0).f(0).i(mode);
  if (kind != 3) m.i(counter);
  return m.i(1).i(0);
}
// Kind 6: period, extremes A and B of x (y and z at 0), phase, counter 0,
// type 1.
Mom sine(float period, float a, float b, float phase) {
  // The two extremes of an axis stand side by side (A then B of x, then y, then z), not as two
  // whole vectors.
  return Mom{6}.f(period).f(a).f(b).f(0).f(0).f(0).f(0).f(phase).i(0).i(1).i(0);
}

// The chain holds the modules of one leaf in the order they run, so a row can place the leaf with
// kind 0 before the module it is about.
struct Row {
  const char* name;
  std::vector<Mom> chain;
  std::vector<float> steps;     // one a frame
  std::function<float(int)> x;  // the leaf's x after frame f
};

class TranslateKinds : public modtest::ModuleSuite {
 protected:
  // The leaf's x after each frame of the steps.
  std::vector<float> xs(FnkTrunk& t, const std::vector<float>& steps) {
    // Element 3 of the matrix is the x translation. It is read after each whole frame, so entry 0
    // is the position after the first step.
    std::vector<float> out;
    for (float dt : steps) {
      frame(t, dt);
      out.push_back(leafOf(t)->_matrix.m[3]);
    }
    return out;
  }
};

std::vector<float> ones(int n) { return std::vector<float>(static_cast<size_t>(n), 1.0f); }

TEST_F(TranslateKinds, TheLeafFollowsTheClosedFormOfEachKind) {
  // The mask wraps the index into 256 entries, so any counter finds an entry.
  const auto entry = [](u32 n) { return static_cast<float>(effrndtable[n & 0xFF]); };
  const float pi = 3.14159265f;
  // The leaf's place is built anew each frame, so x is what the modules apply in that frame and
  // falls back to 0 once they stop. Kind 6 with extremes 3 and -1 swings by 2 around 1 and reaches
  // 3 at frame 15 of 60. In the kind 10 row the speeds are 0, 1, 2, 3, 4, 4, and each frame after
  // the first adds speed × 2, giving 2, 6, 12, 20 and 28.
  const Row rows[] = {
      {"0: step × vector, also after the window with keep calling and affection",
       {normal(2).window(0, 1).keepCalling().keepAffection()},
       {1, 1, 2, 3, 0.5f},
       [](int f) {
         // Nothing adds up: each frame moves the leaf by 2 times its own step, so the half step
         // gives 1 even after larger ones.
         return 2.0f * std::vector<float>{1, 1, 2, 3, 0.5f}[f];
       }},
      {"0: keep calling alone stops after the window",
       {normal(2).window(0, 1).keepCalling()},
       ones(4),
       [](int f) { return f <= 1 ? 2.0f : 0.0f; }},
      {"1: speed × t", {grow(1, 3)}, ones(6), [](int f) { return 3.0f * f; }},
      {"1: keeps its last vector with keep calling and affection",
       {grow(1, 3).window(0, 2).keepCalling().keepAffection()},
       ones(6),
       [](int f) { return 3.0f * std::min(f, 2); }},
      {"1: keep calling alone stops at once",
       {grow(1, 3).window(0, 2).keepCalling()},
       ones(5),
       [](int f) { return f <= 2 ? 3.0f * f : 0.0f; }},
      {"1: without keep calling nothing runs after the window",
       {grow(1, 3).window(0, 2)},
       ones(5),
       [](int f) { return f <= 2 ? 3.0f * f : 0.0f; }},
      {"2: a × t² / 2 (t = 10, a = 2 gives 100)", {grow(2, 2)}, ones(11), [](int f) { return 1.0f * f * f; }},
      {"3: the drawn vector × the step (min = max)",
       {random(3, 4, 4, 2)},
       {1, 2, 0.5f},
       [](int f) {
         // The step scales the vector of its own frame alone, so the values are 4, 8 and 2 and not
         // a running sum.
         return 4.0f * std::vector<float>{1, 2, 0.5f}[f];
       }},
      {"4: speed × t first, then adds speed × step",
       {random(4, 3, 3, 2)},
       {2, 2, 1, 1},
       [](int f) {
         // The first frame is at t = 0 and gives 0 although its step is 2. The later steps of 2, 1
         // and 1 then add up to 2, 3 and 4 times the speed.
         return 3.0f * std::vector<float>{0, 2, 3, 4}[f];
       }},
      {"5: counter word 0 starts from zero and follows a × t² / 2",
       {random(5, 2, 2, 3, 0)},
       ones(6),
       [](int f) { return 1.0f * f * f; }},
      {"5: another counter word starts at a × t² / 2 of its counter",
       {random(5, 2, 2, 2, 2).window(0, -1)},
       ones(4),
       [](int f) { return 1.0f * f * f; }},
      {"6: extremes 3 and -1 swing around 1, starting at 1 and rising",
       {sine(60, 3, -1, 0)},
       ones(61),
       [pi](int f) { return 1.0f + 2.0f * std::sin(2 * pi * f / 60); }},
      {"6: swapped extremes change nothing",
       {sine(60, -1, 3, 0)},
       ones(31),
       [pi](int f) { return 1.0f + 2.0f * std::sin(2 * pi * f / 60); }},
      {"6: phase 90 starts at the upper extreme",
       {sine(60, 3, -1, 90)},
       ones(31),
       [pi](int f) { return 1.0f + 2.0f * std::cos(2 * pi * f / 60); }},
      {"7: drawn period, extremes and phase (min = max)",
       {Mom{7}.f(40).f(40).f(2).f(2).f(-2).f(-2).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).i(2).i(0).i(1).i(0)},
       ones(21),
       [pi](int f) { return 2.0f * std::sin(2 * pi * f / 40); }},
      {"3: two leaves apart: leaf 0 reads entry 0 (mode 0)",
       {random(3, 0, 256, 0)},
       ones(2),
       [entry](int) { return entry(0); }},
      {"8: a duration of 0 jumps to the goal",
       {Mom{8}.list({goalKey(5, 0, 1, false)}).i(0)},
       ones(3),
       [](int) { return 5.0f; }},
      {"8: continue 0 holds from the frame it is reached",
       {Mom{8}.list({goalKey(0, 0), goalKey(10, 10, 1, false)}).i(0)},
       ones(14),
       [](int f) { return std::min(f, 10) * 1.0f; }},
      {"8: stepping wraps after the last key",
       {Mom{8}.list({goalKey(0, 2), goalKey(4, 2)}).i(0)},
       ones(11),
       [](int f) { return std::vector<float>{0, 0, 0, 2, 4, 2, 0, 2, 4, 2, 0}[f]; }},
      {"8: space 2 offsets from the leaf's position",
       {normal(7), Mom{8}.list({goalKey(5, 0, 2, false)}).i(0)},
       ones(2),
       [](int) { return 12.0f; }},
      {"8: a space outside -1 to 2 uses the goal as given",
       {normal(7), Mom{8}.list({goalKey(5, 0, 9, false)}).i(0)},
       ones(2),
       [](int) { return 5.0f; }},
      {"8: space -1 without a coordinate object uses the goal as given",
       {normal(7), Mom{8}.list({goalKey(5, 0, -1, false)}).i(0)},
       ones(2),
       [](int) { return 5.0f; }},
      {"10: keys advance by 1.0 a frame while the total grows with the step",
       {Mom{10}.list({speedKey(0, 0, true), speedKey(4, 4, false)}).i(0)},
       {2, 2, 2, 2, 2, 2},
       [](int f) { return std::vector<float>{0, 2, 6, 12, 20, 28}[f]; }},
      {"9: keys at 0, 30 and 60 from spans 0, 30, 30",
       {Mom{9}.list({splineKey(0, 0), splineKey(30, 90), splineKey(30, 30)}).i(0).i(0).i(0)},
       ones(71),
       [](int f) {
         // Between the keys the curve depends on the spline's tangents, so those frames are NAN
         // and are skipped; the curve is checked where it must pass through a key, and from the
         // last key on.
         return f == 0 ? 0.0f : f == 30 ? 90.0f : f >= 60 ? 30.0f : NAN;
       }},
      {"9: before the first key its position",
       {Mom{9}.list({splineKey(10, 5), splineKey(30, 90)}).i(0).i(0).i(0)},
       ones(11),
       [](int f) { return f <= 10 ? 5.0f : NAN; }},
  };
  for (const Row& r : rows) {
    trunks.clear();
    // One branch with one leaf that carries the row's whole chain; the trunk of the row before was
    // dropped just above.
    FnkTrunk& t = play({r.chain});
    const std::vector<float> got = xs(t, r.steps);
    ASSERT_EQ(got.size(), r.steps.size()) << r.name;
    for (size_t f = 0; f < got.size(); ++f) {
      const float want = r.x(static_cast<int>(f));
      if (std::isnan(want)) continue;  // not a point of the closed form
      // The tolerance is 0.001 up to a value of 1 and grows with the value beyond it: 100 may be
      // off by 0.1.
      EXPECT_NEAR(got[f], want, 1e-3f * std::max(1.0f, std::fabs(want))) << r.name << ", frame " << f;
    }
  }
}

TEST_F(TranslateKinds, AfterTheWindowKindsOneToSevenKeepTheirLastVectorOnlyWithKeepCallingAndAffection) {
  // Each kind moves the leaf in frames 0 to 3 (window 0 to 3): after it the
  // leaf holds the last vector with keep calling and keep affection, and is
  // left where the leaf stands without either.
  const Mom kinds[] = {
      grow(1, 3),
      grow(2, 2),
      random(3, 4, 4, 2),
      random(4, 3, 3, 2),
      random(5, 2, 2, 3),
      sine(16, 3, 1, 0),
      Mom{7}.f(16).f(16).f(3).f(3).f(1).f(1).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).i(2).i(0).i(1).i(0),
  };
  // Each kind runs with three sets of flags, each time on a new trunk, so no vector is carried
  // over from one case to the next.
  for (const Mom& kind : kinds) {
    const struct {
      const char* name;
      bool keep, affection;
      bool holds;
    } cases[] = {{"keep calling and affection", true, true, true},
                 {"keep calling alone", true, false, false},
                 {"neither", false, false, false}};
    for (const auto& c : cases) {
      // A copy, because the window and the flags are written into the block and the next case
      // starts from the plain kind.
      Mom m = kind;
      m.window(0, 3);
      if (c.keep) m.keepCalling();
      if (c.affection) m.keepAffection();
      trunks.clear();
      FnkTrunk& t = play({{m}});
      const std::vector<float> x = xs(t, ones(7));
      // A vector of 0 at the window's end would make holding it and dropping it look the same.
      ASSERT_NE(x[3], 0.0f) << "kind " << kind.kind;
      for (int f = 4; f < 7; ++f) {
        // The comparison is exact: a held vector is the very one of frame 3, not one computed
        // again at a later time.
        EXPECT_EQ(x[static_cast<size_t>(f)], c.holds ? x[3] : 0.0f)
            << "kind " << kind.kind << ", " << c.name << ", frame " << f;
      }
    }
  }
}

TEST_F(TranslateKinds, TwoLeavesMadeTogetherDifferByOneTableEntry) {
  // The last argument asks for two leaves from one leaf control. Over a range of 0 to 256 a drawn
  // value equals the table entry itself, so the entry used can be read off the position.
  FnkTrunk& t = play({{random(3, 0, 256, 0)}}, 2);
  frame(t);
  ASSERT_NE(leafOf(t, 0, 1), nullptr);
  EXPECT_EQ(leafOf(t, 0, 0)->_matrix.m[3], static_cast<float>(effrndtable[0]));
  EXPECT_EQ(leafOf(t, 0, 1)->_matrix.m[3], static_cast<float>(effrndtable[1]));
}

TEST_F(TranslateKinds, RandomDrawsTouchTheGeneratorOnlyWhenTheyMust) {
  const struct {
    const char* name;
    Mom mom;
    std::vector<float> steps;
    int draws;  // numbers of the generator consumed
  } rows[] = {
      {"mode 2, min = max: no draw", random(3, 4, 4, 2), {1, 1, 1}, 0},
      {"mode 3, min = max: no draw", random(3, 4, 4, 3), {1, 1, 1}, 0},
      // Only x has a range: y and z (0 to 0) draw nothing.
      {"mode 2 over a range: one at the start", random(3, 0, 1, 2), {1, 1, 1}, 1},
      {"mode 3 over a range: one every frame", random(3, 0, 1, 3), {1, 1, 1}, 3},
      {"mode 3 with zero steps: no further draw", random(3, 0, 1, 3), {1, 0, 0}, 1},
  };
  // The numbers of the generator a play consumes (the runtime's own draws
  // included: a module's are those beyond a play of a module that draws
  // nothing).
  const auto consumed = [this](const Mom& mom, const std::vector<float>& steps) {
    // Counts draws by position. The first 64 numbers of a seed are written down, the generator is
    // seeded again, the play runs, and one more number is drawn. If the play took three numbers,
    // that next one is sequence[3]. A play that takes 64 or more finds no match and gives -1.
    trunks.clear();
    std::vector<float> sequence;
    ov::_sRandom::initRandMT(99);
    for (int i = 0; i < 64; ++i) sequence.push_back(ov::_sRandom::getRandMT_F32());
    // The same seed again: without it the play would start 64 numbers further on and nothing could
    // be matched.
    ov::_sRandom::initRandMT(99);
    FnkTrunk& t = play({{mom}});
    for (float dt : steps) frame(t, dt);
    const float next = ov::_sRandom::getRandMT_F32();
    for (size_t i = 0; i < sequence.size(); ++i) {
      if (sequence[i] == next) return static_cast<int>(i);
    }
    return -1;
  };
  for (const auto& r : rows) {
    // The base is measured with the row's own steps, because the runtime's draws are part of both
    // counts and must cancel out.
    const int base = consumed(random(3, 4, 4, 2), r.steps);
    // A base of -1 means that the position was not found, and a difference taken from it would say
    // nothing.
    ASSERT_GE(base, 0);
    EXPECT_EQ(consumed(r.mom, r.steps) - base, r.draws) << r.name;
  }
}

TEST_F(TranslateKinds, VectorTypesByTheirSpaces) {
  // The trunk turns its leaves a quarter about z (the leaf's x is the
  // parent's y, its y the parent's -x); a first module moves the leaf to
  // x = 10, then kind 0 moves it by (1, 2, 3) by its type. The camera looks
  // along the parent's axes.
  const auto vec = [](int type) { return Mom{0}.f(1).f(2).f(3).i(type).i(0); };
  // For type 0 the vector (1, 2, 3) is turned with the leaf: its x of 1 goes to the parent's y,
  // and its y of 2 to the parent's x as -2. From x = 10 that gives (8, 1, 3). Types 1 and 3 add to
  // the 10, while types 2 and 4 replace it.
  const struct {
    const char* name;
    int type;
    bool camera;
    float x, y, z;
    bool drawn;
  } rows[] = {
      {"0 along the leaf's axes", 0, true, 8, 1, 3, false},
      {"1 added in the parent's space", 1, true, 11, 2, 3, false},
      {"2 set in the parent's space", 2, true, 1, 2, 3, false},
      {"3 added in camera space", 3, true, 11, 2, 3, false},
      {"4 set in camera space", 4, true, 1, 2, 3, false},
      {"3 without a camera: nothing", 3, false, 10, 0, 0, false},
      {"4 without a camera: nothing", 4, false, 10, 0, 0, false},
      {"5 draws and leaves the leaf", 5, true, 10, 0, 0, true},
      {"6 draws and leaves the leaf", 6, true, 10, 0, 0, true},
  };
  for (const auto& r : rows) {
    trunks.clear();
    // A row without a camera takes the current one away, so it is put back before each row.
    env->_pCurrentCamera = savedCamera;
    ASSERT_NE(savedCamera, nullptr);
    // With a unit view matrix the camera's space is the parent's, which is why types 3 and 4 must
    // give the numbers of types 1 and 2.
    savedCamera->_pCamera->mtxView = ov::_sSerial::_sMatrix34::unit;
    if (!r.camera) withoutCamera();
    FnkTrunk& t = play({{normal(10), vec(r.type)}});
    // A quarter turn is 16384 of 65536. It is set before the first frame, so the leaf is already
    // turned when its modules first run.
    ZvMatrixRotateZ(&t._status._coordinate, 16384);
    frame(t);
    const ZvMatrix& m = leafOf(t)->_matrix;
    EXPECT_FLOAT_EQ(m.m[3], r.x) << r.name;
    EXPECT_FLOAT_EQ(m.m[7], r.y) << r.name;
    EXPECT_FLOAT_EQ(m.m[11], r.z) << r.name;
    // Types 5 and 6 leave the matrix alone and ask for a draw call instead, which shows in the
    // module's call state.
    EXPECT_EQ((moduleOf(leafOf(t), 1)->_callState & _fnkMomBase::CALL_WANTS_DRAW) != 0, r.drawn) << r.name;
  }
}

TEST_F(TranslateKinds, AGoalLegInTheParentsSpaceStartsWhereTheLocalGoalLeftTheLeaf) {
  // The trunk stands at x = 100: key 0 puts the leaf 5 along its axes, key 1
  // travels to x = 200 in the parent's space over 10 frames from there.
  FnkTrunk& t = play({{Mom{8}.list({goalKey(5, 0, 0), goalKey(200, 10, 1, false)}).i(0)}});
  // Placed before the first frame, so that key 0 already acts on a leaf at 100.
  ZvMatrixTranslateXYZ(&t._status._coordinate, 100, 0, 0);
  const std::vector<float> x = xs(t, ones(12));
  EXPECT_FLOAT_EQ(x[0], 105.0f) << "the leg starts where the leaf stood";
  // The leg covers 95 in 10 frames, counted from the first frame: 47.5 are done at frame 5, which
  // gives 152.5.
  EXPECT_FLOAT_EQ(x[5], 105.0f + 95.0f * 0.5f);
  // The leg is over at frame 10. Key 1 does not continue, so frame 11 still stands on the goal.
  EXPECT_FLOAT_EQ(x[11], 200.0f);
}

TEST_F(TranslateKinds, AGoalInSpaceMinusOneIsAPointOfANodeOfTheCoordinateObject) {
  ov::sdb::SceneBuilder builder("m");
  auto* header = builder.addShapeHeader("quad", {{builder.addQuad("q"), builder.addMaterial("m")}});
  auto* skeleton = builder.addSkeleton("m");
  builder.addBone(skeleton, "root", {.shapeHeader = header});
  // The arm hangs from the root at (3, 4, 5). A goal of 1 along its x must therefore end at (4, 4,
  // 5).
  builder.addBone(skeleton, "arm", {.parent = "root", .translation = {3, 4, 5}});
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, fnkwriter::sceneChunk(builder)});
  std::vector<std::string> key = goalKey(1, 0, -1, false);
  key[8] = "1";  // node 1, the arm
  // Trunk 0 shows the model that serves as the coordinate object, and trunk 1 carries the goal
  // module on a leaf without a model.
  load(
      "trunk\n  branch\n    leaf kind=0 probability=100\n      resource list=1 slot=0\n"
      "trunk\n  branch coordinateMode=1 node=-1\n    leaf kind=7 probability=100\n      momentumList\n        " +
          Mom{8}.list({key}).i(0).line() + "\n",
      &r);
  // The model trunk is stepped first, because the object is taken from its leaf, and that leaf
  // must have been created.
  FnkTrunk& models = another(0);
  frame(models);
  QvObject3D* object = models._getTopObjectPtr();
  ASSERT_NE(object, nullptr);
  FnkTrunk& t = another(1);
  // The object is handed over before the first step of this trunk. The goal has a duration of 0
  // and is looked up in that very frame.
  t.SetCoordinateObject(object);
  frame(t);
  const ZvMatrix& m = leafOf(t)->_matrix;
  EXPECT_FLOAT_EQ(m.m[3], 4.0f);
  EXPECT_FLOAT_EQ(m.m[7], 4.0f);
  EXPECT_FLOAT_EQ(m.m[11], 5.0f);
}

TEST_F(TranslateKinds, ControlJumpsWithinTheKeyList) {
  // Keys at 10, 20, 30 (continue 0): the module holds 10; key 0's jump index
  // is negative.
  FnkTrunk& t =
      play({{Mom{8}.list({goalKey(10, 0, 1, false, -1), goalKey(20, 0, 1, false), goalKey(30, 4, 1, false)}).i(0)}});
  frame(t);
  auto* goal = moduleOf<_fnmTranslateGoal>(leafOf(t));
  ASSERT_EQ(leafOf(t)->_matrix.m[3], 10.0f);
  // Each of these calls must leave both the key and the held vector as they are; the frame after
  // the call would show a leg started by mistake.
  const struct {
    const char* name;
    s32 code, index;
    u32 key;
  } rows[] = {
      {"code 0 with a negative jump index", 0, 7, 0},
      {"code 1 past the list", 1, 3, 0},
      {"code 1 below the list", 1, -1, 0},
      {"another code", 2, 1, 0},
  };
  for (const auto& r : rows) {
    goal->ControlCallback(r.code, r.index);
    EXPECT_EQ(goal->keyIndex(), r.key) << r.name;
    frame(t);
    EXPECT_EQ(leafOf(t)->_matrix.m[3], 10.0f) << r.name;
  }
  // (1, 2) starts a leg of 4 from the current vector towards 30.
  goal->ControlCallback(1, 2);
  EXPECT_EQ(goal->keyIndex(), 2u);
  const std::vector<float> x = xs(t, ones(6));
  // The leg covers 20 in 4 frames, so 5 a frame. Its first frame still shows the start at 10, and
  // after 30 the key holds.
  EXPECT_EQ(x, (std::vector<float>{10, 15, 20, 25, 30, 30}));
}

TEST_F(TranslateKinds, KeyListsThatCannotBeWalkedDisable) {
  // Stepping through keys that all continue needs a cycle that takes time. Two keys of duration 0
  // would be walked round forever in one frame. The two kind 10 keys last 0.5 together while a
  // frame advances them by 1.0, so they too are run through in a single frame, which the second
  // frame shows.
  const struct {
    const char* name;
    Mom mom;
    int frames;
  } rows[] = {
      {"8 with an empty list", Mom{8}.list({}).i(0), 1},
      {"8 with no list", Mom{8}.i(0).i(0), 1},
      {"8 whose cycle takes no time", Mom{8}.list({goalKey(1, 0), goalKey(2, 0)}).i(0), 1},
      {"10 with an empty list", Mom{10}.list({}).i(0), 1},
      {"10 carried through its cycle in one frame",
       Mom{10}.list({speedKey(1, 0.25f, true), speedKey(2, 0.25f, true)}).i(0), 2},
      {"11 with an empty list", Mom{11}.list({}).i(0).i(0), 1},
      {"9 with one key", Mom{9}.list({splineKey(0, 1)}).i(0).i(0).i(0), 1},
      {"9 whose keys do not move on in time", Mom{9}.list({splineKey(0, 1), splineKey(0, 2)}).i(0).i(0).i(0), 1},
      {"6 with a period of 0", sine(0, 1, -1, 0), 1},
      {"7 drawing a period of 0",
       Mom{7}.f(0).f(0).f(2).f(2).f(-2).f(-2).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).i(2).i(0).i(1).i(0), 1},
      {"1 with counter word 4", Mom{1}.f(1).f(0).f(0).i(4).i(1).i(0), 1},
      {"7 one word short",
       Mom{7}.f(40).f(40).f(2).f(2).f(-2).f(-2).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).f(0).i(2).i(0).i(1), 1},
  };
  for (const auto& r : rows) {
    trunks.clear();
    // Kind 0 in front puts the leaf at x = 3. A failed second module must neither move the leaf
    // from there nor stop the first one.
    FnkTrunk& t = play({{normal(3), r.mom}});
    for (int f = 0; f < r.frames; ++f) frame(t);
    const _fnkLeaf* l = leafOf(t);
    ASSERT_NE(l, nullptr) << r.name;
    EXPECT_FALSE(l->isFailed()) << r.name;
    EXPECT_TRUE(moduleOf(l, 1)->isFailed()) << r.name;
    // One more frame after the failure: the module must stay without effect and not be tried anew.
    frame(t);
    EXPECT_EQ(l->_matrix.m[3], 3.0f) << r.name << ": nothing applied";
  }
}

TEST_F(TranslateKinds, ARandomGoalDrawsDurationGoalAndExponentAndInModeThreeANewGoalEachFrame) {
  // Mode 0 at counter 0 on leaf 0: the draws read table entries 0 to 4.
  const auto key = [](float max) {
    // Goal, duration and exponent each get the range 0 to 256, where a drawn value equals its
    // table entry, so the order of the draws can be read from the results.
    std::vector<std::string> k;
    for (int i = 0; i < 3; ++i) k.insert(k.end(), {"0.0", Mom::real(max)});
    k.insert(k.end(), {"0", "0.0", Mom::real(max), "0.0", Mom::real(max), "0", "1", "0", "0", "-1"});
    return k;
  };
  FnkTrunk& t = play({{Mom{11}.list({key(256)}).i(0).i(0)}});
  frame(t);
  const auto* goal = moduleOf<_fnmTranslateRandomGoal>(leafOf(t));
  // The duration takes the first entry although the goal's words come first in the key. Changing
  // the order of the draws would change which entry each value gets.
  EXPECT_EQ(goal->duration(), static_cast<float>(effrndtable[0]));
  EXPECT_EQ(goal->goal()[0], static_cast<float>(effrndtable[1]));
  EXPECT_EQ(goal->goal()[1], static_cast<float>(effrndtable[2]));
  EXPECT_EQ(goal->goal()[2], static_cast<float>(effrndtable[3]));
  EXPECT_EQ(goal->exponent(), static_cast<float>(effrndtable[4]));

  trunks.clear();
  FnkTrunk& three = play({{Mom{11}.list({key(256)}).i(3).i(0)}});
  frame(three);
  const auto* moving = moduleOf<_fnmTranslateRandomGoal>(leafOf(three));
  // Both values are copied before the second frame, since the module is looked at again after it
  // has stepped.
  const float duration = moving->duration();
  const float x = moving->goal()[0];
  frame(three);
  EXPECT_NE(moving->goal()[0], x) << "a new goal";
  EXPECT_EQ(moving->duration(), duration) << "the leg's duration kept";
}

// Keys of the given durations, every one continuing; counts its takes.
struct CycleKeys {
  // These are the calls through which the stepper sees a key list: how many keys there are,
  // whether to go on after the current one, and taking a key.
  std::vector<float> durations;
  // Points at the state that the stepper works on, because taking a key must set that state's
  // remaining time.
  FnmGoalState* state = nullptr;
  int takes = 0;
  u32 count() const { return static_cast<u32>(durations.size()); }
  bool continues() const { return true; }
  bool take(u32 k) {
    ++takes;
    state->remaining = durations[k];
    // False for a key of no duration tells the stepper that no time can be spent on it.
    return durations[k] != 0.0f;
  }
};

TEST(GoalStepper, AFrameSpanningManyCyclesWalksAtMostThreeOfThemAndBadTimesDisable) {
  // Marks a row in which the key and the remaining time are left open. Durations of 1e-30 have no
  // weight against a time of 1e30, so no exact place in the cycle can be expected.
  constexpr u32 kAnyKey = ~0u;
  // With durations 1 and 2 a time of 1.5 uses up key 0 and half a unit of key 1, which leaves 1.5.
  // Adding 3e6, a million whole cycles of 3, must end in the same place; the sum is still exact in
  // a float.
  const struct {
    const char* name;
    std::vector<float> durations;
    float consume;
    FNM_GOAL_STEP result;
    u32 key;
    float remaining;
  } rows[] = {
      {"within the first leg", {1, 2}, 0.5f, FNM_GOAL_LEG, 0, 0.5f},
      {"into the second key", {1, 2}, 1.5f, FNM_GOAL_LEG, 1, 1.5f},
      {"a million cycles: the rest after whole cycles", {1, 2}, 3e6f + 1.5f, FNM_GOAL_LEG, 1, 1.5f},
      {"a time the durations vanish in", {1e-30f, 1e-30f}, 1e30f, FNM_GOAL_LEG, kAnyKey, NAN},
      {"an endless time", {1, 2}, INFINITY, FNM_GOAL_DISABLE, 0, NAN},
      {"a cycle of negative time", {-1, -1}, 0.0f, FNM_GOAL_DISABLE, 0, NAN},
      {"a cycle of no time", {0, 0}, 0.0f, FNM_GOAL_DISABLE, 0, NAN},
  };
  const FnmAnimRow row{};
  for (const auto& r : rows) {
    FnmGoalState s;
    CycleKeys keys{r.durations, &s};
    // The state starts as if key 0 had just been taken, with its whole duration ahead.
    s.remaining = r.durations[0];
    s.consume = r.consume;
    EXPECT_EQ(_fnmGoalStep(s, keys, row, 1.0f), r.result) << r.name;
    // For two keys this allows eight takes. Walking a million cycles one by one would need two
    // million, so whole cycles have to be removed by arithmetic.
    EXPECT_LE(keys.takes, 3 * static_cast<int>(r.durations.size()) + 2) << r.name;
    // After a disable the state is no longer used for stepping, so its key and times are not
    // checked.
    if (r.result != FNM_GOAL_LEG) continue;
    if (r.key != kAnyKey) {
      EXPECT_EQ(s.key, r.key) << r.name;
      EXPECT_FLOAT_EQ(s.remaining, r.remaining) << r.name;
    }
    EXPECT_EQ(s.consume, 1.0f) << r.name << ": the next frame consumes its step";
  }
}

}  // namespace

}  // namespace translate_test
