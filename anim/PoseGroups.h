// The compact node animators of an animation, grouped by the concrete curve
// classes of their three channels, so that one call samples a whole group's
// poses with the curves' own evaluation inlined (no virtual call per node or
// channel).
//
// A channel's kind: its default value (no curve), the key-range curve of its
// width (type 5 for translation and scale, 7 for rotation), the compound of
// its width (type 6 or 8; its components are asked one by one, but a
// rotation of sampled parts is read from its RotationSampleTable), or any
// other curve, which the group of "other" animators evaluates through the
// animator's own samplePose. Every group gives the bits samplePose gives.
//
// Each member's channel curves, the track's values for channels without one,
// and node are taken when the groups are made (so a pose reads them without
// going through the animator and the track's holders): an animator given
// another track or node, or a bound track whose curves or values are replaced
// afterwards, needs its animation's groups made again
// (Animation::groupAnimators). Keys and samples changed in place are
// read as the curves read them (a key-range curve from the segment blocks its
// noteKeys made; keys moved or ranges changed without a note from the keys),
// and a table made again by noteKeys (a compound rotation's, or a key-range
// curve's lane blocks) is taken at the next sampling (Animation checks
// RotationSampleTable's generation, and KeyRangeTable's).
#pragma once

#include <memory>
#include <vector>

#include "anim/AnimCurvePrimitive.h"
#include "anim/Animator.h"
#include "anim/RotationSampleTable.h"

namespace ixo {

// One channel of a member (translation, rotation or scale): its curve, and
// what a pose reads in place of going through it, by the channel's kind in
// its group (which says which of the union's members is the one kept):
// - a key-range curve: its table's lane blocks when they are of the lanes
//   form (else empty), read while the curve keeps them (keepsLanes), with no
//   read of the table; the cache is asked ahead for a frame's block from this
//   record and the member's hint alone;
// - a compound rotation: its RotationSampleTable's entries and last entry
//   when it holds one (else null), read in place of the curve and the table,
//   so where a frame's entry lies is known from this record alone;
// - no curve: the track's value (a vector, or the rotation's short vector).
// A compound translation or scale keeps nothing beside its curve.
struct PoseChannel {
  struct Table {
    const RotationSampleTable::Entry* entries;
    u32 last;
  };
  const AnimCurvePrimitive* curve;  // null: the track's value
  union {
    key_range_detail::LaneView lanes{};
    Table table;
    ov::_sSerial::_sVector3d vector;
    ov::_sSerial::_sShortVectorStruct4d quaternion;
  };
};

// What a member's pose reads, as its animator had it when the group was made:
// two cache lines, read in member order.
struct PoseSource {
  ov::_sSceneNode* node;
  PoseChannel channels[3];  // by SceneNodePropertyPrimitive's channel index
};
static_assert(sizeof(PoseSource) <= 128, "a member's source is read whole each frame");

// Per member, its own search hint for each key range its channels may have
// (translation, rotation, scale): a group's hints are the member's at
// kPoseHints * i.
inline constexpr u32 kPoseHints = 3 + 4 + 3;

// Writes poses[members[i]] for each of `count` members: the pose of animator
// animators[members[i]] (whose track, curves and node sources[i] holds) at
// `frame`, as its samplePose gives it. With poses null each member's node
// takes its pose's matrix at once instead (NodeAnimator::update), in member
// order. Keyed curves resume their searches from the members' own hints,
// which they keep.
using PoseGroupFn = void (*)(const std::unique_ptr<TransformAnimatorPrimitive>* animators, const u16* members,
                             const PoseSource* sources, OwnHint* hints, u32 count, float frame, bool mirror,
                             const SkeletonFilter* filter, NodePose* poses);

struct PoseGroup {
  PoseGroupFn sample = nullptr;
  std::vector<u16> members;         // indices into the animation's compact animator array
  std::vector<PoseSource> sources;  // one per member
  std::vector<OwnHint> hints;       // kPoseHints per member
  // Per member, the rotation table its source's entries belong to, kept
  // alive while the source reads it.
  std::vector<std::shared_ptr<const RotationSampleTable>> tables;
};

// The groups of the animators that have a track and a node, in the order of
// their first members; each group's members in array order.
std::vector<PoseGroup> groupPoseSamplers(const std::vector<std::unique_ptr<TransformAnimatorPrimitive>>& animators);

// Takes each member's rotation table and lane blocks again from its curves
// (after a curve made its tables again: RotationSampleTable::generation(),
// KeyRangeTable::generation()). Allocates nothing.
void retakeCurveTables(std::vector<PoseGroup>& groups);

}  // namespace ixo
