/*
 * Answers named or indexed parameter values for an animation from a property that it points to and
 * does not copy. The constructor walks the property's vector once to build a name-to-index map. A
 * lookup by name then becomes a lookup by index, which reads the parameter itself at the requested
 * frame. The map holds positions, so it fits only the order the vector had at construction.
 */
#include "anim/CustomParameter.h"

#include <string_view>

namespace ixo {

PALVOREN_DEFINE_CLASS(CustomParameter, "ixo::CustomParameter", Libixo,
                      PALVOREN_VALUE(_defaultValue, "f32", 1, 0.0f))

PALVOREN_DEFINE_CLASS(CustomParameterSetProperty, "ixo::CustomParameterSetProperty", Libixo,
                      PALVOREN_VALUE(_name, "palvoren::String", 1, ""),
                      PALVOREN_LINKS(_customParameterVector, "ixo::CustomParameter", 1))

CustomParameterSet::CustomParameterSet(CustomParameterSetProperty* property)
    : _pCustomParameterSetProperty(property) {
  if (property == nullptr) return;
  const auto& parameters = property->_customParameterVector;
  // Files count parameters in 16 bits.
  const u16 count = static_cast<u16>(parameters.getSize());
  for (u16 i = 0; i < count; ++i) {
    const CustomParameter* parameter = parameters[i];
    // A skipped entry still uses up its index, so later names keep their true vector positions.
    if (parameter == nullptr) continue;
    const char* name = parameter->_name.c_str();
    // For names "a", "b", "a" the map holds a=0 and b=1; the third parameter is reachable by index
    // 2 alone.
    _pName2IndexMap.emplace(name != nullptr ? name : "", i);  // keeps the first of a name
  }
}

float CustomParameterSet::getValue(int index, float frame) const {
  if (_pCustomParameterSetProperty == nullptr) return 0.0f;
  const auto& parameters = _pCustomParameterSetProperty->_customParameterVector;
  if (index < 0 || index >= parameters.getSize()) return 0.0f;
  const CustomParameter* parameter = parameters[index];
  return parameter != nullptr ? parameter->calcValue(frame) : 0.0f;
}

float CustomParameterSet::getValue(const char* name, float frame) const {
  // An empty engine string has no characters at all.
  const auto found = _pName2IndexMap.find(std::string_view(name != nullptr ? name : ""));
  // Going through the index overload applies its range and null checks to the mapped position too.
  return found != _pName2IndexMap.end() ? getValue(static_cast<int>(found->second), frame) : 0.0f;
}

void CustomParameterSet::clone(CustomParameterSet& destination) const {
  if (&destination == this) return;
  destination._pCustomParameterSetProperty = _pCustomParameterSetProperty;
  destination._frame = _frame;
  destination._pName2IndexMap = _pName2IndexMap;
}

}  // namespace ixo
