// SJUNI: chunks kept as chains of nodes on four lines. The nodes live in
// caller memory; every chunk on a line occupies one node. In mode 1 a chunk
// that continues the neighbouring node's memory merges with it, and a get
// shorter than the first node splits it.
#include <cstdint>

#include "audio/middleware/sj_local.h"

namespace {

using namespace sjlocal;  // the common operation numbers

// Describes a chunk by address and length; the chunk's bytes are not copied. next links the node
// into the free list or into one line, never both.
struct sjuni_node {
  sjuni_node* next;
  s32 rsv;
  u8* data;
  s32 len;
};
// SJUNI_Create divides the work area by SJUNI_NODE_SIZE but indexes it by the struct's size; a
// larger struct would let nodes run past the area.
static_assert(sizeof(sjuni_node) == SJUNI_NODE_SIZE);

constexpr s32 kLines = 4;
// Messages E2004090261 to E2004090282.
constexpr u64 kUniCode = 2004090260;
enum : u64 { OP_NUMCHUNK = OP_KIND, OP_NUMPOOL = OP_KIND + 2 };

// While the joint is in use, every node is on free_list or on one of the four lines, so the pool
// count plus the four chunk counts equals num_nodes.
struct sjuni_obj {
  SJ_OBJ base;
  u8 used;
  u8 mode;
  const u8* uuid;
  sjuni_node* nodes;
  s32 num_nodes;
  sjuni_node* free_list;
  sjuni_node* line[kLines];
  SJ_ERRFN errfn;
  void* errobj;
};

const u8 sjuni_uuid[16] = {0x55, 0x4e, 0x49, 0x31, 0x72, 0xd8, 0x4b, 0x05,
                           0xa6, 0x3e, 0x17, 0xc9, 0x58, 0xe1, 0x2d, 0x64};

extern const SJ_IF sjuni_vtbl;
Kind<sjuni_obj, 64> sjuni(&sjuni_vtbl, kUniCode, sjuni_uuid, SJUNI_Error);

sjuni_obj* sjuni_Check(SJ sj, u64 op) { return sjuni.check(sj, op); }

void sjuni_Reset(sjuni_obj* u) {
  u->free_list = nullptr;
  // Rebuilds the free list from the whole array, so the lines need not be walked. Going backwards
  // leaves nodes[0] at the head.
  for (s32 i = u->num_nodes - 1; i >= 0; i--) {
    u->nodes[i] = sjuni_node{u->free_list, 0, nullptr, 0};
    u->free_list = &u->nodes[i];
  }
  for (sjuni_node*& l : u->line) l = nullptr;
}

bool sjuni_ValidLine(sjuni_obj* u, s32 line) {
  if (line >= 0 && line < kLines) return true;
  sjuni.fail(u);
  return false;
}

// With the pool empty, this runs the error function and returns null; the callers then leave the
// line as it was and the chunk is not recorded.
sjuni_node* sjuni_Alloc(sjuni_obj* u, const SJ_CK* ck) {
  sjuni_node* n = u->free_list;
  if (n == nullptr) {
    sjuni.fail(u);
    return nullptr;
  }
  u->free_list = n->next;
  *n = sjuni_node{nullptr, 0, ck->data, ck->len};
  return n;
}

const SJ_IF sjuni_vtbl = {
    {nullptr, nullptr, nullptr}, SJUNI_Destroy, SJUNI_GetUuid, SJUNI_Reset, SJUNI_GetChunk,
    SJUNI_UngetChunk, SJUNI_PutChunk, SJUNI_GetNumData, SJUNI_IsGetChunk, SJUNI_EntryErrFunc,
};

}  // namespace

void SJUNI_Init() { sjuni.init(); }

void SJUNI_Finish() { sjuni.finish(); }

SJ SJUNI_Create(s32 mode, void* work, s32 bytes) {
  auto addr = reinterpret_cast<std::uintptr_t>(work);
  // Rounds up to the node alignment: with alignment 8, an address ending in hexadecimal 3 skips 5
  // bytes, which come off the usable size below.
  std::uintptr_t aligned = (addr + alignof(sjuni_node) - 1) & ~(std::uintptr_t)(alignof(sjuni_node) - 1);
  s64 usable = work && bytes > 0 ? (s64)bytes - (s64)(aligned - addr) : 0;
  Guard g;
  sjuni_obj* u = sjuni.alloc();
  if (u == nullptr) return nullptr;
  u->mode = (u8)mode;
  u->nodes = usable > 0 ? reinterpret_cast<sjuni_node*>(aligned) : nullptr;
  // A partial node at the end is dropped. With no room for a node the joint is still created, but
  // a put of a real chunk fails.
  u->num_nodes = usable > 0 ? (s32)(usable / SJUNI_NODE_SIZE) : 0;
  sjuni_Reset(u);
  return &u->base;
}

void SJUNI_Destroy(SJ sj) { sjuni.destroy(sj); }

const u8* SJUNI_GetUuid(SJ sj) { return sjuni.uuid(sj); }

void SJUNI_Reset(SJ sj) {
  Guard g;
  if (sjuni_obj* u = sjuni_Check(sj, OP_RESET)) sjuni_Reset(u);
}

void SJUNI_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck) {
  Guard g;
  sjlocal::Empty(ck);
  sjuni_obj* u = sjuni_Check(sj, OP_GET);
  if (u == nullptr || ck == nullptr || !sjuni_ValidLine(u, line)) return;
  sjuni_node* n = u->line[line];
  if (n == nullptr) return;
  // A get never spans two nodes: asking 100 of a 64-byte head returns 64. Asking 16 returns
  // nothing unless the mode is SJUNI_MODE_JOIN, where the head shrinks to 48 bytes in place and no
  // second node is needed.
  if (nbyte >= n->len) {
    *ck = SJ_CK{n->data, n->len};
    u->line[line] = n->next;
    n->next = u->free_list;
    u->free_list = n;
  } else if (u->mode == SJUNI_MODE_JOIN && nbyte > 0) {
    *ck = SJ_CK{n->data, nbyte};
    n->data += nbyte;
    n->len -= nbyte;
  }
}

void SJUNI_UngetChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjuni_obj* u = sjuni_Check(sj, OP_UNGET);
  if (u == nullptr || !sjuni_ValidLine(u, line)) return;
  if (ck == nullptr || ck->data == nullptr || ck->len <= 0) return;
  sjuni_node* head = u->line[line];
  // Undoes a split: after 16 bytes were cut from a node at p, the head starts at p + 16, which is
  // where the returned chunk ends, so the node grows back to p.
  if (u->mode == SJUNI_MODE_JOIN && head && head->data == ck->data + ck->len) {
    head->data = ck->data;
    head->len += ck->len;
    return;
  }
  if (sjuni_node* n = sjuni_Alloc(u, ck)) {
    n->next = head;
    u->line[line] = n;
  }
}

void SJUNI_PutChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjuni_obj* u = sjuni_Check(sj, OP_PUT);
  if (u == nullptr || !sjuni_ValidLine(u, line)) return;
  if (ck == nullptr || ck->data == nullptr || ck->len <= 0) return;
  // tail addresses the link to fill, either the line's head or the last node's next, so an empty
  // line needs no separate case.
  sjuni_node** tail = &u->line[line];
  sjuni_node* last = nullptr;
  while (*tail) {
    last = *tail;
    tail = &(*tail)->next;
  }
  // Merging takes no node, so it works even with the pool empty.
  if (u->mode == SJUNI_MODE_JOIN && last && last->data + last->len == ck->data) {
    last->len += ck->len;
    return;
  }
  if (sjuni_node* n = sjuni_Alloc(u, ck)) *tail = n;
}

s32 SJUNI_GetNumData(SJ sj, s32 line) {
  Guard g;
  sjuni_obj* u = sjuni_Check(sj, OP_NUMDATA);
  if (u == nullptr || !sjuni_ValidLine(u, line)) return 0;
  s32 sum = 0;
  for (sjuni_node* n = u->line[line]; n; n = n->next) sum += n->len;
  return sum;
}

s32 SJUNI_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte) {
  Guard g;
  if (rbyte) *rbyte = 0;
  sjuni_obj* u = sjuni_Check(sj, OP_ISGET);
  if (u == nullptr || !sjuni_ValidLine(u, line)) return 0;
  s32 len = u->line[line] ? u->line[line]->len : 0;
  if (rbyte) *rbyte = len;
  // With a 64-byte head, nbyte 32 gives 1 in join mode and 0 otherwise. rbyte reports the head's
  // full length, not capped at nbyte.
  return (u->mode == SJUNI_MODE_JOIN ? len >= nbyte : len == nbyte) ? 1 : 0;
}

void SJUNI_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj) { sjuni.entryErrFunc(sj, fn, obj); }

void SJUNI_Error(void*, s32) { SJERR_CallErr("SJUNI Error"); }

s32 SJUNI_GetNumChunk(SJ sj, s32 line) {
  Guard g;
  sjuni_obj* u = sjuni_Check(sj, OP_NUMCHUNK);
  if (u == nullptr || !sjuni_ValidLine(u, line)) return 0;
  s32 n = 0;
  for (sjuni_node* p = u->line[line]; p; p = p->next) n++;
  return n;
}

s32 SJUNI_GetNumChainPool(SJ sj) {
  Guard g;
  sjuni_obj* u = sjuni_Check(sj, OP_NUMPOOL);
  if (u == nullptr) return 0;
  s32 n = 0;
  for (sjuni_node* p = u->free_list; p; p = p->next) n++;
  return n;
}
