// The OWQ stream-joint driver, the link into the talk's base decoder, and
// attaching to a talk handle.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <pthread.h>

#include "audio/middleware/formats/skg.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/owq_local.h"

namespace {

// A header is tried only once the joint holds more than this, so 36 bytes at the least.
constexpr s32 kHeaderStepBytes = 35;
constexpr s32 kGranuleBytes = OWQ_GRANULE_SMPL * 2;

// The mutex guards the count of OWQSJD_Init calls not yet matched by OWQSJD_Finish.
struct Owq {
  pthread_mutex_t mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
};

Owq owq;

bool Valid(OWQSJD h) { return h != nullptr && h->used; }

// Takes an aligned T from the front of [at, end) and zeroes it; `align` must be a power of two.
// With align 32, an `at` of 0x1009 gives 0x1020. When T does not fit, the result is null and `at`
// stays put.
template <typename T>
T* Carve(u8*& at, u8* end, size_t align) {
  const uintptr_t p = (reinterpret_cast<uintptr_t>(at) + align - 1) & ~(uintptr_t)(align - 1);
  if (p + sizeof(T) > reinterpret_cast<uintptr_t>(end)) return nullptr;
  at = reinterpret_cast<u8*>(p + sizeof(T));
  return new (reinterpret_cast<void*>(p)) T{};
}

// The header's length from its first bytes in the joint; 0 when they are
// not at hand.
s32 PeekHeaderLen(SJ sj) {
  SJ_CK ck;
  SJ_GetChunk(sj, SJ_LIN_DATA, 4, &ck);
  s32 len = 0;
  // The big-endian length field leaves out the first four bytes: 0x00 0x20 means 32 + 4 = 36.
  if (ck.len == 4) len = ((ck.data[2] << 8) | ck.data[3]) + 4;
  // Even a short chunk goes back to the data line, so peeking consumes nothing.
  if (ck.len > 0) SJ_UngetChunk(sj, SJ_LIN_DATA, &ck);
  return len;
}

void HeaderStep(OWQSJD h) {
  const s32 have = SJ_GetNumData(h->in, SJ_LIN_DATA);
  if (have <= kHeaderStepBytes) return;
  const s32 len = PeekHeaderLen(h->in);
  // A header longer than the header buffer is refused, never read into it.
  if (len > OWQ_HEADER_MAX) {
    h->stat = OWQSJD_STAT_END;
    return;
  }
  // The state stays at HEADER, so the next call tries again with more data.
  if (have < len) return;
  // Restarting the reader also zeroes its bit count, so the bytes reported later include the
  // header.
  owqbsr_Restruct(h->bsr, h->in);
  if (!owqdcd_DecodeHeader(h->dcd)) {
    h->stat = OWQSJD_STAT_END;
    return;
  }
  h->hdr_done = 1;
  // The first frame header is read here, so the first GranuleStep can decode at once. Without one,
  // total is 0 and that step ends the stream, as delivered starts at 0.
  h->total = OWQDCD_DecodeFrmHdr(h->dcd) == OWQDCD_FRAME_READY ? h->dcd->total : 0;
  h->stat = OWQSJD_STAT_EXEC;
}

// A negative trap_num turns the trap off. The count is not cleared here, so the trap is called
// again after each further granule until the count is lowered or trap_num changed.
void TrapCheck(OWQSJD h) {
  if (h->trap_num >= 0 && h->trap_cnt >= h->trap_num && h->trap_fn) h->trap_fn(h->trap_obj);
}

void GranuleStep(OWQSJD h) {
  if (h->total <= h->delivered || (OWQBSR_IsEos(h->bsr) && OWQDCD_IsEof(h->dcd))) {
    h->stat = OWQSJD_STAT_END;
    return;
  }
  // The room for a granule is taken first: a step with less room does
  // nothing (each call into the joint takes its lock).
  SJ_CK ck;
  SJ_GetChunk(h->out, SJ_LIN_FREE, kGranuleBytes, &ck);
  if (ck.len < kGranuleBytes) {
    if (ck.len > 0) SJ_UngetChunk(h->out, SJ_LIN_FREE, &ck);
    return;
  }
  // A frame header is due only when the last frame's granules are used up; the other steps
  // continue the same frame.
  if (OWQDCD_IsEof(h->dcd)) {
    const s32 r = OWQDCD_DecodeFrmHdr(h->dcd);
    if (r != OWQDCD_FRAME_READY) {
      // The room taken must go back on this path too. Only the end code stops the stream; after
      // any other result the next step searches again.
      SJ_UngetChunk(h->out, SJ_LIN_FREE, &ck);
      if (r == OWQDCD_FRAME_END) h->stat = OWQSJD_STAT_END;
      return;
    }
  }
  s16 pcm[OWQ_GRANULE_SMPL];
  OWQDCD_DecodeData(h->dcd, pcm, nullptr);
  // Granules that begin before OWQ_DROP_SMPL are decoded but not delivered. The last one is cut to
  // the total: with total 1000 and 960 delivered, at most 40 samples go out.
  const s32 n = h->decoded < OWQ_DROP_SMPL ? 0 : std::min(OWQ_GRANULE_SMPL, h->total - h->delivered);
  std::memcpy(ck.data, pcm, (size_t)n * 2);
  SJ_CK first, rest;
  SJ_SplitChunk(&ck, n * 2, &first, &rest);
  if (first.len > 0) {
    // The filter works in place and must run before the put, after which the bytes belong to the
    // consumer. Its length is in bytes, not samples.
    if (h->flt_fn) h->flt_fn(h->flt_obj, 0, reinterpret_cast<s16*>(first.data), first.len);
    SJ_PutChunk(h->out, SJ_LIN_DATA, &first);
  }
  if (rest.len > 0) SJ_UngetChunk(h->out, SJ_LIN_FREE, &rest);
  h->decoded += OWQ_GRANULE_SMPL;
  h->delivered += n;
  h->trap_cnt += n;
  // A granule may end inside a byte, so the bits are rounded up: 1001 bits count as 126 bytes.
  // Adding differences of this running total keeps the rounding from piling up in trap_dtlen.
  const s32 nbyte = (s32)((OWQBSR_Tell(h->bsr) + 7) / 8);
  h->trap_dtlen += nbyte - h->nbyte;
  h->nbyte = nbyte;
  // Called after the counters are brought up to date, so the trap function reads values that
  // include this granule.
  TrapCheck(h);
  if (h->delivered >= h->total) h->stat = OWQSJD_STAT_END;
}

}  // namespace

// Driver -------------------------------------------------------------------------

void OWQSJD_Init() {
  pthread_mutex_lock(&owq.mtx);
  if (owq.count++ == 0) {
    OWQSBF_Init();
    SKG_Init();
  }
  pthread_mutex_unlock(&owq.mtx);
}

void OWQSJD_Finish() {
  pthread_mutex_lock(&owq.mtx);
  // A Finish without a matching Init leaves the count at 0 and does nothing.
  if (owq.count > 0 && --owq.count == 0) {
    SKG_Finish();
    OWQSBF_Finish();
  }
  pthread_mutex_unlock(&owq.mtx);
}

// Builds the three records inside `work`, which stays the caller's and must outlive the handle.
// Only one channel is accepted.
OWQSJD OWQSJD_Create(SJ_OBJ* in, s32 nch, SJ_OBJ* const* out, void* work, s32 size) {
  if (work == nullptr || size <= 0 || nch != 1 || out == nullptr) return nullptr;
  u8* at = static_cast<u8*>(work);
  u8* const end = at + size;
  OWQSJD h = Carve<OWQSJD_OBJ>(at, end, 8);
  OWQBSR b = h ? Carve<OWQBSR_OBJ>(at, end, 8) : nullptr;
  // OWQDCD_OBJ holds a 32-byte aligned array. A failed carve skips those after it, so testing `d`
  // covers all three.
  OWQDCD d = b ? Carve<OWQDCD_OBJ>(at, end, 32) : nullptr;
  if (d == nullptr) return nullptr;
  owqbsr_Init(b);
  b->sj = in;
  d->bsr = b;
  // Marks the frame as done, so a frame header is read before any granule; the reader set just
  // above is kept.
  owqdcd_Reset(d);
  h->dcd = d;
  h->bsr = b;
  h->used = 1;
  h->nch = 1;
  h->in = in;
  h->out = out[0];
  h->max_dec = 0x7fffffff;
  h->trap_num = -1;
  return h;
}

void OWQSJD_Destroy(OWQSJD h) {
  if (!Valid(h)) return;
  owqbsr_Release(h->bsr);
  h->used = 0;
  h->bsr->used = 0;
}

// Joints, callbacks and the application key survive a start, but the trap threshold does not: set
// it after this call.
void OWQSJD_Start(OWQSJD h) {
  if (!Valid(h)) return;
  h->decoded = h->nbyte = h->delivered = h->decnum = h->reported = 0;
  h->trap_cnt = h->trap_dtlen = 0;
  h->trap_num = -1;
  h->total = 0;
  h->hdr_done = 0;
  h->eoi = 0;
  owqbsr_Restruct(h->bsr, h->in);
  owqdcd_Reset(h->dcd);
  h->stat = OWQSJD_STAT_HEADER;
}

// Unread bytes go back to the input joint. The driver's counters keep their values, while what the
// decoder learned from the header is cleared.
void OWQSJD_Stop(OWQSJD h) {
  if (!Valid(h)) return;
  owqbsr_Release(h->bsr);
  owqdcd_Reset(h->dcd);
  h->stat = OWQSJD_STAT_STOP;
}

// One call makes at most one header attempt or decodes one granule.
void OWQSJD_ExecHndl(OWQSJD h) {
  if (!Valid(h)) return;
  if (h->stat == OWQSJD_STAT_HEADER)
    HeaderStep(h);
  else if (h->stat == OWQSJD_STAT_EXEC)
    GranuleStep(h);
}

s32 OWQSJD_GetStat(OWQSJD h) { return Valid(h) ? (s32)h->stat : (s32)OWQSJD_STAT_STOP; }

void OWQSJD_SetInSj(OWQSJD h, SJ_OBJ* sj) {
  if (!Valid(h)) return;
  // Must come before the joint is replaced: the chunk held has to go back to the joint it came
  // from.
  owqbsr_Release(h->bsr);
  h->in = sj;
  h->bsr->sj = sj;
}

void OWQSJD_SetOutSj(OWQSJD h, s32 ch, SJ_OBJ* sj) {
  if (Valid(h) && ch == 0) h->out = sj;
}

void OWQSJD_SetMaxDecSmpl(OWQSJD h, s32 nsmpl) {
  if (Valid(h)) h->max_dec = nsmpl;
}

void OWQSJD_SetDecSmpl(OWQSJD h, s32 nsmpl) { OWQSJD_SetMaxDecSmpl(h, nsmpl); }

void OWQSJD_SetDecPos(OWQSJD h, s32 pos) {
  // GranuleStep measures this against the total, so it changes how many samples are still to come,
  // not the place in the input: total 1000 and pos 900 leave 100.
  if (Valid(h)) h->delivered = pos;
}

s32 OWQSJD_GetDecPos(OWQSJD h) { return Valid(h) ? h->delivered : 0; }

void OWQSJD_TermSupply(OWQSJD h) {
  if (Valid(h)) h->eoi = 1;
}

s32 OWQSJD_GetMaxNumChan(OWQSJD h) { return Valid(h) ? h->nch : 0; }
s32 OWQSJD_GetDecDtLen(OWQSJD h) { return Valid(h) ? h->nbyte : 0; }
s32 OWQSJD_GetDecNumSmpl(OWQSJD h) { return Valid(h) ? h->delivered : 0; }

void OWQSJD_EntryFltFunc(OWQSJD h, OWQSJD_FLTFN fn, void* obj) {
  if (!Valid(h)) return;
  h->flt_fn = fn;
  h->flt_obj = obj;
}

void OWQSJD_EntryTrapFunc(OWQSJD h, OWQSJD_TRAPFN fn, void* obj) {
  if (!Valid(h)) return;
  h->trap_fn = fn;
  h->trap_obj = obj;
}

#define OWQSJD_FIELD(Set, Get, field)   \
  void Set(OWQSJD h, s32 v) {           \
    if (Valid(h)) h->field = v;         \
  }                                     \
  s32 Get(OWQSJD h) { return Valid(h) ? h->field : 0; }
OWQSJD_FIELD(OWQSJD_SetTrapNumSmpl, OWQSJD_GetTrapNumSmpl, trap_num)
OWQSJD_FIELD(OWQSJD_SetTrapCnt, OWQSJD_GetTrapCnt, trap_cnt)
OWQSJD_FIELD(OWQSJD_SetTrapDtLen, OWQSJD_GetTrapDtLen, trap_dtlen)
#undef OWQSJD_FIELD

s32 OWQSJD_GetSfreq(OWQSJD h) { return Valid(h) ? h->dcd->sfreq : 0; }
s32 OWQSJD_GetNumChan(OWQSJD h) { return Valid(h) && h->hdr_done ? h->dcd->nch : 0; }
s32 OWQSJD_GetOutBps(OWQSJD) { return 16; }
s32 OWQSJD_GetOutSmpl(OWQSJD) { return OWQ_GRANULE_SMPL; }
s32 OWQSJD_GetTotalNumSmpl(OWQSJD h) { return Valid(h) ? h->total : 0; }
s32 OWQSJD_GetFormat(OWQSJD) { return OSQB_FMT_OWQ; }

s32 OWQSJD_GetOutVol(OWQSJD h) {
  return Valid(h) && h->dcd->prm[0].vol_present > 0 ? h->dcd->prm[0].vol : 0;
}

s32 OWQSJD_GetDrctLvl(OWQSJD h) {
  return Valid(h) && h->dcd->prm[0].drct_present > 0 ? h->dcd->prm[0].drct : 0;
}

void OWQSJD_GetFx(OWQSJD h, s32* a, s32* b) {
  const OSQ_PLAYPRM* p = Valid(h) ? &h->dcd->prm[0] : nullptr;
  if (a) *a = p && p->fx1_present > 0 ? p->fx1 : 0;
  // Unlike the other getters, this falls back to -45 rather than 0.
  if (b) *b = p && p->fx2_present > 0 ? p->fx2 : -45;
}

s32 OWQSJD_GetOutPan(OWQSJD h, s32 ch) {
  if (!Valid(h) || ch < 0 || ch > 1) return 0;
  const OSQ_PLAYPRM& p = h->dcd->prm[ch];
  // The stored pan is in eighths of the returned unit: 120 gives 15.
  if (p.pan_present > 0) return p.pan >> 3;
  return h->dcd->nch == 2 ? (ch == 0 ? -15 : 15) : 0;
}

void OWQSJD_SetExtString(OWQSJD h, const char* key) {
  // The key is used only when the stream's header selects OWQ_KEY_APP; it is read again at each
  // frame header.
  if (Valid(h)) SKG_GenerateKey(key, &h->dcd->appkey[0], &h->dcd->appkey[1], &h->dcd->appkey[2]);
}

void OWQSJD_SetExtPrm(OWQSJD h, const u16 prm[4]) {
  if (!Valid(h) || prm == nullptr) return;
  // prm[0] is skipped; the three key words are prm[1] to prm[3].
  std::memcpy(h->dcd->appkey, prm + 1, sizeof h->dcd->appkey);
}

// Link ---------------------------------------------------------------------------

// The base decoder's format-10 step.
void OWQLINK_ExecOneOwq(OSQB_OWQSTEP* step) {
  OWQSJD h = step->owq;
  if (!Valid(h)) return;
  OSQM_Lock();
  step->nsmpl = 0;
  step->nbyte = 0;
  if (h->stat == OWQSJD_STAT_STOP && step->stat != OSQB_STAT_START) {
    step->dec_cnt = 0;
    OWQSJD_Stop(h);
  }
  if (step->stat == OSQB_STAT_START) {
    step->dec_cnt = 0;
    // A starting step only resets the driver; decoding begins with the next call.
    OWQSJD_Start(h);
    step->stat = OSQB_STAT_EXEC;
  } else if (step->stat == OSQB_STAT_EXEC) {
    // At least one driver step is made, even when granules is 0 or negative.
    for (s32 i = 0; i < std::max(1, step->granules) && h->stat != OWQSJD_STAT_END; i++) OWQSJD_ExecHndl(h);
    // dec_cnt holds the delivered count of the previous step, so the difference is this step's
    // share: 960 after 768 gives 192.
    step->nsmpl = h->delivered - step->dec_cnt;
    step->dec_cnt = h->delivered;
    // The bytes consumed by this step (the driver counts them all).
    step->nbyte = h->nbyte - h->reported;
    h->reported = h->nbyte;
    if (h->stat == OWQSJD_STAT_END) {
      OWQSJD_Stop(h);
      step->stat = OSQB_STAT_STOP;
    }
  }
  OSQM_Unlock();
}

void OWQLINK_SetDecSmpl(OWQSJD owqh, s32 nsmpl) { OWQSJD_SetDecSmpl(owqh, nsmpl); }

void OWQLINK_TermSupply(OWQSJD owqh) { OWQSJD_TermSupply(owqh); }

void OWQLINK_DetachOwq(void* talk) {
  OSQT t = static_cast<OSQT>(talk);
  if (t == nullptr) {
    OSQERR_CallErrFunc1_("E2005092205 : NULL pointer is passed.");
    return;
  }
  OsqCrsGuard g;
  if (!t->used) return;
  OSQT_Stop(t);
  OSQB base = OSQSJD_GetOsqb(t->sjd);
  OWQSJD h = OSQB_GetOwqHn(base);
  // With nothing attached there is no OWQSJD_Init to match, so OWQSJD_Finish must not be reached.
  if (h == nullptr) return;
  OSQM_Lock();
  OWQSJD_Stop(h);
  OWQSJD_Destroy(h);
  OSQB_SetOwqHn(base, nullptr);
  OSQM_Unlock();
  OWQSJD_Finish();
}

namespace {

void LinkSetInSj(OWQSJD h, SJ_OBJ* sj) { OWQSJD_SetInSj(h, sj); }

// The base decoder reaches this driver through these pointers; the table is constant and lives as
// long as the program.
constexpr OSQB_OWQIF kEntry{OWQLINK_DetachOwq, OWQLINK_ExecOneOwq, OWQLINK_TermSupply,
                            OWQLINK_SetDecSmpl, LinkSetInSj,       OWQSJD_SetExtPrm};

}  // namespace

void OWQLINK_Install() { OSQB_SetOwqIf(&kEntry); }

void OSQT_AttachOwq(OSQT talk, void* work, s32 size) {
  if (talk == nullptr || work == nullptr) {
    OSQERR_CallErrFunc1_("E2005092203 : NULL pointer is passed.");
    return;
  }
  if (size < OWQ_WORK_SIZE) {
    OSQERR_CallErrFunc1_("E2005092204 : Work area size is too short.");
    return;
  }
  OsqCrsGuard g;
  if (!talk->used) {
    OSQERR_CallErrFunc1_("E2005092203 : NULL pointer is passed.");
    return;
  }
  OSQT_Stop(talk);
  // A decoder attached earlier is destroyed first, which also gives back its OWQSJD_Init count.
  OSQT_DetachOwq(talk);
  OWQSJD_Init();
  OSQM_Lock();
  OSQB base = OSQSJD_GetOsqb(talk->sjd);
  // The talk's current joint is preferred; its own input buffer serves when none is set.
  OWQSJD h = OWQSJD_Create(talk->cur_sj ? talk->cur_sj : talk->ibuf_sj, 1, talk->obuf_sj, work, size);
  if (h == nullptr) {
    OSQM_Unlock();
    OSQERR_CallErrFunc1_("E2005092202 : OWQSJD_Create function failed.");
    // Undoes the OWQSJD_Init above, keeping the count balanced on failure.
    OWQSJD_Finish();
    return;
  }
  OSQB_SetOwqHn(base, h);
  OWQLINK_Install();
  OSQSJD_FLTFN fn = nullptr;
  void* obj = nullptr;
  // A filter registered on the talk before attaching is carried over to the new decoder.
  OSQSJD_GetFltFunc(talk->sjd, &fn, &obj);
  OWQSJD_EntryFltFunc(h, fn, obj);
  OSQM_Unlock();
}

// Goes through the installed table, so it does nothing until a first attach has installed one.
void OSQT_DetachOwq(OSQT talk) {
  const OSQB_OWQIF* entry = OSQB_GetOwqIf();
  if (entry != nullptr && entry->detach != nullptr) entry->detach(talk);
}
