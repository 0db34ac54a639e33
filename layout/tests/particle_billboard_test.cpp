// The billboard particle kind (100) on the module test kit: one particle
// system drawn under each placement, the keyed wind, the setup handed to
// the system, and what disables the module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/modules/FnmParticleBillboard.h"
#include "layout/render/QvEnv.h"
#include "layout/tests/ParticleFixtures.h"

namespace particle_billboard_test {

namespace {

using modtest::Mom;
using Vertex = rendertest::EngineVertex;
using Rows = std::vector<std::vector<std::string>>;

constexpr u32 kPlacements = 70, kWind = 69;

// A placement entry: translation, rotation (degrees), scale.
std::vector<std::string> place(float x, float y, float z, float sx = 1.0f) {
  return {Mom::real(x), Mom::real(y), Mom::real(z), "0.0", "0.0", "0.0", Mom::real(sx), "1.0", "1.0"};
}
// A wind key whose x is v, y and z 0, of the duration given; interpolation
// 3 jumps to the target at once.
std::vector<std::string> windKey(float v, float duration, bool add, int random = 2, float vMax = -1.0f,
                                 int interpolation = 3) {
  const std::string x = Mom::real(v), xMax = Mom::real(vMax < 0.0f ? v : vMax), d = Mom::real(duration);
  return {std::to_string(random), add ? "1" : "0", x, xMax, "0.0", "0.0", "0.0", "0.0", d, d,
          std::to_string(interpolation), "1.0", "1.0", "0"};
}

// Kind 100's block: 4 particles born together at the emitter point, living
// 100 and moving along +x at 1, size 0 (all corners on the centre), white,
// blend 3, one placement at the origin, no wind.
struct Block : particletest::Block {
  Block() : particletest::Block(100, _fnmParticleBillboard::kWords, 0, 0) {
    i(2, 3).i(4, 4).f(7, 100.0f).i(9, 1).i(11, 2).f(17, 1.0f).f(43, 1.0f);
    for (u32 w = 48; w < 56; ++w) f(w, 1.0f);
    for (u32 w = 61; w < 65; ++w) f(w, 1.0f);
    placements({place(0, 0, 0)});
  }
  Block& f(u32 w, float v) { return particletest::Block::f(w, v), *this; }
  Block& i(u32 w, s64 v) { return particletest::Block::i(w, v), *this; }
  Block& placements(const Rows& rows) { return words[kPlacements] = listOf(rows), *this; }
  // Wind mode 1 with the keys.
  Block& wind(const Rows& keys, bool loop = false) {
    i(67, 1).i(68, loop ? 1 : 0);
    return words[kWind] = listOf(keys), *this;
  }
  static std::string listOf(const Rows& rows) {
    Mom m{0};
    m.list(rows);
    return m.words.back();
  }
};

class ParticleBillboard : public particletest::ParticleSuite {
 protected:
  using ParticleSuite::playOn;
  FnkTrunk& playOn(const Block& b) { return playOn(std::vector<Mom>{b.mom()}); }
  static _fnmParticleBillboard& pb(const FnkTrunk& t, u32 i = 0, u32 leaf = 0) {
    return *moduleOf<_fnmParticleBillboard>(leafOf(t, 0, leaf), i);
  }
  // The first vertex of each upload queued since `from`.
  std::vector<Vertex> firstVertices(u32 from) const {
    std::vector<Vertex> out;
    for (u32 k = from; k < queued(); ++k) {
      if (packet(k).kind == ov::scenePacket::kPrimitive)
        out.push_back(*static_cast<const Vertex*>(packet(k).primitive.vertices));
    }
    return out;
  }
};

TEST_F(ParticleBillboard, EachPlacementDrawsTheOneSystemUnderItsOwnMatrix) {
  FnkTrunk& t = playOn(Block{}.placements({place(10, 0, 0), place(0, 20, 0), place(-5, 0, 0, 2.0f)}));
  for (int f = 0; f < 3; ++f) {
    const u32 before = queued();
    frame(t, 1.0f);
    const KfParticleBillboard* s = pb(t).system();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->liveCount, 4);
    const std::vector<Vertex> v = firstVertices(before);
    ASSERT_EQ(v.size(), 3u) << "one upload per placement";
    // The same particle under each matrix: x at the system's own x.
    const float x = s->pDraw[s->liveCount - 1].x;
    EXPECT_FLOAT_EQ(v[0].x, 10.0f + x);
    EXPECT_FLOAT_EQ(v[1].x, x);
    EXPECT_FLOAT_EQ(v[1].y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].x, -5.0f + 2.0f * x) << "scaled by its placement";
    EXPECT_FLOAT_EQ(x, static_cast<float>(f)) << "stepped once a frame to the module's time";
  }
  // The leaf's texture is the particles' only: later strips without a
  // texture of their own do not take it.
  EXPECT_EQ(env->_pTexture, nullptr);
}

TEST_F(ParticleBillboard, TheKeyedWind) {
  const float step = 0.5f;
  struct Row {
    const char* name;
    Rows keys;
    bool loop;
    std::vector<float> wind;  // x after each frame
    bool finished;
  };
  const std::vector<Row> rows = {
      {"add keys grow the wind by v × step a frame", {windKey(2, 100, true)}, false, {1, 2, 3}, false},
      {"set keys give v", {windKey(2, 100, false)}, false, {2, 2, 2}, false},
      {"a key of duration 0 reaches its target at once", {windKey(3, 0, false), windKey(3, 100, false)}, false,
       {3, 3, 3}, false},
      {"only zero-duration keys end the wind after one pass though they loop",
       {windKey(1, 0, false), windKey(4, 0, false)}, true, {0, 0, 0}, true},
      {"without the loop the wind ends at the last key and stays", {windKey(2, 1, false)}, false, {2, 2, 2}, true},
      {"keys far shorter than the step stop taking keys within the frame",
       {windKey(1, 1e-30f, false), windKey(3, 1e-30f, false)}, true, {1, 1, 1}, false},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(Block{}.wind(r.keys, r.loop));
    std::vector<float> x;
    for (size_t f = 0; f < r.wind.size(); ++f) {
      frame(t, step);
      x.push_back(pb(t).wind().x);
    }
    EXPECT_EQ(x, r.wind) << r.name;
    EXPECT_EQ((pb(t).flags & _fnmParticleBillboard::FLAG_WIND_FINISHED) != 0, r.finished) << r.name;
  }
  // A zero-duration key's target is the key value from construction on.
  trunks.clear();
  FnkTrunk& t = playOn(Block{}.wind({windKey(7, 0, false), windKey(1, 100, false, 2, 1, 0)}));
  frame(t, 0.0f);
  EXPECT_EQ(pb(t).windValue().x, 7.0f) << "the linear leg starts from the zero-duration key's target";
}

TEST_F(ParticleBillboard, TableWindsDifferBetweenSiblingLeavesAndAgreeOnOneLeaf) {
  // Random type 0 over 0 to 256: siblings read consecutive table entries.
  const Mom m = Block{}.wind({windKey(0, 0, false, 0, 256), windKey(0, 100, false, 0, 256)}).mom();
  FnkTrunk& t = play({{m, m}}, 2);
  frame(t, 1.0f);
  EXPECT_NE(pb(t, 0, 0).windValue().x, pb(t, 0, 1).windValue().x);
  EXPECT_EQ(pb(t, 0, 0).windValue().x, pb(t, 1, 0).windValue().x);
}

TEST_F(ParticleBillboard, WindModeTwoStepsAsModeZeroAndARatioOfOneKeepsTheSystems) {
  // Random discs of births with a random spread of speeds.
  auto positions = [this](const Block& b) {
    trunks.clear();
    ov::_sRandom::initRandMT(7);
    FnkTrunk& t = playOn(b);
    for (int f = 0; f < 4; ++f) frame(t, 0.5f);
    std::vector<float> out;
    const KfParticleBillboard* s = pb(t).system();
    for (s32 k = 0; s != nullptr && k < s->liveCount; ++k) out.insert(out.end(), {s->pDraw[k].x, s->pDraw[k].z});
    return out;
  };
  const Block disc = Block{}.f(20, 0.5f).f(22, 0.5f).i(11, 0).f(12, 2.0f);
  const std::vector<float> still = positions(disc);
  EXPECT_EQ(still.size(), 8u);
  EXPECT_EQ(positions(Block{disc}.i(67, 2)), still);
  EXPECT_NE(positions(Block{disc}.wind({windKey(5, 100, false)})), still) << "a real wind moves the births";
  trunks.clear();
  FnkTrunk& same = playOn(Block{});
  frame(same);
  const float own = pb(same).system()->ratioY;
  trunks.clear();
  FnkTrunk& half = playOn(Block{}.f(43, 0.5f));
  frame(half);
  EXPECT_EQ(pb(half).system()->ratioY, 0.5f);
  EXPECT_EQ(own, 1.0f);
}

TEST_F(ParticleBillboard, WhatCannotWorkDisablesTheModule) {
  struct Row {
    const char* name;
    Block block;
    bool ended;
  };
  const std::vector<Row> rows = {
      {"no placement", Block{}.placements({}), true},
      {"a particle count of 0", Block{}.i(4, 0), true},
      {"a negative particle count", Block{}.i(4, -3), true},
      {"a count too large to size", Block{}.i(4, 0x7FFFFFFF), true},
      {"an empty wind list in wind mode 1", Block{}.wind({}), false},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.block);
    const u32 before = queued();
    frame(t);
    frame(t);
    EXPECT_TRUE(pb(t).isDisabled()) << r.name;
    EXPECT_EQ(pb(t).isEnded(), r.ended) << r.name;
    EXPECT_EQ(pb(t).system(), nullptr) << r.name;
    EXPECT_TRUE(firstVertices(before).empty()) << r.name;
  }
  // A texture index past the leaf's textures draws nothing but runs.
  trunks.clear();
  FnkTrunk& t = playOn(Block{}.i(0, 5));
  const u32 before = queued();
  frame(t);
  EXPECT_FALSE(pb(t).isDisabled());
  EXPECT_TRUE(firstVertices(before).empty());
}

TEST_F(ParticleBillboard, AfterTheWindowWithKeepCallingTheSystemIsReleased) {
  Mom m = Block{}.mom();
  m.window(0.0f, 1.5f);
  FnkTrunk& t = playOn(std::vector<Mom>{m});
  frame(t);
  EXPECT_NE(pb(t).system(), nullptr);
  frame(t);
  frame(t);
  frame(t);
  EXPECT_EQ(pb(t).system(), nullptr);
  EXPECT_TRUE(pb(t).isEnded());
  EXPECT_FALSE(pb(t).isDisabled());
}

}  // namespace

}  // namespace particle_billboard_test
