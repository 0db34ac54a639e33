// Optional translation offsets per engine node index, added to the animated
// translation of a node. The scene object holds one without owning it; the
// offsets belong to whoever made the filter.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

namespace ixo {

struct SkeletonFilter {
  const ov::_sSerial::_sVector3d* _pOffset = nullptr;  // one per node index
  u32 _count = 0;

  // The offset of a node; zero for an index the table does not reach.
  ov::_sSerial::_sVector3d offset(u32 index) const {
    return index < _count && _pOffset != nullptr ? _pOffset[index] : ov::_sSerial::_sVector3d::zero;
  }
};

}  // namespace ixo
