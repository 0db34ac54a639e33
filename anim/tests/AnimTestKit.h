// Helpers of the animation tests, fuzz target and benchmark: curves made from
// key or sample lists, curve slots, and object files written and read in
// memory.
#pragma once

#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "anim/AnimCurve.h"
#include "anim/Animator.h"
#include "anim/PropertyPrimitive.h"
#include "anim/SceneElementProperty.h"
#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/tests/TestClasses.h"

namespace animtest {

using Bytes = std::vector<unsigned char>;
using test::make;

// Two poses bit for bit. With `anyNan`, a not-a-number matches any other:
// which of two such operands an operation passes on is the compiler's choice
// of operand order.
inline bool samePoseBits(const ixo::NodePose& a, const ixo::NodePose& b, bool anyNan = false) {
  const float fa[] = {a.translation.x, a.translation.y, a.translation.z, a.rotation.x, a.rotation.y,
                      a.rotation.z,    a.rotation.w,    a.scale.x,       a.scale.y,    a.scale.z};
  const float fb[] = {b.translation.x, b.translation.y, b.translation.z, b.rotation.x, b.rotation.y,
                      b.rotation.z,    b.rotation.w,    b.scale.x,       b.scale.y,    b.scale.z};
  for (size_t i = 0; i < std::size(fa); ++i) {
    if (anyNan && std::isnan(fa[i]) && std::isnan(fb[i])) continue;
    if (std::bit_cast<u32>(fa[i]) != std::bit_cast<u32>(fb[i])) return false;
  }
  return true;
}

template <typename Element>
void fill(palvoren::Vector<Element>& vec, std::initializer_list<Element> items) {
  vec.setSize(static_cast<s32>(items.size()));
  s32 i = 0;
  for (const Element& e : items) vec[i++] = e;
}

template <typename Curve, typename Element>
Curve* curveOf(std::initializer_list<Element> items) {
  Curve* curve = make<Curve>();
  if constexpr (requires { curve->_vecKeys; }) {
    fill(curve->_vecKeys, items);
  } else {
    fill(curve->_vecVals, items);
  }
  return curve;
}

// A compact curve of type 1 to 5 or 7 holding `items`; owned by the caller.
template <typename Curve>
Curve* compact(std::initializer_list<std::remove_reference_t<decltype(std::declval<Curve&>()._data[0])>> items) {
  Curve* curve = new Curve();
  fill(curve->_data, items);
  return curve;
}

inline ixo::AnimCurveFloat* floatKeys(std::initializer_list<ixo::AnimSplineKey> keys) {
  return curveOf<ixo::AnimCurveFloat>(keys);
}
inline ixo::AnimCurveShort* shortKeys(std::initializer_list<ixo::AnimSplineKeyShort> keys) {
  return curveOf<ixo::AnimCurveShort>(keys);
}
inline ixo::AnimCurveFloatPlot* floatPlot(std::initializer_list<f32> samples) {
  return curveOf<ixo::AnimCurveFloatPlot>(samples);
}
inline ixo::AnimCurveShortPlot* shortPlot(std::initializer_list<s16> samples) {
  return curveOf<ixo::AnimCurveShortPlot>(samples);
}

// Gives the element `count` empty slots.
inline void setSlotCount(ixo::SceneElementProperty* element, s32 count) {
  element->_curveVector.setSize(count);
}

// Puts a curve into a slot; the slot takes over the caller's reference.
inline void putCurve(ixo::SceneElementProperty* element, s32 slot, ixo::AnimCurve* curve) {
  element->_curveVector.set(slot, curve);
  curve->unlink();
}

// The object file of `root` and every object it links.
inline Bytes writeFile(palvoren::Object* root,
                       palvoren::ChunkProcessorBinary::ENDIAN endian = palvoren::ChunkProcessorBinary::ENDIAN_LITTLE) {
  palvoren::ObjectDatabase db;
  db._strName = "anim";
  db.addObjectRecursive(root);
  palvoren::MemoryStream out;
  out.initializeWriteBuffer(0);
  palvoren::ChunkProcessorBinary processor(endian);
  if (!processor.write(&out, &db)) return {};
  return Bytes(out.getWriteData(), out.getWriteData() + out.getWriteSize());
}

// The database read from an object file, or null; owned by the caller.
inline palvoren::ObjectDatabase* readFile(const Bytes& file) {
  palvoren::MemoryStream in;
  in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
  return palvoren::ChunkProcessorBinary().parse(&in);
}

}  // namespace animtest
