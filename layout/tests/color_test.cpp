// The material colour kinds 200 to 206 played through the runtime on the
// module test kit: the leaf colour and the vertex colour each frame shows,
// the blends and their order along a chain, the sine's ends, the random
// colour at a step of 0, the channel tracks of the goal kinds with their
// jumps and stops, and the colour chosen by the camera's distance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/modules/FnmColor.h"
#include "layout/tests/ModuleFixtures.h"

namespace color_test {

namespace {

using modtest::goalKey;
using modtest::Mom;
using modtest::randomKey;

using Colour = std::vector<float>;

// Flattening the shot's fields into a vector lets expectColour compare four channels or a chosen
// few, as the random test does with red, green and alpha.
Colour leafColour(const modtest::Shot& s) { return {s.colour.r, s.colour.g, s.colour.b, s.colour.a}; }
Colour vertexColour(const modtest::Shot& s) {
  return {s.vertexColour.r, s.vertexColour.g, s.vertexColour.b, s.vertexColour.a};
}

// The ASSERT keeps the loop from indexing past a shorter got. It returns from this helper only, so
// a calling test records the failure and goes on.
void expectColour(const Colour& got, const Colour& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t c = 0; c < want.size(); ++c) EXPECT_NEAR(got[c], want[c], 1e-5f) << what << " channel " << c;
}

// 200 with a colour, a target and a blend mode.
Mom constant(const Colour& c, s32 target, s32 blend) {
  // The chained calls append words in block order: four channels, then target, then blend. The
  // colour must hold four entries, because c[0] to c[3] are read unchecked.
  return Mom{200}.f(c[0]).f(c[1]).f(c[2]).f(c[3]).i(target).i(blend);
}

// One key list per channel for 204 (goal keys) or 205 (random goal keys).
Mom tracks(u32 kind, const std::vector<std::vector<std::vector<std::string>>>& lists) {
  // The outer list holds the tracks in the order red, green, blue, alpha. The trailing integer
  // words are left to the caller because the kinds differ: the tests give 204 three of them and
  // 205 four, the first being its draw mode.
  Mom m{kind};
  for (const auto& keys : lists) m.list(keys);
  return m;
}

class ColorKinds : public modtest::ModuleSuite {
 protected:
  // The flag tells that a module wrote to the leaf colour, not that the colour differs: blend mode
  // 3 on target 0 sets it and still leaves white.
  bool colourFlag(const FnkTrunk& t) const {
    return (leafOf(t)->_status._flags & _fnkLeafStatus::FLAG_COLOR_CHANGED) != 0;
  }
};

TEST_F(ColorKinds, TheBlendModesCombineIntoTheChosenColourInChainOrder) {
  struct Row {
    const char* name;
    std::vector<Mom> chain;
    Colour leaf, vertex;
    bool flag;
  };
  const Colour red{1, 0, 0, 1}, white{1, 1, 1, 1};
  // Both colours start from white and nothing is clamped between modules. In the last two-module
  // row red goes 1 + 0.25 = 1.25, then 1.25 x 0.5 = 0.625; a clamp to 1 after the sum would give
  // 0.5. The opposite order gives 1 x 0.5 + 0.25 = 0.75.
  const std::vector<Row> rows = {
      {"product into the leaf colour", {constant(red, 0, 0)}, red, white, true},
      {"a non-zero target leaves the leaf white", {constant(red, 1, 0)}, white, red, false},
      {"a sum", {constant({0.5f, 0, 0, 0}, 1, 1)}, white, {1.5f, 1, 1, 1}, false},
      {"a difference is the leaf minus the module",
       {constant({0.25f, 0.5f, 0, 0}, 0, 2)},
       {0.75f, 0.5f, 1, 1},
       white,
       true},
      {"mode 3 leaves the colour", {constant(red, 0, 3)}, white, white, true},
      {"two modules combine in chain order",
       {constant({0.5f, 0.5f, 0.5f, 1}, 0, 0), constant({0.25f, 0, 0, 0}, 0, 1)},
       {0.75f, 0.5f, 0.5f, 1},
       white,
       true},
      {"the other order",
       {constant({0.25f, 0, 0, 0}, 0, 1), constant({0.5f, 0.5f, 0.5f, 1}, 0, 0)},
       {0.625f, 0.5f, 0.5f, 1},
       white,
       true},
      {"a short block applies nothing", {Mom{200}.f(0).f(0).f(0).f(0).i(0)}, white, white, false},
  };
  for (const Row& r : rows) {
    // Each row starts on a new trunk, so neither colour nor flag carries over from the row before.
    trunks.clear();
    FnkTrunk& t = play({r.chain});
    // The second frame must equal the first, which shows that the blends restart from white each
    // frame. If they accumulated, the sum row's red would read 2 instead of 1.5 there.
    const std::vector<modtest::Shot> shots = run(t, 2);
    ASSERT_EQ(shots.size(), 2u) << r.name;
    for (const modtest::Shot& s : shots) {
      expectColour(leafColour(s), r.leaf, std::string(r.name) + ": leaf");
      expectColour(vertexColour(s), r.vertex, std::string(r.name) + ": vertex");
    }
    EXPECT_EQ(colourFlag(t), r.flag) << r.name;
  }
}

TEST_F(ColorKinds, TheColourCountsOnlyWhileTheModuleApplies) {
  // The window ends after frame 1: without keep affection the leaf is white
  // again from frame 2; with keep calling and keep affection it stays red.
  for (bool keep : {false, true}) {
    trunks.clear();
    // The colour and blend are the same in both passes, a red product into the leaf, so only the
    // two keep switches can account for a different last frame.
    Mom m = constant({1, 0, 0, 1}, 0, 0).window(0, 1);
    if (keep) m.keepCalling().keepAffection();
    FnkTrunk& t = play({{m}});
    const std::vector<modtest::Shot> shots = run(t, 4);
    ASSERT_EQ(shots.size(), 4u);
    expectColour(leafColour(shots[1]), {1, 0, 0, 1}, "inside");
    expectColour(leafColour(shots[3]), keep ? Colour{1, 0, 0, 1} : Colour{1, 1, 1, 1}, keep ? "kept" : "after");
  }
}

TEST_F(ColorKinds, TheSineRunsFromTroughToCrest) {
  struct Row {
    const char* name;
    float crest, trough, phase;
    // The phase is in degrees, and with a period of 4 each frame adds 90. The value is the middle
    // of crest and trough plus half of crest minus trough times the sine: phase 270 gives 0.5 -
    // 0.5 = 0, then 0.5, 1 and 0.5. With crest 0 and trough 1 the half swing is negative, which
    // mirrors the curve.
    std::vector<float> red;  // t = 0 to 3, period 4
  };
  const std::vector<Row> rows = {
      {"phase 270 starts at the trough", 1, 0, 270, {0, 0.5f, 1, 0.5f}},
      {"a crest below the trough keeps the trough at the low point", 0, 1, 270, {1, 0.5f, 0, 0.5f}},
      {"phase 0 starts between", 1, 0, 0, {0.5f, 1, 0.5f, 0}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    Mom m{201};
    // The period comes first, then a crest and trough pair for red.
    m.f(4).f(r.crest).f(r.trough);
    // Equal crest and trough pin green, blue and alpha at 1, so only red swings and only red is
    // compared below.
    for (int c = 0; c < 3; ++c) m.f(1).f(1);
    m.f(r.phase).i(0).i(0).i(0);
    FnkTrunk& t = play({{m}});
    const std::vector<modtest::Shot> shots = run(t, 4);
    ASSERT_EQ(shots.size(), 4u) << r.name;
    for (size_t f = 0; f < shots.size(); ++f) EXPECT_NEAR(shots[f].colour.r, r.red[f], 1e-4f) << r.name << " t=" << f;
  }
}

TEST_F(ColorKinds, RandomColoursDrawAsTheirModeSays) {
  // 202 in mode 3 draws from its first frame that takes time; at a step of 0
  // it keeps the white it starts from.
  FnkTrunk& t = play({{Mom{202}.f(0.25f).f(0.25f).f(0.5f).f(0.5f).f(0).f(0.5f).f(1).f(1).i(3).i(0).i(0)}});
  expectColour(leafColour(run(t, 2, 0.0f).back()), {1, 1, 1, 1}, "step 0");
  // This continues on the same trunk, so the draw that the two frames of step 0 held back happens
  // here.
  const modtest::Shot drawn = run(t, 1, 1.0f).back();
  expectColour({drawn.colour.r, drawn.colour.g, drawn.colour.a}, {0.25f, 0.5f, 1}, "single-valued ranges");
  // Blue is the one channel with a real range, 0 to 0.5, so only its bounds can be checked. The
  // upper bound also proves that a draw took place, since the starting white would be 1.
  EXPECT_GE(drawn.colour.b, 0.0f);
  EXPECT_LE(drawn.colour.b, 0.5f);
  // Mode 2 draws once when the window opens, even at a step of 0.
  trunks.clear();
  FnkTrunk& once = play({{Mom{202}.f(0.5f).f(0.5f).f(0).f(0).f(0).f(0).f(1).f(1).i(2).i(0).i(0)}});
  expectColour(leafColour(run(once, 1, 0.0f).back()), {0.5f, 0, 0, 1}, "mode 2");
  // 203 with a mode outside 0 to 3 draws a period of 0 and is disabled.
  trunks.clear();
  Mom sine{203};
  // None of the floats is 0, so the period of 0 that disables the module can come only from the
  // mode.
  for (int w = 0; w < 20; ++w) sine.f(1);
  FnkTrunk& bad = play({{sine.i(9).i(0).i(0).i(0)}});
  expectColour(leafColour(run(bad, 2).back()), {1, 1, 1, 1}, "203 mode 9");
  EXPECT_TRUE(moduleOf(leafOf(bad))->isFailed());
}

TEST_F(ColorKinds, GoalTracksMoveHoldAndStopEachOnItsOwn) {
  struct Row {
    const char* name;
    Mom mom;
    std::vector<Colour> want;  // frames 0 to 3
    // A track that has reached its goal and holds it still counts as active. Only the track that
    // stops for lack of time turns false.
    std::vector<bool> active;  // the tracks after them
  };
  // The false makes the key hold its goal. With the default, as in the timeless keys below, the
  // track would go on to the next key.
  const auto one = [](float goal, float duration) {
    return std::vector<std::vector<std::string>>{goalKey(goal, duration, false)};
  };
  // Two keys of no time that continue: the red track comes round without
  // time and stops at its goal.
  const std::vector<std::vector<std::string>> timeless = {goalKey(0.25f, 0), goalKey(0.75f, 0)};
  // A leg starts from white at frame 0 and moves by its share per frame: goal 0 over 2 frames
  // gives 1, 0.5, 0, and over 4 frames 1, 0.75, 0.5, 0.25. The timeless track passes 0.25 and
  // 0.75, comes back to key 0 and stops at 0.25 within the first frame. With interpolation 9 the
  // goal 0 shows at once although the key lasts 4.
  const std::vector<Row> rows = {
      {"a key of duration 0 jumps and holds",
       tracks(204, {one(0, 0), one(0.5f, 0), one(1, 0), one(0.25f, 0)}).i(0).i(0).i(0),
       {{0, 0.5f, 1, 0.25f}, {0, 0.5f, 1, 0.25f}, {0, 0.5f, 1, 0.25f}, {0, 0.5f, 1, 0.25f}},
       {true, true, true, true}},
      {"a linear leg from white, then holding",
       tracks(204, {one(0, 2), one(1, 0), one(1, 0), one(1, 0)}).i(0).i(0).i(0),
       {{1, 1, 1, 1}, {0.5f, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}},
       {true, true, true, true}},
      {"204 a timeless track stops while the others go on",
       tracks(204, {timeless, one(0, 4), one(1, 0), one(1, 0)}).i(0).i(0).i(0),
       {{0.25f, 1, 1, 1}, {0.25f, 0.75f, 1, 1}, {0.25f, 0.5f, 1, 1}, {0.25f, 0.25f, 1, 1}},
       {false, true, true, true}},
      {"205 the same with drawn keys",
       tracks(205, {{randomKey(0.25f, 0), randomKey(0.75f, 0)},
                    {randomKey(0, 4, false)},
                    {randomKey(1, 0, false)},
                    {randomKey(1, 0, false)}})
           .i(2)
           .i(0)
           .i(0)
           .i(0),
       {{0.25f, 1, 1, 1}, {0.25f, 0.75f, 1, 1}, {0.25f, 0.5f, 1, 1}, {0.25f, 0.25f, 1, 1}},
       {false, true, true, true}},
      {"an unknown interpolation blends fully to the goal",
       tracks(204, {{goalKey(0, 4, false, -1, 9)}, one(1, 0), one(1, 0), one(1, 0)}).i(0).i(0).i(0),
       {{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}},
       {true, true, true, true}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{r.mom}});
    const std::vector<modtest::Shot> shots = run(t, 4);
    ASSERT_EQ(shots.size(), r.want.size()) << r.name;
    for (size_t f = 0; f < shots.size(); ++f)
      expectColour(leafColour(shots[f]), r.want[f], std::string(r.name) + " frame " + std::to_string(f));
    // One stopped track must not disable the whole module, as the others still have to move.
    ASSERT_FALSE(moduleOf(leafOf(t))->isFailed()) << r.name;
    for (u32 c = 0; c < 4; ++c) {
      // The class given to moduleOf must match the kind that was played. Any row that is not 204
      // is read as the random goal class, so a further kind in the table needs its own branch.
      const bool active = r.mom.kind == 204 ? moduleOf<_fnmMaterialColorGoal>(leafOf(t))->track(c).active
                                            : moduleOf<_fnmMaterialColorRandomGoal>(leafOf(t))->track(c).active;
      EXPECT_EQ(active, r.active[c]) << r.name << " track " << c;
    }
  }
}

TEST_F(ColorKinds, ControlJumpsMoveOnlyTheChosenTracks) {
  struct Row {
    const char* name;
    s32 code, argument;
    Colour want;
  };
  // Every track: keys 0, 1 and 2 of goals 0.1, 0.2 and 0.3, no time,
  // holding; key 0 jumps to key 1.
  const std::vector<std::vector<std::string>> keys = {goalKey(0.1f, 0, false, 1), goalKey(0.2f, 0, false),
                                                      goalKey(0.3f, 0, false)};
  // The argument packs a key index in its upper 16 bits and a track mask in the lower ones: 2 *
  // 65536 + 5 is key 2 for bits 0 and 2, red and blue. Code 0 uses the mask alone and takes each
  // track's own jump index. 0xFFFF000F reads as key 65535, past the lists, where a signed reading
  // would give -1. Refused jumps leave every track at 0.1.
  const std::vector<Row> rows = {
      {"(1, key 2 and bits 0 and 2) moves red and blue", 1, 2 * 65536 + 5, {0.3f, 0.1f, 0.3f, 0.1f}},
      {"(0, bit 1) follows green's jump index", 0, 2, {0.1f, 0.2f, 0.1f, 0.1f}},
      {"(1, key 3) is past the lists", 1, 3 * 65536 + 15, {0.1f, 0.1f, 0.1f, 0.1f}},
      {"(2, ...) an unknown code", 2, 2 * 65536 + 15, {0.1f, 0.1f, 0.1f, 0.1f}},
      {"the key index is read unsigned", 1, static_cast<s32>(0xFFFF000Fu), {0.1f, 0.1f, 0.1f, 0.1f}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{tracks(204, {keys, keys, keys, keys}).i(0).i(0).i(0).controlId(5)}});
    // These frames settle all tracks on key 0, so a value other than 0.1 afterwards is the work of
    // the jump.
    run(t, 2);
    // The first argument has to match the controlId(5) given to the block above.
    moduleOf(leafOf(t))->_setMomentumControlId(5, r.code, r.argument);
    const std::vector<modtest::Shot> shots = run(t, 2);
    ASSERT_EQ(shots.size(), 2u);
    expectColour(leafColour(shots[1]), r.want, r.name);
  }
}

TEST_F(ColorKinds, TheCameraDistanceChoosesTheColour) {
  const auto key = [](float d, const Colour& c) {
    return std::vector<std::string>{Mom::real(d), Mom::real(c[0]), Mom::real(c[1]), Mom::real(c[2]), Mom::real(c[3])};
  };
  // Outside the keys the nearest colour holds, so 5 gives red and 25 gives blue. Between them the
  // channels blend linearly: 15 lies (15 - 10) / (20 - 10) = 0.5 of the way, half red and half
  // blue.
  const Mom mom = Mom{206}.i(0).i(0).list({key(10, {1, 0, 0, 1}), key(20, {0, 0, 1, 1})});
  struct Row {
    float distance;
    Colour want;
  };
  for (const Row& r :
       {Row{5, {1, 0, 0, 1}}, Row{10, {1, 0, 0, 1}}, Row{15, {0.5f, 0, 0.5f, 1}}, Row{25, {0, 0, 1, 1}}}) {
    trunks.clear();
    // The rows take z alone as the distance, which holds with the leaf at the origin. The camera
    // has to be moved before the frame runs, because the colour is computed there.
    env->_pCurrentCamera->_pCamera->vPosition = {0, 0, r.distance};
    FnkTrunk& t = play({{mom}});
    expectColour(leafColour(run(t, 1).back()), r.want, "distance " + std::to_string(r.distance));
  }
  // Without a camera the colour is not recomputed: the white it starts from.
  trunks.clear();
  // This comes last because the loop above dereferences the current camera.
  withoutCamera();
  FnkTrunk& t = play({{mom}});
  expectColour(leafColour(run(t, 1).back()), {1, 1, 1, 1}, "no camera");
}

TEST_F(ColorKinds, UnusableBlocksDisableTheModule) {
  struct Row {
    const char* name;
    Mom mom;
  };
  // The goal is 0, not 1, so a track block that wrongly still applied would darken the leaf and
  // fail the check for white.
  const auto one = std::vector<std::vector<std::string>>{goalKey(0, 0, false)};
  const auto drawn = std::vector<std::vector<std::string>>{randomKey(0, 0, false)};
  // Each row spoils one thing in a block that is otherwise complete.
  const std::vector<Row> rows = {
      {"206 an empty distance list", Mom{206}.i(0).i(0).list({})},
      {"206 no list", Mom{206}.i(0).i(0)},
      {"204 an empty track", tracks(204, {one, one, {}, one}).i(0).i(0).i(0)},
      {"205 an empty track", tracks(205, {drawn, drawn, drawn, {}}).i(2).i(0).i(0).i(0)},
      {"204 a counter word outside 0 to 3", tracks(204, {one, one, one, one}).i(4).i(0).i(0)},
      {"201 a period of 0", Mom{201}.f(0).f(1).f(0).f(1).f(0).f(1).f(0).f(1).f(0).f(0).i(0).i(0).i(0)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = play({{r.mom}});
    const std::vector<modtest::Shot> shots = run(t, 2);
    ASSERT_EQ(shots.size(), 2u) << r.name;
    EXPECT_TRUE(moduleOf(leafOf(t))->isFailed()) << r.name;
    expectColour(leafColour(shots[1]), {1, 1, 1, 1}, r.name);
    // A disabled module does not even mark the leaf as written, unlike a working one whose blend
    // changes nothing.
    EXPECT_FALSE(colourFlag(t)) << r.name;
  }
}

}  // namespace

}  // namespace color_test
