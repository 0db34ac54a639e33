// One draw call of a display list: the kind of primitive, the run of the
// display list's 16-bit indices it draws and the range of vertices those
// indices reach. The record has no behaviour of its own; the display list and
// the renderer give its fields their meaning.
//
// Fields, in file order (all u32, optional, 0 after creation), followed in
// files by the named base's:
//   primitiveType    a PRIMITIVE_TYPE value (0..8); larger values are kept
//   primitiveNumber  number of primitives (not used for drawing)
//   indexStart       first index, counted in indices, not bytes
//   indexNumber      number of indices drawn
//   startNumber      lowest vertex index used
//   endNumber        highest vertex index used; 0 = computed by the display
//                    list when it is set up
//   vertexNumber     number of vertices used (not used for drawing)
#pragma once

#include "engine/database/Resource.h"

namespace ov {

namespace _sSerial {

class _sPrimitiveList : public _sResource {
  PALVOREN_CLASS(_sPrimitiveList, _sResource)
 public:
  u32 primitiveType;
  u32 primitiveNumber;
  u32 indexStart;
  u32 indexNumber;
  u32 startNumber;
  u32 endNumber;
  u32 vertexNumber;
};

}  // namespace _sSerial

}  // namespace ov
