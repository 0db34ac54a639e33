// SJMEM: a read-only block presented as data. Free space does not exist:
// line 0 gives nothing and puts are ignored.
#include "audio/middleware/sj_local.h"

namespace {

using namespace sjlocal;  // the common operation numbers

// The invariant is taken + left == size; reset, get and unget each keep it. The block stays the
// caller's: nothing here writes to it or frees it.
struct sjmem_obj {
  SJ_OBJ base;
  u8 used;
  const u8* uuid;
  s32 left;   // data bytes left
  s32 taken;  // offset of the next data chunk
  u8* block;
  s32 size;
  SJ_ERRFN errfn;
  void* errobj;
};

// Messages E2004090231 to E2004090252.
constexpr u64 kMemCode = 2004090230;
// Each operation owns two message numbers, hence the step of 2: with OP_BUFPTR (19) a null joint
// reports 2004090249 and an invalid one 2004090250.
enum : u64 { OP_BUFPTR = OP_KIND, OP_BUFSIZE = OP_KIND + 2 };

const u8 sjmem_uuid[16] = {0x4d, 0x45, 0x4d, 0x31, 0x3c, 0xa2, 0x41, 0x77,
                           0xb0, 0x19, 0x5e, 0x6d, 0xc4, 0x28, 0x0a, 0x93};

// Declared ahead of its definition because the pool stores its address; check() compares that
// address to tell an SJMEM joint from other kinds.
extern const SJ_IF sjmem_vtbl;
Kind<sjmem_obj, 32> sjmem(&sjmem_vtbl, kMemCode, sjmem_uuid, SJMEM_Error);

sjmem_obj* sjmem_Check(SJ sj, u64 op) { return sjmem.check(sj, op); }

void sjmem_Reset(sjmem_obj* m) {
  m->left = m->size;
  m->taken = 0;
}

void sjmem_Fail(sjmem_obj* m) { sjmem.fail(m); }

const SJ_IF sjmem_vtbl = {
    {nullptr, nullptr, nullptr}, SJMEM_Destroy, SJMEM_GetUuid, SJMEM_Reset, SJMEM_GetChunk,
    SJMEM_UngetChunk, SJMEM_PutChunk, SJMEM_GetNumData, SJMEM_IsGetChunk, SJMEM_EntryErrFunc,
};

}  // namespace

void SJMEM_Init() { sjmem.init(); }

void SJMEM_Finish() { sjmem.finish(); }

// A null block is accepted with size 0 and refused with a positive size. Null also comes back when
// all 32 pool entries are in use; neither case raises a message.
SJ SJMEM_Create(u8* block, s32 size) {
  if (size < 0 || (block == nullptr && size > 0)) return nullptr;
  Guard g;
  sjmem_obj* m = sjmem.alloc();
  if (m == nullptr) return nullptr;
  m->block = block;
  m->size = size;
  sjmem_Reset(m);
  return &m->base;
}

void SJMEM_Destroy(SJ sj) { sjmem.destroy(sj); }

const u8* SJMEM_GetUuid(SJ sj) { return sjmem.uuid(sj); }

void SJMEM_Reset(SJ sj) {
  Guard g;
  if (sjmem_obj* m = sjmem_Check(sj, OP_RESET)) sjmem_Reset(m);
}

void SJMEM_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck) {
  Guard g;
  sjlocal::Empty(ck);
  sjmem_obj* m = sjmem_Check(sj, OP_GET);
  if (m == nullptr || ck == nullptr) return;
  if (line == SJ_LIN_FREE) return;
  if (line != SJ_LIN_DATA) {
    sjmem_Fail(m);
    return;
  }
  // The request is cut to what is left: with size 100 and taken 70, asking for 50 yields 30 bytes
  // at offset 70.
  s32 len = Min(nbyte < 0 ? 0 : nbyte, m->left);
  if (len <= 0) return;
  ck->data = m->block + m->taken;
  ck->len = len;
  m->taken += len;
  m->left -= len;
}

void SJMEM_UngetChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjmem_obj* m = sjmem_Check(sj, OP_UNGET);
  if (m == nullptr) return;
  if (line != SJ_LIN_DATA) {
    sjmem_Fail(m);
    return;
  }
  if (ck == nullptr || ck->len <= 0) return;
  // Steps back by the chunk's length, clamped to the block: taken 70 and a 30-byte chunk give 40,
  // and the chunk must then start at block + 40 or the error function runs.
  s32 taken = m->taken - ck->len;
  m->taken = taken < 0 ? 0 : taken;
  m->left = Min(m->size, m->left + ck->len);
  if (ck->data != m->block + m->taken) sjmem_Fail(m);
}

void SJMEM_PutChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjmem_obj* m = sjmem_Check(sj, OP_PUT);
  if (m == nullptr || line == SJ_LIN_FREE || line == SJ_LIN_DATA) return;
  sjlocal::Empty(ck);
  sjmem_Fail(m);
}

s32 SJMEM_GetNumData(SJ sj, s32 line) {
  Guard g;
  sjmem_obj* m = sjmem_Check(sj, OP_NUMDATA);
  if (m == nullptr) return 0;
  if (line == SJ_LIN_DATA) return m->left;
  if (line != SJ_LIN_FREE) sjmem_Fail(m);
  return 0;
}

s32 SJMEM_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte) {
  Guard g;
  if (rbyte) *rbyte = 0;
  sjmem_obj* m = sjmem_Check(sj, OP_ISGET);
  if (m == nullptr) return 0;
  s32 avail = 0;
  if (line == SJ_LIN_DATA) {
    avail = Min(m->left, nbyte < 0 ? 0 : nbyte);
  } else if (line != SJ_LIN_FREE) {
    sjmem_Fail(m);
    return 0;
  }
  if (rbyte) *rbyte = avail;
  // A negative nbyte gives 0 because avail is never below 0, while nbyte 0 gives 1 even on the
  // free line.
  return avail == nbyte ? 1 : 0;
}

void SJMEM_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj) { sjmem.entryErrFunc(sj, fn, obj); }

void SJMEM_Error(void*, s32) { SJERR_CallErr("SJMEM Error"); }

u8* SJMEM_GetBufPtr(SJ sj) {
  Guard g;
  sjmem_obj* m = sjmem_Check(sj, OP_BUFPTR);
  return m ? m->block : nullptr;
}

s32 SJMEM_GetBufSize(SJ sj) {
  Guard g;
  sjmem_obj* m = sjmem_Check(sj, OP_BUFSIZE);
  return m ? m->size : 0;
}
