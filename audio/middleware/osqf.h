// OSQF: the kit's file handles. A handle reads whole 2048-byte sectors of a
// file, or of a sector range of a file, asynchronously into a caller's buffer
// (OSQF_ReadNw) or stream joint (OSQF_ReadSj32); the caller polls
// OSQF_GetStat, which also runs one file-system pass, so a polling caller
// advances its own read. Each handle owns one stream handle (osq_stm.h).
//
// States: 1 stopped, 2 reading, 3 read complete, 4 error (0 for a handle that
// was never set up). A read moves the position as sectors arrive; the next
// read continues where the last one ended. Every read ends: complete, stopped
// or error.
//
// Blocking calls (open, close, stop, seek during a read, size queries before
// the open finished) hold the library lock and run the file-system passes
// themselves; the disk work happens on the disk device's worker.
//
// Errors are reported through the OSQ error reporter (osq_err.h) with the
// messages below; the call returns -3 (pointer results: null) unless noted.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/sj.h"

struct _osq_fs;

constexpr s32 OSQF_MAX_OBJ = 16;
constexpr s32 OSQF_SCT_LEN = 2048;
constexpr s32 OSQF_WHOLE_FILE = 0xFFFFF;  // sector count: the rest of the file

enum {
  OSQF_STAT_STOP = 1,
  OSQF_STAT_READ = 2,
  OSQF_STAT_COMPLETE = 3,
  OSQF_STAT_ERROR = 4,
};

// Counted; the first init clears the handles, the last finish closes them.
void OSQF_Init();
void OSQF_Finish();
void OSQF_Ocbi();
void OSQF_SetOcbiSw(s32 on);

// Waits until the file is open. Null for a null name, no free handle ("E04041201:not enough OSQF handle
// (osqf_CreateOsqFs)"), no stream slot, or a file that cannot be opened.
_osq_fs* OSQF_Open(const char* name, s32 attr);
// The handle presents sectors start_sct .. start_sct + nsct - 1 of the file
// (nsct = OSQF_WHOLE_FILE: to the end); position 0 is start_sct.
_osq_fs* OSQF_OpenRange(const char* name, s32 attr, s32 start_sct, s32 nsct);
// Like OSQF_Open without waiting; OSQF_IsOpened tells when it has finished.
_osq_fs* OSQF_OpenNw(const char* name, s32 attr);
s32 OSQF_IsOpened(_osq_fs* fs);
// Stops a running read and releases the handle (waits for both). Null is
// ignored.
void OSQF_Close(_osq_fs* fs);
void OSQF_CloseAll();

// Starts reading up to nsct sectors into buf (nsct * 2048 bytes); returns the
// sectors the read will deliver, 0 while a read runs or when nothing is left
// (the state is then 3) or the file never opened (the state is then 4), -1
// while an earlier buffer read is still attached, -2 when no ring joint is
// free.
s32 OSQF_ReadNw(_osq_fs* fs, s32 nsct, void* buf);
s32 OSQF_ReadNw32(_osq_fs* fs, s32 nsct, void* buf);
// The same into the caller's stream joint, which OSQF never destroys.
s32 OSQF_ReadSj32(_osq_fs* fs, s32 nsct, SJ sj);
s32 OSQF_ReadSj(_osq_fs* fs, s32 nsct, SJ sj);
// Stops a read and waits; the state becomes 1. Returns the position.
s32 OSQF_Stop(_osq_fs* fs);
// Asks a read to stop; the state becomes 1 once a file-system pass has seen
// the stream stopped. Returns the position.
s32 OSQF_StopNw(_osq_fs* fs);
// Origin 0 start of the range, 1 the position, 2 the end; clamped to
// 0 .. size. Stops a running read. Returns the new position.
s32 OSQF_Seek(_osq_fs* fs, s32 nsct, s32 origin);
s32 OSQF_Tell(_osq_fs* fs);
s32 OSQF_GetFsizeSct(_osq_fs* fs);
// Bytes (low 32 bits): the file's size for a whole file, sectors * 2048 for
// a range.
s32 OSQF_GetFsizeByte(_osq_fs* fs);
s64 OSQF_GetFsizeByte64(_osq_fs* fs);
// Sectors the current or last read delivered.
s32 OSQF_GetNumReadSct(_osq_fs* fs);
// One file-system pass, then the state.
s32 OSQF_GetStat(_osq_fs* fs);
// Sectors the current read asked for, and its first sector in the file.
s32 OSQF_GetNumReqSct(_osq_fs* fs, s32* start_sct);
// Sectors per device request (default 512); refused while reading.
void OSQF_SetReqRdSct(_osq_fs* fs, s32 nsct);
// 1 while a device request is outstanding.
s32 OSQF_GetStatRead(_osq_fs* fs);

s32 OSQF_IsExistFile(const char* name);
s32 OSQF_GetFileSize(const char* name);
s64 OSQF_GetFileSize64(const char* name);

// The handles' server pass (part of the file-system pass).
void OSQF_ExecServer();

// OPK archive partitions ------------------------------------------------------
//
// A partition is an OPK archive's table (opk_fmt.h) loaded into a caller-owned
// record under an id 0..255; lookups then tell, for a partition and a file id,
// which sector range of which file holds that entry. A load is started by one
// of the OSQF_LoadPt* / OSQF_LoadPartition*Nw calls and advanced, piece by
// piece, by OSQF_GetPtStat, which the caller polls until it answers 3 (loaded)
// or 4 (error). One load runs at a time. The record must stay valid (and
// 4-byte aligned) while its partition is in use and hold
// opk::PtInfoSize(files, mode) bytes; the table buffer must hold at least one
// sector and stay valid during the load.

constexpr s32 OSQF_MAX_PT = 256;
constexpr s32 OSQF_PT_FNAME_LEN = 256;  // bytes of a name out buffer

enum {
  OSQF_PTSTAT_IDLE = 1,
  OSQF_PTSTAT_LOADING = 2,
  OSQF_PTSTAT_LOADED = 3,
  OSQF_PTSTAT_ERROR = 4,
};

// Start a load: 0 once the first piece is asked for; -1 while another load
// runs or when the archive cannot be opened; -3 for a bad parameter (load
// status 4 then). The table buffer holds tbsize bytes; each piece is
// tbsize / 2048 sectors.
s32 OSQF_LoadPtNwEx(s32 ptid, const char* name, s32 attr, void* ptinfo, void* tmpbuf, s32 tbsize);
s32 OSQF_LoadPtFmgLongNwEx(s32 ptid, const char* name, s32 attr, void* ptinfo, void* tmpbuf, s32 tbsize);
// The archive is entry flid of the loaded partition parent_ptid.
s32 OSQF_LoadPtFromOpkNwEx(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo, void* tmpbuf, s32 tbsize);
s32 OSQF_LoadPtFromOpkFmgLongNwEx(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo, void* tmpbuf, s32 tbsize);
// These use the kit's own table buffer of one sector.
s32 OSQF_LoadPartitionRangeNw(s32 ptid, const char* name, s32 attr, s32 start_sct, s32 nsct, void* ptinfo);
s32 OSQF_LoadPartitionNw(s32 ptid, const char* name, s32 attr, void* ptinfo);
s32 OSQF_LoadPartitionFromOpkNw(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo);
s32 OSQF_LoadPartitionFmgLongNw(s32 ptid, const char* name, s32 attr, void* ptinfo);
s32 OSQF_LoadPartitionFromOpkFmgLongNw(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo);
// Blocking: loads in normal mode with the kit's buffer, running the kit's
// main step between polls. 0 loaded, -1 failed.
s32 OSQF_LoadPartitionEx(s32 ptid, const char* name, s32 attr, void* ptinfo);
s32 OSQF_LoadPartition(s32 ptid, const char* name, void* ptinfo, s32 rsv);
// Advances the load and gives its status (OSQF_PTSTAT_*); -3 for an id other
// than the one last loaded.
s32 OSQF_GetPtStat(s32 ptid);
// Stops a running load and closes its file; the status becomes 1.
void OSQF_StopPtLd();

// Queries on a loaded partition (-3 / null for an unknown id).
s32 OSQF_GetPtinfoSize(s32 ptid);
s32 OSQF_GetNumFilesFromPt(s32 ptid);
const char* OSQF_GetFnameFromPt(s32 ptid);
// Entry flid: the containing file's name (into OSQF_PT_FNAME_LEN bytes; may
// be null), its open attribute, the entry's first sector in that file and its
// sectors. 0, or -3 with name "", attribute 0 and -1s.
s32 OSQF_GetFnameRangeEx(s32 ptid, s32 flid, char* name, s32* attr, s32* start_sct, s32* nsct);
s32 OSQF_GetFnameRange(s32 ptid, s32 flid, char* name, s32* start_sct, s32* nsct);
// Bytes of entry flid: sectors * 2048 in normal mode, exact in long mode; -1
// on error.
s32 OSQF_GetFileSizeFromPt(s32 ptid, s32 flid);
// The count of a table that starts in buf, or -4 when buf is not an OPK
// table (at least 8 bytes are read).
s32 OSQF_GetNumFilesFromOpk(const void* buf);
// Opens entry flid as a handle over its sector range (null on a bad id).
_osq_fs* OSQF_OpenOpk(s32 ptid, s32 flid);
_osq_fs* OSQF_OpenOpkNw(s32 ptid, s32 flid);
