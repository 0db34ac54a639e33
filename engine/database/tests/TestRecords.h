// A small family of records of the engine's library, declared only for the
// tests: one field of every kind, strong and weak links, a required field and
// a value that is not zero after creation.
#pragma once

#include <vector>

#include "base/reflection/Vector.h"
#include "engine/database/File.h"
#include "engine/database/Parameter.h"
#include "engine/database/Resource.h"

namespace recordtest {

using ov::_sSerial::_sFile;
using ov::_sSerial::_sParameter;
using ov::_sSerial::_sResource;
using ov::_sSerial::_sVariant;

class Leaf : public _sResource {
  PALVOREN_CLASS(Leaf, _sResource)
 public:
  s32 value;
};

class Part : public _sResource {
  PALVOREN_CLASS(Part, _sResource)
 public:
  u8 alphaRef;                                  // required, 0x80 after creation
  palvoren::String label;
  palvoren::Vector<u16> index;
  Leaf* owned;                                  // strong
  Leaf* ref;                                    // weak
  Part* sibling;                                // weak, to its own class
  palvoren::ObjectVector<Leaf, true> children;  // strong
  palvoren::ObjectVector<Leaf, false> others;   // weak
  _sVariant tint;
  _sParameter param;
  palvoren::Vector<_sParameter> userParameter;
  _sFile file;
  palvoren::Vector<_sFile> userFile;
};

// Shares the field name "alphaRef" with Part.
class Other : public _sResource {
  PALVOREN_CLASS(Other, _sResource)
 public:
  u8 alphaRef;  // 0x22 after creation
  Part* part;   // strong
};

// A new record through its class object (count 1).
template <typename T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// A part with a target in each of its link fields, built through the members
// (owned 1, first 2 and last 3 by value; children first, null, last; others
// first; ref weak; sibling the part itself; index 7, 9). The test keeps one
// reference on each record and releases them at the end.
struct PartGraph {
  Part* part = make<Part>();
  Leaf* owned = make<Leaf>();
  Leaf* ref = make<Leaf>();
  Leaf* first = make<Leaf>();
  Leaf* last = make<Leaf>();

  PartGraph();
  ~PartGraph();
  PartGraph(const PartGraph&) = delete;
  PartGraph& operator=(const PartGraph&) = delete;
  // The reference counts of owned, ref, first and last.
  std::vector<int> counts() const;
};

}  // namespace recordtest
