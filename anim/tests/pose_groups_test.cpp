// The grouped pose sampling of compact animators (Animation::samplePoses)
// against each animator's own samplePose: the same bits for every kind of
// channel (default, key ranges, compounds of keyed and sampled parts, a curve
// of no known kind), on and between frames, mirrored or not, with a skeleton
// filter or without, roots included; also for animations that keep their
// own search hints at their own frames, and after a bound rotation's table
// was made again; the lane blocks the groups keep and read from while their
// curves keep them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "anim/tests/AnimTestKit.h"
#include "anim/tests/CrossFadeRig.h"
#include "anim/tests/RigFixture.h"

namespace pose_groups_test {

namespace {

using namespace animtest;
using ixo::NodePose;

ixo::writer::Series keyed(f32 scale) {
  ixo::writer::Series s;
  for (u16 k = 0; k < 12; k += 3) {
    s.keys.push_back({k, scale * static_cast<f32>(k % 5) - 0.2f, 0.4f * scale, ixo::AnimSplineKey::kSPLINE});
  }
  return s;
}

ixo::writer::Series sampled(f32 scale) {
  ixo::writer::Series s;
  for (int f = 0; f < 12; ++f) s.samples.push_back(scale * static_cast<f32>((f * 7) % 9) * 0.1f - 0.3f);
  return s;
}

// Every combination of channel kinds the writer makes, one per node.
ixo::writer::Animation kinds() {
  ixo::writer::Animation a("kinds", 12, ixo::writer::kCompact);
  ixo::writer::NodeTrack root = still("root");  // key ranges everywhere
  for (size_t c = 0; c < 3; ++c) root.translationKeys[c] = keyed(1.0f + static_cast<f32>(c));
  for (size_t c = 0; c < 4; ++c) root.rotationKeys[c] = keyed(0.2f + 0.1f * static_cast<f32>(c));
  for (size_t c = 0; c < 3; ++c) root.scaleKeys[c] = keyed(0.5f);
  ixo::writer::NodeTrack spine = still("spine");  // compounds of sampled parts
  for (size_t c = 0; c < 3; ++c) spine.translationKeys[c] = sampled(2.0f);
  for (size_t c = 0; c < 4; ++c) spine.rotationKeys[c] = sampled(0.5f + static_cast<f32>(c));
  ixo::writer::NodeTrack arm = still("arm_L");  // compounds of keyed and sampled parts
  arm.translationKeys[0] = keyed(1.0f);
  arm.translationKeys[2] = sampled(1.0f);
  arm.rotationKeys[1] = keyed(0.3f);
  arm.rotationKeys[3] = sampled(0.7f);
  arm.scaleKeys[1] = sampled(0.2f);
  ixo::writer::NodeTrack hand = still("hand_R");  // rotation only; defaults elsewhere
  hand.translation = {1, -2, 3};
  hand.scale = {2, 2, 0.5f};
  for (size_t c = 0; c < 4; ++c) hand.rotationKeys[c] = keyed(-0.4f);
  ixo::writer::NodeTrack body = still("body");  // defaults only; a model animator
  body.rotation = {0.1f, -0.5f, 0.2f, -0.8f};
  a.nodes = {root, spine, arm, hand, body};
  return a;
}

// The rig and the animation of every channel kind, bound by name.
struct BoundKinds {
  // A failure when the file or the binding falls short.
  void bind() {
    ASSERT_NE(file.db, nullptr);
    animation = std::make_unique<ixo::Animation>(&scene.object, file.db, 1, true, false);
    ASSERT_EQ(animation->_animatorNumber, 5);
  }
  RigScene scene{0};
  Loaded file{kinds()};
  std::unique_ptr<ixo::Animation> animation;
};

bool sameBits(const NodePose& a, const NodePose& b) { return samePoseBits(a, b); }

// The grouped sampling against each animator's own, at each frame, mirrored
// or not, with the skeleton filter of `offsets` or without.
void expectGroupedGivesOwn(ixo::Animation& animation, std::initializer_list<f32> frames,
                           const std::vector<ov::_sSerial::_sVector3d>& offsets) {
  const ixo::SkeletonFilter filter{offsets.data(), static_cast<u32>(offsets.size())};
  std::vector<NodePose> grouped(animation._pPrimitiveAnimatorArray.size());
  for (const f32 frame : frames) {
    for (const bool mirror : {false, true}) {
      for (const ixo::SkeletonFilter* f : {static_cast<const ixo::SkeletonFilter*>(nullptr), &filter}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << (mirror ? " mirrored" : "") << (f ? " filtered" : ""));
        animation.samplePoses(frame, mirror, f, grouped.data());
        for (size_t k = 0; k < grouped.size(); ++k) {
          NodePose own;
          animation._pPrimitiveAnimatorArray[k]->samplePose(own, frame, mirror, f);
          EXPECT_TRUE(sameBits(grouped[k], own)) << "animator " << k;
        }
      }
    }
  }
}

TEST(PoseGroups, GroupedSamplingGivesEachAnimatorsOwnPose) {
  BoundKinds bound;
  ASSERT_NO_FATAL_FAILURE(bound.bind());
  ixo::Animation& animation = *bound.animation;

  // A curve of a class the groups do not know: evaluated as samplePose does.
  struct Doubled final : ixo::AnimCurvePrimitive {
    void calcValue(float frame, void* out) const override {
      auto* v = static_cast<ov::_sSerial::_sVector3d*>(out);
      *v = {frame * 2.0f, -frame, 0.5f};
    }
    int getTypeID() const override { return 5; }
  };
  // hand_R's track copied (with its curves), a translation curve put in front.
  ixo::SceneNodePropertyPrimitive odd = *animation._pPrimitiveAnimatorArray[3]->_pTrack;
  Doubled doubled;
  ixo::AnimCurvePrimitive* kept = odd._delegaterVector[0]._pCurve;
  odd.setHasTranslationAnim(true);
  odd._delegaterVector.setSize(2);
  odd._delegaterVector[1]._pCurve = kept;
  odd._delegaterVector[0]._pCurve = &doubled;
  animation._pPrimitiveAnimatorArray[3]->_pTrack = &odd;
  animation.groupAnimators();

  const std::vector<ov::_sSerial::_sVector3d> offsets(8, ov::_sSerial::_sVector3d{0.25f, -0.5f, 0.75f});
  expectGroupedGivesOwn(animation, {0.0f, 0.3f, 2.5f, 3.0f, 7.25f, 11.5f, 11.75f, 13.0f}, offsets);
  odd._delegaterVector[0]._pCurve = nullptr;  // the test's; the copy owns the other
  animation._pPrimitiveAnimatorArray[3]->_pTrack = nullptr;
}

// A skeleton whose every rotation is read from its table, the root's
// included: sampled between frames, the rotations are worked out after the
// group's other channels (the arcs' weights all together), mirrored or not,
// filtered or not, and give each animator's own pose.
TEST(PoseGroups, TabledRotationsBetweenFramesGiveEachAnimatorsOwnPose) {
  constexpr int kBones = 30;
  ov::sdb::SceneBuilder builder("tabled_rig");
  animrig::addRig(builder, kBones);
  Loaded file(animrig::animationTables(ixo::writer::kCompact, kBones, 2));
  ASSERT_NE(file.db, nullptr);
  ixo::SceneObject object(nullptr, builder.database(), true, ~0u, 1, 1, 1);
  ixo::Animation animation(&object, file.db, 1, true, false);
  ASSERT_EQ(animation._animatorNumber, kBones);

  const std::vector<ov::_sSerial::_sVector3d> offsets(kBones, ov::_sSerial::_sVector3d{0.25f, -0.5f, 0.75f});
  expectGroupedGivesOwn(animation, {0.3f, 17.75f, 31.5f, 58.9f, 59.25f, 70.6f}, offsets);
}

// Two tracks of different kinds on one node (through a matching table): the
// node keeps the later track's matrix, as when each animator wrote in turn.
TEST(PoseGroups, ANodeOfTwoAnimatorsKeepsTheLaterOnesMatrix) {
  RigScene scene(0);
  Loaded file(kinds());
  ASSERT_NE(file.db, nullptr);
  const ixo::Animation::MatchingTableElement table[] = {
      {"spine", 0}, {"spine", 0}, {"arm_L", 0}, {"hand_R", 0}, {nullptr, 0}};
  ixo::Animation animation(&scene.object, file.db, 1, table, false);
  ASSERT_EQ(animation._animatorNumber, 4);
  animation.start(ixo::Animation::PLAY_LOOP, 0.0f);
  const ov::_sSceneNode* spine = scene.node(0, "spine");
  for (const f32 frame : {2.5f, 7.0f}) {
    animation.update(frame);
    const _sMatrix34 written = spine->mtxL;
    animation._pPrimitiveAnimatorArray[0]->update(frame, false, nullptr);
    EXPECT_NE(std::memcmp(&spine->mtxL, &written, sizeof written), 0) << "the earlier track differs";
    animation._pPrimitiveAnimatorArray[1]->update(frame, false, nullptr);
    EXPECT_EQ(std::memcmp(&spine->mtxL, &written, sizeof written), 0) << frame;
  }
}

// Every search hint the curves of an animation's compact tracks keep (key
// ranges and the keyed parts of compounds), in track and channel order.
std::vector<u32> sharedHints(const ixo::Animation& animation) {
  using Track = ixo::SceneNodePropertyPrimitive;
  std::vector<u32> hints;
  for (const auto& animator : animation._pPrimitiveAnimatorArray) {
    for (const u32 channel : {Track::kTranslation, Track::kQuaternion, Track::kScale}) {
      const ixo::AnimCurvePrimitive* curve = animator->_pTrack->channelCurve(channel);
      if (const auto* v = dynamic_cast<const ixo::AnimCurveVec3Primitive*>(curve)) {
        for (const ixo::KeySearch& s : v->_search) hints.push_back(s.hint());
      } else if (const auto* q = dynamic_cast<const ixo::AnimCurveQuaternionPrimitive*>(curve)) {
        for (const ixo::KeySearch& s : q->_search) hints.push_back(s.hint());
      } else if (const auto* vc = dynamic_cast<const ixo::AnimCurveVec3Compound*>(curve)) {
        for (const auto& part : vc->_components) {
          if (const auto* k = dynamic_cast<const ixo::AnimCurveFloatPrimitive*>(part.get())) {
            hints.push_back(k->_search.hint());
          }
        }
      } else if (const auto* qc = dynamic_cast<const ixo::AnimCurveQuaternionCompound*>(curve)) {
        for (const auto& part : qc->_components) {
          if (const auto* k = dynamic_cast<const ixo::AnimCurveShortPrimitive*>(part.get())) {
            hints.push_back(k->_search.hint());
          }
        }
      }
    }
  }
  return hints;
}

// Two objects playing one animation at frames in different segments, turn
// about: each resumes its own searches, writes none of the curves' shared
// hints, and still gives each animator's own pose.
TEST(PoseGroups, AnimationsAtTheirOwnFramesKeepTheirOwnSearchHints) {
  RigScene first(0);
  RigScene second(0);
  Loaded file(kinds());
  ASSERT_NE(file.db, nullptr);
  ixo::Animation a(&first.object, file.db, 1, true, false);
  ixo::Animation b(&second.object, file.db, 1, true, false);
  ASSERT_EQ(a._animatorNumber, 5);
  ASSERT_EQ(b._animatorNumber, 5);
  const std::vector<u32> noted = sharedHints(a);
  ASSERT_GE(noted.size(), 12u) << "key ranges and keyed parts";

  const std::pair<f32, f32> frames[] = {{1.0f, 10.0f}, {4.5f, 1.5f}, {7.0f, 11.25f}, {10.5f, 2.0f}, {0.0f, 13.0f}};
  std::vector<NodePose> grouped(a._pPrimitiveAnimatorArray.size());
  for (const auto& [fa, fb] : frames) {
    for (const auto& [animation, frame] : {std::pair{&a, fa}, std::pair{&b, fb}}) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      const std::vector<u32> before = sharedHints(*animation);
      animation->samplePoses(frame, false, nullptr, grouped.data());
      EXPECT_EQ(sharedHints(*animation), before) << "grouped sampling wrote a curve's hint";
      for (size_t k = 0; k < grouped.size(); ++k) {
        NodePose own;
        animation->_pPrimitiveAnimatorArray[k]->samplePose(own, frame, false, nullptr);
        EXPECT_TRUE(sameBits(grouped[k], own)) << "animator " << k;
      }
    }
  }
}

// A bound track's sampled rotation changed in place and noted again: the
// animation's next update reads the table the curve made anew, and the
// plain evaluation once the curve has no table.
TEST(PoseGroups, ARotationTableMadeAgainIsReadAtTheNextUpdate) {
  BoundKinds bound;
  ASSERT_NO_FATAL_FAILURE(bound.bind());
  ixo::Animation& animation = *bound.animation;
  animation.start(ixo::Animation::PLAY_LOOP, 0.0f);
  ixo::TransformAnimatorPrimitive& spine = *animation._pPrimitiveAnimatorArray[1];
  auto* rotation = const_cast<ixo::AnimCurveQuaternionCompound*>(dynamic_cast<const ixo::AnimCurveQuaternionCompound*>(
      spine._pTrack->channelCurve(ixo::SceneNodePropertyPrimitive::kQuaternion)));
  ASSERT_NE(rotation, nullptr);
  ASSERT_NE(rotation->_rotationTable, nullptr);
  const ov::_sSceneNode* node = bound.scene.node(0, "spine");

  const auto expectOwnMatrix = [&](const char* step) {
    for (const f32 frame : {3.0f, 4.3f, 5.5f}) {
      animation.update(frame);
      const _sMatrix34 grouped = node->mtxL;
      spine.update(frame, false, nullptr);
      EXPECT_EQ(std::memcmp(&node->mtxL, &grouped, sizeof grouped), 0) << step << " at " << frame;
    }
  };
  expectOwnMatrix("as loaded");

  auto* x = static_cast<ixo::AnimCurveShortPlotPrimitive*>(rotation->_components[0].get());
  for (s32 k = 0; k < x->_data.getSize(); ++k) x->_data[k] = static_cast<s16>(-9000 + 1500 * k);
  rotation->noteKeys();
  ASSERT_NE(rotation->_rotationTable, nullptr);
  expectOwnMatrix("samples changed");

  rotation->_components[2].reset(animtest::compact<ixo::AnimCurveShortPrimitive>(
      {ixo::AnimSplineKeyShort(0, 0.1f, 0.5f, ixo::AnimSplineKey::kSPLINE),
       ixo::AnimSplineKeyShort(10, 0.4f, 0.0f, ixo::AnimSplineKey::kSPLINE)}));
  rotation->noteKeys();
  ASSERT_EQ(rotation->_rotationTable, nullptr);
  expectOwnMatrix("a keyed part");
}

}  // namespace

namespace {

// A bound key-range translation of the lanes form whose keys no longer
// share their frames, noted again (its table now of the ranges form): the
// groups' sources, which ask the cache for a frame's lane block ahead of
// sampling, let go of the blocks once the tables' generation has moved.
TEST(PoseGroups, SourcesKeepTheLaneBlocksTheirCurvesHaveNow) {
  BoundKinds bound;
  ASSERT_NO_FATAL_FAILURE(bound.bind());
  ixo::Animation& animation = *bound.animation;
  using Track = ixo::SceneNodePropertyPrimitive;
  auto* translation = const_cast<ixo::AnimCurveVec3Primitive*>(dynamic_cast<const ixo::AnimCurveVec3Primitive*>(
      animation._pPrimitiveAnimatorArray[0]->_pTrack->channelCurve(Track::kTranslation)));
  ASSERT_NE(translation, nullptr);
  ASSERT_NE(translation->_table.laneView().blocks, nullptr) << "the root's translation is keyed on shared frames";

  std::vector<ixo::PoseGroup> groups = ixo::groupPoseSamplers(animation._pPrimitiveAnimatorArray);
  const auto rootSource = [&groups]() -> const ixo::PoseSource* {
    for (const ixo::PoseGroup& group : groups) {
      for (size_t i = 0; i < group.members.size(); ++i) {
        if (group.members[i] == 0) return &group.sources[i];
      }
    }
    return nullptr;
  };
  ASSERT_NE(rootSource(), nullptr);
  const ixo::key_range_detail::LaneView kept = translation->_table.laneView();
  EXPECT_EQ(rootSource()->channels[Track::kTranslation].lanes.blocks, kept.blocks);
  EXPECT_EQ(rootSource()->channels[Track::kTranslation].lanes.blockCount, kept.blockCount);

  const u64 before = ixo::KeyRangeTable<3>::generation();
  ASSERT_EQ(translation->_data[translation->_yStart + 1]._frame, 3);
  translation->_data[translation->_yStart + 1]._frame = 4;
  translation->noteKeys();
  ASSERT_EQ(translation->_table.laneView().blocks, nullptr);
  EXPECT_NE(ixo::KeyRangeTable<3>::generation(), before);
  ixo::retakeCurveTables(groups);
  EXPECT_EQ(rootSource()->channels[Track::kTranslation].lanes.blocks, nullptr);
  EXPECT_EQ(rootSource()->channels[Track::kTranslation].lanes.blockCount, 0u);
}

// The groups read a key-range channel from the lane blocks they keep only
// while its curve keeps them: ranges changed or keys moved to other memory
// without a note are read from the keys, as the curve itself reads them.
TEST(PoseGroups, KeysChangedWithoutANoteAreReadFromTheKeys) {
  BoundKinds bound;
  ASSERT_NO_FATAL_FAILURE(bound.bind());
  ixo::Animation& animation = *bound.animation;
  using Track = ixo::SceneNodePropertyPrimitive;
  const Track& root = *animation._pPrimitiveAnimatorArray[0]->_pTrack;
  auto* translation = const_cast<ixo::AnimCurveVec3Primitive*>(
      dynamic_cast<const ixo::AnimCurveVec3Primitive*>(root.channelCurve(Track::kTranslation)));
  auto* rotation = const_cast<ixo::AnimCurveQuaternionPrimitive*>(
      dynamic_cast<const ixo::AnimCurveQuaternionPrimitive*>(root.channelCurve(Track::kQuaternion)));
  ASSERT_NE(translation, nullptr);
  ASSERT_NE(rotation, nullptr);
  ASSERT_NE(translation->_table.laneView().blocks, nullptr);
  ASSERT_NE(rotation->_table.laneView().blocks, nullptr);
  const std::vector<ov::_sSerial::_sVector3d> offsets(8, ov::_sSerial::_sVector3d{0.25f, -0.5f, 0.75f});
  const auto frames = {0.0f, 2.5f, 4.0f, 7.25f, 10.0f};
  expectGroupedGivesOwn(animation, frames, offsets);  // the groups take the blocks

  // Ranges moved: x takes one key of y, and the rotation's y one of z.
  ++translation->_yStart;
  rotation->_packedCounts += 1u << 10;
  ASSERT_FALSE(translation->_table.covers(translation->_data.data(), static_cast<u32>(translation->_data.getSize()),
                                          translation->headWord()));
  {
    SCOPED_TRACE("ranges moved");
    expectGroupedGivesOwn(animation, frames, offsets);
  }
  --translation->_yStart;
  rotation->_packedCounts -= 1u << 10;

  // The keys moved to a longer array (the last key repeated), their values
  // changed: the blocks hold the old ones.
  palvoren::Vector<ixo::AnimSplineKey> keys;
  keys.assign(translation->_data);
  const s32 n = keys.getSize();
  ASSERT_TRUE(translation->_data.setSize(n + 1));
  for (s32 k = 0; k < n; ++k) translation->_data[k] = keys[k];
  translation->_data[n] = keys[n - 1];
  for (s32 k = 0; k < n + 1; ++k) translation->_data[k]._value += 1.0f;
  {
    SCOPED_TRACE("keys moved");
    expectGroupedGivesOwn(animation, frames, offsets);
  }
}

}  // namespace

}  // namespace pose_groups_test
