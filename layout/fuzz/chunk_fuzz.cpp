// Solves arbitrary bytes as layout data and as layout resources, each on its
// own aligned copy with the magic put in place, then reads every record a
// solved image reaches and solves it a second time (the walk alone).
#include <cstdint>
#include <cstring>
#include <vector>

#include "layout/kernel/FnkDataFormat.h"

namespace {

volatile u32 g_sink;

template <typename T>
T* element(ZvPtr<ZvPtr<T>>& array, u32 i) {
  return array.get()[i].get();
}

void readFnda(_fndHeader* h) {
  for (u32 t = 0; t < FnkGetTrunkNum(h); ++t) {
    g_sink = FnkGetTrunkParam(h, t);
    _fndTrunkControl* trunk = FnkGetTrunkData(h, t);
    if (trunk == nullptr) continue;
    for (u32 n = 0; n < trunk->noticeCount; ++n) g_sink = static_cast<u32>(element(trunk->notices, n)->value2);
    for (u32 b = 0; b < trunk->branchCount; ++b) {
      _fndBranchControl* branch = element(trunk->branches, b);
      for (u32 c = 0; c < branch->chainCount; ++c) g_sink = element(branch->chains, c)->targetBranch;
      for (u32 l = 0; l < branch->leafCount; ++l) {
        _fndLeafControl* leaf = element(branch->leaves, l);
        for (_fndResourceList& list : leaf->resources)
          for (u32 r = 0; r < list.count; ++r) g_sink = static_cast<u32>(element(list.refs, r)->slot);
        for (u32 m = 0; m < leaf->momentumListCount; ++m) {
          _fndMomentumList* list = element(leaf->momentumLists, m);
          for (u32 k = 0; k < list->momentumCount; ++k) {
            _fndMomentum* momentum = element(list->momenta, k);
            if (momentum->param.get() != nullptr)
              for (u32 w = 0; w < momentum->wordCount; ++w) g_sink = momentum->param.get()->words[w];
          }
        }
      }
    }
  }
}

void readFnrs(_fnrHeader* h) {
  for (u32 r = 0; r < FnkGetResourceNum(h); ++r) {
    g_sink = FnkGetVirtualResourceId(h, r);
    const u8* data = FnkGetResourceData(h, r);
    if (data != nullptr) {
      const u64 length = FnkResourceChunkLength(data, 8);  // header only
      g_sink = static_cast<u32>(length) + data[0];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Whole words keep the copy 4-aligned; the image size stays exact.
  std::vector<u32> buffer((size + 3) / 4 + 1);
  u8* image = reinterpret_cast<u8*>(buffer.data());
  for (bool fnda : {true, false}) {
    std::memcpy(image, data, size);
    if (size >= 4) std::memcpy(image, fnda ? "FNDA" : "FNRS", 4);
    ZvChunk* chunk = reinterpret_cast<ZvChunk*>(image);
    if (fnda) {
      if (_fndHeader* h = FnkSolveChunkFNDA(chunk, size)) {
        readFnda(h);
        if (FnkSolveChunkFNDA(chunk, size) == nullptr) __builtin_trap();
      }
    } else if (_fnrHeader* h = FnkSolveChunkFNRS(chunk, size)) {
      readFnrs(h);
      if (FnkSolveChunkFNRS(chunk, size) == nullptr) __builtin_trap();
    }
  }
  return 0;
}
