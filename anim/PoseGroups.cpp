#include "anim/PoseGroups.h"

#include <array>
#include <cmath>
#include <typeinfo>

#include "anim/RotationSampleTable.h"
#include "engine/runtime/scene/Node.h"

namespace ixo {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

namespace {

enum Kind : u8 { kDefault = 0, kRanges = 1, kCompound = 2, kKinds = 3 };

// A key-range curve's values at a frame: from the lane blocks its member's
// source keeps while the curve keeps them (only the curve's keys and head
// fields read), else through the curve.
template <typename Ranges>
[[gnu::always_inline]] inline void rangesValues(const Ranges* curve, const key_range_detail::LaneView& lanes,
                                                float frame, const float* slopes, OwnHint* hints, float* out) {
  if (curve->keepsLanes(lanes)) {
    decltype(Ranges::_table)::lanesAt(lanes.blocks, lanes.blockCount, frame, keyed_detail::ReaderHint{hints}, out);
  } else {
    curve->valuesAt(frame, slopes, out, hints);
  }
}

// A channel curve of the group's kind, called through its final class so
// that the evaluation is inlined.
template <u8 K, typename Ranges, typename Compound>
[[gnu::always_inline]] inline void channelValue(const PoseChannel& channel, float frame, const float* slopes,
                                                OwnHint* hints, _sVector3d& out) {
  if constexpr (K == kDefault) {
    out = channel.vector;
  } else if constexpr (K == kRanges) {
    rangesValues(static_cast<const Ranges*>(channel.curve), channel.lanes, frame, slopes, hints, &out.x);
  } else {
    static_cast<const Compound*>(channel.curve)->valuesAt(frame, slopes, &out.x, hints);
  }
}

// Where a member's hints for each channel start.
constexpr u32 kTranslationHints = 0;
constexpr u32 kRotationHints = 3;
constexpr u32 kScaleHints = 7;

// Sampling a group walks objects made one by one on the heap (tracks,
// curves, key arrays, rotation table entries, nodes): on a skeleton of
// thousands of nodes each would be a wait on memory. The cache is asked for
// them a few members ahead, in two steps, the second reading only what the
// first fetched: the member's objects and its rotation table entry (whose
// place its source holds), then the keys its curves point at. Only addresses
// are formed; nothing is read that sampling would not read, so a fetch
// changes no value.
constexpr u32 kObjectsAhead = 8;
constexpr u32 kCurveDataAhead = 4;
// A group of a few dozen members (a character's skeleton) mostly finds its
// curves in the cache already, shared by every object playing them; asking
// would only cost instructions.
constexpr u32 kFetchFrom = 64;

inline void fetch(const void* p) { __builtin_prefetch(p); }
inline void fetchForWrite(const void* p) { __builtin_prefetch(p, 1); }

// The lines of a member's node that sampling reads or writes: with poses
// written to the node, its flags and local matrix; mirrored or filtered,
// what finds its parent (a virtual call) and its index.
inline void fetchNode(const ov::_sSceneNode* node, bool writes, bool mirror, bool filter) {
  if (writes) {
    fetchForWrite(&node->ulNodeFlags);
    fetchForWrite(&node->mtxL);
    fetchForWrite(reinterpret_cast<const char*>(&node->mtxL + 1) - 1);
  }
  if (mirror || filter) {
    fetch(node);
    fetch(&node->pParent);
  }
}

// A channel's curve, when it has one: of a key-range curve, the lines from
// its keys' place (with lanes kept, what a value reads) or its table's to
// its head fields at its end.
template <u8 K, typename Ranges>
inline void fetchCurve(const PoseChannel& channel) {
  if constexpr (K == kRanges) {
    const auto* ranges = static_cast<const Ranges*>(channel.curve);
    const char* first = channel.lanes.blocks != nullptr ? reinterpret_cast<const char*>(&ranges->_data)
                                                        : reinterpret_cast<const char*>(&ranges->_table);
    const char* last = reinterpret_cast<const char*>(ranges + 1) - 1;
    for (const char* p = first; p < last; p += 64) fetch(p);
    fetch(last);
  } else if constexpr (K != kDefault) {
    fetch(channel.curve);
  }
}

// The segment blocks a key-range curve's searches start at (the segment the
// member found last: the lanes form's from the blocks the source keeps, with
// no wait for the curve), or a compound's parts.
template <u8 K, typename Ranges, typename Compound>
inline void fetchCurveData(const PoseChannel& channel, const OwnHint* hints) {
  if constexpr (K == kRanges) {
    using Table = decltype(Ranges::_table);
    const key_range_detail::LaneView& lanes = channel.lanes;
    if (lanes.blocks != nullptr) {
      Table::prefetchLanes(lanes.blocks, lanes.blockCount, hints[0]);
    } else {
      static_cast<const Ranges*>(channel.curve)->_table.prefetch(hints);
    }
  } else if constexpr (K == kCompound) {
    const auto* compound = static_cast<const Compound*>(channel.curve);
    for (const auto& part : compound->_components) fetch(part.get());
  }
}

// The last steps of a sampled rotation: mirrored, and made w >= 0.
[[gnu::always_inline]] inline void finishRotation(_sQuaternion& q, bool mirror, const ov::_sSceneNode* node) {
  if (mirror) {
    q.z = -q.z;
    q.w = -q.w;
    // A mirrored root turns half about Y: q * (0, 1, 0, 0).
    if (node->getParent() == nullptr) q = {-q.z, q.w, q.x, -q.y};
  }
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
}

// The members whose rotations a group reads from arcs of their tables, and
// the arcs' weights: one per thread, grown to the largest group seen.
struct ArcScratch {
  void reserve(u32 count) {
    if (members.size() >= count) return;
    members.resize(count);
    entries.resize(count);
    for (std::vector<float>* values : {&first, &second, &sine, &w0, &w1}) values->resize(count);
  }
  std::vector<u32> members;
  std::vector<const RotationSampleTable::Entry*> entries;  // the entry each member reads
  std::vector<float> first, second;  // the sines of the weights' angles, or the linear weights
  std::vector<float> sine;           // the arc's sine, or 1 for linear weights
  std::vector<float> w0, w1;
};

ArcScratch& arcScratch() {
  thread_local ArcScratch scratch;
  return scratch;
}

// The rotations of the members of `arcs` at a frame between integer frames
// (RotationSampleTable::readsArc unmirrored), into their poses: the bits
// RotationSampleTable::rotation gives unmirrored, then finishRotation. Step
// by step over all members rather than member by member: the sines of many
// members side by side keep the processor busy where one member's alone
// would keep it waiting, and the divisions by the arcs' sines go four at a
// time.
[[gnu::noinline]] void tableArcs(const u16* members, const PoseSource* sources, ArcScratch& arcs, u32 count,
                                 float frame, bool mirror, NodePose* poses) {
  // slerp_detail::shortArcWeights at t in (0, 1): on an arc (a sine above
  // 0) sin((1 - t) theta) / sine and sin(t theta) / sine, else the linear
  // weights 1 - t and t, which a division by 1 keeps.
  const float t = RotationSampleTable::fractionAt(frame);
  const float rest = 1.0f - t;
  const u32* at = arcs.members.data();
  const RotationSampleTable::Entry** entries = arcs.entries.data();
  float* first = arcs.first.data();
  float* second = arcs.second.data();
  float* sine = arcs.sine.data();
  for (u32 a = 0; a < count; ++a) {
    const PoseChannel::Table& table = sources[at[a]].channels[SceneNodePropertyPrimitive::kQuaternion].table;
    const RotationSampleTable::Entry& entry = RotationSampleTable::entryAt(table.entries, table.last, frame);
    entries[a] = &entry;
    if (entry.arc.sine != 0.0f) {
      first[a] = std::sin(rest * entry.arc.theta);
      sine[a] = entry.arc.sine;
    } else {
      first[a] = rest;
      sine[a] = 1.0f;
    }
  }
  for (u32 a = 0; a < count; ++a) {
    const ShortArc& arc = entries[a]->arc;
    // Half way the two weights are one (the same sine).
    second[a] = arc.sine == 0.0f ? t : rest == t ? first[a] : std::sin(t * arc.theta);
  }
  float* w0 = arcs.w0.data();
  float* w1 = arcs.w1.data();
  for (u32 a = 0; a < count; ++a) {
    w0[a] = first[a] / sine[a];
    w1[a] = second[a] / sine[a];
  }
  for (u32 a = 0; a < count; ++a) {
    _sQuaternion& q = poses[members[at[a]]].rotation;
    q = RotationSampleTable::arcRotation(*entries[a], w0[a], w1[a], false);
    finishRotation(q, mirror, sources[at[a]].node);
  }
}

// Whether a member of a group whose rotations are of kind R reads its
// rotation from a table.
template <u8 R>
inline bool tabledRotation(const PoseSource& source) {
  if constexpr (R == kCompound) {
    return source.channels[SceneNodePropertyPrimitive::kQuaternion].table.entries != nullptr;
  } else {
    return false;
  }
}

// samplePose of a compact node animator, step for step, with the channels'
// kinds known.
template <u8 T, u8 R, u8 S>
void sampleGroup(const std::unique_ptr<TransformAnimatorPrimitive>*, const u16* members, const PoseSource* sources,
                 OwnHint* hints, u32 count, float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) {
  using Track = SceneNodePropertyPrimitive;
  const float* slopes = slopeTable();
  const u32 fetchEnd = count >= kFetchFrom ? count : 0;
  // Poses sampled between integer frames from rotation tables take their
  // rotations after the loop, the arcs' weights all together.
  [[maybe_unused]] ArcScratch* arcs = nullptr;  // while set, they do
  [[maybe_unused]] u32 arcCount = 0;
  if constexpr (R == kCompound) {
    // The tables are read unmirrored; finishRotation mirrors.
    if (poses != nullptr && RotationSampleTable::readsArc(frame, false)) {
      arcs = &arcScratch();
      arcs->reserve(count);
    }
  }
  for (u32 i = 0; i < count; ++i) {
    if (i + kObjectsAhead < fetchEnd) {
      const PoseSource& ahead = sources[i + kObjectsAhead];
      fetchNode(ahead.node, poses == nullptr, mirror, filter != nullptr);
      fetchCurve<T, AnimCurveVec3Primitive>(ahead.channels[Track::kTranslation]);
      if (tabledRotation<R>(ahead)) {
        const PoseChannel::Table& table = ahead.channels[Track::kQuaternion].table;
        RotationSampleTable::prefetch(table.entries, table.last, frame);
      } else {
        fetchCurve<R, AnimCurveQuaternionPrimitive>(ahead.channels[Track::kQuaternion]);
      }
      fetchCurve<S, AnimCurveVec3Primitive>(ahead.channels[Track::kScale]);
    }
    if (i + kCurveDataAhead < fetchEnd) {
      const PoseSource& ahead = sources[i + kCurveDataAhead];
      const OwnHint* aheadHints = hints + kPoseHints * (i + kCurveDataAhead);
      fetchCurveData<T, AnimCurveVec3Primitive, AnimCurveVec3Compound>(ahead.channels[Track::kTranslation],
                                                                       aheadHints + kTranslationHints);
      fetchCurveData<S, AnimCurveVec3Primitive, AnimCurveVec3Compound>(ahead.channels[Track::kScale],
                                                                       aheadHints + kScaleHints);
      if (!tabledRotation<R>(ahead)) {
        fetchCurveData<R, AnimCurveQuaternionPrimitive, AnimCurveQuaternionCompound>(
            ahead.channels[Track::kQuaternion], aheadHints + kRotationHints);
      }
    }
    const PoseSource& source = sources[i];
    OwnHint* own = hints + kPoseHints * i;
    // The pose is written where it is kept, field by field: a pose made on
    // the stack and copied out whole would be read back in wider pieces than
    // it was written in, which the processor cannot forward from its stores.
    NodePose scratch;
    NodePose& pose = poses != nullptr ? poses[members[i]] : scratch;

    _sVector3d& t = pose.translation;
    channelValue<T, AnimCurveVec3Primitive, AnimCurveVec3Compound>(source.channels[Track::kTranslation], frame, slopes,
                                                                   own + kTranslationHints, t);
    if (mirror) t.z = -t.z;
    if (filter != nullptr) {
      const _sVector3d offset = filter->offset(source.node->ulNodeIndex);
      t.x += offset.x;
      t.y += offset.y;
      t.z += mirror ? -offset.z : offset.z;
    }

    _sQuaternion& q = pose.rotation;
    const PoseChannel& rotation = source.channels[Track::kQuaternion];
    if constexpr (R == kDefault) {
      const auto decode = KeyValueCodec<s16>::decode;
      q = {decode(rotation.quaternion.x), decode(rotation.quaternion.y), decode(rotation.quaternion.z),
           decode(rotation.quaternion.w)};
    } else {
      using Curve = std::conditional_t<R == kRanges, AnimCurveQuaternionPrimitive, AnimCurveQuaternionCompound>;
      const auto* curve = static_cast<const Curve*>(rotation.curve);
      bool tabled = false;
      if constexpr (R == kCompound) {
        if (arcs != nullptr && rotation.table.entries != nullptr) {
          arcs->members[arcCount++] = i;
          tabled = true;
        } else {
          tabled = rotation.table.entries != nullptr &&
                   RotationSampleTable::rotation(rotation.table.entries, rotation.table.last, frame, q);
          if (tabled) finishRotation(q, mirror, source.node);
        }
      }
      if (!tabled) {
        OwnHint* rotationHints = own + kRotationHints;
        const key_range_detail::LaneView* lanes = nullptr;
        if constexpr (R == kRanges) lanes = &rotation.lanes;
        q = rotationAtFrame(frame, [curve, lanes, slopes, rotationHints](float f) {
          _sQuaternion value;
          if constexpr (R == kRanges) {
            rangesValues(curve, *lanes, f, slopes, rotationHints, &value.x);
          } else {
            (void)lanes;  // a compound keeps no lanes
            curve->valuesAt(f, slopes, &value.x, rotationHints);
          }
          return value;
        });
        finishRotation(q, mirror, source.node);
      }
    }
    if constexpr (R == kDefault) finishRotation(q, mirror, source.node);

    channelValue<S, AnimCurveVec3Primitive, AnimCurveVec3Compound>(source.channels[Track::kScale], frame, slopes,
                                                                   own + kScaleHints, pose.scale);
    if (poses == nullptr) {
      const _sMatrix34 local = localMatrix(pose.translation, pose.rotation, pose.scale);
      source.node->setLocalMatrix(&local);
    }
  }
  if constexpr (R == kCompound) {
    if (arcCount != 0) tableArcs(members, sources, *arcs, arcCount, frame, mirror, poses);
  }
}

// The animators whose curves are of no known kind.
void sampleOthers(const std::unique_ptr<TransformAnimatorPrimitive>* animators, const u16* members, const PoseSource*,
                  OwnHint*, u32 count, float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) {
  for (u32 i = 0; i < count; ++i) {
    TransformAnimatorPrimitive& animator = *animators[members[i]];
    NodePose pose;
    animator.samplePose(pose, frame, mirror, filter);
    if (poses != nullptr) {
      poses[members[i]] = pose;
    } else {
      animator.update(pose.translation, pose.rotation, pose.scale);
    }
  }
}

// Group functions by kind: [translation][rotation][scale].
template <u8 T, u8 R, u8 S>
constexpr PoseGroupFn kindFn() {
  return &sampleGroup<T, R, S>;
}
template <u8 T, u8 R>
constexpr std::array<PoseGroupFn, kKinds> byScale() {
  return {kindFn<T, R, kDefault>(), kindFn<T, R, kRanges>(), kindFn<T, R, kCompound>()};
}
template <u8 T>
constexpr std::array<std::array<PoseGroupFn, kKinds>, kKinds> byRotation() {
  return {byScale<T, kDefault>(), byScale<T, kRanges>(), byScale<T, kCompound>()};
}
constexpr std::array<std::array<std::array<PoseGroupFn, kKinds>, kKinds>, kKinds> kGroupFns = {
    byRotation<kDefault>(), byRotation<kRanges>(), byRotation<kCompound>()};

// The kind of a channel's curve; kKinds for any other class.
template <typename Ranges, typename Compound>
u8 kindOf(const AnimCurvePrimitive* curve) {
  if (curve == nullptr) return kDefault;
  if (typeid(*curve) == typeid(Ranges)) return kRanges;
  if (typeid(*curve) == typeid(Compound)) return kCompound;
  return kKinds;
}

PoseGroupFn groupFnOf(const SceneNodePropertyPrimitive& track) {
  using Track = SceneNodePropertyPrimitive;
  const u8 t = kindOf<AnimCurveVec3Primitive, AnimCurveVec3Compound>(track.channelCurve(Track::kTranslation));
  const u8 r =
      kindOf<AnimCurveQuaternionPrimitive, AnimCurveQuaternionCompound>(track.channelCurve(Track::kQuaternion));
  const u8 s = kindOf<AnimCurveVec3Primitive, AnimCurveVec3Compound>(track.channelCurve(Track::kScale));
  if (t == kKinds || r == kKinds || s == kKinds) return &sampleOthers;
  return kGroupFns[t][r][s];
}

// The lane blocks of a channel's curve of class Ranges into the channel;
// false when the curve is of another class (or none).
template <typename Ranges>
bool takeLanes(PoseChannel& channel) {
  if (channel.curve == nullptr || typeid(*channel.curve) != typeid(Ranges)) return false;
  channel.lanes = static_cast<const Ranges*>(channel.curve)->_table.laneView();
  return true;
}

}  // namespace

std::vector<PoseGroup> groupPoseSamplers(const std::vector<std::unique_ptr<TransformAnimatorPrimitive>>& animators) {
  std::vector<PoseGroup> groups;
  for (size_t i = 0; i < animators.size(); ++i) {
    const TransformAnimatorPrimitive* animator = animators[i].get();
    if (animator->_pTrack == nullptr || animator->_pSceneNode == nullptr) continue;
    const PoseGroupFn fn = groupFnOf(*animator->_pTrack);
    PoseGroup* group = nullptr;
    for (PoseGroup& g : groups) {
      if (g.sample == fn) group = &g;
    }
    if (group == nullptr) group = &groups.emplace_back(PoseGroup{fn, {}, {}, {}, {}});
    group->members.push_back(static_cast<u16>(i));
    using Track = SceneNodePropertyPrimitive;
    const Track& track = *animator->_pTrack;
    PoseSource& source = group->sources.emplace_back();
    source.node = animator->_pSceneNode;
    for (const u32 channel : {Track::kTranslation, Track::kQuaternion, Track::kScale}) {
      source.channels[channel].curve = track.channelCurve(channel);
    }
    // A channel without a curve reads the track's value; the curves' tables
    // are taken by retakeCurveTables below.
    PoseChannel& translation = source.channels[Track::kTranslation];
    PoseChannel& rotation = source.channels[Track::kQuaternion];
    PoseChannel& scale = source.channels[Track::kScale];
    if (translation.curve == nullptr) translation.vector = track._translation;
    if (rotation.curve == nullptr) rotation.quaternion = track._quaternion;
    if (scale.curve == nullptr) scale.vector = track._scale;
    group->tables.emplace_back();
    group->hints.resize(group->hints.size() + kPoseHints, 0);
  }
  retakeCurveTables(groups);
  return groups;
}

void retakeCurveTables(std::vector<PoseGroup>& groups) {
  using Track = SceneNodePropertyPrimitive;
  for (PoseGroup& group : groups) {
    for (size_t k = 0; k < group.sources.size(); ++k) {
      PoseSource& source = group.sources[k];
      for (const u32 channel : {Track::kTranslation, Track::kScale}) {
        takeLanes<AnimCurveVec3Primitive>(source.channels[channel]);
      }
      PoseChannel& rotation = source.channels[Track::kQuaternion];
      takeLanes<AnimCurveQuaternionPrimitive>(rotation);
      const bool compound = rotation.curve != nullptr && typeid(*rotation.curve) == typeid(AnimCurveQuaternionCompound);
      group.tables[k] =
          compound ? static_cast<const AnimCurveQuaternionCompound*>(rotation.curve)->_rotationTable : nullptr;
      if (compound) {
        const RotationSampleTable* table = group.tables[k].get();
        rotation.table = {table != nullptr ? table->entries() : nullptr, table != nullptr ? table->last() : 0};
      }
    }
  }
}

}  // namespace ixo
