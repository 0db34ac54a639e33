// Tension-mass links stepped frame by frame against hand-computed values,
// and the decorations that hang them from the bones of a fixture skeleton
// written with the scene database writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjTensionalMass.h"
#include "game/object/tests/ObjectFixture.h"
#include "game/player/Player.h"

namespace tension_mass_test {

namespace {

using objtest::at;
using Link = VrbObjModuleTensionalMass;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

constexpr float kStep = 1.0f / 60.0f;

V pos(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
void place(M* m, const V& p) {
  m->m[0][3] = p.x;
  m->m[1][3] = p.y;
  m->m[2][3] = p.z;
}

// A still world for the links: no gravity, no damping.
void calm(Link* link) {
  link->m_vGravity = V::zero;
  link->m_fDamping = 0.0f;
}

// An object that ends at its next frame once asked to.
class Owner : public TObjBase {
 public:
  void calc() override { alivetimer(); }
};

class TensionLink : public objtest::ObjectSuite {};

TEST_F(TensionLink, AFreshLinkSnapsToItsRestPoseOnItsFirstStepUnlessMarked) {
  M parent = at(1, 2, 3);
  parent.m[0][0] = 0.0f;  // a quarter turn about z
  parent.m[0][1] = -1.0f;
  parent.m[1][0] = 1.0f;
  parent.m[1][1] = 0.0f;
  M bone = at(1, 4, 3);  // 2 above the parent, unrotated
  M rest;
  {
    Link link;
    // setAttachTM stores the bone's pose in the parent's frame, so that parent times offset gives
    // the rest pose. The bone is (0, 2, 0) away in the world; undoing the parent's quarter turn
    // makes the stored offset (2, 0, 0).
    link.setAttachTM(&parent, &bone, -1);
    rest.setMul(parent, link.m_matAttachOffset);
    expectNear(rest, bone, 1e-6f);
    // Position and velocity are spoiled on purpose: the first calc must put the link on its rest
    // pose whatever they hold, and it uses up the hold count of 1 in doing so.
    place(&link.m_matWorld, {50, -7, 9});
    link.m_vVelocity = {3, 3, 3};
    link.calc();
    EXPECT_EQ(link.m_matWorld, rest);
    EXPECT_EQ(link.m_vGapOld, V::zero);
    EXPECT_EQ(link.m_iHoldCount, 0);
  }
  // The marks are tried one at a time, since any one of them is enough to skip the snap.
  for (int mark = 0; mark < 3; ++mark) {
    Link link;
    link.setAttachTM(&parent, &bone, -1);
    (mark == 0 ? link.m_bGunStrap1 : mark == 1 ? link.m_bGunStrap2 : link.m_bFollowCamera) = true;
    place(&link.m_matWorld, {50, -7, 9});
    link.calc();
    EXPECT_NE(pos(link.m_matWorld), pos(rest)) << mark;
  }
  // Without a bone the offset stays the unit one: the link rests on its parent.
  Link bare;
  bare.setAttachTM(&parent, nullptr, -1);
  EXPECT_EQ(bare.m_matAttachOffset, M::unit);
  bare.calc();
  EXPECT_EQ(bare.m_matWorld, parent);
}

TEST_F(TensionLink, ADisplacedLinkGainsSpringPlusDampingAndSwingsBack) {
  M parent = at(0, 10, 0);
  Link link;
  link.setAttachTM(&parent, &parent, -1);
  calm(&link);
  link.m_fSpringK = 2.0f;
  link.m_fSpringD = 1.0f;
  // Spends the snap before the link is displaced; otherwise the next calc would put it back on its
  // rest point.
  link.calc();  // the rest snap
  // The gap is rest minus link, so -1 gives a gap of +1. The old gap is zero after the snap, so
  // the damper adds its full 1 x 1 to the spring's 2 x 1.
  place(&link.m_matWorld, {-1, 10, 0});
  link.calc();
  EXPECT_EQ(link.m_vVelocity, (V{3, 0, 0}));  // (k + d) x 1, toward the rest point
  EXPECT_EQ(link.m_vGapOld, (V{1, 0, 0}));
  float x = -1.0f;
  bool crossed = false;
  for (int frame = 0; frame < 60 && !crossed; ++frame) {
    link.calc();
    const float now = link.m_matWorld.m[0][3];
    EXPECT_GT(now, x) << frame;  // heads back without turning early
    x = now;
    crossed = now > 0.0f;
  }
  EXPECT_TRUE(crossed);  // overshoots
  bool turned = false;
  for (int frame = 0; frame < 60 && !turned; ++frame) {
    link.calc();
    turned = link.m_matWorld.m[0][3] < x;
    x = link.m_matWorld.m[0][3];
  }
  EXPECT_TRUE(turned);  // and swings back
}

TEST_F(TensionLink, MaximumStretchHoldsTheLinkAndResetsItsVelocity) {
  M parent = M::unit;
  Link link;
  link.setAttachTM(&parent, &parent, -1);
  calm(&link);
  link.m_fMaxStretch = 4.0f;
  link.calc();
  link.m_vVelocity = {3, 0, 0};
  place(&parent, {10, 0, 0});
  link.calc();
  // A link moves by velocity x frame x 2: 3 / 60 x 2 = 0.1. It then lies 9.9 from the parent at 10
  // and is pulled along to 6.
  const float moved = 0.0f + 3.0f * kStep * 2.0f;  // the free step of this frame
  EXPECT_EQ(link.m_matWorld.m[0][3], 6.0f);        // exactly 4 from the rest point
  EXPECT_EQ(link.m_vGapOld, (V{4, 0, 0}));
  // 30 x the frame's displacement, then the spring: k 2 x 4 + d 1 x (4 - 0).
  EXPECT_EQ(link.m_vVelocity.x, moved * 30.0f + 2.0f * 4.0f + 1.0f * 4.0f);
}

TEST_F(TensionLink, TheStretchLimitBoundsTheOffsetChangeOnlyBelowTwo) {
  struct Row {
    float limit;
    float gapAfterJump;  // the offset after the parent jumps 3
  };
  // Under 2 the gap may change by limit x maximum stretch in a frame: 0.25 x 4 = 1, so a jump of 3
  // leaves a gap of 1. A limit of exactly 2 no longer bounds it and leaves the whole 3.
  for (const Row row : {Row{0.25f, 1.0f}, Row{2.0f, 3.0f}, Row{3.0f, 3.0f}}) {
    M parent = M::unit;
    Link link;
    link.setAttachTM(&parent, &parent, -1);
    calm(&link);
    link.m_fMaxStretch = 4.0f;
    link.m_fStretchLimit = row.limit;
    link.calc();
    place(&parent, {3, 0, 0});
    link.calc();
    EXPECT_EQ(link.m_vGapOld, (V{row.gapAfterJump, 0, 0})) << row.limit;
    if (row.limit < 2.0f) {
      for (int frame = 0; frame < 30; ++frame) {
        const V before = link.m_vGapOld;
        if (frame == 10) place(&parent, {-5, 2, 0});
        link.calc();
        EXPECT_LE(getVecLength(link.m_vGapOld - before), 1.0f + 1e-5f) << frame;
      }
    }
  }
}

TEST_F(TensionLink, AddNextCopiesTheLinkItIsCalledOnAndSetPramAllReachesEveryLink) {
  M a = at(0, 1, 0), b = at(0, 2, 0), c = at(0, 3, 0);
  Link first;
  first.setAttachTM(&a, &a, 42);
  first.setPramTM(0.1f, 0.2f, 0.3f, 4.0f, 5.0f, 0.6f, 7.0f, 0.5f);
  Link* second = first.addNext(&b, &b);
  // The second link gets other values, so a copy taken from the end of the chain instead of from
  // the first link would show as nines.
  second->setPramTM(9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f);
  Link* third = first.addNext(&c, nullptr);
  EXPECT_EQ(first.m_pNext, second);
  EXPECT_EQ(second->m_pNext, third);
  EXPECT_EQ(third->m_pPrev, second);
  EXPECT_EQ(second->m_pPrev, &first);
  EXPECT_EQ(first.m_pPrev, nullptr);
  for (const Link* l : {second, third}) EXPECT_EQ(l->m_iAttachOwnerID, 42);
  // The stretch limit is the one value in this list that is not copied: the first link was given
  // 0.5, but the third starts at 3, which does not bound the offset change.
  EXPECT_EQ(std::vector<float>({third->m_fMass, third->m_fDamping, third->m_fFollow, third->m_fSpringK,
                                third->m_fSpringD, third->m_fRestitution, third->m_fMaxStretch,
                                third->m_fStretchLimit}),
            std::vector<float>({0.1f, 0.2f, 0.3f, 4.0f, 5.0f, 0.6f, 7.0f, 3.0f}));
  EXPECT_EQ(third->m_pParentMatrix, &c);
  EXPECT_EQ(third->m_pBoneMatrix, nullptr);
  EXPECT_EQ(third->m_iHoldCount, 1);
  EXPECT_EQ(third->m_iCollisionMode, 1);

  // Called on the second link, it goes forward along the chain: the third is changed too, while
  // the first, lying before it, keeps its 7.
  second->setPramAllTM(1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f, 1.5f);
  EXPECT_EQ(first.m_fMaxStretch, 7.0f);
  EXPECT_EQ(second->m_fMaxStretch, 2.0f);
  EXPECT_EQ(third->m_fStretchLimit, 1.5f);
}

TEST_F(TensionLink, UpdateDrivesTheBonesThatExistAndALostOwnerFreezesTheLink) {
  auto* owner = new Owner;
  const int ownerId = owner->m_iID;
  M parent = at(0, 5, 0), bone = at(0, 6, 0);
  M free = at(4, 0, 0);
  Link link;
  link.setAttachTM(&parent, &bone, ownerId);
  calm(&link);
  // calc is called on the first link alone and carries on down the chain, so this link is stepped
  // without a call of its own.
  Link* unboned = link.addNext(&free, nullptr);
  calm(unboned);
  link.calc();
  link.update();
  EXPECT_EQ(pos(bone), (V{0, 6, 0}));
  EXPECT_EQ(pos(unboned->m_matWorld), (V{4, 0, 0}));  // stepped, drives nothing

  place(&parent, {0, 5.5f, 0});
  link.calc();
  link.update();
  const M moved = link.m_matWorld;
  EXPECT_EQ(bone, moved);

  owner->setTerminate(true);
  step();  // the owner ends
  ASSERT_FALSE(alive(ownerId));
  // The parent is moved far off so that a link still following it would show. The loss drops the
  // parent pointers of the whole chain, so a matrix that may have gone with its owner is not read
  // again.
  place(&parent, {0, 20, 0});
  for (int frame = 0; frame < 3; ++frame) link.calc();
  link.update();
  EXPECT_TRUE(link.m_bAttachLost);
  EXPECT_EQ(link.m_pParentMatrix, nullptr);
  EXPECT_EQ(unboned->m_pParentMatrix, nullptr);
  EXPECT_EQ(link.m_matWorld, moved);
  EXPECT_EQ(bone, moved);

  // Owner -1 follows for ever.
  M far = at(0, 0, 0);
  Link forever;
  forever.setAttachTM(&far, &far, -1);
  calm(&forever);
  for (int frame = 0; frame < 200; ++frame) {
    place(&far, {0, 0, static_cast<float>(frame)});
    forever.calc();
  }
  EXPECT_NE(forever.m_pParentMatrix, nullptr);
  EXPECT_NEAR(forever.m_matWorld.m[2][3], 199.0f, 2.0f);
}

TEST_F(TensionLink, AnAttachMatrixBecomesTheParentOnlyWhenThereIsNone) {
  M parent = at(1, 0, 0), other = at(0, 0, 7);
  Link orphan;
  calm(&orphan);
  // setAttach notes a matrix that the next calc takes up: with no parent it becomes the parent,
  // otherwise it is dropped. Either way m_pAttachMatrix is null afterwards.
  orphan.setAttach(&other, -1);
  orphan.calc();
  EXPECT_EQ(orphan.m_pParentMatrix, &other);
  EXPECT_EQ(orphan.m_pAttachMatrix, nullptr);
  EXPECT_EQ(pos(orphan.m_matWorld), (V{0, 0, 7}));

  Link hung;
  calm(&hung);
  hung.setAttachTM(&parent, &parent, -1);
  hung.setAttach(&other, -1);
  hung.calc();
  EXPECT_EQ(hung.m_pParentMatrix, &parent);
  EXPECT_EQ(hung.m_pAttachMatrix, nullptr);
  EXPECT_EQ(pos(hung.m_matWorld), (V{1, 0, 0}));

  Link none;  // no parent at all: not stepped
  place(&none.m_matWorld, {2, 2, 2});
  none.calc();
  EXPECT_EQ(pos(none.m_matWorld), (V{2, 2, 2}));
  // calc leaves before the hold is spent, so the snap is still to come once the link has a parent.
  EXPECT_EQ(none.m_iHoldCount, 1);
}

class TensionDecoration : public objtest::ObjectSuite {
 protected:
  // The bank is a member here and not a base class, so gtest does not run its suite-wide set-up
  // and tear-down by itself.
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }

  void SetUp() override {
    ObjectSuite::SetUp();
    // Offsets are from the parent bone, so in the world the skirt stands at height 1 - 1 = 0, the
    // origin, and the hair at 1 + 2 + 1 = 4. The skirt at the origin lets later tests compare its
    // position with zero.
    bank.add("system/model/si_tm.efo",
             objtest::skeletonModel("si_tm", {{"j_root", "", {0, 1, 0}},
                                              {"j_tm_skirt", "j_root", {0, -1, 0}},
                                              {"j_head", "j_root", {0, 2, 0}},
                                              {"j_tm_hair02", "j_head", {0, 1, 0}},
                                              {"j_tm_bag", "j_root", {1, 0, 0}},
                                              {"j_tm_bag", "j_root", {-1, 0, 0}}}));
    bank.add("system/model/si_plain.efo", objtest::skeletonModel("si_plain", {{"j_root"}, {"j_head", "j_root"}}));
    ASSERT_TRUE(bank.open());
    tree = makeTree("si_tm.efo");
    plain = makeTree("si_plain.efo");
  }
  void TearDown() override {
    // The decorations hold pointers to a tree and its node matrices, so they are ended in a step
    // before the trees are destroyed.
    TObjBase::s_bTerminateAll = true;
    step();
    trees.clear();
    ObjectSuite::TearDown();
  }

  ov::_sTree* makeTree(const char* name) {
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(name, 1);
    if (db == nullptr) return nullptr;
    trees.push_back(std::make_unique<ov::_sTree>());
    trees.back()->initialize(stack->layer(8), db, db->getSkeleton(0));
    trees.back()->update();
    return trees.back().get();
  }
  M* world(const char* name) { return tree->getNodeWorldMatrix(tree->getNodeByName(name)->ulNodeIndex); }

  objtest::ModelBank bank;
  std::vector<std::unique_ptr<ov::_sTree>> trees;
  ov::_sTree* tree = nullptr;
  ov::_sTree* plain = nullptr;
};

TEST_F(TensionDecoration, TheSearchHangsOneLinkPerListedBoneWithItsRow) {
  ASSERT_NE(tree, nullptr);
  TObjTensionalMass* d = new_ObjTensionalMassSerch(tree, -1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_fAliveTime, -1.0f);
  EXPECT_EQ(d->m_pTree, tree);
  const Link* skirt = &d->m_tm;
  const Link* hair = skirt->m_pNext;
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(hair->m_pNext, nullptr);  // the duplicated bag gets none
  // Parent and bone are the same matrix: the link reads the animated pose from it and writes the
  // lagging one back over it.
  EXPECT_EQ(skirt->m_pParentMatrix, world("j_tm_skirt"));
  EXPECT_EQ(skirt->m_pBoneMatrix, world("j_tm_skirt"));
  EXPECT_EQ(hair->m_pBoneMatrix, world("j_tm_hair02"));
  const auto values = [](const Link* l) {
    return std::vector<float>({l->m_fMass, l->m_fDamping, l->m_fFollow, l->m_fStretchLimit, l->m_fSpringK,
                               l->m_fSpringD, l->m_fRestitution, l->m_fMaxStretch, l->m_vGravity.y});
  };
  EXPECT_EQ(values(skirt), std::vector<float>({0.1f, 0.2f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.5f, 0.0f}));
  EXPECT_EQ(values(hair), std::vector<float>({0.1f, 0.5f, 0.0f, 1.0f, 3.0f, 8.0f, 0.0f, 1.5f, 0.0f}));
  EXPECT_EQ(hair->m_iAttachOwnerID, -1);

  // Without a listed bone, or without a tree, no decoration is made and the caller gets null.
  EXPECT_EQ(new_ObjTensionalMassSerch(plain, -1), nullptr);
  EXPECT_EQ(new_ObjTensionalMassSerch(nullptr, -1), nullptr);
  EXPECT_EQ(std::strcmp(sObjParamTMList[22].bone, "j_tm_ppendant"), 0);
}

TEST_F(TensionDecoration, AddAttachHangsTheFirstLinkThenAppendsUnderTheFirstOwnerAndTree) {
  auto* cap = new TObjTensionalMass;
  EXPECT_EQ(cap->m_pTree, nullptr);
  M* skirt = world("j_tm_skirt");
  M* hair = world("j_tm_hair02");
  EXPECT_EQ(cap->addAttach(skirt, skirt, 77, tree), &cap->m_tm);
  // The second call passes owner 5 and another tree, but neither is used: the new link has owner
  // 77 like the first, and the decoration keeps the tree it had.
  Link* second = cap->addAttach(hair, hair, 5, plain);
  ASSERT_EQ(cap->m_tm.m_pNext, second);
  EXPECT_EQ(second->m_iAttachOwnerID, 77);
  EXPECT_EQ(second->m_fStretchLimit, 3.0f);
  EXPECT_EQ(cap->m_pTree, tree);
  EXPECT_EQ(cap->m_fAliveTime, -1.0f);
}

TEST_F(TensionDecoration, TheBonesLagBehindTheModelAndSettle) {
  TObjTensionalMass* d = new_ObjTensionalMassSerch(tree, -1);
  ASSERT_NE(d, nullptr);
  M* skirt = world("j_tm_skirt");
  step();
  EXPECT_EQ(pos(*skirt), (V{0, 0, 0}));
  // The animation moves the bone each frame; the link writes its own matrix back.
  V last{};
  for (int frame = 0; frame < 3; ++frame) {
    // The pose must be set again before each step, because the link has overwritten it and would
    // otherwise take its own last result as the parent.
    place(skirt, {0.3f, 0, 0});
    step();
    last = pos(*skirt);
    EXPECT_LT(last.x, 0.3f) << frame;
  }
  for (int frame = 0; frame < 600; ++frame) {
    place(skirt, {0.3f, 0, 0});
    step();
  }
  EXPECT_NEAR(pos(*skirt).x, 0.3f, 1e-3f);
}

TEST_F(TensionDecoration, AnOwnersDeathStopsTheStepsAtOnceAndEndsItTheNextFrame) {
  auto* owner = new Owner;
  const int ownerId = owner->m_iID;
  TObjTensionalMass* d = new_ObjTensionalMassSerch(tree, ownerId);
  ASSERT_NE(d, nullptr);
  const int id = d->m_iID;
  M* skirt = world("j_tm_skirt");
  steps(3);
  owner->setTerminate(true);
  step();  // the owner ends after the decoration's step of this frame
  ASSERT_FALSE(alive(ownerId));
  ASSERT_TRUE(alive(id));
  const M before = d->m_tm.m_matWorld;
  place(skirt, {5, 5, 5});
  // The death is noticed in this step: it marks the decoration for its end but no longer steps the
  // link or writes the bone. The end itself follows a frame later.
  step();
  EXPECT_TRUE(alive(id));
  EXPECT_TRUE(d->m_bTerminate);
  EXPECT_EQ(d->m_tm.m_matWorld, before);
  EXPECT_EQ(pos(*skirt), (V{5, 5, 5}));  // no longer written
  step();
  EXPECT_FALSE(alive(id));

  // Owner -1 never ends it.
  TObjTensionalMass* story = new_ObjTensionalMassSerch(tree, -1);
  steps(300);
  EXPECT_TRUE(alive(story->m_iID));
}

TEST_F(TensionDecoration, AGunDecorationStepsOnlyWhileTheGunIsPutAndRidesTheVehicle) {
  M* bead = world("j_tm_skirt");
  TObjTensionalMass* d = new_ObjTMPlayerDecoration01(bead, tree, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_tm.m_iHoldCount, 2);
  EXPECT_TRUE(d->m_tm.m_bGunStrap1);
  EXPECT_FALSE(d->m_tm.m_bGunStrap2);
  EXPECT_EQ(d->m_tm.m_fStretchLimit, 3.0f);
  EXPECT_EQ(d->m_tm.m_iAttachOwnerID, -1);
  d->m_fAliveTime = 1.0f;
  d->m_tm.m_vGravity = V::zero;

  // No player: the gun counts as not put; nothing steps or ages.
  acpPlayer* const saved1 = g_pPlayer1;
  g_pPlayer1 = nullptr;
  steps(5);
  EXPECT_EQ(d->m_tm.m_iHoldCount, 2);
  EXPECT_EQ(d->m_fAliveTime, 1.0f);

  acpPlayer player(0);
  g_pPlayer1 = &player;
  player.gunPut = 0;
  step();
  EXPECT_EQ(d->m_tm.m_iHoldCount, 2);
  vehicle.m_vVelocity = {1, 0, 0};
  // Holds 2 -> 1, 0, -1 over three shown frames: no ride along yet, and no
  // rest snap for a gun strap (the link stays where it began, on its bone).
  float life = 1.0f;
  // Life is taken down frame by frame like the object's own, so the rounding is the same and an
  // exact comparison holds.
  for (int shown = 1; shown <= 3; ++shown) {
    player.gunPut = 1;
    step();
    life -= kStep;
    EXPECT_EQ(d->m_tm.m_iHoldCount, 2 - shown);
    EXPECT_EQ(d->m_fAliveTime, life) << shown;
    EXPECT_EQ(pos(d->m_tm.m_matWorld), V::zero) << shown;
  }
  // The fourth: moved by the vehicle to (1, 0, 0), then held 0.35 from the
  // rest point at the origin; the spring adds (1.2 + 0.8) x -0.35.
  player.gunPut = 1;
  step();
  EXPECT_EQ(pos(d->m_tm.m_matWorld), (V{0.35f, 0, 0}));
  EXPECT_EQ(pos(*bead), (V{0.35f, 0, 0}));
  // The ride moves the link but adds nothing to its velocity, which comes from the spring and
  // damper alone: -0.42 - 0.28 = -0.7.
  EXPECT_EQ(d->m_tm.m_vVelocity.x, 1.2f * -0.35f + 0.8f * -0.35f);
  // The player is local to this test, so the global must not point to it after the return. The
  // checks since the saving are EXPECTs, which do not leave the test early and skip this line.
  g_pPlayer1 = saved1;
}

TEST_F(TensionDecoration, ACameraTargetOfWeightTwentyWhileItsKindIsAboveZero) {
  TObjTensionalMass* d = new_ObjTensionalMassSerch(tree, -1);
  step();
  EXPECT_TRUE(takeTargets().empty());
  d->m_iAutoCamKind = 2;
  step();
  const auto targets = takeTargets();
  // One target stands for the whole decoration, though it has two links; the assertion also guards
  // the index below.
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].weight, 20.0f);
  EXPECT_EQ(targets[0].cls, 2);
}

}  // namespace

}  // namespace tension_mass_test
