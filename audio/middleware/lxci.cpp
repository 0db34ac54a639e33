/*
 * Serves files of the host to the CVFS device table, with opens and reads done by a worker so that
 * callers don't wait for them. lxci_Open and lxci_ReqRd fill a job inside the handle and start it;
 * lxci_ExecServer later sees that it ended, copies the results and changes the handle's state. A
 * handle has at most one job at a time. The server pass therefore has to run regularly, or an open
 * or read never shows as finished. Handles come from a fixed pool guarded by one lock.
 */
#include "audio/middleware/lxci.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_dlg.h"
#include "audio/middleware/orv_err.h"

namespace {

// Filled by the caller, completed by the worker; read back only once the
// delegate says the job ended.
struct lxci_ojob {
  const char* path;
  FILE* fp;
  s64 size;
  s32 sct;
  s32 err;
};

// err: 0 read, 1 an error of the host, 2 the file ended before the size it
// had when it was opened (it was cut short since).
struct lxci_rjob {
  FILE* fp;
  s64 ofs;
  u8* buf;
  s32 len;
  s32 err;
  s64 opened_size;
};

// The jobs live inside the handle and the worker holds pointers to them, so a handle must not be
// cleared or reused before lxci_EndJob. pos, fsct and reqsct count sectors; fsize and numtr count
// bytes.
struct lxci_obj {
  u8 used;
  s32 stat;
  char path[LXCI_MAX_PATH + 1];
  FILE* fp;
  s64 fsize;
  s32 fsct;
  s32 pos;
  s32 reqsct;
  s32 numtr;
  s32 job_id;  // 0 none, -1 none could be started
  lxci_ojob ojob;
  lxci_rjob rjob;
};

struct Lxci {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 init_cnt = 0;
  alignas(8) u8 crs_work[ORVCRS_WORK_SIZE] = {};
  ORVCRS crs = nullptr;
  alignas(8) u8 dlg_work[ORVDLG_WORK_SIZE] = {};
  ORVDLG dlg = nullptr;
  char root[LXCI_MAX_PATH + 1] = {};
  // Kept across init and finish, so values set before lxCiInit are used when the worker is
  // created.
  s32 io_policy = 2;
  s32 io_priority = 8;
  lxci_obj hndl[LXCI_MAX_HANDLE] = {};
};

Lxci lxci;

struct Lock {
  // Does nothing when there is no critical section, which is the case before lxCiInit and after
  // the last lxCiFinish.
  Lock() { if (lxci.crs) ORVCRS_Enter(lxci.crs); }
  ~Lock() { if (lxci.crs) ORVCRS_Leave(lxci.crs); }
};

void lxci_Err(const char* fn, int line, const char* text) {
  char buf[LXCI_MAX_PATH + 128];
  std::snprintf(buf, sizeof buf, "%s(%d) : %s", fn, line, text);
  ORVERR_CallErr(buf);
}

// Rounds up: exactly one sector of bytes gives 1, one byte more gives 2, and no bytes give 0.
s32 lxci_Sectors(s64 bytes) { return (s32)((bytes + LXCI_SCT_LEN - 1) / LXCI_SCT_LEN); }

// Opens a regular file for reading and measures it. Anything else (a
// directory, a pipe that would block, a device) does not open.
FILE* lxci_OpenRegular(const char* path, s64* size) {
  // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the type check
  // below can turn it down.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // Only the open needed the flag; it is taken off again before the stream reads.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Once this succeeds the stream owns the descriptor, so later failures call fclose and not
  // close.
  FILE* fp = fdopen(fd, "rb");
  if (fp == nullptr) {
    close(fd);
    return nullptr;
  }
  if (fseeko(fp, 0, SEEK_END) != 0 || (*size = ftello(fp)) < 0 || fseeko(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

// Runs on the worker without the lock and touches only the job. A failed open leaves a null fp and
// zero sizes.
void lxci_OpenJob(void* p) {
  auto* j = static_cast<lxci_ojob*>(p);
  s64 size = 0;
  j->fp = lxci_OpenRegular(j->path, &size);
  j->err = j->fp == nullptr;
  j->size = size;
  j->sct = lxci_Sectors(size);
}

void lxci_ReadJob(void* p) {
  auto* j = static_cast<lxci_rjob*>(p);
  j->err = 0;
  if (fseeko(j->fp, j->ofs, SEEK_SET) != 0) {
    j->err = 1;
    return;
  }
  size_t got = std::fread(j->buf, 1, (size_t)j->len, j->fp);
  if (std::ferror(j->fp)) {
    // The stream stays in use for later reads, so its error mark must not make the next one fail
    // as well.
    std::clearerr(j->fp);
    j->err = 1;
    return;
  }
  // Only the last sector of a file is partly past its end; a read that
  // stops short of the size the file had when it was opened would hand out
  // zeros for data that was there.
  if (got < (size_t)j->len && j->ofs + (s64)got < j->opened_size) {
    j->err = 2;
    return;
  }
  // Example: a file of 1.5 sectors read as 2 gives 1.5, which reaches the opened size, and the
  // last half sector is zeroed. Had the file been cut to 1 sector, 1 is short of 1.5 and the job
  // ends with err 2.
  if (got < (size_t)j->len) std::memset(j->buf + got, 0, (size_t)j->len - got);
}

// Ids of 0 and -1 mean that no job exists, so they never count as done and are not passed to the
// delegate.
bool lxci_JobDone(const lxci_obj* h) { return h->job_id > 0 && ORVDLG_IsCompleted(lxci.dlg, h->job_id); }

// Waits for the handle's job, whatever it is, and takes over a file that an
// open job left behind.
void lxci_EndJob(lxci_obj* h) {
  if (h->job_id > 0) ORVDLG_EndInvoke(lxci.dlg, h->job_id);
  // Happens when a handle is closed before the server pass took over its opened file; without this
  // the file would stay open for good.
  if (h->job_id > 0 && h->fp == nullptr && h->ojob.fp != nullptr) h->fp = h->ojob.fp;
  h->job_id = 0;
}

// The handle when it is one of ours and in use; otherwise reported.
lxci_obj* lxci_Check(void* p, const char* fn, int line_null, const char* null_text = "NULL pointer is passed.",
                     const char* invalid_text = "Invalid handle is passed.") {
  auto* h = static_cast<lxci_obj*>(p);
  if (h == nullptr) {
    lxci_Err(fn, line_null, null_text);
    return nullptr;
  }
  if (h < &lxci.hndl[0] || h >= &lxci.hndl[LXCI_MAX_HANDLE] || !h->used) {
    // The two reports differ by 4 in the line number they carry, counted from the caller's number
    // for the null case.
    lxci_Err(fn, line_null + 4, invalid_text);
    return nullptr;
  }
  return h;
}

void lxci_CloseHndl(lxci_obj* h) {
  // Must come before the file is closed and the handle cleared, as the worker may still be using
  // both.
  lxci_EndJob(h);
  if (h->fp) std::fclose(h->fp);
  *h = lxci_obj{};
}

void lxci_ExecServer() {
  Lock lock;
  for (lxci_obj& h : lxci.hndl) {
    if (!h.used) continue;
    // Standby without a file means that the open is still pending. A job that could not be started
    // in lxci_Open, or in an earlier pass, is tried again here.
    if (h.stat == CVFS_STAT_STANDBY && h.fp == nullptr) {
      if (h.job_id <= 0) h.job_id = ORVDLG_TryBeginInvoke(lxci.dlg, lxci_OpenJob, &h.ojob);
      if (lxci_JobDone(&h)) {
        if (h.ojob.err) {
          char text[LXCI_MAX_PATH + 64];
          std::snprintf(text, sizeof text, "E2005060810 : Can not open file (%s).", h.path);
          lxci_Err("lxci_ExecHndl", 321, text);
          h.stat = CVFS_STAT_ERR;
        }
        // Also done after a failed open, where it stores null and zeros; the handle then stays in
        // the error state until it is stopped or closed.
        h.fp = h.ojob.fp;
        h.fsize = h.ojob.size;
        h.fsct = h.ojob.sct;
        h.job_id = 0;
      }
    } else if (h.stat == CVFS_STAT_TRANS && lxci_JobDone(&h)) {
      if (h.rjob.err) {
        // A file cut short is not a fault of the host: the reader, which
        // knows what the bytes were to be, says so.
        if (h.rjob.err == 1) {
          char text[LXCI_MAX_PATH + 64];
          std::snprintf(text, sizeof text, "E2005072815 : Reading error occurred (%s).", h.path);
          lxci_Err("lxci_ExecHndl", 355, text);
        }
        // A failed read reports no bytes at all, even if some had reached the buffer.
        h.numtr = 0;
        h.stat = CVFS_STAT_ERR;
      } else {
        // Counts whole sectors, including the zeros that fill up the last one.
        h.numtr = h.reqsct * LXCI_SCT_LEN;
        h.stat = CVFS_STAT_COMPLETE;
      }
      h.job_id = 0;
    }
  }
}

// The function given is ignored; errors from this device go through ORVERR_CallErr.
void lxci_EntryErrFunc(CVFS_ERRFN, void*) {}

// Opens a named file on the calling thread, measures it and closes it again.
bool lxci_Measure(const char* path, const char* fn, int line, s64* size) {
  if (path == nullptr) {
    lxci_Err(fn, line, "NULL pointer is passed.");
    return false;
  }
  char full[LXCI_MAX_PATH + 1];
  if (lxCiAppendRtDir(full, path) != 0) {
    lxci_Err(fn, line + 2, "File name is too long.");
    return false;
  }
  FILE* fp = lxci_OpenRegular(full, size);
  if (fp == nullptr) return false;
  std::fclose(fp);
  return true;
}

s32 lxci_GetFileSize(const char* path) {
  s64 size = 0;
  // Returns 0 both for an empty file and for one that could not be opened; lxci_IsExistFile tells
  // them apart.
  return lxci_Measure(path, "lxCiGetFileSize", 445, &size) ? (s32)(size & 0x7FFFFFFF) : 0;
}

void* lxci_Open(const char* path, s32, s32 mode) {
  Lock lock;
  if (path == nullptr) {
    lxci_Err("lxci_Open", 561, "NULL pointer is passed.");
    return nullptr;
  }
  if (mode != 0) {
    lxci_Err("lxci_Open", 565, "File open mode is illegal.");
    return nullptr;
  }
  // Without the worker an open could never finish.
  if (lxci.dlg == nullptr) {
    lxci_Err("lxci_Open", 568, "Can not create delegate.");
    return nullptr;
  }
  lxci_obj* h = nullptr;
  for (lxci_obj& c : lxci.hndl)
    if (!c.used) {
      h = &c;
      break;
    }
  if (h == nullptr) {
    lxci_Err("lxci_Open", 580, "Not enough handle resource.");
    return nullptr;
  }
  *h = lxci_obj{};
  if (lxCiAppendRtDir(h->path, path) != 0) {
    lxci_Err("lxci_Open", 570, "File name is too long.");
    return nullptr;
  }
  // Points at the handle's own copy, so the caller's string need not outlive this call.
  h->ojob.path = h->path;
  // A job that cannot be started is no error here, because the server pass tries again. The handle
  // is given out before the file is known to exist; the caller learns of a failure from
  // lxci_GetStat.
  h->job_id = ORVDLG_TryBeginInvoke(lxci.dlg, lxci_OpenJob, &h->ojob);
  h->used = 1;
  h->stat = CVFS_STAT_STANDBY;
  return h;
}

void lxci_Close(void* p) {
  Lock lock;
  if (lxci_obj* h = lxci_Check(p, "lxci_Close", 657)) lxci_CloseHndl(h);
}

s32 lxci_Seek(void* p, s32 nsct, s32 origin) {
  Lock lock;
  lxci_obj* h = lxci_Check(p, "lxci_Seek", 704);
  if (h == nullptr) return 0;
  // Added up in 64 bits so that a large offset cannot overflow before it is limited to the file.
  // With 10 sectors and pos 8, moving by 5 from the current place gives 13, which becomes 10.
  // Until the open has finished fsct is 0, so every seek ends at 0.
  s64 target = 0;
  switch (origin) {
    case CVFS_SEEK_SET: target = nsct; break;
    case CVFS_SEEK_CUR: target = (s64)h->pos + nsct; break;
    case CVFS_SEEK_END: target = (s64)h->fsct + nsct; break;
    default: target = 0; break;
  }
  h->pos = (s32)(target < 0 ? 0 : target > h->fsct ? h->fsct : target);
  return h->pos;
}

s32 lxci_Tell(void* p) {
  Lock lock;
  lxci_obj* h = lxci_Check(p, "lxci_Tell", 746);
  return h ? h->pos : 0;
}

s32 lxci_ReqRd(void* p, s32 nsct, void* buf) {
  Lock lock;
  if (p == nullptr || buf == nullptr) {
    lxci_Err("lxci_ReqRd", 779, "NULL pointer is passed.");
    return 0;
  }
  lxci_obj* h = lxci_Check(p, "lxci_ReqRd", 779);
  if (h == nullptr) return 0;
  if (nsct < 0) {
    lxci_Err("lxci_ReqRd", 787, "Illegal request size.");
    return 0;
  }
  // Nothing to read from before the open finished (or after it failed).
  if (h->stat == CVFS_STAT_TRANS || h->fp == nullptr) return 0;
  // A request larger than a signed 32-bit byte count is cut; the caller asks
  // again for the rest.
  s32 n = nsct < h->fsct - h->pos ? nsct : h->fsct - h->pos;
  // Keeps n * LXCI_SCT_LEN, used for the job's length and later for numtr, within a signed 32-bit
  // value.
  if (n > 0x7FFFFFFF / LXCI_SCT_LEN) n = 0x7FFFFFFF / LXCI_SCT_LEN;
  // At the end of the file, or for a request of 0 sectors, the read counts as complete at once
  // with no job started.
  if (n <= 0) {
    h->stat = CVFS_STAT_COMPLETE;
    h->numtr = 0;
    return 0;
  }
  // Filled before the job is started, since the worker may pick it up immediately. The caller's
  // buffer is written by the worker and must stay valid until the read ends or lxci_StopTr
  // returns.
  h->rjob = lxci_rjob{h->fp, (s64)h->pos * LXCI_SCT_LEN, static_cast<u8*>(buf), n * LXCI_SCT_LEN, 0, h->fsize};
  s32 id = ORVDLG_TryBeginInvoke(lxci.dlg, lxci_ReadJob, &h->rjob);
  // The state and pos are still unchanged here, so the caller can simply ask again.
  if (id < 0) return 0;
  h->job_id = id;
  h->stat = CVFS_STAT_TRANS;
  h->reqsct = n;
  h->numtr = 0;
  // Moves on when the request is accepted, not when it ends. The job has its own offset, so a seek
  // during the read affects only the next request.
  h->pos += n;
  return n;
}

void lxci_StopTr(void* p) {
  Lock lock;
  lxci_obj* h = lxci_Check(p, "lxci_StopTr", 872);
  if (h == nullptr) return;
  // Waits for a running read to end instead of breaking it off; numtr stays 0. A pending open is
  // left alone and goes on.
  if (h->stat == CVFS_STAT_TRANS) lxci_EndJob(h);
  // After a failed open this makes the handle pending again, so the next server pass tries the
  // file once more.
  h->stat = CVFS_STAT_STANDBY;
}

s32 lxci_GetStat(void* p) {
  Lock lock;
  lxci_obj* h = lxci_Check(p, "lxci_GetStat", 910);
  return h ? h->stat : CVFS_STAT_ERR;
}

s32 lxci_GetSctLen(void*) { return LXCI_SCT_LEN; }

void lxci_SetSctLen(void*, s32) { lxci_Err("lxCiSetSctLen", 939, "Can not change sector size."); }

s32 lxci_GetNumTr(void* p) {
  Lock lock;
  lxci_obj* h = lxci_Check(p, "lxci_GetNumTr", 964);
  return h ? h->numtr : 0;
}

s32 lxci_IsExistFile(const char* path) {
  s64 size = 0;
  return lxci_Measure(path, "lxCiIsExistFile", 416, &size) ? 1 : 0;
}

s32 lxci_OptionFunc(void* p, s32 code, intptr_t, intptr_t) {
  Lock lock;
  lxci_obj* h;
  switch (code) {
    case CVFS_OPT_NUMTR_UPPER:
      // lxci_ReqRd keeps a transfer below 2^31 bytes, so the lower part holds the whole count.
      return 0;
    case CVFS_OPT_NUMTR_LOWER:
      h = lxci_Check(p, "lxci_GetNumTrLower", 1068);
      return h ? h->numtr : 0;
    case CVFS_OPT_FILE_SIZE:
      h = lxci_Check(p, "lxci_GetFileSizeByHndl", 519);
      return h ? (s32)(h->fsize & 0x7FFFFFFF) : 0;
    case CVFS_OPT_IS_OPENED:
      h = lxci_Check(p, "lxci_IsFileOpened", 1100, "E2005060801 : NULL pointer is passed.",
                     "E2005060802 : Invalid handle is passed.");
      return h && h->fp ? 1 : 0;
    default:
      return -1;
  }
}

// Filled by position, so the order has to match CVFS_DEVIF; null marks the functions this device
// does not provide.
const CVFS_DEVIF lxci_vtbl = {
    lxci_ExecServer, lxci_EntryErrFunc, lxci_GetFileSize, nullptr, lxci_Open, lxci_Close, lxci_Seek,
    lxci_Tell, lxci_ReqRd, nullptr, lxci_StopTr, lxci_GetStat, lxci_GetSctLen, lxci_SetSctLen,
    lxci_GetNumTr, nullptr, lxci_IsExistFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, lxci_OptionFunc, nullptr,
};

}  // namespace

void lxCiInit() {
  pthread_mutex_lock(&lxci.init_mtx);
  if (lxci.init_cnt++ == 0) {
    lxci.crs = ORVCRS_Create(lxci.crs_work, sizeof lxci.crs_work);
    if (lxci.crs == nullptr) lxci_Err("lxCiInit", 180, "Can not create critical section.");
    // The first init clears the root directory, so lxCiSetRootDir has to be called after it.
    std::memset(lxci.root, 0, sizeof lxci.root);
    for (lxci_obj& h : lxci.hndl) h = lxci_obj{};
    ORVDLG_Init();
    lxci.dlg = ORVDLG_Create(lxci.dlg_work, sizeof lxci.dlg_work);
    if (lxci.dlg == nullptr) lxci_Err("lxci_Init", 203, "Can not create delegate.");
    else ORVDLG_SetSchedParam(lxci.dlg, lxci.io_policy, lxci.io_priority);
  }
  pthread_mutex_unlock(&lxci.init_mtx);
}

void lxCiFinish() {
  pthread_mutex_lock(&lxci.init_mtx);
  if (lxci.init_cnt > 0 && --lxci.init_cnt == 0) {
    {
      Lock lock;
      // Handles are closed while the worker still exists, because closing waits for their jobs.
      // The lock's scope ends before the critical section is destroyed below.
      for (lxci_obj& h : lxci.hndl)
        if (h.used) lxci_CloseHndl(&h);
    }
    if (lxci.dlg) ORVDLG_Destroy(lxci.dlg);
    lxci.dlg = nullptr;
    ORVDLG_Finish();
    if (lxci.crs) ORVCRS_Destroy(lxci.crs);
    lxci.crs = nullptr;
  }
  pthread_mutex_unlock(&lxci.init_mtx);
}

const CVFS_DEVIF* lxCiGetInterface() { return &lxci_vtbl; }

void lxCiSetRootDir(const char* path) {
  Lock lock;
  // Cleared first, so a null or too long path leaves no root directory rather than the old one.
  std::memset(lxci.root, 0, sizeof lxci.root);
  if (path == nullptr) return;
  size_t len = std::strlen(path);
  bool slash = len > 0 && path[len - 1] == '/';
  // Counts the slash that is added when missing: "disc" needs 5 characters and is stored as
  // "disc/".
  if (len + (slash ? 0 : 1) > (size_t)LXCI_MAX_PATH) {
    lxci_Err("lxCiSetRootDir", 470, "File name is too long.");
    return;
  }
  std::memcpy(lxci.root, path, len);
  if (!slash) lxci.root[len] = '/';
}

const char* lxCiGetRootDir() { return lxci.root; }

// out must hold LXCI_MAX_PATH + 1 bytes. With the root "disc/", "a.bin" becomes "disc/a.bin",
// while "/a.bin" is taken as it is. A result that does not fit leaves out empty instead of cut, so
// that no wrong file is opened.
s32 lxCiAppendRtDir(char* out, const char* path) {
  if (out == nullptr) return -1;
  int n;
  if (path == nullptr || path[0] == '\0') n = std::snprintf(out, LXCI_MAX_PATH + 1, "%s", lxci.root);
  else if (path[0] == '/') n = std::snprintf(out, LXCI_MAX_PATH + 1, "%s", path);
  else n = std::snprintf(out, LXCI_MAX_PATH + 1, "%s%s", lxci.root, path);
  if (n < 0 || n > LXCI_MAX_PATH) {
    out[0] = '\0';
    return -1;
  }
  return 0;
}

void lxCiSetIoThreadParam(s32 policy, s32 priority) {
  Lock lock;
  lxci.io_policy = policy;
  lxci.io_priority = priority;
  if (lxci.dlg) ORVDLG_SetSchedParam(lxci.dlg, policy, priority);
}
