// The OSQ decode cycle: one run of block rows per start, two steps per run.
#include <algorithm>
#include <cstring>

#include "audio/middleware/formats/osqb_local.h"

namespace {

// The handle's stream can be decoded into its buffer: the block decoder's
// only block form, and no more planes than the handle has.
bool runnable(const OSQB_OBJ* h) {
  return h->c_blklen == OSQ_BLOCK_LEN && h->c_blksmpl == OSQ_BLOCK_SMPL && h->c_nch >= 1 && h->c_nch <= h->maxnch &&
         h->c_pcmbuf != nullptr;
}

s64 ceilDiv(s64 a, s64 b) { return (a + b - 1) / b; }

}  // namespace

void OSQB_EvokeExpandMono(OSQB h, s32 rows) {
  s16* out = h->c_pcmbuf + h->wr_pos;
  OSQPD_EntryMono(h->pd, h->indata, rows, out, out + h->c_stride);
}

void OSQB_EvokeExpandSte(OSQB h, s32 rows) {
  s16* out = h->c_pcmbuf + h->wr_pos;
  OSQPD_EntrySte(h->pd, h->indata, rows * 2, out, out + h->c_stride);
}

void OSQB_EvokeExpandPl2(OSQB h, s32 rows) {
  s16* out = h->c_pcmbuf + h->wr_pos;
  OSQPD_EntryPl2(h->pd, h->indata, rows, out, out + h->c_stride);
}

// State 1: asks where to write and enters the largest run of rows that fits
// the input, the free space, the rest of the sound and the buffer's end.
void OSQB_EvokeDecode(OSQB h) {
  osqb_AskWrite(h);
  const s32 pos = h->wr_pos, nfree = h->wr_free, remain = h->wr_remain;
  s64 rows = 0;
  h->run_rows_to_end = 0;
  h->run_overshoot = 0;
  const s64 F = h->c_bufsize;
  if (runnable(h) && pos >= 0 && pos < F) {
    const s64 E = h->c_blksmpl;
    const s64 G = std::max(remain, 0);
    const s64 L = ceilDiv(G, E);      // rows to the end of the sound
    const s64 X = L * E - G;          // samples the last of them overshoots
    const s64 M = ceilDiv(F - pos, E);  // rows that start inside the buffer
    s64 A = std::max(nfree, 0);
    if (G < A) A += X;
    rows = std::min({(s64)(h->incnt / h->c_nch), A / E, L, M});
    h->run_rows_to_end = (s32)L;
    h->run_overshoot = (s32)X;
  }
  if (h->c_nch == 1)
    OSQB_EvokeExpandMono(h, (s32)rows);
  else
    OSQB_EvokeExpandSte(h, (s32)rows);
  OSQPD_Start(h->pd);
  h->stat = OSQB_STAT_EXEC;
}

// Samples a row wrote past a plane's nominal end belong at its start.
void OSQB_CopyExtraBufMono(OSQB h, s32 nsmpl) {
  s16* plane = h->c_pcmbuf;
  for (s32 i = 0; i < nsmpl; i++) plane[i] = plane[h->c_bufsize + i];
}

void OSQB_CopyExtraBufSte(OSQB h, s32 nsmpl) {
  for (s32 c = 0; c < 2; c++) {
    s16* plane = h->c_pcmbuf + c * h->c_stride;
    for (s32 i = 0; i < nsmpl; i++) plane[i] = plane[h->c_bufsize + i];
  }
}

// State 2 once the prediction decoder has ended: what the run produced.
void OSQB_EndDecode(OSQB h) {
  const s32 blocks = OSQPD_GetNumBlk(h->pd);
  const s32 nch = h->c_nch;
  s32 nsmpl = h->c_blksmpl * blocks / nch;
  if (blocks >= nch * h->run_rows_to_end) nsmpl -= h->run_overshoot;
  if (nsmpl < 0) nsmpl = 0;
  const s32 nbyte = blocks * h->c_blklen;
  const s32 past = h->wr_pos + nsmpl - h->c_bufsize;
  if (past > 0) {
    if (nch == 1)
      OSQB_CopyExtraBufMono(h, past);
    else
      OSQB_CopyExtraBufSte(h, past);
  }
  OSQPD_Reset(h->pd);
  h->dec_nsmpl = nsmpl;
  h->dec_nbyte = nbyte;
  h->addwr(h->addwr_obj, nbyte, nsmpl);
  h->stat = OSQB_STAT_END;
}

void OSQB_ExecOneOsq(OSQB h) {
  if (h->stat == OSQB_STAT_START && OSQPD_GetStat(h->pd) == OSQPD_STAT_STOP) {
    OSQB_EvokeDecode(h);
  } else if (h->stat == OSQB_STAT_EXEC) {
    OSQPD_ExecHndl(h->pd);
    if (OSQPD_GetStat(h->pd) == OSQPD_STAT_END) OSQB_EndDecode(h);
  }
}
