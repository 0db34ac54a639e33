/*
 * Blends selected poses in place, carrying each node's intermediate numbers in scratch arrays from
 * one loop to the next. The first loop finishes translation and scale and sorts out which nodes
 * need arc weights; the middle loops visit only those, and the last mixes every rotation. Scratch
 * is indexed by position in the batch, poses by the node index found there.
 */
#include "anim/PoseBlend.h"

#include <cmath>

namespace ixo {

using ov::_sSerial::_sQuaternion;

void PoseBlendScratch::reserve(u32 count) {
  // The arrays never shrink, so they may be longer than the current batch and hold old values past
  // it.
  if (cosine.size() >= count) return;
  for (std::vector<float>* values : {&cosine, &sign, &theta, &sine, &w0, &w1}) values->resize(count);
  arcs.resize(count);
}

void blendPosesToward(NodePose* poses, const NodePose* toward, const u32* at, const float* rates, u32 count,
                      PoseBlendScratch& scratch) {
  scratch.reserve(count);
  float* cosine = scratch.cosine.data();
  float* sign = scratch.sign.data();
  float* theta = scratch.theta.data();
  float* sine = scratch.sine.data();
  float* w0 = scratch.w0.data();
  float* w1 = scratch.w1.data();
  u32* arcs = scratch.arcs.data();

  // Translation and scale, and slerpShortArc up to the arc: its sign, the
  // linear weights, and which nodes take the weights of an arc.
  u32 arcCount = 0;
  // A repeated node index would move its translation twice while both passes measured the same
  // unblended rotation.
  for (u32 j = 0; j < count; ++j) {
    NodePose& pose = poses[at[j]];
    const NodePose& v = toward[at[j]];
    const float rate = rates[j];
    const float keep = 1.0f - rate;
    ov::_sSerial::_sVector3d& t = pose.translation;
    // With pose 8, entry 4 and rate 0.25, keep is 0.75 and the result is 4 + 4 * 0.75 = 7.
    t = {v.translation.x + (t.x - v.translation.x) * keep, v.translation.y + (t.y - v.translation.y) * keep,
         v.translation.z + (t.z - v.translation.z) * keep};
    ov::_sSerial::_sVector3d& s = pose.scale;
    s = {v.scale.x + (s.x - v.scale.x) * keep, v.scale.y + (s.y - v.scale.y) * keep,
         v.scale.z + (s.z - v.scale.z) * keep};

    const float d = slerp_detail::dot(pose.rotation, v.rotation);
    // A quaternion and its negative are the same rotation, so flipping the entry on a negative dot
    // takes the shorter way round.
    sign[j] = d < 0.0f ? -1.0f : 1.0f;
    const float c = std::fabs(d);
    w0[j] = 1.0f - rate;
    w1[j] = rate;
    // slerp_detail::arcWeights, its ends known without sines.
    if (1.0f - c >= _sQuaternion::fEpsilon) {
      if (rate == 1.0f) {
        w0[j] = 0.0f;
        w1[j] = 1.0f;
      } else if (rate == 0.0f) {
        w0[j] = 1.0f;
        w1[j] = rate;
      } else {
        cosine[j] = c;
        // Packs the batch positions: if only nodes 1 and 3 need an arc, arcs starts 1, 3 and
        // arcCount is 2.
        arcs[arcCount++] = j;
      }
    }
  }

  for (u32 a = 0; a < arcCount; ++a) {
    const u32 j = arcs[a];
    theta[j] = std::acos(cosine[j]);
  }
  for (u32 a = 0; a < arcCount; ++a) {
    const u32 j = arcs[a];
    sine[j] = std::sin(theta[j]);
  }
  for (u32 a = 0; a < arcCount; ++a) {
    const u32 j = arcs[a];
    slerp_detail::arcWeightsOf(theta[j], sine[j], rates[j], w0[j], w1[j]);
  }

  for (u32 j = 0; j < count; ++j) {
    NodePose& pose = poses[at[j]];
    // The pose's rotation is still the original here, as no earlier loop writes it.
    pose.rotation = slerp_detail::weighted(pose.rotation, w0[j], toward[at[j]].rotation, w1[j] * sign[j]);
  }
}

}  // namespace ixo
