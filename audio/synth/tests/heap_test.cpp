// The audio heap: placement, reuse, alignment and merging, each case on a
// fresh heap of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio/synth/orv_heap.h"

namespace heap_test {

namespace {

// Object and block-header sizes on this machine (the figures of a 32-bit
// build are 20 and 36).
constexpr u32 kObj = ORVHEAP_OBJ_SIZE;
constexpr u32 kHead = ORVHEAP_BLOCK_HEAD;
// A whole multiple of 4096, as aligned_alloc asks of a size; it also puts end() on a 4096
// boundary, which the temporary block's address sum relies on.
constexpr u32 kAreaSize = 1 << 16;

// mem must stay declared before heap: members are initialised in declaration order, and heap's
// initialiser reads mem. Pass an Area by reference, since a copy would free the same memory twice.
struct Area {
  Area() : mem(static_cast<u8*>(std::aligned_alloc(4096, kAreaSize))), heap(orvHeap_Create(mem, kAreaSize)) {}
  ~Area() { std::free(mem); }
  uintptr_t end() const { return reinterpret_cast<uintptr_t>(mem) + kAreaSize; }
  u8* mem;
  _orvheap_obj* heap;
};

uintptr_t at(const void* p) { return reinterpret_cast<uintptr_t>(p); }

struct Case {
  const char* name;
  std::function<void(Area&)> run;
};

const Case kCases[] = {
    {"a fresh heap is one free block over the whole area",
     [](Area& a) {
       ASSERT_NE(a.heap, nullptr);
       // Only the heap object counts as used; the free block's header does not.
       EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(a.heap), kObj);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 1);
       orvheap_mblk* b = a.heap->first;
       EXPECT_EQ(b, a.heap->last);
       EXPECT_EQ(b->kind, ORVHEAP_KIND_FREE);
       // Header, pad and size of the last block must add up to the end of the area, so no byte
       // goes unaccounted for.
       EXPECT_EQ(at(b) + kHead + b->pad + b->size, a.end());
       EXPECT_EQ(orvHeap_DebugGetPeakMemorySize(a.heap), 0u);
     }},
    {"the same size and name after a free reuse the same address",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 196, "handle", 4);
       void* q = orvHeap_AllocFix(a.heap, 196, "handle", 4);
       ASSERT_TRUE(p && q);
       EXPECT_EQ(orvHeap_Free(a.heap, p), 196);
       // The freed block, q and the free remainder: q is still allocated, so the first block has
       // no free neighbour.
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 3);  // kept in place, not merged
       // Size alone is not enough for reuse: the name differs, so p's block stays free for the
       // next request.
       EXPECT_NE(orvHeap_AllocFix(a.heap, 196, "ics", 4), p);
       EXPECT_EQ(orvHeap_AllocFix(a.heap, 196, "handle", 4), p);
       EXPECT_EQ(at(p) % 8, 0u);
     }},
    {"a first candidate too small fails even when a later block would fit",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 64, "x", 8);
       ASSERT_NE(orvHeap_AllocFix(a.heap, 64, "y", 8), nullptr);
       orvHeap_Free(a.heap, p);
       // The freed "x" matches by size and name, but not with this alignment.
       EXPECT_EQ(orvHeap_AllocFix(a.heap, 64, "x", 4096), nullptr);
       // Nothing was freed under "z", so this request reaches the remainder and shows that there
       // was room all along.
       EXPECT_NE(orvHeap_AllocFix(a.heap, 64, "z", 4096), nullptr);
     }},
    {"a temporary block sits at the top of the last fitting block, data aligned down",
     [](Area& a) {
       void* t = orvHeap_AllocTemporary(a.heap, 100, "t", 64);
       ASSERT_NE(t, nullptr);
       // The end is a multiple of 64, so 100 bytes below it rounds down to end - 128, leaving 28
       // bytes behind the data.
       EXPECT_EQ(at(t), (a.end() - 100) / 64 * 64);
       orvheap_mblk* b = orvHeap_BlockOf(t);
       EXPECT_EQ(b->kind, ORVHEAP_KIND_TEMPORARY);
       EXPECT_EQ(b, a.heap->last);
       EXPECT_EQ(at(b) % 8, 0u);
       // The free block shrinks to end exactly where the temporary block's header starts.
       EXPECT_EQ(at(a.heap->first) + kHead + a.heap->first->pad + a.heap->first->size, at(b));
       void* u = orvHeap_AllocTemporary(a.heap, 10, "u", 4);
       EXPECT_LT(at(u), at(b));
       EXPECT_STREQ(orvHeap_BlockName(orvHeap_BlockOf(u)), "u");
     }},
    {"alignment 4096 pads inside the header",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 10, nullptr, 4096);
       ASSERT_NE(p, nullptr);
       EXPECT_EQ(at(p) % 4096, 0u);
       orvheap_mblk* b = orvHeap_BlockOf(p);
       // The pad runs from 1 to the alignment, not from 0: a header that already ends on a
       // boundary gets a full 4096 bytes.
       EXPECT_GE(b->pad, 1);
       EXPECT_LE(b->pad, 4096);
       EXPECT_EQ(at(p) - at(b), kHead + b->pad);
       EXPECT_STREQ(orvHeap_BlockName(b), "(no name)");
       // An allocated block counts with its header and pad as well as the 10 bytes asked for.
       EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(a.heap), kObj + kHead + b->pad + 10);
     }},
    {"the peak keeps the largest use",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 1000, "p", 8);
       u32 one = orvHeap_DebugGetPeakMemorySize(a.heap);
       void* q = orvHeap_AllocFix(a.heap, 2000, "q", 8);
       u32 two = orvHeap_DebugGetPeakMemorySize(a.heap);
       // At least, not exactly, 2000 more, because q's header and pad count too.
       EXPECT_GE(two, one + 2000);
       orvHeap_Free(a.heap, q);
       orvHeap_Free(a.heap, p);
       EXPECT_EQ(orvHeap_DebugGetPeakMemorySize(a.heap), two);
       EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(a.heap), kObj);
     }},
    {"freeing null returns 0",
     [](Area& a) { EXPECT_EQ(orvHeap_Free(a.heap, nullptr), 0); }},
    {"a block followed by free space merges with it",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 300, "p", 8);
       void* q = orvHeap_AllocFix(a.heap, 300, "q", 8);
       orvHeap_Free(a.heap, q);
       // q joins the remainder behind it, leaving p and one free block; p then has free space
       // behind it and joins in turn.
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 2);
       orvHeap_Free(a.heap, p);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 1);
       EXPECT_EQ(a.heap->first->kind, ORVHEAP_KIND_FREE);
       EXPECT_EQ(at(a.heap->first) + kHead + a.heap->first->pad + a.heap->first->size, a.end());
     }},
    {"a freed temporary block joins the free space before it",
     [](Area& a) {
       void* t = orvHeap_AllocTemporary(a.heap, 500, "t", 8);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 2);
       EXPECT_EQ(orvHeap_Free(a.heap, t), 500);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 1);
       // The last pointer must move back to the surviving block, as the block it named is gone.
       EXPECT_EQ(a.heap->last, a.heap->first);
       EXPECT_EQ(at(a.heap->first) + kHead + a.heap->first->pad + a.heap->first->size, a.end());
     }},
    {"free blocks on both sides merge into one",
     [](Area& a) {
       void* p = orvHeap_AllocFix(a.heap, 64, "p", 8);
       void* x = orvHeap_AllocFix(a.heap, 64, "x", 8);
       void* t = orvHeap_AllocTemporary(a.heap, 32, "t", 8);
       orvHeap_Free(a.heap, p);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 4);  // kept for a same-size request
       // The order is p, x, free space, t. Freeing x joins it to the space behind and to p before
       // it, so four blocks become two.
       orvHeap_Free(a.heap, x);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 2);
       EXPECT_EQ(a.heap->first->kind, ORVHEAP_KIND_FREE);
       // A freed block keeps its name for reuse, so the merge has to clear "p".
       EXPECT_EQ(a.heap->first->name, nullptr);
       EXPECT_EQ(at(a.heap->first) + kHead + a.heap->first->pad + a.heap->first->size, at(orvHeap_BlockOf(t)));
     }},
    {"the trailing merge stops when a pass merges nothing",
     [](Area& a) {
       ASSERT_NE(orvHeap_AllocTemporary(a.heap, 64, "t", 8), nullptr);
       void* p2 = orvHeap_AllocFix(a.heap, 64, "p2", 8);
       // Asking for the remainder's exact size makes p1 fill it whole, with no free block left
       // between p1 and t.
       s32 rest = orvHeap_BlockOf(p2)->next->size;
       void* p1 = orvHeap_AllocFix(a.heap, rest, "p1", 8);
       ASSERT_EQ(orvHeap_BlockOf(p1), orvHeap_BlockOf(p2)->next);
       orvHeap_Free(a.heap, p2);
       orvHeap_Free(a.heap, p1);  // would repeat forever without the stop
       // p2 and p1 are now free neighbours but stay separate, with t still allocated behind them.
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 3);
     }},
    {"dynamic blocks are not supported; a failed request leaves the heap as it was",
     [](Area& a) {
       EXPECT_EQ(orvHeap_AllocDynamic(a.heap, 16, "d", 8), nullptr);
       // A request for the whole area cannot fit, since the heap object and a block header already
       // take part of it.
       EXPECT_EQ(orvHeap_AllocFix(a.heap, kAreaSize, "big", 8), nullptr);
       EXPECT_EQ(orvHeap_AllocTemporary(a.heap, kAreaSize, "big", 8), nullptr);
       EXPECT_EQ(orvHeap_DebugGetNumBlocks(a.heap), 1);
     }},
};

TEST(OrvHeap, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Area a;
    // A failed ASSERT returns only from the case's own lambda, so the remaining cases still run.
    c.run(a);
  }
}

TEST(OrvHeap, TooSmallAreaGivesNoHeap) {
  alignas(8) u8 mem[64];
  EXPECT_EQ(orvHeap_Create(mem, kObj), nullptr);
  // Eight bytes past the heap object are still too few for a block header.
  EXPECT_EQ(orvHeap_Create(mem, kObj + 8), nullptr);
}

TEST(OrvErr, CallbackGetsTheIdAndWords) {
  // Static because the callback lambda captures nothing and so can only reach static storage.
  static std::vector<std::string> seen;
  orvErr_Invoke("E0");  // no callback: nothing
  orvErr_SetCallback([](const char* id, u32 p1, u32 p2, u32 p3) {
    seen.push_back(std::string(id) + ":" + std::to_string(p1) + "," + std::to_string(p2) + "," + std::to_string(p3));
  });
  orvErr_Invoke1("E1", 5);
  orvErr_Invoke2("E2", 6, 7);
  // A heap whose function table is all null: the allocation reports an error id and returns null
  // instead of calling through the table.
  _orvheap_obj broken{};
  orvheap_vtbl empty{};
  broken.vtbl = &empty;
  EXPECT_EQ(orvHeap_AllocFix(&broken, 4, "x", 4), nullptr);
  // Cleared so that later tests do not report into this list.
  orvErr_SetCallback(nullptr);
  // E0 is absent because it came before the callback was set, and words that a call does not pass
  // arrive as 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"E1:5,0,0", "E2:6,7,0", "E05063002H:0,0,0"}));
}

}  // namespace

}  // namespace heap_test
