// Element properties of the editor form of animation files: one animated
// thing of a scene with its name, its animated flag, one curve slot per
// channel and the static values that stand wherever a channel has no curve.
//
//   SceneElementProperty   name, animated flag, curve slots
//   SceneNodeProperty      a node: translation, rotation, scale
//   CameraProperty         a camera: position, up vector, target, field of view
//
// Curve slots of an animated node or camera (a null or missing slot keeps the
// static component):
//
//   slot  node           camera
//   0-2   translation    position x, y, z
//   3-6   rotation x-w   up vector x, y, z; target x
//   7-9   scale x-z      target y, z; vertical field of view
//
// Mirroring reflects through the plane z = 0: translation z and rotation z
// and w are negated, the scale never.
//
// Properties are filled by the reader (possibly on a worker thread) and only
// read afterwards. The evaluators keep their intermediates on the stack: any
// number of threads may evaluate one loaded property at once.
#pragma once

#include <cmath>
#include <memory>

#include "anim/AnimCurve.h"
#include "anim/SkeletonFilter.h"
#include "engine/math/ValueStream.h"

namespace ixo {

class RotationSampleTable;

// q1 weighted by (1 - t) and q2 by t on the shorter arc between them (q2 enters
// negated when their dot product is negative), by angle unless they are
// nearly parallel (1 - |dot| below 2^-23), where the weights are linear. The
// result is not normalised. Shared by every track that slerps rotations.
inline ov::_sSerial::_sQuaternion slerpShortArc(const ov::_sSerial::_sQuaternion& q1,
                                                const ov::_sSerial::_sQuaternion& q2, float t);

// What slerpShortArc works out from its two ends alone: the sign q2 enters
// with, and the arc's angle and sine (a sine of 0 stands for the linear
// weights). slerpOnShortArc(q1, q2, shortArcBetween(q1, q2), t) gives the
// bits of slerpShortArc(q1, q2, t), so a pair of ends asked at many t (two
// samples of a rotation channel) finds its arc once.
struct ShortArc {
  float sign;   // 1 or -1
  float theta;  // acos(|dot|)
  float sine;   // sin(theta); 0: linear weights
};
inline ShortArc shortArcBetween(const ov::_sSerial::_sQuaternion& q1, const ov::_sSerial::_sQuaternion& q2);
inline ov::_sSerial::_sQuaternion slerpOnShortArc(const ov::_sSerial::_sQuaternion& q1,
                                                  const ov::_sSerial::_sQuaternion& q2, const ShortArc& arc, float t);

// A rotation channel's value at `frame`, from `at`, its value at a frame: on
// an integer frame `at` is asked once; between integer frames n and n + 1 it
// is asked at both and the two are slerped with slerpShortArc. A frame that no
// 32-bit frame number holds (negative, huge, not a number) is asked as it
// comes.
template <typename At>
ov::_sSerial::_sQuaternion rotationAtFrame(float frame, At&& at) {
  if (!(frame >= 0.0f && frame < 4294967296.0f)) return at(frame);
  const float whole = static_cast<float>(static_cast<u32>(frame));
  if (whole == frame) return at(frame);
  const ov::_sSerial::_sQuaternion a = at(whole);
  const ov::_sSerial::_sQuaternion b = at(whole + 1.0f);
  return slerpShortArc(a, b, frame - whole);
}

// The slerps' bodies, inline: the cross-fade and the rotation tables run
// them for every bone of every frame.
namespace slerp_detail {

using ov::_sSerial::_sQuaternion;

inline float dot(const _sQuaternion& a, const _sQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

inline _sQuaternion weighted(const _sQuaternion& a, float wa, const _sQuaternion& b, float wb) {
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The weights of the two ends of an arc of angle acos(d) at t, for
// |d| < 1: sin((1 - t) theta) / sin(theta) and sin(t theta) / sin(theta).
// The arc has 0 < theta < pi, so sin(theta) > 0, and some weights are known
// without the sines: at t = 1 they are exactly 0 and 1 (sin(0) / s, s / s),
// at t = +-0 exactly 1 and t, and at t = 0.5 the two sines are one.
// The same weights from the arc's angle and its sine.
inline void arcWeightsOf(float theta, float s, float t, float& w0, float& w1) {
  const float rest = 1.0f - t;
  w0 = std::sin(rest * theta) / s;
  w1 = rest == t ? w0 : std::sin(t * theta) / s;
}

inline void arcWeights(float d, float t, float& w0, float& w1) {
  if (t == 1.0f) {
    w0 = 0.0f;
    w1 = 1.0f;
    return;
  }
  if (t == 0.0f) {
    w0 = 1.0f;
    w1 = t;
    return;
  }
  const float theta = std::acos(d);
  arcWeightsOf(theta, std::sin(theta), t, w0, w1);
}

}  // namespace slerp_detail

inline ov::_sSerial::_sQuaternion slerpShortArc(const ov::_sSerial::_sQuaternion& q1,
                                                const ov::_sSerial::_sQuaternion& q2, float t) {
  using ov::_sSerial::_sQuaternion;
  const float d = slerp_detail::dot(q1, q2);
  const float sign = d < 0.0f ? -1.0f : 1.0f;
  const float c = std::fabs(d);
  float w0 = 1.0f - t;
  float w1 = t;
  // Unnormalised rotations may give c above 1: those take the linear weights.
  if (1.0f - c >= _sQuaternion::fEpsilon) slerp_detail::arcWeights(c, t, w0, w1);
  return slerp_detail::weighted(q1, w0, q2, w1 * sign);
}

inline ShortArc shortArcBetween(const ov::_sSerial::_sQuaternion& q1, const ov::_sSerial::_sQuaternion& q2) {
  using ov::_sSerial::_sQuaternion;
  const float d = slerp_detail::dot(q1, q2);
  ShortArc arc{d < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
  const float c = std::fabs(d);
  if (1.0f - c >= _sQuaternion::fEpsilon) {
    arc.theta = std::acos(c);
    arc.sine = std::sin(arc.theta);
  }
  return arc;
}

namespace slerp_detail {
// slerpOnShortArc's weights of its two ends, q2's without the arc's sign.
inline void shortArcWeights(const ShortArc& arc, float t, float& w0, float& w1) {
  w0 = 1.0f - t;
  w1 = t;
  // 0 < theta < pi on an arc, so its sine is above 0 (see arcWeights).
  if (arc.sine != 0.0f) {
    if (t == 1.0f) {
      w0 = 0.0f;
      w1 = 1.0f;
    } else if (t != 0.0f) {
      arcWeightsOf(arc.theta, arc.sine, t, w0, w1);
    }
  }
}
}  // namespace slerp_detail

inline ov::_sSerial::_sQuaternion slerpOnShortArc(const ov::_sSerial::_sQuaternion& q1,
                                                  const ov::_sSerial::_sQuaternion& q2, const ShortArc& arc, float t) {
  float w0;
  float w1;
  slerp_detail::shortArcWeights(arc, t, w0, w1);
  return slerp_detail::weighted(q1, w0, q2, w1 * arc.sign);
}

class SceneElementProperty : public palvoren::Object {
  PALVOREN_CLASS(SceneElementProperty, palvoren::Object)
 public:
  palvoren::String _name;
  bool _bHasAnim;  // only then are the curve slots read
  palvoren::ObjectVector<AnimCurve, true> _curveVector;

  void preDestroy() override {}

  // A channel's value at a frame: `staticValue` when the element is not
  // animated or the slot is null or past the vector, else the slot's curve.
  float calcChannel(u32 slot, float frame, float staticValue) const;

  // Interpolates from `start` toward `target` by t; `result` may be `start`.
  // t below 2^-23 gives the start, above 1 - 2^-23 the target, exactly.
  // Without a reference the shorter arc is taken. With one, both arcs are
  // computed; the sign of the start-target dot product picks one unless the
  // two candidates are nearly perpendicular (squared dot product below
  // Environment::_invSlerpEpsilon), where the one closer to the reference
  // wins.
  static void slerp(ov::_sSerial::_sQuaternion& result, const ov::_sSerial::_sQuaternion& target,
                    const ov::_sSerial::_sQuaternion& start, float t, const ov::_sSerial::_sQuaternion* reference);
};

class SceneNodeProperty : public SceneElementProperty {
  PALVOREN_CLASS(SceneNodeProperty, SceneElementProperty)
 public:
  ov::_sSerial::_sVector3d _translation;
  ov::_sSerial::_sVector3d _scale;
  ov::_sSerial::_sQuaternion _quaternion;

  // Not stored: which of several engine nodes of this name the property
  // drives (0 the first). Set when its database is registered.
  u8 _sameNameIndex = 0;
  // Not stored: the rotations by integer frame of an animated node whose
  // four rotation slots hold sampled curves or none (RotationSampleTable.h);
  // else null. Made by noteRotation, which the loader and the writer call;
  // code that changes the slots or their samples calls it afterwards.
  std::shared_ptr<const RotationSampleTable> _rotationTable;

  void noteRotation();

  void calcTranslation(ov::_sSerial::_sVector3d& out, float frame, bool mirror) const;
  // The same plus the filter's offset for engine node `index` (mirrored with
  // the sum). A null filter adds nothing.
  void calcTranslation(ov::_sSerial::_sVector3d& out, float frame, const SkeletonFilter* filter, u32 index,
                       bool mirror) const;
  // Between integer frames the samples at the frames around are slerped
  // (shorter arc, not normalised); on an integer frame the channels come as
  // they are. Read from the rotation table where there is one (the same
  // bits).
  void calcQuaternion(ov::_sSerial::_sQuaternion& out, float frame, bool mirror) const;
  void calcScale(ov::_sSerial::_sVector3d& out, float frame) const;

 private:
  ov::_sSerial::_sQuaternion rotationAt(float frame, bool mirror) const;
};

class CameraProperty : public SceneElementProperty {
  PALVOREN_CLASS(CameraProperty, SceneElementProperty)
 public:
  ov::_sSerial::_sVector3d _position;
  ov::_sSerial::_sVector3d _upVector;
  ov::_sSerial::_sVector3d _target;
  f32 _fovY;  // full vertical angle, radians
};

}  // namespace ixo
