// The named base of the engine's serialized records: every record a scene
// database holds by name derives from _sResource (the vertex arrays do not).
//
// Fields, in file order: "name" and "fullName", both strings, optional, empty
// after creation. A name read from a file may hold no characters at all
// (count 0, c_str() null); lookups treat it as a name that matches nothing.
#pragma once

#include "base/reflection/ReflectionKit.h"
#include "base/reflection/String.h"
#include "engine/serial/Lib_sSerial.h"

namespace ov {

namespace _sSerial {

class _sResource : public palvoren::Object {
  PALVOREN_CLASS(_sResource, palvoren::Object)
 public:
  palvoren::String name;
  palvoren::String fullName;
};

}  // namespace _sSerial

}  // namespace ov
