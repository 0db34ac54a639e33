// OMQSJD: the OMQ demultiplexer (file layout in formats/omq_fmt.h). A
// handle reads an OMQ file from an input joint, parses its 6144-byte header
// and copies each packet's payload into its track's output joint, from which
// a talk handle per track decodes it. A plain OSQ file passes unchanged to
// track 0.
//
// States: 0 stopped, 1 header pending, 2 demultiplexing, 3 ended (an end
// packet with the link switch off, or with no input left), 4 error.
// Incomplete data is never an error: a step gives the data back and waits.
//
// Errors, reported through the OMQ error call (osq_err.h) with state 4:
//   "E2003043002 : Illegal header size."    S is not 6136, the marker is
//       missing, or the phrase, song or track tables do not fit before it
//   "E2006022301 : Illegal file header."    not "OMQF" and not an OSQ stream
//   "E2003043003 : Illegal track number."   a track count outside 1..32, or a
//       packet for a track without an output
//   "E2003043004 : Illegal track length."   a payload longer than its packet
//       or its track's joint, a negative one, or a packet longer than
//       OMQSJD_MAX_PACKET
//
// Thread rules: none of its own; its user (the multi-track player) holds the
// library lock around every call.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/formats/omq_fmt.h"

struct SJ_OBJ;

constexpr s32 OMQSJD_MAX_OBJ = 4;
// The longest packet: one the player's input ring can always hand over in
// one piece (its extra area).
constexpr s32 OMQSJD_MAX_PACKET = 8192;

enum {
  OMQSJD_STAT_STOP = 0,
  OMQSJD_STAT_HEADER = 1,
  OMQSJD_STAT_EXEC = 2,
  OMQSJD_STAT_END = 3,
  OMQSJD_STAT_ERROR = 4,
};

enum {
  OMQSJD_FMT_OMQ = 0,
  OMQSJD_FMT_OSQ = 1,
};

struct OMQ_PHINFO {
  s32 ofs;
  s32 size;
  s32 nsmpl;
  s32 v4;
};

// A parsed header.
struct OMQ_HDRINFO {
  u8 b8;
  u8 b9;
  float v0a;
  u32 v0c;
  s32 ntrack;
  s32 sfreq[OMQ_MAX_TRACK];
  s32 nch[OMQ_MAX_TRACK];
  s32 nphrase;
  OMQ_PHINFO phrase[OMQ_MAX_PHRASE];
  s32 nsong;
  u16 song[OMQ_MAX_SONG][4];
};

// What parsing a header's bytes found.
enum {
  OMQSJD_PARSE_WAIT = 0,      // fewer than 6144 bytes
  OMQSJD_PARSE_OMQ = 1,       // an OMQ header, 6144 bytes long
  OMQSJD_PARSE_OSQ = 2,       // not "OMQF": a plain stream, header length 0
  OMQSJD_PARSE_BADSIZE = -1,  // the header-size error
  OMQSJD_PARSE_BADTRACK = -2, // the track-number error
};
s32 omqsjd_ParseFileHeader(const u8* buf, s32 len, OMQ_HDRINFO* info);

struct OMQSJD_OBJ;
using OMQSJD = OMQSJD_OBJ*;
// fn(obj, parsed header)
using OMQSJD_HDRCBFN = void (*)(void* obj, const OMQ_HDRINFO* info);

// Counted; the first init and the last finish clear the table.
void OMQSJD_Init();
void OMQSJD_Finish();
// n output joints (the most tracks), or null when all 4 are in use.
OMQSJD OMQSJD_Create(s32 n, SJ_OBJ* in, SJ_OBJ* const* out);
void OMQSJD_Destroy(OMQSJD h);
// State 1, counters cleared.
void OMQSJD_Start(OMQSJD h);
void OMQSJD_Stop(OMQSJD h);
s32 OMQSJD_GetStat(OMQSJD h);

void OMQSJD_SetInSj(OMQSJD h, SJ_OBJ* sj);
SJ_OBJ* OMQSJD_GetInSj(OMQSJD h);
// While on, no packet moves.
void OMQSJD_SetPauseSw(OMQSJD h, s32 sw);
// While on, an end packet followed by more input does not end the stream.
void OMQSJD_SetLnkSw(OMQSJD h, s32 sw);

s32 OMQSJD_GetNumTr(OMQSJD h);
s32 OMQSJD_GetSfreq(OMQSJD h, s32 track);
s32 OMQSJD_GetNumChan(OMQSJD h, s32 track);
s32 OMQSJD_GetNumPh(OMQSJD h);
void OMQSJD_GetPhMediaInf(OMQSJD h, s32 ph, s32* ofs, s32* size);
void OMQSJD_GetPhTime(OMQSJD h, s32 ph, s32* nsmpl, s32* v4);
s32 OMQSJD_GetNumSong(OMQSJD h);
void OMQSJD_GetSngInf(OMQSJD h, s32 song, s32* a, s32* b, s32* c, s32* d);
s32 OMQSJD_GetTotalNumSmpl(OMQSJD h);
s32 OMQSJD_GetFmt(OMQSJD h);
// Bytes taken from the input and moved to the tracks since the start.
s64 OMQSJD_GetNumByteIn(OMQSJD h);
s64 OMQSJD_GetNumByteOut(OMQSJD h);

void OMQSJD_SetCbHdrInfo(OMQSJD h, OMQSJD_HDRCBFN fn, void* obj);
// Parses a header in memory: 0, or -1 ("E2003080101 : Illegal parameter is
// passed." for null or empty arguments).
s32 OMQSJD_GetHdrInfo(const u8* buf, s32 len, OMQ_HDRINFO* info);

// One step (and one more at once while the last packet's tag asks for it).
void OMQSJD_ExecHndl(OMQSJD h);
void OMQSJD_ExecServer();
