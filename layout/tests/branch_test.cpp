// Branches played by real trunks over writer-made layouts with a seeded
// generator: generation by time, chance and camera distance, hierarchies,
// life and pause, the deletion of finished leaves, placement, the quad
// batch, and the limits kept against hostile counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/math/Random.h"
#include "layout/render/QvObject3D.h"
#include "layout/tests/TrunkFixtures.h"

namespace branch_test {

namespace {

using namespace trunktest;
using ov::scenePacket;
using ov::_sSerial::_sColor8;

// Fixture for the generation, life, placement and limit tests. It adds only a search of the
// console, which the limit tests use to check that a warning appeared and how often.
class Branches : public TrunkSuite {
 protected:
  // Console lines holding the text.
  int said(const std::string& text) const {
    // Counts lines, not occurrences: a line holding the text twice still adds one. A result of 1
    // therefore means one message was printed.
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

// Each row starts a fresh trunk and compares the leaves listed after each of four frames. The
// counts are of leaves still in the list, not of leaves ever made, so ended ones lower them.
TEST_F(Branches, GenerationByIntervalWindowAndProbability) {
  struct Row {
    const char* leaf;
    // Leaves listed after frames 1 to 4. In the last row three are made each frame and live 3:
    // frame 3 would hold 9, but the first three leave in it, so the count stays at 6.
    std::vector<u32> counts;
  };
  const Row rows[] = {
      {"interval=0 window=-1", {1, 1, 1, 1}},                   // one generation at top level
      {"interval=1 window=-1", {1, 2, 3, 4}},                   // one a frame
      {"interval=2 window=-1", {1, 1, 2, 2}},                   //
      {"interval=1 window=2", {1, 2, 2, 2}},                    // the window closes at time 2
      {"interval=1 window=-1 startTime=2", {0, 0, 1, 2}},       //
      {"interval=1 window=-1 countMin=3 lifeMin=3", {3, 6, 6, 6}},  // ended leaves leave
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.leaf);
    trunks.clear();
    FnkTrunk& t = start("trunk\n  branch\n    leaf kind=7 probability=100 " + std::string(row.leaf) + "\n");
    EXPECT_EQ(counts(t, 4), row.counts);
  }

  // Probability 0: the first generation still happens (and is reported);
  // its count and every repeat are refused by the draws.
  trunks.clear();
  FnkTrunk& t = start("trunk\n  branch\n    leaf kind=7 flags=1 noticeValue1=9 interval=1 window=-1\n");
  EXPECT_EQ(counts(t, 5), (std::vector<u32>{0, 0, 0, 0, 0}));
  EXPECT_EQ(of(FNK_MESSAGE_GENERATION), (std::vector<Message>{{2, 0, 9, 0}}));
}

// Replays the generator by hand to predict the counts, then reseeds and lets the trunk consume the
// same stream. This fixes both the number and the order of draws a branch makes: one draw more or
// less anywhere in a frame shifts all later values and the two sequences part.
TEST_F(Branches, NearCountsFollowTheSeededDraws) {
  ov::_sRandom::initRandMT(5489);
  std::vector<u32> expected;
  u32 total = 0;
  for (int f = 0; f < 30; ++f) {
    // The first generation is not a repeat, so frame 0 takes two draws and each later frame three.
    // The values are thrown away here, but the draws must still be made to keep the stream in
    // step.
    if (f > 0) ov::_sRandom::getRandMT_F32();      // the repeat's chance (probability 100 passes)
    ov::_sRandom::getRandMT_F32();                 // the near percentage (100 passes)
    const float n = _fnkRangeDraw(2, 4);
    EXPECT_TRUE(n == 2 || n == 3 || n == 4) << n;  // 5 only for a draw of exactly 1.0
    total += static_cast<u32>(n);
    expected.push_back(total);
  }
  // Back to the same seed, so that the trunk starts at the draw the prediction started at.
  ov::_sRandom::initRandMT(5489);
  FnkTrunk& t = start("trunk\n  branch\n    leaf kind=7 probability=100 countMin=2 countMax=4 interval=1 window=-1\n");
  EXPECT_EQ(counts(t, 30), expected);
}

// With both maxima at -1 no random spread enters, so each distance has one exact count: 1 up to
// the near limit, 7 from the far limit on, and a blend between. At 9.5 the blend is about 6.4 by
// distance or 6.2 by squared distance, and 6 leaves are made either way.
TEST_F(Branches, CountsByCameraDistanceBetweenNearAndFar) {
  // Near 25 and far 100 are squared: distances 5 and 10.
  struct Row {
    float distance;
    u32 count;
  };
  for (Row row : {Row{4, 1}, Row{5, 1}, Row{9.5f, 6}, Row{10, 7}, Row{10.5f, 7}, Row{50, 7}}) {
    SCOPED_TRACE(row.distance);
    trunks.clear();
    // The camera must be moved before the frame runs, as the leaves are generated in it. The trunk
    // stays at its default place, so the camera's z is the distance.
    env->_pCurrentCamera->_pCamera->vPosition = {0, 0, row.distance};
    FnkTrunk& t = start(
        "trunk\n  branch\n    leaf kind=7 probability=100 countMin=1 countMax=-1 nearDistance=25 farDistance=100 "
        "farPercentage=100 farCountMin=7 farCountMax=-1\n");
    frame(t);
    EXPECT_EQ(count(t, 0), row.count);
  }
  // A far percentage of 0 makes nothing far away.
  trunks.clear();
  // Distance 11 lies past the far limit of 10, so the far percentage alone decides, and the far
  // count of 7 is never reached.
  env->_pCurrentCamera->_pCamera->vPosition = {0, 0, 11};
  FnkTrunk& t = start(
      "trunk\n  branch\n    leaf kind=7 probability=100 nearDistance=25 farDistance=100 farPercentage=0 farCountMin=7 "
      "farCountMax=-1\n");
  frame(t);
  EXPECT_EQ(count(t, 0), 0u);
}

// Control 0 makes parents in frames 1 and 3. The first parent passes its own times 0, 1, 2 and 3
// in four frames and makes a child at 1, 2 and 3. The second has only reached times 0 and 1, which
// gives one child. A clock shared by the branch would give both parents the same start.
TEST_F(Branches, AHierarchyGivesEachParentItsOwnChildClock) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch flags=0x101\n"
      "    leaf kind=7 probability=100 interval=2 window=-1\n"
      "    leaf kind=7 probability=100 interval=1 window=-1 startTime=1\n");
  frames(t, 4);
  ASSERT_EQ(count(t, 0), 2u);
  EXPECT_EQ(count(t, 0, 1), 0u) << "control 1 makes children, not a list of its own";
  // The list runs from the oldest leaf to the newest, so the head is the parent of frame 1 and the
  // next one that of frame 3.
  const _fnkLeaf* a = t.getBranch(0)->leafList(0);
  const _fnkLeaf* b = a->_pNext;
  EXPECT_EQ(children(a), 3u) << "from its time 1 on, one a frame";
  EXPECT_EQ(children(b), 1u) << "made at time 2, its children start at its time 1";
  EXPECT_EQ(a->_pChild->_depth, 1u);
  EXPECT_EQ(a->_pChild->_pParent, a);

  // Interval 0 repeats every frame for children.
  trunks.clear();
  // The same interval 0 with an open window gives a single generation at top level, as the first
  // row of the interval test shows. For children it gives one per frame, hence three after three
  // frames.
  FnkTrunk& u = start(
      "trunk\n"
      "  branch flags=0x101\n"
      "    leaf kind=7 probability=100\n"
      "    leaf kind=7 probability=100 window=-1\n");
  frames(u, 3);
  EXPECT_EQ(children(u.getBranch(0)->leafList(0)), 3u);
}

TEST_F(Branches, LifePauseAndTheDeletionOfFinishedLeaves) {
  FnkTrunk& t = start("trunk\n  branch life=0\n    leaf kind=7 probability=100\n");
  frame(t);
  EXPECT_TRUE(t.getBranch(0)->hasEnded()) << "life 0 ends in the first post-exec";

  // Frame step 0: the modules run, no clock or accumulator moves.
  trunks.clear();
  // Life 3 is spent only by frames with a step: one before the pause and two after it, with the
  // paused frames in between costing nothing.
  FnkTrunk& p = start(
      "trunk\n  branch life=3\n    leaf kind=7 probability=100 interval=1 window=-1\n"
      "      momentumList\n        momentum moduleId=12\n");
  // The full frame makes the first leaf and also fills the interval. The second leaf therefore
  // appears in the following frame even though its step is 0, and only after that does the count
  // stand still.
  frame(p);
  frame(p, 0.0f);
  ASSERT_EQ(count(p, 0), 2u) << "the interval the first frame counted";
  // The log size is taken after the pause has begun, so any growth from here on comes from modules
  // run with a step of 0.
  const size_t before = momtest::log().size();
  frames(p, 20, 0.0f);
  EXPECT_GT(momtest::log().size(), before);
  EXPECT_EQ(p.getBranch(0)->_status._counter, 1.0f);
  EXPECT_EQ(count(p, 0), 2u) << "no accumulator moved";
  EXPECT_FALSE(p.getBranch(0)->hasEnded());
  frames(p, 2);
  EXPECT_TRUE(p.getBranch(0)->hasEnded());

  // A finished parent stays while a child remains.
  trunks.clear();
  // The parent lives 1 and its child 3. After frame 1 the parent is marked as ended but stays in
  // the list, because the child still hangs from it. It goes in frame 3, when the child ends.
  FnkTrunk& h = start(
      "trunk\n"
      "  branch flags=0x101\n"
      "    leaf kind=7 probability=100 lifeMin=1\n"
      "    leaf kind=7 probability=100 lifeMin=3\n");
  frame(h);
  ASSERT_EQ(count(h, 0), 1u);
  EXPECT_NE(h.getBranch(0)->leafList(0)->flags & _fnkBase::FLAG_ENDED, 0u);
  frame(h);
  EXPECT_EQ(count(h, 0), 1u);
  frame(h);
  EXPECT_EQ(count(h, 0), 0u) << "child and parent go in the same pass";
}

// Three branches share one trunk whose coordinate is moved and turned: the first takes that
// coordinate whole, the second follows the first branch's top leaf, and the third stays at the
// unit matrix. Matrices are row by row, with the translation in m[3], m[7] and m[11].
TEST_F(Branches, PlacementByCoordinateMode) {
  ZvMatrix placed;
  ZvMatrixInit(&placed);
  ZvMatrixTranslateXYZ(&placed, 1, 2, 3);
  ZvMatrixRotateZ(&placed, 16384);
  for (u32 keep : {0u, 1u}) {
    SCOPED_TRACE(keep);
    trunks.clear();
    FnkTrunk& t = start(
        "trunk\n"
        "  branch\n"
        "    leaf kind=7 probability=100\n"
        "      momentumList\n"
        "        momentum moduleId=12 param=4,3.0\n"
        "  branch coordinateMode=2 sourceBranch=0 keepRotation=" + std::to_string(keep) + "\n"
        "    leaf kind=7 probability=100\n"
        "  branch flags=3\n"
        "    leaf kind=7 probability=100\n");
    t._status._coordinate = placed;
    frame(t);
    const ZvMatrix& own = t.getBranch(0)->_status._placement;
    EXPECT_EQ(std::vector<float>(own.m, own.m + 16), std::vector<float>(placed.m, placed.m + 16)) << "mode 0";
    // The expected x is read from the leaf's matrix, not from the trunk's coordinate, so whatever
    // the momentum did to the leaf must reach the follower too.
    const ZvMatrix& top = t.getBranch(0)->leafList(0)->_matrix;
    const ZvMatrix& follower = t.getBranch(1)->_status._placement;
    EXPECT_EQ(follower.m[3], top.m[3]);
    EXPECT_EQ(follower.m[7], 2.0f);
    // Without keepRotation the follower takes the leaf's position but unit axes, so m[0] is 1 and
    // m[4] is 0. With it, both equal the leaf's own values.
    EXPECT_NEAR(follower.m[0], keep != 0 ? top.m[0] : 1.0f, 1e-6f);
    EXPECT_NEAR(follower.m[4], keep != 0 ? top.m[4] : 0.0f, 1e-6f);
    const ZvMatrix& unit = t.getBranch(2)->_status._placement;
    EXPECT_EQ(unit.m[3], 0.0f) << "own placement keeps the unit matrix";
    EXPECT_EQ(unit.m[0], 1.0f);
  }
}

// Nodes: the trunk's coordinate object (modes other than 0 and 2) and the
// followed branch's top leaf (mode 2), the node's rotation cleared unless
// keep rotation.
TEST_F(Branches, PlacementAtANodeOfAModel) {
  // A two-bone model: the root is node 0 and the arm, added second, is node 1 at (3, 4, 5). These
  // offsets differ per axis, so a swapped axis would show in the sums below.
  ov::sdb::SceneBuilder builder("m");
  auto* header = builder.addShapeHeader("quad", {{builder.addQuad("q"), builder.addMaterial("m")}});
  auto* skeleton = builder.addSkeleton("m");
  builder.addBone(skeleton, "root", {.shapeHeader = header});
  builder.addBone(skeleton, "arm", {.parent = "root", .translation = {3, 4, 5}});
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, fnkwriter::sceneChunk(builder)});
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=0 probability=100\n"
      "      resource list=1 slot=0\n"
      "  branch coordinateMode=2 sourceBranch=0 node=1\n"
      "    leaf kind=7 probability=100\n"
      "trunk\n"
      "  branch coordinateMode=1 node=1\n"
      "    leaf kind=7 probability=100\n"
      "  branch coordinateMode=1 node=-1\n"
      "    leaf kind=7 probability=100\n",
      &r);
  FnkTrunk& models = another(0);
  ZvMatrixTranslateXYZ(&models._status._coordinate, 10, 0, 0);
  frame(models);
  // The object comes from the first trunk's model leaf and is used again by the second trunk
  // below. The first trunk must therefore stay alive until the end, and the trunks are not cleared
  // in between.
  QvObject3D* object = models._getTopObjectPtr();
  ASSERT_NE(object, nullptr);
  ZvMatrix node;
  ASSERT_EQ(object->GetNodeMatrix(&node, 1), 1);
  ASSERT_EQ(node.m[3], 3.0f) << "node 1 is the arm";
  const ZvMatrix& follower = models.getBranch(1)->_status._placement;
  EXPECT_EQ(follower.m[3], 13.0f) << "the top leaf's matrix times the node's";
  EXPECT_EQ(follower.m[7], 4.0f);
  EXPECT_EQ(models.getBranch(1)->_status._pCoordinateObject, object);

  // The coordinate (0, 100, 0) plus the arm's (3, 4, 5) gives (3, 104, 5). The 10 by which the
  // first trunk moved its model does not come in: the node's matrix is relative to the model.
  FnkTrunk& placed = another(1);
  placed.SetCoordinateObject(object);
  ZvMatrixTranslateXYZ(&placed._status._coordinate, 0, 100, 0);
  frame(placed);
  const ZvMatrix& atNode = placed.getBranch(0)->_status._placement;
  EXPECT_EQ(atNode.m[3], 3.0f);
  EXPECT_EQ(atNode.m[7], 104.0f);
  EXPECT_EQ(atNode.m[11], 5.0f);
  EXPECT_EQ(placed.getBranch(1)->_status._placement.m[7], 100.0f) << "a negative node: the coordinate alone";
}

// Fixture for the tests of what a branch draws; it reads the quads back from the packets queued by
// a frame.
class QuadBatch : public TrunkSuite {
 protected:
  using Vertex = rendertest::EngineVertex;
  // Keeps the queue's order, which the tests rely on when they match an index to a leaf control.
  // The pointers refer to the queued packets themselves, so read them before another frame is run.
  std::vector<const scenePacket*> primitives() const {
    std::vector<const scenePacket*> out;
    for (u32 i = 0; i < queued(); ++i) {
      if (packet(i).kind == scenePacket::kPrimitive) out.push_back(&packet(i));
    }
    return out;
  }
  // The cast is valid only for primitive packets whose vertices have the engine layout, so pass it
  // entries from primitives().
  static const Vertex* vertices(const scenePacket* p) { return static_cast<const Vertex*>(p->primitive.vertices); }
};

TEST_F(QuadBatch, EachQuadLeafGivesFourVerticesWithItsRectangleAndColour) {
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::textureChunk("t")});
  // Both controls carry a texture, so neither quad is skipped. The second differs in flag 0x100,
  // with which its own blendMode is used.
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=8 probability=100 x0=-1 y1=2 x1=3 y0=-4\n"
      "      resource list=1 slot=0\n"
      "    leaf kind=8 probability=100 x0=10 y1=11 x1=12 y0=9 flags=0x100 blendMode=4\n"
      "      resource list=1 slot=0\n",
      &r);
  FnkTrunk& t = another();
  t._status._colorR = 0.5f;
  t._status._colorG = 1.5f;
  t._status._colorB = -0.25f;
  t._status._colorA = 1.0f;
  ZvMatrixTranslateXYZ(&t._status._coordinate, 100, 0, 0);
  frame(t);
  const auto quads = primitives();
  ASSERT_EQ(quads.size(), 2u);
  // Channels are limited to 0..1 and then scaled with the fraction dropped: 0.5 gives 127.5 and so
  // 127, 1.5 gives 255, -0.25 gives 0.
  const _sColor8 colour(127, 255, 0, 255);
  struct Corner {
    float x, y, u, v;
  };
  // The corner order is (x0, y0), (x0, y1), (x1, y0), (x1, y1), with x moved by the trunk's 100:
  // -1 becomes 99 and 3 becomes 103. v is 0 at y0 and 1 at y1.
  const Corner first[4] = {{99, -4, 0, 0}, {99, 2, 0, 1}, {103, -4, 1, 0}, {103, 2, 1, 1}};
  ASSERT_EQ(quads[0]->primitive.count, 4u);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Vertex& v = vertices(quads[0])[k];
    EXPECT_EQ(v.x, first[k].x);
    EXPECT_EQ(v.y, first[k].y);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.u, first[k].u);
    EXPECT_EQ(v.v, first[k].v);
    EXPECT_EQ(rendertest::asColor8(v.color), colour);
  }
  EXPECT_EQ(vertices(quads[1])[3].x, 112.0f);
  EXPECT_EQ(quads[0]->primitive.attribute->ulBlendMode, 0u) << "tool mode 3";
  EXPECT_EQ(quads[1]->primitive.attribute->ulBlendMode, 1u) << "the control's own mode 4";
  EXPECT_NE(quads[0]->primitive.attribute->pTexture, nullptr);
}

TEST_F(QuadBatch, UntexturedEntriesAreDrawnOnlyAfterAnotherOfTheSameParameter) {
  // Three leaves of one control and no resource: the first differs from the -1 before it and is
  // left out, the other two follow an entry with their own parameter and are drawn.
  FnkTrunk& t = start("trunk\n  branch\n    leaf kind=8 probability=100 countMin=3 x1=1 y1=1\n");
  frame(t);
  EXPECT_EQ(primitives().size(), 2u) << "the first is skipped (the one before counts as parameter -1)";
}

// Ten quads are added a frame and each lives 4, so the frames hold 10, 20, 30, 40 and then 40 for
// good. The step from 30 to 40 passes 32 and takes the capacity to 64, where it stays.
TEST_F(QuadBatch, TheListGrowsInStepsOf32AndASteadyEffectAllocatesNothing) {
  FnkTrunk& t = start("trunk\n  branch\n    leaf kind=8 probability=100 interval=1 window=-1 countMin=10 lifeMin=4\n");
  const _fnkBranch& b = *t.getBranch(0);
  t.ServerDraw();
  EXPECT_EQ(b._status._primitiveCapacity, 0u) << "nothing before the exec pass has counted quads";
  frame(t);
  EXPECT_EQ(b._status._primitiveCapacity, 32u);
  std::vector<u32> capacity;
  std::vector<const _fnkPrimitiveControl*> lists;
  for (int f = 0; f < 8; ++f) {
    frame(t);
    capacity.push_back(b._status._primitiveCapacity);
    lists.push_back(b._status._pPrimitives);
  }
  EXPECT_EQ(capacity, (std::vector<u32>{32, 32, 64, 64, 64, 64, 64, 64}));
  EXPECT_EQ(lists[2], lists[7]) << "steady at 40 quads: the same list";
}

// Runs with bit 0x40 clear and set, since a branch that merely cleared or set the bit at its end
// would pass one of the two. Bit 0x1000 stands for the flags a branch has to leave alone. The
// third branch has no leaves, so the empty case must restore the state as well.
TEST_F(QuadBatch, AttributeBit40AndSortGroupAreAsBeforeAfterEveryBranch) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch flags=0x201 sortGroup=5\n"
      "    leaf kind=8 probability=100\n"
      "  branch flags=0x1 sortGroup=-3\n"
      "    leaf kind=8 probability=100\n"
      "  branch flags=0x5 sortGroup=9\n");
  for (u32 before : {0u, 0x40u}) {
    SCOPED_TRACE(before);
    env->GetAttribute()->flags = before | 0x1000;
    frame(t);
    EXPECT_EQ(env->GetAttribute()->flags, before | 0x1000);
    EXPECT_EQ(env->_sortGroup, 0);
  }
}

TEST_F(Branches, HostileCountsAndDepthsAreBounded) {
  // 3e9 is above the largest signed 32-bit value, so the limit must apply before the count is used
  // as a smaller integer. Each of the two frames is cut to 4096 leaves, 8192 in all, yet the
  // message comes once.
  FnkTrunk& t = start("trunk\n  branch\n    leaf kind=7 probability=100 countMin=3e9 countMax=-1 interval=1 window=-1\n");
  frames(t, 2);
  EXPECT_EQ(count(t, 0), 2u * _fnkBranch::kMaxLeavesPerGeneration);
  EXPECT_EQ(said("is cut to 4096"), 1) << "said once per branch";

  std::string deep = "trunk\n  branch flags=0x101\n";
  // In a hierarchy each control lies one level below the one before, so 257 controls are one level
  // too many. The branch is marked as failed at the start, and running frames on it afterwards
  // makes no leaves.
  for (int i = 0; i < 257; ++i) deep += "    leaf kind=7 probability=100\n";
  trunks.clear();
  FnkTrunk& d = start(deep);
  EXPECT_TRUE(d.getBranch(0)->isFailed());
  EXPECT_EQ(said("deeper than 256"), 1);
  frames(d, 2);
  EXPECT_EQ(count(d, 0), 0u);
}

// The sort works in place, from the largest key down, and keeps equal keys such as the two 9s. The
// entries' first member is null throughout, so the order has to come from the key alone.
TEST_F(Branches, SortPutsTheFarthestFirst) {
  std::vector<_fnkPrimitiveControl> list;
  for (float k : {3.0f, 9.0f, 1.0f, 9.0f, 0.5f, 7.0f, 2.0f}) list.push_back({nullptr, k});
  _fnkBranch::_quickSort(list.data(), static_cast<u32>(list.size()));
  std::vector<float> keys;
  for (const auto& e : list) keys.push_back(e._key);
  EXPECT_EQ(keys, (std::vector<float>{9, 9, 7, 3, 2, 1, 0.5f}));
  // Each sprite row holds two axis values and then the translation. The conversion moves the third
  // value to the fourth column, puts 0 in the third, and adds the row 0, 0, 0, 1: the row 1, 2, 3
  // becomes 1, 2, 0, 3.
  QvSpriteMatrixBase s = {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}};
  ZvMatrix m;
  _fnkBranch::_spriteConvertMatrix(&m, &s);
  EXPECT_EQ(std::vector<float>(m.m, m.m + 16), (std::vector<float>{1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 0, 0, 0, 1}));
}

}  // namespace

}  // namespace branch_test
