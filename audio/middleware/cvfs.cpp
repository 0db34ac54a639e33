/*
 * Routes file calls to registered devices, each described by a table of function pointers. A path
 * call splits the device from the name, finds its table and calls the matching slot; opening a
 * file also ties the table and the device's own handle to an entry of a fixed handle array,
 * through which later calls go. Devices, handles, the default device and the error callback share
 * one global object, which takes no lock here. cvFsInit must come before devices are added, since
 * the first one clears the tables.
 */
#include "audio/middleware/cvfs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <type_traits>

struct CVFS_OBJ {
  // Copied from the device at open, so an open handle still reaches its functions after cvFsDelDev
  // removes the device entry.
  const CVFS_DEVIF* vtbl;
  void* dev;  // the device's own handle; null: free
};

namespace {

struct cvfs_dev {
  const CVFS_DEVIF* vtbl;
  char name[CVFS_DEVNAME_LEN + 1];  // upper case; empty: free slot
};

struct Cvfs {
  s32 init_cnt = 0;
  cvfs_dev dev[CVFS_MAX_DEVICE] = {};
  CVFS_OBJ hndl[CVFS_MAX_HANDLE] = {};
  // Upper case; empty means no default device.
  char defdev[CVFS_DEFDEV_LEN + 1] = {};
  // cvfs_Clear leaves the callback and its object alone, so they survive cvFsInit and cvFsFinish.
  CVFS_ERRFN errfn = nullptr;
  void* errobj = nullptr;
};

Cvfs cvfs;

// Builds texts such as "cvFsOpen #6:can not open file"; snprintf cuts them at 127 characters.
// Without a callback the error is dropped.
void cvfs_Err(const char* fn, int no, const char* text) {
  if (cvfs.errfn == nullptr) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s #%d:%s", fn, no, text);
  cvfs.errfn(cvfs.errobj, buf, nullptr);
}

// Devices report their own errors through this, with their handle.
void cvfs_Forward(void*, const char* text, void* handle) {
  if (cvfs.errfn) cvfs.errfn(cvfs.errobj, text, handle);
}

void cvfs_Clear() {
  // All zero is the free state of both tables: an empty device name and a null dev.
  std::memset(cvfs.dev, 0, sizeof cvfs.dev);
  std::memset(cvfs.hndl, 0, sizeof cvfs.hndl);
  std::memset(cvfs.defdev, 0, sizeof cvfs.defdev);
}

// Upper-cased copy of at most n characters; false when the name is longer.
bool cvfs_Upper(const char* name, char* out, size_t n) {
  size_t len = std::strlen(name);
  if (len > n) return false;
  // The loop includes the terminator, so out needs room for n + 1 characters. The cast matters
  // because toupper is undefined for negative char values.
  for (size_t i = 0; i <= len; i++) out[i] = (char)std::toupper((unsigned char)name[i]);
  return true;
}

// The first device whose stored name starts with `name` (already upper case).
cvfs_dev* cvfs_FindDev(const char* name) {
  size_t len = std::strlen(name);
  // An empty prefix would match the first device in the table, so it is refused. For other names
  // "MF" finds "MFS", and the lower table index wins when several match.
  if (len == 0) return nullptr;
  for (cvfs_dev& d : cvfs.dev)
    if (d.name[0] != '\0' && std::strncmp(d.name, name, len) == 0) return &d;
  return nullptr;
}

bool cvfs_ValidHndl(CVFS fs) {
  // Null and pointers from outside the array are turned away before fs is read; a closed handle
  // then fails on its null dev.
  if (fs < &cvfs.hndl[0] || fs >= &cvfs.hndl[CVFS_MAX_HANDLE]) return false;
  return fs->dev != nullptr;
}

enum Resolve { RES_OK, RES_ILLEGAL_NAME, RES_NOT_FOUND };

struct Resolved {
  const CVFS_DEVIF* vtbl;
  char path[CVFS_MAX_PATH + 1];
};

// Splits "DEVICE:path" and finds the device. A one-letter device part is a
// drive letter and stays in the path; an unknown device falls back to the
// default device with the complete name as the path.
Resolve cvfs_Resolve(const char* name, Resolved* out) {
  // The length check comes first because dev below has room for just CVFS_MAX_PATH characters.
  if (name == nullptr || std::strlen(name) > (size_t)CVFS_MAX_PATH) return RES_ILLEGAL_NAME;
  char dev[CVFS_MAX_PATH + 1] = {};
  const char* path = name;
  const char* colon = std::strchr(name, ':');
  // ":a.bin" has an empty device part, so it goes to the default device with the path "a.bin".
  if (colon != nullptr && colon - name != 1) {
    for (const char* p = name; p < colon; p++) dev[p - name] = (char)std::toupper((unsigned char)*p);
    path = colon + 1;
  }
  // Catches both an empty name and a device without a path, such as "MFS:".
  if (*path == '\0') return RES_ILLEGAL_NAME;
  bool given = dev[0] != '\0';
  // With no default set, dev stays empty and the lookup below finds nothing.
  if (!given) std::memcpy(dev, cvfs.defdev, sizeof cvfs.defdev);
  cvfs_dev* d = cvfs_FindDev(dev);
  if (d == nullptr) {
    // If ABC is not registered and the default is MFS, "ABC:x.bin" goes to MFS with "ABC:x.bin" as
    // its path. A name that gave no device has already tried the default, so it fails at once.
    if (!given || (d = cvfs_FindDev(cvfs.defdev)) == nullptr) return RES_NOT_FOUND;
    path = name;
    std::memcpy(dev, cvfs.defdev, sizeof cvfs.defdev);
  }
  out->vtbl = d->vtbl;
  // The device is asked with a null handle, since no file is open yet. The prefix it gets is the
  // upper-cased text as given, not the registered name: "mf:x" becomes "MF:x" even when it matched
  // "MFS".
  bool with_dev = d->vtbl->OptFn1 && d->vtbl->OptFn1(nullptr, CVFS_OPT_NEED_DEVNAME, 0, 0) == 1;
  int n = with_dev ? std::snprintf(out->path, sizeof out->path, "%s:%s", dev, path)
                   : std::snprintf(out->path, sizeof out->path, "%s", path);
  // snprintf returns the full length needed, so a path that grew too long through the prefix is
  // rejected rather than passed on cut short.
  return n < 0 || n > CVFS_MAX_PATH ? RES_ILLEGAL_NAME : RES_OK;
}

// The device table of a handle, when it is valid and has the slot.
template <typename Slot>
const CVFS_DEVIF* cvfs_HndlIf(CVFS fs, const char* fn, Slot CVFS_DEVIF::*slot, int no_hndl = 1) {
  if (!cvfs_ValidHndl(fs)) {
    cvfs_Err(fn, no_hndl, "handle error");
    return nullptr;
  }
  // The missing slot is reported with the number after no_hndl: 1 and 2 by default, 3 and 4 for
  // cvFsSetSctLen.
  if (fs->vtbl->*slot == nullptr) {
    cvfs_Err(fn, no_hndl + 1, "vtbl error");
    return nullptr;
  }
  return fs->vtbl;
}

// How a path call reports a device it cannot resolve.
struct NotFound {
  const char* fn;
  int no;
  const char* text;
};

// Fills r and returns the table only when the wanted slot exists, so callers can call through it
// without another test. Failures are reported here, and the caller just returns its own failure
// value.
template <typename Slot>
const CVFS_DEVIF* cvfs_PathIf(const char* name, const char* fn, Slot CVFS_DEVIF::*slot, Resolved* r,
                              NotFound nf = {nullptr, 3, "device not found"}) {
  switch (cvfs_Resolve(name, r)) {
    case RES_ILLEGAL_NAME:
      cvfs_Err(fn, 1, "illegal file name");
      return nullptr;
    case RES_NOT_FOUND:
      cvfs_Err(nf.fn ? nf.fn : fn, nf.no, nf.text);
      return nullptr;
    case RES_OK:
      break;
  }
  if (r->vtbl->*slot == nullptr) {
    cvfs_Err(fn, 4, "vtbl error");
    return nullptr;
  }
  return r->vtbl;
}

// A path call: the name resolved, the device's slot called with the path and
// the other arguments, or `fail` after a report.
template <typename... A>
s32 cvfs_PathCallNf(const char* name, const char* fn, NotFound nf, s32 (*CVFS_DEVIF::*slot)(const char*, A...),
                    s32 fail, std::type_identity_t<A>... args) {
  Resolved r;
  const CVFS_DEVIF* f = cvfs_PathIf(name, fn, slot, &r, nf);
  return f ? (f->*slot)(r.path, args...) : fail;
}

// type_identity_t keeps the arguments out of template deduction: A comes from the slot's signature
// alone, and the arguments convert to those types.
template <typename... A>
s32 cvfs_PathCall(const char* name, const char* fn, s32 (*CVFS_DEVIF::*slot)(const char*, A...), s32 fail,
                  std::type_identity_t<A>... args) {
  return cvfs_PathCallNf(name, fn, NotFound{nullptr, 3, "device not found"}, slot, fail, args...);
}

// The upper-cased device name of a device call: the default device for a
// null or empty name; empty when the name cannot be a device name.
void cvfs_DevName(const char* device, char (&up)[CVFS_MAX_PATH + 1]) {
  up[0] = '\0';
  // Copies the whole default name with its terminator; if no default is set, the result is empty
  // and the later lookup fails.
  if (device == nullptr || device[0] == '\0') std::memcpy(up, cvfs.defdev, sizeof cvfs.defdev);
  else if (!cvfs_Upper(device, up, CVFS_MAX_PATH)) up[0] = '\0';
}

cvfs_dev* cvfs_DevByName(const char* device, const char* fn) {
  char up[CVFS_MAX_PATH + 1];
  cvfs_DevName(device, up);
  cvfs_dev* d = cvfs_FindDev(up);
  if (d == nullptr) cvfs_Err(fn, 5, "device not found");
  return d;
}

// Runs a counting slot on every device that matches the name; the last
// answer counts.
s32 cvfs_EachDev(const char* device, const char* fn, s32 (*CVFS_DEVIF::*slot)()) {
  char up[CVFS_MAX_PATH + 1];
  cvfs_DevName(device, up);
  size_t len = std::strlen(up);
  bool found = false;
  s32 result = 0;
  for (cvfs_dev& d : cvfs.dev) {
    // An empty name matches no device here, so the call ends in "device not found".
    if (len == 0 || d.name[0] == '\0' || std::strncmp(d.name, up, len) != 0) continue;
    found = true;
    // A device without the slot is reported but leaves the answer of an earlier match in place;
    // with no answer at all the result is 0.
    if (d.vtbl->*slot == nullptr) cvfs_Err(fn, 6, "vtbl error");
    else result = (d.vtbl->*slot)();
  }
  if (!found) cvfs_Err(fn, 5, "device not found");
  return result;
}

// A volume option on a device: -1 when the device has none.
s32 cvfs_Volume(const char* device, const char* fn, s32 code, intptr_t w0, intptr_t w1, intptr_t w2) {
  cvfs_dev* d = cvfs_DevByName(device, fn);
  if (d == nullptr || d->vtbl->OptFn1 == nullptr) return -1;
  // The option receives this block in place of a file handle. It lives on the stack, so the
  // pointer is valid only during the call.
  CVFS_VOLPRM prm = {{w0, w1, w2, 0, 0}};
  return d->vtbl->OptFn1(&prm, code, 0, 0);
}

}  // namespace

void cvFsInit() {
  // Calls nest: only the first clears the tables, so a later one keeps registered devices and open
  // files.
  if (cvfs.init_cnt++ == 0) cvfs_Clear();
}

void cvFsFinish() {
  // A Finish without an Init is ignored, and only the last one goes on.
  if (cvfs.init_cnt == 0 || --cvfs.init_cnt > 0) return;
  // Files still open are closed through their devices first, because clearing the table loses the
  // device handles.
  for (CVFS_OBJ& h : cvfs.hndl)
    if (h.dev != nullptr && h.vtbl->Close) h.vtbl->Close(h.dev);
  cvfs_Clear();
}

void cvFsEntryErrFunc(CVFS_ERRFN fn, void* obj) {
  cvfs.errfn = fn;
  // Removing the callback also drops its object, so no old pointer is kept.
  cvfs.errobj = fn ? obj : nullptr;
}

void cvFsAddDev(const char* name, CVFS_GETIF getif) {
  char up[CVFS_MAX_PATH + 1];
  if (name == nullptr || name[0] == '\0' || !cvfs_Upper(name, up, CVFS_MAX_PATH)) {
    cvfs_Err("cvFsAddDev", 1, "illegal device name");
    return;
  }
  const CVFS_DEVIF* vtbl = getif ? getif() : nullptr;
  if (vtbl == nullptr) {
    cvfs_Err("cvFsAddDev", 2, "illegal I/F func name");
    return;
  }
  // Longer names are cut to CVFS_DEVNAME_LEN before the lookup, so two names that differ only
  // after that point count as the same device.
  up[CVFS_DEVNAME_LEN] = '\0';
  // When the name already finds a device, that entry keeps its table and no slot is used; the
  // error callback below is still handed to the interface just obtained.
  if (cvfs_FindDev(up) == nullptr) {
    cvfs_dev* slot = nullptr;
    for (cvfs_dev& d : cvfs.dev)
      if (d.name[0] == '\0') {
        slot = &d;
        break;
      }
    if (slot == nullptr) {
      cvfs_Err("cvFsAddDev", 3, "can not add device");
      return;
    }
    slot->vtbl = vtbl;
    std::memcpy(slot->name, up, sizeof slot->name);
  }
  if (vtbl->EntryErrFunc) vtbl->EntryErrFunc(cvfs_Forward, nullptr);
}

void cvFsDelDev(const char* name) {
  char up[CVFS_MAX_PATH + 1];
  if (name == nullptr || !cvfs_Upper(name, up, CVFS_MAX_PATH)) {
    cvfs_Err("cvFsDelDev", 1, "illegal device name");
    return;
  }
  // Matches by prefix like the other lookups, and removes just the first match. The slot left
  // empty is reused by the next cvFsAddDev, which can change the order in which prefixes match.
  if (cvfs_dev* d = cvfs_FindDev(up)) *d = cvfs_dev{};
}

void cvFsSetDefDev(const char* name) {
  char up[CVFS_MAX_PATH + 1];
  if (name == nullptr || !cvfs_Upper(name, up, CVFS_MAX_PATH) || std::strlen(up) > (size_t)CVFS_DEFDEV_LEN) {
    cvfs_Err("cvFsSetDefDev", 1, "illegal device name");
    return;
  }
  // An empty name skips the lookup and clears the default; any other must already be registered.
  if (up[0] != '\0' && cvfs_FindDev(up) == nullptr) {
    cvfs_Err("cvFsSetDefDev", 2, "unknown device name");
    return;
  }
  // Copies only the used part, since up is sized for a path and may be larger than defdev.
  std::memcpy(cvfs.defdev, up, std::strlen(up) + 1);
}

// Points into the global state, so the text changes with the next cvFsSetDefDev; it is empty when
// no default is set.
const char* cvFsGetDefDev() { return cvfs.defdev; }

s32 cvFsIsExistDevice(const char* name) {
  char up[CVFS_MAX_PATH + 1];
  if (name == nullptr || !cvfs_Upper(name, up, CVFS_MAX_PATH)) return 0;
  return cvfs_FindDev(up) ? 1 : 0;
}

CVFS cvFsOpen(const char* name, s32 attr, s32 mode) {
  Resolved r;
  Resolve res = cvfs_Resolve(name, &r);
  if (res == RES_ILLEGAL_NAME) {
    cvfs_Err("cvFsOpen", 1, "illegal file name");
    return nullptr;
  }
  // The handle is looked for before RES_NOT_FOUND is reported, so with a full table an unknown
  // device gives error 3, not 4.
  CVFS fs = nullptr;
  for (CVFS_OBJ& h : cvfs.hndl)
    if (h.dev == nullptr) {
      fs = &h;
      break;
    }
  if (fs == nullptr) {
    cvfs_Err("cvFsOpen", 3, "can not allocate handle");
    return nullptr;
  }
  if (res == RES_NOT_FOUND) {
    cvfs_Err("cvFsOpen", 4, "device not found");
    return nullptr;
  }
  if (r.vtbl->Open == nullptr) {
    cvfs_Err("cvFsOpen", 5, "vtbl error");
    return nullptr;
  }
  // The entry is filled only after the device has opened the file; until then its dev stays null,
  // so a failed open uses up no handle.
  void* dev = r.vtbl->Open(r.path, attr, mode);
  if (dev == nullptr) {
    cvfs_Err("cvFsOpen", 6, "can not open file");
    return nullptr;
  }
  *fs = CVFS_OBJ{r.vtbl, dev};
  return fs;
}

void cvFsClose(CVFS fs) {
  if (const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsClose", &CVFS_DEVIF::Close)) f->Close(fs->dev);
  // The entry is freed even if the device has no Close slot, which the line above reports. The
  // second check keeps an invalid pointer from being written through.
  if (cvfs_ValidHndl(fs)) *fs = CVFS_OBJ{};
}

s32 cvFsSeek(CVFS fs, s32 nsct, s32 origin) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsSeek", &CVFS_DEVIF::Seek);
  return f ? f->Seek(fs->dev, nsct, origin) : 0;
}

s32 cvFsTell(CVFS fs) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsTell", &CVFS_DEVIF::Tell);
  return f ? f->Tell(fs->dev) : 0;
}

s32 cvFsReqRd(CVFS fs, s32 nsct, void* buf) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsReqRd", &CVFS_DEVIF::ReqRd);
  return f ? f->ReqRd(fs->dev, nsct, buf) : 0;
}

s32 cvFsReqWr(CVFS fs, s32 nsct, void* buf) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsReqWr", &CVFS_DEVIF::ReqWr);
  return f ? f->ReqWr(fs->dev, nsct, buf) : 0;
}

void cvFsStopTr(CVFS fs) {
  if (const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsStopTr", &CVFS_DEVIF::StopTr)) f->StopTr(fs->dev);
}

s32 cvFsGetStat(CVFS fs) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsGetStat", &CVFS_DEVIF::GetStat);
  // A bad handle or missing slot gives the error status here, not the 0 of the neighbouring calls,
  // so a polling caller can tell it from an ordinary state.
  return f ? f->GetStat(fs->dev) : CVFS_STAT_ERR;
}

s32 cvFsGetSctLen(CVFS fs) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsGetSctLen", &CVFS_DEVIF::GetSctLen);
  return f ? f->GetSctLen(fs->dev) : 0;
}

void cvFsSetSctLen(CVFS fs, s32 bytes) {
  // The 3 makes the reports #3 for a bad handle and #4 for a missing slot.
  if (const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsSetSctLen", &CVFS_DEVIF::SetSctLen, 3)) f->SetSctLen(fs->dev, bytes);
}

s32 cvFsGetNumTr(CVFS fs) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsGetNumTr", &CVFS_DEVIF::GetNumTr);
  return f ? f->GetNumTr(fs->dev) : 0;
}

s32 cvFsGetMaxByteRate(CVFS fs) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsGetMaxByteRate", &CVFS_DEVIF::GetMaxByteRate);
  return f ? f->GetMaxByteRate(fs->dev) : 0;
}

s32 cvFsOptFn1(CVFS fs, s32 code, intptr_t w1, intptr_t w2) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsOptFn1", &CVFS_DEVIF::OptFn1);
  return f ? f->OptFn1(fs->dev, code, w1, w2) : 0;
}

s32 cvFsOptFn2(CVFS fs, s32 code, intptr_t w1, intptr_t w2) {
  const CVFS_DEVIF* f = cvfs_HndlIf(fs, "cvFsOptFn2", &CVFS_DEVIF::OptFn2);
  return f ? f->OptFn2(fs->dev, code, w1, w2) : 0;
}

s32 cvFsGetFileSizeByHndl(CVFS fs) {
  if (!cvfs_ValidHndl(fs)) {
    cvfs_Err("cvFsGetFileSizeByHndl", 1, "handle error");
    return -1;
  }
  // Without the option slot the size is unknown, and the largest s32 is returned; a bad handle
  // gives -1.
  if (fs->vtbl->OptFn1 == nullptr) return 2147483647;
  return fs->vtbl->OptFn1(fs->dev, CVFS_OPT_FILE_SIZE, 0, 0);
}

s32 cvFsIsFileOpened(CVFS fs) {
  if (!cvfs_ValidHndl(fs)) {
    cvfs_Err("cvFsIsFileOpened", 1, "handle error");
    return 0;
  }
  // A device that cannot be asked counts as opened, because a valid handle exists only after a
  // successful open.
  if (fs->vtbl->OptFn1 == nullptr) return 1;
  return fs->vtbl->OptFn1(fs->dev, CVFS_OPT_IS_OPENED, 0, 0);
}

s32 cvFsCancelIo(CVFS fs) {
  // Unlike the calls above, a bad handle is not reported here; it just gives 0.
  if (!cvfs_ValidHndl(fs) || fs->vtbl->OptFn1 == nullptr) return 0;
  return fs->vtbl->OptFn1(fs->dev, CVFS_OPT_CANCEL_IO, 0, 0);
}

const char* cvFsGetDevName(CVFS fs) {
  if (!cvfs_ValidHndl(fs)) {
    cvfs_Err("cvFsGetDevName", 1, "handle error");
    return nullptr;
  }
  // The name is found through the function table, so of two devices sharing one table the earlier
  // entry is returned. Null comes back when no registered device uses the table any more.
  for (const cvfs_dev& d : cvfs.dev)
    if (d.name[0] != '\0' && d.vtbl == fs->vtbl) return d.name;
  return nullptr;
}

s32 cvFsGetFileSize(const char* name) {
  return cvfs_PathCall(name, "cvFsGetFileSize", &CVFS_DEVIF::GetFileSize, 0);
}

s32 cvFsGetFileSizeEx(const char* name, s32 w) {
  return cvfs_PathCall(name, "cvFsGetFileSizeEx", &CVFS_DEVIF::GetFileSizeEx, 0, w);
}

s32 cvFsIsExistFile(const char* name) { return cvfs_PathCall(name, "cvFsIsExistFile", &CVFS_DEVIF::IsExistFile, 0); }

// The calls that change directories or files fail with -1, while the size and existence queries
// fail with 0.
s32 cvFsChangeDir(const char* name) { return cvfs_PathCall(name, "cvFsChangeDir", &CVFS_DEVIF::ChangeDir, -1); }

s32 cvFsMakeDir(const char* name) { return cvfs_PathCall(name, "cvFsMakeDir", &CVFS_DEVIF::MakeDir, -1); }

s32 cvFsRemoveDir(const char* name) { return cvfs_PathCall(name, "cvFsRemoveDir", &CVFS_DEVIF::RemoveDir, -1); }

s32 cvFsDeleteFile(const char* name) { return cvfs_PathCall(name, "cvFsDeleteFile", &CVFS_DEVIF::DeleteFile, -1); }

s32 cvFsLoadDirInfo(const char* name, s32 w1, s32 w2) {
  // An unresolved device is reported as "cvFsIsExistFile #2:illegal device name"; the other errors
  // carry this function's own name.
  return cvfs_PathCallNf(name, "cvFsLoadDirInfo", {"cvFsIsExistFile", 2, "illegal device name"},
                         &CVFS_DEVIF::LoadDirInfo, -1, w1, w2);
}

// With several devices matching the prefix, the value is that of the last one that has the slot,
// not a sum.
s32 cvFsGetFreeSize(const char* device) { return cvfs_EachDev(device, "cvFsGetFreeSize", &CVFS_DEVIF::GetFreeSize); }

s32 cvFsGetNumFiles(const char* device) { return cvfs_EachDev(device, "cvFsGetNumFiles", &CVFS_DEVIF::GetNumFiles); }

s32 cvFsSetCurVolume(const char* device, intptr_t image) {
  return cvfs_Volume(device, "cvFsSetCurVolume", CVFS_OPT_SET_CUR_VOLUME, image, 0, 0);
}

s32 cvFsAddVolume() { return 0; }

s32 cvFsAddVolumeEx(const char* device, const char* volume, intptr_t image, intptr_t w) {
  // The volume calls share one layout: image first, volume name second, and the extra word or info
  // pointer third.
  return cvfs_Volume(device, "cvFsAddVolumeEx", CVFS_OPT_ADD_VOLUME, image, (intptr_t)volume, w);
}

s32 cvFsDelVolume(const char* device, const char* volume) {
  return cvfs_Volume(device, "cvFsDelVolume", CVFS_OPT_DEL_VOLUME, 0, (intptr_t)volume, 0);
}

s32 cvFsGetVolumeInfo(const char* device, const char* volume, void* info) {
  return cvfs_Volume(device, "cvFsGetVolumeInfo", CVFS_OPT_VOLUME_INFO, 0, (intptr_t)volume, (intptr_t)info);
}

s32 cvFsSetDefVol(const char* device, const char* volume) {
  return cvfs_Volume(device, "cvFsSetDefVol", CVFS_OPT_SET_DEF_VOLUME, 0, (intptr_t)volume, 0);
}

void cvFsExecServer() {
  // Runs for each registered device that has the slot, whether or not it has files open.
  for (const cvfs_dev& d : cvfs.dev)
    if (d.name[0] != '\0' && d.vtbl->ExecServer) d.vtbl->ExecServer();
}

void cvFsExecIdle() {
  // Idle work goes through the option slot with a null handle, so a device's OptFn1 must accept
  // null for this code. Its answer is ignored.
  for (const cvfs_dev& d : cvfs.dev)
    if (d.name[0] != '\0' && d.vtbl->OptFn1) d.vtbl->OptFn1(nullptr, CVFS_OPT_IDLE, 0, 0);
}
