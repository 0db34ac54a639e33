// The animated object on the sequencer fixture's model and animations,
// stepped frame by frame: the end after one play (at once with attach mode
// 1, off screen otherwise), the frozen last frame, mode 2 playing on, the
// body on its attach matrix with the model drawn there, the owner's loss,
// its camera target, the tension-mass decoration of its model's jiggling
// bones and the run without data.
#include <gtest/gtest.h>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/SequencerModels.h"
// (keep this order)
#include "anim/Animation.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjAnim.h"
#include "game/object/ObjTensionalMass.h"
#include "game/object/tests/ObjectFixture.h"

namespace anim_object_test {

namespace {

using objtest::at;

constexpr float kPi = 3.14159265358979f;

class AnimObject : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }
  void SetUp() override {
    ObjectSuite::SetUp();
    objtest::addSequencerFiles(bank);
    bank.add("system/model/so_tm.efo", objtest::skeletonModel("so_tm", {{"offset"},
                                                                       {"j_pelvis", "offset", {0, 1, 0}},
                                                                       {"j_tm_skirt", "j_pelvis", {0, -0.5f, 0}},
                                                                       {"j_chest", "j_pelvis", {0, 0.5f, 0}},
                                                                       {"j_tm_hair02", "j_chest", {0, 1, 0}}}));
    ASSERT_TRUE(bank.open());
    // The game camera at the origin looking down -z: at depth 96 a unit is
    // 4 pixels, so the 100-pixel margins leave |x| < 103 on screen.
    pose(2, {0, 0, 0}, {0, 0, -50}, kPi / 2, 4.0f / 3.0f, 1, 1001);
    latch(2);
  }
  // An object held at `place` through its own attach matrix.
  TObjAnim* make(const char* model, const char* animation, const M& place) {
    TObjAnim* a = new_ObjAnim(model, animation);
    a->m_matAttach = place;
    a->setAttach(&a->m_matAttach, -1);
    return a;
  }

  objtest::ModelBank bank;
};

TEST_F(AnimObject, OnePlayEndsItAtOnceWithAttachModeOneFrozenOnItsLastFrame) {
  TObjAnim* a = make("so_full.efo", "so_one1.ixo", at(0, 0, -96));
  const int id = a->m_iID;
  EXPECT_EQ(a->m_iMode, 1);
  EXPECT_EQ(a->m_eAttachMode, TObjBase::ATTACHMODE_END);
  EXPECT_EQ(a->m_sceneObject.getCurrentSequence(), 0);
  step();  // procAI sees no loop yet; procModule's advance wraps the one frame
  EXPECT_EQ(a->m_sceneObject.m_iLoopsInSequence, 1);
  EXPECT_FALSE(a->m_bTerminate);
  step();  // frozen, end requested
  EXPECT_TRUE(a->m_bTerminate);
  ixo::Animation* anim = a->m_sceneObject.getCurrentAnimation();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(a->m_sceneObject.getFrameSpeed(), 0.0f);
  EXPECT_EQ(a->m_sceneObject.getCurrentFrame(), static_cast<float>(anim->_frameCount) - 1.0f);
  EXPECT_TRUE(alive(id));
  step();
  EXPECT_FALSE(alive(id));

  // The 30-frame walk in mode 1 ends after its first lap: the 30th advance
  // wraps, the next procAI freezes it.
  TObjAnim* walk = make("so_full.efo", "so_walk30.ixo", at(0, 0, -96));
  const int walkId = walk->m_iID;
  steps(30);
  EXPECT_EQ(walk->m_sceneObject.m_iLoopsInSequence, 1);
  EXPECT_FALSE(walk->m_bTerminate);
  step();
  EXPECT_TRUE(alive(walkId));
  EXPECT_TRUE(walk->m_bTerminate);
  EXPECT_EQ(walk->m_sceneObject.getCurrentFrame(), 29.0f);
  EXPECT_EQ(walk->m_sceneObject.getCurrentAnimation()->_currentFrame, 29.0f);
  step();
  EXPECT_FALSE(alive(walkId));
}

TEST_F(AnimObject, WithAnotherAttachModeItEndsOffScreenAndModeTwoPlaysOn) {
  TObjAnim* a = make("so_full.efo", "so_one1.ixo", at(0, 0, -96));
  a->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
  TObjAnim* forever = make("so_full.efo", "so_short10.ixo", at(500, 0, -96));
  forever->m_iMode = 2;
  const int id = a->m_iID, foreverId = forever->m_iID;
  steps(20);
  EXPECT_TRUE(alive(id));
  EXPECT_FALSE(a->m_bTerminate);
  a->m_matAttach = at(102, 0, -96);  // 920 pixels: inside 1024 less 100
  steps(3);
  EXPECT_TRUE(alive(id));
  a->m_matAttach = at(104, 0, -96);
  steps(2);  // the body moves there; procAI sees it off screen in the next frame
  step();
  EXPECT_FALSE(alive(id));
  steps(200);
  EXPECT_TRUE(alive(foreverId));
  EXPECT_FALSE(forever->m_bTerminate);
  EXPECT_GT(forever->m_sceneObject.m_iLoopsInSequence, 10);
}

TEST_F(AnimObject, InModeTwoOnlyItsLifeAnEndRequestOrItsOwnersLossEndIt) {
  enum End { kLife, kRequest, kOwnerLost };
  struct Row {
    const char* name;
    End end;
  };
  for (const Row& row : {Row{"life", kLife}, Row{"end request", kRequest}, Row{"owner lost", kOwnerLost}}) {
    int ownerValue = 0;
    const u32 owner = ov::_sIdManager::create(&ownerValue);
    TObjAnim* a = new_ObjAnim("so_full.efo", "so_short10.ixo");
    a->m_iMode = 2;
    a->m_matAttach = at(500, 0, -96);  // off screen
    a->setAttach(&a->m_matAttach, static_cast<int>(owner));
    const int id = a->m_iID;
    steps(40);
    ASSERT_TRUE(alive(id)) << row.name << ": played through and off screen, it plays on";
    switch (row.end) {
      case kLife: a->m_fAliveTime = 2 * TObjBase::kStep; break;
      case kRequest: a->setTerminate(true); break;
      case kOwnerLost: ov::_sIdManager::destroy(owner); break;
    }
    steps(3);
    EXPECT_FALSE(alive(id)) << row.name;
    if (row.end != kOwnerLost) ov::_sIdManager::destroy(owner);
  }
}

TEST_F(AnimObject, TheBodyFollowsItsOwnersMatrixAndTheModelIsDrawnThere) {
  int ownerValue = 0;
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  TObjAnim* a = new_ObjAnim("so_full.efo", "so_idle60.ixo");
  a->m_iAutoCamKind = 3;
  a->m_matAttach = at(5, 6, -7);
  EXPECT_EQ(a->setAttach(&a->m_matAttach, static_cast<int>(owner)), a->m_iID);
  const int id = a->m_iID;
  for (int f = 0; f < 3; ++f) {
    a->m_matAttach = at(5, 6 + static_cast<float>(f), -7);
    step();
    EXPECT_EQ(a->m_core.m_matWorld, a->m_matAttach);
    EXPECT_EQ(*a->m_sceneObject.getWorldMatrix(), a->m_core.m_matWorld);
    const auto targets = takeTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].weight, TObjBase::kAutoCamWeightAnim);
    EXPECT_EQ(targets[0].position, (V{5, 6 + static_cast<float>(f), -7}));
  }
  ov::_sIdManager::destroy(owner);
  step();  // the body detaches
  EXPECT_TRUE(a->m_bAttachLost);
  EXPECT_TRUE(alive(id));
  step();  // the alive check ends it (attach mode 1)
  EXPECT_FALSE(alive(id));
}

TEST_F(AnimObject, ItHangsOneDecorationOnTheListedBonesOfItsModelThatEndsWithIt) {
  const int before = TObjTensionalMass::s_iCountTotal;
  TObjAnim* plain = new_ObjAnim("so_full.efo", "so_idle60.ixo");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TObjTensionalMass::s_iCountTotal, before);  // none for a model without them
  plain->setTerminate(true);

  TObjAnim* a = new_ObjAnim("so_tm.efo", "so_idle60.ixo");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(TObjTensionalMass::s_iCountTotal, before + 1);
  ASSERT_EQ(TObjTensionalMass::s_iCount, 1);
  ov::_sTree* tree = a->m_sceneObject.getTree(0);
  ASSERT_NE(tree, nullptr);
  const auto bone = [tree](const char* name) {
    return tree->getNodeWorldMatrix(tree->getNodeByName(name)->ulNodeIndex);
  };
  TObjTensionalMass* d = nullptr;
  for (u32 group = 0; group <= tasks->ulGroupCount; ++group) {
    for (s32 i = 0; i < tasks->getCount(group); ++i) {
      if (auto* found = dynamic_cast<TObjTensionalMass*>(tasks->get(group, static_cast<u32>(i)))) d = found;
    }
  }
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_pTree, tree);
  EXPECT_EQ(d->m_tm.m_iAttachOwnerID, a->m_iID);
  EXPECT_EQ(d->m_tm.m_pBoneMatrix, bone("j_tm_skirt"));
  ASSERT_NE(d->m_tm.m_pNext, nullptr);
  EXPECT_EQ(d->m_tm.m_pNext->m_pBoneMatrix, bone("j_tm_hair02"));
  EXPECT_EQ(d->m_tm.m_pNext->m_pNext, nullptr);

  steps(3);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 1);
  a->setTerminate(true);
  steps(3);
  EXPECT_EQ(TObjTensionalMass::s_iCount, 0);
}

TEST_F(AnimObject, WithoutItsFilesItDrawsNothingAndEndsAsPlayedThrough) {
  struct Row {
    const char* model;
    const char* animation;
    const char* said;
  };
  for (const Row& row : {Row{"so_absent.efo", "so_walk30.ixo", "so_absent.efo"},
                         Row{"so_full.efo", "so_absent.ixo", "so_absent.ixo"}}) {
    console.clear();
    TObjAnim* a = make(row.model, row.animation, at(0, 0, -96));
    EXPECT_TRUE(console.contains(row.said)) << row.said;
    EXPECT_EQ(a->m_sceneObject.getCurrentAnimation(), nullptr);
    const int id = a->m_iID;
    step();
    EXPECT_TRUE(a->m_bTerminate) << row.said;
    step();
    EXPECT_FALSE(alive(id)) << row.said;
  }
  // In mode 2 it lives by its life.
  TObjAnim* a = make("so_absent.efo", "so_walk30.ixo", at(0, 0, -96));
  a->m_iMode = 2;
  a->m_fAliveTime = 0.5f;
  const int id = a->m_iID;
  steps(29);
  EXPECT_TRUE(alive(id));
  steps(1);
  EXPECT_FALSE(alive(id));
}

}  // namespace

}  // namespace anim_object_test
