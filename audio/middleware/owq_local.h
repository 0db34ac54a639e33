// The OWQ decoder's records, carved from the work area given to
// OSQT_AttachOwq, and the inner calls its files share: owq_dcd.cpp (bit
// reader, frame decoder) and owq_sjd.cpp (stream-joint driver, link).
#pragma once

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/formats/owq_tab.h"
#include "audio/middleware/owq.h"
#include "audio/middleware/sj.h"

struct OWQBSR_OBJ {
  u8 used;
  SJ sj;
  u64 acc;        // bits not yet read, right-aligned
  s32 nbits;
  s64 total_bits;  // read so far
  s32 req;         // chunk size asked of the joint: a quarter of it
  SJ_CK ck;        // the chunk being read
  s32 pos;         // bytes of it taken into the accumulator
};

// How a stream's selection codes are keyed.
enum { OWQ_KEY_NONE = 0, OWQ_KEY_BUILTIN = 1, OWQ_KEY_APP = 2 };

struct OWQDCD_OBJ {
  alignas(32) s16 sbs[2][3][OWQ_NSUBBAND];  // one granule's subband samples
  u8 valid;
  s32 nch;
  s32 sfreq;
  s32 total;
  OSQ_PLAYPRM prm[2];
  s32 keymode;
  u16 appkey[3];
  // The frame header.
  s32 layer;
  s32 sfidx;
  s32 mode;
  s32 modeext;
  s32 sblimit;
  s32 bound;
  u8 alloc[OWQ_NSUBBAND][2];
  u8 scfsi[OWQ_NSUBBAND][2];
  u8 scf[3][OWQ_NSUBBAND][2];
  s32 granule;  // 0-12; 12: the frame is done
  OWQBSR bsr;
  OWQSBF_CH sbf[2];
};

struct OWQSJD_OBJ {
  OWQDCD dcd;
  OWQBSR bsr;
  u8 used;
  u8 stat;
  u8 nch;
  u8 hdr_done;
  u8 eoi;
  SJ in;
  SJ out;
  s32 decoded;    // granule samples, the dropped ones included
  s32 nbyte;      // bytes consumed
  s32 delivered;  // samples delivered
  s32 decnum;     // samples delivered, as the base decoder counts them
  s32 max_dec;
  s32 trap_num;
  s32 trap_cnt;
  s32 trap_dtlen;
  OWQSJD_TRAPFN trap_fn;
  void* trap_obj;
  OWQSJD_FLTFN flt_fn;
  void* flt_obj;
  s32 total;     // the header's total once a frame header was read, else 0
  s32 reported;  // bytes already reported to the base decoder
};

void owqbsr_Init(OWQBSR b);
// Gives the chunk back (read bytes to the free side) and reads `sj` anew.
void owqbsr_Restruct(OWQBSR b, SJ sj);
void owqbsr_Release(OWQBSR b);
void owqdcd_Reset(OWQDCD d);
// Reads the OSQ-style header (whose length the caller checked is at hand and
// at most OWQ_HEADER_MAX bytes); false when it does not decode.
bool owqdcd_DecodeHeader(OWQDCD d);
