// Shared by the stream-joint kinds: the lock guard, handle checks, numbered
// messages and the pool every kind keeps.
#pragma once

#include <cstdio>

#include "audio/middleware/orv_err.h"
#include "audio/middleware/sj.h"

namespace sjlocal {

// Holds the stream-joint lock for one operation.
struct Guard {
  Guard() { SJCRS_Lock(); }
  ~Guard() { SJCRS_Unlock(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

inline void Report(u64 code, const char* text) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "E%llu : %s", (unsigned long long)code, text);
  SJERR_CallErr(buf);
}

inline void Empty(SJ_CK* ck) {
  if (ck) *ck = SJ_CK{nullptr, 0};
}

inline s32 Min(s32 a, s32 b) { return a < b ? a : b; }

// Message numbers of the operations every kind has; each operation owns the
// pair (code + op, code + op + 1): a null joint, then a joint that is not in
// use or of another kind. Kinds number their own extra operations from
// OP_KIND.
enum : u64 {
  OP_RESET = 1, OP_DESTROY = 3, OP_ERRFN = 5, OP_NUMDATA = 7, OP_UUID = 9,
  OP_GET = 11, OP_UNGET = 13, OP_PUT = 15, OP_ISGET = 17, OP_KIND = 19,
};

// The pool of one kind and the operations that are the same for all kinds.
// Obj starts with an SJ_OBJ `base` and has `used`, `uuid`, `errfn` and
// `errobj` members.
template <typename Obj, int N>
class Kind {
 public:
  constexpr Kind(const SJ_IF* vtbl, u64 code, const u8* uuid, SJ_ERRFN deferr)
      : m_vtbl(vtbl), m_code(code), m_uuid(uuid), m_deferr(deferr) {}

  // Every init counts the stream-joint lock up and every finish counts it
  // down, so the lock lives as long as any kind is initialised.
  void init() {
    SJCRS_Init();
    Guard g;
    if (m_init_cnt++ == 0) clear();
  }
  void finish() {
    {
      Guard g;
      if (m_init_cnt == 0) return;
      if (--m_init_cnt == 0) clear();
    }
    SJCRS_Finish();
  }

  // Call under the lock. The first free joint, cleared and marked used.
  Obj* alloc() {
    for (Obj& o : m_pool)
      if (!o.used) {
        setup(&o);
        return &o;
      }
    return nullptr;
  }
  void setup(Obj* o) const {
    *o = Obj{};
    o->base.vtbl = m_vtbl;
    o->used = 1;
    o->uuid = m_uuid;
    o->errfn = m_deferr;
    o->errobj = o;
  }

  Obj* check(SJ sj, u64 op) const {
    if (sj == nullptr) {
      Report(m_code + op, "NULL pointer is passed.");
      return nullptr;
    }
    Obj* o = reinterpret_cast<Obj*>(sj);
    if (sj->vtbl != m_vtbl || !o->used) {
      Report(m_code + op + 1, "Specified handle is invalid.");
      return nullptr;
    }
    return o;
  }

  void destroy(SJ sj) const {
    Guard g;
    if (Obj* o = check(sj, OP_DESTROY)) *o = Obj{};
  }
  const u8* uuid(SJ sj) const {
    Guard g;
    return check(sj, OP_UUID) ? m_uuid : nullptr;
  }
  void entryErrFunc(SJ sj, SJ_ERRFN fn, void* obj) const {
    Guard g;
    if (Obj* o = check(sj, OP_ERRFN)) {
      o->errfn = fn ? fn : m_deferr;
      o->errobj = fn ? obj : o;
    }
  }
  static void fail(Obj* o) { o->errfn(o->errobj, SJ_ERR_ILLEGAL); }

 private:
  void clear() {
    for (Obj& o : m_pool) o = Obj{};
  }

  const SJ_IF* m_vtbl;
  u64 m_code;
  const u8* m_uuid;
  SJ_ERRFN m_deferr;
  Obj m_pool[N] = {};
  s32 m_init_cnt = 0;
};

}  // namespace sjlocal
