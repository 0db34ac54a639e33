// The fuzz targets' count of a trunk's leaves (children included), with
// which they stop an input that asks for more leaves than its time allows.
// Header only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkTrunk.h"

namespace fnkfuzz {

inline u32 leaves(const _fnkLeaf* list) {
  u32 n = 0;
  for (const _fnkLeaf* l = list; l != nullptr; l = l->_pNext) n += 1 + leaves(l->_pChild);
  return n;
}

inline u32 leaves(const FnkTrunk& t) {
  u32 n = 0;
  for (u32 b = 0; b < t.getBranchCount(); ++b) {
    if (const _fnkBranch* branch = t.getBranch(b)) {
      for (u32 i = 0; i < branch->leafControlCount(); ++i) n += leaves(branch->leafList(i));
    }
  }
  return n;
}

}  // namespace fnkfuzz
