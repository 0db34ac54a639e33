// CVFS: the kit's small virtual file system. A file is named "DEVICE:path";
// the device part picks a registered device (case-insensitive, and a prefix of
// a registered name finds it), a name without one goes to the default device.
// Each device is a table of operations (CVFS_DEVIF). Reads are asynchronous
// and counted in sectors: a request starts a transfer and returns at once; the
// caller polls the handle's status.
//
// Thread rules: no lock of its own; callers hold the kit's library lock
// (osq_crs.h) around every call. Devices guard their own handles.
//
// Errors: "<call> #<n>:<text>" to the CVFS error callback (obj, text, null);
// each call then returns its failure value (null, 0, -1 or 3 as stated).
// Names longer than CVFS_MAX_PATH characters are refused as illegal file
// names, never cut.
#pragma once

#include <cstdint>

#include "base/platform/Types.h"

constexpr s32 CVFS_MAX_DEVICE = 32;
constexpr s32 CVFS_MAX_HANDLE = 40;
constexpr s32 CVFS_DEVNAME_LEN = 11;  // characters of a stored device name
constexpr s32 CVFS_DEFDEV_LEN = 8;    // characters of the default device name
constexpr s32 CVFS_MAX_PATH = 296;    // characters of a device or path part

// Transfer status of a handle.
enum {
  CVFS_STAT_STANDBY = 0,
  CVFS_STAT_COMPLETE = 1,
  CVFS_STAT_TRANS = 2,
  CVFS_STAT_ERR = 3,
};

// Seek origins (in sectors).
enum { CVFS_SEEK_SET = 0, CVFS_SEEK_CUR = 1, CVFS_SEEK_END = 2 };

// Option codes sent through OptFn1.
enum {
  CVFS_OPT_SET_CUR_VOLUME = 1,
  CVFS_OPT_ADD_VOLUME = 2,
  CVFS_OPT_DEL_VOLUME = 3,
  CVFS_OPT_NUM_FILES = 4,
  CVFS_OPT_VOLUME_INFO = 5,
  CVFS_OPT_SET_DEF_VOLUME = 6,
  CVFS_OPT_NEED_DEVNAME = 100,  // answer 1: the device wants "DEV:path" paths
  CVFS_OPT_NUMTR_UPPER = 200,
  CVFS_OPT_NUMTR_LOWER = 201,
  CVFS_OPT_FILE_SIZE = 300,
  CVFS_OPT_IDLE = 400,
  CVFS_OPT_IS_OPENED = 401,
  CVFS_OPT_CANCEL_IO = 402,
};

// The record the volume options pass instead of a handle.
struct CVFS_VOLPRM {
  intptr_t word[5];  // 0 image handle, 1 volume name, 2 the extra argument
};

using CVFS_ERRFN = void (*)(void* obj, const char* text, void* handle);

// A device's operations; a null slot is an operation the device lacks.
struct CVFS_DEVIF {
  void (*ExecServer)();
  void (*EntryErrFunc)(CVFS_ERRFN fn, void* obj);
  s32 (*GetFileSize)(const char* path);
  s32 (*GetFreeSize)();
  void* (*Open)(const char* path, s32 attr, s32 mode);
  void (*Close)(void* h);
  s32 (*Seek)(void* h, s32 nsct, s32 origin);
  s32 (*Tell)(void* h);
  s32 (*ReqRd)(void* h, s32 nsct, void* buf);
  s32 (*ReqWr)(void* h, s32 nsct, void* buf);
  void (*StopTr)(void* h);
  s32 (*GetStat)(void* h);
  s32 (*GetSctLen)(void* h);
  void (*SetSctLen)(void* h, s32 bytes);
  s32 (*GetNumTr)(void* h);
  s32 (*ChangeDir)(const char* path);
  s32 (*IsExistFile)(const char* path);
  s32 (*GetNumFiles)();
  s32 (*LoadDirInfo)(const char* path, s32 w1, s32 w2);
  s32 (*GetMaxByteRate)(void* h);
  s32 (*MakeDir)(const char* path);
  s32 (*RemoveDir)(const char* path);
  s32 (*DeleteFile)(const char* path);
  s32 (*GetFileSizeEx)(const char* path, s32 w);
  s32 (*OptFn1)(void* h, s32 code, intptr_t w1, intptr_t w2);
  s32 (*OptFn2)(void* h, s32 code, intptr_t w1, intptr_t w2);
};
using CVFS_GETIF = const CVFS_DEVIF* (*)();

struct CVFS_OBJ;
using CVFS = CVFS_OBJ*;

// Counted: the first init clears the device table, the handle pool and the
// default device; the last finish closes every open handle, then clears all.
void cvFsInit();
void cvFsFinish();
// A null function clears the callback.
void cvFsEntryErrFunc(CVFS_ERRFN fn, void* obj);

void cvFsAddDev(const char* name, CVFS_GETIF getif);
void cvFsDelDev(const char* name);
// An empty name clears the default device.
void cvFsSetDefDev(const char* name);
const char* cvFsGetDefDev();
s32 cvFsIsExistDevice(const char* name);

// Handle calls.
CVFS cvFsOpen(const char* name, s32 attr, s32 mode);
void cvFsClose(CVFS fs);
s32 cvFsSeek(CVFS fs, s32 nsct, s32 origin);
s32 cvFsTell(CVFS fs);
// Sectors the transfer will deliver; 0 when none was started.
s32 cvFsReqRd(CVFS fs, s32 nsct, void* buf);
s32 cvFsReqWr(CVFS fs, s32 nsct, void* buf);
void cvFsStopTr(CVFS fs);
// Transfer status; CVFS_STAT_ERR for a null handle or a device without it.
s32 cvFsGetStat(CVFS fs);
s32 cvFsGetSctLen(CVFS fs);
void cvFsSetSctLen(CVFS fs, s32 bytes);
s32 cvFsGetNumTr(CVFS fs);
s32 cvFsGetMaxByteRate(CVFS fs);
s32 cvFsOptFn1(CVFS fs, s32 code, intptr_t w1, intptr_t w2);
s32 cvFsOptFn2(CVFS fs, s32 code, intptr_t w1, intptr_t w2);
// -1 for a null handle; 2147483647 when the device cannot tell.
s32 cvFsGetFileSizeByHndl(CVFS fs);
// 1 when the device has no way to tell.
s32 cvFsIsFileOpened(CVFS fs);
s32 cvFsCancelIo(CVFS fs);
const char* cvFsGetDevName(CVFS fs);

// Path calls (the name is split as for cvFsOpen).
s32 cvFsGetFileSize(const char* name);  // bytes; 0 on error
s32 cvFsGetFileSizeEx(const char* name, s32 w);
s32 cvFsIsExistFile(const char* name);  // 1 or 0
s32 cvFsChangeDir(const char* name);    // -1 on error
s32 cvFsMakeDir(const char* name);
s32 cvFsRemoveDir(const char* name);
s32 cvFsDeleteFile(const char* name);
s32 cvFsLoadDirInfo(const char* name, s32 w1, s32 w2);

// Device calls (default device when the name is null or empty).
s32 cvFsGetFreeSize(const char* device);
s32 cvFsGetNumFiles(const char* device);
s32 cvFsSetCurVolume(const char* device, intptr_t image);
s32 cvFsAddVolume();
s32 cvFsAddVolumeEx(const char* device, const char* volume, intptr_t image, intptr_t w);
s32 cvFsDelVolume(const char* device, const char* volume);
s32 cvFsGetVolumeInfo(const char* device, const char* volume, void* info);
s32 cvFsSetDefVol(const char* device, const char* volume);

// Runs every registered device's server, in slot order.
void cvFsExecServer();
// Option 400 on every device.
void cvFsExecIdle();
