// Moving sampled node poses toward another animation's poses by per-node
// weights: the step a blend layer takes for each of its entries after the
// base (SceneObject::updateBlending).
//
//   ixo::blendPoseToward(pose, entryPose, rate);          // one node
//   ixo::PoseBlendScratch scratch;                         // per thread
//   ixo::blendPosesToward(poses, entryPoses, at, rates, count, scratch);
//
// A rate of 0 keeps the pose, 1 gives the entry's (its rotation up to sign).
// Translation and scale move linearly, entry + (pose - entry) * (1 - rate);
// the rotation takes slerpShortArc(pose, entry, rate).
//
// blendPosesToward gives each node the bits blendPoseToward gives it. It
// works pass by pass over the nodes (the arcs' angles, then their sines,
// then the weights) rather than node by node: a node's slerp is one long
// chain of dependent steps through the library's arc cosine and sines, and
// many nodes' chains side by side keep the processor busy where one node's
// alone would keep it waiting.
//
// Thread rules: any thread, with a scratch of its own. Allocates only when a
// scratch grows past the largest count it has seen.
#pragma once

#include <vector>

#include "anim/Animator.h"
#include "anim/SceneElementProperty.h"

namespace ixo {

inline void blendPoseToward(NodePose& pose, const NodePose& toward, float rate) {
  const float keep = 1.0f - rate;
  const ov::_sSerial::_sVector3d& vt = toward.translation;
  ov::_sSerial::_sVector3d& t = pose.translation;
  t = {vt.x + (t.x - vt.x) * keep, vt.y + (t.y - vt.y) * keep, vt.z + (t.z - vt.z) * keep};
  pose.rotation = slerpShortArc(pose.rotation, toward.rotation, rate);
  const ov::_sSerial::_sVector3d& vs = toward.scale;
  ov::_sSerial::_sVector3d& s = pose.scale;
  s = {vs.x + (s.x - vs.x) * keep, vs.y + (s.y - vs.y) * keep, vs.z + (s.z - vs.z) * keep};
}

// What blendPosesToward keeps between its passes, one value per node.
struct PoseBlendScratch {
  void reserve(u32 count);

  std::vector<float> cosine;  // |dot| of the two rotations
  std::vector<float> sign;    // the sign the entry's rotation enters with
  std::vector<float> theta;   // the arc's angle
  std::vector<float> sine;    // its sine
  std::vector<float> w0, w1;  // the two rotations' weights
  std::vector<u32> arcs;      // the nodes whose weights come from sines
};

// For j below count: blendPoseToward(poses[at[j]], toward[at[j]], rates[j]).
// The indices in `at` are distinct.
void blendPosesToward(NodePose* poses, const NodePose* toward, const u32* at, const float* rates, u32 count,
                      PoseBlendScratch& scratch);

}  // namespace ixo
