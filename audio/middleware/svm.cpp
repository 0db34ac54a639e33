/*
 * Keeps a table of server callbacks, one row per type, and runs a row on demand under that type's
 * critical section. Registration takes the same section, so once the manager is initialised the
 * two exclude each other between threads. SVM_Init and SVM_Finish nest by count: the first init
 * creates the sections and the last finish destroys them. Separate hooks supply the outer lock,
 * test-and-set, border and wait callbacks; the first init and last finish clear them, so they must
 * be installed after SVM_Init.
 */
#include "audio/middleware/svm.h"

#include <atomic>
#include <pthread.h>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"

namespace {

struct Hook {
  std::atomic<SVM_CBFN> fn{nullptr};
  std::atomic<void*> obj{nullptr};
  void call() const {
    SVM_CBFN f = fn.load();
    if (f) f(obj.load());
  }
  void set(SVM_CBFN f, void* o) {
    // The argument goes in before the function, so a call() that sees the new function finds its
    // argument already stored.
    obj.store(o);
    fn.store(f);
  }
};

struct Svm {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 init_level = 0;
  SVM_SVRFUNC table[SVM_SVTYPE_MAX][SVM_SVFUNC_MAX] = {};
  Hook border[SVM_SVTYPE_MAX];
  alignas(8) u8 crs_work[SVM_SVTYPE_MAX][ORVCRS_WORK_SIZE];
  ORVCRS crs[SVM_SVTYPE_MAX] = {};
  std::atomic<s32> executing[SVM_SVTYPE_MAX] = {};
  std::atomic<s32> exec_count[SVM_SVTYPE_MAX] = {};
  Hook lock;
  Hook unlock;
  s32 lock_level = 0;  // touched only while a lock hook is installed
  s32 lock_type = -1;
  std::atomic<SVM_TASFN> tas{nullptr};
  Hook pre_waitv;
  Hook post_waitv;
};

Svm svm;

bool svm_ValidType(s32 t) { return t >= 0 && t < SVM_SVTYPE_MAX; }
bool svm_ValidId(s32 id) { return id >= 0 && id < SVM_SVFUNC_MAX; }

// The type lock, when the manager is initialised; registration before
// SVM_Init runs unguarded (no thread runs servers then).
struct TypeLock {
  ORVCRS crs;
  // A failed enter clears the handle, so the destructor does not leave a section that was never
  // entered.
  explicit TypeLock(s32 t) : crs(svm.crs[t]) { if (crs && ORVCRS_Enter(crs) != 0) crs = nullptr; }
  ~TypeLock() { if (crs) ORVCRS_Leave(crs); }
};

// The callback table is left alone, so servers registered before SVM_Init survive it.
void svm_ClearState() {
  for (Hook& h : svm.border) h.set(nullptr, nullptr);
  for (auto& e : svm.executing) e.store(0);
  for (auto& c : svm.exec_count) c.store(0);
  svm.lock.set(nullptr, nullptr);
  svm.unlock.set(nullptr, nullptr);
  svm.lock_level = 0;
  svm.lock_type = -1;
  svm.tas.store(nullptr);
  svm.pre_waitv.set(nullptr, nullptr);
  svm.post_waitv.set(nullptr, nullptr);
}

void svm_DestroyLocks() {
  for (ORVCRS& c : svm.crs) {
    // Entries can be null here, since SVM_Init also calls this after a partial creation.
    if (c) ORVCRS_Destroy(c);
    c = nullptr;
  }
}

// Without a lock hook this does nothing. Level and type change after the hook returns, so the lock
// it takes guards them; nested locks keep the outermost type.
void svm_LockType(s32 type) {
  SVM_CBFN fn = svm.lock.fn.load();
  if (fn == nullptr) return;
  fn(svm.lock.obj.load());
  if (svm.lock_level++ == 0) svm.lock_type = type;
}

void svm_UnlockType(s32 type) {
  SVM_CBFN fn = svm.unlock.fn.load();
  if (fn == nullptr) return;
  // The level changes before the hook releases the lock. Types are compared at the outermost
  // release alone: after SVM_Lock then SVM_LockVar, lock_type is 1, so the last unlock must be
  // SVM_Unlock to avoid the message.
  if (svm.lock_level > 0 && --svm.lock_level == 0) {
    if (svm.lock_type != type)
      SVM_CallErr("2103102:SVM:svm_unlock:lock type miss match.(type org=%d, type now=%d)", svm.lock_type, type);
    svm.lock_type = -1;
  }
  fn(svm.unlock.obj.load());
}

}  // namespace

void SVM_Init() {
  // The mutex is statically initialised, so it works before any init, and it stays held so that a
  // second caller waits until the sections exist. Failure leaves init_level at 0, so a later call
  // tries again.
  pthread_mutex_lock(&svm.init_mtx);
  if (svm.init_level == 0) {
    svm_ClearState();
    bool ok = true;
    for (s32 t = 0; t < SVM_SVTYPE_MAX && ok; t++) {
      svm.crs[t] = ORVCRS_Create(svm.crs_work[t], ORVCRS_WORK_SIZE);
      ok = svm.crs[t] != nullptr;
    }
    if (!ok) {
      SVM_CallErr1("E2005102100 : Failed to create critical section.");
      svm_DestroyLocks();
      pthread_mutex_unlock(&svm.init_mtx);
      return;
    }
  }
  svm.init_level++;
  pthread_mutex_unlock(&svm.init_mtx);
}

void SVM_Finish() {
  pthread_mutex_lock(&svm.init_mtx);
  // Finish calls beyond the matching inits change nothing; after two inits, the second finish
  // tears down.
  if (svm.init_level > 0 && --svm.init_level == 0) {
    svm_DestroyLocks();
    svm_ClearState();
  }
  pthread_mutex_unlock(&svm.init_mtx);
}

s32 SVM_SetCbSvr(s32 svtype, SVM_SVRFN fn, void* obj) { return SVM_SetCbSvrWithString(svtype, fn, obj, nullptr); }

// Takes the lowest free slot and returns its id, or -1 for a bad type or a full row. A slot is
// free when fn is null, so ids released by SVM_DelCbSvr are reused.
s32 SVM_SetCbSvrWithString(s32 svtype, SVM_SVRFN fn, void* obj, const char* name) {
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("1071205:SVM_SetCbSvrId:illegal svtype");
    return -1;
  }
  TypeLock lock(svtype);
  for (s32 id = 0; id < SVM_SVFUNC_MAX; id++) {
    SVM_SVRFUNC& s = svm.table[svtype][id];
    if (s.fn == nullptr) {
      s.fn = fn;
      s.obj = obj;
      s.name = name ? name : "Unknown";
      return id;
    }
  }
  SVM_CallErr1("1051001:SVM_SetCbSvr:too many server function");
  return -1;
}

void SVM_SetCbSvrId(s32 svtype, s32 id, SVM_SVRFN fn, void* obj) {
  SVM_SetCbSvrIdWithString(svtype, id, fn, obj, nullptr);
}

void SVM_SetCbSvrIdWithString(s32 svtype, s32 id, SVM_SVRFN fn, void* obj, const char* name) {
  if (!svm_ValidId(id)) {
    SVM_CallErr1("1071201:SVM_SetCbSvrId:illegal id");
    return;
  }
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("1071202:SVM_SetCbSvrId:illegal svtype");
    return;
  }
  TypeLock lock(svtype);
  SVM_SVRFUNC& s = svm.table[svtype][id];
  if (s.fn != nullptr) SVM_CallErr1("2100801:SVM_SetCbSvrId:over write callback function.");
  s.fn = fn;
  s.obj = obj;
  s.name = name ? name : "Unknown";
}

void SVM_DelCbSvr(s32 svtype, s32 id) {
  if (!svm_ValidId(id)) {
    SVM_CallErr1("1051002:SVM_DelCbSvr:illegal id");
    return;
  }
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("1071206:SVM_SetCbSvrId:illegal svtype");
    return;
  }
  TypeLock lock(svtype);
  svm.table[svtype][id] = SVM_SVRFUNC{};
}

s32 SVM_ExecSvrFunc(s32 svtype) {
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("E2005102101 : svm_enterCriticalSection : Invalid parameter. :Sint32 svtype");
    return 0;
  }
  ORVCRS crs = svm.crs[svtype];
  bool locked = crs != nullptr && ORVCRS_Enter(crs) == 0;
  // Failing to enter is reported, yet the callbacks still run; locked keeps ORVCRS_Leave from
  // being called for a section that was not entered.
  if (!locked)
    SVM_CallErr1("E2006022405 : The function has been executed before initialization (or after finalization).");
  s32 result = 0;
  // Deletion leaves holes, so the scan covers the whole row instead of stopping at the first empty
  // slot.
  for (s32 id = 0; id < SVM_SVFUNC_MAX; id++) {
    const SVM_SVRFUNC& s = svm.table[svtype][id];
    if (s.fn == nullptr) continue;
    svm.executing[svtype].store(1, std::memory_order_relaxed);
    // Results are OR-ed: callbacks returning 1, 0 and 4 give 5.
    result |= s.fn(s.obj);
    svm.executing[svtype].store(0, std::memory_order_relaxed);
  }
  if (!locked || ORVCRS_Leave(crs) != 0)
    SVM_CallErr1("E2006022406 : The function has been executed before initialization (or after finalization).");
  svm.exec_count[svtype].fetch_add(1, std::memory_order_relaxed);
  return result;
}

// Unlike SVM_ExecSvrFunc, this does not add to exec_count and raises no message when the type lock
// is missing. An empty slot returns 0.
s32 SVM_ExecSvrFuncId(s32 svtype, s32 id) {
  if (!svm_ValidId(id)) {
    SVM_CallErr1("1071301:SVM_ExecSvrFuncId:illegal id");
    return 0;
  }
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("1071302:SVM_ExecSvrFuncId:illegal svtype");
    return 0;
  }
  TypeLock lock(svtype);
  const SVM_SVRFUNC& s = svm.table[svtype][id];
  return s.fn ? s.fn(s.obj) : 0;
}

s32 SVM_GetExecCount(s32 svtype) {
  if (svtype < 0 || svtype > SVM_SVTYPE_MWIDLE) return 0;
  return svm.exec_count[svtype].load(std::memory_order_relaxed);
}

s32 SVM_ExecSvrVint() { return SVM_ExecSvrFunc(SVM_SVTYPE_VINT); }
s32 SVM_ExecSvrUsrVsync() { return SVM_ExecSvrFunc(SVM_SVTYPE_USRVSYNC); }
s32 SVM_ExecSvrVsync() { return SVM_ExecSvrFunc(SVM_SVTYPE_VSYNC); }
s32 SVM_ExecSvrUhigh() { return SVM_ExecSvrFunc(SVM_SVTYPE_UHIGH); }
s32 SVM_ExecSvrFs() { return SVM_ExecSvrFunc(SVM_SVTYPE_FS); }
s32 SVM_ExecSvrMain() { return SVM_ExecSvrFunc(SVM_SVTYPE_MAIN); }
s32 SVM_ExecSvrMwIdle() { return SVM_ExecSvrFunc(SVM_SVTYPE_MWIDLE); }
s32 SVM_ExecSvrUsrIdle() { return SVM_ExecSvrFunc(SVM_SVTYPE_USRIDLE); }

void SVM_SetCbBdr(s32 svtype, SVM_CBFN fn, void* obj) {
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("E2005102101 : svm_enterCriticalSection : Invalid parameter. :Sint32 svtype");
    return;
  }
  svm.border[svtype].set(fn, obj);
}

void SVM_GotoSvrBorder(s32 svtype) {
  if (!svm_ValidType(svtype)) {
    SVM_CallErr1("E2005102101 : svm_enterCriticalSection : Invalid parameter. :Sint32 svtype");
    return;
  }
  svm.border[svtype].call();
}

// The lock wrappers share one hook pair and one level; the number is a tag for matching lock with
// unlock and does not select a separate lock.
void SVM_Lock() { svm_LockType(1); }
void SVM_Unlock() { svm_UnlockType(1); }
void SVM_LockVar() { svm_LockType(2); }
void SVM_UnlockVar() { svm_UnlockType(2); }
void SVM_LockSync() { svm_LockType(3); }
void SVM_UnlockSync() { svm_UnlockType(3); }
void SVM_LockRsc() { svm_LockType(4); }
void SVM_UnlockRsc() { svm_UnlockType(4); }
void SVM_LockThrd() { svm_LockType(5); }
void SVM_UnlockThrd() { svm_UnlockType(5); }
void SVM_LockEtc() { svm_LockType(1000); }
void SVM_UnlockEtc() { svm_UnlockType(1000); }
void SVM_SetCbLock(SVM_CBFN fn, void* obj) { svm.lock.set(fn, obj); }
void SVM_SetCbUnlock(SVM_CBFN fn, void* obj) { svm.unlock.set(fn, obj); }
s32 SVM_GetLockType() { return svm.lock_type; }

s32 SVM_TestAndSet(s32* word) {
  if (word == nullptr) return 0;
  SVM_TASFN fn = svm.tas.load();
  if (fn) return fn(word);
  // The exchange returns the old value, so on a word of 0 the first call gives 1 and the next
  // gives 0 until the word is reset.
  return __atomic_exchange_n(word, 1, __ATOMIC_ACQ_REL) != 1 ? 1 : 0;
}

s32 SVM_SetCbTestAndSet(SVM_TASFN fn) {
  SVM_TASFN none = nullptr;
  // Installs fn when none is set; otherwise returns 0, and the present function stays until
  // SVM_DelCbTestAndSet.
  return svm.tas.compare_exchange_strong(none, fn) ? 1 : 0;
}

void SVM_DelCbTestAndSet() { svm.tas.store(nullptr); }

void SVM_SetCbPreWaitV(SVM_CBFN fn, void* obj) { svm.pre_waitv.set(fn, obj); }
void SVM_SetCbPostWaitV(SVM_CBFN fn, void* obj) { svm.post_waitv.set(fn, obj); }
void SVM_ExecCbPreWaitV() { svm.pre_waitv.call(); }
void SVM_ExecCbPostWaitV() { svm.post_waitv.call(); }

// Rows lie end to end: the slot for svtype t and id i is at t * SVM_SVFUNC_MAX + i. The type lock
// is not taken here.
const SVM_SVRFUNC* SVM_GetPointerSvrFuncTable() { return &svm.table[0][0]; }
