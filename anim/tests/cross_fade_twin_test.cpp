// The scene object's per-bone cross-fade against its plain twin
// (animrig::plainCrossFade, the benchmark's anchor): the same tables give the
// same world matrices, bit for bit, on and between frames, in the closing
// key segment and the last sample's wrap, at weights 0, 1 and between. And
// its blend from poses sampled group by group (an entry binding the base's
// nodes in the base's order) against the blend through each animator (an
// entry binding them in another order).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "anim/tests/CrossFadeRig.h"
#include "anim/tests/RigFixture.h"

namespace cross_fade_twin_test {

namespace {

using animtest::Loaded;
using ov::_sSerial::_sMatrix34;

constexpr int kBones = 60;

// Compares the bits and not the values, so 0 and -0 count as different, and two NaNs with the same
// bits count as equal.
bool sameBits(const _sMatrix34& a, const _sMatrix34& b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (std::bit_cast<u32>(a.m[r][c]) != std::bit_cast<u32>(b.m[r][c])) return false;
    }
  }
  return true;
}

TEST(CrossFadeTwin, SceneObjectGivesThePlainTwinsMatrices) {
  ov::sdb::SceneBuilder builder("twin_rig");
  animrig::addRig(builder, kBones);
  const ixo::writer::Animation fromTables = animrig::animationTables(ixo::writer::kCompact, kBones, 0);
  const ixo::writer::Animation toTables = animrig::animationTables(ixo::writer::kCompact, kBones, 1);
  Loaded from(fromTables), to(toTables);
  ASSERT_NE(from.db, nullptr);
  ASSERT_NE(to.db, nullptr);
  // Built from the same tables as the loaded animations, so a difference in the matrices can come
  // only from loading or evaluation and not from the input.
  const animrig::PlainTracks plainFrom(fromTables), plainTo(toTables);

  ixo::SceneObject object(nullptr, builder.database(), true, ~0u, 2, 1, 4);
  // addResource counts from 1 while _pAnimationArray is indexed from 0, so result 1 is the
  // animation in slot 0.
  ASSERT_EQ(object.addResource(from.db, 0, true, false), 1u);
  ASSERT_EQ(object.addResource(to.db, 0, true, false), 2u);
  ixo::Animation* previous = object._pAnimationArray[0];
  ixo::Animation* next = object._pAnimationArray[1];
  // Every bone must have found its animator; with fewer, some bones would not be blended at all.
  ASSERT_EQ(previous->_animatorNumber, kBones);
  ov::_sTree& tree = *object._pTreeArray[0];
  // A base other than the identity, with an offset in the fourth column, makes the comparison
  // cover the step from the root to world space. The plain twin is given the same matrix.
  tree.mtxBase = {{{1, 0, 0, 2}, {0, 1, 0, -1}, {0, 0, 1, 0.5f}}};

  struct Row {
    f32 fromFrame, toFrame, rate;
  };
  const Row rows[] = {
      {0.5f, 7.5f, 0.25f},    // between frames
      {12.0f, 30.0f, 0.5f},   // on frames, one on a key
      {23.25f, 4.0f, 0.0f},   // the base alone
      {41.75f, 18.5f, 1.0f},  // the entry alone
      {57.5f, 59.5f, 0.6f},   // closing key segment; the last sample runs to sample 0
      {54.0f, 0.0f, 0.9f},
  };
  std::vector<_sMatrix34> want(kBones);
  std::vector<f32> rates(kBones);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fromFrame << " -> " << row.toFrame << " at " << row.rate);
    // The base is sampled at its own current frame, whereas the entry's frame is passed to
    // startAnimBlendSettingPerBone.
    previous->_currentFrame = row.fromFrame;
    object.addAnimBlend(previous, 1.0f);
    object.startAnimBlendSettingPerBone(next, row.toFrame, 0);
    object.setBlendRateAllBone(row.rate, 0);
    // Bone 5 gets its own rate after the call for all bones, which would otherwise overwrite it.
    // This keeps one bone wholly on the entry while the others blend at the row's rate.
    object.setBlendRatePerBone(5, 1.0f, 0);
    object.endAnimBlendSettingPerBone();
    object.updateLocalMatrixOnly();
    // World matrices are built from the local ones, so the local update has to come first.
    object.toWorldMatrix();

    std::fill(rates.begin(), rates.end(), row.rate);
    // Repeats the exception for bone 5, since the plain twin takes one rate per bone.
    rates[5] = 1.0f;
    animrig::plainCrossFade(plainFrom, row.fromFrame, plainTo, row.toFrame, rates.data(), tree.mtxBase, want.data());
    for (int n = 0; n < kBones; ++n) {
      // Nodes are looked up by name, so the comparison does not rely on the tree storing bones in
      // the order of the tables.
      const auto* node = static_cast<const ov::_sSceneNode*>(tree.getNodeByName(animrig::boneName(n).c_str()));
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(sameBits(node->mtxW, want[static_cast<size_t>(n)])) << animrig::boneName(n);
    }
  }
}

TEST(CrossFadeTwin, AnEntryInAnotherOrderGivesTheSameMatrices) {
  ov::sdb::SceneBuilder builder("order_rig");
  animrig::addRig(builder, kBones);
  const ixo::writer::Animation toTables = animrig::animationTables(ixo::writer::kCompact, kBones, 1);
  ixo::writer::Animation reversedTables = toTables;
  reversedTables.name += "_reversed";
  // Reversing the node tables changes the order in which nodes are bound but not the curve each
  // bone gets, so any difference in the result comes from the path taken through the blend.
  std::reverse(reversedTables.nodes.begin(), reversedTables.nodes.end());
  Loaded from(animrig::animationTables(ixo::writer::kCompact, kBones, 0)), to(toTables), reversed(reversedTables);
  ASSERT_NE(from.db, nullptr);
  ASSERT_NE(to.db, nullptr);
  ASSERT_NE(reversed.db, nullptr);

  ixo::SceneObject object(nullptr, builder.database(), true, ~0u, 3, 1, 4);
  ASSERT_EQ(object.addResource(from.db, 0, true, false), 1u);
  ASSERT_EQ(object.addResource(to.db, 0, true, false), 2u);
  ASSERT_EQ(object.addResource(reversed.db, 0, true, false), 3u);
  ov::_sTree& tree = *object._pTreeArray[0];
  // Sets the base frame, the blend and the rates anew on each call, so the same object can run one
  // entry after the other.
  const auto fade = [&](ixo::Animation* entry, f32 fromFrame, f32 toFrame, f32 rate) {
    object._pAnimationArray[0]->_currentFrame = fromFrame;
    object.addAnimBlend(object._pAnimationArray[0], 1.0f);
    object.startAnimBlendSettingPerBone(entry, toFrame, 0);
    object.setBlendRateAllBone(rate, 0);
    object.setBlendRatePerBone(5, 1.0f, 0);
    object.endAnimBlendSettingPerBone();
    object.updateLocalMatrixOnly();
    object.toWorldMatrix();
    // The matrices are copied out because the next call overwrites the ones in the tree.
    std::vector<_sMatrix34> world;
    for (int n = 0; n < kBones; ++n) {
      world.push_back(static_cast<const ov::_sSceneNode*>(tree.getNodeByName(animrig::boneName(n).c_str()))->mtxW);
    }
    return world;
  };
  struct Row {
    f32 fromFrame, toFrame, rate;
  };
  const Row rows[] = {{0.5f, 7.3f, 0.25f}, {12.0f, 30.0f, 0.5f}, {57.5f, 59.5f, 0.6f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fromFrame << " -> " << row.toFrame << " at " << row.rate);
    const std::vector<_sMatrix34> want = fade(object._pAnimationArray[1], row.fromFrame, row.toFrame, row.rate);
    // Slot 2 holds the reversed entry and slot 1 the one in the base's order. Frames and rates are
    // the same, so the two results must agree bit for bit.
    const std::vector<_sMatrix34> got = fade(object._pAnimationArray[2], row.fromFrame, row.toFrame, row.rate);
    for (int n = 0; n < kBones; ++n) {
      EXPECT_TRUE(sameBits(got[static_cast<size_t>(n)], want[static_cast<size_t>(n)])) << animrig::boneName(n);
    }
  }
}

}  // namespace

}  // namespace cross_fade_twin_test
