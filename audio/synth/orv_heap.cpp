/*
 * Manages one area supplied by the caller: the heap object at its front, then a chain of blocks
 * linked in address order that covers the rest. Fixed allocations search from the front and split
 * off the space behind them, while temporary ones search from the back and are cut from the end of
 * a free block. The distance back to a block's header is stored just before its data, which is how
 * a free finds the block. The public calls go through the heap's function table. Nothing here
 * locks, so calls on one heap must not overlap.
 */
#include "audio/synth/orv_heap.h"

#include <cstring>

namespace {

s32 g_users = 0;

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t alignUp(uintptr_t x, uintptr_t a) { return (x + a - 1) / a * a; }
uintptr_t alignDown(uintptr_t x, uintptr_t a) { return x / a * a; }
// Anything below 8, zero and negative values included, becomes 8.
uintptr_t effectiveAlign(s32 align) { return align < 8 ? 8 : (uintptr_t)align; }
// The pad can be as large as the alignment and is kept in a u16, so this limit must stay below
// 65536.
constexpr s32 kMaxAlign = 32768;

u32 headerSize(const orvheap_mblk* b) { return ORVHEAP_BLOCK_HEAD + b->pad + b->nameLength; }
u8* dataOf(orvheap_mblk* b) { return reinterpret_cast<u8*>(b) + headerSize(b); }

// The pad that puts the data of a block at b on a multiple of a: 1..a.
u16 padFor(const orvheap_mblk* b, uintptr_t a) {
  // Never 0: with a = 16, a head ending at 40 gets 8 and one ending at 48 gets the full 16.
  return (u16)(a - (addr(b) + ORVHEAP_BLOCK_HEAD) % a);
}

// Where a block's extent ends: the next block, or the end of the area. Sizes
// after a merge or a split are taken from addresses, so that the slack left by
// rounding a header up to 8 bytes is never lost and never overrun.
uintptr_t extentEnd(const _orvheap_obj* h, const orvheap_mblk* b) {
  return b->next ? addr(b->next) : addr(h) + h->totalSize;
}

// orvHeap_BlockOf reads this value back, so it must be written again whenever the pad or name
// length changes.
void writeFooter(orvheap_mblk* b) {
  u32 hs = headerSize(b);
  std::memcpy(dataOf(b) - 4, &hs, 4);
}

// Leaves the size, the links and the footer to the caller, because the size depends on where the
// extent ends.
orvheap_mblk* placeFree(uintptr_t at) {
  auto* b = reinterpret_cast<orvheap_mblk*>(at);
  std::memset(b, 0, sizeof(*b));
  b->pad = padFor(b, 8);
  b->kind = ORVHEAP_KIND_FREE;
  return b;
}

void linkAfter(_orvheap_obj* h, orvheap_mblk* b, orvheap_mblk* n) {
  n->prev = b;
  n->next = b->next;
  if (b->next) b->next->prev = n;
  b->next = n;
  if (!n->next) h->last = n;
}

// Free blocks count with their headers here, while orvHeap_DebugGetTotalAllocSize leaves them out,
// so the peak can exceed the highest total seen there.
void updatePeak(_orvheap_obj* h) {
  u32 sum = ORVHEAP_OBJ_SIZE;
  for (orvheap_mblk* b = h->first; b; b = b->next) sum += headerSize(b) + (b->inUse ? (u32)b->size : 0);
  if (sum > h->peakSize) h->peakSize = sum;
}

// Only the name's pointer is kept. The string must outlive even the free, since allocFix compares
// the names of freed blocks.
void* takeBlock(_orvheap_obj* h, orvheap_mblk* b, const char* name) {
  b->name = name;
  b->inUse = 1;
  writeFooter(b);
  updatePeak(h);
  return dataOf(b);
}

bool namesMatch(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Takes the first block that is either a freed one of the same size and name or plain free space.
// A freed block of another size or name is passed over even if it is large enough.
void* allocFix(_orvheap_obj* h, s32 n, const char* name, s32 align) {
  if (n < 0 || align > kMaxAlign) return nullptr;
  uintptr_t a = effectiveAlign(align);
  orvheap_mblk* b = h->first;
  for (; b; b = b->next)
    if (!b->inUse && ((b->size == n && namesMatch(b->name, name)) || b->kind == ORVHEAP_KIND_FREE)) break;
  if (!b) return nullptr;

  u16 pad = padFor(b, a);
  // Size and data position already match, so the block is reused whole and nothing is split off.
  if (b->size == n && b->nameLength == 0 && b->pad == pad) return takeBlock(h, b, name);

  // Only the first candidate is tried, even when a later block would fit.
  uintptr_t end = extentEnd(h, b);
  uintptr_t data = addr(b) + ORVHEAP_BLOCK_HEAD + pad;
  uintptr_t rest = alignUp(data + (uintptr_t)n, 8);
  // Room for another free block must remain behind the data, so a request that would fill the
  // space exactly fails. Data ending at 1003 puts that block at 1008.
  if (rest + ORVHEAP_BLOCK_HEAD + 8 > end) return nullptr;
  orvheap_mblk* f = placeFree(rest);
  // Uses the end taken before linking; once f is linked behind b, b's extent stops at f.
  f->size = (s32)(end - (rest + headerSize(f)));
  writeFooter(f);
  linkAfter(h, b, f);
  b->pad = pad;
  b->nameLength = 0;
  b->size = n;
  b->kind = ORVHEAP_KIND_FIX;
  return takeBlock(h, b, name);
}

void* allocTemporary(_orvheap_obj* h, s32 n, const char* name, s32 align) {
  if (n < 0 || align > kMaxAlign) return nullptr;
  uintptr_t a = effectiveAlign(align);
  orvheap_mblk* b = h->last;
  for (; b; b = b->prev)
    if (!b->inUse && b->size >= n) break;
  if (!b) return nullptr;

  uintptr_t end = extentEnd(h, b);
  // Works backwards from the end: with an end of 4096, 100 bytes and alignment 32, the data starts
  // at 3968 and the header goes below it.
  uintptr_t data = alignDown(end - (uintptr_t)n, a);
  uintptr_t at = alignDown(data - ORVHEAP_BLOCK_HEAD, 8);
  // The new header must not reach into the candidate's own header.
  if (at < addr(dataOf(b))) return nullptr;
  auto* t = reinterpret_cast<orvheap_mblk*>(at);
  std::memset(t, 0, sizeof(*t));
  t->kind = ORVHEAP_KIND_TEMPORARY;
  // Takes up the 0 to 7 bytes left by rounding the header's address down.
  t->pad = (u16)(data - at - ORVHEAP_BLOCK_HEAD);
  t->size = n;
  linkAfter(h, b, t);
  // The candidate stays in the chain as free space and may shrink to size 0.
  b->size = (s32)(at - addr(dataOf(b)));
  return takeBlock(h, t, name);
}

void* allocDynamic(_orvheap_obj*, s32, const char*, s32) { return nullptr; }

// w takes over x, which followed it.
void absorb(_orvheap_obj* h, orvheap_mblk* w, orvheap_mblk* x) {
  w->next = x->next;
  if (x->next) x->next->prev = w;
  // x's header is wiped, so anything needed from it must be read before this call. merge fetches
  // p->next first for that reason.
  std::memset(x, 0, sizeof(*x));
  w->size = (s32)(extentEnd(h, w) - addr(dataOf(w)));
}

// Marks p free and joins it with free neighbours; returns the block that now
// holds p's space.
orvheap_mblk* merge(_orvheap_obj* h, orvheap_mblk* p) {
  p->inUse = 0;
  orvheap_mblk* n = p->next;
  orvheap_mblk* w = p;
  if (p->prev && !p->prev->inUse) {
    w = p->prev;
    absorb(h, w, p);
  }
  bool absorbedNext = false;
  if (n && !n->inUse) {
    absorb(h, w, n);
    w->name = nullptr;
    writeFooter(w);
    absorbedNext = true;
  }
  // The space becomes plain free space, open to any fixed request. Otherwise the surviving block
  // keeps its kind, and with it the size and name that allocFix matches on.
  if (absorbedNext || (n && n->inUse && n == h->last)) {
    w->kind = ORVHEAP_KIND_FREE;
    w->nameLength = 0;
    w->pad = padFor(w, 8);
    // The new pad may have moved the start of the data, so size and footer have to follow it.
    w->size = (s32)(extentEnd(h, w) - addr(dataOf(w)));
    writeFooter(w);
  }
  if (!w->next) h->last = w;
  return w;
}

orvheap_mblk* freeBlock(_orvheap_obj* h, orvheap_mblk* b) {
  // A fixed block without free space right behind it is only marked, not merged, so a later
  // request with the same size and name gets the same slot back.
  if (b->kind == ORVHEAP_KIND_TEMPORARY || (b->next && b->next->kind == ORVHEAP_KIND_FREE)) return merge(h, b);
  b->inUse = 0;
  return b;
}

s32 countBlocks(const _orvheap_obj* h) {
  s32 n = 0;
  for (orvheap_mblk* b = h->first; b; b = b->next) n++;
  return n;
}

// Returns the size of the freed block, or 0 for null. The pointer must come from this heap, as the
// bytes before it are trusted to lead to the header.
s32 freeData(_orvheap_obj* h, void* data) {
  if (!data) return 0;
  orvheap_mblk* b = orvHeap_BlockOf(data);
  // Read before freeing, since a merge may wipe the header.
  s32 size = b->size;
  orvheap_mblk* freed = freeBlock(h, b);
  // Free space piled up before the last block is joined into it. A pass that
  // merges nothing ends the loop: freeing a block again need not merge.
  for (;;) {
    orvheap_mblk* p1 = h->last ? h->last->prev : nullptr;
    orvheap_mblk* p2 = p1 ? p1->prev : nullptr;
    // Goes on only while the two blocks before the last are both free; the test of p2 also covers
    // chains too short to have them.
    if (!p2 || p1->inUse || p2->inUse || p2 == freed) break;
    s32 before = countBlocks(h);
    freed = freeBlock(h, p1);
    if (countBlocks(h) == before) break;
  }
  return size;
}

// Filled by position, and the three allocators share one type, so the compiler would not notice a
// swapped pair.
const orvheap_vtbl kTable = {allocFix, allocTemporary, allocDynamic, freeData};

}  // namespace

OrvErrCallback orv_err_callback_func = nullptr;

void orvHeap_Initialize() { g_users++; }
// Returns the users left and stays at 0 when called too often.
s32 orvHeap_Finalize() { return g_users > 0 ? --g_users : 0; }

_orvheap_obj* orvHeap_Create(void* area, u32 size) {
  if (!area || size <= ORVHEAP_OBJ_SIZE) return nullptr;
  uintptr_t first = alignUp(addr(area) + ORVHEAP_OBJ_SIZE, 8);
  if (first + ORVHEAP_BLOCK_HEAD + 8 > addr(area) + size) return nullptr;
  auto* h = static_cast<_orvheap_obj*>(area);
  h->vtbl = &kTable;
  h->totalSize = size;
  h->peakSize = 0;
  orvheap_mblk* b = placeFree(first);
  h->first = h->last = b;
  // extentEnd needs totalSize and the cleared next link, so both are set before this.
  b->size = (s32)(extentEnd(h, b) - addr(dataOf(b)));
  writeFooter(b);
  return h;
}

// Starts again from the first block after every free, because merging may have wiped the neighbour
// a saved pointer referred to. The area itself stays with the caller.
void orvHeap_Destroy(_orvheap_obj* heap) {
  if (!heap) return;
  for (;;) {
    orvheap_mblk* b = heap->first;
    while (b && !b->inUse) b = b->next;
    if (!b) break;
    orvHeap_Free(heap, dataOf(b));
  }
}

void* orvHeap_AllocFix(_orvheap_obj* heap, s32 size, const char* name, s32 align) {
  // The comma reports the error id and then yields null. A request that merely finds no space
  // returns null without a report.
  if (!heap->vtbl->allocFix) return orvErr_InvokePrmArray("E05063002H", 0, 0, 0), nullptr;
  return heap->vtbl->allocFix(heap, size, name, align);
}

void* orvHeap_AllocTemporary(_orvheap_obj* heap, s32 size, const char* name, s32 align) {
  if (!heap->vtbl->allocTemporary) return orvErr_InvokePrmArray("E05063003H", 0, 0, 0), nullptr;
  return heap->vtbl->allocTemporary(heap, size, name, align);
}

void* orvHeap_AllocDynamic(_orvheap_obj* heap, s32 size, const char* name, s32 align) {
  if (!heap->vtbl->allocDynamic) return orvErr_InvokePrmArray("E05063004H", 0, 0, 0), nullptr;
  return heap->vtbl->allocDynamic(heap, size, name, align);
}

s32 orvHeap_Free(_orvheap_obj* heap, void* data) {
  if (!heap->vtbl->free) return orvErr_InvokePrmArray("E05063005H", 0, 0, 0), 0;
  return heap->vtbl->free(heap, data);
}

// With nothing in use this is exactly ORVHEAP_OBJ_SIZE, which makes it usable as a leak check.
u32 orvHeap_DebugGetTotalAllocSize(_orvheap_obj* heap) {
  u32 sum = ORVHEAP_OBJ_SIZE;
  for (orvheap_mblk* b = heap->first; b; b = b->next)
    if (b->inUse) sum += headerSize(b) + (u32)b->size;
  return sum;
}

s32 orvHeap_DebugGetNumBlocks(_orvheap_obj* heap) { return countBlocks(heap); }
u32 orvHeap_DebugGetPeakMemorySize(_orvheap_obj* heap) { return heap->peakSize; }

// Walks the blocks; the debug build of the kit printed them, this one prints
// nothing.
void orvHeap_DebugPrintBlockInformationAll(_orvheap_obj* heap) {
  for (orvheap_mblk* b = heap->first; b; b = b->next) (void)orvHeap_BlockName(b);
}

// Valid only for the exact data pointer an allocation returned, not for one into the middle of the
// data.
orvheap_mblk* orvHeap_BlockOf(void* data) {
  u32 hs;
  std::memcpy(&hs, static_cast<u8*>(data) - 4, 4);
  return reinterpret_cast<orvheap_mblk*>(static_cast<u8*>(data) - hs);
}

const char* orvHeap_BlockName(const orvheap_mblk* block) {
  return block->name ? block->name : "(no name)";
}

void orvErr_SetCallback(OrvErrCallback fn) { orv_err_callback_func = fn; }
void orvErr_InvokePrmArray(const char* id, u32 p1, u32 p2, u32 p3) {
  // Without a callback the error is dropped silently.
  if (orv_err_callback_func) orv_err_callback_func(id, p1, p2, p3);
}
void orvErr_Invoke(const char* id) { orvErr_InvokePrmArray(id, 0, 0, 0); }
void orvErr_Invoke1(const char* id, u32 p1) { orvErr_InvokePrmArray(id, p1, 0, 0); }
void orvErr_Invoke2(const char* id, u32 p1, u32 p2) { orvErr_InvokePrmArray(id, p1, p2, 0); }
