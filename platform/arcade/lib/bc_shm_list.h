// A first-fit block list over the base board's shared window: the old
// driver's allocator, kept by the library itself below driver 1.00, and the
// allocator the emulated driver answers its own requests with.
//
// A circular list of blocks closed by a sentinel marked used. Sizes are
// raised to (size | 15) + 1, so even a multiple of 16 grows by 16: the board
// firmware's records expect that slack. Freeing merges the block with free
// neighbours; a merged block takes the earlier offset.
//
// Not locked: the owner serialises calls.
#pragma once

#include <vector>

#include "base/platform/Types.h"

class bcShmBlockList {
 public:
  struct Block {
    Block* next;
    Block* previous;
    bool used;
    u32 offset;
    u32 size;
  };

  // One free block [offset, offset + size).
  bcShmBlockList(u32 offset, u32 size);
  ~bcShmBlockList();
  bcShmBlockList(const bcShmBlockList&) = delete;
  bcShmBlockList& operator=(const bcShmBlockList&) = delete;

  // The offset of a new used block, or 0 when no free block is large enough.
  u32 alloc(u32 size);
  // True when a used block started at offset and is now free.
  bool free(u32 offset);

  // The blocks in order, sentinel excluded (for tests and diagnostics).
  std::vector<Block> blocks() const;

 private:
  void unlinkBlock(Block* block);

  Block m_sentinel;
};
