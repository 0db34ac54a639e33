// The "LX" device: host files through the system's standard I/O, relative to
// a root directory. Every open and read runs as a job on one delegate worker
// thread (orv_dlg.h), so no caller of the kit blocks on the disk; the device's
// server, run in each file-system pass, collects finished jobs. Sectors are
// LXCI_SCT_LEN bytes; a read that ends inside a sector fills the rest of the
// request with zeros. Only regular files open.
//
// Thread rules: the device takes its own lock around every call; the blocking
// system calls run on the worker without it. One worker serves all handles,
// so at most one open or read is in flight; the others wait for a later pass.
//
// Errors: "<function>(<number>) : <text>" straight to ORVERR (orv_err.h);
// refused calls return 0 (null for open).
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/cvfs.h"

constexpr s32 LXCI_MAX_HANDLE = 40;
constexpr s32 LXCI_SCT_LEN = 2048;
constexpr s32 LXCI_MAX_PATH = 255;  // characters of a full path, root included

// Counted: the first init makes the lock and the worker, the last finish
// closes every handle and stops the worker.
void lxCiInit();
void lxCiFinish();
const CVFS_DEVIF* lxCiGetInterface();

// Null leaves no root (names are taken from the working directory); a root
// without a final '/' gets one. A root longer than the limit is refused.
void lxCiSetRootDir(const char* path);
const char* lxCiGetRootDir();
// out (LXCI_MAX_PATH + 1 bytes) = root + path; a path starting with '/' is
// used as it is. 0, or -1 when the result would not fit (out is then empty).
s32 lxCiAppendRtDir(char* out, const char* path);
// Kit policy and priority of the worker thread (see orv_sched.h); stored, and
// applied when the worker exists.
void lxCiSetIoThreadParam(s32 policy, s32 priority);
