// The audio heap: one memory area, handed over once, divided into named
// blocks. Fixed blocks come from the front; a freed fixed block stays in place
// for the next request of the same size and name. Temporary blocks are cut
// from the back. Every object of the cue-sheet synthesiser lives in one.
//
// Layout: the heap object sits at the area's start; blocks tile the rest in
// address order. A block is a header (orvheap_mblk), an alignment pad, a
// 4-byte footer holding the header size, then the data; the footer leads
// from a data address back to its block.
//
// Sizes are bytes. Allocation failure returns 0 and reports nothing (the
// caller reports). No lock: the heap belongs to the game's main thread.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

struct _orvheap_obj;
struct orvheap_mblk;

// Block kinds.
enum : u16 {
  ORVHEAP_KIND_FREE = 0,  // plain free space
  ORVHEAP_KIND_FIX = 1,
  ORVHEAP_KIND_TEMPORARY = 2,
};

struct orvheap_vtbl {
  void* (*allocFix)(_orvheap_obj* heap, s32 size, const char* name, s32 align);
  void* (*allocTemporary)(_orvheap_obj* heap, s32 size, const char* name, s32 align);
  void* (*allocDynamic)(_orvheap_obj* heap, s32 size, const char* name, s32 align);
  s32 (*free)(_orvheap_obj* heap, void* data);
};

struct _orvheap_obj {
  const orvheap_vtbl* vtbl;
  u32 totalSize;  // bytes of the whole area, this object included
  u32 peakSize;
  orvheap_mblk* first;
  orvheap_mblk* last;
};

struct orvheap_mblk {
  orvheap_mblk* prev;
  orvheap_mblk* next;
  s32 size;  // usable bytes
  s32 unused;
  u16 inUse;
  u16 kind;
  u16 nameLength;  // always 0: names are held by pointer
  u16 reserved0;
  const char* name;  // the caller's string, not copied; null allowed
  u16 pad;           // alignment pad between this record and the footer
  u16 reserved1;
};

// The heap object's size and a block's size without its pad (record and
// footer): every block's header is ORVHEAP_BLOCK_HEAD + pad bytes.
constexpr u32 ORVHEAP_OBJ_SIZE = sizeof(_orvheap_obj);
constexpr u32 ORVHEAP_BLOCK_HEAD = sizeof(orvheap_mblk) + 4;
static_assert(sizeof(orvheap_mblk) % 8 == 0, "the footer follows the record directly");

// Counts the users of the module; Finalize returns the remaining count.
void orvHeap_Initialize();
s32 orvHeap_Finalize();

// The heap object at the area's start, or null when the area cannot hold the
// object and one block.
_orvheap_obj* orvHeap_Create(void* area, u32 size);
void orvHeap_Destroy(_orvheap_obj* heap);

// Alignment: bytes, below 8 counts as 8; above 32768 the request fails.
void* orvHeap_AllocFix(_orvheap_obj* heap, s32 size, const char* name, s32 align);
void* orvHeap_AllocTemporary(_orvheap_obj* heap, s32 size, const char* name, s32 align);
// Always 0: dynamic blocks are not supported.
void* orvHeap_AllocDynamic(_orvheap_obj* heap, s32 size, const char* name, s32 align);
// The block's size; 0 for a null address.
s32 orvHeap_Free(_orvheap_obj* heap, void* data);

// Heap object + header and size of every block in use.
u32 orvHeap_DebugGetTotalAllocSize(_orvheap_obj* heap);
s32 orvHeap_DebugGetNumBlocks(_orvheap_obj* heap);
u32 orvHeap_DebugGetPeakMemorySize(_orvheap_obj* heap);
void orvHeap_DebugPrintBlockInformationAll(_orvheap_obj* heap);

// The block holding a data address (through its footer), and its name as
// reports show it ("(no name)" for none).
orvheap_mblk* orvHeap_BlockOf(void* data);
const char* orvHeap_BlockName(const orvheap_mblk* block);

// The kit's error callback: an error id and three words. Unset by default;
// reports without a callback go nowhere.
using OrvErrCallback = void (*)(const char* id, u32 p1, u32 p2, u32 p3);
extern OrvErrCallback orv_err_callback_func;
void orvErr_SetCallback(OrvErrCallback fn);
void orvErr_Invoke(const char* id);
void orvErr_Invoke1(const char* id, u32 p1);
void orvErr_Invoke2(const char* id, u32 p1, u32 p2);
void orvErr_InvokePrmArray(const char* id, u32 p1, u32 p2, u32 p3);
