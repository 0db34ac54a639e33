// Talk handles: the work-area layout, creation and destruction, and the
// null-handle reports every entry point shares.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqt_hn.h"

namespace {

constexpr s32 kOutRing = OSQT_OBUF_NSMPL * 2;
constexpr s32 kOutExtra = OSQT_OBUF_XSMPL * 2;
static_assert(kOutRing + kOutExtra == OSQT_OBUF_CH_SIZE);
constexpr s32 kTail = OSQT_IBUF_XSIZE + OSQT_FNAME_SIZE;

// Where the parts of a handle lie in its work area.
struct Layout {
  u8* obuf;
  s32 isize;  // whole sectors, >= 0
  u8* ibuf;
  s32 xsize;    // the input ring's extra area, when it fits
  char* fname;  // null when the name buffer does not fit
};

// The layout of `size` bytes at `work`; false when the output buffer does
// not fit or the input buffer comes out below 0.
//
// The input size is cut toward zero, so up to 2047 bytes of the 292-byte
// tail may lie beyond the usable area: the parts that do not fit are not
// placed there (a 0-byte input ring gets no extra area, the name buffer
// lives in the handle), so nothing is ever written past the caller's area.
bool LayOut(s32 maxnch, void* work, s32 size, Layout* l) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(work);
  const uintptr_t aligned = (at + OSQT_WORK_ALIGN - 1) & ~(uintptr_t)(OSQT_WORK_ALIGN - 1);
  const s64 usable = (s64)size - (s64)(aligned - at);
  const s64 out = (s64)maxnch * OSQT_OBUF_CH_SIZE;
  const s64 isize = (usable - out - kTail) / OSQT_SCT_LEN * OSQT_SCT_LEN;
  if (isize < 0 || usable < out) return false;
  const s64 room = usable - out - isize;
  u8* base = reinterpret_cast<u8*>(aligned);
  l->obuf = base;
  l->isize = (s32)isize;
  l->ibuf = base + out;
  l->xsize = room >= OSQT_IBUF_XSIZE ? OSQT_IBUF_XSIZE : 0;
  l->fname = room >= kTail ? reinterpret_cast<char*>(base + out + isize + OSQT_IBUF_XSIZE) : nullptr;
  return true;
}

// Destroys what a handle holds; every part may be missing.
void FreeParts(OSQT h) {
  if (h->rna) OSQRNA_Destroy(h->rna);
  if (h->sjd) OSQSJD_Destroy(h->sjd);
  if (h->lsc) LSC_Destroy(h->lsc);
  if (h->stm) {
    OSQSTM_EntryEosFunc(h->stm, nullptr, nullptr);
    OSQSTM_Destroy(h->stm);
  }
  SJ_Destroy(h->ibuf_sj);
  for (SJ sj : h->obuf_sj) SJ_Destroy(sj);
  *h = _osq_talk{};
}

bool MakeParts(OSQT h, const Layout& l) {
  h->ibuf_sj = SJRBF_Create(l.ibuf, l.isize, l.xsize);
  if (h->ibuf_sj == nullptr) return false;
  h->stm = OSQSTM_Create(h->ibuf_sj, 0);
  if (h->stm == nullptr) return false;
  for (s32 c = 0; c < h->maxnch; c++) {
    h->obuf_sj[c] = SJRBF_Create(l.obuf + (size_t)c * OSQT_OBUF_CH_SIZE, kOutRing, kOutExtra);
    if (h->obuf_sj[c] == nullptr) return false;
  }
  h->sjd = OSQSJD_Create(h->ibuf_sj, h->maxnch, h->obuf_sj);
  if (h->sjd == nullptr) return false;
  h->rna = OSQRNA_Create(h->obuf_sj, h->maxnch);
  if (h->rna == nullptr) return false;
  h->lsc = LSC_Create(h->ibuf_sj);
  if (h->lsc == nullptr) return false;
  LSC_SetStmHndl(h->lsc, h->stm);
  return true;
}

}  // namespace

void osqt_ReportPrm(const OSQT_ENTRYID& id) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %s: parameter error", id.code, id.name);
  OSQERR_CallErrFunc1_(text);
}

bool osqt_CheckHn(OSQT h, const OSQT_ENTRYID& id) {
  if (h != nullptr && h->used) return true;
  osqt_ReportPrm(id);
  return false;
}

OSQT OSQT_Create(s32 maxnch, void* work, s32 size) {
  OsqCrsGuard g;
  if (maxnch < 0 || maxnch > OSQT_MAX_NCH || work == nullptr || size < 0) {
    osqt_ReportPrm(OSQT_ID_Create);
    return nullptr;
  }
  OSQT h = nullptr;
  for (s32 i = 0; i < OSQT_MAX_OBJ && h == nullptr; i++)
    if (!osqt_Pool()[i].used) h = &osqt_Pool()[i];
  if (h == nullptr) {
    OSQERR_CallErrFunc1_("E03100801 osqt_Create: Too many handles.");
    return nullptr;
  }
  *h = _osq_talk{};
  Layout l;
  if (!LayOut(maxnch, work, size, &l)) {
    OSQERR_CallErrFunc1_("E06022201 osqt_Create: Work size is too short.");
    return nullptr;
  }
  h->maxnch = (s8)maxnch;
  h->obuf = reinterpret_cast<s16*>(l.obuf);
  h->obuf_nsmpl = OSQT_OBUF_NSMPL;
  h->obuf_stride = OSQT_OBUF_CH_SIZE / 2;
  h->ibuf = l.ibuf;
  h->ibuf_size = l.isize;
  h->ibuf_xsize = l.xsize;
  h->fname = l.fname ? l.fname : h->fname_own;
  h->fname[0] = '\0';
  if (!MakeParts(h, l)) {
    FreeParts(h);
    return nullptr;
  }
  h->svrfreq = osqt_DefSvrFreq();
  h->insct = (u16)(l.isize / OSQT_SCT_LEN);
  h->reload_sct = (u16)(h->insct * 85 / 100);
  h->vol = 0;
  h->pan[0] = h->pan[1] = -128;
  h->balance = 0;
  h->lpflg = 1;
  h->rcvr_mode = 1;
  h->lnksw = 0;
  h->ainfsw = 1;
  h->end_sct = 0x7fffffff;
  h->lp_nsmpl = -1;
  h->used = 1;
  osqt_ApplyBufSize(h);
  return h;
}

OSQT OSQT_Create3D(void* work, s32 size) { return OSQT_Create(1, work, size); }

void osqt_Destroy(OSQT h) {
  // Every pass holds the library lock, so a pass in progress can only be
  // the caller's own: a server callback destroying a handle would wait for
  // ever for the pass that called it.
  if (osqt_SvrMark() != 0) {
    OSQERR_CallErrFunc1_("E2005041231 osqt_Destroy: can't destroy a handle inside a server pass.");
    return;
  }
  osqt_SetSvrMark(OSQT_SVR_MARK_DESTROY);
  const OSQB_OWQIF* owq = OSQB_GetOwqIf();
  if (owq != nullptr && owq->detach != nullptr) owq->detach(h);
  if (h->stat != OSQT_STAT_STOP) osqt_Stop(h);
  FreeParts(h);
  osqt_SetSvrMark(0);
}

void osqt_DestroyAllInUse(bool report) {
  for (s32 i = 0; i < OSQT_MAX_OBJ; i++) {
    OSQT h = &osqt_Pool()[i];
    if (!h->used) continue;
    if (report) OSQERR_CallErrFunc1_("E2005041230: OSQT handle is still active.");
    osqt_Destroy(h);
  }
}

void OSQT_Destroy(OSQT h) {
  OsqCrsGuard g;
  if (osqt_CheckHn(h, OSQT_ID_Destroy)) osqt_Destroy(h);
}

void OSQT_DestroyAll() {
  OsqCrsGuard g;
  osqt_DestroyAllInUse(false);
}

void OSQT_CloseAllHandles() { OSQT_DestroyAll(); }
