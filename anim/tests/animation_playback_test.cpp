// Playback: frame ranges, play control and the playing set, play-once ends,
// time-based steps, the default pose, custom parameter sets and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/Libixo.h"
#include "anim/tests/RigFixture.h"
#include "engine/runtime/System.h"

namespace animation_playback_test {

namespace {

using namespace animtest;
using ixo::Animation;
using ixo::writer::kCompact;
using ixo::writer::kEditor;

// Ten frames; a compact track moving spine along x by one per frame.
ixo::writer::Animation tenFrames(u8 form = kCompact) {
  ixo::writer::Animation tables("ten", 10, form);
  ixo::writer::NodeTrack spine = still("spine");
  // The sample at frame i is i, so the x translation in the spine's matrix tells directly which
  // frame was evaluated last.
  spine.translationKeys[0].samples = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  tables.nodes = {spine};
  return tables;
}

TEST(AnimationFrames, SetCurrentFrameWrapsLoopsAndClampsOnce) {
  RigScene scene;
  Loaded file(tenFrames());
  Animation animation(&scene.object, file.db, 1, true, false);
  ASSERT_EQ(animation._frameCount, 10);
  ASSERT_EQ(animation._endFrame, 10.0f);
  struct Row {
    u8 mode;
    f32 set, frame;
    bool outOfRange;
  };
  // The last frame of ten is 9. A loop brings frames between 9 and 10 back by 9, so 9.5 gives 0.5,
  // and frames from 10 up by 10, so 12.5 gives 2.5; a negative frame gains 9, so -0.5 gives 8.5.
  // Play-once stops at 9 at the top, but below zero it keeps -0.5 and only marks it as out of
  // range.
  const Row rows[] = {
      {Animation::PLAY_LOOP, 9.0f, 9.0f, false}, {Animation::PLAY_LOOP, 9.5f, 0.5f, true},
      {Animation::PLAY_LOOP, 10.0f, 0.0f, true}, {Animation::PLAY_LOOP, 12.5f, 2.5f, true},
      {Animation::PLAY_LOOP, -0.5f, 8.5f, true}, {Animation::PLAY_LOOP, 0.0f, 0.0f, false},
      {Animation::PLAY_ONCE, 9.5f, 9.0f, true},  {Animation::PLAY_ONCE, -0.5f, -0.5f, true},
      {Animation::PLAY_ONCE, 4.25f, 4.25f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << int{row.mode} << " frame " << row.set);
    animation._playMode = row.mode;
    // The flag is first set to the opposite of the expected value, so the call has to write it in
    // both directions.
    animation._bOutOfRange = !row.outOfRange;
    animation.setCurrentFrame(row.set);
    EXPECT_FLOAT_EQ(animation._currentFrame, row.frame);
    EXPECT_EQ(animation._bOutOfRange, row.outOfRange);
  }
}

TEST(AnimationFrames, PlayControlAndThePlayingSet) {
  RigScene scene;
  Loaded file(tenFrames());
  Animation animation(&scene.object, file.db, 3, true, false);
  // The map of playing animations is keyed by the id given to the constructor, 3 in this test.
  const auto playing = [&] { return scene.object._pPlayingAnimationMap.count(3) == 1; };
  EXPECT_EQ(animation._state, Animation::STATE_STOP);
  EXPECT_EQ(animation._playMode, Animation::PLAY_LOOP);

  // restart from stopped changes nothing.
  animation.restart();
  EXPECT_EQ(animation._state, Animation::STATE_STOP);
  EXPECT_FALSE(playing());

  animation.start(Animation::PLAY_ONCE, 5.0f);
  EXPECT_EQ(animation._currentFrame, 5.0f);
  EXPECT_EQ(animation._state, Animation::STATE_PLAY);
  EXPECT_TRUE(playing());
  // Mode 0 keeps play-once; frame 0.0 is the start frame.
  animation._startFrame = 2.0f;
  animation.start(Animation::PLAY_KEEP, 0.0f);
  EXPECT_EQ(animation._playMode, Animation::PLAY_ONCE);
  EXPECT_EQ(animation._currentFrame, 2.0f);
  animation._startFrame = 0.0f;
  animation.start(Animation::PLAY_LOOP, 0.5f);
  EXPECT_EQ(animation._playMode, Animation::PLAY_LOOP);
  EXPECT_EQ(animation._currentFrame, 0.5f);

  animation.suspend();
  EXPECT_EQ(animation._state, Animation::STATE_SUSPEND);
  EXPECT_FALSE(playing());
  animation.restart();
  EXPECT_EQ(animation._state, Animation::STATE_PLAY);
  EXPECT_TRUE(playing());
  // The argument is the frame to rest at; stopping also takes the animation out of the playing
  // set.
  animation.stop(4.0f);
  EXPECT_EQ(animation._state, Animation::STATE_STOP);
  EXPECT_EQ(animation._currentFrame, 4.0f);
  EXPECT_FALSE(playing());

  // A blending animation drops to suspended in updateState.
  animation.start(Animation::PLAY_LOOP, 1.0f);
  // The state is set by hand, while the animation is still in the playing set from start().
  // updateState() must therefore change both the state and the set.
  animation._state = Animation::STATE_BLEND;
  animation.updateState();
  EXPECT_EQ(animation._state, Animation::STATE_SUSPEND);
  EXPECT_FALSE(playing());
}

TEST(AnimationFrames, PlayOnceStopsAfterTheStepThatReachesTheLastFrame) {
  RigScene scene;
  Loaded file(tenFrames());
  Animation animation(&scene.object, file.db, 1, true, false);
  _sSceneNode* spine = scene.node(0, "spine");
  animation.start(Animation::PLAY_ONCE, 0.0f);
  // update() evaluates first and steps afterwards. Eight calls evaluate frames 0 to 7, so the
  // matrix holds 7 while the current frame is already 8.
  for (int i = 0; i < 8; ++i) animation.update();
  EXPECT_EQ(animation._state, Animation::STATE_PLAY);
  EXPECT_EQ(spine->mtxL.m[0][3], 7.0f);

  animation.update();  // evaluates frame 8, steps to 9
  EXPECT_EQ(spine->mtxL.m[0][3], 8.0f);
  EXPECT_EQ(animation._currentFrame, 9.0f);
  EXPECT_EQ(animation._state, Animation::STATE_STOP);
  // Frame 9 was reached exactly and not passed, so the animation ends without being marked as out
  // of range. Only a step beyond the last frame sets that mark.
  EXPECT_FALSE(animation._bOutOfRange);
  EXPECT_TRUE(scene.object._pPlayingAnimationMap.empty());

  animation.update();  // stopped: nothing is evaluated
  EXPECT_EQ(spine->mtxL.m[0][3], 8.0f);
  EXPECT_EQ(animation._currentFrame, 9.0f);
}

TEST(AnimationFrames, TimeBasedStepsAndBlendingSteps) {
  struct Restore {
    // These are static values shared with the other tests in the program. Resetting them in a
    // destructor also works when an assertion leaves the test early; otherwise later tests would
    // step by the clock.
    ~Restore() {
      ixo::Environment::_updateMode = 0;
      ixo::Environment::_framePerSecond = 0;
      ov::_sSystem::ulIntervalCount = 1;
      ov::_sSystem::ulUserExecuteStartTime = 0;
    }
  } restore;
  ov::_sSystem::ulIntervalCount = 2;
  // With no rate given, it follows from the retraces per frame: 60 / 2 = 30. A rate that is given,
  // such as 25 below, is returned as it is.
  EXPECT_EQ(ixo::Environment::dependOnTime(0), 30);
  ov::_sSystem::ulIntervalCount = 0;  // taken as one retrace
  EXPECT_EQ(ixo::Environment::dependOnTime(0), 60);
  EXPECT_EQ(ixo::Environment::dependOnTime(25), 25);
  ov::_sSystem::ulIntervalCount = 1;
  EXPECT_EQ(ixo::Environment::dependOnTime(0), 60);
  // Calling dependOnTime() also switches all animations to time-based steps, which the
  // updateFrame() calls below depend on.
  EXPECT_EQ(ixo::Environment::_updateMode, 1u);
  EXPECT_EQ(ixo::Environment::_framePerSecond, 60);

  RigScene scene;
  Loaded file(tenFrames());
  Animation animation(&scene.object, file.db, 1, true, false);
  ov::_sSystem::ulUserExecuteStartTime = 1000;
  animation.start(Animation::PLAY_LOOP, 0.0f);
  ov::_sSystem::ulUserExecuteStartTime = 1050;
  animation.updateFrame();
  // The clock moved from 1000 to 1050, 50 milliseconds, and at 60 frames per second that is 0.05 *
  // 60 = 3 frames. start() must have noted the 1000 for this to come out.
  EXPECT_FLOAT_EQ(animation._currentFrame, 3.0f);
  EXPECT_EQ(animation._lastTime, 1050u);

  // Blending steps by its speed whatever the clock says.
  animation._state = Animation::STATE_BLEND;
  animation._speed = 0.5f;
  ov::_sSystem::ulUserExecuteStartTime = 1100;
  animation.updateFrame();
  // The clock moved on by another 50, which would be 3 frames; the blending state adds only the
  // speed, 3.0 + 0.5.
  EXPECT_FLOAT_EQ(animation._currentFrame, 3.5f);

  // Frame stepping again: one speed per step.
  ixo::Environment::_updateMode = 0;
  animation._state = Animation::STATE_PLAY;
  ov::_sSystem::ulUserExecuteStartTime = 5000;
  animation.updateFrame();
  // The speed is still 0.5, so the frame goes from 3.5 to 4.0 and the large jump of the clock has
  // no effect.
  EXPECT_FLOAT_EQ(animation._currentFrame, 4.0f);
  // Stopped and suspended animations do not step.
  animation._state = Animation::STATE_SUSPEND;
  animation.updateFrame();
  EXPECT_FLOAT_EQ(animation._currentFrame, 4.0f);
}

TEST(AnimationDefaultPose, RootsTakeTheirBoneDefaultTurnedHalfWhenMirrored) {
  // No pose in this test contains a 9, so a matrix still equal to this one was certainly not
  // written.
  const _sMatrix34 scrambled{{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}};
  // Root defaults: rig at (1, 2, 3), prop at (0, 0, 5); the half turn about Y
  // has the single-precision cosine and sine of pi, -1 and -8.742278e-08.
  const f32 s = 8.742278e-08f;
  // The translation is in the fourth column. The half turn changes only the rotation part, so the
  // turned matrices keep the same fourth column as the plain ones.
  const _sMatrix34 plain[2] = {{{{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}},
                               {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 5}}}};
  const _sMatrix34 turned[2] = {{{{-1, 0, -s, 1}, {0, 1, 0, 2}, {s, 0, -1, 3}}},
                                {{{-1, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, -1, 5}}}};
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "plain");
    RigScene scene;
    // The roots are overwritten before the animation exists, so the expected poses can only come
    // from its constructor.
    for (u32 t = 0; t < 2; ++t) vrtest::sceneNode(scene.tree(t).pRoot)->mtxL = scrambled;
    Loaded file(tenFrames());
    Animation animation(&scene.object, file.db, 1, true, mirror);
    const _sMatrix34* want = mirror ? turned : plain;
    for (u32 t = 0; t < 2; ++t) EXPECT_EQ(vrtest::sceneNode(scene.tree(t).pRoot)->mtxL, want[t]) << "tree " << t;
    // The spine's animator at frame 0: its track's translation 0, mirrored or not.
    EXPECT_EQ(scene.node(0, "spine")->mtxL, _sMatrix34::unit);

    // One node at a time: by name, by index, by node.
    for (u32 t = 0; t < 2; ++t) vrtest::sceneNode(scene.tree(t).pRoot)->mtxL = scrambled;
    scene.node(0, "spine")->mtxL = scrambled;
    // Each of the three calls should reach a single node. The neighbouring matrices are checked as
    // still scrambled, which would fail if a call reset the whole tree.
    animation.setDefaultData("prop", 1);
    EXPECT_EQ(vrtest::sceneNode(scene.tree(1).pRoot)->mtxL, want[1]);
    EXPECT_EQ(vrtest::sceneNode(scene.tree(0).pRoot)->mtxL, scrambled);
    // The node index comes first and the tree second: node 1 of tree 0 is the one after the root.
    animation.setDefaultData(1u, 0u);  // spine
    EXPECT_EQ(scene.node(0, "spine")->mtxL, _sMatrix34::unit);
    EXPECT_EQ(vrtest::sceneNode(scene.tree(0).pRoot)->mtxL, scrambled);
    animation.setDefaultData(scene.tree(0).pRoot);
    EXPECT_EQ(vrtest::sceneNode(scene.tree(0).pRoot)->mtxL, want[0]);
    animation.setDefaultData("hand_L", 5);  // no such tree: nothing
  }
}

TEST(CustomParameterSets, AnswerAtTheFrameTheAnimationEvaluated) {
  ixo::writer::Animation tables("params", 20, kCompact);
  ixo::writer::Parameter rising{"rising", 0.0f, {}};
  // Squares are used because their steps are uneven: a value read at a neighbouring frame, or with
  // the wrong weight, cannot come out right by chance.
  for (int i = 0; i < 20; ++i) rising.keys.samples.push_back(static_cast<f32>(i * i));
  const ixo::writer::Parameter fixed{"fixed", 4.5f, {}};
  // The two sets hold the same parameters in opposite order, so index 0 means "rising" in the one
  // and "fixed" in the other. The third repeats a name that is already taken.
  tables.parameterSets = {{"first", {rising, fixed}}, {"second", {fixed, rising}}, {"first", {fixed}}};
  RigScene scene;
  Loaded file(tables);
  Animation animation(&scene.object, file.db, 1, true, false);
  ASSERT_NE(animation._pCustomParameterSetMap, nullptr);
  ASSERT_EQ(animation._pCustomParameterSetMap->size(), 2u);  // a second "first" is not entered
  // The entry still points to the first property in the file, so the later set with the same name
  // has not replaced it.
  EXPECT_EQ(animation._pCustomParameterSetMap->at("first")->_pCustomParameterSetProperty,
            file.db->_customParameterSetVector[0]);

  animation.start(Animation::PLAY_LOOP, 0.0f);
  animation.update(12.5f);
  for (const auto& [name, set] : *animation._pCustomParameterSetMap) {
    SCOPED_TRACE(name);
    // Without a frame, getValue() answers for the frame that update() evaluated, so it must agree
    // with asking for 12.5 outright.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(set->getValue(i), set->getValue(i, 12.5f));
  }
  // Frame 12.5 is halfway between the samples 12 * 12 = 144 and 13 * 13 = 169, which gives 156.5.
  // "fixed" has no samples and answers with its default.
  EXPECT_EQ(animation._pCustomParameterSetMap->at("first")->getValue(0), 0.5f * (144.0f + 169.0f));
  EXPECT_EQ(animation._pCustomParameterSetMap->at("second")->getValue(0), 4.5f);
}

// Copies: an animation cloned onto a copy of its scene object's trees writes
// the same local matrices (and model colours) as its source, in either form.
TEST(AnimationClone, ACloneOnClonedTreesWritesWhatItsSourceWrites) {
  ixo::writer::Animation tables("moving", 30, kCompact);
  ixo::writer::NodeTrack spine = still("spine");
  spine.rotationKeys[1].keys = {{0, 0.0f, 0.0f, ixo::AnimSplineKey::kSPLINE},
                                {29, 0.6f, 0.0f, ixo::AnimSplineKey::kSPLINE}};
  ixo::writer::NodeTrack arm = still("arm_L");
  arm.translationKeys[2].samples = {0, 1, 2, 3, 4, 5};
  ixo::writer::NodeTrack hand = still("hand_L", 1);  // the prop's hand
  hand.scaleKeys[0].samples = {1, 2, 3, 4, 5};
  ixo::writer::NodeTrack body = still("body");
  body.model = true;
  body.translationKeys[1].samples = {0, -1, -2, -3, -4};
  tables.nodes = {spine, arm, hand, body, still("root")};
  ixo::writer::MaterialTrack skin;
  skin.name = "skin";
  skin.alphaKeys.samples = {1.0f, 0.5f, 0.25f, 0.0f};
  tables.materials = {skin};
  ixo::writer::TextureTrack pattern;
  pattern.name = "pattern";
  pattern.offsetUKeys.samples = {0.0f, 0.1f, 0.2f, 0.3f};
  tables.textures = {pattern};

  for (const u8 form : {kCompact, kEditor}) {
    for (const bool mirror : {false, true}) {
      SCOPED_TRACE(testing::Message() << (form == kCompact ? "compact" : "editor") << (mirror ? " mirrored" : ""));
      tables.form = form;
      RigScene scene;
      Loaded file(tables);
      // Name binding is switched off whenever mirroring is on, so the four combinations of form
      // and mirroring also cover different ways of binding.
      Animation source(&scene.object, file.db, 2, !mirror, mirror);
      source.start(Animation::PLAY_LOOP, 0.0f);
      // The speed is changed after construction, so a clone that merely started afresh would not
      // have it.
      source._speed = 1.5f;

      // The copy's trees are clones of the source's.
      ixo::SceneObject copy(&scene.manager, nullptr, true, ~0u, 4, 1, 32);
      // Only the array of pointers made by the constructor is freed and replaced by one with the
      // source's tree count. This has to be done before the loop stores the cloned trees.
      delete[] copy._pTreeArray;
      copy._treeNumber = scene.object._treeNumber;
      copy._pTreeArray = new _sTree*[copy._treeNumber];
      for (u32 t = 0; t < copy._treeNumber; ++t) {
        copy._pTreeArray[t] = new _sTree;
        scene.object._pTreeArray[t]->clone(copy._pTreeArray[t]);
      }
      Animation clone;
      // The trees must be in place by now, because the clone's animators are attached to the
      // copy's nodes and not to the source's.
      source.clone(&clone, &copy);
      EXPECT_EQ(clone._pSceneObject, &copy);
      EXPECT_EQ(clone._speed, 1.5f);
      EXPECT_EQ(clone._state, Animation::STATE_PLAY);
      EXPECT_EQ(clone._id, 2);
      EXPECT_EQ(clone._animatorNumber, source._animatorNumber);
      EXPECT_GT(clone._animatorNumber, 0);
      EXPECT_EQ(animtest::boundNodes(clone), animtest::boundNodes(source));

      const _sMatrix34 scrambled{{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}};
      // The first frame lies between two samples and the second goes backwards to a whole frame.
      // The colour checks after the loop see the state left by the second.
      for (const float frame : {3.5f, 2.0f}) {
        for (u32 t = 0; t < copy._treeNumber; ++t) {
          for (_sNode* n = copy._pTreeArray[t]->pRoot; n != nullptr; n = n->getNext()) {
            // Every node of the copy is overwritten, not just the animated ones. A node without an
            // animator must then still be scrambled, which shows that the clone writes nowhere
            // else.
            vrtest::sceneNode(n)->mtxL = scrambled;
          }
        }
        // The clone goes first, so its results cannot be taken from matrices the source has just
        // written for this frame.
        clone.update(frame);
        source.update(frame);
        for (u32 t = 0; t < copy._treeNumber; ++t) {
          const _sNode* a = scene.object._pTreeArray[t]->pRoot;
          // Both trees are walked in step. This relies on a cloned tree having its nodes in the
          // same order as the original.
          for (const _sNode* b = copy._pTreeArray[t]->pRoot; b != nullptr; b = b->getNext(), a = a->getNext()) {
            SCOPED_TRACE(b->name.c_str());
            const bool animated = source.getAnimator(a) != nullptr || source.getPrimitiveAnimator(a) != nullptr;
            EXPECT_EQ(static_cast<const _sSceneNode*>(b)->mtxL,
                      animated ? static_cast<const _sSceneNode*>(a)->mtxL : scrambled);
          }
        }
      }
      // The copy's model takes the colours (at frame 2: alpha 0.25, U 0.2),
      // or, from an editor model track, its filter colour switch.
      ov::_sModel* model = vrtest::modelNode(copy._pTreeArray[0]->getNodeByName("body"))->getModel();
      // Colours and texture offsets are checked for the compact form without mirroring only.
      if (form == kCompact && !mirror) {
        const s32 handler = model->getColorHandler("skin");
        // 0.25 * 255 is 63.75, stored as the whole number 63. The handler found on the copy's
        // model is used for the source's model as well, so the materials must have the same order
        // in both.
        EXPECT_EQ(model->getAlphaByHandler(handler), 63);
        EXPECT_EQ(scene.bodyModel()->getAlphaByHandler(handler), 63);
        EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(model->getUVHandler("pattern")).x, 0.2f);
      }
      // Only a model animator made from an editor track switches the flag on, and the mirrored
      // editor binding makes none, so three of the four combinations leave it clear.
      EXPECT_EQ(model->ulFlags & ov::_sModel::FLAG_FILTER_COLOR,
                form == kEditor && !mirror ? ov::_sModel::FLAG_FILTER_COLOR : 0u);
      copy.destroy();
    }
  }
}

}  // namespace

}  // namespace animation_playback_test
