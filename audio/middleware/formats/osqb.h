// OSQB: the base decoder. One handle turns the bytes of one stream into
// 16-bit PCM in planar form: it recognises the format from the first bytes
// (OSQ or OWQ header, then SPSD, WAV, AIFF, AU), sets itself up from the
// header, and decodes runs of input into a caller's PCM buffer. OSQ ADPCM is
// decoded through the handle's prediction decoder (osqpd.h); OWQ goes to an
// OWQ decoder attached by the talk layer (the entry points below); the
// uncompressed containers are converted here (pcm_hdr.h).
//
// The driver (the stream-joint decoder) runs one stream like this:
//
//   OSQB_DecodeHeader(h, first bytes, n)   -> header length, 0: more data
//   per run: OSQB_EntryData(h, data, len); OSQB_Start(h);
//            OSQB_ExecHndl(h) until OSQB_GetStat(h) == OSQB_STAT_END;
//            read OSQB_GetDecDtLen / OSQB_GetDecNumSmpl; OSQB_Reset(h)
//   OSQB_Stop(h) abandons a run.
//
// Each run asks the get-write callback where to write: it reports the write
// position D in samples, the free samples A from there, and the samples G
// left before the driver wants to stop (the end of the sound, or a trap);
// after the run the add-write callback gets the bytes consumed and the
// samples produced. OSQ runs whole rows of blocks (one block per channel,
// 32 samples) while rows fit in A and start before the buffer's nominal end
// F; a row that starts near F runs on into the extra area behind it, and
// those samples are then copied to the start of each plane, so the buffer
// behaves as a ring of F samples. A run that reaches G reports only the
// samples up to G (its last row is decoded whole).
//
// Buffer: channel 0's plane at pcmbuf, channel 1's at pcmbuf + stride; each
// plane holds bufsize samples plus OSQB_EXTRA_SMPL behind them.
//
// Handles live in a process-wide table of 16. The decoder runs inside the
// middleware's server step and takes no lock of its own; a handle belongs to
// one driver at a time.
//
// Errors: null handles give 0 (or nothing) from every call; OSQB_GetNumChan
// reports "E2005042701 : NULL pointer is passed." and gives -1. Header
// problems are results, not reports, except OWQ data on a handle without an
// OWQ decoder.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_fmt.h"
#include "audio/middleware/formats/osqpd.h"
#include "audio/middleware/formats/pcm_hdr.h"

constexpr s32 OSQB_MAX_OBJ = 16;
// Samples a row of blocks may write past a plane's nominal end.
constexpr s32 OSQB_EXTRA_SMPL = OSQ_BLOCK_SMPL;

enum {
  OSQB_STAT_STOP = 0,
  OSQB_STAT_START = 1,
  OSQB_STAT_EXEC = 2,
  OSQB_STAT_END = 3,
};

struct OSQB_OBJ;
using OSQB = OSQB_OBJ*;

// fn(obj, &position, &free, &remaining)
using OSQB_GETWRFN = void (*)(void* obj, s32* pos, s32* nfree, s32* remain);
// fn(obj, bytes consumed, samples produced)
using OSQB_ADDWRFN = void (*)(void* obj, s32 nbyte, s32 nsmpl);
// fn(obj, bytes consumed since the previous call, PCM bytes of the last
// decode)
using OSQB_DECFN = void (*)(void* obj, s32 nbyte, s32 pcm_nbyte);

// Initialises the prediction decoders and the key generator, clears the
// table, decode-error mode 0. OSQB_Finish clears them again.
void OSQB_Init();
void OSQB_Finish();
// First free handle for up to maxnch (1 or 2) channels over the buffer, or
// null (all in use, no prediction decoder free, or a bad description). The
// default callbacks write from position 0 and count the samples.
OSQB OSQB_Create(s32 maxnch, s16* pcmbuf, s32 bufsize, s32 stride);
void OSQB_Destroy(OSQB h);

// Clears the "AINF" values, then sets the handle up from the header: the
// header length; 0 when more data is needed; -1 when no format matches, the
// header can never be played (an OSQ header whose blocks are not 18 bytes of
// 4-bit codes, whose channel count is not 1 or 2, whose rate is 0, or
// whose marker offset is too small for its fields; a container refused by
// its reader) or a set-up failed. A stream with more channels than the
// handle has planes is set up (its player reports the channel count), but
// its runs decode nothing.
s32 OSQB_DecodeHeader(OSQB h, const u8* buf, s32 len);
// Headerless data: OSQB_SetDefFmt makes format 0 the default format, and
// OSQB_SetDefPrm gives the handle the default parameters (48,000 Hz, 2
// channels, 16 bits, block length 127, 1024 samples per block, total
// 2,147,483,647, no cut-off, no loop) in the default format.
void OSQB_SetDefFmt(OSQB h);
s32 OSQB_GetDefFmt(OSQB h);
void OSQB_SetDefPrm(OSQB h);

void OSQB_EntryGetWrFunc(OSQB h, OSQB_GETWRFN fn, void* obj);
void OSQB_EntryAddWrFunc(OSQB h, OSQB_ADDWRFN fn, void* obj);

s16* OSQB_GetPcmBuf(OSQB h);
s32 OSQB_GetFormat(OSQB h);
s32 OSQB_GetSfreq(OSQB h);
s32 OSQB_GetNumChan(OSQB h);
// Bits per sample of the stream's format, and of what a player outputs.
s32 OSQB_GetFmtBps(OSQB h);
s32 OSQB_GetOutBps(OSQB h);
s32 OSQB_GetBlkSmpl(OSQB h);
s32 OSQB_GetBlkLen(OSQB h);
s32 OSQB_GetTotalNumSmpl(OSQB h);
s32 OSQB_GetCof(OSQB h);
s32 OSQB_GetHdrLen(OSQB h);
s32 OSQB_GetLpInsNsmpl(OSQB h);
s32 OSQB_GetNumLoop(OSQB h);
s32 OSQB_GetLpStartPos(OSQB h);
s32 OSQB_GetLpStartOfst(OSQB h);
s32 OSQB_GetLpEndPos(OSQB h);
s32 OSQB_GetLpEndOfst(OSQB h);
s32 OSQB_GetAinfLen(OSQB h);
s32 OSQB_GetDefOutVol(OSQB h);
// -128 when the header gave none (or ch is not 0 or 1).
s32 OSQB_GetDefPan(OSQB h, s32 ch);
// The 16-byte data identifier of the "AINF" chunk (zeros without one).
const u8* OSQB_GetDataId(OSQB h);
s32 OSQB_GetStat(OSQB h);
// Bytes consumed and samples produced by the last decode.
s32 OSQB_GetDecDtLen(OSQB h);
s32 OSQB_GetDecNumSmpl(OSQB h);
OSQPD OSQB_GetOsqpd(OSQB h);

// Save and restore the prediction decoder's histories and key state (loops
// rewind to a snapshot taken at their start).
void OSQB_TakeSnapshot(OSQB h);
void OSQB_RestoreSnapshot(OSQB h);

// Keys of scrambled streams (skg.h). The handle's key is used by streams of
// scrambling class 8-15; when it is all zero the default key is copied in
// at header set-up. Class 16 and up builds its key from the total sample
// count.
void OSQB_SetExtString(OSQB h, const char* str);
void OSQB_SetDefExtString(const char* str);
void OSQB_GetExtParams(OSQB h, u16* k0, u16* km, u16* ka);
void OSQB_SetExtParams(OSQB h, u16 k0, u16 km, u16 ka);

// Process-wide; 0 means the driver reports decode errors.
void OSQB_SetDecErrMode(s32 mode);
s32 OSQB_GetDecErrMode();

// Sets the input run: OSQ: len / block length channel blocks; other
// formats: len / (bits / 8 x channels) frames. Clears the last decode's
// counts. Returns the count. `data` must stay valid until the run ends.
s32 OSQB_EntryData(OSQB h, const u8* data, s32 len);
// State 0 becomes 1.
void OSQB_Start(OSQB h);
// Stops the prediction decoder (its histories become 0), state 0.
void OSQB_Stop(OSQB h);
// Only in state 3: the prediction decoder stopped, state 0, default write
// position 0.
void OSQB_Reset(OSQB h);
// One step of the format's decode cycle, then the decode callback.
void OSQB_ExecHndl(OSQB h);
void OSQB_ExecServer();
void OSQB_SetCbDec(OSQB h, OSQB_DECFN fn, void* obj);

// OWQ --------------------------------------------------------------------
//
// An OWQ stream is decoded by an OWQ decoder that the talk layer attaches
// to a handle and that reads its own input; the base decoder only sets it
// up from the header and drives it as format 10. The talk layer installs
// the entry points once, process-wide; until then (or without a decoder on
// the handle) OWQ data is refused.

struct OWQSJD_OBJ;
using OWQSJD = OWQSJD_OBJ*;
struct SJ_OBJ;

// What one format-10 step reads and updates of the base decoder.
struct OSQB_OWQSTEP {
  OWQSJD owq;
  s32 granules;  // per call: the per-call sample limit / 96
  s32 stat;      // in and out: the base decoder's state
  s32 dec_cnt;   // in and out: samples delivered so far
  s32 nsmpl;     // out: samples produced by this step
  s32 nbyte;     // out: bytes consumed
};

struct OSQB_OWQIF {
  void (*detach)(void* talk);
  void (*exec_one)(OSQB_OWQSTEP* step);
  void (*term_supply)(OWQSJD owq);
  void (*set_dec_smpl)(OWQSJD owq, s32 nsmpl);
  void (*set_in_sj)(OWQSJD owq, SJ_OBJ* sj);
  // (0, key start, multiplier, increment)
  void (*set_ext_prm)(OWQSJD owq, const u16 prm[4]);
};
// Copies the entry points; null removes them.
void OSQB_SetOwqIf(const OSQB_OWQIF* entry);
const OSQB_OWQIF* OSQB_GetOwqIf();
void OSQB_SetOwqHn(OSQB h, OWQSJD owq);
OWQSJD OSQB_GetOwqHn(OSQB h);

void OSQB_SetOwqInSj(OSQB h, SJ_OBJ* sj);
// Keeps n / 96 as the granules per call, and passes n on.
void OSQB_SetOwqDecSmpl(OSQB h, s32 nsmpl);
void OSQB_OwqTermSupply(OSQB h);
// The format-10 decode step.
void OSQB_ExecOneOwq(OSQB h);
