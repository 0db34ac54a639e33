// The curves of the editor form of animation files: one scalar channel each,
// giving a float for a fractional frame number.
//
//   AnimCurve           abstract; calcValue(frame)
//   AnimCurveFloat      keyed, float keys (AnimSplineKey)
//   AnimCurveShort      keyed, 16-bit keys (AnimSplineKeyShort)
//   AnimCurveFloatPlot  sampled, one float per frame
//   AnimCurveShortPlot  sampled, one 16-bit sample per frame, read as s / 32767
//
// Curves are reference-counted reflected objects owned by the element
// property whose curve vector holds them. They are filled by the reader and
// only read afterwards; evaluation allocates nothing and keeps only a keyed
// curve's search hint (a relaxed atomic), so a loaded curve may be evaluated
// from any thread. Code that fills or changes keys by hand calls noteKeys
// afterwards, or the search takes its plain form. Evaluation rules and their
// limits: CurveEvaluation.h.
#pragma once

#include "anim/AnimSplineKey.h"
#include "anim/CurveEvaluation.h"
#include "base/reflection/ReflectionKit.h"

namespace ixo {

class AnimCurve : public palvoren::Object {
  PALVOREN_CLASS(AnimCurve, palvoren::Object)
 public:
  // The channel's value at a fractional frame.
  virtual float calcValue(float frame) const = 0;
};

class AnimCurveFloat : public AnimCurve {
  PALVOREN_CLASS(AnimCurveFloat, AnimCurve)
 public:
  palvoren::Vector<AnimSplineKey> _vecKeys;  // ascending frames
  // Not stored: whether the keys rise, and the last segment found.
  KeySearch _search;

  float calcValue(float frame) const override;
  // Looks at the keys again after they changed.
  void noteKeys() { noteKeyed(_search, _vecKeys.data(), _vecKeys.getSize()); }
  int postDeserialize(int version) override;
  void userCopy(const palvoren::Object* source) override;
};

class AnimCurveShort : public AnimCurve {
  PALVOREN_CLASS(AnimCurveShort, AnimCurve)
 public:
  palvoren::Vector<AnimSplineKeyShort> _vecKeys;  // ascending frames
  // Not stored: whether the keys rise, and the last segment found.
  KeySearch _search;

  float calcValue(float frame) const override;
  // Looks at the keys again after they changed.
  void noteKeys() { noteKeyed(_search, _vecKeys.data(), _vecKeys.getSize()); }
  int postDeserialize(int version) override;
  void userCopy(const palvoren::Object* source) override;
};

class AnimCurveFloatPlot : public AnimCurve {
  PALVOREN_CLASS(AnimCurveFloatPlot, AnimCurve)
 public:
  palvoren::Vector<f32> _vecVals;  // sample k is frame k

  float calcValue(float frame) const override;
};

class AnimCurveShortPlot : public AnimCurve {
  PALVOREN_CLASS(AnimCurveShortPlot, AnimCurve)
 public:
  palvoren::Vector<s16> _vecVals;  // sample k is frame k, worth s / 32767

  float calcValue(float frame) const override;
};

}  // namespace ixo
