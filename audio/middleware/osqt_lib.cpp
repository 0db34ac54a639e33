// The talk library's start-up, its library servers and its platform entry
// points.
#include <atomic>
#include <cstring>
#include <pthread.h>

#include "audio/middleware/lsc.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/svm.h"

namespace {

// The vsync server asks for this fixed id, and OSQT_Finish deletes the same one; the other two
// servers get their slots from SVM.
constexpr s32 kTsvrSlot = 1;
constexpr s32 kLockFlush = 1024;
constexpr const char* kVersion = "OSQT Ver.2.10 Build:" __DATE__;

// Called before and after a library server pass.
struct PassCallbacks {
  OSQT_SVRCBFN start = nullptr;
  void* start_obj = nullptr;
  OSQT_SVRCBFN end = nullptr;
  void* end_obj = nullptr;

  // Swaps all four fields under the library lock. The passes call begin() and finish() under that
  // lock too, so another thread cannot pair one caller's function with another's object.
  void set(OSQT_SVRCBFN s, void* s_obj, OSQT_SVRCBFN e, void* e_obj) {
    OsqCrsGuard g;
    *this = PassCallbacks{s, s_obj, e, e_obj};
  }
  void begin() const {
    if (start) start(start_obj);
  }
  void finish() const {
    if (end) end(end_obj);
  }
};

// init_mtx guards use_cnt and start-up. It must be separate from the library lock, which OSQT_Init
// sets up and OSQT_Finish takes down while holding it.
struct Osqt {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 use_cnt = 0;
  s32 fssvr_slot = -1;
  s32 main_slot = -1;
  std::atomic<s32> fs_active{0};
  std::atomic<u32> vsync_cnt{0};
  PassCallbacks fs_cb;
  PassCallbacks lsc_cb;
  s32 sfa_cnt = 0;
  s32 vsync_cfg = 0;
  s32 def_svrfreq = OSQT_DEF_SVR_FREQ;
  s32 mono = 0;
  s32 time_mode = 0;
  s32 time_unit = 0;
  OSQT_ENDDECINFOFN end_decinfo = nullptr;
  // A handle is the address of an entry here, so the array must not move; `used` at 0 marks a free
  // entry.
  _osq_talk obj[OSQT_MAX_OBJ] = {};
};

Osqt osqt;

s32 osqt_exec_tsvr(void*) {
  OSQT_ExecServer();
  OSQT_ExecLscSvr();
  OSQT_ExecFsSvr();
  return 0;
}

// Does no work: the file pass runs from osqt_exec_tsvr on the vsync server.
s32 osqt_exec_fssvr(void*) { return 0; }

s32 osqt_exec_main_thrd(void*) { return 0; }

// The loop stream controllers report through the talk library's reporter.
void osqt_LscErr(void*, const char* text) { OSQERR_CallErrFunc1_(text); }

}  // namespace

_osq_talk* osqt_Pool() { return osqt.obj; }
s32 osqt_DefSvrFreq() { return osqt.def_svrfreq; }
s32 osqt_MonoFlag() { return osqt.mono; }
OSQT_ENDDECINFOFN osqt_EndDecinfoCb() { return osqt.end_decinfo; }
s32 osqt_TimeMode() { return osqt.time_mode; }
s32 osqt_TimeUnit() { return osqt.time_unit; }

// Calls are counted and only the first does the work: two calls return 1 and 2, and it then takes
// two OSQT_Finish calls to shut down.
s32 OSQT_Init() {
  pthread_mutex_lock(&osqt.init_mtx);
  if (osqt.use_cnt++ == 0) {
    OSQCRS_Init();
    SJUNI_Init();
    SJRBF_Init();
    SJMEM_Init();
    OSQERR_Init();
    OSQSTM_Init();
    OSQSJD_Init();
    OSQF_Init();
    OSQRNA_Init();
    LSC_Init();
    SVM_Init();
    LSC_EntryErrFunc(osqt_LscErr, nullptr);
    {
      OsqCrsGuard g;
      for (auto& h : osqt.obj) h = _osq_talk{};
      osqt.vsync_cnt.store(0);
      // Only mono and the server frequency go back to defaults; the time mode, end_decinfo and
      // pass callbacks keep their values across a restart.
      osqt.mono = 0;
      osqt.def_svrfreq = OSQT_DEF_SVR_FREQ;
    }
    // Servers are registered last, since a pass may come at once and needs the parts and the
    // cleared pool.
    SVM_SetCbSvrIdWithString(SVM_SVTYPE_VSYNC, kTsvrSlot, osqt_exec_tsvr, nullptr, "osqt_exec_tsvr");
    osqt.fssvr_slot = SVM_SetCbSvrWithString(SVM_SVTYPE_FS, osqt_exec_fssvr, nullptr, "osqt_exec_fssvr");
    osqt.main_slot = SVM_SetCbSvrWithString(SVM_SVTYPE_MAIN, osqt_exec_main_thrd, nullptr, "osqt_exec_main_thrd");
  }
  s32 count = osqt.use_cnt;
  pthread_mutex_unlock(&osqt.init_mtx);
  return count;
}

void OSQT_Finish() {
  pthread_mutex_lock(&osqt.init_mtx);
  if (osqt.use_cnt > 0 && --osqt.use_cnt == 0) {
    {
      // This guard must end before the servers are removed: removal waits for a running pass, and
      // that pass may itself be waiting for this lock.
      OsqCrsGuard g;
      osqt_DestroyAllInUse(true);
    }
    // Removing a server waits for a pass of its class that is running on
    // another thread; after this no thread enters the library's servers, so
    // the parts they step can be finished.
    SVM_DelCbSvr(SVM_SVTYPE_VSYNC, kTsvrSlot);
    if (osqt.fssvr_slot >= 0) SVM_DelCbSvr(SVM_SVTYPE_FS, osqt.fssvr_slot);
    if (osqt.main_slot >= 0) SVM_DelCbSvr(SVM_SVTYPE_MAIN, osqt.main_slot);
    osqt.fssvr_slot = osqt.main_slot = -1;
    OSQRNA_Finish();
    OSQF_Finish();
    OSQSTM_Finish();
    LSC_Finish();
    SVM_Finish();
    OSQSJD_Finish();
    OSQERR_Finish();
    SJMEM_Finish();
    SJRBF_Finish();
    SJUNI_Finish();
    for (s32 i = 0; i < kLockFlush; i++) {
      OSQCRS_Enter();
      OSQCRS_Leave();
    }
    // The lock goes last, as the loop above still takes it.
    OSQCRS_Finish();
  }
  pthread_mutex_unlock(&osqt.init_mtx);
}

// Zeroing the count makes OSQT_Init run in full again. Old handles become blank records with
// `used` at 0, which osqt_CheckHn rejects.
s32 OSQT_ResetLibrary() {
  pthread_mutex_lock(&osqt.init_mtx);
  osqt.use_cnt = 0;
  pthread_mutex_unlock(&osqt.init_mtx);
  return OSQT_Init();
}

const char* OSQT_GetVersion() { return kVersion; }

s32 OSQT_ExecFsSvr() {
  OsqCrsGuard g;
  // Other threads wait at the guard, so a 1 found here means a callback inside the pass called
  // back in; that call returns without running either callback.
  if (osqt.fs_active.exchange(1)) return 0;
  osqt.fs_cb.begin();
  OSQSTM_ExecFsSvr();
  OSQSTM_ExecServer();
  OSQF_ExecServer();
  OSQSTM_ExecServer();
  OSQSTM_ExecFsSvr();
  OSQSTM_ExecFsIdle();
  // Cleared before the end callback, which therefore sees no active pass; if it always started
  // another one, it would recurse without end.
  osqt.fs_active.store(0);
  osqt.fs_cb.finish();
  return 0;
}

s32 OSQT_ExecLscSvr() {
  OsqCrsGuard g;
  osqt.lsc_cb.begin();
  LSC_ExecServer();
  osqt.lsc_cb.finish();
  return 0;
}

void OSQT_SetLscServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj) {
  osqt.lsc_cb.set(start, start_obj, end, end_obj);
}

s32 OSQT_ExecFsServer() { return OSQT_ExecFsSvr(); }

s32 OSQT_IsActiveFsSvr() { return osqt.fs_active.load(); }

void OSQT_SetFsServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj) {
  osqt.fs_cb.set(start, start_obj, end, end_obj);
}

u32 OSQT_GetVsyncCount() { return osqt.vsync_cnt.load(); }

void osqt_CountVsync() { osqt.vsync_cnt++; }

// Steps only the counter and the handle server; loop streams and files have their own calls.
void OSQT_VsyncProc() {
  osqt_CountVsync();
  OSQT_ExecServer();
}

void OSQT_ConfigVsyncSvr(s32 flag) {
  OsqCrsGuard g;
  osqt.vsync_cfg = flag;
}

void OSQT_InsertHdrSfa() {}

void SFA_Init() { osqt.sfa_cnt++; }

void SFA_Finish() {
  if (osqt.sfa_cnt > 0) osqt.sfa_cnt--;
}

void OSQT_SetDefSvrFreq(s32 freq) {
  OsqCrsGuard g;
  if (freq <= 0) {
    osqt_ReportPrm(OSQT_ID_SetDefSvrFreq);
    return;
  }
  // Reaches only handles created later, as OSQT_Create copies the value into the handle.
  osqt.def_svrfreq = freq;
}

void OSQT_SetOutputMono(s32 flag) {
  OsqCrsGuard g;
  osqt.mono = flag;
  for (auto& h : osqt.obj) {
    if (!h.used) continue;
    // Sends each stored pan through the setter again now that the flag has changed; a handle with
    // maxnch 0 has nothing to send.
    for (s32 ch = 0; ch < h.maxnch; ch++) osqt_SetOutPan(&h, ch, h.pan[ch]);
  }
}

void OSQT_SetTimeMode(s32 mode) {
  OsqCrsGuard g;
  osqt.time_mode = mode;
  // Other modes leave the unit alone: mode 1 followed by mode 0 still reads 5994.
  if (mode == 1) osqt.time_unit = 5994;
  if (mode == 2) osqt.time_unit = 5000;
}

// Returns the previous callback, so a caller can put it back later.
OSQT_ENDDECINFOFN OSQT_SetCbEndDecinfo(OSQT_ENDDECINFOFN fn) {
  OsqCrsGuard g;
  OSQT_ENDDECINFOFN old = osqt.end_decinfo;
  osqt.end_decinfo = fn;
  return old;
}

VEXAHANDLE OSQTALLFORGE_GetBufferHandle(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetBufferHandle)) return nullptr;
  // rna needs no null check: OSQT_Create sets `used` only after MakeParts has made every part.
  return OSQRNA_GetBufferHandle(h->rna);
}

void OSQTALLFORGE_SetSendFxLevel(OSQT h, s32 input, s32 slot, s32 level) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_SetSendFxLevel)) return;
  OSQRNA_SetSendFxLevel(h->rna, input, slot, level);
}

s32 OSQTALLFORGE_GetSendFxLevel(OSQT h, s32 input, s32 slot) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetSendFxLevel)) return 0;
  return OSQRNA_GetSendFxLevel(h->rna, input, slot);
}
