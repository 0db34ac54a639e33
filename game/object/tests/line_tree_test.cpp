// Line trees on a skeleton fixture (a branch of four bones below a top bone,
// a side branch, a last bone of scale 2): the aim toward the next target,
// the twist relaxation, the length step, the segment lookups; and a
// mass-spring tree of two trees.
#include <gtest/gtest.h>

#include <cmath>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/object/ObjModuleLineTree.h"

namespace line_tree_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

V position(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The angle of the rotation a^-1 b (both pure rotations), from the
// distance of the two: |b - a| = |a^-1 b - I| = 2 sqrt 2 sin(angle / 2),
// which stays precise for small angles.
float turnBetween(const M& a, const M& b) {
  double squared = 0.0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) squared += (double(b.m[r][c]) - a.m[r][c]) * (double(b.m[r][c]) - a.m[r][c]);
  }
  return static_cast<float>(2.0 * std::asin(std::sqrt(squared) / (2.0 * std::sqrt(2.0))));
}

M rotation(const V& axis, float angle) { return getQuaternionMatrix(getVecNormalize(axis), angle); }

class LineTree : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    bank.add("system/model/si_branch.efo",
             objtest::skeletonModel("si_branch", {
                                                     {"j_top"},
                                                     {"j_1", "j_top", {0, -5, 0}},
                                                     {"j_2", "j_1", {0, -5, 0}},
                                                     {"j_side", "j_1", {3, 0, 0}},
                                                     {"j_3", "j_2", {0, -5, 0}},
                                                     {"j_4", "j_3", {0, -5, 0}, {2, 2, 2}},
                                                 }));
    openTree("si_branch.efo");
  }

  // The line tree from j_1 with one target per node, at the nodes.
  void build(VrbObjModuleLineTree& line) {
    line.init(&tree, "j_1");
    ASSERT_EQ(line.initRoot(&target[0]), &line);
    for (int i = 1; i < 4; ++i) ASSERT_NE(line.addChild(&target[i]), nullptr) << i;
    const char* names[] = {"j_1", "j_2", "j_3", "j_4"};
    for (int i = 0; i < 4; ++i) target[i] = position(world(names[i]));
  }

  V target[4];
};

TEST_F(LineTree, BonesAimAtTheNextTargetAndStretchToItsDistance) {
  VrbObjModuleLineTree line;
  build(line);
  EXPECT_EQ(line.addChild(&target[0]), nullptr);  // j_4 has no child
  EXPECT_EQ(line.m_pNext->m_pNext->m_pNext->m_pNext, nullptr);

  // Targets along the joint axis at the bones' lengths (the last bone's
  // scale 2 counts its distance double): nothing moves.
  target[3] = target[2] + V{0, -10, 0};
  const M before[] = {local("j_1"), local("j_2"), local("j_3"), local("j_4")};
  line.update();
  EXPECT_EQ(local("j_1"), before[0]);
  EXPECT_EQ(local("j_2"), before[1]);
  EXPECT_EQ(local("j_3"), before[2]);
  expectNear(local("j_4"), before[3], 1e-6f);

  // The next target sideways at the same distance: j_1 turns onto it in
  // one update, and j_2 then hangs on it.
  const float a = 0.4f;
  target[1] = target[0] + V{5 * std::sin(a), -5 * std::cos(a), 0};
  line.update();
  tree.update();
  const M& w = world("j_1");
  const V axis = getVecNormalize(V{-w.m[0][1], -w.m[1][1], -w.m[2][1]});  // its -Y
  expectNear(axis, getVecNormalize(target[1] - target[0]), 1e-5f);
  expectNear(position(world("j_2")), target[1], 1e-4f);
  EXPECT_NEAR(turnBetween(before[0], local("j_1")), a, 1e-5f);

  // The last target 1 unit further: j_4's offset becomes 11 over its
  // X scale 2, in the direction it had.
  VrbObjModuleLineTree straight;
  tree.setDefaultData();
  build(straight);
  target[3] = target[2] + V{0, -11, 0};
  straight.update();
  expectNear(position(local("j_4")), V{0, -5.5f, 0}, 1e-5f);
  // And j_2 pulled 1 unit from j_1 (scale 1): offset 6.
  target[1] = target[0] + V{0, -6, 0};
  straight.update();
  expectNear(position(local("j_2")), V{0, -6, 0}, 1e-5f);
  // A node squashed flat along X has no scale to divide by: its offset stays.
  for (int r = 0; r < 3; ++r) local("j_4").m[r][0] = 0.0f;
  tree.update();
  target[3] = target[2] + V{0, -20, 0};
  straight.update();
  expectNear(position(local("j_4")), V{0, -5.5f, 0}, 1e-5f);
}

TEST_F(LineTree, TwistsAboveTheLimitLoseATenth) {
  struct Row {
    const char* what;
    const char* node;  // the twisted bone
    int twistMode;
    float twist;
    float lost;
  };
  for (const Row& row :
       {Row{"0.05 against the bone above", "j_2", 0, 0.05f, 0.005f}, Row{"at most 0.01 stays", "j_2", 0, 0.008f, 0.0f},
        Row{"the first segment in mode 0", "j_1", 0, 0.05f, 0.0f},
        Row{"the first segment in mode 1", "j_1", 1, 0.05f, 0.005f}}) {
    SCOPED_TRACE(row.what);
    tree.setDefaultData();
    // Bent 0.3 about z and twisted about the bone's own axis.
    M& l = local(row.node);
    const M turned = rotation({0, 0, 1}, 0.3f) * rotation({0, 1, 0}, row.twist);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) l.m[r][c] = turned.m[r][c];
    }
    tree.update();
    VrbObjModuleLineTree line;
    build(line);  // the targets where the bones are: no aim, no stretch
    line.setTwistMode(row.twistMode);
    const M before = local(row.node);
    line.update();
    EXPECT_NEAR(turnBetween(before, local(row.node)), row.lost, 2e-5f);
    expectNear(position(local(row.node)), position(before), 1e-5f);
  }
}

TEST_F(LineTree, SegmentLookupsAndMissingNodes) {
  VrbObjModuleLineTree line;
  build(line);
  EXPECT_EQ(line.getLineTreeByNodeName("j_3"), line.m_pNext->m_pNext);
  EXPECT_EQ(line.getLineTreeByNodeName("j_1"), &line);
  EXPECT_EQ(line.getLineTreeByNodeName("j_side"), nullptr);
  EXPECT_EQ(line.getLineTreeByNodeName("j_top"), nullptr);
  EXPECT_EQ(line.getLineTreeByNodeName("j_none"), nullptr);
  EXPECT_EQ(line.m_pNext->getNodeWorldMatrix(), &world("j_2"));
  EXPECT_FLOAT_EQ(line.getLengthNode(), 5.0f);
  EXPECT_FLOAT_EQ(line.m_pNext->m_pNext->m_pNext->getLengthNode(), 0.0f);

  line.setJointMode(2);
  EXPECT_EQ(line.m_pNext->m_pNext->m_iJointMode, 2);
  VrbObjModuleLineTree* third = line.m_pNext->m_pNext;
  third->setTwistMode(1);
  EXPECT_EQ(line.m_iTwistMode, 0);
  EXPECT_EQ(third->m_pNext->m_iTwistMode, 1);

  // A leaf start: the target is kept, no segment returned.
  VrbObjModuleLineTree leaf;
  leaf.init(&tree, "j_side");
  EXPECT_EQ(leaf.initRoot(&target[0]), nullptr);
  EXPECT_EQ(leaf.m_pTarget, &target[0]);

  // A name that names no node: no node, one line, an update that does nothing.
  console.clear();
  VrbObjModuleLineTree missing;
  missing.init(&tree, "j_none");
  EXPECT_EQ(missing.m_pNode, nullptr);
  EXPECT_TRUE(console.contains("line tree: no single node \"j_none\""));
  EXPECT_EQ(missing.initRoot(&target[0]), nullptr);
  EXPECT_EQ(missing.addChild(&target[1]), nullptr);
  missing.update();

  // The uncalled child form links after the segment given.
  VrbObjModuleLineTree head;
  head.init(&tree, "j_2");
  auto* next = new VrbObjModuleLineTree(&head, &target[1]);
  EXPECT_EQ(head.m_pNext, next);
  EXPECT_EQ(next->m_pNode, tree.getNodeByName("j_3"));
}

TEST_F(LineTree, MassSpringTreeRunsTheFollowingTreeFirst) {
  VrbObjModuleMsdTree first;
  first.m_pNextTree = new VrbObjModuleMsdTree;
  VrbObjModuleMsdTree& second = *first.m_pNextTree;
  // The first tree over j_1 .. j_4, the second over j_2 .. j_4: both
  // have a mass for j_2.
  struct Build {
    VrbObjModuleMsdTree* tree;
    const char* start;
    int count;
  };
  for (const Build& b : {Build{&first, "j_1", 4}, Build{&second, "j_2", 3}}) {
    b.tree->m_lineTree.init(&tree, b.start);
    const ov::_sNode* node = tree.getNodeByName(b.start);
    VrbObjModuleMass* previous = nullptr;
    for (int i = 0; i < b.count; ++i, node = node->getChild()) {
      VrbObjModuleMass* m =
          b.tree->addMass(position(*tree.getNodeWorldMatrix(node->ulNodeIndex)), 1, 0, 0.5f, 0.05f, 0.05f, 0);
      m->m_iCollisionMode = 1;
      if (i == 0) {
        b.tree->m_lineTree.initRoot(&m->m_vPos);
      } else {
        b.tree->addSpring(previous, m, 1, 0);
        b.tree->m_lineTree.addChild(&m->m_vPos);
      }
      previous = m;
    }
  }
  EXPECT_EQ(first.getMassByNodeName("j_2"), second.m_pMass[0]);
  EXPECT_EQ(first.getMassByNodeName("j_1"), first.m_pMass[0]);
  EXPECT_EQ(first.getMassByNodeName("j_side"), nullptr);

  first.setPramAll(2, 0, 0.5f, 0.05f, 3, 0);
  EXPECT_EQ(second.m_pMass[2]->m_fMass, 2.0f);
  EXPECT_EQ(second.m_pSpring[0]->m_fK, 3.0f);
  first.m_pMass[3]->m_vVelocity = {60, 0, 0};  // the last bone swings out
  first.calc();
  EXPECT_LT(second.m_pMass[0]->m_vPos.y, -10.0f);  // both sets stepped
  EXPECT_LT(first.m_pMass[0]->m_vPos.y, -5.0f);
  const M before = local("j_3");
  first.update();
  EXPECT_NE(local("j_3"), before);
  first.draw();

  first.preTranslateAllMass(objtest::at(0, 100, 0));
  EXPECT_GT(second.m_pMass[0]->m_vPos.y, 80.0f);
  first.setForcedAttachOff();
  EXPECT_TRUE(second.m_pMass[1]->m_bAttachLost);
}

}  // namespace

}  // namespace line_tree_test
