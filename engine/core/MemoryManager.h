// _sMemoryManager: one page-aligned buffer divided into up to 32 partitions,
// each an offset and a size inside it. Static members only.
//
// Partition indexes run from 0 to 31; an index outside them, or a partition
// that would reach past the buffer, is refused (-1) and the engine console
// says why. The buffer exists between initializePartition and
// terminatePartition; partitions are addresses inside it and do not outlive it.
//
// Thread rules: main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {

class _sMemoryManager {
 public:
  static constexpr u32 kPartitions = 32;
  static constexpr u32 kDefaultSize = 0x1200000;  // 18 MiB
  static constexpr u32 kAlignment = 4096;

  // Allocates size bytes (0: kDefaultSize) plus kAlignment from the system
  // allocator and returns the first kAlignment-aligned address inside, the
  // partition buffer. A buffer from an earlier call is released first. Null
  // when the allocation fails.
  static void* initializePartition(u32 size);
  // Frees the buffer, when one exists, and forgets every partition.
  static void terminatePartition();
  static u32 getPartitionBufferSize() { return ulBufferSize; }

  // Partition index = buffer + offset, size bytes. Returns index, or -1 when
  // refused.
  static s32 createPartition(s32 index, u32 offset, u32 size);
  static void destroyPartition(s32 index);
  // Null and 0 for an index outside 0 to 31 or a partition never created.
  static void* getPartitionAddr(s32 index);
  static u32 getPartitionSize(s32 index);

  static bool fInitialized;
  static void* pPartitionBuffer;
  static u32 ulBufferSize;
  static void* pRawBuffer;  // the allocation behind the aligned buffer
  static void* pPartitionList[kPartitions];
  static u32 ulSizeList[kPartitions];
};

}  // namespace ov
