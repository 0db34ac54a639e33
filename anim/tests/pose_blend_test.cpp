// The pass-by-pass blend of many poses (blendPosesToward) against its plain
// twin, one pose at a time (blendPoseToward): the same bits for every pose,
// whatever the weights and rotations: weights 0, -0, 1, between, past the
// ends and not a number; rotations on an arc, nearly or exactly parallel,
// opposite, of negative dot product, unnormalised (|dot| above 1), with
// zeros of both signs. The poses are blended through an index list that
// skips and reorders, as a layer with unposed nodes does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "anim/PoseBlend.h"
#include "anim/tests/AnimTestKit.h"

namespace pose_blend_test {

namespace {

using ixo::NodePose;
using ov::_sSerial::_sQuaternion;

bool sameBits(const NodePose& a, const NodePose& b) { return animtest::samePoseBits(a, b, true); }

NodePose poseOf(const _sQuaternion& q, float shift) {
  return {{0.5f + shift, -1.25f * shift, -0.0f}, q, {1.0f, 1.0f + shift, 0.5f}};
}

TEST(PoseBlend, PassByPassGivesEachPoseItsOwnBlend) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    _sQuaternion from, toward;
  };
  const float h = std::sqrt(0.5f);
  const Row rows[] = {
      {"on an arc", {0.1f, 0.2f, 0.3f, 0.927f}, {-0.3f, 0.1f, 0.2f, 0.927f}},
      {"negative dot", {0.1f, 0.2f, 0.3f, 0.927f}, {0.3f, -0.1f, -0.2f, -0.927f}},
      {"right angle", {h, 0.0f, 0.0f, h}, {-h, 0.0f, 0.0f, h}},
      {"nearly parallel", {0.0f, 0.0f, 0.0f, 1.0f}, {1e-4f, 0.0f, 0.0f, 1.0f}},
      {"parallel", {0.2f, 0.4f, 0.4f, 0.8f}, {0.2f, 0.4f, 0.4f, 0.8f}},
      {"opposite", {0.2f, 0.4f, 0.4f, 0.8f}, {-0.2f, -0.4f, -0.4f, -0.8f}},
      {"unnormalised", {0.0f, 0.0f, 0.0f, 1.5f}, {0.0f, 0.1f, 0.0f, 1.2f}},
      {"signed zeros", {-0.0f, 0.0f, -0.0f, 1.0f}, {0.0f, -0.0f, 0.6f, 0.8f}},
      {"not a number", {nan, 0.0f, 0.0f, 1.0f}, {0.0f, 0.6f, 0.0f, 0.8f}},
  };
  const float rates[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.3f, 0.999f, 1e-9f, -0.25f, 1.5f, inf, nan};

  std::vector<NodePose> poses, toward, want;
  std::vector<u32> at;
  std::vector<float> weights;
  float shift = 0.0f;
  for (const Row& row : rows) {
    for (const float rate : rates) {
      // An unposed place before each blended one.
      poses.push_back(poseOf({9.0f, 9.0f, 9.0f, 9.0f}, 9.0f));
      toward.push_back(poseOf({8.0f, 8.0f, 8.0f, 8.0f}, 8.0f));
      want.push_back(poses.back());
      poses.push_back(poseOf(row.from, shift));
      toward.push_back(poseOf(row.toward, -shift));
      want.push_back(poses.back());
      ixo::blendPoseToward(want.back(), toward.back(), rate);
      at.push_back(static_cast<u32>(poses.size() - 1));
      weights.push_back(rate);
      shift += 0.125f;
    }
  }
  // Blended last place first.
  std::reverse(at.begin(), at.end());
  std::reverse(weights.begin(), weights.end());

  ixo::PoseBlendScratch scratch;
  ixo::blendPosesToward(poses.data(), toward.data(), at.data(), weights.data(), static_cast<u32>(at.size()), scratch);
  size_t place = 0;
  for (const Row& row : rows) {
    for (const float rate : rates) {
      for (int unposed = 1; unposed >= 0; --unposed, ++place) {
        EXPECT_TRUE(sameBits(poses[place], want[place]))
            << row.name << " at " << rate << (unposed != 0 ? ", the unposed place" : "");
      }
    }
  }
}

// The weights' ends: 0 keeps the pose, 1 gives the entry's (its rotation up
// to sign), through either form.
TEST(PoseBlend, WeightsZeroAndOneGiveTheEnds) {
  const NodePose from = poseOf({0.1f, 0.2f, 0.3f, 0.927f}, 0.5f);
  const NodePose toward = poseOf({0.3f, -0.1f, -0.2f, -0.927f}, -0.75f);
  ixo::PoseBlendScratch scratch;
  const u32 at = 0;
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "pass by pass" : "one pose");
    NodePose kept = from;
    NodePose taken = from;
    const float zero = 0.0f;
    const float one = 1.0f;
    if (many) {
      ixo::blendPosesToward(&kept, &toward, &at, &zero, 1, scratch);
      ixo::blendPosesToward(&taken, &toward, &at, &one, 1, scratch);
    } else {
      ixo::blendPoseToward(kept, toward, zero);
      ixo::blendPoseToward(taken, toward, one);
    }
    const auto values = [](const NodePose& p) {
      return std::vector<float>{p.translation.x, p.translation.y, p.translation.z, p.rotation.x, p.rotation.y,
                                p.rotation.z,    p.rotation.w,    p.scale.x,       p.scale.y,    p.scale.z};
    };
    EXPECT_EQ(values(kept), values(from));
    // The entry's rotation enters negated (negative dot product).
    NodePose entry = toward;
    entry.rotation = {-toward.rotation.x, -toward.rotation.y, -toward.rotation.z, -toward.rotation.w};
    EXPECT_EQ(values(taken), values(entry));
  }
}

}  // namespace

}  // namespace pose_blend_test
