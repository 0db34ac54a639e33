/*
 * Moves bytes between the caller's memory and the board's shared window, and hands out ranges of
 * that window. Copies and single-value accesses end in one helper, which sets the node's position
 * and then reads or writes there. Ranges come from the driver or, on the older interface, from a
 * block list kept here. The driver interface must therefore be chosen before the set-up call,
 * which creates that list only when it is needed.
 */
#include <cstring>

#include "platform/arcade/lib/bc_local.h"

bcShmBlockList* s_sml = nullptr;

namespace {

// The old driver leaves the first 4 KiB of the window to the board.
constexpr u32 kOldListStart = 0x1000;
// The list ends at 0x1000 + 0x7F000 = 0x80000.
constexpr u32 kOldListSize = 0x7F000;

int bcShmMove(void* data, u32 offset, u32 length, bool toBoard) {
  if (!g_fdBb || data == nullptr) return BC_ERR_FAILED;
  lumet::CriticalLock lock(s_semShm);
  // The position belongs to the shared node, so it is set under the same lock as the transfer;
  // otherwise another thread could move it in between.
  if (g_fdBb->request(BC_IOCTL_SET_SHM_POSITION, offset) < 0) return BC_ERR_FAILED;
  ssize_t n = toBoard ? g_fdBb->write(data, length) : g_fdBb->read(data, length);
  return n < 0 ? BC_ERR_FAILED : static_cast<int>(n);
}

}  // namespace

int bcShmInit() {
  if (s_semShm == nullptr) s_semShm = new lumet::CriticalSection();
  if (!s_bUse100ioctl && s_sml == nullptr) s_sml = new bcShmBlockList(kOldListStart, kOldListSize);
  return 1;
}

// Deletes the lock itself, so no other thread may still be inside a shared-memory call.
int bcShmExit() {
  delete s_sml;
  s_sml = nullptr;
  delete s_semShm;
  s_semShm = nullptr;
  return 1;
}

u32 bcShmAlloc(u32 size) {
  if (size == 0 || size > BC_SHM_WINDOW_SIZE || !g_fdBb) return 0;
  lumet::CriticalLock lock(s_semShm);
  if (s_bUse100ioctl) {
    // One word serves both ways: the size goes in, and the driver's answer is read back from it.
    u32 word = size;
    if (g_fdBb->request(BC_IOCTL_SHM_ALLOC, reinterpret_cast<uintptr_t>(&word)) < 0) return 0;
    return word;
  }
  return s_sml != nullptr ? s_sml->alloc(size) : 0;
}

int bcShmFree(u32 offset) {
  if (offset == 0 || !g_fdBb) return 0;
  lumet::CriticalLock lock(s_semShm);
  if (s_bUse100ioctl) {
    return g_fdBb->request(BC_IOCTL_SHM_FREE, reinterpret_cast<uintptr_t>(&offset));
  }
  return s_sml != nullptr && s_sml->free(offset) ? 1 : 0;
}

int bcShmCopyTo(u32 offset, const void* data, u32 length) {
  return bcShmMove(const_cast<void*>(data), offset, length, true);
}

int bcShmCopyFrom(void* data, u32 offset, u32 length) {
  return bcShmMove(data, offset, length, false);
}

u32 bcShmReadl(u32 offset) {
  // When the position request fails this stays 0, which a caller cannot tell from a stored zero.
  u32 value = 0;
  bcShmCopyFrom(&value, offset, sizeof value);
  return value;
}

s32 bcShmReadw(u32 offset) {
  // Signed, so a stored 0xFFFF comes back as -1.
  s16 value = 0;
  bcShmCopyFrom(&value, offset, sizeof value);
  return value;
}

s32 bcShmReadb(u32 offset) {
  s8 value = 0;
  bcShmCopyFrom(&value, offset, sizeof value);
  return value;
}

void bcShmWritel(u32 value, u32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
void bcShmWritew(u16 value, u32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
void bcShmWriteb(u8 value, u32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
