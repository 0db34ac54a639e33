// Talk handles: levels and pans, stream values and time, input buffering,
// decoder options and error settings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqt_hn.h"

namespace {

// Controls and reports on a talk handle, whose fields are shared with the start and server code.
// Entry points check the handle through osqt_Entry or osqt_CheckHn before they touch it, and bad
// handles get a fixed fallback value. Setters store the request in the handle and, where the
// decoder, streamer or renderer needs it, pass a derived value on at once. Time comes from the
// renderer, the vsync counter or the decoder's count, depending on the getter and the state.
// Several settings are applied again or take effect only when the server has decoded the next
// header.
constexpr s32 kNoPan = -128;
constexpr s32 kAutoPan = 15;
// One block holds 32 samples of one channel in 18 bytes; the reload time, remaining time and
// silence sums below convert between bytes and samples with this pair.
constexpr s32 kBlockSmpl = 32;
constexpr s32 kBlockBytes = 18;
// In seconds, as it is compared with a difference of count / unit quotients.
constexpr float kTimeDrift = 0.06f;

bool HasHeader(OSQT h) { return h->stat != OSQT_STAT_STOP && h->stat != OSQT_STAT_DECINFO; }

// The stream's length in output samples (a 4-bit container plays 16-bit
// samples).
s32 PlayedTotal(OSQT h) {
  const s32 bps = OSQSJD_GetOutBps(h->sjd);
  // With a width of 4 bits the total is multiplied by 16 / 4 = 4; a width of 0 or less leaves it
  // unscaled and avoids dividing by zero.
  return OSQSJD_GetTotalNumSmpl(h->sjd) * (bps > 0 ? 16 / bps : 1);
}

void TimeSfreq(OSQT h, s32* nsmpl, s32* sfreq) {
  s32 n = 0, r = 1;
  // Before playback the result is 0 samples at rate 1, so a caller can divide by the rate. At play
  // end the full stream length stands in for the renderer's time. The offset is added in every
  // state, and either pointer may be null.
  if (h->stat == OSQT_STAT_PLAYING || h->stat == OSQT_STAT_DECEND) {
    OSQRNA_GetTime(h->rna, &n, &r);
  } else if (h->stat == OSQT_STAT_PLAYEND) {
    n = PlayedTotal(h);
    r = OSQSJD_GetSfreq(h->sjd);
  }
  if (nsmpl) *nsmpl = n + h->time_ofst;
  if (sfreq) *sfreq = r;
}

// The time in vsync ticks x 100, rebased on the played samples when the two
// drift apart.
void TimeVsync(OSQT h, s32* count, s32* unit) {
  const s32 u = osqt_TimeUnit();
  const u32 now = OSQT_GetVsyncCount();
  s32 n = 0, r = 1;
  TimeSfreq(h, &n, &r);
  // The unsigned difference stays right when the vsync counter wraps, and widening before the
  // multiplication by 100 keeps long runs from overflowing.
  s64 c = h->time_base + (s64)(now - h->vsync_ref) * 100;
  const float played = r > 0 ? (float)n / (float)r : 0.0f;
  if (u > 0 && std::fabs((float)c / (float)u - played) > kTimeDrift) {
    // With a unit of 6000, base 0 and 30 elapsed ticks, the count is 3000, or 0.5 s. If only 0.4 s
    // were played, the gap of 0.1 exceeds 0.06, so the base becomes 2400 and later ticks count
    // from now. Base and reference must change together, or the elapsed ticks would be added
    // twice.
    h->time_base = r > 0 ? (s32)((s64)n * u / r) : 0;
    h->vsync_ref = now;
    c = h->time_base;
  }
  if (count) *count = (s32)c;
  if (unit) *unit = u;
}

}  // namespace

// The handle counts in sectors and the streamer in bytes. Call this after each change of
// reload_sct; binding a file calls it as well.
void osqt_ApplyBufSize(OSQT h) { OSQSTM_SetBufSize(h->stm, h->reload_sct * OSQT_SCT_LEN, h->insct * OSQT_SCT_LEN); }

void osqt_SetOutVol(OSQT h, s32 vol) {
  // The caller's level is stored without the stream's default. StepDecInfo passes h->vol in again
  // once the header is known, and a stored sum would then have the default added twice.
  h->vol = (s16)vol;
  OSQRNA_SetOutVol(h->rna, vol + (h->ainfsw ? OSQSJD_GetDefOutVol(h->sjd) : 0));
}

void osqt_SetOutPan(OSQT h, s32 ch, s32 pan) {
  // The channel is not checked here, so callers must pass one below maxnch. Without a default, an
  // automatic pan on a stereo stream sends -15 for channel 0 and 15 for channel 1. With a default
  // of 5 in use, a pan of 10 sends 15.
  const s32 def = OSQSJD_GetDefPan(h->sjd, ch);
  const s32 d = h->ainfsw && def != kNoPan ? def : 0;
  s32 sent;
  if (osqt_MonoFlag())
    sent = 0;
  else if (pan == kNoPan)
    sent = OSQSJD_GetNumChan(h->sjd) == 2 ? (ch == 0 ? d - kAutoPan : d + kAutoPan) : d;
  else
    sent = pan + d;
  // The request is stored, not the sent value, so an automatic pan stays -128 and can be resolved
  // again by StepDecInfo when the new stream's channel count is known.
  h->pan[ch] = (s16)pan;
  OSQRNA_SetOutPan(h->rna, ch, sent);
}

void osqt_SetLnkSw(OSQT h, s32 on) {
  // The handle's copy answers OSQT_GetLnkSw, so both must change together.
  h->lnksw = on;
  OSQSJD_SetLnkSw(h->sjd, on);
}

// Level and position ----------------------------------------------------------

void OSQT_SetOutVol(OSQT h, s32 vol) {
  osqt_Entry(h, OSQT_ID_SetOutVol, [&](OSQT) { osqt_SetOutVol(h, vol); });
}

s32 OSQT_GetOutVol(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetOutVol, 0, [&](OSQT) { return h->vol; });
}

s32 OSQT_GetDefOutVol(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetDefOutVol, 0, [&](OSQT) { return OSQSJD_GetDefOutVol(h->sjd); });
}

s32 OSQT_GetDefOutPan(OSQT h, s32 ch) {
  return osqt_Entry<s32>(h, OSQT_ID_GetDefOutPan, kNoPan, [&](OSQT) { return OSQSJD_GetDefPan(h->sjd, ch); });
}

const u8* OSQT_GetDataId(OSQT h) {
  return osqt_Entry<const u8*>(h, OSQT_ID_GetDataId, nullptr, [&](OSQT) { return OSQSJD_GetDataId(h->sjd); });
}

void OSQT_SetOutPan(OSQT h, s32 ch, s32 pan) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_SetOutPan)) return;
  if (ch < 0 || ch >= h->maxnch) {
    OSQERR_CallErrFunc1_("E8101208 osqt_SetOutPan: parameter error");
    return;
  }
  osqt_SetOutPan(h, ch, pan);
}

s32 OSQT_GetOutPan(OSQT h, s32 ch) {
  OsqCrsGuard g;
  // A bad channel gives 0, which is also a valid pan; an automatic pan reads back as -128.
  if (!osqt_CheckHn(h, OSQT_ID_GetOutPan) || ch < 0 || ch >= h->maxnch) return 0;
  return h->pan[ch];
}

void OSQT_SetOutBalance(OSQT h, s32 balance) {
  // A balance of 40 is kept as 15. The value is only stored here; no output call follows.
  osqt_Entry(h, OSQT_ID_SetOutBalance, [&](OSQT) { h->balance = (s16)std::clamp(balance, -kAutoPan, kAutoPan); });
}

s32 OSQT_GetOutBalance(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetOutBalance, 0, [&](OSQT) { return h->balance; });
}

void OSQT_SetAinfSw(OSQT h, s32 on) {
  // Levels already sent do not change. The switch is read the next time a volume or pan is
  // applied, at the latest when the next header is decoded.
  osqt_Entry(h, OSQT_ID_SetAinfSw, [&](OSQT) { h->ainfsw = (u8)on; });
}

s32 OSQT_GetAinfSw(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetAinfSw, 0, [&](OSQT) { return h->ainfsw; });
}

// State and time ----------------------------------------------------------------

s32 OSQT_GetStat(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetStat, -1, [&](OSQT) { return h->stat; });
}

s32 OSQT_IsCompleted(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_IsCompleted)) return 0;
  // Stopped and failed handles count as completed too. DECEND does not, because the renderer is
  // still playing out its last samples.
  return h->stat == OSQT_STAT_STOP || h->stat == OSQT_STAT_PLAYEND || h->stat == OSQT_STAT_ERROR;
}

s32 OSQT_IsReadyPlayStart(OSQT h) {
  // StepPrep sets this once enough output is buffered or the decoder has ended; the next start
  // clears it.
  return osqt_Entry<s32>(h, OSQT_ID_IsReadyPlayStart, 0, [&](OSQT) { return h->ready; });
}

void OSQT_SetWaitPlayStart(OSQT h, s32 on) {
  // While this is on, StepPrep marks the handle ready but does not start the renderer. Turning it
  // off lets the next server pass begin playback.
  osqt_Entry(h, OSQT_ID_SetWaitPlayStart, [&](OSQT) { h->wait_start = (u8)on; });
}

// The stream's header values, known once the header was decoded.
#define OSQT_HDR_VALUE(Name, id, expr)                     \
  s32 OSQT_##Name(OSQT h) {                                 \
    OsqCrsGuard g;                                          \
    if (!osqt_CheckHn(h, id) || !HasHeader(h)) return 0;    \
    return expr;                                            \
  }
// These give 0 while stopped or still decoding the header, so values left from an earlier stream
// are not reported. The sample total is the decoder's own, without the width scaling of
// PlayedTotal.
OSQT_HDR_VALUE(GetNumSmpl, OSQT_ID_GetNumSmpl, OSQSJD_GetTotalNumSmpl(h->sjd))
OSQT_HDR_VALUE(GetSfreq, OSQT_ID_GetSfreq, OSQSJD_GetSfreq(h->sjd))
OSQT_HDR_VALUE(GetNumChan, OSQT_ID_GetNumChan, OSQSJD_GetNumChan(h->sjd))
OSQT_HDR_VALUE(GetHdrLen, OSQT_ID_GetHdrLen, OSQSJD_GetHdrLen(h->sjd))
OSQT_HDR_VALUE(GetFmtBps, OSQT_ID_GetFmtBps, OSQSJD_GetFmtBps(h->sjd))
#undef OSQT_HDR_VALUE

void OSQT_GetTimeSfreq(OSQT h, s32* nsmpl, s32* sfreq) {
  osqt_Entry(h, OSQT_ID_GetTimeSfreq, [&](OSQT) { TimeSfreq(h, nsmpl, sfreq); });
}

void OSQT_GetTime(OSQT h, s32* count, s32* unit) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetTime)) return;
  // The vsync clock is used only while playing; otherwise the pair is samples and sampling rate.
  // Callers must therefore divide by the returned unit and not assume it stays the same.
  if (osqt_TimeMode() != 0 && h->stat == OSQT_STAT_PLAYING)
    TimeVsync(h, count, unit);
  else
    TimeSfreq(h, count, unit);
}

s32 OSQT_GetTimeReal(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetTimeReal)) return 0;
  s32 n = 0, r = 1;
  TimeSfreq(h, &n, &r);
  // The result is in hundredths of a second: 72000 samples at 48000 give 150. The product is
  // formed in 64 bits because n * 100 can exceed 32.
  return r > 0 ? (s32)((s64)n * 100 / r) : 0;
}

void OSQT_GetTimeSfreq2(OSQT h, s32* nsmpl, s32* sfreq) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetTimeSfreq2)) return;
  s64 n = 0;
  s32 r = 1;
  if (h->stat == OSQT_STAT_PLAYING || h->stat == OSQT_STAT_DECEND) {
    // Output samples are 16-bit, so bytes / 2 gives samples; channel 0 stands for all channels.
    const s64 waiting = SJ_GetNumData(h->obuf_sj[0], SJ_LIN_DATA) / 2;
    // With 10000 samples decoded, none linked and 1000 waiting, the position is 8000. Early in a
    // stream the result can be negative, which the clamp below turns into 0.
    n = (s64)OSQSJD_GetDecNumSmpl(h->sjd) + h->lnk_nsmpl - 2 * waiting;
    r = OSQSJD_GetSfreq(h->sjd);
  } else if (h->stat == OSQT_STAT_PLAYEND) {
    n = (s64)PlayedTotal(h) + h->lnk_nsmpl;
    r = OSQSJD_GetSfreq(h->sjd);
  }
  n += h->time_ofst;
  if (nsmpl) *nsmpl = (s32)std::clamp<s64>(n, 0, 0x7fffffff);
  if (sfreq) *sfreq = r;
}

void OSQT_SetTimeOfst(OSQT h, s32 nsmpl) {
  // Given in samples of the stream's rate. PrepareStart does not reset it, so it also applies to
  // later streams.
  osqt_Entry(h, OSQT_ID_SetTimeOfst, [&](OSQT) { h->time_ofst = nsmpl; });
}

s32 OSQT_GetTimeOfst(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetTimeOfst, 0, [&](OSQT) { return h->time_ofst; });
}

s32 OSQT_GetDecNumSmpl(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetDecNumSmpl, 0, [&](OSQT) { return OSQSJD_GetDecNumSmpl(h->sjd); });
}

s32 OSQT_GetDecDtLen(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetDecDtLen, 0, [&](OSQT) { return OSQSJD_GetDecDtLen(h->sjd); });
}

// Input and buffering -----------------------------------------------------------

void OSQT_SetReloadTime(OSQT h, float seconds, s32 nch, s32 sfreq) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_SetReloadTime)) return;
  const s64 smpl = (s64)std::floor((double)seconds * sfreq);
  // One second of stereo at 48000 is 1500 blocks per channel, or 1500 * 2 * 18 = 54000 bytes, then
  // cut to whole sectors. The clamp keeps the level within the input ring, since a higher one
  // could never be reached.
  const s64 nsct = smpl / kBlockSmpl * nch * kBlockBytes / OSQT_SCT_LEN;
  h->reload_sct = (u16)std::clamp<s64>(nsct, 0, h->insct);
  osqt_ApplyBufSize(h);
}

void OSQT_ResetReloadTime(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_ResetReloadTime)) return;
  // The default is 85 percent of the ring, rounded down: 24 sectors give 20.
  h->reload_sct = (u16)(h->insct * 85 / 100);
  osqt_ApplyBufSize(h);
}

void OSQT_SetReloadSct(OSQT h, s32 nsct) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_SetReloadSct)) return;
  h->reload_sct = (u16)std::clamp(nsct, 0, (s32)h->insct);
  osqt_ApplyBufSize(h);
}

s32 OSQT_GetReloadSct(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetReloadSct, 0, [&](OSQT) { return h->reload_sct; });
}

s32 OSQT_GetNumSctIbuf(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetNumSctIbuf, 0, [&](OSQT) { return SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) / OSQT_SCT_LEN; });
}

s32 OSQT_GetNumSmplObuf(OSQT h, s32 ch) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetNumSmplObuf) || ch < 0 || ch >= h->maxnch) return 0;
  return SJ_GetNumData(h->obuf_sj[ch], SJ_LIN_DATA) / 2;
}

float OSQT_GetIbufRemainTime(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_GetIbufRemainTime) || !HasHeader(h)) return 0.0f;
  const s32 unit = OSQSJD_GetNumChan(h->sjd) * kBlockBytes;
  const s32 rate = OSQSJD_GetSfreq(h->sjd);
  if (unit <= 0 || rate <= 0) return 0.0f;
  // Only whole block sets count. For stereo a set is 36 bytes, so 3600 bytes are 100 sets, 3200
  // samples, or about 0.067 s at 48000.
  return (float)(SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) / unit * kBlockSmpl) / (float)rate;
}

s32 OSQT_IsIbufSafety(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_IsIbufSafety)) return 0;
  // Uses the same level that osqt_ApplyBufSize gives the streamer; a reload level of 0 makes this
  // true even for an empty input.
  return SJ_GetNumData(h->cur_sj, SJ_LIN_DATA) >= h->reload_sct * OSQT_SCT_LEN;
}

SJ_OBJ* OSQT_GetInputSj(OSQT h) {
  // This is the handle's own ring, not cur_sj; the two differ after a memory start or a start on a
  // caller's joint.
  return osqt_Entry<SJ_OBJ*>(h, OSQT_ID_GetInputSj, nullptr, [&](OSQT) { return h->ibuf_sj; });
}

OSQSTM_OBJ* OSQT_GetStm(OSQT h) {
  return osqt_Entry<OSQSTM_OBJ*>(h, OSQT_ID_GetStm, nullptr, [&](OSQT) { return h->stm; });
}

OSQRNA_OBJ* OSQT_GetRna(OSQT h) {
  return osqt_Entry<OSQRNA_OBJ*>(h, OSQT_ID_GetRna, nullptr, [&](OSQT) { return h->rna; });
}

s32 OSQT_GetStatRead(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetStatRead, 0, [&](OSQT) { return OSQSTM_GetReadFlg(h->stm); });
}

s32 OSQT_GetNumErr(OSQT h) {
  // This is the streamer's retry counter, separate from h->ecode and not reset by
  // OSQT_ClearErrCode.
  return osqt_Entry<s32>(h, OSQT_ID_GetNumErr, 0, [&](OSQT) { return OSQSTM_GetRetryCnt(h->stm); });
}

void OSQT_TermSupply(OSQT h) {
  // ReadChecks does this itself for memory and for files read to their end. For a caller's own
  // joint it does not, so the supplier has to call this after its last data.
  osqt_Entry(h, OSQT_ID_TermSupply, [&](OSQT) { OSQSJD_TermSupply(h->sjd); });
}

s32 OSQT_InsertSilence(OSQT h, s32 nch, s32 nsmpl) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_InsertSilence) || h->cur_sj == nullptr) return 0;
  const s32 unit = nch * kBlockBytes;
  if (unit <= 0 || nsmpl < kBlockSmpl) return 0;
  // For 100 stereo samples this is 3 blocks of 36 bytes, 108 in all, so at most 96 samples per
  // channel are inserted.
  const s32 most = nsmpl / kBlockSmpl * unit;
  s32 done = 0;
  // A ring's free space can be split at its end, so a second piece is tried after the first.
  for (s32 piece = 0; piece < 2 && done < most; piece++) {
    SJ_CK ck, used, rest;
    SJ_GetChunk(h->cur_sj, SJ_LIN_FREE, most - done, &ck);
    // Only whole block sets are filled, which keeps the data after the silence aligned to blocks.
    // The remainder goes back as free space, or the joint would lose it.
    const s32 n = ck.len / unit * unit;
    SJ_SplitChunk(&ck, n, &used, &rest);
    if (n > 0) {
      std::memset(used.data, 0, (size_t)n);
      SJ_PutChunk(h->cur_sj, SJ_LIN_DATA, &used);
    }
    if (rest.len > 0) SJ_UngetChunk(h->cur_sj, SJ_LIN_FREE, &rest);
    if (n <= 0) break;
    done += n;
  }
  return done / unit * kBlockSmpl;
}

s32 OSQT_IsHeader(const u8* buf, s32 len, s32* hdrlen) {
  if (buf == nullptr || len < 2 || buf[0] != OSQ_MAGIC0 || buf[1] != OSQ_MAGIC1_HEADER) return 0;
  s32 n = 0;
  // hdrlen is written only when the whole header decodes, so callers must test the result before
  // using it.
  if (OSQ_DecodeInfo(buf, len, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) return 0;
  if (hdrlen) *hdrlen = n;
  return 1;
}

s32 OSQT_IsEndcode(const u8* buf, s32 len, s32* n) {
  if (buf == nullptr || len < 2 || buf[0] != OSQ_MAGIC0 || buf[1] != OSQ_MAGIC1_END) return 0;
  // This is the length passed in, not a size read from the block.
  if (n) *n = len;
  return 1;
}

const u8* OSQT_GetDataIdFromMem(const u8* buf) {
  static u8 dataid[OSQ_DATAID_SIZE];
  if (buf == nullptr) return nullptr;
  s32 ainflen = 0, vol = 0, pan[2];
  u8 id[OSQ_DATAID_SIZE];
  // The buffer must have OSQT_SCT_LEN readable bytes. Decoding into a local first leaves the
  // previous result intact when this fails.
  if (OSQ_DecodeInfoAinf(buf, OSQT_SCT_LEN, &ainflen, id, &vol, pan) != 0) return nullptr;
  std::memcpy(dataid, id, sizeof dataid);
  // The result points to one static buffer, which the next successful call overwrites; copy it to
  // keep it.
  return dataid;
}

// Decoder options -----------------------------------------------------------------

void OSQT_SetDecErrMode(s32 mode) {
  OsqCrsGuard g;
  OSQSJD_SetDecErrMode(mode);
}

s32 OSQT_GetDecErrMode() {
  OsqCrsGuard g;
  return OSQSJD_GetDecErrMode();
}

void OSQT_SetLnkSw(OSQT h, s32 on) {
  // Lasts only until a start sets the switch again: file and memory starts turn it off,
  // OSQT_StartSj turns it on.
  osqt_Entry(h, OSQT_ID_SetLnkSw, [&](OSQT) { osqt_SetLnkSw(h, on); });
}

s32 OSQT_GetLnkSw(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetLnkSw, 0, [&](OSQT) { return h->lnksw; });
}

void OSQT_EntryFltFunc(OSQT h, OSQSJD_FLTFN fn, void* obj) {
  osqt_Entry(h, OSQT_ID_EntryFltFunc, [&](OSQT) { OSQSJD_EntryFltFunc(h->sjd, fn, obj); });
}

void OSQT_SetCbDec(OSQT h, OSQB_DECFN fn, void* obj) {
  osqt_Entry(h, OSQT_ID_SetCbDec, [&](OSQT) { OSQSJD_SetCbDec(h->sjd, fn, obj); });
}

s32 OSQT_AdjustSmpl(OSQT h, s32 n) {
  return osqt_Entry<s32>(h, OSQT_ID_AdjustSmpl, 0, [&](OSQT) { return OSQSJD_AdjustSmpl(h->sjd, n); });
}

void OSQT_SetEndlessPlaySw(OSQT h, s32 on) {
  osqt_Entry(h, OSQT_ID_SetEndlessPlaySw, [&](OSQT) { OSQSJD_SetEndlessPlaySw(h->sjd, on); });
}

s32 OSQT_GetEndlessPlaySw(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetEndlessPlaySw, 0, [&](OSQT) { return OSQSJD_GetEndlessPlaySw(h->sjd); });
}

void OSQT_SetDefFmt(OSQT h) {
  osqt_Entry(h, OSQT_ID_SetDefFmt, [&](OSQT) { OSQSJD_SetDefFmt(h->sjd); });
}

void OSQT_SetKeyString(OSQT h, const char* key) {
  osqt_Entry(h, OSQT_ID_SetKeyString, [&](OSQT) { OSQSJD_SetExtString(h->sjd, key); });
}

void OSQT_SetDefKeyString(const char* key) {
  OsqCrsGuard g;
  OSQSJD_SetDefExtString(key);
}

// Server and errors -----------------------------------------------------------------

void OSQT_SetSvrFreq(OSQT h, s32 freq) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_SetSvrFreq)) return;
  // The decode limit divides the rate by the frequency.
  if (freq <= 0) {
    osqt_ReportPrm(OSQT_ID_SetSvrFreq);
    return;
  }
  // Also scales the limits in OSQT_ExecErrChk: at 60, a stall is reported after more than 300
  // checks without new samples. The decode limit is computed when a header is decoded, so a stream
  // already past that keeps its old one.
  h->svrfreq = freq;
}

s32 OSQT_GetErrCode(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetErrCode, 0, [&](OSQT) { return h->ecode; });
}

void OSQT_ClearErrCode(OSQT h) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_ClearErrCode)) return;
  h->ecode = OSQT_ECODE_NONE;
  h->last_decnum = 0;
  // The counters go with the code; a counter still above its limit would raise the same error at
  // the next check. h->stat is untouched, so a handle in the error state stays there.
  h->stall_cnt = h->starve_cnt = 0;
}

void OSQT_SetAutoRcvr(OSQT h, s32 mode) {
  // Read by OSQT_ExecErrChk: 0 keeps the error code for the caller, 1 stops the handle on any
  // error, and 2 stops on a stall but replays the stream on starvation.
  osqt_Entry(h, OSQT_ID_SetAutoRcvr, [&](OSQT) { h->rcvr_mode = (u8)mode; });
}

void OSQT_EntryErrFunc(ORVERR_CBFN fn, void* obj) {
  OsqCrsGuard g;
  OSQERR_EntryErrFunc(fn, obj);
}

// Its work needs a handle flag that nothing sets.
s32 OSQT_DiscardSmpl(OSQT h, s32) {
  OsqCrsGuard g;
  osqt_CheckHn(h, OSQT_ID_DiscardSmpl);
  return 0;
}

void OSQT_SetTranspose(OSQT, s32) {}
s32 OSQT_GetTranspose(OSQT) { return 0; }
void OSQT_SetDrctLvl(OSQT, s32) {}
s32 OSQT_GetDrctLvl(OSQT) { return 0; }
void OSQT_SetFx(OSQT, s32, s32) {}
// Neither output is written, so the caller's variables keep what they held.
void OSQT_GetFx(OSQT, s32*, s32*) {}
void OSQT_SetFilter(OSQT, s32, s32) {}
void OSQT_GetFilter(OSQT, s32*, s32*) {}
