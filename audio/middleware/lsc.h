// LSC: the loop stream controller. It streams a list of files, one after the
// other, into one stream joint without a gap, so that a decoder reading the
// joint sees one continuous stream; with its loop flag set, every file that
// has been read is entered again, so the list plays forever.
//
// An LSC drives one stream handle (osq_stm.h): for each entry it binds the
// stream to the entry's file range, limits it to the entry's sectors and
// starts it; when the stream reports the end, the next entry follows. The
// server pass (LSC_ExecServer) does this work; the stream's own server steps
// then open and read the file.
//
// States: 0 stopped, 1 waiting (running, list empty), 2 reading, 3 error (a
// stream error; the entries stay listed until LSC_Stop or LSC_Start).
// Entries: 0 waiting, 1 reading, 2 read.
//
// The list is a ring of 16 slots. The LSC keeps the caller's name pointer,
// not a copy: the string must stay valid and unchanged until its entry has
// been read; a changed string is caught by a checksum and reported on every
// pass instead of being streamed.
//
// Every public call holds the kit's library lock. Errors are formatted into
// one message and passed to the error callback (LSC_EntryErrFunc); without
// one nothing is reported.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/sj.h"

constexpr s32 LSC_MAX_OBJ = 32;
constexpr s32 LSC_MAX_ENTRY = 16;
constexpr s32 LSC_WHOLE_FILE = 0xFFFFF;  // sectors: to the end of the file

enum {
  LSC_STAT_STOP = 0,
  LSC_STAT_WAIT = 1,
  LSC_STAT_READ = 2,
  LSC_STAT_ERROR = 3,
};

enum {
  LSC_ENTRY_WAIT = 0,
  LSC_ENTRY_READ = 1,
  LSC_ENTRY_DONE = 2,
};

struct lsc_obj;
using LSC = lsc_obj*;
using LSC_CHGSTATFN = void (*)(void* obj1, void* obj2);

// Counted. The first init starts the library lock and clears the pool and
// the error callback; the last finish destroys every LSC and finishes the
// lock.
void LSC_Init();
void LSC_Finish();

// An LSC over the joint (state 0; flow limit 8/10 of the joint's size), or
// null: a null joint or no free LSC.
LSC LSC_Create(SJ sj);
void LSC_Destroy(LSC lsc);
void LSC_SetStmHndl(LSC lsc, OSQSTM stm);

// Enters a file range; returns its stream id, or -1 (16 entries listed, a
// null LSC or name).
s32 LSC_EntryFileRange(LSC lsc, const char* name, s32 attr, s32 start_sct, s32 nsct);
s32 LSC_EntryFname(LSC lsc, const char* name);
// Empties the list; only while stopped.
void LSC_ResetEntry(LSC lsc);

// A running LSC is stopped (and its list emptied) first.
void LSC_Start(LSC lsc);
// Stops the stream (waits) and empties the list; nothing on a stopped LSC.
void LSC_Stop(LSC lsc);
void LSC_Pause(LSC lsc, s32 sw);
void LSC_SetLpFlg(LSC lsc, s32 flag);
// Bytes of data in the joint at or above which the stream stops reading;
// 0 .. the joint's size.
void LSC_SetFlowLimit(LSC lsc, s32 bytes);
s32 LSC_GetFlowLimit(LSC lsc);

// State, or -1 for a null LSC.
s32 LSC_GetStat(LSC lsc);
// Entries still listed.
s32 LSC_GetNumStm(LSC lsc);
// Id of the n-th listed entry counting from the current one.
s32 LSC_GetStmId(LSC lsc, s32 n);
// By stream id, over all 16 slots (a dropped entry is found until its slot
// is reused).
const char* LSC_GetStmFname(LSC lsc, s32 id);
s32 LSC_GetStmStat(LSC lsc, s32 id);
s32 LSC_GetStmRdSct(LSC lsc, s32 id);

// The server pass over every LSC.
void LSC_ExecServer();

// Error callback (obj, text); a null function clears both.
void LSC_EntryErrFunc(ORVERR_CBFN fn, void* obj);
// Called (obj1, obj2) when the list runs empty.
void LSC_EntryChgStatFunc(LSC_CHGSTATFN fn, void* obj1, void* obj2);
