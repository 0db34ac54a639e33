// The scene-object module stepped frame by frame on the fixture's models and
// animations: the first sequence and the centre bone, requests and their
// priorities, the action layer, re-entering and keeping animations, the
// cross-fade's per-bone weights, step and sequence ends with the stack, the
// frame test and loop counter, the "offset" bone's motion delta, the name
// tables, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/SequencerModels.h"
// (keep this order)
#include "anim/SceneObject.h"
#include "game/object/ObjSceneObject.h"
#include "game/object/tests/ObjectFixture.h"

namespace scene_object_test {

namespace {

using SO = VrbObjModuleSceneObject;
using ov::_sSerial::_sMatrix34;

// Rows: 0 walk (30 frames), 1 idle (60), 2 short (10), 3 slide (30),
// 4 a file that is not there, 5 walk bound mirrored, 6 slide mirrored.
const SO::SAnimationTable kAnimations[] = {
    {"so_walk30.ixo", 0},    {"so_idle60.ixo", 0}, {"so_short10.ixo", 0},      {"so_slide30.ixo", 0},
    {"so_missing.ixo", 0},   {"so_walk30.ixo", 0x101}, {"so_slide30.ixo", 1},
};
constexpr int kRows = 7;

//                                  animation speed  fade  option   loop
const SO::SSequenceStep kIdle[] = {{1, 1.0f, -1, nullptr, true}};
const SO::SSequenceStep kDamage[] = {{2, 1.0f, 0, nullptr, false}};
const SO::SSequenceStep kThree[] = {{0, 1.0f, -1, nullptr, true}, {2, 1.0f, 0, nullptr, false}, {1, 1.0f, 0, nullptr, true}};
const SO::SSequenceStep kDeath[] = {{2, 1.0f, 0, nullptr, false}};
const SO::SSequenceStep kWalkOnce[] = {{0, 1.0f, 10, nullptr, false}};
const SO::SSequenceStep kIdleAgain[] = {{1, 2.0f, 0, nullptr, false}, {2, 1.0f, 0, nullptr, false}};
const SO::SSequenceStep kMissing[] = {{4, 1.0f, 0, nullptr, true}, {2, 1.0f, 0, nullptr, false}};
const SO::SSequenceStep kWalkLoop[] = {{0, 1.0f, 0, nullptr, true}};
const SO::SSequenceStep kMirrorWalk[] = {{5, 1.0f, 0, nullptr, true}};
const SO::SSequenceStep kSlide[] = {{3, 1.0f, 0, nullptr, true}};
const SO::SSequenceStep kMirrorSlide[] = {{6, 1.0f, 0, nullptr, true}};
//                     category priority steps
const SO::SSequence kS0 = {0, 0, 1, kIdle};
const SO::SSequence kS1 = {SO::CATEGORY_DAMAGE, 5, 1, kDamage};
const SO::SSequence kS2 = {0, 1, 3, kThree};
const SO::SSequence kS3 = {SO::CATEGORY_DEATH, 9, 1, kDeath};
const SO::SSequence kS4 = {0, 3, 1, kWalkOnce};
const SO::SSequence kS5 = {0, 1, 2, kIdleAgain};
const SO::SSequence kS6 = {0, 1, 2, kMissing};
const SO::SSequence kS7 = {0, 1, 1, kWalkLoop};
const SO::SSequence kS8 = {0, 1, 1, kMirrorWalk};
const SO::SSequence kS9 = {0, 1, 1, kSlide};
const SO::SSequence kS10 = {0, 1, 1, kMirrorSlide};
const SO::SSequence* const kTable[] = {&kS0, &kS1, &kS2, &kS3, &kS4, &kS5, &kS6, &kS7, &kS8, &kS9, &kS10};
constexpr u32 kSequences = 11;

class SceneObjectModule : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }
  void SetUp() override {
    ObjectSuite::SetUp();
    objtest::addSequencerFiles(bank);
    ASSERT_TRUE(bank.open());
  }

  // A module on `model` with the fixture's tables, sequence 0 playing.
  std::unique_ptr<SO> make(const char* model = "so_full.efo") {
    auto so = std::make_unique<SO>();
    so->initSceneObject(model, kRows, kAnimations);
    so->initSequence(kSequences, kTable);
    return so;
  }
  static float chestX(const SO& so) { return so.getNodeLocalMatrix("j_chest")->m[0][3]; }
  static void frames(SO& so, int n) {
    for (int i = 0; i < n; ++i) so.processAll();
  }

  objtest::ModelBank bank;
};

TEST_F(SceneObjectModule, TheFirstFramePlaysSequenceZeroAndTheCentreFollowsThePelvis) {
  auto so = make();
  ASSERT_TRUE(so->hasSceneObject());
  EXPECT_EQ(so->getCurrentSequence(), 0);
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 0);
  EXPECT_EQ(so->getCurrentAnimation(), so->getAnimation(1));
  EXPECT_EQ(so->getAnimState(), ixo::Animation::STATE_PLAY);
  EXPECT_EQ(so->getAnimPlayMode(), ixo::Animation::PLAY_LOOP);
  EXPECT_EQ(so->getDefaultSequence(SO::CATEGORY_DAMAGE), 1);
  EXPECT_EQ(so->getDefaultSequence(SO::CATEGORY_DEATH), 3);
  EXPECT_EQ(so->getAnimation(4), nullptr);  // the missing file's row
  EXPECT_TRUE(console.contains("so_missing.ixo"));
  EXPECT_EQ(so->getCenterBoneID(), static_cast<u32>(so->getNodeID("j_pelvis")));
  const _sMatrix34 body = objtest::at(5, 0, -3);
  so->setWorldMatrix(&body);
  so->processAll();
  // Idle's offset sits at x 0 on frame 0; the pelvis 1 above it.
  expectNear(*so->getCenterPos(), V{5, 1, -3}, 1e-4f);
  EXPECT_EQ(*so->getWorldMatrix(), body);

  auto noPelvis = make("so_nopelvis.efo");
  EXPECT_EQ(noPelvis->getCenterBoneID(), 0u);
  noPelvis->setCenterBone("j_body");
  EXPECT_EQ(noPelvis->getCenterBoneID(), static_cast<u32>(noPelvis->getNodeID("j_body")));
  noPelvis->setCenterBone("j_nothing");
  EXPECT_EQ(noPelvis->getCenterBoneID(), static_cast<u32>(noPelvis->getNodeID("j_body")));

  // Damage sequences at 0 and 4: the default moves on from 0 to 4.
  const SO::SSequence* const damageFirst[] = {&kS1, &kS0, &kS2, &kS3, &kS1};
  SO other;
  other.initSceneObject("so_full.efo", kRows, kAnimations);
  other.initSequence(5, damageFirst);
  EXPECT_EQ(other.getDefaultSequence(SO::CATEGORY_DAMAGE), 4);
  EXPECT_EQ(other.getDefaultSequence(7), 0);
}

TEST_F(SceneObjectModule, RequestsResolveByPriorityOnTheNextFrame) {
  auto so = make();
  // Equal priorities: the later wins; a lower one leaves the pending one.
  EXPECT_EQ(so->requestSequence(2, -1), 1);
  so->requestSequence(5, -1);
  EXPECT_EQ(so->getRequestedSequence(), 5);
  so->requestSequence(1, -1);
  so->requestSequence(4, -1);
  EXPECT_EQ(so->getRequestedSequence(), 1);
  EXPECT_EQ(so->getRequestedSequencePriority(), 5);
  so->requestSequenceAction(2, 7, 3);
  EXPECT_TRUE(console.contains("illegal sequenceID(2 <> 1) (requestSequenceAction:7)"));
  EXPECT_EQ(so->getRequestedSequenceAction(), -1);
  so->requestSequenceAction(1, 7, 3);
  EXPECT_EQ(so->getRequestedSequenceAction(), 7);
  so->processAll();
  EXPECT_FALSE(so->hasSequenceRequest());
  EXPECT_EQ(so->getCurrentSequence(), 1);
  EXPECT_EQ(so->getCurrentSequencePriority(), 5);
  EXPECT_EQ(so->getCurrentAction(), 7);
  EXPECT_EQ(so->getCurrentActionPriority(), 3);

  // Below the current priority: dropped, but its action still lands when
  // its sequence is the current one.
  so->requestSequence(1, 2);
  so->requestSequenceAction(1, 8, 1);
  so->processAll();
  EXPECT_EQ(so->getCurrentSequencePriority(), 5);
  EXPECT_EQ(so->getCurrentAction(), 8);
  so->requestSequence(2, 4);
  so->processAll();
  EXPECT_EQ(so->getCurrentSequence(), 1);
  EXPECT_FALSE(so->hasSequenceRequest());

  // The action layer: taken when none is current or not lower.
  so->endAction(3);
  EXPECT_TRUE(console.contains("endAction:8 3"));
  EXPECT_EQ(so->getCurrentAction(), 8);
  EXPECT_EQ(so->requestAction(4, -1, false), 4);
  so->requestAction(6, 0, false);
  EXPECT_EQ(so->getRequestedAction(), 4);
  so->requestAction(6, 0, true);
  EXPECT_EQ(so->getRequestedAction(), 6);
  so->processAll();  // priority 0 below the current action's 1
  EXPECT_EQ(so->getActionForSequence(), -1);
  EXPECT_FALSE(so->hasActionRequest());
  so->requestAction(9, 1, false);
  so->processAll();
  EXPECT_EQ(so->getActionForSequence(), 9);
  EXPECT_EQ(so->getActionForSequencePriority(), 1);
  so->endAction(8);
  EXPECT_FALSE(so->isInAction());
  so->requestAction(2, 0, false);
  so->processAll();
  EXPECT_EQ(so->getActionForSequence(), 2);
}

TEST_F(SceneObjectModule, ReEnteringAndKeepingTheAnimation) {
  auto so = make();
  so->setSequenceForce(2, -1, 0);
  frames(*so, 3);
  ixo::Animation* walk = so->getAnimation(0);
  const float frame = walk->_currentFrame;
  // The current sequence at step 0: nothing restarts.
  so->requestSequence(2, -1);
  so->processAll();
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 0);
  EXPECT_FLOAT_EQ(walk->_currentFrame, frame + 1);
  // At step 2 it starts over from step 0.
  so->setSequenceAnimation(2);
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 2);
  so->requestSequence(2, -1);
  so->processAll();
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 0);
  EXPECT_EQ(so->getCurrentAnimation(), walk);

  // A sequence whose first step plays the running animation keeps it
  // running, with no fade and the step number unchanged.
  so->setSequenceForce(0, -1, 0);  // idle
  frames(*so, 12);
  ixo::Animation* idle = so->getAnimation(1);
  const float idleFrame = idle->_currentFrame;
  so->setSequenceAnimation(SO::SAIDX_LAST);  // the only step
  so->m_current.step = 0;
  so->setSequenceForce(5, -1, 0);  // its step 0 is idle again at speed 2
  EXPECT_EQ(so->getCurrentSequence(), 5);
  EXPECT_EQ(so->m_pFadeOutAnim, nullptr);
  EXPECT_FLOAT_EQ(idle->_currentFrame, idleFrame);
  EXPECT_FLOAT_EQ(so->getFrameSpeed(), 1.0f);
  // The forced restart starts it again.
  so->m_bForceAnimationRestart = true;
  so->setSequenceAnimation(0);
  EXPECT_FLOAT_EQ(so->getFrameSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(idle->_currentFrame, 0.0f);
}

// Resetting the current sequence restarts its animation even on step 0, and
// leaves no restart behind for the next change of sequence.
TEST_F(SceneObjectModule, ResettingTheCurrentSequenceRestartsItOnce) {
  auto so = make();
  frames(*so, 12);
  ixo::Animation* idle = so->getAnimation(1);
  ASSERT_EQ(so->getCurrentAnimation(), idle);
  ASSERT_GT(idle->_currentFrame, 0.0f);
  so->resetCurrentSequence();
  EXPECT_FLOAT_EQ(idle->_currentFrame, 0.0f);
  EXPECT_FALSE(so->m_bForceSequenceRestart);
  EXPECT_FALSE(so->m_bForceAnimationRestart);
  frames(*so, 5);
  const float frame = idle->_currentFrame;
  so->setSequenceForce(5, -1, 0);  // its step 0 is idle again at speed 2: idle keeps running
  EXPECT_EQ(so->getCurrentSequence(), 5);
  EXPECT_FLOAT_EQ(idle->_currentFrame, frame);
  EXPECT_FLOAT_EQ(so->getFrameSpeed(), 1.0f);
}

TEST_F(SceneObjectModule, ACrossFadeMixesTheOldPoseInPerBoneWithTheOffsetFullyNew) {
  auto so = make();  // idle: chest x 10
  frames(*so, 5);
  so->setSequenceForce(4, -1, 0);  // walk once, fade 10: chest x 0
  ixo::Animation* idle = so->getAnimation(1);
  EXPECT_EQ(so->m_pFadeOutAnim, idle);
  EXPECT_FLOAT_EQ(idle->_speed, 0.0f);
  for (int n = 0; n < 10; ++n) {
    so->processAll();
    EXPECT_NEAR(chestX(*so), 10.0f - static_cast<float>(n), 1e-3f) << "frame " << n;
    // The offset comes from the walk alone (x 0, where idle's is 2 and more).
    EXPECT_NEAR(so->getNodeLocalMatrix("offset")->m[0][3], 0.0f, 1e-4f) << "frame " << n;
  }
  so->processAll();
  EXPECT_EQ(so->m_pFadeOutAnim, nullptr);
  EXPECT_EQ(idle->_state, ixo::Animation::STATE_STOP);
  EXPECT_NEAR(chestX(*so), 0.0f, 1e-4f);

  // Length 0: at once, the new animation from its first frame.
  so->setSequenceForce(1, -1, 0);  // damage: short, fade 0, chest x 20
  EXPECT_EQ(so->m_pFadeOutAnim, nullptr);
  EXPECT_EQ(so->getAnimation(0)->_state, ixo::Animation::STATE_STOP);
  EXPECT_FLOAT_EQ(so->getAnimation(0)->_currentFrame, 0.0f);
  so->processAll();
  EXPECT_NEAR(chestX(*so), 20.0f, 1e-4f);
  EXPECT_FLOAT_EQ(so->getLastFrame(), 0.0f);

  // The override serves one step only.
  so->m_iOverrideCrossFade = 4;
  so->m_bOverrideCrossFade = true;
  so->setSequenceForce(0, -1, 0);  // idle, its own fade -1: the default 10
  EXPECT_EQ(so->m_iCrossFade, 4);
  frames(*so, 4);
  EXPECT_NE(so->m_pFadeOutAnim, nullptr);
  so->processAll();
  EXPECT_EQ(so->m_pFadeOutAnim, nullptr);
  so->setSequenceForce(4, -1, 0);
  EXPECT_EQ(so->m_iCrossFade, 10);
}

TEST_F(SceneObjectModule, StepAndSequenceEndsAndTheStack) {
  auto so = make();
  so->setSequenceForce(1, -1, 0);  // damage: once, 10 frames
  so->pushSequence();              // (1, 0) on top
  so->enqueueSequence(2);          // (2, 0) at the bottom
  so->enqueueSequence(-1);         // (1, 0) below that
  ASSERT_EQ(so->m_stack.size(), 3u);
  EXPECT_EQ(so->m_stack.front(), std::make_pair(1, 0));
  so->popSequence();
  so->setSequenceForce(3, -1, 0);  // death: once, short
  so->pushSequence();
  so->m_stack.back() = {2, 2};
  int frame = 0;
  while (!so->m_bStepEnded && frame < 20) {
    so->processAll();
    ++frame;
  }
  EXPECT_EQ(frame, 9);  // the advance onto the last frame, 9, stops it
  EXPECT_FALSE(so->m_bSequenceEnded);
  EXPECT_EQ(so->getCurrentSequence(), 3);
  // The next frame ends the sequence and takes the stack's top at once.
  so->processAll();
  EXPECT_EQ(so->getCurrentSequence(), 2);
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 2);
  EXPECT_FALSE(so->m_bSequenceEnded);
  EXPECT_EQ(so->m_stack.size(), 2u);
  EXPECT_EQ(so->getCurrentSequencePriority(), 1);

  so->beginDeath();
  EXPECT_TRUE(so->m_stack.empty());
  EXPECT_EQ(so->getRequestedSequence(), 3);
  so->processAll();
  EXPECT_EQ(so->getCurrentSequence(), 3);
  EXPECT_EQ(so->popSequence(), std::make_pair(-1, -1));
  so->m_bDamageDeathEnabled = false;
  so->beginDamage();
  EXPECT_FALSE(so->hasSequenceRequest());
  EXPECT_EQ(so->m_iDamageTimer, SO::kDamageFrames);

  // A speed for another sequence is dropped, not kept.
  so->requestFrameSpeed(3.0f, 2);
  so->processAll();
  EXPECT_FALSE(so->m_bFrameSpeedPending);
  so->setSequenceForce(2, -1, 0);
  so->processAll();
  EXPECT_FLOAT_EQ(so->getFrameSpeed(), 1.0f);
  so->requestFrameSpeed(3.0f, -1);
  so->processAll();
  EXPECT_FLOAT_EQ(so->getFrameSpeed(), 3.0f);

  // A step whose file is missing counts as ended: the sequence moves on.
  so->setSequenceForce(6, -1, 0);
  EXPECT_EQ(so->getCurrentAnimation(), nullptr);
  frames(*so, 2);
  EXPECT_EQ(so->getCurrentSequenceAnimation(), 1);
  EXPECT_EQ(so->getCurrentAnimation(), so->getAnimation(2));
}

TEST_F(SceneObjectModule, TheFrameTestAndTheLoopCounter) {
  auto so = make();
  so->setSequenceForce(7, -1, 0);  // walk, looping, 30 frames
  int wraps = 0;
  for (int f = 0; f < 65; ++f) {
    so->processAll();
    const bool wrapped = so->getCurrentAnimation()->_bOutOfRange;
    wraps += wrapped ? 1 : 0;
    // Frame 10.5 is passed once per lap, by the advance from 10 to 11.
    EXPECT_EQ(so->isCurrentFrame(10.5f), so->getLastFrame() == 10.0f) << f;
    if (wrapped) {
      EXPECT_FALSE(so->isCurrentFrame(29.5f)) << f;
    }
  }
  EXPECT_EQ(wraps, 2);
  EXPECT_EQ(so->m_iLoopsInSequence, 2);
  so->setSequenceForce(9, -1, 0);
  EXPECT_EQ(so->m_iLoopsInSequence, 0);
  EXPECT_EQ(so->m_iFramesInSequence, 0);
}

// The motion delta of frame f of the walk (1 along z and 0.02 about Y a
// frame): the inverse of the last frame's move, turned -0.02 and moved
// (sin 0.02f, 0, -cos 0.02f) in the bone's previous frame.
TEST_F(SceneObjectModule, TheMotionDeltaUndoesTheOffsetBonesMove) {
  auto so = make();
  so->setSequenceForce(7, -1, 0);
  so->processAll();  // the step's first frame: none
  EXPECT_EQ(so->getMotionDelta(), _sMatrix34::unit);
  for (int f = 1; f < 6; ++f) {
    so->processAll();
    const float a = 0.02f;
    const float t = a * static_cast<float>(f);
    const _sMatrix34& d = so->getMotionDelta();
    EXPECT_NEAR(d.m[0][3], std::sin(t), 2e-3f) << f;
    EXPECT_NEAR(d.m[2][3], -std::cos(t), 2e-3f) << f;
    EXPECT_NEAR(d.m[0][0], std::cos(a), 1e-3f) << f;
    EXPECT_NEAR(d.m[0][2], -std::sin(a), 1e-3f) << f;
  }
  // Suppressed once: one frame without, then again.
  so->m_bSuppressMotionDelta = true;
  so->processAll();
  EXPECT_EQ(so->getMotionDelta(), _sMatrix34::unit);
  so->processAll();
  EXPECT_NE(so->getMotionDelta(), _sMatrix34::unit);
  // None on the wrap frame.
  while (!so->getCurrentAnimation()->_bOutOfRange) so->processAll();
  so->processAll();
  EXPECT_EQ(so->getMotionDelta(), _sMatrix34::unit);

  // Mirrored (the engine reflects through z = 0 and turns the root half
  // about Y): X and Z of the offset negated again, so a move along x gives
  // the unmirrored delta and one along z the reversed one.
  struct Row {
    int sequence;
    V move;
  };
  for (const Row& row : {Row{9, {-1, 0, 0}}, Row{10, {-1, 0, 0}}, Row{8, {0, 0, -1}}}) {
    so->setSequenceForce(row.sequence, -1, 0);
    frames(*so, 3);
    const _sMatrix34& d = so->getMotionDelta();
    if (row.sequence == 8) {
      // The mirrored walk turns too; its step has the length of one.
      EXPECT_NEAR(std::hypot(d.m[0][3], d.m[2][3]), 1.0f, 2e-3f);
      EXPECT_GT(d.m[2][3], 0.9f);
    } else {
      expectNear(V{d.m[0][3], d.m[1][3], d.m[2][3]}, row.move, 2e-3f);
    }
  }

  // Without an "offset" node the delta keeps its last value.
  auto bare = make("so_nooffset.efo");
  bare->setSequenceForce(7, -1, 0);
  const _sMatrix34 marker = objtest::at(7, 7, 7);
  bare->m_matMotionDelta = marker;
  frames(*bare, 3);
  EXPECT_EQ(bare->getMotionDelta(), marker);
}

TEST_F(SceneObjectModule, NameTables) {
  SO so;
  EXPECT_EQ(so.getSeqNameTblNum("walk"), 0);
  const char* const sequences[] = {"idle", "walk", "run", "END"};
  so.setSeqNameTbl(sequences);
  so.setActNameTbl(sequences);
  struct Row {
    const char* name;
    int index;
  };
  for (const Row& row : {Row{"idle", 0}, Row{"run", 2}, Row{"END", 3}, Row{"jump", 0}}) {
    EXPECT_EQ(so.getSeqNameTblNum(row.name), row.index) << row.name;
    EXPECT_EQ(so.getActNameTblNum(row.name), row.index) << row.name;
  }
}

TEST_F(SceneObjectModule, IndicesOutsideTheTablesAreRefusedAndAMissingModelDoesNothing) {
  auto so = make();
  so->setSequenceForce(2, -1, 1);
  const int priority = so->getCurrentSequencePriority();
  struct Row {
    const char* what;
    void (*call)(SO&);
    const char* said;
  };
  const Row rows[] = {
      {"sequence past the table", [](SO& m) { m.setSequence(11, 0); }, "no sequence 11"},
      {"negative sequence", [](SO& m) { m.setSequenceForce(-3, -1, 0); }, "no sequence -3"},
      {"step past the sequence", [](SO& m) { m.setSequence(0, 4); }, "no step 4"},
      {"step of the current one", [](SO& m) { m.setSequenceAnimation(3); }, "no step 3"},
      {"animation row", [](SO& m) { m.startAnimation(kRows, ixo::Animation::PLAY_LOOP); }, "no animation 7"},
      {"stopped row", [](SO& m) { m.stopAnimation(-1); }, "no animation -1"},
      {"stack entry", [](SO& m) { m.m_stack.push_back({40, 0}); m.setNextSequence(); }, "no sequence 40"},
  };
  for (const Row& row : rows) {
    console.clear();
    row.call(*so);
    EXPECT_TRUE(console.contains(row.said)) << row.what;
    EXPECT_EQ(so->getCurrentSequence(), 2) << row.what;
    EXPECT_EQ(so->getCurrentSequenceAnimation(), 1) << row.what;
    EXPECT_EQ(so->getCurrentSequencePriority(), priority) << row.what;
  }
  so->requestSequence(30, 50);
  so->processAll();
  EXPECT_TRUE(console.contains("no sequence 30"));
  EXPECT_EQ(so->getCurrentSequence(), 2);

  // No model: nothing plays, nothing is found, nothing breaks.
  SO empty;
  empty.resetCurrentSequence();
  empty.setFrameSpeed(2.0f);
  EXPECT_EQ(empty.getFrameSpeed(), 0.0f);
  EXPECT_TRUE(empty.isCurrentAnimStop());
  EXPECT_EQ(empty.getWorldMatrix(), nullptr);
  SO missing;
  missing.initSceneObject("so_absent.efo", kRows, kAnimations);
  missing.initSequence(kSequences, kTable);
  EXPECT_FALSE(missing.hasSceneObject());
  EXPECT_EQ(missing.getSceneNode("j_chest"), nullptr);
  EXPECT_EQ(missing.getTree(0), nullptr);
  missing.requestSequence(2, -1);
  frames(missing, 3);
  missing.draw();
  EXPECT_TRUE(missing.hasSequenceRequest());
}

}  // namespace

}  // namespace scene_object_test
