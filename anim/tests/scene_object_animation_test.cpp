// The scene object's animations: slots and the name and id maps, play control
// of all, the order of a frame's update, blend layers with per-bone weights
// (a cross-fade against an independent computation), copies and what the
// object refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/tests/RigFixture.h"

namespace scene_object_animation_test {

namespace {

using namespace animtest;
using ixo::Animation;
using ixo::SceneObject;

// `frames` frames; spine's x runs from `from` by one per frame.
ixo::writer::Animation spineRun(const std::string& name, f32 from, s32 frames = 10) {
  ixo::writer::Animation tables(name, frames, ixo::writer::kCompact);
  ixo::writer::NodeTrack spine = still("spine");
  for (s32 f = 0; f < frames; ++f) spine.translationKeys[0].samples.push_back(from + static_cast<f32>(f));
  tables.nodes = {spine};
  return tables;
}

f32 spineX(RigScene& scene) { return scene.node(0, "spine")->mtxL.m[0][3]; }

TEST(SceneObjectSlots, AddResourceTakesTheLowestFreeSlotAndRefusesTheRest) {
  RigScene scene;  // four slots
  Loaded a(spineRun("a", 0)), b(spineRun("b", 0));
  SceneObject& object = scene.object;
  vrtest::ConsoleCapture console;
  EXPECT_EQ(object.addResource(a.db, 1, true, false), 1u);
  EXPECT_EQ(object.addResource(a.db, 3, true, false), 3u);
  EXPECT_EQ(object.addResource(b.db, 0, true, false), 2u);  // between 1 and 3
  EXPECT_TRUE(console.lines().empty());
  struct Refusal {
    ixo::AnimDatabase* database;
    u32 id;
    const char* said;  // null: silently
  };
  const Refusal refusals[] = {
      {nullptr, 0, nullptr}, {a.db, 3, "is taken"}, {a.db, 5, "past the slots"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.id);
    console.clear();
    EXPECT_EQ(object.addResource(r.database, r.id, true, false), 0u);
    EXPECT_EQ(r.said != nullptr && console.contains(r.said), r.said != nullptr);
  }
  EXPECT_EQ(object.addResource(b.db, 0, true, false), 4u);
  console.clear();
  EXPECT_EQ(object.addResource(b.db, 0, true, false), 0u);  // full
  EXPECT_TRUE(console.contains("all 4 animation slots are taken"));
  for (u32 id = 1; id <= 4; ++id) {
    ASSERT_NE(object._pAnimationArray[id - 1], nullptr);
    EXPECT_EQ(object._pAnimationArray[id - 1]->_id, id);
    EXPECT_EQ(object._pAnimationArray[id - 1]->_state, Animation::STATE_STOP);
    EXPECT_EQ(object._pId2AnimationMap.at(id), object._pAnimationArray[id - 1]);
  }
  // The first id of a name; the name stays while another id of it lives.
  EXPECT_EQ(object.name2id("a"), 1u);
  EXPECT_EQ(object.name2id("b"), 2u);
  EXPECT_EQ(object.name2id("c"), 0u);
  object.destroyAnimation(3);
  EXPECT_EQ(object.name2id("a"), 1u);
  object.destroyAnimation("a");
  EXPECT_EQ(object.name2id("a"), 0u);
  EXPECT_EQ(object._pAnimationArray[0], nullptr);
  EXPECT_EQ(object._pId2AnimationMap.count(1), 0u);
}

TEST(SceneObjectSlots, CloneMapsASharedNameToTheLaterAnimation) {
  RigScene scene;
  Loaded first(spineRun("shared", 0)), second(spineRun("shared", 50));
  SceneObject& object = scene.object;
  ASSERT_EQ(object.addResource(first.db, 0, true, false), 1u);
  ASSERT_EQ(object.addResource(second.db, 0, true, false), 2u);
  EXPECT_EQ(object.name2id("shared"), 1u);

  object._pAnimationArray[1]->start(Animation::PLAY_LOOP, 4.0f);
  object.startAnimBlendSettingPerBone(object._pAnimationArray[0], 2.5f, 0);
  object.setBlendRatePerBone(2, 0.75f, 1);
  object.endAnimBlendSettingPerBone();
  SceneObject copy(&scene.manager, nullptr, true, ~0u, 1, 1, 1);
  object.clone(&copy);
  // The frame's entries come along, on the copy's animations.
  ASSERT_EQ(copy._pBlendEntryCountArray, std::vector<u16>{1});
  const SceneObject::BlendEntry& entry = copy._pBlendLayerArray[0][0];
  EXPECT_EQ(entry.animation, copy._pAnimationArray[0]);
  EXPECT_EQ(entry.frame, 2.5f);
  EXPECT_EQ(entry.offset, 7u);
  EXPECT_EQ(entry.rate, object._pBlendLayerArray[0][0].rate);
  object.clearBlendInfo();
  copy.clearBlendInfo();
  EXPECT_EQ(copy.name2id("shared"), 2u);
  ASSERT_EQ(copy._treeNumber, 2u);
  ASSERT_EQ(copy._animationNumber, 4u);
  EXPECT_NE(copy._pTreeArray[0], object._pTreeArray[0]);
  // The copy plays on its own trees what the source plays on its own.
  ASSERT_EQ(copy._pPlayingAnimationMap.size(), 1u);
  EXPECT_EQ(copy._pPlayingAnimationMap.at(2), copy._pAnimationArray[1]);
  EXPECT_EQ(copy._pAnimationArray[1]->_pSceneObject, &copy);
  object.update();
  copy.update();
  EXPECT_EQ(spineX(scene), 54.0f);
  EXPECT_EQ(vrtest::sceneNode(copy._pTreeArray[0]->getNodeByName("spine"))->mtxL.m[0][3], 54.0f);
}

TEST(SceneObjectSlots, DestroyAllThenAddAndStartReplacesTheOldPlayingEntry) {
  RigScene scene;
  Loaded a(spineRun("a", 0)), b(spineRun("b", 100));
  SceneObject& object = scene.object;
  object.addResource(a.db, 0, true, false);
  object.startAnimation(Animation::PLAY_LOOP, 0.0f);
  Animation stale;  // an animation the caller entered under id 1 by hand
  stale._id = 1;
  object.addPlayingAnimation(&stale);
  object.destroyAllAnimation();
  EXPECT_TRUE(object._pName2IdMap.empty());
  EXPECT_TRUE(object._pId2AnimationMap.empty());

  EXPECT_EQ(object.addResource(b.db, 0, true, false), 1u);
  object.startAnimation(Animation::PLAY_LOOP, 3.0f);
  ASSERT_EQ(object._pPlayingAnimationMap.size(), 1u);
  EXPECT_EQ(object._pPlayingAnimationMap.at(1), object._pAnimationArray[0]);
  object.update();
  EXPECT_EQ(spineX(scene), 103.0f);
}

// destroyAnimation takes the animation out of the playing set and out of the
// frame's blend entries, so the next update never reaches it.
TEST(SceneObjectSlots, DestroyAnimationLeavesNothingPointingAtIt) {
  RigScene scene;
  Loaded a(spineRun("a", 0)), b(spineRun("b", 100));
  SceneObject& object = scene.object;
  object.addResource(a.db, 0, true, false);
  object.addResource(b.db, 0, true, false);
  object._pAnimationArray[0]->start(Animation::PLAY_LOOP, 2.0f);
  object.addAnimBlend(object._pAnimationArray[1], 1.0f);
  object.addAnimBlend(object._pAnimationArray[0], 0.5f);
  object.destroyAnimation(1);
  EXPECT_TRUE(object._pPlayingAnimationMap.empty());
  object.update();  // blends animation 2 alone
  EXPECT_EQ(spineX(scene), 100.0f);

  // A destroyed base leaves its layer out of the frame.
  object._pAnimationArray[1]->start(Animation::PLAY_LOOP, 5.0f);
  object.addAnimBlend(object._pAnimationArray[1], 1.0f, 7.0f, 0);
  object.destroyAnimation(2);
  object.update();
  EXPECT_EQ(spineX(scene), 100.0f);
}

TEST(SceneObjectPlay, ControlsReachEveryAnimationInIdOrder) {
  RigScene scene;
  Loaded a(spineRun("a", 0)), b(spineRun("b", 0));
  SceneObject& object = scene.object;
  object.addResource(a.db, 2, true, false);
  object.addResource(b.db, 4, true, false);
  const auto states = [&] {
    return std::vector<u8>{object._pAnimationArray[1]->_state, object._pAnimationArray[3]->_state};
  };
  object.startAnimation(Animation::PLAY_ONCE, 2.0f);
  EXPECT_EQ(states(), (std::vector<u8>{Animation::STATE_PLAY, Animation::STATE_PLAY}));
  EXPECT_EQ(object._pPlayingAnimationMap.size(), 2u);
  EXPECT_EQ(object._pAnimationArray[3]->_playMode, Animation::PLAY_ONCE);
  object.setAnimationSpeed(0.5f);
  object.updateAnimationState();
  EXPECT_EQ(object._pAnimationArray[1]->_currentFrame, 2.5f);
  object.suspendAnimation();
  EXPECT_EQ(states(), (std::vector<u8>{Animation::STATE_SUSPEND, Animation::STATE_SUSPEND}));
  EXPECT_TRUE(object._pPlayingAnimationMap.empty());
  object.updateAnimationState();  // suspended: no step
  EXPECT_EQ(object._pAnimationArray[3]->_currentFrame, 2.5f);
  object.restartAnimation();
  EXPECT_EQ(object._pPlayingAnimationMap.size(), 2u);
  object.stopAnimation();
  EXPECT_EQ(states(), (std::vector<u8>{Animation::STATE_STOP, Animation::STATE_STOP}));
  EXPECT_EQ(object._pAnimationArray[1]->_currentFrame, 0.0f);
  EXPECT_TRUE(object._pPlayingAnimationMap.empty());
}

// update(): the playing animations in ascending id (the later id's write
// wins), then the layers overwrite their nodes, then the blend entries step,
// then the world matrices.
TEST(SceneObjectFrame, UpdateRunsPlayingThenLayersThenStepsThenWorld) {
  struct Row {
    std::vector<u32> startOrder;
    bool layer;
    f32 spine;  // local x after update
  };
  const Row rows[] = {
      {{1, 2}, false, 22.0f},  // id 2 at frame 2
      {{2, 1}, false, 22.0f},  // start order does not matter
      {{1, 2}, true, 35.0f},   // the layer's base at its entry frame 5
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.startOrder[0] << row.layer);
    RigScene scene;
    Loaded a(spineRun("a", 10)), b(spineRun("b", 20)), c(spineRun("c", 30));
    SceneObject& object = scene.object;
    object.addResource(a.db, 0, true, false);
    object.addResource(b.db, 0, true, false);
    object.addResource(c.db, 0, true, false);
    for (u32 id : row.startOrder) object._pAnimationArray[id - 1]->start(Animation::PLAY_LOOP, 2.0f);
    Animation* layered = object._pAnimationArray[2];
    if (row.layer) object.addAnimBlend(layered, 1.0f, 5.0f, 0);
    scene.tree(0).mtxBase = vrtest::transform(0, 1, 0, 0, 7);
    object.update();
    EXPECT_EQ(spineX(scene), row.spine);
    EXPECT_EQ(object._pAnimationArray[0]->_currentFrame, 3.0f);
    EXPECT_EQ(object._pAnimationArray[1]->_currentFrame, 3.0f);
    // The blend entry stepped after it was sampled; entries are gone.
    EXPECT_EQ(layered->_currentFrame, row.layer ? 1.0f : 0.0f);
    EXPECT_EQ(object._pBlendEntryCountArray[0], 0u);
    // World matrices from the final local ones.
    const _sSceneNode* root = vrtest::sceneNode(scene.tree(0).pRoot);
    vrtest::expectNear(scene.node(0, "spine")->mtxW, scene.tree(0).mtxBase * root->mtxL * scene.node(0, "spine")->mtxL);
  }
}

TEST(SceneObjectBlend, EmptyAndSingleEntryLayers) {
  RigScene scene;
  Loaded a(spineRun("a", 10));
  SceneObject& object = scene.object;
  object.addResource(a.db, 0, true, false);
  Animation* animation = object._pAnimationArray[0];
  scene.node(0, "spine")->mtxL.m[0][3] = -4.0f;
  object.updateBlending();  // no entries: nothing
  EXPECT_EQ(spineX(scene), -4.0f);
  object.addAnimBlend(animation, 0.25f, 6.0f, 0);  // entry 0's weights are not read
  EXPECT_EQ(animation->_state, Animation::STATE_BLEND);
  object.updateLocalMatrixOnly();
  EXPECT_EQ(spineX(scene), 16.0f);
  EXPECT_EQ(animation->_currentFrame, 0.0f);  // the local-matrix-only form steps nothing
  object.updateAnimationState();
  EXPECT_EQ(animation->_state, Animation::STATE_SUSPEND);
}

// What the blend calls refuse, each with a console line and nothing written.
TEST(SceneObjectBlend, OutOfRangeCallsAreRefused) {
  RigScene scene;  // one layer of 32 entries, per-bone, trees of 7 and 5 nodes
  Loaded a(spineRun("a", 0));
  SceneObject& object = scene.object;
  object.addResource(a.db, 0, true, false);
  Animation* animation = object._pAnimationArray[0];
  SceneObject single(&scene.manager, scene.rig.database(), false, ~0u, 1, 1, 2);
  single.addResource(a.db, 0, true, false);
  vrtest::ConsoleCapture console;

  object.addAnimBlend(animation, 1.0f, 0.0f, 1);
  EXPECT_TRUE(console.contains("layer 1 of 1"));
  object.startAnimBlendSettingPerBone(animation, 0.0f, 0);
  struct Row {
    u32 node, tree;
    const char* said;
  };
  const Row rows[] = {{7, 0, "node 7 of tree 0"}, {0, 2, "no such tree"}, {5, 1, "node 5 of tree 1"}};
  for (const Row& row : rows) {
    console.clear();
    object.setBlendRatePerBone(row.node, 1.0f, row.tree);
    EXPECT_TRUE(console.contains(row.said)) << row.said;
  }
  object.setBlendRateAllBone(1.0f, 2);
  object.setBlendRatePerBone(4, 0.5f, 1);
  object.endAnimBlendSettingPerBone();
  std::vector<f32> expected(12, 0.0f);
  expected[11] = 0.5f;
  EXPECT_EQ(object._pBlendLayerArray[0][0].rate, expected);
  EXPECT_EQ(object._pBlendLayerArray[0][0].offset, 7u);

  console.clear();
  single.startAnimBlendSettingPerBone(single._pAnimationArray[0], 0.0f, 0);
  single.setBlendRateAllBone(1.0f, 0);
  EXPECT_TRUE(console.contains("no per-bone weights"));
  single.endAnimBlendSettingPerBone();
  single.addAnimBlend(single._pAnimationArray[0], 1.0f);
  console.clear();
  single.addAnimBlend(single._pAnimationArray[0], 1.0f);  // a third entry of two
  EXPECT_TRUE(console.contains("holds its 2 entries"));
  EXPECT_EQ(single._pBlendEntryCountArray[0], 2u);
  console.clear();
  object.setBlendRatePerBone(0, 1.0f, 0);  // nothing open
  EXPECT_TRUE(console.contains("no per-bone entry is open"));
}

// Two skeletons of 10 and 20 chained bones, "a0".."a9" and "b0".."b19".
struct TwoChains {
  TwoChains() : b("chains") {
    for (const auto& [prefix, count] : {std::pair<const char*, int>{"a", 10}, {"b", 20}}) {
      auto* skeleton = b.addSkeleton(prefix);
      for (int i = 0; i < count; ++i) {
        const std::string parent = i == 0 ? "" : prefix + std::to_string(i - 1);
        b.addBone(skeleton, prefix + std::to_string(i), {.parent = parent, .translation = {0, 1, 0}});
      }
    }
  }
  ov::sdb::SceneBuilder b;
};

TEST(SceneObjectBlend, PerBoneWeightsIndexByOffsetAndNode) {
  TwoChains chains;
  ov::_sSceneManager manager;
  SceneObject object(&manager, chains.b.database(), true, ~0u, 2, 1, 4);
  ASSERT_EQ(object._blendRateNumber, 30u);
  ixo::writer::Animation base("base", 4), turn("turn", 4);
  base.nodes = {still("b3")};
  base.nodes[0].translationKeys[0].samples = {0, 0, 0, 0};
  turn.nodes = {still("b3")};
  turn.nodes[0].translationKeys[0].samples = {8, 8, 8, 8};
  Loaded baseFile(base), turnFile(turn);
  object.addResource(baseFile.db, 0, true, false);
  object.addResource(turnFile.db, 0, true, false);

  object.addAnimBlend(object._pAnimationArray[0], 1.0f);
  object.startAnimBlendSettingPerBone(object._pAnimationArray[1], 0.0f, 0);
  object.setBlendRateAllBone(0.5f, 1);
  const SceneObject::BlendEntry& entry = object._pBlendLayerArray[0][1];
  EXPECT_EQ(entry.offset, 10u);
  for (u32 i = 0; i < 30; ++i) EXPECT_EQ(entry.rate[i], i >= 10 ? 0.5f : 0.0f) << i;
  object.setBlendRatePerBone(3, 0.25f, 1);
  EXPECT_EQ(entry.rate[13], 0.25f);
  object.endAnimBlendSettingPerBone();
  object.updateLocalMatrixOnly();
  // b3 (node 3 of the second tree) read weight 13.
  EXPECT_FLOAT_EQ(vrtest::sceneNode(object._pTreeArray[1]->getNodeByName("b3"))->mtxL.m[0][3], 2.0f);
}

// The hand computation of a blend: translation and scale lerp, shortest-arc
// slerp, in double.
_sQuaternion slerp(const _sQuaternion& from, const _sQuaternion& to, double t) {
  double a[4] = {from.x, from.y, from.z, from.w}, b[4] = {to.x, to.y, to.z, to.w};
  double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (dot < 0) {
    for (double& v : b) v = -v;
    dot = -dot;
  }
  double wa = 1 - t, wb = t;
  if (dot < 1 - 1e-6) {
    const double angle = std::acos(dot);
    wa = std::sin((1 - t) * angle) / std::sin(angle);
    wb = std::sin(t * angle) / std::sin(angle);
  }
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = wa * a[i] + wb * b[i];
  return {static_cast<f32>(r[0]), static_cast<f32>(r[1]), static_cast<f32>(r[2]), static_cast<f32>(r[3])};
}

_sVector3d lerp(const _sVector3d& a, const _sVector3d& b, double t) {
  return {static_cast<f32>(a.x + (b.x - a.x) * t), static_cast<f32>(a.y + (b.y - a.y) * t),
          static_cast<f32>(a.z + (b.z - a.z) * t)};
}

void expectPose(const _sMatrix34& m, const ixo::NodePose& pose) {
  const _sQuaternion& q = pose.rotation;
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  const double s[3] = {pose.scale.x, pose.scale.y, pose.scale.z};
  const double t[3] = {pose.translation.x, pose.translation.y, pose.translation.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], r[i][j] * s[j], 2e-5) << i << j;
    EXPECT_NEAR(m.m[i][3], t[i], 2e-5) << i;
  }
}

// A track on `name` turning about y from `from` by `step` radians a frame,
// moving along x and growing.
ixo::writer::NodeTrack turning(const char* name, f32 from, f32 step, f32 move) {
  ixo::writer::NodeTrack track = still(name);
  for (int f = 0; f < 10; ++f) {
    const f32 half = (from + step * static_cast<f32>(f)) / 2;
    track.rotationKeys[1].samples.push_back(std::sin(half));
    track.rotationKeys[3].samples.push_back(std::cos(half));
    track.translationKeys[0].samples.push_back(move * static_cast<f32>(f));
    track.scaleKeys[1].samples.push_back(1.0f + 0.1f * static_cast<f32>(f));
  }
  return track;
}

// The enemies' cross-fade, rebuilt every frame: the previous animation as
// the base of layer 0, the next as a per-bone entry at weight t, one bone at
// weight 1.
TEST(SceneObjectBlend, CrossFadeMatchesTheHandComputedPoses) {
  RigScene scene;
  ixo::writer::Animation previous("previous", 10), next("next", 10);
  previous.nodes = {turning("spine", 0.2f, 0.1f, 1.0f), turning("arm_L", -0.5f, 0.2f, 0.5f),
                    turning("hand_L", 0.0f, 0.0f, 0.0f)};
  next.nodes = {turning("spine", 2.9f, -0.1f, -1.0f), turning("hand_L", 1.5f, 0.1f, 2.0f)};  // no arm_L
  Loaded previousFile(previous), nextFile(next);
  SceneObject& object = scene.object;
  object.addResource(previousFile.db, 0, true, false);
  object.addResource(nextFile.db, 0, true, false);
  Animation* from = object._pAnimationArray[0];
  Animation* to = object._pAnimationArray[1];
  const u32 hand = scene.node(0, "hand_L")->ulNodeIndex;

  from->start(Animation::PLAY_LOOP, 3.0f);
  for (const f32 t : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    from->_currentFrame = 3.0f;
    to->_currentFrame = 1.0f;
    object.addAnimBlend(from, 1.0f);
    object.startAnimBlendSettingPerBone(to, to->_currentFrame, 0);
    object.setBlendRateAllBone(t, 0);
    object.setBlendRatePerBone(hand, 1.0f, 0);
    object.endAnimBlendSettingPerBone();
    EXPECT_EQ(from->_state, Animation::STATE_BLEND);
    EXPECT_EQ(to->_state, Animation::STATE_BLEND);
    object.updateLocalMatrixOnly();

    for (const char* name : {"spine", "arm_L", "hand_L"}) {
      SCOPED_TRACE(name);
      _sSceneNode* node = scene.node(0, name);
      ixo::NodePose a, b;
      from->getPrimitiveAnimator(node)->samplePose(a, 3.0f, false, nullptr);
      ixo::NodePose want = a;
      if (const auto* other = to->getPrimitiveAnimator(node)) {
        other->samplePose(b, 1.0f, false, nullptr);
        const double rate = node == scene.node(0, "hand_L") ? 1.0 : t;
        want = {lerp(a.translation, b.translation, rate), slerp(a.rotation, b.rotation, rate),
                lerp(a.scale, b.scale, rate)};
      }
      expectPose(node->mtxL, want);
    }
    object.updateAnimationState();
    EXPECT_EQ(from->_state, Animation::STATE_SUSPEND);
    EXPECT_EQ(to->_state, Animation::STATE_SUSPEND);
  }
}

// A playing animation that is also blended steps once per updateLocalMatrix;
// a blended one that does not play steps through its entry.
TEST(SceneObjectBlend, BlendedAnimationsStepOncePerUpdate) {
  RigScene scene;
  Loaded a(spineRun("a", 0)), b(spineRun("b", 0));
  SceneObject& object = scene.object;
  object.addResource(a.db, 0, true, false);
  object.addResource(b.db, 0, true, false);
  Animation* playing = object._pAnimationArray[0];
  Animation* blended = object._pAnimationArray[1];
  playing->start(Animation::PLAY_LOOP, 2.0f);
  blended->_currentFrame = 4.0f;
  object.addAnimBlend(playing, 1.0f);
  object.addAnimBlend(blended, 0.5f);
  object.updateLocalMatrix();
  EXPECT_EQ(playing->_currentFrame, 3.0f);
  EXPECT_EQ(playing->_state, Animation::STATE_SUSPEND);
  EXPECT_TRUE(object._pPlayingAnimationMap.empty());
  EXPECT_EQ(blended->_currentFrame, 5.0f);
  EXPECT_EQ(spineX(scene), 3.0f);  // halfway from 2 to 4
}

}  // namespace

}  // namespace scene_object_animation_test
