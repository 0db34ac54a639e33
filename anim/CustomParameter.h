// Custom parameters: named, animated scalar values of an animation that are
// bound to no node, for the game to read by index or by name while the
// animation plays.
//
//   CustomParameterSetProperty  stored: a named set of parameters
//   CustomParameter             stored: one parameter, a default value or
//                               the first curve of its curve vector
//   CustomParameterSet          run time: answers the values of one set at a
//                               frame, or at the frame its animation last gave
//
// The stored classes are filled by the reader and only read afterwards.
// A set is used on the main thread by the animation that owns it.
#pragma once

#include <map>
#include <string>

#include "anim/SceneElementProperty.h"

namespace ixo {

class CustomParameter : public SceneElementProperty {
  PALVOREN_CLASS(CustomParameter, SceneElementProperty)
 public:
  f32 _defaultValue;  // the value whenever the parameter is not animated

  // The value at a frame: the first curve's when animated, else (and when an
  // animated parameter has no curve) the default value.
  float calcValue(float frame) const { return calcChannel(0, frame, _defaultValue); }
};

class CustomParameterSetProperty : public palvoren::Object {
  PALVOREN_CLASS(CustomParameterSetProperty, palvoren::Object)
 public:
  palvoren::String _name;
  palvoren::ObjectVector<CustomParameter, true> _customParameterVector;

  void preDestroy() override {}
};

class CustomParameterSet {
 public:
  // Maps each parameter's name to its index; of several parameters of one
  // name the first is found. The property stays the database's.
  explicit CustomParameterSet(CustomParameterSetProperty* property);

  // Values by index or by name, at a frame or at _frame. An index past the
  // set (or negative), a null entry or an unknown name give 0.0; a null name
  // is the empty name.
  float getValue(int index, float frame) const;
  float getValue(int index) const { return getValue(index, _frame); }
  float getValue(const char* name, float frame) const;
  float getValue(const char* name) const { return getValue(name, _frame); }
  float getValue(const palvoren::String& name, float frame) const { return getValue(name.c_str(), frame); }
  float getValue(const palvoren::String& name) const { return getValue(name.c_str(), _frame); }

  // The destination answers as this set does, with a map of its own.
  void clone(CustomParameterSet& destination) const;

  CustomParameterSetProperty* _pCustomParameterSetProperty;  // not owned
  float _frame = 0.0f;  // written by the owning animation on every update
  std::map<std::string, u16, std::less<>> _pName2IndexMap;
};

}  // namespace ixo
