// The history ribbons played through the runtime on the module test kit:
// the blur belt (120) on two nodes of a fixture blade the test moves, the
// billboard tail (122) behind a leaf the trunk moves, and the node belt
// (121) along the blade's chain of three nodes. Slots, the belt
// clock, the pause, alphas and the fade, the revision shapes, the widths and
// the twist, and the blocks that leave a module inert.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/SceneObject.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "layout/modules/FnmBelt.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/ModuleFixtures.h"

namespace belt_test {

namespace {

using modtest::Mom;

// One edge of the blur belt: the node it rides on, its offset from that node, its colour and its
// revision. The members stand in the order in which BeltBlock::mom() writes them. Colours are
// floats that may leave 0 to 1; the module clamps them.
struct Edge {
  s32 node = 0;
  float ox = 0, oy = 0, oz = 0;
  float r = 1, g = 1, b = 1, alpha = 1;
  s32 revision = 0;
  float amount = 0, push = 0;
};

// Parameters of a blur belt with defaults that run: a negative end never ends, and the fade has to
// stay above 0 or the module fails. A history of n keeps n + 1 slots and a segment word of n gives
// n + 1 pairs, so these defaults make five of both. Edge A rides on the hilt and edge B on the
// tip.
struct BeltBlock {
  s32 timeSource = 0;
  float start = 0, end = -1, fade = 1;
  s32 history = 4, segments = 4;
  float decrease = 0;
  s32 uvMode = 0, blend = 3;
  Edge a{0}, b{1};
  float approach = 0;

  Mom mom() const {
    Mom m{120};
    // The block is positional: the order of these calls is its layout, and a call added or dropped
    // shifts the words behind it. Nine words here, eleven for an edge and five at the end make 36.
    m.i(timeSource).f(start).f(end).f(fade).i(history).i(segments).f(decrease).i(uvMode).i(blend);
    for (const Edge& e : {a, b}) {
      m.i(e.node).f(e.ox).f(e.oy).f(e.oz).f(e.r).f(e.g).f(e.b).f(e.alpha).i(e.revision).f(e.amount).f(e.push);
    }
    return m.f(approach).f(0).f(2048).f(0).f(768);
  }
};

// Parameters of a billboard tail. It shares its first nine words with the blur belt's block; node
// -1 follows the leaf, while a node number follows that node of the coordinate object.
struct TailBlock {
  s32 timeSource = 0;
  float start = 0, end = -1, fade = 1;
  s32 history = 4, segments = 4;
  float decrease = 0;
  s32 uvMode = 0, blend = 3, node = -1;
  float head = 2, tail = 2;
  s32 twist = 0, linear = 0;
  float r = 1, g = 1, b = 1, alpha = 1, approach = 0;

  Mom mom() const {
    Mom m{122};
    // Positional like the belt's block: ten words here, twelve on the next line and four at the
    // end make 26.
    m.i(timeSource).f(start).f(end).f(fade).i(history).i(segments).f(decrease).i(uvMode).i(blend).i(node);
    m.f(head).f(tail).i(twist).i(linear).f(0).f(0).f(0).f(r).f(g).f(b).f(alpha).f(approach);
    return m.f(0).f(2048).f(0).f(768);
  }
};

// A node key: node, full width, offset, alpha, red, green, blue.
std::vector<std::string> nodeKey(int node, float width, float alpha = 1, float red = 1) {
  // Nine words a key. Alpha stands before the colour, which is also the order of this function's
  // parameters; green and blue stay at 1.
  return {std::to_string(node), Mom::real(width), "0.0", "0.0", "0.0", Mom::real(alpha), Mom::real(red), "1.0", "1.0"};
}
// The keys go last, as one list word behind the five plain words.
Mom nodeBelt(int pairs, int duration, int preRun, const std::vector<std::vector<std::string>>& keys) {
  return Mom{121}.i(pairs).i(duration).f(0).i(preRun).i(3).list(keys);
}
// The middle key differs from both ends in width, alpha and red, so a blend at the wrong key or
// fraction shows in the numbers. Three keys make two stretches: the head's key is 0 or 1, and
// resting on the last key reads as key 1 with fraction 1.
const std::vector<std::vector<std::string>> kChain = {nodeKey(0, 2, 1, 1), nodeKey(1, 6, 0.5f, 0), nodeKey(2, 2, 1, 1)};

// Plays one module on one leaf and hands out the module to look into. The three-node blade is
// built anew for each test; place() moves its nodes and moveLeaf() the trunk, and both have to
// come before the frame that shall record the new place.
class Belts : public modtest::ModuleSuite {
 protected:
  void SetUp() override {
    ModuleSuite::SetUp();
    // The blade: "hilt" at the origin and "tip" 10 above it, its child.
    auto* header = blade.addShapeHeader("quad", {{blade.addQuad("q"), blade.addMaterial("m")}});
    auto* skeleton = blade.addSkeleton("blade");
    blade.addBone(skeleton, "hilt", {.shapeHeader = header});
    blade.addBone(skeleton, "tip", {.parent = "hilt", .translation = {0, 10, 0}});
    blade.addBone(skeleton, "point", {.parent = "tip", .translation = {0, 10, 0}});
    model = std::make_unique<QvModel>(blade.database(), false);
    object = std::make_unique<QvObject3D>(model.get(), nullptr);
  }
  void TearDown() override {
    // Users go before what they use: the trunks hold the object's pointer, and the object was made
    // over the model.
    trunks.clear();
    object.reset();
    model.reset();
    ModuleSuite::TearDown();
  }

  // Node i's local place (the tip is relative to the hilt).
  void place(u32 node, float x, float y, float z) {
    auto* n = static_cast<ov::_sSceneNode*>(object->_pSceneObject->_pTreeArray[0]->getNode(node));
    ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
    // The matrix is replaced, not added to, so places are absolute. Moving node 0 carries the
    // whole chain along, while placing node 1 would also overwrite its 10 units above the hilt.
    m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
    n->setLocalMatrix(&m);
  }
  // A layout of one leaf with a texture of one surface (kind 8) or none (7).
  FnkTrunk& playOne(const Mom& mom, bool textured, bool coordinate) {
    // Mode 1 takes the trunk's coordinate object every frame.
    std::string text = coordinate ? "trunk\n  branch id=0 coordinateMode=1 node=-1\n" : "trunk\n  branch id=0\n";
    fnkwriter::FnrDescription r;
    if (textured) {
      r.slots.push_back({true, 0, datatest::texturesChunk("belt", 1)});
      text += "    leaf kind=8 probability=100\n      resource list=1 slot=0\n";
    } else {
      text += "    leaf kind=7 probability=100\n";
    }
    text += "      momentumList\n        " + mom.line() + "\n";
    load(text, textured ? &r : nullptr);
    FnkTrunk& t = another(0);
    // Set after the trunk has started but before its first frame, so the first slot is already
    // recorded on the nodes.
    if (coordinate) t.SetCoordinateObject(object.get());
    return t;
  }
  template <class T>
  T* belt(const FnkTrunk& t) const {
    return moduleOf<T>(leafOf(t));
  }
  static KfVector at(const QvTextureVertex& v) { return {v.x, v.y, v.z, 0}; }
  // Moves the leaf: the trunk's coordinate matrix.
  static void moveLeaf(FnkTrunk& t, float x, float y, float z) {
    // Reset first, so that x, y and z are a place and not a step from the last one.
    ZvMatrixInit(&t._status._coordinate);
    ZvMatrixTranslateXYZ(&t._status._coordinate, x, y, z);
  }

  ov::sdb::SceneBuilder blade{"blade"};
  std::unique_ptr<QvModel> model;
  std::unique_ptr<QvObject3D> object;
};

u8 alphaOf(const QvTextureVertex& v) { return v.color.a; }

// With four slots and the hilt at x = f in frame f, the newest slot runs 0, 1, 2, 3 and then stays
// at 3 while the contents move down. In frame 4 the point of frame 0 is dropped and slot 0 holds x
// = 1.
TEST_F(Belts, TheBeltFillsOneSlotAFrameAndOnceFullDropsTheOldest) {
  BeltBlock block;
  block.history = 3;  // four slots
  FnkTrunk& t = playOne(block.mom(), false, true);
  std::vector<u32> packets;
  for (int f = 0; f < 7; ++f) {
    place(0, static_cast<float>(f), 0, 0);
    // The packet list keeps growing over the frames, so a frame's share is the difference of two
    // counts.
    const u32 before = queued();
    frame(t);
    packets.push_back(queued() - before);
    const FnmBeltHistory& h = belt<_fnmBlurBelt>(t)->history();
    if (f == 0) {
      EXPECT_TRUE(h.filled(0));
      EXPECT_FALSE(h.filled(1)) << "the first frame records slot 0 only";
    } else {
      EXPECT_EQ(h.slot, std::min<u32>(f, 3)) << f;
      EXPECT_EQ(h.point(0, h.slot).x, static_cast<float>(f)) << "the newest slot holds this frame's hilt";
    }
    if (f >= 4) {
      // Full: the oldest dropped each frame; slot 0 is three frames back.
      EXPECT_EQ(h.point(0, 0).x, static_cast<float>(f - 3)) << f;
      EXPECT_EQ(h.point(1, 0).y, 10.0f) << "edge B rides on the tip";
    }
  }
  // The leaf queues its own packet every frame; the belt joins once slot 1
  // is filled.
  for (int f = 1; f < 7; ++f) EXPECT_EQ(packets[f], packets[0] + 1) << f;
  // Vertices come in twos: vertex 2k lies on edge A and 2k + 1 on edge B of pair k, and pair 0 is
  // the newest end.
  const _fnmBlurBelt& m = *belt<_fnmBlurBelt>(t);
  // The spline meets its last key within its float error.
  EXPECT_NEAR(m.vertices()[0].x, 6.0f, 1e-2f) << "pair 0 at the head";
  EXPECT_NEAR(m.vertices()[1].y, 10.0f, 1e-2f);
}

// Three steps of 1 fill slots 0 to 2. A step of 0 then writes the nodes' current place into slot 3
// without marking it, so the next paused frame writes the same slot again and the head keeps up
// with the blade although the history does not grow.
TEST_F(Belts, APausedBeltFollowsItsNodesOneUnitAheadWithoutGrowing) {
  FnkTrunk& t = playOne(BeltBlock{}.mom(), false, true);
  frames(t, 3);
  const FnmBeltHistory& h = belt<_fnmBlurBelt>(t)->history();
  ASSERT_EQ(h.slot, 2u);
  for (int f = 0; f < 3; ++f) {
    place(0, 5.0f + static_cast<float>(f), 0, 0);
    frame(t, 0.0f);
    EXPECT_EQ(h.slot, 3u) << "one unit ahead";
    EXPECT_FALSE(h.filled(3)) << "never marked filled";
    EXPECT_FLOAT_EQ(h.keyTime(3), 4.0f);
    EXPECT_NEAR(belt<_fnmBlurBelt>(t)->vertices()[0].x, 5.0f + static_cast<float>(f), 1e-2f) << "the head follows";
  }
  frame(t, 1.0f);
  EXPECT_TRUE(h.filled(3)) << "moving again fills the slot";
}

// A step of 2.5 moves the belt clock past several slots at once. The slots passed over have to be
// given points and rising times of their own, because the spline runs through all of them and
// needs strictly rising key times.
TEST_F(Belts, StepsAboveOneFillTheSkippedSlotsFromTheSlotBefore) {
  BeltBlock block;
  block.history = 8;
  FnkTrunk& t = playOne(block.mom(), false, true);
  for (int f = 0; f < 4; ++f) {
    place(0, static_cast<float>(f), 0, 0);
    frame(t, 2.5f);
  }
  const FnmBeltHistory& h = belt<_fnmBlurBelt>(t)->history();
  ASSERT_GE(h.slot, 3u);
  for (u32 i = 1; i <= h.slot; ++i) {
    EXPECT_TRUE(h.filled(i)) << i;
    EXPECT_GT(h.keyTime(i), h.keyTime(i - 1)) << "the key times keep rising: " << i;
  }
  // Frame 1 skipped slot 1 (its time 5 chose slot 5, and the highest empty
  // slot below it, 4): slots 1 to 3 took slot 0's hilt.
  EXPECT_EQ(h.point(0, 1).x, 0.0f);
  EXPECT_EQ(h.point(0, 3).x, 0.0f);
  for (u32 i = 0; i < 2 * belt<_fnmBlurBelt>(t)->pairs(); ++i) {
    EXPECT_TRUE(std::isfinite(belt<_fnmBlurBelt>(t)->vertices()[i].x)) << i;
  }
}

// Pair k's alpha is the edge's alpha less k times the decrease, scaled by 255, cut to an integer
// and held at 0. For edge A, pair 1 gives 0.7 * 255 = 178.5, so 178, and pair 4 gives 1 - 1.2, so
// 0. Colours do not fall along the belt.
TEST_F(Belts, AlphasFallPerPairAndColoursClamp) {
  BeltBlock block;
  block.decrease = 0.3f;
  block.a.r = 2.0f, block.a.g = 0.5f, block.a.b = -1.0f;
  block.b.alpha = 0.5f;
  FnkTrunk& t = playOne(block.mom(), false, true);
  frames(t, 3);
  const _fnmBlurBelt& m = *belt<_fnmBlurBelt>(t);
  for (u32 k = 0; k < m.pairs(); ++k) {
    const float fk = static_cast<float>(k);
    // The expectation uses the same order of float operations, since the cut to an integer can
    // turn a tiny rounding difference into a whole step.
    const int a = std::max(static_cast<int>((1.0f - fk * 0.3f) * 255.0f), 0);
    const int b = std::max(static_cast<int>((0.5f - fk * 0.3f) * 255.0f), 0);
    EXPECT_EQ(alphaOf(m.vertices()[2 * k]), a) << k;
    EXPECT_EQ(alphaOf(m.vertices()[2 * k + 1]), b) << k;
    EXPECT_EQ(m.vertices()[2 * k].color.r, 255) << "above 1 clamps";
    EXPECT_EQ(m.vertices()[2 * k].color.g, 127);
    EXPECT_EQ(m.vertices()[2 * k].color.b, 0);
  }
  EXPECT_EQ(alphaOf(m.vertices()[2 * 4]), 0) << "stops at 0";
}

// The fade runs over whole units: 63 * 4 = 252 falls short of 255, so the step is 64 and the
// head's alpha goes 191, 127, 63 and 0 in frames 5 to 8. Frame 8 is the last that moves the
// vertices, hence the head at x = 8 although the hilt goes on to 10.
TEST_F(Belts, AfterItsEndTheBeltFadesByTheAlphaStepPerWholeUnit) {
  BeltBlock block;
  block.end = 5.0f;
  block.fade = 4.0f;
  FnkTrunk& t = playOne(block.mom(), false, true);
  std::vector<int> alphas;
  for (int f = 0; f < 11; ++f) {
    place(0, static_cast<float>(f), 0, 0);
    frame(t);
    alphas.push_back(alphaOf(belt<_fnmBlurBelt>(t)->vertices()[0]));
  }
  const _fnmBlurBelt& m = *belt<_fnmBlurBelt>(t);
  EXPECT_EQ(m.alphaStep(), 64) << "the least c from 63 with 4c ≥ 255";
  // The clock runs one ahead of the counter: it passes 5 in frame 5.
  EXPECT_EQ(alphas, (std::vector<int>{255, 255, 255, 255, 255, 255 - 64, 255 - 128, 255 - 192, 0, 0, 0}));
  EXPECT_NEAR(m.vertices()[0].x, 8.0f, 1e-2f) << "updated through the fade, frozen after it";

  // m refers to the first trunk's module and is not read again from here on.
  trunks.clear();
  BeltBlock forever;
  FnkTrunk& endless = playOne(forever.mom(), false, true);
  for (int f = 0; f < 40; ++f) {
    place(0, static_cast<float>(f), 0, 0);
    frame(endless);
  }
  EXPECT_NEAR(belt<_fnmBlurBelt>(endless)->vertices()[0].x, 39.0f, 1e-2f) << "a negative end never ends";
  EXPECT_EQ(alphaOf(belt<_fnmBlurBelt>(endless)->vertices()[0]), 255);
}

// The blade stands still here, so the spline has no effect and what remains is the edges' points
// and their revision. A negative node of edge B takes edge A's node, which puts B at the hilt plus
// its own offset.
TEST_F(Belts, EdgesOnNodesAndTheRevisionShapes) {
  const struct {
    const char* name;
    s32 nodeB, type;
    float amount;
  } rows[] = {
      {"no revision", 1, 0, 3.0f},
      {"linear", 1, 1, 3.0f},
      {"tapered", 1, 2, 3.0f},
      {"edge B on node A", -1, 0, 0.0f},
  };
  for (const auto& r : rows) {
    BeltBlock block;
    block.a.ox = 1.0f;
    block.b = {r.nodeB, 0, 0, 2.0f};
    // Only after the assignment to block.b, which sets the members it does not name back to their
    // defaults, revision and amount among them.
    block.a.revision = block.b.revision = r.type;
    block.a.amount = block.b.amount = r.amount;
    FnkTrunk& t = playOne(block.mom(), false, true);
    frames(t, 3);
    const _fnmBlurBelt& m = *belt<_fnmBlurBelt>(t);
    // Still nodes: every sample is the same pair of points.
    const KfVector a{1, 0, 0, 0};
    const KfVector b = r.nodeB < 0 ? KfVector{0, 0, 2, 0} : KfVector{0, 10, 2, 0};
    // The revision moves both points along the unit direction from edge A to edge B, so A shifts
    // towards B and B away from A.
    KfVector d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    ZvVectorUnit(&d, nullptr);
    const u32 n = m.pairs();
    for (u32 k = 0; k < n; ++k) {
      // The expected points come from revise() itself. This loop therefore checks only that the
      // module hands it the right point, direction and pair; the shapes are checked against fixed
      // numbers further down.
      const KfVector ea = _fnmBlurBelt::revise(r.type, a, d, k, n, r.amount);
      const KfVector eb = _fnmBlurBelt::revise(r.type, b, d, k, n, r.amount);
      EXPECT_NEAR(m.vertices()[2 * k].y, ea.y, 1e-4f) << r.name << " " << k;
      EXPECT_NEAR(m.vertices()[2 * k].x, ea.x, 1e-4f) << r.name << " " << k;
      EXPECT_NEAR(m.vertices()[2 * k + 1].y, eb.y, 1e-4f) << r.name << " " << k;
      EXPECT_NEAR(m.vertices()[2 * k + 1].z, eb.z, 1e-4f) << r.name << " " << k;
    }
    trunks.clear();
  }
  // The formulas themselves: n = 5, amount 10 along +x.
  const KfVector o{0, 0, 0, 0}, x{1, 0, 0, 0};
  // Linear is amount * k / n, so the last of five pairs gets 8 and not the full 10. Tapered is 2 *
  // amount * min(k, n - 1 - k) / n: it peaks at the middle pair and is 0 at both ends.
  const float linear[5] = {0, 2, 4, 6, 8}, tapered[5] = {0, 4, 8, 4, 0};
  for (u32 k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(_fnmBlurBelt::revise(1, o, x, k, 5, 10).x, linear[k]) << k;
    EXPECT_FLOAT_EQ(_fnmBlurBelt::revise(2, o, x, k, 5, 10).x, tapered[k]) << k;
  }
}

// In this mode u runs along the belt over the leaf's rectangle and v lies across it, edge A on one
// border and edge B on the other. From 0.25 to 0.75 over four segments, u is 0.25, 0.375, 0.5,
// 0.625 and 0.75.
TEST_F(Belts, UvModeOneTakesTheLeafsRectangle) {
  BeltBlock block;
  block.uvMode = 1;
  FnkTrunk& t = playOne(block.mom(), true, true);
  frame(t);
  _fnkLeafStatus& s = leafOf(t)->_status;
  s._ua = 0.25f, s._va = 0.1f, s._ub = 0.75f, s._vb = 0.9f;
  frame(t);
  const _fnmBlurBelt& m = *belt<_fnmBlurBelt>(t);
  // The leaf may set its rectangle again each frame: the one it shows.
  const float u0 = s._ua, u1 = s._ub;
  for (u32 k = 0; k < m.pairs(); ++k) {
    EXPECT_FLOAT_EQ(m.vertices()[2 * k].u, std::min(u0 + static_cast<float>(k) * (u1 - u0) / 4.0f, u1)) << k;
    EXPECT_FLOAT_EQ(m.vertices()[2 * k].v, s._va);
    EXPECT_FLOAT_EQ(m.vertices()[2 * k + 1].v, s._vb);
  }
  // The belt's texture is its strip's only: later strips without a texture
  // of their own do not take it.
  EXPECT_EQ(env->_pTexture, nullptr);
}

// Unusable parameters have to end in a failed module, with the leaf still playing. The blur belt
// itself runs without a texture, as other tests here do; it is UV mode 2 that needs one, while the
// tail fails without a texture even in mode 0.
TEST_F(Belts, UnusableBlocksLeaveTheKindsInert) {
  BeltBlock noFade, negativeFade, noHistory, frameBufferBare;
  noFade.fade = 0.0f;
  negativeFade.fade = -2.0f;
  noHistory.history = 0;
  frameBufferBare.uvMode = 2;
  TailBlock noSegment, tooLong;
  noSegment.segments = 0;
  tooLong.history = 1 << 20;
  const struct {
    const char* name;
    Mom mom;
    bool textured;
  } rows[] = {
      {"120 with a fade of 0", noFade.mom(), true},
      {"120 with a negative fade", negativeFade.mom(), true},
      {"120 without history", noHistory.mom(), true},
      {"120 frame-buffer UVs without a texture", frameBufferBare.mom(), false},
      {"120 with a short block", Mom{120}.i(0).f(0), true},
      {"122 with a segment word of 0", noSegment.mom(), true},
      {"122 with a history too long", tooLong.mom(), true},
      {"122 without a texture", TailBlock{}.mom(), false},
      {"122 with a short block", Mom{122}.i(0), true},
  };
  for (const auto& r : rows) {
    FnkTrunk& t = playOne(r.mom, r.textured, true);
    frames(t, 3);
    EXPECT_TRUE(moduleOf(leafOf(t))->isFailed()) << r.name;
    trunks.clear();
  }
}

// The block asks for the motion frame, but a branch without an object has none, so the module's
// own counter has to drive the history. Five slots hold the leaf's last five places: after frame 6
// the newest is 6 * 3 = 18 and slot 0, four frames back, is 2 * 3 = 6.
TEST_F(Belts, WithoutACoordinateObjectTheTailFollowsTheLeafOnTheModuleCounter) {
  TailBlock block;
  block.timeSource = 1;  // the motion frame, had the branch an object
  FnkTrunk& t = playOne(block.mom(), true, false);
  std::vector<u32> slots;
  for (int f = 0; f < 7; ++f) {
    moveLeaf(t, static_cast<float>(f) * 3.0f, 0, 0);
    frame(t);
    slots.push_back(belt<_fnmBillboardTail>(t)->history().slot);
  }
  EXPECT_EQ(slots, (std::vector<u32>{0, 1, 2, 3, 4, 4, 4})) << "one slot a frame, then the history scrolls";
  const _fnmBillboardTail& m = *belt<_fnmBillboardTail>(t);
  EXPECT_FLOAT_EQ(m.history().point(0, 4).x, 18.0f);
  EXPECT_FLOAT_EQ(m.history().point(0, 0).x, 6.0f);
  EXPECT_NEAR(m.sample(0).x, 18.0f, 1e-2f) << "the head on the leaf";
}

// The tail pauses differently from the blur belt: it does not write one slot ahead but over its
// newest slot. A step of 0.0001 already counts as a pause.
TEST_F(Belts, TheTailRecordsSlotZeroFirstAndAPauseOverwritesTheNewestSlot) {
  FnkTrunk& t = playOne(TailBlock{}.mom(), true, false);
  u32 before = queued();
  frame(t);
  const FnmBeltHistory& h = belt<_fnmBillboardTail>(t)->history();
  EXPECT_TRUE(h.filled(0));
  EXPECT_FALSE(h.filled(1));
  const u32 leafOnly = queued() - before;
  moveLeaf(t, 1, 0, 0);
  before = queued();
  frame(t);
  EXPECT_EQ(queued() - before, leafOnly + 1) << "the ribbon joins from the second frame";
  for (float step : {0.0001f, 0.0f}) {
    moveLeaf(t, 7, 0, 0);
    frame(t, step);
    EXPECT_EQ(h.slot, 1u) << step;
    EXPECT_FALSE(h.filled(2)) << step;
    EXPECT_FLOAT_EQ(h.point(0, 1).x, 7.0f) << step;
  }
}

// The spline needs key times that rise strictly. A layout its player also
// runs each frame with a step of 0 (the story scenes are) stamped two slots
// with one time; the curve could not be made and every sample stood at the
// origin.
TEST_F(Belts, TheTailsSplineFollowsItsPointWhenFramesRunAgainWithAStepOfZero) {
  // The two rounds walk the same path; the second runs a step of 0 at each place before the step
  // of 1, and must give the same ribbon.
  for (bool zeroFirst : {false, true}) {
    const char* name = zeroFirst ? "each frame first at 0" : "steps of 1";
    TailBlock block;
    block.history = 16;  // the whole walk stays in the history
    FnkTrunk& t = playOne(block.mom(), true, false);
    float x = 0;
    for (int f = 0; f < 12; ++f) {
      x = static_cast<float>(f) * 2.0f;
      moveLeaf(t, x, 0, -20);
      if (zeroFirst) frame(t, 0.0f);
      frame(t);
    }
    const _fnmBillboardTail& m = *belt<_fnmBillboardTail>(t);
    const FnmBeltHistory& h = m.history();
    for (u32 i = 1; i <= h.slot; ++i) EXPECT_GT(h.keyTime(i), h.keyTime(i - 1)) << name << " slot " << i;
    EXPECT_NEAR(m.sample(0).x, x, 0.05f) << name << ": the head on the leaf";
    for (u32 k = 1; k < m.pairs(); ++k) {
      EXPECT_LT(m.sample(k).x, m.sample(k - 1).x + 1e-3f) << name << ": the body behind the head, pair " << k;
      // The walk keeps z at -20 throughout, so a sample that fell back to the origin would be off
      // by 20 here, even where its x looks plausible.
      EXPECT_NEAR(m.sample(k).z, -20.0f, 1e-3f) << name << ": the body on the path, pair " << k;
    }
    trunks.clear();
  }
}

// The width is the distance between a pair's two vertices and goes evenly from head to tail over
// the four segments: 4 to 0 gives 4, 3, 2, 1, 0. The linear switch changes the path between the
// points, not the widths.
TEST_F(Belts, TailWidthsTaperFromHeadToTail) {
  const struct {
    const char* name;
    float head, tail;
    s32 linear;
  } rows[] = {{"constant", 2, 2, 0}, {"to a point", 4, 0, 0}, {"to a point, linear", 4, 0, 1}};
  for (const auto& r : rows) {
    TailBlock block;
    block.head = r.head, block.tail = r.tail, block.linear = r.linear;
    FnkTrunk& t = playOne(block.mom(), true, false);
    for (int f = 0; f < 6; ++f) {
      moveLeaf(t, static_cast<float>(f) * 2.0f, 0, -20);
      frame(t);
    }
    const _fnmBillboardTail& m = *belt<_fnmBillboardTail>(t);
    for (u32 k = 0; k < m.pairs(); ++k) {
      const KfVector a = at(m.vertices()[2 * k]), b = at(m.vertices()[2 * k + 1]);
      const float width = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
      const float expected = r.head + (r.tail - r.head) * static_cast<float>(k) / 4.0f;
      EXPECT_NEAR(width, expected, 1e-4f) << r.name << " " << k;
    }
    trunks.clear();
  }
}

// The side is the direction across the ribbon from a pair's first vertex to its second. With twist
// 0 the body copies the head's side even round the bend; with twist 1 a pair takes a side of its
// own.
TEST_F(Belts, WithoutTwistEveryPairTakesTheHeadsSide) {
  for (s32 twist : {0, 1}) {
    TailBlock block;
    block.twist = twist;
    block.linear = 1;
    FnkTrunk& t = playOne(block.mom(), true, false);
    // A quarter turn: along x, then up, seen from the camera at the origin.
    const float path[6][3] = {{0, 0, -20}, {4, 0, -20}, {8, 0, -20}, {8, 4, -20}, {8, 8, -20}, {8, 12, -20}};
    for (const auto& p : path) {
      moveLeaf(t, p[0], p[1], p[2]);
      frame(t);
    }
    const _fnmBillboardTail& m = *belt<_fnmBillboardTail>(t);
    auto side = [&](u32 k) {
      const QvTextureVertex* v = &m.vertices()[2 * k];
      KfVector s{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z, 0};
      // Unit length, so that only the direction is compared.
      ZvVectorUnit(&s, nullptr);
      return s;
    };
    const KfVector head = side(0);
    bool same = true;
    for (u32 k = 1; k < m.pairs(); ++k) {
      const KfVector s = side(k);
      same =
          same && std::fabs(s.x - head.x) < 1e-4f && std::fabs(s.y - head.y) < 1e-4f && std::fabs(s.z - head.z) < 1e-4f;
    }
    EXPECT_EQ(same, twist != 1) << "twist " << twist;
    if (twist == 1) {
      // The first vertices of all pairs run along one side of the path.
      for (u32 k = 1; k < m.pairs(); ++k) {
        // a is the previous pair's first vertex, b and c are this pair's two. Were the side to
        // flip between pairs, c would be nearer to a than b, and the strip would cross over
        // itself.
        const KfVector a = at(m.vertices()[2 * k - 2]), b = at(m.vertices()[2 * k]), c = at(m.vertices()[2 * k + 1]);
        const float near = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
        const float far = (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) + (a.z - c.z) * (a.z - c.z);
        EXPECT_LE(near, far) << k;
      }
    }
    trunks.clear();
  }
}

// Unlike the blur belt, the tail leaves its alpha alone while it fades. End 3 plus fade 2 makes
// frame 5 the last that moves it; from frame 6 on it is flagged as ended and the head stays at 5.
TEST_F(Belts, TheTailUpdatesThroughItsFadeAndThenStandsFrozenAndEnded) {
  TailBlock block;
  block.end = 3.0f;
  block.fade = 2.0f;
  // Without the spline the head meets its point exactly, which the comparison by equality below
  // relies on.
  block.linear = 1;
  FnkTrunk& t = playOne(block.mom(), true, false);
  std::vector<float> heads;
  std::vector<bool> ended;
  for (int f = 0; f < 9; ++f) {
    moveLeaf(t, static_cast<float>(f), 0, 0);
    frame(t);
    const _fnmBillboardTail& m = *belt<_fnmBillboardTail>(t);
    heads.push_back(m.sample(0).x);
    ended.push_back((m.flags & _fnkBase::FLAG_ENDED) != 0);
    EXPECT_EQ(alphaOf(m.vertices()[0]), 255) << "the fade keeps the colours";
  }
  EXPECT_EQ(heads, (std::vector<float>{0, 1, 2, 3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(ended, (std::vector<bool>{false, false, false, false, false, false, true, true, true}));
}

TEST_F(Belts, FrameBufferUvsAndTheNodeOfTheTail) {
  // A belt sampling the frame buffer and a tail on the tip, each with and
  // without a camera: finite UVs, nothing refused.
  BeltBlock belt;
  belt.uvMode = 2;
  belt.approach = 1.0f;
  TailBlock tail;
  tail.uvMode = 2;
  tail.node = 1;
  for (const Mom& mom : {belt.mom(), tail.mom()}) {
    FnkTrunk& t = playOne(mom, true, true);
    for (int f = 0; f < 6; ++f) {
      // The last two frames run without a camera to project through; the UVs still have to come
      // out finite.
      if (f == 4) withoutCamera();
      place(0, static_cast<float>(f), 0, -30);
      frame(t);
    }
    // Both kinds are read through their common base. The local variable belt hides the suite's
    // belt() here, so moduleOf is called directly.
    const auto* m = moduleOf<_fnmBeltBase>(leafOf(t));
    ASSERT_FALSE(m->isDisabled()) << mom.kind;
    for (u32 i = 0; i < 2 * m->pairs(); ++i) {
      EXPECT_TRUE(std::isfinite(m->vertices()[i].u) && std::isfinite(m->vertices()[i].v)) << mom.kind << " " << i;
    }
    if (mom.kind == 122) {
      EXPECT_FLOAT_EQ(m->history().point(0, 0).y, 10.0f) << "the tip";
    }
    // Put back before the next round, or the tail would run without a camera from its first frame.
    env->_pCurrentCamera = savedCamera;
    trunks.clear();
  }
}

// Entry 0 is the head and entry i is where the head was i frames earlier. A place on the chain is
// a key and the fraction of the way to the next one: after nine of ten steps the head is at key 0,
// 0.9, and after the tenth at key 1, 0.
TEST_F(Belts, TheNodeBeltsHeadTakesAKeyDurationPerKeyWaitsAtTheLastAndStartsAgain) {
  FnkTrunk& t = playOne(nodeBelt(4, 10, 0, kChain), true, true);
  struct Seen {
    s32 key;
    bool finished;
    s32 headKey;
    float headFraction;
  };
  std::vector<Seen> seen;
  for (int f = 0; f < 34; ++f) {
    frame(t);
    const auto* m = belt<_fnmNodeBelt>(t);
    seen.push_back({m->currentKey(), m->finished(), m->entry(0).key, m->entry(0).fraction});
  }
  // Frame f (from 1) has stepped the history f times.
  EXPECT_EQ(seen[8].key, 0);
  EXPECT_FLOAT_EQ(seen[8].headFraction, 0.9f);
  EXPECT_EQ(seen[9].key, 1) << "ten frames a key";
  EXPECT_EQ(seen[9].headKey, 1);
  EXPECT_EQ(seen[9].headFraction, 0.0f);
  EXPECT_TRUE(seen[19].finished) << "the last key reached";
  // The head stands still for frames 19 to 21 while the entries behind it close up, and the run
  // begins anew in frame 22.
  for (int f = 19; f < 22; ++f) {
    EXPECT_EQ(seen[f].headKey, 1) << f;
    EXPECT_EQ(seen[f].headFraction, 1.0f) << "the head rests on the last key: " << f;
  }
  EXPECT_FALSE(seen[22].finished) << "after n frames the run starts again";
  EXPECT_EQ(seen[22].key, 0);
  EXPECT_EQ(seen[22].headKey, 0);
  EXPECT_EQ(seen[22].headFraction, 0.0f);
  EXPECT_EQ(seen[32].key, 1) << "and goes on as before";
  // The body follows a frame an entry behind.
  const auto* m = belt<_fnmNodeBelt>(t);
  EXPECT_FLOAT_EQ(m->entry(1).fraction, 0.0f);
  EXPECT_EQ(m->entry(1).key, 1);
  EXPECT_FLOAT_EQ(m->entry(2).fraction, 0.9f);
  EXPECT_EQ(m->entry(2).key, 0);
}

// A pre-run of 7 and one frame have to leave the same entries as eight plain frames. The first
// belt's entries are copied out because its trunk is gone before the second one plays.
TEST_F(Belts, APreRunStartsTheNodeBeltItsFramesIntoItsRunAndAStepOfZeroFreezesIt) {
  FnkTrunk& ahead = playOne(nodeBelt(5, 4, 7, kChain), true, true);
  frame(ahead);
  std::vector<std::pair<s32, float>> pre;
  for (u32 i = 0; i < 5; ++i)
    pre.emplace_back(belt<_fnmNodeBelt>(ahead)->entry(i).key, belt<_fnmNodeBelt>(ahead)->entry(i).fraction);
  trunks.clear();
  FnkTrunk& t = playOne(nodeBelt(5, 4, 0, kChain), true, true);
  frames(t, 8);
  const auto* m = belt<_fnmNodeBelt>(t);
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(m->entry(i).key, pre[i].first) << i;
    EXPECT_FLOAT_EQ(m->entry(i).fraction, pre[i].second) << i;
  }
  // A copy, since the module writes its vertices in place. The hilt then moves to x = 30, so a
  // rebuild during the frozen frames would show in x.
  std::vector<QvTextureVertex> before(m->vertices(), m->vertices() + 10);
  const s32 key = m->currentKey();
  const float head = m->entry(0).fraction;
  place(0, 30, 0, 0);
  frames(t, 3, 0.0f);
  EXPECT_EQ(m->currentKey(), key);
  EXPECT_EQ(m->entry(0).fraction, head) << "no history step";
  for (u32 v = 0; v < 10; ++v) EXPECT_EQ(m->vertices()[v].x, before[v].x) << "no rebuild: " << v;
  // Without a camera the history steps and the vertices stay.
  withoutCamera();
  const s32 waiting = m->waiting();
  ASSERT_GT(waiting, 0) << "eight frames in, the head waits on the last key";
  frame(t);
  EXPECT_EQ(m->waiting(), waiting - 1);
  for (u32 v = 0; v < 10; ++v) EXPECT_EQ(m->vertices()[v].x, before[v].x) << "no camera: " << v;
}

// After seven frames at four a key the head is at key 1 with fraction 0.75. Red is then 0.75 *
// 255, cut to 191, alpha 0.875 * 255, cut to 223, the head's width 6 - 4 * 0.75 = 3 and its height
// on the chain 17.5.
TEST_F(Belts, TheNodeBeltsWidthFollowsTheKeysAndItsOneColourTheHead) {
  FnkTrunk& t = playOne(nodeBelt(6, 4, 0, kChain), true, true);
  std::vector<u32> heads;
  for (int f = 0; f < 7; ++f) {
    frame(t);
    const auto* m = belt<_fnmNodeBelt>(t);
    const u32 c = m->vertices()[0].color.argb();
    for (u32 v = 0; v < 12; ++v) EXPECT_EQ(m->vertices()[v].color.argb(), c) << "one colour: " << f << " " << v;
    heads.push_back(c);
  }
  EXPECT_NE(heads[1], heads[3]) << "the colour moves with the head: red 0.5, then 0";
  // The head between keys 1 and 2: red from 0 towards 1, alpha from 0.5.
  const auto* m = belt<_fnmNodeBelt>(t);
  ASSERT_EQ(m->entry(0).key, 1);
  const float f = m->entry(0).fraction;
  EXPECT_EQ(m->vertices()[0].color.r, static_cast<int>((0.0f + (1.0f - 0.0f) * f) * 255.0f) & 0xFF);
  EXPECT_EQ(m->vertices()[0].color.a, static_cast<int>((0.5f + (1.0f - 0.5f) * f) * 255.0f) & 0xFF);
  // Each pair's width: the keys' widths blended at its entry.
  for (u32 i = 0; i < 6; ++i) {
    const auto& e = m->entry(i);
    // The widths of kChain, written out: 2 to 6 on the first stretch and 6 to 2 on the second.
    const float w0 = e.key == 0 ? 2.0f : 6.0f, w1 = e.key == 0 ? 6.0f : 2.0f;
    const KfVector a = at(m->vertices()[2 * i]), b = at(m->vertices()[2 * i + 1]);
    const float width = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_NEAR(width, w0 + (w1 - w0) * e.fraction, 1e-4f) << i;
    EXPECT_NEAR((a.y + b.y) / 2, 10.0f * static_cast<float>(e.key) + 10.0f * e.fraction, 1e-4f)
        << "along the chain: " << i;
  }
}

// Without an object there are no nodes to read, and the pairs are centred on the origin. The sums
// are tested and not the single vertices, because the width still sets a pair's two vertices
// apart, on opposite sides.
TEST_F(Belts, WithoutACoordinateObjectTheNodeBeltCollapsesToTheOrigin) {
  FnkTrunk& t = playOne(nodeBelt(4, 4, 0, kChain), true, false);
  frames(t, 5);
  const auto* m = belt<_fnmNodeBelt>(t);
  for (u32 i = 0; i < 4; ++i) {
    const KfVector a = at(m->vertices()[2 * i]), b = at(m->vertices()[2 * i + 1]);
    EXPECT_EQ(a.x + b.x, 0.0f) << i;
    EXPECT_EQ(a.y + b.y, 0.0f) << i;
    EXPECT_EQ(a.z + b.z, 0.0f) << i;
  }
}

// A run needs at least two keys, one pair and a texture, and has an upper limit on its pairs;
// otherwise the module fails.
TEST_F(Belts, NodeBeltsThatCannotRunAreInertAndAShortKeyTakesOneFrame) {
  const struct {
    const char* name;
    Mom mom;
    bool textured;
  } rows[] = {
      {"one key", nodeBelt(4, 4, 0, {nodeKey(0, 1)}), true},
      {"no pairs", nodeBelt(0, 4, 0, kChain), true},
      {"too many pairs", nodeBelt(1 << 20, 4, 0, kChain), true},
      {"no texture", nodeBelt(4, 4, 0, kChain), false},
      {"a short block", Mom{121}.i(4).i(4), true},
  };
  for (const auto& r : rows) {
    FnkTrunk& t = playOne(r.mom, r.textured, true);
    frames(t, 2);
    EXPECT_TRUE(moduleOf(leafOf(t))->isFailed()) << r.name;
    trunks.clear();
  }
  // A key duration below the step: one frame a key, never 0.
  FnkTrunk& t = playOne(nodeBelt(4, 1, 0, kChain), true, true);
  // A key of 1 at a step of 2 would last half a frame. It is held at one whole frame, so a single
  // frame already brings the head to key 1.
  frame(t, 2.0f);
  EXPECT_EQ(belt<_fnmNodeBelt>(t)->framesPerKey(2.0f), 1);
  EXPECT_EQ(belt<_fnmNodeBelt>(t)->currentKey(), 1);
}

}  // namespace

}  // namespace belt_test
