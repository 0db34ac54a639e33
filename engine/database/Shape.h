// _sShape: one drawable piece of a mesh, a render state applied to a display
// list. A shape header owns its shapes; the scene database owns the states and
// display lists, so a shape only links them (weakly: no reference held).
//
// Stored fields, in file order (then the named base's):
//   state        weak link to a _sState, required
//   displayList  weak link to a _sDisplayList, required
#pragma once

#include "engine/database/DisplayList.h"
#include "engine/database/Resource.h"
#include "engine/database/State.h"

namespace ov {

namespace _sSerial {

class _sShape : public _sResource {
  PALVOREN_CLASS(_sShape, _sResource)
 public:
  _sState* state;
  _sDisplayList* displayList;
};

}  // namespace _sSerial

}  // namespace ov
