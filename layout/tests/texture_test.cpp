// The texture animation kinds 250 to 255 played through the runtime on the
// module test kit, over textures of three surfaces: which resource and
// surface a texture leaf shows each frame, the cell its UV rectangle maps,
// the end and the loop of a walk, and on a model leaf the UV offset of
// layer 0 (cells) or nothing (surfaces). Then the textured screen quad
// (611) over the same leaf: its corner tracks, its scroll and its draw.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layout/modules/FnmScreen.h"
#include "layout/modules/FnmTexture.h"
#include "layout/render/QvBlendMode.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvScreen.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/ModuleFixtures.h"

namespace texture_test {

namespace {

using modtest::Mom;

// What a leaf shows: (texture list index, surface), -1 for a texture
// outside the list.
using Shown = std::pair<int, int>;

std::vector<std::string> key(float duration, std::vector<int> words) {
  std::vector<std::string> k{Mom::real(duration)};
  for (int w : words) k.push_back(std::to_string(w));
  return k;
}

class TextureKinds : public modtest::ModuleSuite {
 protected:
  // Slots 0 and 1: textures of three surfaces; 2: a model; 3: another model
  // (no texture). A texture leaf lists slots 0, 1 and 3; a model leaf
  // shows the model with slots 0, 1 and 3 as its texture list.
  FnkTrunk& playOn(const Mom& mom, bool model = false) {
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::texturesChunk("a", 3)});
    r.slots.push_back({true, 1, datatest::texturesChunk("b", 3)});
    r.slots.push_back({true, 2, datatest::modelChunk("m")});
    r.slots.push_back({true, 3, datatest::modelChunk("n")});
    std::string text = "trunk\n  branch id=0\n";
    if (model) {
      text +=
          "    leaf kind=0 probability=100\n      resource list=1 slot=2\n      resource list=4 slot=0\n"
          "      resource list=4 slot=1\n      resource list=4 slot=3\n";
    } else {
      text +=
          "    leaf kind=8 probability=100\n      resource list=1 slot=0\n      resource list=1 slot=1\n"
          "      resource list=1 slot=3\n";
    }
    text += "      momentumList\n        " + mom.line() + "\n";
    load(text, &r);
    return another(0);
  }
  Shown shown(const FnkTrunk& t) const {
    const _fnkLeafStatus& s = leafOf(t)->_status;
    for (int slot = 0; slot < 2; ++slot) {
      if (s._pTexture == instance->GetResourcePtr(slot)) return {slot, s._textureParam};
    }
    return {-1, s._textureParam};
  }
  std::vector<Shown> walk(FnkTrunk& t, int n, float dt = 1.0f) {
    std::vector<Shown> out;
    for (int f = 0; f < n; ++f) {
      frame(t, dt);
      out.push_back(shown(t));
    }
    return out;
  }
  bool ended(const FnkTrunk& t) const { return (moduleOf(leafOf(t))->flags & _fnkBase::FLAG_ENDED) != 0; }
  bool failed(const FnkTrunk& t) const { return moduleOf(leafOf(t))->isFailed(); }
};

TEST_F(TextureKinds, TheKeyedKindsShowEachKeyForItsDurationThenEndOrLoop) {
  struct Row {
    const char* name;
    Mom mom;
    std::vector<Shown> want;  // frames 1 to 5
    bool ended;
  };
  const auto surfaces = [](int loop) { return Mom{250}.list({key(2, {0, 1}), key(2, {1, 2})}).i(loop).i(0); };
  const std::vector<Row> rows = {
      {"250 without the loop flag ends on its last key", surfaces(0), {{0, 1}, {0, 1}, {1, 2}, {1, 2}, {1, 2}}, true},
      {"250 with it starts again", surfaces(1), {{0, 1}, {0, 1}, {1, 2}, {1, 2}, {0, 1}}, false},
      {"255 always shows surface 0",
       Mom{255}.list({key(1, {1}), key(1, {0})}).i(1),
       {{1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}},
       false},
      {"251 takes its keys' surfaces too",
       Mom{251}.list({key(3, {1, 1, 4, 0, 5})}).i(0).i(0),
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
       true},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.mom);
    EXPECT_EQ(walk(t, 5), r.want) << r.name;
    EXPECT_EQ(ended(t), r.ended) << r.name;
    EXPECT_FALSE(failed(t)) << r.name;
  }
}

TEST_F(TextureKinds, KeysThatCannotBeShownOrTakeNoTimeDisable) {
  struct Row {
    const char* name;
    Mom mom;
  };
  const std::vector<Row> rows = {
      {"250 a cycle of durations 0", Mom{250}.list({key(0, {0, 0}), key(0, {1, 0})}).i(1).i(0)},
      {"250 a surface past the resource's", Mom{250}.list({key(1, {0, 3})}).i(0).i(0)},
      {"250 an index past the list", Mom{250}.list({key(1, {3, 0})}).i(0).i(0)},
      {"255 a model where a texture should be", Mom{255}.list({key(1, {2})}).i(0)},
      {"251 a grid without cells", Mom{251}.list({key(1, {0, 0, 0, 0, 0})}).i(0).i(0)},
      {"250 no keys", Mom{250}.list({}).i(0).i(0)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.mom);
    walk(t, 2);
    EXPECT_TRUE(failed(t)) << r.name;
  }
}

TEST_F(TextureKinds, ACellMapsItsPartOfTheGrid) {
  struct Row {
    int cell, columns, rows;
    std::vector<float> uv;
  };
  const std::vector<Row> rows = {
      {5, 4, 0, {0.25f, 0.25f, 0.5f, 0.5f}},
      {6, 4, 2, {0.5f, 0.5f, 0.75f, 1.0f}},
      {0, 1, 1, {0, 0, 1, 1}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(Mom{251}.list({key(10, {0, 0, r.columns, r.rows, r.cell})}).i(0).i(0));
    const modtest::Shot s = run(t, 1).back();
    EXPECT_EQ((std::vector<float>{s.ua, s.va, s.ub, s.vb}), r.uv) << "cell " << r.cell;
  }
}

TEST_F(TextureKinds, TheEasyCellWalkFollowsItsPlayMode) {
  struct Row {
    const char* name;
    int first, last, direction;
    std::vector<int> cells;  // each of five frames until the walk ends
    bool ended;
  };
  const std::vector<Row> rows = {
      {"forward past the grid's end", 6, 1, 0, {6, 7, 0, 1}, true},
      {"forward", 1, 3, 0, {1, 2, 3}, true},
      {"backward", 3, 1, 1, {3, 2, 1}, true},
      {"backward past cell 0", 1, 6, 1, {1, 0, 7, 6}, true},
      {"a single cell", 2, 2, 0, {2, 2, 2, 2, 2}, false},
  };
  for (const Row& r : rows) {
    trunks.clear();
    // Frame duration 1, a 4 x 2 grid of slot 0's surface 1, no loop.
    FnkTrunk& t = playOn(Mom{254}.f(1).i(4).i(2).i(0).i(1).i(r.first).i(r.last).i(0).i(r.direction).i(0));
    std::vector<int> cells;
    for (int f = 0; f < 5; ++f) {
      frame(t);
      if (!ended(t)) cells.push_back(moduleOf<_fnmTexturePatternAnimationEasy>(leafOf(t))->cellIndex());
    }
    EXPECT_EQ(cells, r.cells) << r.name;
    EXPECT_EQ(ended(t), r.ended) << r.name;
    EXPECT_EQ(shown(t), (Shown{0, 1})) << r.name;
  }
  // The UV rectangle maps the cell while the walk runs, and the whole
  // surface once it ended.
  trunks.clear();
  FnkTrunk& t = playOn(Mom{254}.f(1).i(4).i(2).i(0).i(1).i(6).i(7).i(0).i(0).i(0));
  const std::vector<modtest::Shot> shots = run(t, 3);
  EXPECT_EQ((std::vector<float>{shots[0].ua, shots[0].va, shots[0].ub, shots[0].vb}),
            (std::vector<float>{0.5f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ((std::vector<float>{shots[2].ua, shots[2].va, shots[2].ub, shots[2].vb}), (std::vector<float>{0, 0, 1, 1}));
}

TEST_F(TextureKinds, TheEasySurfaceWalkCrossesResourcesAndCatchesUpWithLongSteps) {
  // From (0, 2) to (1, 0): two surfaces, then the end.
  FnkTrunk& t = playOn(Mom{253}.f(1).i(0).i(2).i(1).i(0).i(0).i(0));
  EXPECT_EQ(walk(t, 3), (std::vector<Shown>{{0, 2}, {1, 0}, {1, 0}}));
  EXPECT_TRUE(ended(t));
  // Steps of 2.5 frame durations: several surfaces a frame, and with the
  // loop flag round again.
  trunks.clear();
  FnkTrunk& fast = playOn(Mom{253}.f(1).i(0).i(0).i(1).i(2).i(1).i(0));
  EXPECT_EQ(walk(fast, 3, 2.5f), (std::vector<Shown>{{0, 2}, {1, 1}, {0, 1}}));
  // A time step far past the walk's length (6000001 surfaces on, one past
  // a whole number of walks) walks only what is left after whole walks.
  trunks.clear();
  FnkTrunk& huge = playOn(Mom{253}.f(1).i(0).i(0).i(1).i(2).i(1).i(0));
  walk(huge, 1, 6.0e6f + 2.0f);
  EXPECT_FALSE(failed(huge));
  EXPECT_EQ(shown(huge), (Shown{0, 1}));
}

TEST_F(TextureKinds, TheEasyWalksRefuseRangesTheyCannotShow) {
  struct Row {
    const char* name;
    Mom mom;
  };
  const std::vector<Row> rows = {
      {"253 a walk reaching a model in the list", Mom{253}.f(1).i(1).i(2).i(2).i(0).i(0).i(0)},
      {"253 a frame duration below 0.0001", Mom{253}.f(0.00001f).i(0).i(0).i(1).i(0).i(0).i(0)},
      {"253 the first surface after the last", Mom{253}.f(1).i(0).i(2).i(0).i(1).i(0).i(0)},
      {"254 a direction other than 0 and 1", Mom{254}.f(1).i(4).i(2).i(0).i(1).i(1).i(3).i(0).i(2).i(0)},
      {"254 a cell outside the grid", Mom{254}.f(1).i(4).i(2).i(0).i(1).i(1).i(8).i(0).i(0).i(0)},
      {"254 a surface past the resource's", Mom{254}.f(1).i(4).i(2).i(0).i(3).i(1).i(2).i(0).i(0).i(0)},
      {"254 a grid without cells", Mom{254}.f(1).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.mom);
    walk(t, 3);
    EXPECT_TRUE(failed(t)) << r.name;
  }
}

TEST_F(TextureKinds, OnAModelLeafTheCellKindsMoveLayerZeroAndTheOthersOnlyCheck) {
  struct Row {
    const char* name;
    Mom mom;
    float u, v;
  };
  const std::vector<Row> rows = {
      {"251", Mom{251}.list({key(10, {1, 2, 4, 2, 6})}).i(0).i(0), 0.5f, 0.5f},
      {"254", Mom{254}.f(1).i(4).i(0).i(0).i(1).i(5).i(6).i(0).i(0).i(0), 0.25f, 0.25f},
      {"250", Mom{250}.list({key(10, {1, 2})}).i(0).i(0), 0, 0},
      {"253", Mom{253}.f(1).i(0).i(1).i(1).i(2).i(0).i(0), 0, 0},
      {"255", Mom{255}.list({key(10, {1})}).i(0), 0, 0},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.mom, true);
    frame(t);
    const _fnkLeafStatus& s = leafOf(t)->_status;
    ASSERT_NE(s._pObject, nullptr) << r.name;
    float u = -1, v = -1;
    s._pObject->GetUvOffset(0, &u, &v);
    EXPECT_EQ(u, r.u) << r.name;
    EXPECT_EQ(v, r.v) << r.name;
    EXPECT_FALSE(failed(t)) << r.name;
    frame(t);
    EXPECT_EQ(s._pTexture, nullptr) << r.name << ": no texture of a quad on a model leaf";
  }
}

// A screen quad (611) in screen space at z 0.5 with (uA, vA) = (0, 0),
// (uB, vB) = (1, 1), the scroll and its pause, and the four corners' data.
Mom screen(float du, int pauseFirst, int pauseLast, const std::vector<std::vector<std::string>>& corners,
           int vertexColour = 0) {
  Mom m = Mom{611}.i(2).i(1).i(3).i(0).i(0).f(du).f(0).i(pauseFirst).i(pauseLast).f(0.5f).f(0).f(0).f(1).f(1);
  for (const auto& c : corners) m.list({c});
  return m.i(vertexColour);
}
// A corner's data: position start and end with their times, colour
// (A, R, G, B) start and end with their times.
std::vector<std::string> corner(std::vector<float> from, std::vector<float> to, int t0, int t1,
                                std::vector<float> c0 = {255, 255, 255, 255},
                                std::vector<float> c1 = {255, 255, 255, 255}, int ct0 = 0, int ct1 = 0) {
  std::vector<std::string> w;
  for (float v : from) w.push_back(Mom::real(v));
  for (float v : to) w.push_back(Mom::real(v));
  w.push_back(std::to_string(t0));
  w.push_back(std::to_string(t1));
  for (float v : c0) w.push_back(Mom::real(v));
  for (float v : c1) w.push_back(Mom::real(v));
  w.push_back(std::to_string(ct0));
  w.push_back(std::to_string(ct1));
  return w;
}

class ScreenQuad : public TextureKinds {
 protected:
  const _fnmTexScreen& module(const FnkTrunk& t) const { return *moduleOf<_fnmTexScreen>(leafOf(t)); }
};

TEST_F(ScreenQuad, EachCornerFollowsItsTracksOneFrameBehind) {
  const auto still = corner({0, 0}, {0, 0}, 0, 0);
  FnkTrunk& t = playOn(screen(0, 0, 0,
                              {corner({0, 0}, {10, 20}, 2, 4), corner({7, 8}, {50, 50}, 3, 3),
                               corner({0, 0}, {0, 0}, 0, 0, {255, 255, 0, 0}, {0, 255, 0, 0}, 0, 2), still}));
  std::vector<float> x, y, alpha;
  for (int f = 0; f < 6; ++f) {
    frame(t);
    const auto& v = module(t).vertices();
    x.push_back(v[0].x);
    y.push_back(v[0].y);
    alpha.push_back(v[2].color.a);
    EXPECT_EQ(v[1].x, 7.0f) << "equal times keep the start, frame " << f;
    EXPECT_EQ(v[1].y, 8.0f) << "equal times keep the start, frame " << f;
  }
  EXPECT_EQ(x, (std::vector<float>{0, 0, 0, 0, 5, 10}));
  EXPECT_EQ(y, (std::vector<float>{0, 0, 0, 0, 10, 20}));
  EXPECT_EQ(alpha, (std::vector<float>{255, 255, 127, 0, 0, 0}));
  EXPECT_EQ(module(t).vertices()[2].color.r, 255);
  // A step of 0 freezes the tracks and the quad.
  trunks.clear();
  FnkTrunk& frozen = playOn(screen(0.1f, 0, -1, {corner({0, 0}, {10, 20}, 0, 4), still, still, still}));
  frame(frozen);
  frame(frozen);
  const std::array<QvTextureVertex, 4> before = module(frozen).vertices();
  frames(frozen, 3, 0.0f);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(module(frozen).vertices()[c].x, before[c].x) << c;
    EXPECT_EQ(module(frozen).vertices()[c].u, before[c].u) << c;
  }
}

TEST_F(ScreenQuad, TheTextureScrollsOutsideItsPauseAndWrapsAllCornersTogether) {
  const auto still = corner({0, 0}, {0, 0}, 0, 0);
  struct Row {
    const char* name;
    int first, last, frames;
    std::vector<float> u;  // the four corners' u after the frames
  };
  const std::vector<Row> rows = {
      {"no pause: eight frames", 0, -1, 8, {-1.0f, -1.0f, 0, 0}},
      {"the ninth falls below -1: 1 added to all", 0, -1, 9, {-0.125f, -0.125f, 0.875f, 0.875f}},
      {"paused from 3 to 5: frames 0 to 2 and 6", 3, 5, 7, {-0.5f, -0.5f, 0.5f, 0.5f}},
      {"equal pause values: never", 4, 4, 7, {0, 0, 1, 1}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(screen(0.125f, r.first, r.last, {still, still, still, still}));
    frames(t, r.frames);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(module(t).vertices()[c].u, r.u[c], 1e-5f) << r.name << " corner " << c;
    EXPECT_EQ(module(t).vertices()[1].v, 1.0f) << r.name << ": v keeps";
  }
}

TEST_F(ScreenQuad, ItDrawsOneStripAndLeavesTheEnvironmentAsItFoundIt) {
  const auto still = corner({0, 0}, {0, 0}, 0, 0);
  FnkTrunk& t = playOn(screen(0, 0, 0, {still, still, still, still}, 1));
  const u32 flagsBefore = env->GetAttribute()->flags;
  const u16 groupBefore = env->_sortGroup;
  const u32 slots = env->_primitiveCount;
  frames(t, 3);
  EXPECT_EQ(env->_primitiveCount, slots + 6) << "the leaf's own quad and the strip, each frame";
  EXPECT_EQ(env->GetAttribute()->flags, flagsBefore);
  EXPECT_EQ(env->_sortGroup, groupBefore) << "the sort group offset does not add up over frames";
  // The quad's texture is its draw's only: a strip drawn after it without a
  // texture of its own (a particle system's, say) stays untextured.
  EXPECT_EQ(env->_pTexture, nullptr);
  const u32 before = main->getPacketNumber();
  QvPolygon2DDrawStrip(module(t).vertices().data(), 4, 0);
  ASSERT_EQ(main->getPacketNumber(), before + 1);
  EXPECT_EQ(main->getPacket(before)->primitive.attribute->pTexture, nullptr);
  // The corners take the leaf vertex colour: opaque white.
  EXPECT_EQ(module(t).vertices()[3].color.r, 255);
  EXPECT_EQ(module(t).vertices()[3].color.a, 255);
  // Without a texture on the leaf, or without a corner's data, nothing.
  for (const Mom& m : {screen(0, 0, 0, {still, still, still, still}), Mom{611}.i(2).i(0)}) {
    trunks.clear();
    load(modtest::layout({{m}}));
    FnkTrunk& bare = another(0);
    frames(bare, 2);
    EXPECT_TRUE(moduleOf(leafOf(bare))->isFailed());
  }
}

TEST_F(ScreenQuad, TheDrawSetsItsAttributeAndTheLeafsTexture) {
  const auto still = corner({0, 0}, {0, 0}, 0, 0);
  // blend | cut | draw mode | flags, blend byte, cut value, mode bits on an
  // attribute of flags 0x10 and mode bits 0xE6
  struct Row {
    int blend, cut, drawMode;
    u32 flags;
    u8 blendByte;
    float scale;
    u8 modeBits;
  };
  const Row rows[] = {
      {3, 0, 0, 0x810, 3, 1.0f, 0xE0},
      {0x1FF, 1, 1, 0x2000000, 0xFF, 0.5f, 0xE1},
      {2, 0, 2, 0x810, 2, 1.0f, 0xE3},
      {4, 0, 5, 0x810, 4, 1.0f, 0xE6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.blend << " " << r.cut << " " << r.drawMode);
    Mom m = Mom{611}.i(2).i(0).i(r.blend).i(r.cut).i(r.drawMode).f(0).f(0).i(0).i(0).f(0.5f).f(0).f(0).f(1).f(1);
    for (int c = 0; c < 4; ++c) m.list({still});
    trunks.clear();
    FnkTrunk& t = playOn(m.i(0));
    const u32 before = main->getPacketNumber();
    frame(t);
    const ov::scenePacket* strip = nullptr;
    for (u32 i = before; i < main->getPacketNumber() && strip == nullptr; ++i) {
      if (main->getPacket(i)->kind == ov::scenePacket::kPrimitive) strip = main->getPacket(i);
    }
    ASSERT_NE(strip, nullptr);
    QvAttribute a;
    a.flags = 0x10;
    a.modeBits = 0xE6;
    module(t).setAttribute(&a);
    EXPECT_EQ(a.flags, r.flags);
    EXPECT_EQ(a.blendMode, r.blendByte);
    EXPECT_EQ(a._scale, r.scale);
    EXPECT_EQ(a.modeBits, r.modeBits);
    // The strip is the frame's first primitive (the leaf's own quad follows),
    // with the leaf's texture and the blend class of the mode.
    const QvTexture* leafTexture = leafOf(t)->_status._pTexture;
    ASSERT_NE(leafTexture, nullptr);
    EXPECT_EQ(strip->primitive.count, 4u);
    EXPECT_EQ(strip->primitive.attribute->pTexture, leafTexture->GetSurface(0));
    EXPECT_EQ(strip->primitive.attribute->ulBlendMode, QvBlendClassOf(r.blendByte));
  }
}

TEST_F(ScreenQuad, AFrameBufferTextureScalesTheUvsByTheWindowOverTheTexture) {
  const auto still = corner({0, 0}, {0, 0}, 0, 0);
  FnkTrunk& t = playOn(screen(0, 0, 0, {still, still, still, still}));
  frame(t);
  _fnkLeaf* leaf = leafOf(t);
  const QvTexture* texture = leaf->_status._pTexture;
  ASSERT_NE(texture, nullptr);
  const ov::_sSerial::_sTexture* surface = texture->GetSurface(0);
  ASSERT_NE(surface, nullptr);
  f32 ax = 1.0f, ay = 1.0f;
  QvScreen::GetAspect2D(&ax, &ay);
  const float su = QvScreen::GetWidth() / static_cast<float>(surface->width) * ax;
  const float sv = QvScreen::GetHeight() / static_cast<float>(surface->height) * ay;
  ASSERT_NE(su, 1.0f) << "the window is not the texture's size";
  // The flag as the leaf carries it when its texture is the frame buffer's;
  // the corners take their coordinates as the window opens.
  leaf->_status._flags |= 0x0008;
  ZvMatrix m = leaf->_matrix;
  moduleOf(leaf)->ExecCalling1st(&m, 1.0f);
  const auto& v = module(t).vertices();
  const float us[4] = {0, 0, su, su}, vs[4] = {0, sv, 0, sv};
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(v[c].u, us[c]) << c;
    EXPECT_FLOAT_EQ(v[c].v, vs[c]) << c;
  }
}

}  // namespace

}  // namespace texture_test
