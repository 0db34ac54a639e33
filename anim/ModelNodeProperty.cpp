/*
 * Builds one colour from four consecutive curve slots, deciding separately for each component
 * between the curve's value and a default fetched beforehand. One colour can therefore mix
 * animated and default components.
 */
#include "anim/ModelNodeProperty.h"

namespace ixo {

PALVOREN_DEFINE_CLASS(ModelNodeProperty, "ixo::ModelNodeProperty", Libixo,
                      PALVOREN_ARRAY(_shaderNameVec, "palvoren::String", 1),
                      PALVOREN_ARRAY(_defaultRGBAVec, "_sVector4d", 1))

void ModelNodeProperty::calcDiffuseColor(ov::_sSerial::_sVector4d& out, float frame, u32 colorSet) const {
  constexpr u64 kFirstColorSlot = 10;
  const bool hasDefault = colorSet < static_cast<u32>(_defaultRGBAVec.getSize());
  const ov::_sSerial::_sVector4d fallback =
      hasDefault ? _defaultRGBAVec[static_cast<s32>(colorSet)] : ov::_sSerial::_sVector4d::zero;
  f32 ov::_sSerial::_sVector4d::*const components[4] = {&ov::_sSerial::_sVector4d::x, &ov::_sSerial::_sVector4d::y,
                                                         &ov::_sSerial::_sVector4d::z, &ov::_sSerial::_sVector4d::w};
  for (u32 c = 0; c < 4; ++c) {
    // Colour set 1, component 2 (z) reads slot 10 + 4 + 2 = 16. The sum is 64-bit so that a huge
    // colorSet cannot wrap round to a valid slot.
    const u64 slot = kFirstColorSlot + 4ull * colorSet + c;
    const AnimCurve* curve =
        slot < static_cast<u64>(_curveVector.getSize()) ? _curveVector[static_cast<s32>(slot)] : nullptr;
    out.*components[c] = curve != nullptr ? curve->calcValue(frame) : fallback.*components[c];
  }
}

}  // namespace ixo
