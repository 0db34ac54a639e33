// The stream-joint decoder's record, shared by its steps and its accessors.
#pragma once

#include "audio/middleware/osqsjd.h"
#include "audio/middleware/sj.h"

struct OSQSJD_OBJ {
  u8 used;
  u8 stat;
  u8 nch;
  u8 end_on_empty;
  // Set by OSQSJD_TermSupply: what the input ring holds is all that comes.
  u8 supply_ended;
  OSQB dec;
  SJ in;
  SJ out[2];
  SJ_CK inck;
  SJ_CK outck[2];
  s32 dec_nsmpl;
  s32 dec_dtlen;
  s32 dec_pos;
  s32 max_dec;
  s32 trap_num;
  s32 trap_cnt;
  s32 trap_dtlen;
  OSQSJD_TRAPFN trap_fn;
  void* trap_obj;
  OSQSJD_FLTFN flt_fn;
  void* flt_obj;
  u8 spsd[OSQSJD_SPSD_INFO_SIZE];
  s32 hdrlen;
  s32 lnksw;
  s32 ins;
  s32 drop;
  s32 endless;
};
