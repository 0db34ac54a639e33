// OSQSTM: the file streamer. A stream handle reads a file, or a sector range
// of it, through CVFS into a stream joint, sector by sector, as fast as the
// joint has room and never beyond a fill limit, so a consumer reading the
// joint is fed continuously. Streams advance in the stream server
// (OSQSTM_ExecServer), which the kit's file-system pass runs; the blocking
// calls run that pass themselves until what they wait for has happened
// (opened or failed, stopped, closed).
//
// Sectors are OSQSTM_SCT_LEN bytes. Every public call holds the kit's library
// lock. Open failures are reported through the OSQ error reporter
// (osq_err.h) and leave the handle in OSQSTM_STAT_ERR.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/sj.h"

constexpr s32 OSQSTM_MAX_OBJ = 40;
constexpr s32 OSQSTM_SCT_LEN = 2048;
constexpr s32 OSQSTM_WHOLE_FILE = 0xFFFFF;  // sector count: the whole file
constexpr s32 OSQSTM_NO_LIMIT = 0xFFFFF;    // sector limit: none
constexpr s32 OSQSTM_NRML_REQSIZE = 256;    // request sizes from here use the normal slots

enum {
  OSQSTM_STAT_STOP = 1,
  OSQSTM_STAT_EXEC = 2,
  OSQSTM_STAT_END = 3,  // everything requested has arrived
  OSQSTM_STAT_ERR = 4,
};

struct OSQSTM_OBJ;
using OSQSTM = OSQSTM_OBJ*;
using OSQSTM_EOSFN = void (*)(void* obj);

// Counted; the first init and the last finish clear all handles.
void OSQSTM_Init();
void OSQSTM_Finish();
void OSQSTM_Reset();
void OSQSTM_EntryErrFunc();

// A handle from the real-time slots (request size below 256) or the normal
// slots, or null when that part is full. With a joint, the fill limit and the
// largest chunk are the joint's size.
OSQSTM OSQSTM_Create(SJ sj, s32 reqsize);
// Stops, releases the file (both waited for) and frees the handle.
void OSQSTM_Destroy(OSQSTM stm);

// Records the file (the name is copied) and asks the server to open it;
// sectors = OSQSTM_WHOLE_FILE for the whole file. Release an earlier file
// first. A name longer than the file system takes is reported and the
// handle goes to OSQSTM_STAT_ERR.
void OSQSTM_BindFileNw(OSQSTM stm, const char* name, s32 attr, s32 start_sct, s32 nsct);
// The same, then waits until the file is open or the open failed.
void OSQSTM_BindFile(OSQSTM stm, const char* name, s32 attr, s32 start_sct, s32 nsct);
void OSQSTM_ReleaseFileNw(OSQSTM stm);
void OSQSTM_ReleaseFile(OSQSTM stm);
s32 OSQSTM_IsOpened(OSQSTM stm);
s32 OSQSTM_IsOpenReq(OSQSTM stm);
s32 OSQSTM_IsOpenedFile(OSQSTM stm);

// Reading starts at the position; with a sector limit at most that many
// sectors are read. Return 1.
s32 OSQSTM_Start(OSQSTM stm);
s32 OSQSTM_Start2(OSQSTM stm, s32 limit_sct);
void OSQSTM_StopNw(OSQSTM stm);
// Waits until the stream is stopped and holds no chunk.
void OSQSTM_Stop(OSQSTM stm);

s32 OSQSTM_Seek(OSQSTM stm, s32 sct);
s32 OSQSTM_Tell(OSQSTM stm);
s32 OSQSTM_GetCurOfst(OSQSTM stm, s32* sct);
s32 OSQSTM_GetStat(OSQSTM stm);
s32 OSQSTM_GetReadFlg(OSQSTM stm);
s32 OSQSTM_GetCvdfsStat(OSQSTM stm, s32* stat);

// End-of-stream mark in sectors (negative: the length) and its callback,
// called when the position reaches the mark.
void OSQSTM_SetEos(OSQSTM stm, s32 sct);
void OSQSTM_EntryEosFunc(OSQSTM stm, OSQSTM_EOSFN fn, void* obj);
void OSQSTM_SetSj(OSQSTM stm, SJ sj);
SJ OSQSTM_GetSj(OSQSTM stm);
void OSQSTM_SetBufSize(OSQSTM stm, s32 fill_limit, s32 max_chunk);
void OSQSTM_GetBufSize(OSQSTM stm, s32* fill_limit, s32* max_chunk);
void OSQSTM_SetReqRdSize(OSQSTM stm, s32 nsct);
// While paused no new request starts; one in flight completes.
void OSQSTM_SetPause(OSQSTM stm, s32 on);
s32 OSQSTM_GetPause(OSQSTM stm);
void OSQSTM_SetRdSct(OSQSTM stm, s32 nsct);
void OSQSTM_SetOfst(OSQSTM stm, s32 sct);
s32 OSQSTM_GetFileLen(OSQSTM stm);
s64 OSQSTM_GetFileLen64(OSQSTM stm);
s32 OSQSTM_GetFileSct(OSQSTM stm);
s32 OSQSTM_GetFad(OSQSTM stm, s32* fad);

// By name, through CVFS.
s32 OSQSTM_IsExistFile(const char* name);
s32 OSQSTM_GetFileSize(const char* name);
s64 OSQSTM_GetFileSize64(const char* name);
s32 OSQSTM_GetFsizeSct(const char* name, s32* nsct);
s32 OSQSTM_GetFsizeByte(const char* name, s32* nbyte);

// The stream server; the devices' servers; the idle step (nothing).
void OSQSTM_ExecServer();
void OSQSTM_ExecFsSvr();
void OSQSTM_ExecFsIdle();

// Streams waiting on a device: a read in flight or an open not yet done.
s32 OSQSTM_GetNumBusy();
// Failed device requests in a row of the stream's current request.
s32 OSQSTM_GetRetryCnt(OSQSTM stm);

// The end-of-stream mark (sectors) a talk handle gives its stream when it
// starts a file: enough to read the header, which then sets the real mark
// (25 at start).
void OSQT_SetEosSct(s32 nsct);
s32 OSQT_GetEosSct();

// Failed device requests in a row after which a stream gives up (default 0:
// the first failure; negative: never).
void OSQT_SetNumRetry(s32 count);
s32 OSQT_GetNumRetry();
// Slot counts of the two parts (normal: the last n of the 40 slots).
void OSQT_SetupRtimeNumStm(s32 n);
void OSQT_SetupNrmlNumStm(s32 n);
