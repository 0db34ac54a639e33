/*
 * Brings up file access for the kit and takes it down again. A count under osqlinux_mtx lets
 * several users share one file system, and OSQLINUX_SetupFileAccess adds the framework and talk
 * library on top, so each set-up call needs its matching shutdown.
 */
#include "audio/middleware/osq_linux.h"

#include <pthread.h>

#include "audio/middleware/cvfs.h"
#include "audio/middleware/lxci.h"
#include "audio/middleware/mfci.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"

namespace {

pthread_mutex_t osqlinux_mtx = PTHREAD_MUTEX_INITIALIZER;
s32 osqlinux_fs_cnt = 0;

// Adapts the file system's error callback to the OSQ reporter, passing on only the text.
void osqlinux_CvFsErr(void*, const char* text, void*) { OSQERR_CallErrFunc1_(text); }

}  // namespace

void OSQLINUX_SetupFileSystem(const OSQLINUX_FSPRM* prm) {
  pthread_mutex_lock(&osqlinux_mtx);
  if (osqlinux_fs_cnt++ == 0) {
    cvFsInit();
    cvFsEntryErrFunc(osqlinux_CvFsErr, nullptr);
    cvFsAddDev("MFS", mfCiGetInterface);
    lxCiInit();
    cvFsAddDev("LX", lxCiGetInterface);
    cvFsSetDefDev("LX");
    lxCiSetRootDir(prm ? prm->root_dir : nullptr);
  }
  pthread_mutex_unlock(&osqlinux_mtx);
}

void OSQLINUX_ShutdownFileSystem() {
  pthread_mutex_lock(&osqlinux_mtx);
  // Only the last user tears down; a shutdown without a set-up does nothing.
  if (osqlinux_fs_cnt > 0 && --osqlinux_fs_cnt == 0) {
    cvFsFinish();
    lxCiFinish();
  }
  pthread_mutex_unlock(&osqlinux_mtx);
}

void OSQLINUX_SetupSound() {}

void OSQLINUX_ShutdownSound() {}

s32 OSQLINUX_SetupFileAccess(const OSQLINUX_FSPRM* prm, s32 framework_code) {
  OSQLINUX_SetupFileSystem(prm);
  if (!OSQM_SetupFramework(framework_code, nullptr)) {
    // Gives back only this call's count, so a file system that another user set up stays
    // available.
    OSQLINUX_ShutdownFileSystem();
    return 0;
  }
  OSQT_Init();
  return 1;
}

void OSQLINUX_ShutdownFileAccess() {
  OSQT_Finish();
  OSQM_ShutdownFramework();
  OSQLINUX_ShutdownFileSystem();
}
