// The grouped pose sampling of compact animators (Animation::samplePoses)
// against each animator's own samplePose: the same bits for every kind of
// channel (default, key ranges, compounds of keyed and sampled parts, a curve
// of no known kind), on and between frames, mirrored or not, with a skeleton
// filter or without, roots included.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "anim/tests/RigFixture.h"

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

bool sameBits(const NodePose& a, const NodePose& b) {
  const float fa[] = {a.translation.x, a.translation.y, a.translation.z, a.rotation.x, a.rotation.y,
                      a.rotation.z,    a.rotation.w,    a.scale.x,       a.scale.y,    a.scale.z};
  const float fb[] = {b.translation.x, b.translation.y, b.translation.z, b.rotation.x, b.rotation.y,
                      b.rotation.z,    b.rotation.w,    b.scale.x,       b.scale.y,    b.scale.z};
  for (size_t i = 0; i < std::size(fa); ++i) {
    if (std::bit_cast<u32>(fa[i]) != std::bit_cast<u32>(fb[i])) return false;
  }
  return true;
}

TEST(PoseGroups, GroupedSamplingGivesEachAnimatorsOwnPose) {
  RigScene scene(0);
  Loaded file(kinds());
  ASSERT_NE(file.db, nullptr);
  ixo::Animation animation(&scene.object, file.db, 1, true, false);
  ASSERT_EQ(animation._animatorNumber, 5);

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
  const ixo::SkeletonFilter filter{offsets.data(), 8};
  std::vector<NodePose> grouped(animation._pPrimitiveAnimatorArray.size());
  for (const f32 frame : {0.0f, 2.5f, 3.0f, 7.25f, 11.5f, 13.0f}) {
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
  odd._delegaterVector[0]._pCurve = nullptr;  // the test's; the copy owns the other
  animation._pPrimitiveAnimatorArray[3]->_pTrack = nullptr;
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

}  // namespace
