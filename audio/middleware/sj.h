// Stream joints: the kit's byte queues between a producer and a consumer.
//
// A joint hands out chunks (pointer and length) of its memory that the caller
// fills or reads in place; nothing is copied through it. Bytes live on lines:
// line 0 holds free space a producer may fill, line 1 holds data a consumer
// may read (the chain kind has four lines). A producer takes free space with
// GetChunk(0), fills it and puts it to line 1, or ungets it to line 0 when it
// gives up; a consumer takes data with GetChunk(1) and puts the space back to
// line 0, or ungets it to line 1. A chunk belongs to its taker until it is put
// or ungot.
//
// Three kinds share one operation table, so users call a joint without
// knowing its kind:
//   SJRBF  ring buffer with an extra area that mirrors the ring's first bytes,
//          so a chunk may run past the ring's end in one piece (pool of 256);
//   SJMEM  a fixed block that is all data (pool of 32);
//   SJUNI  chains of chunks on four lines (pool of 64).
//
// Thread rules: one lock guards every joint; each operation is atomic, so the
// producer and the consumer may run on different threads. The chunk and tag
// utilities take no lock.
//
// Errors: a null or unused joint is reported through SJERR_CallErr
// ("E<number> : NULL pointer is passed." / " : Specified handle is invalid.")
// and the operation does nothing; a line the kind does not have, or a chunk
// given back out of order, calls the joint's error function with -3 (the
// default one reports "SJRBF Error", "SJMEM Error" or "SJUNI Error").
#pragma once

#include "base/platform/Types.h"

struct SJ_CK {
  u8* data;
  s32 len;  // bytes
};

struct SJ_OBJ;
using SJ = SJ_OBJ*;
using SJ_ERRFN = void (*)(void* obj, s32 ecode);

constexpr s32 SJ_LIN_FREE = 0;
constexpr s32 SJ_LIN_DATA = 1;
constexpr s32 SJ_ERR_ILLEGAL = -3;

// The operation table every joint starts with. The first three slots are
// empty.
struct SJ_IF {
  void* rsv[3];
  void (*Destroy)(SJ sj);
  const u8* (*GetUuid)(SJ sj);
  void (*Reset)(SJ sj);
  void (*GetChunk)(SJ sj, s32 line, s32 nbyte, SJ_CK* ck);
  void (*UngetChunk)(SJ sj, s32 line, SJ_CK* ck);
  void (*PutChunk)(SJ sj, s32 line, SJ_CK* ck);
  s32 (*GetNumData)(SJ sj, s32 line);
  s32 (*IsGetChunk)(SJ sj, s32 line, s32 nbyte, s32* rbyte);
  void (*EntryErrFunc)(SJ sj, SJ_ERRFN fn, void* obj);
};

struct SJ_OBJ {
  const SJ_IF* vtbl;
};

// Calls through the table. A null joint does nothing (empty chunk, 0).
inline void SJ_Destroy(SJ sj) { if (sj) sj->vtbl->Destroy(sj); }
inline const u8* SJ_GetUuid(SJ sj) { return sj ? sj->vtbl->GetUuid(sj) : nullptr; }
inline void SJ_Reset(SJ sj) { if (sj) sj->vtbl->Reset(sj); }
inline void SJ_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck) {
  if (sj) sj->vtbl->GetChunk(sj, line, nbyte, ck); else if (ck) *ck = SJ_CK{nullptr, 0};
}
inline void SJ_UngetChunk(SJ sj, s32 line, SJ_CK* ck) { if (sj) sj->vtbl->UngetChunk(sj, line, ck); }
inline void SJ_PutChunk(SJ sj, s32 line, SJ_CK* ck) { if (sj) sj->vtbl->PutChunk(sj, line, ck); }
inline s32 SJ_GetNumData(SJ sj, s32 line) { return sj ? sj->vtbl->GetNumData(sj, line) : 0; }
inline s32 SJ_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte) {
  if (sj) return sj->vtbl->IsGetChunk(sj, line, nbyte, rbyte);
  if (rbyte) *rbyte = 0;
  return 0;
}
inline void SJ_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj) { if (sj) sj->vtbl->EntryErrFunc(sj, fn, obj); }

// Ring buffer ----------------------------------------------------------------

void SJRBF_Init();
void SJRBF_Finish();
// A ring of bfsize bytes over buf, followed by xtrsize bytes of extra area
// (buf holds bfsize + xtrsize bytes). Null when all 256 are in use or a size
// is negative.
SJ SJRBF_Create(u8* buf, s32 bfsize, s32 xtrsize);
// A ring joint inside caller memory of at least SJRBF_WORK_SIZE bytes, without
// a buffer until SJRBF_SetBuffer.
constexpr s32 SJRBF_WORK_SIZE = 128;
SJ SJRBF_CreateHndl(void* work, s32 bytes);
void SJRBF_SetBuffer(SJ sj, u8* buf, s32 bfsize, s32 xtrsize);
void SJRBF_Destroy(SJ sj);
const u8* SJRBF_GetUuid(SJ sj);
void SJRBF_Reset(SJ sj);
void SJRBF_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck);
void SJRBF_UngetChunk(SJ sj, s32 line, SJ_CK* ck);
void SJRBF_PutChunk(SJ sj, s32 line, SJ_CK* ck);
s32 SJRBF_GetNumData(SJ sj, s32 line);
s32 SJRBF_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte);
void SJRBF_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj);
void SJRBF_Error(void* obj, s32 ecode);
u8* SJRBF_GetBufPtr(SJ sj);
s32 SJRBF_GetBufSize(SJ sj);
s32 SJRBF_GetXtrSize(SJ sj);
// Flow counters of a line: which 0 bytes taken, 1 bytes put (they wrap).
void SJRBF_SetFlowCnt(SJ sj, s32 line, s32 which, s32 value);
s32 SJRBF_GetFlowCnt(SJ sj, s32 line, s32 which);

// Memory block ---------------------------------------------------------------

void SJMEM_Init();
void SJMEM_Finish();
SJ SJMEM_Create(u8* block, s32 size);
void SJMEM_Destroy(SJ sj);
const u8* SJMEM_GetUuid(SJ sj);
void SJMEM_Reset(SJ sj);
void SJMEM_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck);
void SJMEM_UngetChunk(SJ sj, s32 line, SJ_CK* ck);
void SJMEM_PutChunk(SJ sj, s32 line, SJ_CK* ck);
s32 SJMEM_GetNumData(SJ sj, s32 line);
s32 SJMEM_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte);
void SJMEM_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj);
void SJMEM_Error(void* obj, s32 ecode);
u8* SJMEM_GetBufPtr(SJ sj);
s32 SJMEM_GetBufSize(SJ sj);

// Chunk chains ---------------------------------------------------------------

// Mode 1 lets chunks merge with their neighbours and split on a short get.
constexpr s32 SJUNI_MODE_SEPARATE = 0;
constexpr s32 SJUNI_MODE_JOIN = 1;
// Bytes of node memory per chunk the chain joint can hold on this machine.
constexpr s32 SJUNI_NODE_SIZE = 32;
void SJUNI_Init();
void SJUNI_Finish();
SJ SJUNI_Create(s32 mode, void* work, s32 bytes);
void SJUNI_Destroy(SJ sj);
const u8* SJUNI_GetUuid(SJ sj);
void SJUNI_Reset(SJ sj);
void SJUNI_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck);
void SJUNI_UngetChunk(SJ sj, s32 line, SJ_CK* ck);
void SJUNI_PutChunk(SJ sj, s32 line, SJ_CK* ck);
s32 SJUNI_GetNumData(SJ sj, s32 line);
s32 SJUNI_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte);
void SJUNI_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj);
void SJUNI_Error(void* obj, s32 ecode);
s32 SJUNI_GetNumChunk(SJ sj, s32 line);
s32 SJUNI_GetNumChainPool(SJ sj);

// The stream-joint lock ------------------------------------------------------

void SJCRS_Init();
void SJCRS_Finish();
void SJCRS_Lock();
void SJCRS_Unlock();

// Chunk and tag utilities ----------------------------------------------------

// first = ck cut to at most nbyte bytes; rest = what remains, {null, 0} when
// nothing does.
void SJ_SplitChunk(const SJ_CK* ck, s32 nbyte, SJ_CK* first, SJ_CK* rest);

// A tag is a 16-byte header and its content: bytes 0-6 the name, byte 7 zero,
// bytes 8-14 the content length as 7 lower-case hexadecimal digits, byte 15
// zero.
constexpr s32 SJ_TAG_HDR_SIZE = 16;
// Clears the chunk and writes a header for content of ck->len - 16 bytes.
// A chunk shorter than the header, or content longer than 7 digits can
// count, is left alone.
void SJ_MakeTag(SJ_CK* ck, const char* name);
// Walks the tags of a chunk and gives the content of the first one named
// `name` (first 7 characters); stops without a result at a tag named like
// `end_name` (may be null), at the chunk's end, or at a tag whose header or
// content does not fit in what is left. No result: out is {null, 0}.
void SJ_SearchTag(const SJ_CK* ck, const char* name, const char* end_name, SJ_CK* out);
// The content of the tag at the start of ck ({null, 0} when it does not fit).
void SJ_GetTagContent(const SJ_CK* ck, SJ_CK* out);
