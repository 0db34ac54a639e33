/*
 * Exercises the partition buffer from allocation through carving to release, including each kind
 * of refusal. The manager's state is static, so the fixture's destructor frees the buffer after
 * every test, and each one starts with none.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>

#include "engine/core/MemoryManager.h"
#include "engine/core/tests/ConsoleCapture.h"

namespace memory_manager_test {

namespace {

using ov::_sMemoryManager;

struct PartitionBuffer : testing::Test {
  // Runs even when an ASSERT ends the test early, and does nothing when the test has already
  // terminated the buffer.
  ~PartitionBuffer() override { _sMemoryManager::terminatePartition(); }
};

TEST_F(PartitionBuffer, DefaultSizeIsEighteenMebibytesAlignedToAPage) {
  void* buffer = _sMemoryManager::initializePartition(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(_sMemoryManager::fInitialized);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 4096, 0u);
  EXPECT_EQ(_sMemoryManager::getPartitionBufferSize(), 0x1200000u);
  // malloc_usable_size may report more than was asked for, so the test sets a lower bound: the
  // buffer plus the alignment reserve.
  EXPECT_GE(malloc_usable_size(_sMemoryManager::pRawBuffer), 0x1200000u + 4096u);
  // The whole buffer lies inside the allocation.
  auto raw = static_cast<char*>(_sMemoryManager::pRawBuffer);
  EXPECT_GE(static_cast<char*>(buffer), raw);
  // Rounding up to a page skips at most 4095 bytes.
  EXPECT_LT(static_cast<char*>(buffer), raw + 4096);
  // Writing every byte lets a memory checker catch a buffer that runs past its allocation.
  std::memset(buffer, 0xa5, 0x1200000);

  _sMemoryManager::terminatePartition();
  EXPECT_EQ(_sMemoryManager::pPartitionBuffer, nullptr);
  EXPECT_EQ(_sMemoryManager::pRawBuffer, nullptr);
  EXPECT_EQ(_sMemoryManager::getPartitionBufferSize(), 0u);
  _sMemoryManager::terminatePartition();  // nothing left to free
}

TEST_F(PartitionBuffer, PartitionsAreCarvedReadBackAndDestroyed) {
  char* buffer = static_cast<char*>(_sMemoryManager::initializePartition(0x10000));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(_sMemoryManager::createPartition(0, 0, 0x4000), 0);
  // 0x4000 + 0xc000 is 0x10000, exactly the buffer size, so the bounds test must accept equality.
  EXPECT_EQ(_sMemoryManager::createPartition(31, 0x4000, 0xc000), 31);  // up to the very end
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(0), buffer);
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(31), buffer + 0x4000);
  EXPECT_EQ(_sMemoryManager::getPartitionSize(31), 0xc000u);
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(5), nullptr);

  _sMemoryManager::destroyPartition(0);
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(0), nullptr);
  EXPECT_EQ(_sMemoryManager::getPartitionSize(0), 0u);

  _sMemoryManager::terminatePartition();
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(31), nullptr);  // gone with the buffer
}

TEST_F(PartitionBuffer, ASecondStartReleasesTheFirstBuffer) {
  ASSERT_NE(_sMemoryManager::initializePartition(0x2000), nullptr);
  EXPECT_EQ(_sMemoryManager::createPartition(1, 0, 0x2000), 1);
  ASSERT_NE(_sMemoryManager::initializePartition(0x1000), nullptr);  // the leak checker sees the first go
  EXPECT_EQ(_sMemoryManager::getPartitionBufferSize(), 0x1000u);
  // Partition 1 pointed into the released buffer, so a restart must forget it as well.
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(1), nullptr);
}

TEST_F(PartitionBuffer, OutOfRangeIndexesAndPartitionsPastTheBufferAreRefused) {
  vrtest::ConsoleCapture console;
  // Relies on the previous test's fixture having released its buffer.
  EXPECT_EQ(_sMemoryManager::createPartition(0, 0, 16), -1);  // no buffer yet
  ASSERT_NE(_sMemoryManager::initializePartition(0x1000), nullptr);
  struct Case {
    s32 index;
    u32 offset;
    u32 size;
  };
  // In order: an index below and one above the range, a size one byte too large, a start at the
  // very end with one byte, and two sums that wrap in 32 bits. 0xffffffff + 2 would become 1 and 1
  // + 0xffffffff would become 0, both seeming to fit.
  const Case refused[] = {
      {-1, 0, 16}, {32, 0, 16}, {0, 0, 0x1001}, {0, 0x1000, 1}, {0, 0xffffffffu, 2}, {0, 1, 0xffffffffu},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(_sMemoryManager::createPartition(c.index, c.offset, c.size), -1)
        << c.index << " " << c.offset << " " << c.size;
  }
  // The refused calls for index 0 must leave its table entry untouched.
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(0), nullptr);
  EXPECT_EQ(_sMemoryManager::getPartitionAddr(-1), nullptr);
  EXPECT_EQ(_sMemoryManager::getPartitionSize(32), 0u);
  _sMemoryManager::destroyPartition(99);  // harmless
  EXPECT_TRUE(console.contains("partition index 32 is not between 0 and 31"));
  EXPECT_TRUE(console.contains("is outside the 4096-byte buffer"));
}

}  // namespace

}  // namespace memory_manager_test
