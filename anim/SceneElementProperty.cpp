/*
 * Evaluates node channels at a frame, each component coming from its slot's curve or its static
 * value through calcChannel. Rotations take a second path: noteRotation samples rotationAt into a
 * table, which calcQuaternion reads first, slerping rotationAt's values directly where the table
 * gives no answer. The general slerp with an optional reference stands apart from both.
 */
#include "anim/SceneElementProperty.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "anim/RotationSampleTable.h"

namespace ixo {

using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

PALVOREN_DEFINE_CLASS(SceneElementProperty, "ixo::SceneElementProperty", Libixo,
                      PALVOREN_VALUE(_name, "palvoren::String", 1, ""),
                      PALVOREN_VALUE(_bHasAnim, "bool", 1, false),
                      PALVOREN_LINKS(_curveVector, "AnimCurve", 1))

// A new node stands still at the origin at its natural size until a file says
// otherwise.
PALVOREN_DEFINE_CLASS(SceneNodeProperty, "ixo::SceneNodeProperty", Libixo,
                      PALVOREN_VALUE(_translation, "_sVector3d", 1, _sVector3d::zero),
                      PALVOREN_VALUE(_scale, "_sVector3d", 1, _sVector3d::one),
                      PALVOREN_VALUE(_quaternion, "_sQuaternion", 1, _sQuaternion::unit))

PALVOREN_DEFINE_CLASS(CameraProperty, "ixo::CameraProperty", Libixo,
                      PALVOREN_VALUE(_position, "_sVector3d", 1, _sVector3d::zero),
                      PALVOREN_VALUE(_upVector, "_sVector3d", 1, _sVector3d::unitPY),
                      PALVOREN_VALUE(_target, "_sVector3d", 1, _sVector3d::unitNZ),
                      PALVOREN_VALUE(_fovY, "f32", 1, 0.0f))

namespace {

// First slot of each group; the components follow in order, so rotation w is slot 6 and scale z
// slot 9.
enum NodeSlot : u32 { kTranslationX = 0, kRotationX = 3, kScaleX = 7 };

using slerp_detail::arcWeights;
using slerp_detail::dot;
using slerp_detail::weighted;

void mirrorRotationSceneElementProperty(_sQuaternion& q) {
  q.z = -q.z;
  q.w = -q.w;
}

}  // namespace

// A short vector is valid: with 3 slots the translation is animated while slots 3 to 9 give their
// static values.
float SceneElementProperty::calcChannel(u32 slot, float frame, float staticValue) const {
  if (!_bHasAnim || slot >= static_cast<u32>(_curveVector.getSize())) return staticValue;
  const AnimCurve* curve = _curveVector[static_cast<s32>(slot)];
  return curve != nullptr ? curve->calcValue(frame) : staticValue;
}

void SceneElementProperty::slerp(_sQuaternion& result, const _sQuaternion& target, const _sQuaternion& start,
                                 float t, const _sQuaternion* reference) {
  constexpr float kEnds = 1.1920929e-7f;
  if (t < kEnds) {
    result = start;
    return;
  }
  if (t > 1.0f - kEnds) {
    result = target;
    return;
  }
  if (reference == nullptr) {
    result = slerpShortArc(start, target, t);
    return;
  }
  const float d = dot(start, target);
  // Candidate a runs toward target and b toward its negation, which is the same rotation. Both are
  // locals and result is written last, so result may share storage with an input.
  _sQuaternion a, b;
  // Nearly equal or opposite ends have a sine close to 0, and unnormalised ones can push d outside
  // acos's range; both cases take linear weights.
  if (1.0f - d < _sQuaternion::fEpsilon || 1.0f + d <= _sQuaternion::fEpsilon) {
    a = weighted(start, 1.0f - t, target, t);
    b = weighted(start, 1.0f - t, target, -t);
  } else {
    float w0, w1;
    arcWeights(d, t, w0, w1);
    a = weighted(start, w0, target, w1);
    // Negating target negates the dot product, so b's arc has the angle pi - theta.
    arcWeights(-d, t, w0, w1);
    b = weighted(start, w0, target, -w1);
  }
  // For unit ends on the arcs, a and b lie t * pi apart, so ab is about cos(t * pi): 0.71 at t =
  // 0.25 and 0 at t = 0.5. The reference therefore matters only around the middle.
  const float ab = dot(a, b);
  if (ab * ab < Environment::_invSlerpEpsilon) {
    const float ra = dot(*reference, a);
    const float rb = dot(*reference, b);
    // Squares make a rotation and its negation equally close to the reference; a tie gives b.
    result = ra * ra > rb * rb ? a : b;
  } else {
    // A dot product of exactly 0 takes b.
    result = d > 0.0f ? a : b;
  }
}

void SceneNodeProperty::calcTranslation(_sVector3d& out, float frame, bool mirror) const {
  out.x = calcChannel(kTranslationX, frame, _translation.x);
  out.y = calcChannel(kTranslationX + 1, frame, _translation.y);
  out.z = calcChannel(kTranslationX + 2, frame, _translation.z);
  if (mirror) out.z = -out.z;
}

void SceneNodeProperty::calcTranslation(_sVector3d& out, float frame, const SkeletonFilter* filter, u32 index,
                                        bool mirror) const {
  // Asks for the unmirrored value so that the offset is mirrored with it: z = 2 and an offset of 1
  // give -3, where mirroring first would give -1.
  calcTranslation(out, frame, false);
  if (filter != nullptr) {
    const _sVector3d offset = filter->offset(index);
    out.x += offset.x;
    out.y += offset.y;
    out.z += offset.z;
  }
  if (mirror) out.z = -out.z;
}

void SceneNodeProperty::calcScale(_sVector3d& out, float frame) const {
  out.x = calcChannel(kScaleX, frame, _scale.x);
  out.y = calcChannel(kScaleX + 1, frame, _scale.y);
  out.z = calcChannel(kScaleX + 2, frame, _scale.z);
}

// Components fall back one by one, so a curve's x may stand beside static y, z and w; the result
// is not normalised.
_sQuaternion SceneNodeProperty::rotationAt(float frame, bool mirror) const {
  _sQuaternion q{calcChannel(kRotationX, frame, _quaternion.x), calcChannel(kRotationX + 1, frame, _quaternion.y),
                 calcChannel(kRotationX + 2, frame, _quaternion.z), calcChannel(kRotationX + 3, frame, _quaternion.w)};
  if (mirror) mirrorRotationSceneElementProperty(q);
  return q;
}

void SceneNodeProperty::noteRotation() {
  // Dropped first, so each early return leaves no table and calcQuaternion evaluates the slots.
  _rotationTable = nullptr;
  if (!_bHasAnim) return;
  // A sampled slot holds its first sample from its sample count on, a
  // missing one the static value: from the longest count on the rotation
  // holds.
  u32 last = 0;
  for (u32 slot = kRotationX; slot < kRotationX + 4 && slot < static_cast<u32>(_curveVector.getSize()); ++slot) {
    const AnimCurve* curve = _curveVector[static_cast<s32>(slot)];
    if (curve == nullptr) continue;
    s32 count = 0;
    // typeid matches the exact class only: a curve of a derived or other type ends the search
    // without a table.
    if (typeid(*curve) == typeid(AnimCurveShortPlot)) {
      count = static_cast<const AnimCurveShortPlot*>(curve)->_vecVals.getSize();
    } else if (typeid(*curve) == typeid(AnimCurveFloatPlot)) {
      count = static_cast<const AnimCurveFloatPlot*>(curve)->_vecVals.getSize();
    } else {
      return;
    }
    last = std::max(last, static_cast<u32>(std::max(count, 0)));
  }
  // The constructor calls the lambda but does not keep it, so the table holds no pointer to this
  // node. With no curves in the four slots, last is 0 and the single entry is the static rotation.
  _rotationTable =
      std::make_shared<const RotationSampleTable>(last, [this](float frame) { return rotationAt(frame, false); });
}

void SceneNodeProperty::calcQuaternion(_sQuaternion& out, float frame, bool mirror) const {
  if (!_bHasAnim) {
    out = _quaternion;
    if (mirror) mirrorRotationSceneElementProperty(out);
    return;
  }
  // The table holds the rotations unmirrored; mirroring negates z and w of
  // both ends, which leaves their arc as it is.
  if (_rotationTable != nullptr && _rotationTable->rotation(frame, out, mirror)) return;
  // Reached without a table or for a frame it refuses (negative, 2^32 and up, not a number).
  // rotationAt mirrors each end before the slerp, as the table does.
  out = rotationAtFrame(frame, [&](float f) { return rotationAt(f, mirror); });
}

}  // namespace ixo
