/*
 * Carves one malloc block into numbered address ranges, with all state static and so shared by the
 * whole program. initializePartition must succeed before createPartition accepts anything.
 * Starting again or terminating clears both tables, and addresses fetched earlier then dangle.
 * Creating or destroying a partition changes two table entries and no heap memory.
 */
#include "engine/core/MemoryManager.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/Debug.h"

namespace ov {

bool _sMemoryManager::fInitialized = false;
void* _sMemoryManager::pPartitionBuffer = nullptr;
u32 _sMemoryManager::ulBufferSize = 0;
void* _sMemoryManager::pRawBuffer = nullptr;
void* _sMemoryManager::pPartitionList[kPartitions] = {};
u32 _sMemoryManager::ulSizeList[kPartitions] = {};

namespace {

bool validIndex(s32 index) { return index >= 0 && static_cast<u32>(index) < _sMemoryManager::kPartitions; }

}  // namespace

void* _sMemoryManager::initializePartition(u32 size) {
  terminatePartition();
  if (size == 0) size = kDefaultSize;
  // The extra kAlignment bytes cover the skip to the aligned address, at most 4095 bytes, so size
  // usable bytes still follow it.
  pRawBuffer = std::malloc(static_cast<size_t>(size) + kAlignment);
  if (pRawBuffer == nullptr) {
    _sDebug::putConsole("[_sMemoryManager] can't allocate a partition buffer of %u bytes.", size);
    return nullptr;
  }
  auto raw = reinterpret_cast<std::uintptr_t>(pRawBuffer);
  // The mask needs kAlignment to be a power of two: raw 0x5010 plus 0xfff is 0x600f, masked to
  // 0x6000, a skip of 0xff0 bytes.
  auto aligned = (raw + kAlignment - 1) & ~static_cast<std::uintptr_t>(kAlignment - 1);
  pPartitionBuffer = static_cast<char*>(pRawBuffer) + (aligned - raw);
  ulBufferSize = size;
  fInitialized = true;
  return pPartitionBuffer;
}

void _sMemoryManager::terminatePartition() {
  if (pPartitionBuffer == nullptr) return;
  std::free(pRawBuffer);
  pRawBuffer = nullptr;
  pPartitionBuffer = nullptr;
  ulBufferSize = 0;
  for (u32 i = 0; i < kPartitions; ++i) {
    pPartitionList[i] = nullptr;
    ulSizeList[i] = 0;
  }
}

s32 _sMemoryManager::createPartition(s32 index, u32 offset, u32 size) {
  if (!validIndex(index)) {
    _sDebug::putConsole("[_sMemoryManager] partition index %d is not between 0 and %u.", index,
                        kPartitions - 1);
    return -1;
  }
  // Summed in 64 bits, since offset 0xffffffff plus size 2 would wrap to 1 in 32 bits and pass.
  // Overlap with other partitions is not checked.
  if (pPartitionBuffer == nullptr ||
      static_cast<u64>(offset) + static_cast<u64>(size) > static_cast<u64>(ulBufferSize)) {
    _sDebug::putConsole("[_sMemoryManager] partition %d (offset %u, %u bytes) is outside the %u-byte buffer.",
                        index, offset, size, ulBufferSize);
    return -1;
  }
  pPartitionList[index] = static_cast<char*>(pPartitionBuffer) + offset;
  ulSizeList[index] = size;
  return index;
}

void _sMemoryManager::destroyPartition(s32 index) {
  if (!validIndex(index)) return;
  pPartitionList[index] = nullptr;
  ulSizeList[index] = 0;
}

void* _sMemoryManager::getPartitionAddr(s32 index) { return validIndex(index) ? pPartitionList[index] : nullptr; }

u32 _sMemoryManager::getPartitionSize(s32 index) { return validIndex(index) ? ulSizeList[index] : 0; }

}  // namespace ov
