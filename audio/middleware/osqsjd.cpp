#include "audio/middleware/osqsjd_local.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kAll = 0x7fffffff;
constexpr s32 kTrapOff = -1;
constexpr s32 kNoTrapRoom = 0x1fffffff;
constexpr s32 kOutChunk = 16384;
constexpr s32 kMinHeaderBytes = 16;
constexpr s32 kExecPerStep = 4;

bool IsOwqFamily(s32 fmt) { return fmt == 10 || fmt == 11 || fmt == 12 || fmt == 15 || fmt == 20; }

}  // namespace


namespace {

struct Osqsjd {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  OSQSJD_OBJ obj[OSQSJD_MAX_OBJ] = {};
  OSQSJD_SVRFN start = nullptr;
  void* start_obj = nullptr;
  OSQSJD_SVRFN end = nullptr;
  void* end_obj = nullptr;
};

Osqsjd osqsjd;

s32 LeadingZeros(const SJ_CK& ck) {
  s32 n = 0;
  while (n < ck.len && ck.data[n] == 0) n++;
  return n;
}

void Unget(SJ sj, s32 line, SJ_CK* ck) {
  if (ck->len > 0) SJ_UngetChunk(sj, line, ck);
  *ck = SJ_CK{nullptr, 0};
}

void Put(SJ sj, s32 line, SJ_CK* ck) {
  if (ck->len > 0) SJ_PutChunk(sj, line, ck);
  *ck = SJ_CK{nullptr, 0};
}

// Gives the first n bytes of a chunk taken from the data line back as free
// space and the rest back as data.
void Consume(SJ sj, SJ_CK* ck, s32 n) {
  SJ_CK used, rest;
  SJ_SplitChunk(ck, n, &used, &rest);
  Put(sj, SJ_LIN_FREE, &used);
  Unget(sj, SJ_LIN_DATA, &rest);
  *ck = SJ_CK{nullptr, 0};
}

void ReportErr(const char* text1, const char* text2) {
  if (OSQB_GetDecErrMode() == 0) OSQERR_CallErrFunc2_(text1, text2);
}

// The base decoder asks where to write: the free space of every ring.
void GetWrite(void* obj, s32* pos, s32* nfree, s32* remain) {
  OSQSJD d = static_cast<OSQSJD>(obj);
  for (s32 c = 0; c < d->nch; c++) {
    Unget(d->out[c], SJ_LIN_FREE, &d->outck[c]);
    SJ_GetChunk(d->out[c], SJ_LIN_FREE, kOutChunk, &d->outck[c]);
  }
  const u8* base = SJRBF_GetBufPtr(d->out[0]);
  *pos = d->outck[0].len > 0 ? (s32)((d->outck[0].data - base) / 2) : 0;
  *nfree = std::min(d->outck[0].len / 2, d->max_dec);
  *remain = d->trap_num >= 0 ? std::max(0, d->trap_num - d->trap_cnt) : kNoTrapRoom;
}

void AddWrite(void*, s32, s32) {}

// Moves up to `pending` samples of every ring from line `from` to line
// `to`: silence written into free space (insert), or data given back as
// free space (drop). Only what every ring has in one piece moves.
void Adjust(OSQSJD d, s32* pending, s32 from, s32 to) {
  s32 bytes = 2 * *pending;
  for (s32 c = 0; c < d->nch; c++) {
    SJ_CK ck;
    SJ_GetChunk(d->out[c], from, kAll, &ck);
    bytes = std::min(bytes, ck.len);
    Unget(d->out[c], from, &ck);
  }
  const s32 r = bytes / 2;
  if (r < 1) return;
  for (s32 c = 0; c < d->nch; c++) {
    SJ_CK ck;
    SJ_GetChunk(d->out[c], from, r * 2, &ck);
    if (from == SJ_LIN_FREE) std::memset(ck.data, 0, (size_t)ck.len);
    Put(d->out[c], to, &ck);
  }
  *pending -= r;
}

void HeaderStep(OSQSJD d) {
  SJ_CK ck;
  SJ_GetChunk(d->in, SJ_LIN_DATA, OSQSJD_HDR_CHUNK, &ck);
  const s32 zeros = LeadingZeros(ck);
  if (zeros % 2 != 0) {
    Unget(d->in, SJ_LIN_DATA, &ck);
    ReportErr("E04102501 osqsjd_decode_prep: ", "The data alignment is illegal.");
    d->stat = OSQSJD_STAT_ERROR;
    return;
  }
  SJ_CK z, rest;
  SJ_SplitChunk(&ck, zeros, &z, &rest);
  Put(d->in, SJ_LIN_FREE, &z);
  if (rest.len < kMinHeaderBytes) {
    Unget(d->in, SJ_LIN_DATA, &rest);
    return;
  }
  s32 hdrlen = OSQB_DecodeHeader(d->dec, rest.data, rest.len);
  if (hdrlen == 0 || hdrlen > rest.len) {
    Unget(d->in, SJ_LIN_DATA, &rest);
    return;
  }
  if (hdrlen < 0) {
    if (OSQB_GetDefFmt(d->dec) == OSQB_FMT_NONE) {
      Unget(d->in, SJ_LIN_DATA, &rest);
      ReportErr("E03010901 OSQB_DecodeHeader: ", "Can not decode this file format.");
      d->stat = OSQSJD_STAT_ERROR;
      return;
    }
    OSQB_SetDefPrm(d->dec);
    hdrlen = 0;
  }
  d->hdrlen = hdrlen;
  const s32 fmt = OSQB_GetFormat(d->dec);
  if (fmt == OSQB_FMT_AU) d->end_on_empty = 1;
  if (fmt == OSQB_FMT_SPSD) std::memcpy(d->spsd, rest.data, (size_t)std::min(OSQSJD_SPSD_INFO_SIZE, rest.len));
  if (IsOwqFamily(fmt))
    Unget(d->in, SJ_LIN_DATA, &rest);
  else
    Consume(d->in, &rest, hdrlen);
  d->stat = OSQSJD_STAT_EXEC;
}

// After an end code, with the link switch on: the zero bytes that pad the
// next stream's start are dropped.
void DropLinkZeros(OSQSJD d) {
  for (;;) {
    SJ_CK ck;
    SJ_GetChunk(d->in, SJ_LIN_DATA, kAll, &ck);
    if (ck.len <= 0) {
      Unget(d->in, SJ_LIN_DATA, &ck);
      return;
    }
    const s32 zeros = LeadingZeros(ck);
    const bool more = zeros == ck.len;
    Consume(d->in, &ck, zeros);
    if (!more) return;
  }
}

// The end code of an OSQ stream: 0x80 0x01 and the footer behind it.
// Returns false when the footer is not whole yet: the chunk goes back and
// the step waits for more input. Once the supply has ended, a footer that can
// no longer complete (the file cut inside it, or a length past the end) ends
// the stream all the same, with what was decoded before the end code; the
// input left is used up.
bool EndCode(OSQSJD d) {
  s32 footlen = 0;
  if (OSQ_DecodeFooter(d->inck.data, d->inck.len, &footlen) < 0 || d->inck.len < footlen) {
    Unget(d->in, SJ_LIN_DATA, &d->inck);
    if (!d->supply_ended) return false;
    d->stat = OSQSJD_STAT_END;
    for (;;) {
      SJ_GetChunk(d->in, SJ_LIN_DATA, kAll, &d->inck);
      if (d->inck.len <= 0) break;
      Consume(d->in, &d->inck, d->inck.len);
    }
    Unget(d->in, SJ_LIN_DATA, &d->inck);
    return true;
  }
  d->stat = OSQSJD_STAT_END;
  Consume(d->in, &d->inck, footlen);
  if (d->lnksw) DropLinkZeros(d);
  return true;
}

// An OWQ stream decodes to its total like every other format, without
// stopping 576 samples short of it: that margin would cut the last granule's
// samples off every OWQ sound. The OWQ decoder itself stops at its total or
// its end block (DecodeStep).
bool DecodeOn(OSQSJD d, s32 fmt) {
  if (fmt == OSQB_FMT_WAV && d->endless) return true;
  return d->dec_pos < OSQB_GetTotalNumSmpl(d->dec);
}

void PrepareBatch(OSQSJD d, s32 fmt) {
  if (d->trap_num >= 0 && d->trap_cnt >= d->trap_num && d->trap_fn) d->trap_fn(d->trap_obj);
  if (d->end_on_empty && SJ_GetNumData(d->in, SJ_LIN_DATA) == 0) {
    d->stat = OSQSJD_STAT_END;
    return;
  }
  SJ_GetChunk(d->in, SJ_LIN_DATA, kAll, &d->inck);
  if (fmt == OSQB_FMT_OSQ && (d->inck.len >= 4 || (d->supply_ended && d->inck.len >= 2)) &&
      d->inck.data[0] == OSQ_MAGIC0 && d->inck.data[1] == OSQ_MAGIC1_END) {
    EndCode(d);
    return;
  }
  if (!DecodeOn(d, fmt)) {
    d->stat = OSQSJD_STAT_END;
    Unget(d->in, SJ_LIN_DATA, &d->inck);
    return;
  }
  const bool owq = IsOwqFamily(fmt);
  if ((d->inck.len <= 0 && !owq) ||
      SJ_GetNumData(d->out[0], SJ_LIN_FREE) < OSQB_GetBlkSmpl(d->dec) * 2) {
    Unget(d->in, SJ_LIN_DATA, &d->inck);
    return;
  }
  if (owq) Unget(d->in, SJ_LIN_DATA, &d->inck);
  OSQB_EntryData(d->dec, d->inck.data, d->inck.len);
  OSQB_Start(d->dec);
}

// The batch is done: hand the samples to the rings and account for them.
void FinishBatch(OSQSJD d, s32 fmt) {
  s32 n = OSQB_GetDecNumSmpl(d->dec);
  const s32 nbyte = OSQB_GetDecDtLen(d->dec);
  if (!(fmt == OSQB_FMT_WAV && d->endless))
    n = std::max(0, std::min(n, OSQB_GetTotalNumSmpl(d->dec) - d->dec_pos));
  Consume(d->in, &d->inck, nbyte);
  for (s32 c = 0; c < d->nch; c++) {
    SJ_CK first, rest;
    SJ_SplitChunk(&d->outck[c], n * 2, &first, &rest);
    if (d->flt_fn && first.len > 0) d->flt_fn(d->flt_obj, c, reinterpret_cast<s16*>(first.data), first.len);
    Put(d->out[c], SJ_LIN_DATA, &first);
    Unget(d->out[c], SJ_LIN_FREE, &rest);
    d->outck[c] = SJ_CK{nullptr, 0};
  }
  d->dec_nsmpl += n;
  d->dec_pos += n;
  d->trap_cnt += n;
  d->dec_dtlen += nbyte;
  d->trap_dtlen += nbyte;
  OSQB_Reset(d->dec);
}

void DecodeStep(OSQSJD d) {
  const s32 fmt = OSQB_GetFormat(d->dec);
  if (OSQB_GetStat(d->dec) == OSQB_STAT_STOP) {
    PrepareBatch(d, fmt);
    if (OSQB_GetStat(d->dec) == OSQB_STAT_STOP) return;
  }
  const bool owq = IsOwqFamily(fmt);
  // Up to four runs of the base decoder per step, not one: a run moves its
  // batch one state on (the first sets the batch up, a later one decodes and
  // ends it), so one run per step would hand the rings a batch only every few
  // server passes. Running until the batch ends gives a batch per step; the
  // bound keeps a step short when the decoder stalls.
  for (s32 i = 0; i < kExecPerStep && OSQB_GetStat(d->dec) != OSQB_STAT_END; i++) {
    OSQB_ExecHndl(d->dec);
    if (!owq) continue;
    const s32 n = std::min(OSQB_GetDecNumSmpl(d->dec), OSQB_GetTotalNumSmpl(d->dec) - d->dec_pos);
    d->dec_nsmpl += std::max(n, 0);
    d->dec_pos += std::max(n, 0);
    d->dec_dtlen += OSQB_GetDecDtLen(d->dec);
    // The OWQ decoder has ended (its total, its end block or its input):
    // so has the stream, whatever the header's total says.
    if (OSQB_GetStat(d->dec) == OSQB_STAT_STOP) {
      d->stat = OSQSJD_STAT_END;
      return;
    }
  }
  if (OSQB_GetStat(d->dec) != OSQB_STAT_END) return;
  if (IsOwqFamily(fmt))
    OSQB_Reset(d->dec);
  else
    FinishBatch(d, fmt);
}

// Every chunk a decoder holds goes back where it came from.
void ReturnChunks(OSQSJD d) {
  Unget(d->in, SJ_LIN_DATA, &d->inck);
  for (s32 c = 0; c < d->nch; c++) Unget(d->out[c], SJ_LIN_FREE, &d->outck[c]);
}

}  // namespace

void OSQSJD_Init() {
  pthread_mutex_lock(&osqsjd.init_mtx);
  if (osqsjd.count++ == 0) {
    for (auto& o : osqsjd.obj) o = OSQSJD_OBJ{};
    OSQB_Init();
  }
  pthread_mutex_unlock(&osqsjd.init_mtx);
}

void OSQSJD_Finish() {
  pthread_mutex_lock(&osqsjd.init_mtx);
  if (osqsjd.count > 0 && --osqsjd.count == 0) {
    for (auto& o : osqsjd.obj)
      if (o.used) OSQSJD_Destroy(&o);
    OSQB_Finish();
    for (auto& o : osqsjd.obj) o = OSQSJD_OBJ{};
  }
  pthread_mutex_unlock(&osqsjd.init_mtx);
}

OSQSJD OSQSJD_Create(SJ_OBJ* input, s32 nch, SJ_OBJ* const* outputs) {
  if (outputs == nullptr || nch < 1 || nch > 2 || outputs[0] == nullptr) return nullptr;
  OSQSJD d = nullptr;
  for (auto& o : osqsjd.obj)
    if (!o.used) {
      d = &o;
      break;
    }
  if (d == nullptr) return nullptr;
  SJ out0 = outputs[0];
  const s32 bufsize = SJRBF_GetBufSize(out0) / 2;
  const s32 stride = (SJRBF_GetBufSize(out0) + SJRBF_GetXtrSize(out0)) / 2;
  OSQB dec = OSQB_Create(nch, reinterpret_cast<s16*>(SJRBF_GetBufPtr(out0)), bufsize, stride);
  if (dec == nullptr) return nullptr;
  *d = OSQSJD_OBJ{};
  d->used = 1;
  d->nch = (u8)nch;
  d->dec = dec;
  d->in = input;
  for (s32 c = 0; c < nch; c++) d->out[c] = outputs[c];
  d->max_dec = kAll;
  d->trap_num = kTrapOff;
  OSQB_EntryGetWrFunc(dec, GetWrite, d);
  OSQB_EntryAddWrFunc(dec, AddWrite, d);
  return d;
}

void OSQSJD_Destroy(OSQSJD d) {
  if (d == nullptr || !d->used) return;
  ReturnChunks(d);
  OSQB_Destroy(d->dec);
  *d = OSQSJD_OBJ{};
}

void OSQSJD_Start(OSQSJD d) {
  if (d == nullptr) return;
  // A run in progress is abandoned: its chunks go back where they came from.
  OSQB_Stop(d->dec);
  ReturnChunks(d);
  d->dec_nsmpl = d->dec_dtlen = d->dec_pos = 0;
  d->trap_cnt = d->trap_dtlen = d->hdrlen = 0;
  d->ins = d->drop = 0;
  d->end_on_empty = 0;
  d->supply_ended = 0;
  d->max_dec = kAll;
  d->trap_num = kTrapOff;
  d->stat = OSQSJD_STAT_PREP;
}

void OSQSJD_Stop(OSQSJD d) {
  if (d == nullptr) return;
  OSQB_Stop(d->dec);
  ReturnChunks(d);
  d->stat = OSQSJD_STAT_STOP;
}

s32 OSQSJD_GetStat(OSQSJD d) { return d ? d->stat : 0; }

void OSQSJD_ExecHndl(OSQSJD d) {
  if (d == nullptr || !d->used) return;
  if (d->ins > 0) Adjust(d, &d->ins, SJ_LIN_FREE, SJ_LIN_DATA);
  if (d->stat == OSQSJD_STAT_PREP)
    HeaderStep(d);
  else if (d->stat == OSQSJD_STAT_EXEC)
    DecodeStep(d);
  if (d->drop > 0) Adjust(d, &d->drop, SJ_LIN_DATA, SJ_LIN_FREE);
}

void OSQSJD_ExecServer() {
  if (osqsjd.start) osqsjd.start(osqsjd.start_obj);
  for (auto& o : osqsjd.obj)
    if (o.used) OSQSJD_ExecHndl(&o);
  if (osqsjd.end) osqsjd.end(osqsjd.end_obj);
}

void OSQSJD_SetServerCallback(OSQSJD_SVRFN start, void* start_obj, OSQSJD_SVRFN end, void* end_obj) {
  osqsjd.start = start;
  osqsjd.start_obj = start_obj;
  osqsjd.end = end;
  osqsjd.end_obj = end_obj;
}

void OSQSJD_SetInSj(OSQSJD d, SJ_OBJ* sj) {
  if (d == nullptr) return;
  d->in = sj;
  OSQB_SetOwqInSj(d->dec, sj);
}

void OSQSJD_SetOutSj(OSQSJD d, s32 ch, SJ_OBJ* sj) {
  if (d != nullptr && ch >= 0 && ch < 2) d->out[ch] = sj;
}

void OSQSJD_SetMaxDecSmpl(OSQSJD d, s32 nsmpl) {
  if (d == nullptr) return;
  d->max_dec = nsmpl;
  OSQB_SetOwqDecSmpl(d->dec, nsmpl);
}

void OSQSJD_TermSupply(OSQSJD d) {
  if (d == nullptr) return;
  d->supply_ended = 1;
  OSQB_OwqTermSupply(d->dec);
}
