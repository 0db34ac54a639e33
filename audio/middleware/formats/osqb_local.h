// The base decoder's handle and the steps its source files share.
#pragma once

#include "audio/middleware/formats/osqb.h"
#include "audio/middleware/formats/pcm_hdr.h"

struct OSQB_OBJ {
  s16 used;
  s16 hdr_decoded;
  s32 stat;
  OSQPD pd;
  // The stream, from its header.
  s32 enctype;
  s32 bits;
  s32 nch;
  s32 blklen;
  s32 blksmpl;
  s32 sfreq;
  s32 total;
  s32 cutoff;
  s32 hdrlen;
  s32 lp_insert;
  s32 nloop;
  s32 lp_type;
  s32 lp_start;
  s32 lp_startofs;
  s32 lp_end;
  s32 lp_endofs;
  s32 maxnch;
  s16* pcmbuf;
  s32 bufsize;
  s32 stride;
  // The current run.
  const u8* indata;
  s32 incnt;
  // Copies taken at header set-up; the decode cycle works on these.
  s32 c_nch;
  s32 c_blklen;
  s32 c_blksmpl;
  s16* c_pcmbuf;
  s32 c_bufsize;
  s32 c_stride;
  // The last get-write answer, and what the run derived from it.
  s32 wr_pos;
  s32 wr_free;
  s32 wr_remain;
  s32 run_rows_to_end;  // L
  s32 run_overshoot;    // X
  OSQB_GETWRFN getwr;
  void* getwr_obj;
  OSQB_ADDWRFN addwr;
  void* addwr_obj;
  // State of the default callbacks.
  s32 def_decnum;
  s32 def_wrpos;
  // The last decode.
  s32 dec_nsmpl;
  s32 dec_nbyte;
  s32 format;
  s32 deffmt;
  s32 subfmt;
  u16 key0;
  u16 keym;
  u16 keya;
  OSQ_ADPCM_STATE snapshot;
  OWQSJD owq;
  s32 owq_decsmpl;
  s32 owq_granules;
  s32 ainf_len;
  u8 dataid[OSQ_DATAID_SIZE];
  s32 def_vol;
  s32 def_pan[2];
  s32 cb_nbyte_base;
  OSQB_DECFN cbdec;
  void* cbdec_obj;
};

// Header set-up per format (osqb.cpp, osqb_pcm.cpp): the header length, 0
// for more data, -1 when the stream cannot be played.
s32 OSQB_DecodeHeaderOsq(OSQB h, const u8* buf, s32 len);
s32 OSQB_DecodeHeaderWav(OSQB h, const u8* buf, s32 len);
s32 OSQB_DecodeHeaderSpsd(OSQB h, const u8* buf, s32 len);
s32 OSQB_DecodeHeaderAiff(OSQB h, const u8* buf, s32 len);
s32 OSQB_DecodeHeaderAu(OSQB h, const u8* buf, s32 len);
// Asks the get-write callback where the run may write and keeps the answer
// in wr_pos, wr_free and wr_remain.
void osqb_AskWrite(OSQB h);
// The common end of every header set-up: default write position and
// decoded count 0, and the cycle copies.
void osqb_FinishHeader(OSQB h);

// Decode steps per format (osqb_exec.cpp, osqb_pcm.cpp).
void OSQB_ExecOneOsq(OSQB h);
void OSQB_EvokeDecode(OSQB h);
void OSQB_EvokeExpandMono(OSQB h, s32 rows);
void OSQB_EvokeExpandSte(OSQB h, s32 rows);
void OSQB_EvokeExpandPl2(OSQB h, s32 rows);
void OSQB_EndDecode(OSQB h);
void OSQB_CopyExtraBufMono(OSQB h, s32 nsmpl);
void OSQB_CopyExtraBufSte(OSQB h, s32 nsmpl);
void OSQB_ExecOneWav(OSQB h);
void OSQB_ExecOneSpsd(OSQB h);
void OSQB_ExecOneAiff(OSQB h);
void OSQB_ExecOneAu(OSQB h);
