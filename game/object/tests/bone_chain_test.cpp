// Bone chains on a strip of six bones along -y with a fork beside it:
// set-up, the front pass (swing, exact lengths, collision push, targets),
// the rear pass (aim and twist relaxation), settling and the setters.
#include <gtest/gtest.h>

#include <cmath>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/object/ObjModuleChain.h"

namespace bone_chain_test {

namespace {

using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;
using Chain = VrbObjModuleChain;

V position(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The angle of a^-1 b for two pure rotations, precise for small angles.
float turnBetween(const M& a, const M& b) {
  double squared = 0.0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) squared += (double(b.m[r][c]) - a.m[r][c]) * (double(b.m[r][c]) - a.m[r][c]);
  }
  return static_cast<float>(2.0 * std::asin(std::sqrt(squared) / (2.0 * std::sqrt(2.0))));
}

int links(Chain& c) {
  int n = 0;
  for (Chain* l = &c; l != nullptr; l = l->m_pNext) ++n;
  return n;
}

class BoneChain : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    bank.add("system/model/si_strip.efo", objtest::skeletonModel("si_strip", objtest::stripNodes()));
    openTree("si_strip.efo");
  }

  // One frame as the chain object runs it.
  void frame(Chain& chain) {
    chain.calcFrontUpdate();
    tree.mtxBase = followed;
    tree.update();
    chain.calcLearUpdate();
  }
  void expectLengths(Chain& chain) {
    for (Chain* l = &chain; l != nullptr; l = l->m_pNext) {
      const V pivot =
          l->m_pParent != nullptr ? position(l->m_pParent->m_matWorld) : position(followed * chain.m_matAttachOffset);
      EXPECT_NEAR(getVecLength(position(l->m_matWorld) - pivot), l->m_fLength, 1e-4f);
    }
  }

  M followed = M::unit;
};

TEST_F(BoneChain, SetUpHangsTheFirstChildRunStraightDown) {
  Chain chain;
  chain.initRoot(&tree, "j_s1", &followed, false);
  ASSERT_EQ(links(chain), 6);
  const float lengths[] = {2, 2, 2, 2, 2, 0};
  int i = 0;
  float y = 0.0f;
  Chain* before = nullptr;
  for (Chain* l = &chain; l != nullptr; before = l, l = l->m_pNext, ++i) {
    EXPECT_FLOAT_EQ(l->m_fLength, lengths[i]) << i;
    y -= lengths[i];
    EXPECT_EQ(position(l->m_matWorld), (V{0, y, 0})) << i;
    EXPECT_EQ(l->m_pParent, before) << i;
  }
  EXPECT_EQ(chain.getLast()->m_pNode, tree.getNodeByName("j_s6"));
  EXPECT_EQ(chain.getLast()->m_fLength, 0.0f);
  EXPECT_EQ(chain.m_matAttachOffset, M::unit);
  EXPECT_EQ(chain.m_iCollisionMode, 1);
  EXPECT_EQ(chain.m_fPull, 0.0f);
  EXPECT_FLOAT_EQ(chain.getLengthNode(), 2.0f);

  // The followed matrix elsewhere: the offset reaches back to the node.
  M away = at(10, 20, 0);
  Chain moved;
  moved.initRoot(&tree, "j_s2", &away, true);
  EXPECT_EQ(position(moved.m_matAttachOffset), (V{-10, -22, 0}));
  EXPECT_EQ(position(moved.m_matWorld), (V{10, 18, 0}));
  EXPECT_TRUE(moved.m_bOffsetDir);

  Chain fork;
  fork.initRoot(&tree, "j_fork", &followed, false);
  ASSERT_EQ(links(fork), 2);
  EXPECT_EQ(fork.m_pNext->m_pNode, tree.getNodeByName("j_a"));
  EXPECT_FLOAT_EQ(fork.m_fLength, std::sqrt(2.0f));

  Chain leaf;
  leaf.initRoot(&tree, "j_b", &followed, false);
  EXPECT_EQ(links(leaf), 1);
  EXPECT_EQ(leaf.m_fLength, 0.0f);

  // No single node: no links, passes do nothing.
  Chain none;
  none.initRoot(&tree, "j_none", &followed, false);
  EXPECT_EQ(none.m_pNode, nullptr);
  EXPECT_EQ(links(none), 1);
  none.calcFrontUpdate();
  none.calcLearUpdate();
  EXPECT_EQ(none.m_matWorld, M::unit);
}

TEST_F(BoneChain, FrontPassSwingsBehindTheRootAtExactLengths) {
  Chain chain;
  chain.initRoot(&tree, "j_s1", &followed, false);
  chain.setPramAllChain(0.1f, 0.1f, 0.1f, 0.0f, 1, 2, 3, 0.5f);
  // At rest along the joint axis: no bone turns.
  const M before[] = {local("j_s1"), local("j_s2"), local("j_s3"), local("j_s6")};
  for (int i = 0; i < 10; ++i) frame(chain);
  EXPECT_EQ(local("j_s1"), before[0]);
  EXPECT_EQ(local("j_s2"), before[1]);
  EXPECT_EQ(local("j_s3"), before[2]);
  EXPECT_EQ(chain.m_vDir, (V{0, -1, 0}));

  // One unit sideways in one frame: the root link lags, then swings back.
  followed = at(1, 0, 0);
  frame(chain);
  expectLengths(chain);
  EXPECT_LT(position(chain.m_matWorld).x, 0.9f);
  float furthest = 0.0f;
  for (int i = 0; i < 240; ++i) {
    frame(chain);
    expectLengths(chain);
    furthest = std::fmax(furthest, position(chain.m_matWorld).x);
  }
  EXPECT_GT(furthest, 1.0f);  // swung past the pivot
  EXPECT_NEAR(position(chain.m_matWorld).x, 1.0f, 0.05f);
  // The bones follow their links.
  tree.update();
  const M& w = world("j_s1");
  expectNear(getVecNormalize(V{-w.m[0][1], -w.m[1][1], -w.m[2][1]}), chain.m_vDir, 1e-3f);
}

TEST_F(BoneChain, TheStagesPushOnALinkReachesTheNextInTheSamePass) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    followed = at(0, 1.9f, 0);  // the root link ends 0.1 below the plane y = 0
    Chain chain;
    chain.initRoot(&tree, "j_s1", &followed, false);
    chain.m_matAttachOffset = M::unit;
    chain.setPramAllChain(0.1f, 0.0f, 0.1f, 0.0f, 0, 0, 0, 0.0f);
    chain.m_pNext->setCollisionMode(1);
    chain.m_iCollisionMode = mode;
    for (Chain* l = chain.m_pNext; l != nullptr; l = l->m_pNext) l->m_vGravity = V::zero;
    chain.calcFrontUpdate();
    expectNear(chain.m_pNext->m_vVelocity, V{0, mode == 0 ? 12.0f : 0.0f, 0}, 1e-3f);
  }
}

TEST_F(BoneChain, RootTargetsFromTheOffsetAndTheJointMode) {
  struct Row {
    const char* what;
    int jointMode;
    V velocity;  // after one pass from rest: targetK x (target - position)
  };
  // The root hangs at (0, -2, 0) below a pivot at the origin.
  for (const Row& row : {Row{"mode 3: along -Y, where it hangs", 3, {0, 0, 0}},
                         Row{"mode 0: along +X", 0, {2 * 2, 2 * 2, 0}}, Row{"mode 6: the pivot", 6, {0, 2 * 2, 0}}}) {
    SCOPED_TRACE(row.what);
    Chain chain;
    chain.initRoot(&tree, "j_s1", &followed, true);
    chain.m_matAttachOffset = M::unit;
    chain.setJointMode(row.jointMode);
    chain.setPramAllChain(0.1f, 0.0f, 0.1f, 0.0f, 0, 2, 0, 0.5f);
    chain.m_vGravity = V::zero;
    chain.calcFrontUpdateSub();
    expectNear(chain.m_vVelocity, row.velocity, 1e-5f);
  }

  // Along the followed matrix's -Y: turned a quarter about z, the root
  // comes to rest along +X.
  Chain chain;
  chain.initRoot(&tree, "j_s1", &followed, true);
  chain.m_matAttachOffset = M::unit;
  chain.setPramAllChain(0.1f, 0.2f, 0.1f, 0.0f, 1, 2, 3, 0.5f);
  for (Chain* l = &chain; l != nullptr; l = l->m_pNext) l->m_vGravity = V::zero;
  followed = getQuaternionMatrix({0, 0, 1}, 3.14159265f / 2);
  for (int i = 0; i < 600; ++i) chain.calcFrontUpdate();
  expectNear(chain.m_vDir, V{1, 0, 0}, 1e-3f);
  // An offset with a translation: along it.
  chain.m_matAttachOffset = at(0, 0, 3);
  for (int i = 0; i < 600; ++i) chain.calcFrontUpdate();
  expectNear(chain.m_vDir, V{0, 0, 1}, 1e-3f);
}

TEST_F(BoneChain, RearPassAimsAndRelaxesTwistsAboveATenthOfARadian) {
  struct Row {
    const char* what;
    float bend, twist, lost;
  };
  for (const Row& row : {Row{"0.5 rad loses 0.05", 0.3f, 0.5f, 0.05f}, Row{"0.08 stays", 0.3f, 0.08f, 0.0f},
                         Row{"bent a quarter turn: not untwisted", 1.6f, 0.5f, 0.0f}}) {
    SCOPED_TRACE(row.what);
    tree.setDefaultData();
    M& l = local("j_s3");
    const M turned = getQuaternionMatrix({0, 0, 1}, row.bend) * getQuaternionMatrix({0, 1, 0}, row.twist);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) l.m[r][c] = turned.m[r][c];
    }
    tree.update();
    Chain chain;
    chain.initRoot(&tree, "j_s1", &followed, false);
    // Each link along its bone: the aim finds nothing to do.
    const char* names[] = {"j_s1", "j_s2", "j_s3", "j_s4", "j_s5", "j_s6"};
    int i = 0;
    for (Chain* c = &chain; c != nullptr; c = c->m_pNext, ++i) {
      const M& w = world(names[i]);
      c->m_vDir = getVecNormalize(V{-w.m[0][1], -w.m[1][1], -w.m[2][1]});
    }
    const M before = local("j_s3");
    chain.calcLearUpdate();
    EXPECT_NEAR(turnBetween(before, local("j_s3")), row.lost, 1e-4f);
    if (row.lost == 0.0f) continue;
    // The edit stays in the local matrix: the next frame goes on from it.
    const M once = local("j_s3");
    tree.update();
    chain.calcLearUpdate();
    // (about a tenth of what is left: the turn's axis is taken in the bent
    // bone's frame, so the twist is not removed exactly about its own axis)
    EXPECT_NEAR(turnBetween(once, local("j_s3")), 0.1f * (row.twist - row.lost), 3e-3f);
  }

  // The aim: a link pointing sideways turns its bone onto it.
  tree.setDefaultData();
  Chain chain;
  chain.initRoot(&tree, "j_s1", &followed, false);
  chain.m_vDir = getVecNormalize(V{1, -1, 0});
  chain.calcLearUpdate();
  tree.update();
  const M& w = world("j_s1");
  expectNear(getVecNormalize(V{-w.m[0][1], -w.m[1][1], -w.m[2][1]}), chain.m_vDir, 1e-5f);
}

TEST_F(BoneChain, SettlingRunsFrontPassesOnlyAndSettersReachTheRest) {
  Chain a, b;
  a.initRoot(&tree, "j_s1", &followed, false);
  b.initRoot(&tree, "j_s1", &followed, false);
  for (Chain* c : {&a, &b}) c->setPramAllChain(0.1f, 0.1f, 0.1f, 0.2f, 2, 2, 3, 0.5f);
  followed = at(3, 0, 0);
  const M bone = local("j_s1");
  a.idleSec(0.5f);
  for (int i = 0; i < 30; ++i) b.calcFrontUpdate();
  for (Chain *x = &a, *y = &b; x != nullptr; x = x->m_pNext, y = y->m_pNext) {
    EXPECT_EQ(x->m_matWorld, y->m_matWorld);
  }
  EXPECT_EQ(local("j_s1"), bone);  // no rear pass
  const M still = a.m_matWorld;
  a.idleSec(0.01f);
  EXPECT_EQ(a.m_matWorld, still);
  a.idleFrame(1);
  EXPECT_NE(a.m_matWorld, still);

  Chain* middle = a.m_pNext->m_pNext;
  middle->setPramAllChain(5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(a.m_pNext->m_fPull, 0.2f);
  for (Chain* l = middle; l != nullptr; l = l->m_pNext) {
    EXPECT_EQ(l->m_fMass, 5.0f);
    EXPECT_EQ(l->m_fDamping, 6.0f);
    EXPECT_EQ(l->m_fAngularDamping, 7.0f);
    EXPECT_EQ(l->m_fPull, 8.0f);
    EXPECT_EQ(l->m_fStretchK, 9.0f);
    EXPECT_EQ(l->m_fTargetK, 10.0f);
    EXPECT_EQ(l->m_fTargetD, 11.0f);
    EXPECT_EQ(l->m_fRestitution, 12.0f);
  }
  middle->setCollisionMode(2);
  middle->setCollisionRAll(0.3f);
  middle->setJointMode(5);
  EXPECT_EQ(a.m_pNext->m_iCollisionMode, 1);
  EXPECT_EQ(a.getLast()->m_iCollisionMode, 2);
  EXPECT_EQ(a.getLast()->m_fCollisionR, 0.3f);
  EXPECT_EQ(a.getLast()->m_iJointMode, 5);
  EXPECT_EQ(a.m_iJointMode, 3);

  a.setVelocityAll({1, 2, 3});
  EXPECT_EQ(a.getLast()->m_vVelocity, (V{1, 2, 3}));
  a.preMatrixAll(at(0, 10, 0));
  EXPECT_EQ(a.getLast()->m_vVelocity, V::zero);
  EXPECT_NEAR(position(a.m_matWorld).y, position(still).y + 10.0f, 0.5f);
  a.setInitPosAll();
  EXPECT_EQ(a.m_pNext->m_matWorld, world("j_s2"));
}

}  // namespace

}  // namespace bone_chain_test
