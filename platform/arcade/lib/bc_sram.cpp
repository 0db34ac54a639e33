/*
 * Copies and fills the board's SRAM in chunks, one driver request each, with a pause after every
 * request. The lock is taken per chunk, not per call, so transfers from different threads can
 * interleave between chunks. A failure part-way returns an error but leaves the earlier chunks
 * transferred.
 */
#include <algorithm>
#include <cstring>

#include "platform/arcade/lib/bc_local.h"

namespace {

constexpr u32 kWriteChunk = 1024;
constexpr u32 kReadChunk = 512;
constexpr u32 kSetChunk = 256;
// The board needs this pause after every SRAM request.
constexpr u32 kRequestPauseUs = 50;

bool bcSramAligned(u32 offset, const void* data, u32 length) {
  return (offset % 4) == 0 && (length % 4) == 0 && (reinterpret_cast<uintptr_t>(data) % 4) == 0;
}

bool bcSramWriteChunk(u32 sramOffset, const u8* data, u32 length) {
  BC_SRAM_WRITE_REQ request{sramOffset, data, length};
  // Held through the pause as well, so a request from another thread also waits until the board
  // has had its rest.
  lumet::CriticalLock lock(s_semSram);
  int result = g_fdBb->request(BC_IOCTL_SRAM_WRITE, reinterpret_cast<uintptr_t>(&request));
  bcUDelay(kRequestPauseUs);
  return result >= 0;
}

}  // namespace

int bcSramCopyTo(u32 sramOffset, const void* data, u32 length) {
  if (data == nullptr || !bcSramAligned(sramOffset, data, length) || !g_fdBb) return BC_ERR_FAILED;
  const u8* bytes = static_cast<const u8*>(data);
  for (u32 done = 0; done < length;) {
    // A length of 8900 gives eight chunks of 1024 and a last one of 708. Chunk sizes and length
    // are multiples of 4, so every offset and remainder stays aligned.
    u32 n = std::min(kWriteChunk, length - done);
    if (!bcSramWriteChunk(sramOffset + done, bytes + done, n)) return BC_ERR_FAILED;
    done += n;
  }
  return static_cast<int>(length);
}

int bcSramCopyFrom(void* data, u32 sramOffset, u32 length) {
  if (data == nullptr || !bcSramAligned(sramOffset, data, length) || !g_fdBb) return BC_ERR_FAILED;
  u8* bytes = static_cast<u8*>(data);
  for (u32 done = 0; done < length;) {
    u32 n = std::min(kReadChunk, length - done);
    BC_SRAM_READ_REQ request{bytes + done, sramOffset + done, n};
    // Scoped to one pass of the loop: it is released after the pause and taken again for the next
    // chunk.
    lumet::CriticalLock lock(s_semSram);
    int result = g_fdBb->request(BC_IOCTL_SRAM_READ, reinterpret_cast<uintptr_t>(&request));
    bcUDelay(kRequestPauseUs);
    if (result < 0) return BC_ERR_FAILED;
    done += n;
  }
  return static_cast<int>(length);
}

int bcSramSet(u32 sramOffset, u8 value, u32 length) {
  if ((sramOffset % 4) != 0 || (length % 4) != 0 || !g_fdBb) return BC_ERR_FAILED;
  // The one buffer is sent again for every chunk; its alignment is fixed here, so only offset and
  // length need checking above.
  alignas(4) u8 fill[kSetChunk];
  std::memset(fill, value, sizeof fill);
  for (u32 done = 0; done < length;) {
    u32 n = std::min(kSetChunk, length - done);
    if (!bcSramWriteChunk(sramOffset + done, fill, n)) return BC_ERR_FAILED;
    done += n;
  }
  return static_cast<int>(length);
}
