// OSQT: the talk library. A talk handle plays one encoded stream of up to
// two channels (OSQ, OWQ, WAV, AIFF, AU, SPSD) from a file or a sector range
// of one, an OPK archive entry, a block of memory, a stream joint the caller
// fills, or a seamless list of files. Its data path: the file streamer
// (osq_stm.h) reads sectors into the handle's input ring, the stream-joint
// decoder (osqsjd.h) decodes them into one output ring per channel, and the
// PCM output channel (osqrna.h) with its renderer moves the samples into a
// platform buffer. The handle server (OSQT_ExecServer) drives every stage.
//
// States: 0 STOP, 1 DECINFO (waiting for the header), 2 PREP (buffering),
// 3 PLAYING, 4 DECEND (decoding ended, output draining), 5 PLAYEND, 6 ERROR.
// A handle is reused by starting it again; every start stops it first.
//
// Units: volumes and send levels in tenths of a decibel (0 unchanged, -960
// and below silent); pans -15 (left) to 15 (right), -128 automatic; sample
// counts per channel; sectors of 2048 bytes.
//
// Work area (OSQT_Create): from its first 64-byte boundary, the output
// buffer (maxnch x 16576 bytes), the input buffer ((usable - maxnch x 16576
// - 292) cut toward zero to whole sectors), 36 extra bytes and a 256-byte
// name buffer. The caller keeps the area until OSQT_Destroy.
//
// Errors: a null handle is reported through the OSQ error path (osq_err.h)
// as "<code> osqt_<Name>: parameter error" and the call returns -1, 0 or
// nothing as its type allows. Other reports are named where they happen.
//
// Thread rules: every public call holds the library lock (osq_crs.h); the
// VSYNC thread's server passes take the same lock. A server callback must not
// destroy a handle (the call is refused and reported).
#pragma once

#include <sched.h>

#include "base/platform/Types.h"
#include "audio/middleware/formats/osqb.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/osqsjd.h"
#include "audio/platform/vexaapi.h"

struct _osq_talk;
using OSQT = _osq_talk*;
struct SJ_OBJ;
struct OSQSTM_OBJ;
struct OSQRNA_OBJ;

constexpr s32 OSQT_MAX_OBJ = 16;
constexpr s32 OSQT_MAX_NCH = 2;
constexpr s32 OSQT_OBUF_NSMPL = 8192;  // samples per channel
constexpr s32 OSQT_OBUF_XSMPL = 96;    // extra samples per channel
constexpr s32 OSQT_OBUF_CH_SIZE = (OSQT_OBUF_NSMPL + OSQT_OBUF_XSMPL) * 2;
constexpr s32 OSQT_IBUF_XSIZE = 36;
constexpr s32 OSQT_FNAME_SIZE = 256;
constexpr s32 OSQT_WORK_ALIGN = 64;
constexpr s32 OSQT_SCT_LEN = 2048;
constexpr s32 OSQT_WHOLE_FILE = 0xfffff;
constexpr s32 OSQT_DEF_SVR_FREQ = 30;
constexpr s32 OSQT_3D_WORK_SIZE = 16640;
// The usable work of a handle for maxnch channels and an input buffer of
// isize bytes.
constexpr s32 OSQT_CalcWorkSize(s32 maxnch, s32 isize) {
  return maxnch * OSQT_OBUF_CH_SIZE + isize + OSQT_IBUF_XSIZE + OSQT_FNAME_SIZE;
}

enum {
  OSQT_STAT_STOP = 0,
  OSQT_STAT_DECINFO = 1,
  OSQT_STAT_PREP = 2,
  OSQT_STAT_PLAYING = 3,
  OSQT_STAT_DECEND = 4,
  OSQT_STAT_PLAYEND = 5,
  OSQT_STAT_ERROR = 6,
};

// Where a stream comes from.
enum {
  OSQT_SRC_FNAME = 0,
  OSQT_SRC_OPK = 1,
  OSQT_SRC_MEM = 2,
  OSQT_SRC_SJ = 3,
  OSQT_SRC_SEAMLESS = 4,
};

enum {
  OSQT_ECODE_NONE = 0,
  OSQT_ECODE_STARVE = -1,  // read error or no data
  OSQT_ECODE_STALL = -2,   // the decoder stopped producing
};

using OSQT_SVRCBFN = void (*)(void* obj);
// fn(handle, rate, channels, total samples)
using OSQT_ENDDECINFOFN = void (*)(OSQT h, s32 sfreq, s32 nch, s32 total);

// Library -------------------------------------------------------------------

// Counted; the first call starts the kit's layers and registers the library
// servers: in the vsync class (type 2, slot 1) "osqt_exec_tsvr", which runs
// the handle server, the loop stream controllers' pass and the file-system
// pass; in the file-system and main classes two servers that do nothing.
// Returns the new use count.
s32 OSQT_Init();
// The last call destroys every handle still in use (each reported with
// "E2005041230: OSQT handle is still active.") and stops the layers.
void OSQT_Finish();
// Sets the count to 0 and initialises again.
s32 OSQT_ResetLibrary();
const char* OSQT_GetVersion();

// One file-system pass: devices, streams, file handles, streams, devices,
// idle. Returns at once when a pass is already running (a callback of the
// pass called back into the kit). Holds the library lock.
s32 OSQT_ExecFsSvr();
s32 OSQT_ExecFsServer();
// 1 while a pass runs.
s32 OSQT_IsActiveFsSvr();
void OSQT_SetFsServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj);

// The loop stream controllers' pass (lsc.h) between its two callbacks.
s32 OSQT_ExecLscSvr();
void OSQT_SetLscServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj);

// Runs file-system passes in the calling thread until done() holds; the
// blocking calls of the file layers wait this way. A call made from inside a
// pass (a callback) cannot make the pass progress, so it does not wait.
template <typename Pred>
void osqt_DriveFsUntil(Pred done) {
  while (!done()) {
    if (OSQT_IsActiveFsSvr()) return;
    OSQT_ExecFsSvr();
    if (!done()) sched_yield();
  }
}

// Ticks of the vsync thread since OSQT_Init: the time base of the vsync time
// mode.
u32 OSQT_GetVsyncCount();
void osqt_CountVsync();
// Counts one tick and runs the handle server.
void OSQT_VsyncProc();
// Stored; nothing reads it.
void OSQT_ConfigVsyncSvr(s32 flag);

void OSQT_InsertHdrSfa();
void SFA_Init();
void SFA_Finish();

// The platform buffer of a handle's renderer.
VEXAHANDLE OSQTALLFORGE_GetBufferHandle(OSQT h);
// Sends input 0 or 1 of the handle to effect slot 0..3 at a level in tenths
// of a decibel; a level at or below the renderer's floor (-96.3296 dB) frees
// the send instead of taking one.
void OSQTALLFORGE_SetSendFxLevel(OSQT h, s32 input, s32 slot, s32 level);
// Reads back through the renderer's level query, which takes speaker ports
// only: it reports the renderer's range error and gives 0.
s32 OSQTALLFORGE_GetSendFxLevel(OSQT h, s32 input, s32 slot);

// Life ------------------------------------------------------------------------

// A handle for streams of up to maxnch (1 or 2) channels over the caller's
// work area, or null: bad arguments ("E02080804 osqt_Create: parameter
// error"), 16 handles in use ("E03100801 osqt_Create: Too many handles."), a
// work area without room for the output buffer or with an input buffer
// below 0 ("E06022201 osqt_Create: Work size is too short."), or a layer
// without a free object.
OSQT OSQT_Create(s32 maxnch, void* work, s32 size);
OSQT OSQT_Create3D(void* work, s32 size);
void OSQT_Destroy(OSQT h);
void OSQT_DestroyAll();
void OSQT_CloseAllHandles();

// Start ---------------------------------------------------------------------

// The name is copied (255 characters at most; a longer name is refused with
// a report and the handle stays stopped). The file opens in the next server
// pass.
void OSQT_StartFname(OSQT h, const char* fname);
void OSQT_StartFnameRange(OSQT h, const char* fname, s32 start_sct, s32 nsct);
// An entry of a loaded OPK partition (osqf.h); an unknown entry leaves the
// handle stopped.
void OSQT_StartOpk(OSQT h, s32 ptid, s32 flid);
// A stream in memory; without a size the stream's own end ends it, so it
// must be complete.
void OSQT_StartMem(OSQT h, const void* data);
void OSQT_StartMem2(OSQT h, const void* data, s32 size);
// Entry `index` of a bank: big-endian entry count at bytes 4-7, then 8-byte
// entries whose first word is the entry's offset from the bank. An index at
// or past the count is ignored.
void OSQT_StartMemIdx(OSQT h, const void* bank, s32 index);
// OSQT_StartMem, then runs the handle server in the calling thread until the
// renderer plays, the handle has ended, or a pass changes nothing.
void OSQT_StartMemNoDelay(OSQT h, const void* data);
// The caller's joint, link switch on.
void OSQT_StartSj(OSQT h, SJ_OBJ* sj);

// Loops, links and seamless lists ----------------------------------------------
//
// A header loop repeats while the loop flag is on (the default). Turning it
// off lets the data already read play out: a repeat already in the input
// still plays, then the stream's tail. A memory or joint stream with the
// flag off plays on to its end at the loop end.
//
// A seamless list plays sector ranges of files back to back (the loop stream
// controller, lsc.h, feeds them into the input ring and the link joins
// them); with list repeat on it starts over after its last file. The
// controller keeps the caller's name pointers: the strings must stay valid
// and unchanged until their entry has been read.

void OSQT_SetLpFlg(OSQT h, s32 on);
// Loops played since the start.
s32 OSQT_GetLpCnt(OSQT h);
// "E4063001:Can't entry file <name>" when the list refuses the entry.
void OSQT_EntryFname(OSQT h, const char* fname);
void OSQT_EntryFnameRange(OSQT h, const char* fname, s32 start_sct, s32 nsct);
// "E0071301 osqt_EntryOpk: can't entry <partition> <file>" for an unknown
// entry.
void OSQT_EntryOpk(OSQT h, s32 ptid, s32 flid);
// Empties the list; only while the handle is stopped.
void OSQT_ResetEntry(OSQT h);
s32 OSQT_GetNumFiles(OSQT h);
void OSQT_SetSeamlessLp(OSQT h, s32 on);
void OSQT_StartSeamless(OSQT h);
void OSQT_ReleaseSeamless();
// One file (or range) as a list of one that repeats: the file loops without
// a gap. A null handle or name: "E02080852 osqt_StartFnameRangeLp:
// parameter error".
void OSQT_StartFnameLp(OSQT h, const char* fname);
void OSQT_StartFnameRangeLp(OSQT h, const char* fname, s32 start_sct, s32 nsct);
// Partition ids 0 to 255; a file number above 65536 is refused with
// "E0405100 osqt_StartOpkLp: parameter error".
void OSQT_StartOpkLp(OSQT h, s32 ptid, s32 flid);

// Stop and pause ------------------------------------------------------------

void OSQT_Stop(OSQT h);
void OSQT_StopWithoutLsc(OSQT h);
void OSQT_Pause(OSQT h, s32 on);
s32 OSQT_GetStatPause(OSQT h);
void OSQT_PauseAll(s32 on);
s32 OSQT_GetStatPauseAll();

// State and time --------------------------------------------------------------

s32 OSQT_GetStat(OSQT h);
// 1 in STOP, PLAYEND and ERROR.
s32 OSQT_IsCompleted(OSQT h);
s32 OSQT_IsReadyPlayStart(OSQT h);
// While on, PREP holds when ready (OSQT_IsReadyPlayStart).
void OSQT_SetWaitPlayStart(OSQT h, s32 on);
// The stream's header values; 0 in STOP and DECINFO.
s32 OSQT_GetNumSmpl(OSQT h);
s32 OSQT_GetSfreq(OSQT h);
s32 OSQT_GetNumChan(OSQT h);
s32 OSQT_GetHdrLen(OSQT h);
s32 OSQT_GetFmtBps(OSQT h);
// PLAYING and DECEND: samples played and the renderer's rate; PLAYEND: the
// stream's length and rate; else 0 and 1. The time offset is added.
void OSQT_GetTimeSfreq(OSQT h, s32* nsmpl, s32* sfreq);
// The same, or vsync ticks x 100 and the mode's unit in a time mode.
void OSQT_GetTime(OSQT h, s32* count, s32* unit);
// Hundredths of a second.
s32 OSQT_GetTimeReal(OSQT h);
// Decoded + linked samples less those waiting in the first output ring
// (counted twice), never below 0.
void OSQT_GetTimeSfreq2(OSQT h, s32* nsmpl, s32* sfreq);
void OSQT_SetTimeOfst(OSQT h, s32 nsmpl);
s32 OSQT_GetTimeOfst(OSQT h);
// 1: unit 5994, 2: unit 5000, 0: off.
void OSQT_SetTimeMode(s32 mode);
s32 OSQT_GetDecNumSmpl(OSQT h);
s32 OSQT_GetDecDtLen(OSQT h);

// Level and position ----------------------------------------------------------

// Sent with the header's default volume added while the header info switch
// is on.
void OSQT_SetOutVol(OSQT h, s32 vol);
s32 OSQT_GetOutVol(OSQT h);
s32 OSQT_GetDefOutVol(OSQT h);
s32 OSQT_GetDefOutPan(OSQT h, s32 ch);
const u8* OSQT_GetDataId(OSQT h);
// -128: automatic (the header's pan, or -15/+15 for a stereo stream).
void OSQT_SetOutPan(OSQT h, s32 ch, s32 pan);
s32 OSQT_GetOutPan(OSQT h, s32 ch);
void OSQT_SetOutBalance(OSQT h, s32 balance);
s32 OSQT_GetOutBalance(OSQT h);
// Every handle's stored pans are applied again (mono: pan 0).
void OSQT_SetOutputMono(s32 flag);
void OSQT_SetAinfSw(OSQT h, s32 on);
s32 OSQT_GetAinfSw(OSQT h);

// Input and buffering ---------------------------------------------------------

// Reload sectors = min(input sectors, ((floor(seconds x rate) / 32) x nch x
// 18) / 2048).
void OSQT_SetReloadTime(OSQT h, float seconds, s32 nch, s32 sfreq);
// 0.85 x input sectors.
void OSQT_ResetReloadTime(OSQT h);
void OSQT_SetReloadSct(OSQT h, s32 nsct);
s32 OSQT_GetReloadSct(OSQT h);
s32 OSQT_GetNumSctIbuf(OSQT h);
s32 OSQT_GetNumSmplObuf(OSQT h, s32 ch);
float OSQT_GetIbufRemainTime(OSQT h);
s32 OSQT_IsIbufSafety(OSQT h);
SJ_OBJ* OSQT_GetInputSj(OSQT h);
OSQSTM_OBJ* OSQT_GetStm(OSQT h);
OSQRNA_OBJ* OSQT_GetRna(OSQT h);
s32 OSQT_GetStatRead(OSQT h);
// The stream's retry count of failed reads.
s32 OSQT_GetNumErr(OSQT h);
void OSQT_TermSupply(OSQT h);
// Zero bytes into the current input's free space, in whole units of nch x 18
// bytes, (nsmpl / 32) units at most; the samples inserted (32 per unit).
s32 OSQT_InsertSilence(OSQT h, s32 nch, s32 nsmpl);
// 1 when the bytes start an OSQ header that decodes (hdrlen: its length).
s32 OSQT_IsHeader(const u8* buf, s32 len, s32* hdrlen);
// 1 when the bytes start an end code (n: len).
s32 OSQT_IsEndcode(const u8* buf, s32 len, s32* n);
// The header's data id (read from 2048 bytes) in a static 16-byte buffer,
// or null.
const u8* OSQT_GetDataIdFromMem(const u8* buf);

// Decoder options -------------------------------------------------------------

void OSQT_SetDecErrMode(s32 mode);
s32 OSQT_GetDecErrMode();
// Decode concatenated streams without stopping (loops, links and seamless
// lists).
void OSQT_SetLnkSw(OSQT h, s32 on);
s32 OSQT_GetLnkSw(OSQT h);
void OSQT_EntryFltFunc(OSQT h, OSQSJD_FLTFN fn, void* obj);
void OSQT_SetCbDec(OSQT h, OSQB_DECFN fn, void* obj);
s32 OSQT_AdjustSmpl(OSQT h, s32 n);
void OSQT_SetEndlessPlaySw(OSQT h, s32 on);
s32 OSQT_GetEndlessPlaySw(OSQT h);
void OSQT_SetDefFmt(OSQT h);
void OSQT_SetKeyString(OSQT h, const char* key);
void OSQT_SetDefKeyString(const char* key);

// Server and errors -----------------------------------------------------------

// One pass: every decoder, every handle's state step and read checks, every
// output channel. Returns at once inside another pass or while a handle is
// being destroyed.
void OSQT_ExecServer();
void OSQT_ExecDecServer();
void OSQT_ExecHndl(OSQT h);
void OSQT_SetServerCallback(OSQT_SVRCBFN start, void* start_obj, OSQT_SVRCBFN end, void* end_obj);
// Handle server passes per second that the decode limit assumes (default
// 30). 0 and negative values are refused with a parameter error and the old
// frequency stays.
void OSQT_SetDefSvrFreq(s32 freq);
void OSQT_SetSvrFreq(OSQT h, s32 freq);
s32 OSQT_GetErrCode(OSQT h);
void OSQT_ClearErrCode(OSQT h);
// 0 none, 1 stop (default), 2 replay.
void OSQT_SetAutoRcvr(OSQT h, s32 mode);
void OSQT_EntryErrFunc(ORVERR_CBFN fn, void* obj);
// Stall and starvation checks, one call per server pass.
void OSQT_ExecErrChk(OSQT h);
// Returns the previous callback.
OSQT_ENDDECINFOFN OSQT_SetCbEndDecinfo(OSQT_ENDDECINFOFN fn);
s32 OSQT_DiscardSmpl(OSQT h, s32 nsmpl);
void OSQT_SetTranspose(OSQT h, s32 transpose);
s32 OSQT_GetTranspose(OSQT h);
void OSQT_SetDrctLvl(OSQT h, s32 level);
s32 OSQT_GetDrctLvl(OSQT h);
void OSQT_SetFx(OSQT h, s32 a, s32 b);
void OSQT_GetFx(OSQT h, s32* a, s32* b);
void OSQT_SetFilter(OSQT h, s32 a, s32 b);
void OSQT_GetFilter(OSQT h, s32* a, s32* b);

// Speaker sends -----------------------------------------------------------------

// Levels in tenths of a decibel. Each holds the library lock; a null handle
// or one not in use is reported and changes nothing (the get gives 0).
void OSQT_SetSendSpeakerLevel(OSQT h, s32 input, s32 speaker, s32 level);
s32 OSQT_GetSendSpeakerLevel(OSQT h, s32 input, s32 speaker);
void OSQT_ResetAllSendSpeakerLevel(OSQT h);
