// Header set-up and decode steps of the uncompressed containers.
#include <algorithm>

#include "audio/middleware/formats/osqb_local.h"

namespace {

// One decode step of every container: state 1 converts what fits, state 2
// reports it.
void execPcm(OSQB h) {
  if (h->stat == OSQB_STAT_START && OSQPD_GetStat(h->pd) == OSQPD_STAT_STOP) {
    osqb_AskWrite(h);
    const s32 pos = h->wr_pos, nfree = h->wr_free;
    s32 n = 0;
    const bool fits = h->c_nch >= 1 && h->c_nch <= h->maxnch && h->indata != nullptr;
    if (fits && pos >= 0 && pos < h->c_bufsize) n = std::max(0, std::min({h->c_bufsize - pos, nfree, h->incnt}));
    s16* out = h->c_pcmbuf + pos;
    s32 nbyte = n > 0 ? OSQ_PcmConvert(h->format, h->subfmt, h->indata, n, h->c_nch, out, out + h->c_stride) : 0;
    if (nbyte < 0) n = nbyte = 0;
    h->dec_nsmpl = n;
    h->dec_nbyte = nbyte;
    h->stat = OSQB_STAT_EXEC;
  } else if (h->stat == OSQB_STAT_EXEC) {
    h->addwr(h->addwr_obj, h->dec_nbyte, h->dec_nsmpl);
    h->stat = OSQB_STAT_END;
  }
}

s32 setUp(OSQB h, s32 (*reader)(const u8*, s32, OSQ_PCMINFO*), s32 format, const u8* buf, s32 len) {
  OSQ_PCMINFO info{};
  info.subfmt = h->subfmt;
  s32 r = reader(buf, len, &info);
  if (r == -1) return 0;
  // The frames of the run must match the sample form the data is read in.
  // More channels than the handle's planes pass (runs then decode nothing).
  if (r < 0 || info.bits / 8 != OSQ_PcmInBytes(format, info.subfmt)) return -1;
  h->hdrlen = info.hdrlen;
  h->enctype = info.enctype;
  h->bits = info.bits;
  h->nch = info.nch;
  h->blklen = info.blklen;
  h->sfreq = info.sfreq;
  h->total = info.total;
  h->blksmpl = info.blksmpl;
  h->subfmt = info.subfmt;
  h->cutoff = 0;
  h->lp_insert = h->nloop = h->lp_type = 0;
  h->lp_start = h->lp_startofs = h->lp_end = h->lp_endofs = 0;
  h->format = format;
  osqb_FinishHeader(h);
  return info.hdrlen;
}

}  // namespace

s32 OSQB_DecodeHeaderWav(OSQB h, const u8* buf, s32 len) {
  return setUp(h, OSQ_DecodeInfoWav, OSQB_FMT_WAV, buf, len);
}
s32 OSQB_DecodeHeaderSpsd(OSQB h, const u8* buf, s32 len) {
  return setUp(h, OSQ_DecodeInfoSpsd, OSQB_FMT_SPSD, buf, len);
}
s32 OSQB_DecodeHeaderAiff(OSQB h, const u8* buf, s32 len) {
  return setUp(h, OSQ_DecodeInfoAiff, OSQB_FMT_AIFF, buf, len);
}
s32 OSQB_DecodeHeaderAu(OSQB h, const u8* buf, s32 len) {
  return setUp(h, OSQ_DecodeInfoAu, OSQB_FMT_AU, buf, len);
}

// One step for every container: the sample form picks the conversion.
void OSQB_ExecOneWav(OSQB h) { execPcm(h); }
void OSQB_ExecOneSpsd(OSQB h) { execPcm(h); }
void OSQB_ExecOneAiff(OSQB h) { execPcm(h); }
void OSQB_ExecOneAu(OSQB h) { execPcm(h); }
