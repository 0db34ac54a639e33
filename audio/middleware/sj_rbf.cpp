// SJRBF: a ring of S bytes followed by an extra area of X bytes that mirrors
// the ring's first X bytes. A chunk may start anywhere in the ring and run into
// the extra area, so a reader gets up to X bytes past the wrap in one piece;
// putting data keeps both copies equal.
#include <cstdint>
#include <cstring>
#include <new>

#include "audio/middleware/orv_work.h"
#include "audio/middleware/sj_local.h"

namespace {

struct sjrbf_obj {
  SJ_OBJ base;
  u8 used;
  const u8* uuid;
  s32 num[2];  // bytes on line 0 (free) and line 1 (data)
  s32 pos[2];  // offset in the ring where each line's next chunk starts
  u8* buf;
  s32 bfsize;   // S
  s32 xtrsize;  // X
  u32 flow[2][2];  // [line][0 taken, 1 put]; they wrap
  SJ_ERRFN errfn;
  void* errobj;
};
static_assert(orv_WorkSize<sjrbf_obj>() <= SJRBF_WORK_SIZE);

using namespace sjlocal;  // the common operation numbers

// Messages E2004090201 to E2004090230.
constexpr u64 kCode = 2004090200;
enum : u64 {
  OP_GET_SIZE0 = OP_KIND, OP_UNGET_SIZE0 = OP_KIND + 1,
  OP_BUFPTR = 21, OP_BUFSIZE = 23, OP_XTRSIZE = 25, OP_SETFLOW = 27, OP_GETFLOW = 29,
};

const u8 sjrbf_uuid[16] = {0x52, 0x42, 0x46, 0x31, 0x9a, 0x07, 0x4c, 0x1e,
                           0x8d, 0x53, 0x21, 0xe4, 0x6b, 0x0f, 0x90, 0x11};

extern const SJ_IF sjrbf_vtbl;
Kind<sjrbf_obj, 256> sjrbf(&sjrbf_vtbl, kCode, sjrbf_uuid, SJRBF_Error);

sjrbf_obj* sjrbf_Check(SJ sj, u64 op) { return sjrbf.check(sj, op); }

void sjrbf_Reset(sjrbf_obj* r) {
  r->num[SJ_LIN_DATA] = 0;
  r->num[SJ_LIN_FREE] = r->bfsize;
  r->pos[0] = r->pos[1] = 0;
  std::memset(r->flow, 0, sizeof r->flow);
}

void sjrbf_SetBuffer(sjrbf_obj* r, u8* buf, s32 bfsize, s32 xtrsize) {
  r->buf = buf;
  r->bfsize = bfsize;
  r->xtrsize = xtrsize;
  sjrbf_Reset(r);
}

bool sjrbf_BadSizes(const u8* buf, s32 bfsize, s32 xtrsize) {
  return bfsize < 0 || xtrsize < 0 || (buf == nullptr && (s64)bfsize + xtrsize > 0);
}

bool sjrbf_ValidLine(sjrbf_obj* r, s32 line) {
  if (line == SJ_LIN_FREE || line == SJ_LIN_DATA) return true;
  sjrbf.fail(r);
  return false;
}

// Offset of a chunk inside buffer and extra area, or -1 when the chunk does
// not lie there (such a chunk never came from this joint).
s64 sjrbf_Offset(const sjrbf_obj* r, const SJ_CK* ck) {
  auto b = reinterpret_cast<std::uintptr_t>(r->buf);
  auto d = reinterpret_cast<std::uintptr_t>(ck->data);
  if (d < b || ck->len < 0) return -1;
  std::uintptr_t o = d - b;
  if (o + (std::uintptr_t)ck->len > (std::uintptr_t)r->bfsize + (std::uintptr_t)r->xtrsize) return -1;
  return (s64)o;
}

// Keeps the ring and the extra area equal after data was written into a chunk
// at offset o: bytes written into the ring's first X bytes are copied to the
// extra area, bytes written into the extra area are copied to the ring's start.
void sjrbf_Mirror(sjrbf_obj* r, s64 o, s32 len) {
  const s64 S = r->bfsize, X = r->xtrsize, end = o + len;
  if (o < X) {
    s64 n = (end < X ? end : X) - o;
    std::memcpy(r->buf + S + o, r->buf + o, (size_t)n);
  }
  if (end > S) {
    s64 from = o > S ? o : S;
    std::memcpy(r->buf + (from - S), r->buf + from, (size_t)(end - from));
  }
}

const SJ_IF sjrbf_vtbl = {
    {nullptr, nullptr, nullptr}, SJRBF_Destroy, SJRBF_GetUuid, SJRBF_Reset, SJRBF_GetChunk,
    SJRBF_UngetChunk, SJRBF_PutChunk, SJRBF_GetNumData, SJRBF_IsGetChunk, SJRBF_EntryErrFunc,
};

}  // namespace

void SJRBF_Init() { sjrbf.init(); }

void SJRBF_Finish() { sjrbf.finish(); }

SJ SJRBF_Create(u8* buf, s32 bfsize, s32 xtrsize) {
  if (sjrbf_BadSizes(buf, bfsize, xtrsize)) return nullptr;
  Guard g;
  sjrbf_obj* r = sjrbf.alloc();
  if (r == nullptr) return nullptr;
  sjrbf_SetBuffer(r, buf, bfsize, xtrsize);
  return &r->base;
}

SJ SJRBF_CreateHndl(void* work, s32 bytes) {
  if (work == nullptr) {
    sjlocal::Report(2005120201, "NULL pointer is passed.");
    return nullptr;
  }
  sjrbf_obj* place = orv_PlaceIn<sjrbf_obj>(work, bytes);
  if (place == nullptr) {
    sjlocal::Report(2005120202, "Work area size is too short.");
    return nullptr;
  }
  Guard g;
  auto* r = new (place) sjrbf_obj;
  sjrbf.setup(r);
  sjrbf_SetBuffer(r, nullptr, 0, 0);
  return &r->base;
}

void SJRBF_SetBuffer(SJ sj, u8* buf, s32 bfsize, s32 xtrsize) {
  Guard g;
  if (sj == nullptr) {
    sjlocal::Report(2005120203, "NULL pointer is passed.");
    return;
  }
  auto* r = reinterpret_cast<sjrbf_obj*>(sj);
  if (sj->vtbl != &sjrbf_vtbl || !r->used || sjrbf_BadSizes(buf, bfsize, xtrsize)) {
    sjlocal::Report(2005120204, "Specified handle is invalid.");
    return;
  }
  sjrbf_SetBuffer(r, buf, bfsize, xtrsize);
}

void SJRBF_Destroy(SJ sj) { sjrbf.destroy(sj); }

const u8* SJRBF_GetUuid(SJ sj) { return sjrbf.uuid(sj); }

void SJRBF_Reset(SJ sj) {
  Guard g;
  if (sjrbf_obj* r = sjrbf_Check(sj, OP_RESET)) sjrbf_Reset(r);
}

void SJRBF_GetChunk(SJ sj, s32 line, s32 nbyte, SJ_CK* ck) {
  Guard g;
  sjlocal::Empty(ck);
  sjrbf_obj* r = sjrbf_Check(sj, OP_GET);
  if (r == nullptr || ck == nullptr || !sjrbf_ValidLine(r, line)) return;
  if (r->bfsize == 0) {
    sjlocal::Report(kCode + OP_GET_SIZE0, "Illegal buffer size.");
    return;
  }
  s32 avail = Min(r->num[line], r->bfsize + r->xtrsize - r->pos[line]);
  s32 len = Min(avail, nbyte < 0 ? 0 : nbyte);
  if (len <= 0) return;
  ck->data = r->buf + r->pos[line];
  ck->len = len;
  r->pos[line] = (s32)(((s64)r->pos[line] + len) % r->bfsize);
  r->num[line] -= len;
  r->flow[line][0] += (u32)len;
}

void SJRBF_UngetChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_UNGET);
  if (r == nullptr || !sjrbf_ValidLine(r, line)) return;
  if (ck == nullptr || ck->data == nullptr || ck->len <= 0) return;
  if (r->bfsize == 0) {
    sjlocal::Report(kCode + OP_UNGET_SIZE0, "Illegal buffer size.");
    return;
  }
  // The chunk must be the last one taken from this line: it ends where the
  // line's next chunk starts.
  const s64 S = r->bfsize;
  s64 o = sjrbf_Offset(r, ck);
  s64 back = (((s64)r->pos[line] - ck->len) % S + S) % S;
  if (o < 0 || ck->len > S - r->num[line] || back != o % S) {
    sjrbf.fail(r);
    return;
  }
  r->pos[line] = (s32)back;
  r->num[line] += ck->len;
  r->flow[line][0] -= (u32)ck->len;
}

void SJRBF_PutChunk(SJ sj, s32 line, SJ_CK* ck) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_PUT);
  if (r == nullptr || !sjrbf_ValidLine(r, line)) return;
  if (ck == nullptr || ck->data == nullptr || ck->len <= 0) return;
  s64 o = sjrbf_Offset(r, ck);
  if (o < 0 || ck->len > r->bfsize - r->num[line]) {
    sjrbf.fail(r);
    return;
  }
  if (line == SJ_LIN_DATA) sjrbf_Mirror(r, o, ck->len);
  r->num[line] += ck->len;
  r->flow[line][1] += (u32)ck->len;
}

s32 SJRBF_GetNumData(SJ sj, s32 line) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_NUMDATA);
  if (r == nullptr || !sjrbf_ValidLine(r, line)) return 0;
  return r->num[line];
}

s32 SJRBF_IsGetChunk(SJ sj, s32 line, s32 nbyte, s32* rbyte) {
  Guard g;
  if (rbyte) *rbyte = 0;
  sjrbf_obj* r = sjrbf_Check(sj, OP_ISGET);
  if (r == nullptr || !sjrbf_ValidLine(r, line)) return 0;
  s32 avail = Min(r->num[line], r->bfsize + r->xtrsize - r->pos[line]);
  avail = Min(avail, nbyte < 0 ? 0 : nbyte);
  if (rbyte) *rbyte = avail;
  return avail == nbyte ? 1 : 0;
}

void SJRBF_EntryErrFunc(SJ sj, SJ_ERRFN fn, void* obj) { sjrbf.entryErrFunc(sj, fn, obj); }

void SJRBF_Error(void*, s32) { SJERR_CallErr("SJRBF Error"); }

u8* SJRBF_GetBufPtr(SJ sj) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_BUFPTR);
  return r ? r->buf : nullptr;
}

s32 SJRBF_GetBufSize(SJ sj) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_BUFSIZE);
  return r ? r->bfsize : 0;
}

s32 SJRBF_GetXtrSize(SJ sj) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_XTRSIZE);
  return r ? r->xtrsize : 0;
}

void SJRBF_SetFlowCnt(SJ sj, s32 line, s32 which, s32 value) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_SETFLOW);
  if (r == nullptr || !sjrbf_ValidLine(r, line) || which < 0 || which > 1) return;
  r->flow[line][which] = (u32)value;
}

s32 SJRBF_GetFlowCnt(SJ sj, s32 line, s32 which) {
  Guard g;
  sjrbf_obj* r = sjrbf_Check(sj, OP_GETFLOW);
  if (r == nullptr || !sjrbf_ValidLine(r, line) || which < 0 || which > 1) return 0;
  return (s32)r->flow[line][which];
}
