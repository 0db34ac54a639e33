#include <atomic>
#include <pthread.h>

#include "audio/middleware/lsc.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/svm.h"

namespace {

constexpr s32 kTsvrSlot = 1;

// Called before and after a library server pass.
struct PassCallbacks {
  OSQT_FSCBFN start = nullptr;
  void* start_obj = nullptr;
  OSQT_FSCBFN end = nullptr;
  void* end_obj = nullptr;

  void set(OSQT_FSCBFN s, void* s_obj, OSQT_FSCBFN e, void* e_obj) {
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
};

Osqt osqt;

s32 osqt_exec_tsvr(void*) {
  OSQT_ExecLscSvr();
  OSQT_ExecFsSvr();
  return 0;
}

s32 osqt_exec_fssvr(void*) { return 0; }

s32 osqt_exec_main_thrd(void*) { return 0; }

// The loop stream controllers report through the talk library's reporter.
void osqt_LscErr(void*, const char* text) { OSQERR_CallErrFunc1_(text); }

}  // namespace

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
    SVM_SetCbSvrIdWithString(SVM_SVTYPE_VSYNC, kTsvrSlot, osqt_exec_tsvr, nullptr, "osqt_exec_tsvr");
    osqt.fssvr_slot = SVM_SetCbSvrWithString(SVM_SVTYPE_FS, osqt_exec_fssvr, nullptr, "osqt_exec_fssvr");
    osqt.main_slot = SVM_SetCbSvrWithString(SVM_SVTYPE_MAIN, osqt_exec_main_thrd, nullptr, "osqt_exec_main_thrd");
    osqt.vsync_cnt.store(0);
  }
  s32 count = osqt.use_cnt;
  pthread_mutex_unlock(&osqt.init_mtx);
  return count;
}

void OSQT_Finish() {
  pthread_mutex_lock(&osqt.init_mtx);
  if (osqt.use_cnt > 0 && --osqt.use_cnt == 0) {
    OSQRNA_Finish();
    OSQF_Finish();
    OSQSTM_Finish();
    LSC_Finish();
    // Removing a server waits for a pass of its class that is running on
    // another thread; after this no thread enters the library's servers.
    SVM_DelCbSvr(SVM_SVTYPE_VSYNC, kTsvrSlot);
    if (osqt.fssvr_slot >= 0) SVM_DelCbSvr(SVM_SVTYPE_FS, osqt.fssvr_slot);
    if (osqt.main_slot >= 0) SVM_DelCbSvr(SVM_SVTYPE_MAIN, osqt.main_slot);
    osqt.fssvr_slot = osqt.main_slot = -1;
    SVM_Finish();
    OSQSJD_Finish();
    OSQERR_Finish();
    SJMEM_Finish();
    SJRBF_Finish();
    SJUNI_Finish();
    for (int i = 0; i < 1024; i++) {
      OSQCRS_Enter();
      OSQCRS_Leave();
    }
    OSQCRS_Finish();
  }
  pthread_mutex_unlock(&osqt.init_mtx);
}

s32 OSQT_ResetLibrary() {
  pthread_mutex_lock(&osqt.init_mtx);
  osqt.use_cnt = 0;
  pthread_mutex_unlock(&osqt.init_mtx);
  return OSQT_Init();
}

s32 OSQT_ExecFsSvr() {
  OsqCrsGuard g;
  if (osqt.fs_active.exchange(1)) return 0;
  osqt.fs_cb.begin();
  OSQSTM_ExecFsSvr();
  OSQSTM_ExecServer();
  OSQF_ExecServer();
  OSQSTM_ExecServer();
  OSQSTM_ExecFsSvr();
  OSQSTM_ExecFsIdle();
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

void OSQT_SetLscServerCallback(OSQT_FSCBFN start, void* start_obj, OSQT_FSCBFN end, void* end_obj) {
  osqt.lsc_cb.set(start, start_obj, end, end_obj);
}

s32 OSQT_ExecFsServer() { return OSQT_ExecFsSvr(); }

s32 OSQT_IsActiveFsSvr() { return osqt.fs_active.load(); }

void OSQT_SetFsServerCallback(OSQT_FSCBFN start, void* start_obj, OSQT_FSCBFN end, void* end_obj) {
  osqt.fs_cb.set(start, start_obj, end, end_obj);
}

u32 OSQT_GetVsyncCount() { return osqt.vsync_cnt.load(); }

void osqt_CountVsync() { osqt.vsync_cnt++; }

void OSQT_InsertHdrSfa() {}

void SFA_Init() { osqt.sfa_cnt++; }

void SFA_Finish() {
  if (osqt.sfa_cnt > 0) osqt.sfa_cnt--;
}
