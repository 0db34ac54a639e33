// ZvHeap: the layout kernel's heap handle. It names a heap by id and
// allocates nothing itself: the kernel allocates through
// _fnkSystemHeapAlloc whatever heap is set.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvBase.h"

class ZvHeap : public ZvBase {
 public:
  explicit ZvHeap(u32 heapId) : _heapId(heapId) {}
  ~ZvHeap() override = default;

  u32 _heapId;
};
