// The multi-track player's record and inner calls, shared by omqp.cpp (life,
// starts, settings) and omqp_svr.cpp (the server step and the phrase end).
// The inner calls assume the library lock is held.
#pragma once

#include "audio/middleware/omqp.h"
#include "audio/middleware/omqsjd.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/sj.h"

enum {
  OMQP_SRC_FNAME = 0,
  OMQP_SRC_OPK = 1,
  OMQP_SRC_MEM = 2,
  OMQP_SRC_SJ = 3,
};

struct OMQP_OBJ {
  u8 used;
  s8 stat;
  u8 nch;
  u8 maxtr;
  OMQSJD demux;
  OSQSTM stm;
  OSQT talk[OMQP_MAX_TRACK];
  SJ ibuf_sj;
  SJ cur_sj;  // the input in use
  SJ trbuf_sj[OMQP_MAX_TRACK];
  u8* ibuf;
  s32 ibuf_size;
  u8* trbuf[OMQP_MAX_TRACK];
  u8 pause;
  u8 started;  // tracks started, waiting for all of them to play
  u8 lpsw;
  u8 lnksw;
  u8 stm_pending;
  u8 is3d;
  s32 cur_ph;
  s32 start_ph;
  s32 lp_start;
  s32 lp_end;  // exclusive
  char* fname;  // the name buffer
  s32 dir;
  s32 first_sct;
  s32 nsct;
  s32 srctype;
  float reload_time;
  s32 outvol;
  s32 trvol[OMQP_MAX_TRACK];
  OMQP_PHCTRLFN phctrl;
  void* phctrl_obj;
};

OMQP_OBJ* omqp_Pool();
void omqp_Stop(OMQP h);
void omqp_ApplyReload(OMQP h);
s32 omqp_ByteRate(OMQP h);
// The file's tracks (1 for a plain OSQ stream), at most the handle's.
s32 omqp_NumTrack(OMQP h);
void omqp_ExecHndlCore(OMQP h);
// The file stream reached the end of the phrase's range.
void omqp_EosCb(void* obj);
