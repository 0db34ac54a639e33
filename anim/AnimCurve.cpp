/*
 * Registers the four curve classes with the reflection tables and evaluates them. Keyed curves
 * pass their keys and search state to calcKeyed, sampled ones pass their values to calcSampled.
 * The search state is not a reflected member, so loading and copying each work it out again from
 * the keys through noteKeys.
 */
#include "anim/AnimCurve.h"

namespace ixo {

PALVOREN_DEFINE_CLASS(AnimCurve, "ixo::AnimCurve", Libixo)

PALVOREN_DEFINE_CLASS(AnimCurveFloat, "ixo::AnimCurveFloat", Libixo,
                      PALVOREN_ARRAY(_vecKeys, "AnimSplineKey", 1))

PALVOREN_DEFINE_CLASS(AnimCurveShort, "ixo::AnimCurveShort", Libixo,
                      PALVOREN_ARRAY(_vecKeys, "AnimSplineKeyShort", 1))

PALVOREN_DEFINE_CLASS(AnimCurveFloatPlot, "ixo::AnimCurveFloatPlot", Libixo,
                      PALVOREN_ARRAY(_vecVals, "f32", 1))

// The element type name is given with its namespace; the class table keeps
// only "s16".
PALVOREN_DEFINE_CLASS(AnimCurveShortPlot, "ixo::AnimCurveShortPlot", Libixo,
                      PALVOREN_ARRAY(_vecVals, "palvoren::s16", 1))

float AnimCurveFloat::calcValue(float frame) const {
  return calcKeyed(_vecKeys.data(), _vecKeys.getSize(), frame, &_search);
}

int AnimCurveFloat::postDeserialize(int version) {
  noteKeys();
  return AnimCurve::postDeserialize(version);
}

void AnimCurveFloat::userCopy(const palvoren::Object* source) {
  AnimCurve::userCopy(source);
  // The notes are made from this curve's own keys; those of the source are not taken over.
  noteKeys();
}

float AnimCurveShort::calcValue(float frame) const {
  return calcKeyed(_vecKeys.data(), _vecKeys.getSize(), frame, &_search);
}

int AnimCurveShort::postDeserialize(int version) {
  noteKeys();
  return AnimCurve::postDeserialize(version);
}

void AnimCurveShort::userCopy(const palvoren::Object* source) {
  AnimCurve::userCopy(source);
  noteKeys();
}

float AnimCurveFloatPlot::calcValue(float frame) const {
  return calcSampled(_vecVals.data(), _vecVals.getSize(), frame, 1.0f);
}

float AnimCurveShortPlot::calcValue(float frame) const {
  // The last argument is the sample value that stands for 1.0: 16384 gives about 0.50002, and
  // -32768 falls just below -1.
  return calcSampled(_vecVals.data(), _vecVals.getSize(), frame, 32767.0f);
}

}  // namespace ixo
