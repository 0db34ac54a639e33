// The stream-joint decoder's settings and the values it passes on from the
// base decoder.
#include "audio/middleware/osqsjd_local.h"

namespace {

// The header-information values are known once a header was decoded.
bool HasInfo(OSQSJD d) {
  // The null test has to come first because d->dec is read through d. A stopped, waiting or failed
  // decoder counts as having no information, whatever length the base decoder still reports.
  return d != nullptr && OSQB_GetAinfLen(d->dec) > 0 &&
         (d->stat == OSQSJD_STAT_EXEC || d->stat == OSQSJD_STAT_END);
}

}  // namespace

void OSQSJD_EntryTrapFunc(OSQSJD d, OSQSJD_TRAPFN fn, void* obj) {
  if (d == nullptr) return;
  d->trap_fn = fn;
  d->trap_obj = obj;
}

void OSQSJD_EntryFltFunc(OSQSJD d, OSQSJD_FLTFN fn, void* obj) {
  if (d == nullptr) return;
  d->flt_fn = fn;
  d->flt_obj = obj;
}

// Either out pointer may be null to skip that value. A null decoder still writes, giving null for
// both.
void OSQSJD_GetFltFunc(OSQSJD d, OSQSJD_FLTFN* fn, void** obj) {
  if (fn) *fn = d != nullptr ? d->flt_fn : nullptr;
  if (obj) *obj = d != nullptr ? d->flt_obj : nullptr;
}

// Unlike the trap and filter callbacks, this one is not kept in the record but handed straight to
// the base decoder.
void OSQSJD_SetCbDec(OSQSJD d, OSQB_DECFN fn, void* obj) {
  if (d != nullptr) OSQB_SetCbDec(d->dec, fn, obj);
}

// Requests add up in two separate totals that are not netted here: 100 followed by -30 leaves ins
// up by 100 and drop up by 30. Zero takes the else branch and changes nothing. The result is n
// even for a null decoder, so it does not show that the request was taken.
s32 OSQSJD_AdjustSmpl(OSQSJD d, s32 n) {
  if (d == nullptr) return n;
  if (n > 0)
    d->ins += n;
  else
    d->drop -= n;
  return n;
}

// Plain fields of the record.
#define OSQSJD_FIELD(Set, Get, field)                      \
  void Set(OSQSJD d, s32 v) {                              \
    if (d != nullptr) d->field = v;                        \
  }                                                        \
  s32 Get(OSQSJD d) { return d != nullptr ? d->field : 0; }
// The setters store v without a range check. A null decoder reads 0, which for the trap number
// differs from the disarmed value -1.
OSQSJD_FIELD(OSQSJD_SetTrapNumSmpl, OSQSJD_GetTrapNumSmpl, trap_num)
OSQSJD_FIELD(OSQSJD_SetTrapCnt, OSQSJD_GetTrapCnt, trap_cnt)
OSQSJD_FIELD(OSQSJD_SetTrapDtLen, OSQSJD_GetTrapDtLen, trap_dtlen)
OSQSJD_FIELD(OSQSJD_SetDecPos, OSQSJD_GetDecPos, dec_pos)
OSQSJD_FIELD(OSQSJD_SetLnkSw, OSQSJD_GetLnkSw, lnksw)
OSQSJD_FIELD(OSQSJD_SetEndlessPlaySw, OSQSJD_GetEndlessPlaySw, endless)
#undef OSQSJD_FIELD

s32 OSQSJD_GetDecNumSmpl(OSQSJD d) { return d != nullptr ? d->dec_nsmpl : 0; }
s32 OSQSJD_GetDecDtLen(OSQSJD d) { return d != nullptr ? d->dec_dtlen : 0; }
s32 OSQSJD_GetHdrLen(OSQSJD d) { return d != nullptr ? d->hdrlen : 0; }
// Points into the record itself, so the bytes are not a copy and follow later changes to it.
const u8* OSQSJD_GetSpsdInfo(OSQSJD d) { return d != nullptr ? d->spsd : nullptr; }

// Covers the base decoder only. The record's own dec_pos and trap counters are not saved here, so
// a caller rewinding the decoder must keep and set them back itself.
void OSQSJD_TakeSnapshot(OSQSJD d) {
  if (d != nullptr) OSQB_TakeSnapshot(d->dec);
}

void OSQSJD_RestoreSnapshot(OSQSJD d) {
  if (d != nullptr) OSQB_RestoreSnapshot(d->dec);
}

// Values of the base decoder; a null decoder reads 0.
#define OSQSJD_FROM_OSQB(name) \
  s32 OSQSJD_##name(OSQSJD d) { return d != nullptr ? OSQB_##name(d->dec) : 0; }
// The name is pasted after both prefixes, so GetFormat defines OSQSJD_GetFormat over
// OSQB_GetFormat. These getters do not check the state, unlike the three below.
OSQSJD_FROM_OSQB(GetFormat)
OSQSJD_FROM_OSQB(GetSfreq)
OSQSJD_FROM_OSQB(GetNumChan)
OSQSJD_FROM_OSQB(GetOutBps)
OSQSJD_FROM_OSQB(GetBlkSmpl)
OSQSJD_FROM_OSQB(GetBlkLen)
OSQSJD_FROM_OSQB(GetTotalNumSmpl)
OSQSJD_FROM_OSQB(GetCof)
OSQSJD_FROM_OSQB(GetNumLoop)
OSQSJD_FROM_OSQB(GetLpInsNsmpl)
OSQSJD_FROM_OSQB(GetLpStartPos)
OSQSJD_FROM_OSQB(GetLpStartOfst)
OSQSJD_FROM_OSQB(GetLpEndPos)
OSQSJD_FROM_OSQB(GetLpEndOfst)
OSQSJD_FROM_OSQB(GetAinfLen)
OSQSJD_FROM_OSQB(GetFmtBps)
#undef OSQSJD_FROM_OSQB

s32 OSQSJD_GetDefOutVol(OSQSJD d) { return HasInfo(d) ? OSQB_GetDefOutVol(d->dec) : 0; }
// The fallback is -128 because 0 is itself a valid pan.
s32 OSQSJD_GetDefPan(OSQSJD d, s32 ch) { return HasInfo(d) ? OSQB_GetDefPan(d->dec, ch) : -128; }
const u8* OSQSJD_GetDataId(OSQSJD d) { return HasInfo(d) ? OSQB_GetDataId(d->dec) : nullptr; }

// Takes no decoder: the mode is shared, not set per handle.
void OSQSJD_SetDecErrMode(s32 mode) { OSQB_SetDecErrMode(mode); }
s32 OSQSJD_GetDecErrMode() { return OSQB_GetDecErrMode(); }

void OSQSJD_SetDefFmt(OSQSJD d) {
  if (d != nullptr) OSQB_SetDefFmt(d->dec);
}

void OSQSJD_SetExtString(OSQSJD d, const char* key) {
  if (d != nullptr) OSQB_SetExtString(d->dec, key);
}

void OSQSJD_SetDefExtString(const char* key) { OSQB_SetDefExtString(key); }

// With a null decoder the three outputs stay unwritten, so callers should initialise them first.
void OSQSJD_GetExtParams(OSQSJD d, u16* k0, u16* km, u16* ka) {
  if (d != nullptr) OSQB_GetExtParams(d->dec, k0, km, ka);
}

void OSQSJD_SetExtParams(OSQSJD d, u16 k0, u16 km, u16 ka) {
  if (d != nullptr) OSQB_SetExtParams(d->dec, k0, km, ka);
}

// The handle is borrowed: d goes on using it for its own calls.
OSQB OSQSJD_GetOsqb(OSQSJD d) { return d != nullptr ? d->dec : nullptr; }
