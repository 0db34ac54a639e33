/*
 * Makes compact curves from their type ids and streams the holder that carries one. One table,
 * indexed by id, decides which ids are known, what each makes and how many floats it yields.
 * Reading goes from the id byte through makeCurve to the new curve's readBody; writing takes the
 * id from getTypeID and then calls writeBody.
 */
#include "anim/AnimCurvePrimitive.h"

namespace ixo {

namespace {

// One row per type id: how to make an empty curve and how many floats it
// writes.
struct CurveType {
  AnimCurvePrimitive* (*make)();
  u32 width;
};

template <typename Curve>
AnimCurvePrimitive* makeEmpty() {
  return new Curve();
}

// The id is the index, so rows must stay in id order: id 5 takes the sixth row, with width 3. Row
// 0 is known but has no maker.
constexpr CurveType kCurveTypes[] = {
    {nullptr, 0},
    {&makeEmpty<AnimCurveFloatPrimitive>, 1},
    {&makeEmpty<AnimCurveFloatPlotPrimitive>, 1},
    {&makeEmpty<AnimCurveShortPrimitive>, 1},
    {&makeEmpty<AnimCurveShortPlotPrimitive>, 1},
    {&makeEmpty<AnimCurveVec3Primitive>, 3},
    {&makeEmpty<AnimCurveVec3Compound>, 3},
    {&makeEmpty<AnimCurveQuaternionPrimitive>, 4},
    {&makeEmpty<AnimCurveQuaternionCompound>, 4},
};
static_assert(std::size(kCurveTypes) == 9, "type ids 0 to 8");

bool knownId(int id) { return id >= 0 && id < static_cast<int>(std::size(kCurveTypes)); }

}  // namespace

void AnimCurvePrimitive::calcValue(float, void*) const {}
void AnimCurvePrimitive::writeBody(palvoren::PrimitiveOperator&) const {}
void AnimCurvePrimitive::readBody(palvoren::PrimitiveOperator&) {}

u32 curveOutputWidth(int id) { return knownId(id) ? kCurveTypes[id].width : 0; }

AnimCurvePrimitive* makeCurve(int id) {
  return knownId(id) && kCurveTypes[id].make != nullptr ? kCurveTypes[id].make() : nullptr;
}

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const AnimCurveDelegater& holder) {
  op << static_cast<u8>(holder._pCurve != nullptr ? holder._pCurve->getTypeID() : 0);
  if (holder._pCurve != nullptr) holder._pCurve->writeBody(op);
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, AnimCurveDelegater& holder) {
  u8 id = 0;
  op >> id;
  // Ids 9 to 255 stop here. Id 0 passes and leaves below without an error, because makeCurve
  // returns null for it.
  if (!knownId(id)) {
    op.setError(kCompactFormError);
    return op;
  }
  AnimCurvePrimitive* curve = makeCurve(id);
  if (curve == nullptr) return op;
  curve->readBody(op);
  // Stored even when the body failed to read, so the curve still has an owner; the failure shows
  // only in op.
  holder._pCurve = curve;
  return op;
}

}  // namespace ixo

// The field template instances of curves and holders, made but not
// registered.
IXO_COMPACT_CURVE_VALUE_TYPES(IXO_INSTANTIATE_VALUE_FIELDS_)
