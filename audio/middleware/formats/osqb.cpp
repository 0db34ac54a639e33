/*
 * Manages a fixed pool of decoder handles, sets each one up from a stream header and runs it step
 * by step. OSQB_DecodeHeader recognises the format and fills the stream fields; osqb_FinishHeader
 * then copies them to the c_ fields used while decoding. Data goes in through OSQB_EntryData,
 * OSQB_Start leaves the stopped state, and OSQB_ExecHndl passes the handle to the decoder of its
 * format and reports progress to the callback. The table, the default key and the OWQ interface
 * are shared by all handles. OSQB_Init has to come before the first OSQB_Create, since it wipes
 * the table.
 */
#include <cstdio>
#include <cstring>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/formats/osqb_local.h"
#include "audio/middleware/formats/skg.h"
#include "audio/middleware/osq_err.h"

namespace {

// Handles are pointers into this array, so entries must not move while in use; `used` marks the
// taken ones.
OSQB_OBJ osqb_table[OSQB_MAX_OBJ];
s32 osqb_dec_err_mode = 0;
// Fallback for handles without a key of their own (chooseKey). OSQB_Init and OSQB_Finish leave it
// as it is.
u16 osqb_def_key[3] = {0, 0, 0};
OSQB_OWQIF osqb_owqif{};
// Kept apart from the function pointers, because a registered interface may leave entries null.
bool osqb_owqif_set = false;

// Pan value for "none given": set by clearAinf, and returned by OSQB_GetDefPan for a null handle
// or a channel other than 0 and 1.
constexpr s32 kNoPan = -128;

// Used when no write function is entered; obj is then the handle itself. The buffer is filled once
// from front to back without wrapping: with bufsize 4096 and 1024 samples written, it reports
// position 1024 and 3072 free.
void defaultGetWr(void* obj, s32* pos, s32* nfree, s32* remain) {
  OSQB h = static_cast<OSQB>(obj);
  *pos = h->def_wrpos;
  *nfree = h->bufsize - h->def_wrpos;
  *remain = h->total - h->def_decnum;
}

// Ignores the position argument, since the handle's own counter is the position that defaultGetWr
// reports.
void defaultAddWr(void* obj, s32, s32 nsmpl) {
  OSQB h = static_cast<OSQB>(obj);
  h->def_wrpos += nsmpl;
  h->def_decnum += nsmpl;
}

void clearAinf(OSQB h) {
  h->ainf_len = 0;
  std::memset(h->dataid, 0, sizeof h->dataid);
  h->def_vol = 0;
  h->def_pan[0] = h->def_pan[1] = kNoPan;
}

void clearLoop(OSQB h) {
  h->lp_insert = h->nloop = h->lp_type = 0;
  h->lp_start = h->lp_startofs = h->lp_end = h->lp_endofs = 0;
}

// The key of a stream from its version, scrambling class and total sample
// count; a negative result when it cannot be built.
s32 chooseKey(OSQB h, s32 version, s32 flags, s32 total, u16 key[3]) {
  key[0] = key[1] = key[2] = 0;
  if (version <= 3 || flags < 8) return 0;
  if (flags >= 16) {
    char str[9];
    // Eight upper-case hex digits and the terminator fill the nine bytes exactly; a total of 48000
    // becomes "0000BB80". This class does not use the handle's own key.
    std::snprintf(str, sizeof str, "%08X", (u32)total);
    return SKG_GenerateKey(str, &key[0], &key[1], &key[2]);
  }
  // Three zeros count as no key set. The default is copied into the handle, so OSQB_GetExtParams
  // shows it afterwards, and a non-zero one stays there when the default changes later.
  if (h->key0 == 0 && h->keym == 0 && h->keya == 0) {
    h->key0 = osqb_def_key[0];
    h->keym = osqb_def_key[1];
    h->keya = osqb_def_key[2];
  }
  key[0] = h->key0;
  key[1] = h->keym;
  key[2] = h->keya;
  return 0;
}

// The header's marker offset as the version-dependent readers compare it.
s32 signedMarkerOfs(s32 hdrlen) { return (s16)(u16)(hdrlen - 4); }

s32 setUpOwq(OSQB h, const u8* buf, s32 len, s32 nch, s32 total) {
  // Both halves are needed: the handle's own OWQ decoder and the interface through which it is
  // called.
  if (h->owq == nullptr || !osqb_owqif_set) {
    OSQERR_CallErrFunc2_("E1060101 OSQB_DecodeHeaderOsq: ", "can't play OWQ data by this handle");
    return -1;
  }
  // The OWQ decoder reads single-channel frames only.
  if (nch != 1) return -1;
  h->bits = 8;
  h->blksmpl = 96;
  h->format = OSQB_FMT_OWQ;
  h->cutoff = 0;
  h->blklen = (s8)(nch * 192);
  s32 version = 0, flags = 0;
  // OSQB_DecodeHeaderOsq has already checked magic and marker offset, so a failure here means too
  // few bytes, and 0 asks for more.
  if (OSQ_DecodeInfoExVer(buf, len, &version, &flags) < 0) return 0;
  u16 key[3];
  if (chooseKey(h, version, flags, total, key) < 0) return -1;
  const u16 prm[4] = {0, key[0], key[1], key[2]};
  if (osqb_owqif.set_ext_prm) osqb_owqif.set_ext_prm(h->owq, prm);
  return 1;
}

// Returns 1 when set up, 0 when more data is needed and -1 when refused. After a 0 the whole
// function runs again on the longer buffer, so steps done before the return are simply repeated.
s32 setUpAdpcm(OSQB h, const u8* buf, s32 len, s32 total) {
  s32 version = 0, flags = 0;
  if (OSQ_DecodeInfoExVer(buf, len, &version, &flags) < 0) return 0;
  u16 key[3];
  if (chooseKey(h, version, flags, total, key) < 0) return -1;
  OSQPD_SetExtPrm(h->pd, key[0], key[1], key[2]);
  s32 cutoff = 0;
  s16 hist1[2], hist2[2];
  if (OSQ_DecodeInfoExADPCM2(buf, len, &cutoff) < 0 || OSQ_DecodeInfoExIdly(buf, len, hist1, hist2) < 0) return 0;
  h->cutoff = cutoff;
  // Works from h->sfreq, which the caller has to store before this function runs.
  OSQPD_SetCoef(h->pd, h->sfreq, cutoff);
  OSQPD_SetDly(h->pd, hist1, hist2);
  // The results of this call and the next are not examined: loop and AINF are optional, and
  // without them the values from clearLoop and clearAinf remain.
  OSQ_DecodeInfoExLoop(buf, len, &h->lp_insert, &h->nloop, &h->lp_type, &h->lp_start, &h->lp_startofs,
                       &h->lp_end, &h->lp_endofs);
  OSQ_DecodeInfoAinf(buf, len, &h->ainf_len, h->dataid, &h->def_vol, h->def_pan);
  h->format = OSQB_FMT_OSQ;
  return 1;
}

}  // namespace

// The table is wiped without OSQB_Destroy, so handles obtained earlier become invalid. OSQB_Finish
// does the same.
void OSQB_Init() {
  OSQPD_Init();
  SKG_Init();
  std::memset(osqb_table, 0, sizeof osqb_table);
  osqb_dec_err_mode = 0;
}

void OSQB_Finish() {
  OSQPD_Finish();
  SKG_Finish();
  std::memset(osqb_table, 0, sizeof osqb_table);
  osqb_dec_err_mode = 0;
}

OSQB OSQB_Create(s32 maxnch, s16* pcmbuf, s32 bufsize, s32 stride) {
  if (maxnch < 1 || maxnch > 2 || pcmbuf == nullptr || bufsize <= 0) return nullptr;
  // The stride matters with two channels only, and must leave OSQB_EXTRA_SMPL samples beyond
  // bufsize.
  if (maxnch == 2 && stride < bufsize + OSQB_EXTRA_SMPL) return nullptr;
  for (OSQB_OBJ& h : osqb_table) {
    if (h.used) continue;
    h = OSQB_OBJ{};
    h.pd = OSQPD_Create();
    if (h.pd == nullptr) {
      h = OSQB_OBJ{};
      return nullptr;
    }
    // Set only once the block decoder exists, so a failed creation leaves the entry free.
    h.used = 1;
    h.maxnch = maxnch;
    h.pcmbuf = pcmbuf;
    h.bufsize = bufsize;
    h.stride = stride;
    h.deffmt = OSQB_FMT_NONE;
    h.getwr = defaultGetWr;
    // The default write functions cast this object back to OSQB, so it has to be the handle.
    h.getwr_obj = &h;
    h.addwr = defaultAddWr;
    h.addwr_obj = &h;
    clearAinf(&h);
    return &h;
  }
  return nullptr;
}

// Frees the block decoder and the table entry. The PCM buffer and the OWQ handle are not released
// here.
void OSQB_Destroy(OSQB h) {
  if (h == nullptr) return;
  OSQPD_Destroy(h->pd);
  *h = OSQB_OBJ{};
}

void osqb_AskWrite(OSQB h) {
  s32 pos = 0, nfree = 0, remain = 0;
  h->getwr(h->getwr_obj, &pos, &nfree, &remain);
  h->wr_pos = pos;
  h->wr_free = nfree;
  h->wr_remain = remain;
}

// Last step of a successful set-up. OSQB_EntryData and the callback in OSQB_ExecHndl work from the
// c_ copies, which until now describe the previous stream. The default write position and sample
// count restart with the new one.
void osqb_FinishHeader(OSQB h) {
  h->def_wrpos = 0;
  h->def_decnum = 0;
  h->c_nch = h->nch;
  h->c_blklen = h->blklen;
  h->c_blksmpl = h->blksmpl;
  h->c_pcmbuf = h->pcmbuf;
  h->c_bufsize = h->bufsize;
  h->c_stride = h->stride;
}

s32 OSQB_DecodeHeaderOsq(OSQB h, const u8* buf, s32 len) {
  // Set on entry, so it also stands after an attempt that returns 0 or -1.
  h->hdr_decoded = 1;
  s32 hdrlen, enctype, bits, blklen, nch, sfreq, total, blksmpl;
  if (OSQ_DecodeInfo(buf, len, &hdrlen, &enctype, &bits, &blklen, &nch, &sfreq, &total, &blksmpl) < 0) return 0;
  // A marker offset too small for the version and flags never grows.
  if (signedMarkerOfs(hdrlen) < 16) return -1;
  clearLoop(h);
  h->enctype = enctype;
  h->nch = nch;
  h->sfreq = sfreq;
  h->total = total;
  h->hdrlen = hdrlen;
  s32 r;
  if (enctype <= OSQ_ENCTYPE_ADPCM_MAX) {
    // The block decoder reads 18-byte blocks of 4-bit codes of one or two
    // channels and derives its predictor from the rate. A stream with more
    // channels than the handle's planes passes the header, so that its
    // player can say why it does not play, but its runs decode nothing.
    if (blklen != OSQ_BLOCK_LEN || bits != OSQ_BLOCK_BITS || nch < 1 || nch > 2 || sfreq <= 0) return -1;
    // The same reasoning for the history words, which need N >= 0x18 + 8 - 4 = 28. While the
    // version byte has not arrived the test is skipped, and setUpAdpcm asks for more data.
    if (len > (s32)offsetof(OSQHDR_COMMON, version) && buf[offsetof(OSQHDR_COMMON, version)] >= OSQ_VERSION_LAYOUT4 &&
        signedMarkerOfs(hdrlen) < OSQHDR_HISTORY_OFS + (s32)sizeof(OSQHDR_HISTORY) - 4)
      return -1;
    h->bits = bits;
    h->blklen = blklen;
    h->blksmpl = blksmpl;
    r = setUpAdpcm(h, buf, len, total);
  } else {
    r = setUpOwq(h, buf, len, nch, total);
  }
  if (r <= 0) return r;
  osqb_FinishHeader(h);
  return hdrlen;
}

// Returns -1 for a refused or unknown stream and 0 while more bytes are needed; an OSQ or OWQ
// header that is accepted gives its length.
s32 OSQB_DecodeHeader(OSQB h, const u8* buf, s32 len) {
  if (h == nullptr || buf == nullptr) return -1;
  clearAinf(h);
  // Enough to tell every format apart and to read the common OSQ fields.
  if (len < 16) return 0;
  if (buf[0] == OSQ_MAGIC0 && buf[1] == OSQ_MAGIC1_HEADER) return OSQB_DecodeHeaderOsq(h, buf, len);
  // The check functions are given no length, so they rely on the 16 bytes ensured above.
  if (OSQB_CheckSpsd(buf)) return OSQB_DecodeHeaderSpsd(h, buf, len);
  if (OSQB_CheckWav(buf)) return OSQB_DecodeHeaderWav(h, buf, len);
  if (OSQB_CheckAiff(buf)) return OSQB_DecodeHeaderAiff(h, buf, len);
  if (OSQB_CheckAu(buf)) return OSQB_DecodeHeaderAu(h, buf, len);
  return -1;
}

void OSQB_SetDefFmt(OSQB h) {
  if (h) h->deffmt = OSQB_FMT_OSQ;
}

s32 OSQB_GetDefFmt(OSQB h) { return h ? h->deffmt : OSQB_FMT_NONE; }

// Sets the stream fields without a header. The total is the largest s32, so defaultGetWr starts
// with that many samples remaining. Key, predictor and header length are left alone.
void OSQB_SetDefPrm(OSQB h) {
  if (h == nullptr) return;
  h->format = h->deffmt;
  h->sfreq = 48000;
  h->nch = 2;
  h->bits = 16;
  h->blklen = 127;
  h->blksmpl = 1024;
  h->total = 2147483647;
  h->cutoff = 0;
  clearLoop(h);
  osqb_FinishHeader(h);
}

void OSQB_EntryGetWrFunc(OSQB h, OSQB_GETWRFN fn, void* obj) {
  if (h == nullptr) return;
  // Function and object change together: the default function must get the handle, not the object
  // of a function entered before.
  h->getwr = fn ? fn : defaultGetWr;
  h->getwr_obj = fn ? obj : h;
}

void OSQB_EntryAddWrFunc(OSQB h, OSQB_ADDWRFN fn, void* obj) {
  if (h == nullptr) return;
  h->addwr = fn ? fn : defaultAddWr;
  h->addwr_obj = fn ? obj : h;
}

s16* OSQB_GetPcmBuf(OSQB h) { return h ? h->pcmbuf : nullptr; }
s32 OSQB_GetFormat(OSQB h) { return h ? h->format : 0; }
s32 OSQB_GetSfreq(OSQB h) { return h ? h->sfreq : 0; }

s32 OSQB_GetNumChan(OSQB h) {
  // Unlike the neighbouring getters, this one reports a null handle and returns -1 instead of 0.
  if (h == nullptr) {
    OSQERR_CallErrFunc1_("E2005042701 : NULL pointer is passed.");
    return -1;
  }
  return h->nch;
}

s32 OSQB_GetFmtBps(OSQB h) { return h ? h->bits : 0; }

// Bits of an output sample, not of the stream: an OSQ stream has 4-bit codes but gives 16 here.
s32 OSQB_GetOutBps(OSQB h) {
  if (h == nullptr) return 0;
  switch (h->format) {
    case OSQB_FMT_WAV: return h->subfmt == OSQ_WAV_SUBFMT_4 ? 4 : 16;
    case OSQB_FMT_SPSD: return h->subfmt == 2 ? 4 : h->subfmt == 1 ? 8 : 16;
    default: return 16;
  }
}

s32 OSQB_GetBlkSmpl(OSQB h) { return h ? h->blksmpl : 0; }
s32 OSQB_GetBlkLen(OSQB h) { return h ? h->blklen : 0; }
s32 OSQB_GetTotalNumSmpl(OSQB h) { return h ? h->total : 0; }
s32 OSQB_GetCof(OSQB h) { return h ? h->cutoff : 0; }
s32 OSQB_GetHdrLen(OSQB h) { return h ? h->hdrlen : 0; }
s32 OSQB_GetLpInsNsmpl(OSQB h) { return h ? h->lp_insert : 0; }
s32 OSQB_GetNumLoop(OSQB h) { return h ? h->nloop : 0; }
s32 OSQB_GetLpStartPos(OSQB h) { return h ? h->lp_start : 0; }
s32 OSQB_GetLpStartOfst(OSQB h) { return h ? h->lp_startofs : 0; }
s32 OSQB_GetLpEndPos(OSQB h) { return h ? h->lp_end : 0; }
s32 OSQB_GetLpEndOfst(OSQB h) { return h ? h->lp_endofs : 0; }
s32 OSQB_GetAinfLen(OSQB h) { return h ? h->ainf_len : 0; }
s32 OSQB_GetDefOutVol(OSQB h) { return h ? h->def_vol : 0; }
s32 OSQB_GetDefPan(OSQB h, s32 ch) { return h && (ch == 0 || ch == 1) ? h->def_pan[ch] : kNoPan; }
// Points into the handle, so the bytes change with the next header and when the handle is
// destroyed.
const u8* OSQB_GetDataId(OSQB h) { return h ? h->dataid : nullptr; }
s32 OSQB_GetStat(OSQB h) { return h ? h->stat : OSQB_STAT_STOP; }
s32 OSQB_GetDecDtLen(OSQB h) { return h ? h->dec_nbyte : 0; }
s32 OSQB_GetDecNumSmpl(OSQB h) { return h ? h->dec_nsmpl : 0; }
OSQPD OSQB_GetOsqpd(OSQB h) { return h ? h->pd : nullptr; }

void OSQB_TakeSnapshot(OSQB h) {
  if (h) h->snapshot = OSQPD_GetState(h->pd);
}

void OSQB_RestoreSnapshot(OSQB h) {
  if (h == nullptr) return;
  // Only the histories and the key go back; the predictor stays.
  OSQ_ADPCM_STATE st = OSQPD_GetState(h->pd);
  for (s32 c = 0; c < 2; c++) {
    st.hist1[c] = h->snapshot.hist1[c];
    st.hist2[c] = h->snapshot.hist2[c];
  }
  st.key = h->snapshot.key;
  st.km = h->snapshot.km;
  st.ka = h->snapshot.ka;
  // The state was read, overlaid and is written back whole, which keeps the coefficients k1 and k2
  // now in force.
  OSQPD_SetState(h->pd, st);
}

void OSQB_SetExtString(OSQB h, const char* str) {
  // The block decoder gets the key only when a header is decoded, so set it before
  // OSQB_DecodeHeader.
  if (h) SKG_GenerateKey(str, &h->key0, &h->keym, &h->keya);
}

void OSQB_SetDefExtString(const char* str) {
  SKG_GenerateKey(str, &osqb_def_key[0], &osqb_def_key[1], &osqb_def_key[2]);
}

void OSQB_GetExtParams(OSQB h, u16* k0, u16* km, u16* ka) {
  if (h == nullptr) return;
  if (k0) *k0 = h->key0;
  if (km) *km = h->keym;
  if (ka) *ka = h->keya;
}

void OSQB_SetExtParams(OSQB h, u16 k0, u16 km, u16 ka) {
  if (h == nullptr) return;
  h->key0 = k0;
  h->keym = km;
  h->keya = ka;
}

void OSQB_SetDecErrMode(s32 mode) { osqb_dec_err_mode = mode; }
s32 OSQB_GetDecErrMode() { return osqb_dec_err_mode; }

s32 OSQB_EntryData(OSQB h, const u8* data, s32 len) {
  if (h == nullptr) return 0;
  // Bytes per counted unit: one channel block for OSQ, one sample frame otherwise. 180 bytes of
  // 18-byte blocks count as 10, both channels included; 16-bit stereo PCM has units of 4 bytes.
  s32 unit = h->format == OSQB_FMT_OSQ ? h->c_blklen : h->bits / 8 * h->c_nch;
  h->indata = data;
  // A unit of 0 must not reach the division. An incomplete unit at the end is not counted.
  h->incnt = data != nullptr && len > 0 && unit > 0 ? len / unit : 0;
  h->dec_nsmpl = 0;
  h->dec_nbyte = 0;
  // Restarts together with dec_nbyte; otherwise the next difference in OSQB_ExecHndl would be
  // taken against the old data.
  h->cb_nbyte_base = 0;
  return h->incnt;
}

void OSQB_Start(OSQB h) {
  if (h && h->stat == OSQB_STAT_STOP) h->stat = OSQB_STAT_START;
}

void OSQB_Stop(OSQB h) {
  if (h == nullptr) return;
  OSQPD_Stop(h->pd);
  h->stat = OSQB_STAT_STOP;
}

void OSQB_Reset(OSQB h) {
  // Works from the ended state only, whereas OSQB_Stop stops a handle in any state.
  if (h == nullptr || h->stat != OSQB_STAT_END) return;
  OSQPD_Reset(h->pd);
  h->stat = OSQB_STAT_STOP;
  h->def_wrpos = 0;
}

void OSQB_ExecHndl(OSQB h) {
  if (h == nullptr) return;
  switch (h->format) {
    case OSQB_FMT_OSQ: OSQB_ExecOneOsq(h); break;
    case OSQB_FMT_WAV: OSQB_ExecOneWav(h); break;
    case OSQB_FMT_SPSD: OSQB_ExecOneSpsd(h); break;
    case OSQB_FMT_AIFF: OSQB_ExecOneAiff(h); break;
    case OSQB_FMT_AU: OSQB_ExecOneAu(h); break;
    case OSQB_FMT_OWQ: OSQB_ExecOneOwq(h); break;
    default: break;
  }
  if (h->cbdec) {
    s32 diff = h->dec_nbyte - h->cb_nbyte_base;
    // A negative difference is taken as a byte count that wrapped: from 2147483640 to 10 gives
    // -2147483630, corrected to 17.
    if (diff < 0) diff = (s32)((u32)diff + 2147483647u);
    h->cb_nbyte_base = h->dec_nbyte;
    // Called after every step, even when nothing was decoded. The second argument is the bytes
    // consumed since the last call; the third is the current dec_nsmpl as 16-bit output, so 1024
    // stereo samples give 4096 bytes.
    h->cbdec(h->cbdec_obj, diff, h->dec_nsmpl * h->c_nch * 2);
  }
}

void OSQB_ExecServer() {
  for (OSQB_OBJ& h : osqb_table)
    if (h.used) OSQB_ExecHndl(&h);
}

void OSQB_SetCbDec(OSQB h, OSQB_DECFN fn, void* obj) {
  if (h == nullptr) return;
  h->cbdec = fn;
  h->cbdec_obj = obj;
}

void OSQB_SetOwqIf(const OSQB_OWQIF* entry) {
  // The interface is copied, so the caller's struct need not outlive the call; null removes it.
  osqb_owqif = entry ? *entry : OSQB_OWQIF{};
  osqb_owqif_set = entry != nullptr;
}

const OSQB_OWQIF* OSQB_GetOwqIf() { return osqb_owqif_set ? &osqb_owqif : nullptr; }

void OSQB_SetOwqHn(OSQB h, OWQSJD owq) {
  if (h) h->owq = owq;
}

OWQSJD OSQB_GetOwqHn(OSQB h) { return h ? h->owq : nullptr; }

void OSQB_SetOwqInSj(OSQB h, SJ_OBJ* sj) {
  if (h && h->owq && osqb_owqif.set_in_sj) osqb_owqif.set_in_sj(h->owq, sj);
}

void OSQB_SetOwqDecSmpl(OSQB h, s32 nsmpl) {
  if (h == nullptr) return;
  h->owq_decsmpl = nsmpl;
  // Whole granules of 96 samples: 1000 gives 10 and drops the rest, while the OWQ decoder is told
  // the full 1000.
  h->owq_granules = nsmpl / 96;
  if (h->owq && osqb_owqif.set_dec_smpl) osqb_owqif.set_dec_smpl(h->owq, nsmpl);
}

void OSQB_OwqTermSupply(OSQB h) {
  if (h && h->owq && osqb_owqif.term_supply) osqb_owqif.term_supply(h->owq);
}

void OSQB_ExecOneOwq(OSQB h) {
  if (h == nullptr || h->owq == nullptr || osqb_owqif.exec_one == nullptr) return;
  // The OWQ decoder works on this copy instead of the handle. State and sample count go in and
  // come back changed; the two zeros are counters it fills, and they replace dec_nsmpl and
  // dec_nbyte.
  OSQB_OWQSTEP step{h->owq, h->owq_granules, h->stat, h->def_decnum, 0, 0};
  osqb_owqif.exec_one(&step);
  h->stat = step.stat;
  h->def_decnum = step.dec_cnt;
  h->dec_nsmpl = step.nsmpl;
  h->dec_nbyte = step.nbyte;
}
