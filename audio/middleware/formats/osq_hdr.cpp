/*
 * Turns the bytes of an OSQ header, AINF chunk or end block into host-order values and writes a
 * minimal header back. The readers of version-dependent fields go through checkExt, which tests
 * length, magic and the marker offset N, before they copy a record out with at() and pass its
 * values on through put(). The loop and AINF readers fetch the version byte first, because the
 * layout decides how many bytes they need. OSQ_DecodeHeader walks the extension area by itself,
 * and OSQT_GetHdrInfo condenses the record it fills. No state is kept between calls.
 */
#include "audio/middleware/formats/osq_hdr.h"

#include <cstring>

#include "audio/middleware/osq_err.h"

namespace {

template <typename T>
void put(T* p, T v) {
  if (p) *p = v;
}

// A record of the layout read from buf + ofs; the caller has checked that it
// lies inside the valid bytes.
template <typename T>
T at(const u8* buf, s32 ofs) {
  T t;
  // The records consist of single bytes, so the copy works at any offset and the byte order is
  // dealt with later by get().
  std::memcpy(&t, buf + ofs, sizeof t);
  return t;
}

// Reads two bytes unconditionally; null and length have to be ruled out first.
bool hasMagic(const u8* buf, u8 second) { return buf[0] == OSQ_MAGIC0 && buf[1] == second; }

// The marker offset N as the version-dependent readers see it: signed, so
// 0x8000 and above are negative.
s32 signedMarkerOfs(const u8* buf) { return (s16)at<OSQ_BE16>(buf, offsetof(OSQHDR_COMMON, marker_ofs)).get(); }

// The common checks of the version-dependent readers: `need` valid bytes, the
// magic, and N at least `min_n`.
s32 checkExt(const u8* buf, s32 len, s32 need, s32 min_n) {
  // Length comes before the magic, so a short buffer gives -1 (more data needed) even when its
  // first bytes are wrong already.
  if (buf == nullptr || len < need) return -1;
  if (!hasMagic(buf, OSQ_MAGIC1_HEADER)) return -2;
  // Shares -1 with the length check although more bytes cannot cure it. The base decoder therefore
  // tests N itself before it takes -1 as a request for data.
  if (signedMarkerOfs(buf) < min_n) return -1;
  return 0;
}

// Bytes the loop reader needs beyond the loop block, and the N it needs.
constexpr s32 kLoopNeedPastBlock = 4;

}  // namespace

s32 OSQ_DecodeInfo(const u8* buf, s32 len, s32* hdrlen, s32* enctype, s32* bits, s32* blklen, s32* nch,
                   s32* sfreq, s32* total, s32* blksmpl) {
  if (buf == nullptr || len < 16) return -1;
  if (!hasMagic(buf, OSQ_MAGIC1_HEADER)) return -2;
  // Zeroed because 16 of the 20 bytes are copied; cut-off, version and flags stay 0 and are not
  // reported.
  OSQHDR_COMMON c{};
  std::memcpy(&c, buf, 16);  // the fields up to the total count
  // N is unsigned here, unlike in checkExt: 0xFFFF gives a header length of 65539.
  put(hdrlen, (s32)c.marker_ofs.get() + 4);
  put(enctype, (s32)c.enctype);
  put(bits, (s32)c.bits);
  put(blklen, (s32)c.blklen);
  put(nch, (s32)c.nch);
  put(sfreq, (s32)c.sfreq.get());
  put(total, (s32)c.total.get());
  s32 sbits = (s8)c.bits;
  // For 18-byte blocks of 4-bit codes: (18 * 8 - 16) / 4 = 32 samples, the 16 bits being the scale
  // word.
  put(blksmpl, sbits == 0 ? 0 : ((s8)c.blklen * 8 - 16) / sbits);
  return 0;
}

s32 OSQ_DecodeInfoExADPCM2(const u8* buf, s32 len, s32* cutoff) {
  // The cut-off ends at byte 18. Audio data starts at N + 4, so N >= 14 says that the header
  // itself reaches that far; the other callers pair their two numbers in the same way.
  s32 r = checkExt(buf, len, 18, 14);
  if (r < 0) return r;
  put(cutoff, (s32)at<OSQ_BE16>(buf, offsetof(OSQHDR_COMMON, cutoff)).get());
  return 0;
}

s32 OSQ_DecodeInfoExVer(const u8* buf, s32 len, s32* version, s32* flags) {
  s32 r = checkExt(buf, len, 20, 16);
  if (r < 0) return r;
  put(version, (s32)buf[offsetof(OSQHDR_COMMON, version)]);
  put(flags, (s32)buf[offsetof(OSQHDR_COMMON, flags)]);
  return 0;
}

s32 OSQ_DecodeInfoExIdly(const u8* buf, s32 len, s16 hist1[2], s16 hist2[2]) {
  // Decided ahead of checkExt: for a version below 4, 19 bytes are enough, and neither the magic
  // nor N is looked at.
  if (buf != nullptr && len > (s32)offsetof(OSQHDR_COMMON, version) &&
      buf[offsetof(OSQHDR_COMMON, version)] < OSQ_VERSION_LAYOUT4) {
    for (s32 c = 0; c < 2; c++) {
      if (hist1) hist1[c] = 0;
      if (hist2) hist2[c] = 0;
    }
    return 0;
  }
  constexpr s32 kEnd = OSQHDR_HISTORY_OFS + (s32)sizeof(OSQHDR_HISTORY);
  s32 r = checkExt(buf, len, kEnd, kEnd - 4);
  if (r < 0) return r;
  OSQHDR_HISTORY h = at<OSQHDR_HISTORY>(buf, OSQHDR_HISTORY_OFS);
  for (s32 c = 0; c < 2; c++) {
    if (hist1) hist1[c] = (s16)h.ch[c].hist1.get();
    if (hist2) hist2[c] = (s16)h.ch[c].hist2.get();
  }
  return 0;
}

s32 OSQ_DecodeInfoExLoop(const u8* buf, s32 len, s32* insert, s32* count, s32* type, s32* startpos,
                         s32* startofs, s32* endpos, s32* endofs) {
  if (buf == nullptr || len < (s32)sizeof(OSQHDR_COMMON)) return -1;
  OSQHDR_LAYOUT l = osqhdr_Layout(buf[offsetof(OSQHDR_COMMON, version)]);
  // Layout 3: 0x14 + 4 + 20 = 44, so 48 bytes and N >= 44 are required; layout 4 starts 12 bytes
  // later.
  s32 block_end = osqhdr_LoopBlockOfs(l) + (s32)sizeof(OSQHDR_LOOPBLOCK);
  s32 r = checkExt(buf, len, block_end + kLoopNeedPastBlock, block_end);
  if (r < 0) return r;
  OSQHDR_LOOPAREA a = at<OSQHDR_LOOPAREA>(buf, l.loop_area);
  put(insert, (s32)(s16)a.insert.get());
  put(count, (s32)a.count.get());
  // Insertion and loop count are stored by now, so a caller can still use them after this -2,
  // which has the same value as the one for a bad magic.
  if (a.count.get() != 1) return -2;
  OSQHDR_LOOPBLOCK b = at<OSQHDR_LOOPBLOCK>(buf, osqhdr_LoopBlockOfs(l));
  put(type, (s32)b.type.get());
  put(startpos, (s32)b.start.get());
  put(startofs, (s32)b.start_ofs.get());
  put(endpos, (s32)b.end.get());
  put(endofs, (s32)b.end_ofs.get());
  return 0;
}

s32 OSQ_DecodeInfoExLoopEncTime(const u8* buf, s32 len, s32* enabled, s32* start, s32* end) {
  // The zeros stand when the loop reader returns before it stores anything; a count of 0 then
  // means no loop.
  s32 insert = 0, count = 0, s = 0, e = 0;
  s32 r = OSQ_DecodeInfoExLoop(buf, len, &insert, &count, nullptr, &s, nullptr, &e, nullptr);
  put(enabled, 0);
  put(start, 0);
  put(end, 0);
  // -2 is ambiguous: bad magic is an error, a loop count other than 1 is not. Looking at the magic
  // again separates them, and -2 implies that the buffer is non-null and long enough for it.
  if (r == -1 || (r == -2 && !hasMagic(buf, OSQ_MAGIC1_HEADER))) return r;
  if (count != 1) return 0;
  put(enabled, 1);
  // Positions are stored 32-bit; the difference wraps as they do.
  const u32 rest = (u32)(insert % 2048);
  // An insertion count of 2100 leaves 2100 % 2048 = 52, so a stored start of 5000 becomes 4948. A
  // negative count keeps its sign through % and moves the positions up.
  put(start, (s32)((u32)s - rest));
  put(end, (s32)((u32)e - rest));
  return 0;
}

s32 OSQ_DecodeInfoAinf(const u8* buf, s32 len, s32* ainflen, u8 dataid[OSQ_DATAID_SIZE], s32* vol, s32 pan[2]) {
  put(ainflen, 0);
  if (buf == nullptr || len < (s32)sizeof(OSQHDR_COMMON)) return -1;
  OSQHDR_LAYOUT l = osqhdr_Layout(buf[offsetof(OSQHDR_COMMON, version)]);
  // The smallest case, without a loop block: 0x18 + 32 = 56 in layout 3. The real offset depends
  // on the loop count, which may be read only after this check.
  s32 least_end = osqhdr_AinfOfs(l, 0) + (s32)sizeof(OSQHDR_AINF);
  s32 r = checkExt(buf, len, least_end + 4, least_end);
  if (r < 0) return r;
  s32 count = at<OSQHDR_LOOPAREA>(buf, l.loop_area).count.get();
  // Any count other than 0 moves the chunk by exactly one loop block, in layout 3 from 0x18 to
  // 0x2C.
  s32 ofs = osqhdr_AinfOfs(l, count);
  // Behind a loop block the chunk ends 20 bytes later than the sizes above
  // cover; it is read only when it lies among the valid bytes.
  if (ofs + (s32)sizeof(OSQHDR_AINF) > len) return -1;
  OSQHDR_AINF a = at<OSQHDR_AINF>(buf, ofs);
  if (std::memcmp(a.id, OSQ_AINF_ID, sizeof a.id) != 0) return -2;
  put(ainflen, (s32)a.len.get());
  if (dataid) std::memcpy(dataid, a.data_id, OSQ_DATAID_SIZE);
  put(vol, (s32)(s16)a.volume.get());
  if (pan) {
    pan[0] = (s16)a.pan[0].get();
    pan[1] = (s16)a.pan[1].get();
  }
  return 0;
}

s32 OSQ_DecodeFooter(const u8* buf, s32 len, s32* footlen) {
  if (buf == nullptr || len < 16) return -1;
  if (!hasMagic(buf, OSQ_MAGIC1_END)) return -2;
  put(footlen, (s32)at<OSQHDR_END>(buf, 0).len.get() + (s32)sizeof(OSQHDR_END));
  return 0;
}

s32 OSQ_ScanInfoCode(const u8* buf, s32 len, s32* ofs) {
  put(ofs, 0);
  if (buf == nullptr) return -1;
  // The bound keeps buf[i + 1] inside the buffer, and a length of 0 or 1 skips the loop. A header
  // at an odd offset is not found.
  for (s32 i = 0; i < len - 1; i += 2) {
    if (hasMagic(buf + i, OSQ_MAGIC1_HEADER)) {
      put(ofs, i);
      return 0;
    }
  }
  return -1;
}

s32 OSQ_IsOsqFmt(const u8* buf, s32 len, s32* hdrlen) {
  if (buf == nullptr || len < 16 || !hasMagic(buf, OSQ_MAGIC1_HEADER) || len < 32768) return 0;
  s32 n = at<OSQ_BE16>(buf, offsetof(OSQHDR_COMMON, marker_ofs)).get();
  // The marker occupies N - 2 to N + 3; both bounds must hold before memcmp may touch it.
  if (n < 2 || n + 4 > len || std::memcmp(buf + n - 2, OSQ_MARKER, sizeof OSQ_MARKER) != 0) return 0;
  put(hdrlen, n + 4);
  return 1;
}

u32 OSQ_CalcHdrInfoLen(s32 loopflag, u32 a, u32 b, u32 align) {
  if (align == 0) return 0;
  u32 fixed = loopflag ? 57u : 33u;
  // The result plus b is the first multiple of align strictly above a + b + fixed. With a = 10, b
  // = 20, align = 2048 and no loop: 2111 / 2048 = 1, giving 2048 - 20 = 2028. A sum that is
  // already a multiple moves up a whole align.
  return align * ((a + b + align + fixed) / align) - b;
}

s32 OSQ_DecodeHeader(const u8* buf, s32 len, s32* n, OSQ_HDRINFO* rec) {
  if (buf == nullptr || len < 4) return -1;
  if (!hasMagic(buf, OSQ_MAGIC1_HEADER)) return -4;
  s32 nofs = at<OSQ_BE16>(buf, offsetof(OSQHDR_COMMON, marker_ofs)).get();
  // Stored before the length test, so the caller learns N even when -2 follows.
  put(n, nofs);
  if (rec == nullptr) return 0;
  // N = 22 puts the marker at 20, right behind the common part, so the 20-byte read below is
  // covered.
  if (len < nofs + 4 || nofs < 22) return -2;
  OSQHDR_COMMON c = at<OSQHDR_COMMON>(buf, 0);
  rec->enctype = c.enctype;
  rec->blklen = c.blklen;
  rec->bits = c.bits;
  rec->nch = c.nch;
  rec->sfreq = (s32)c.sfreq.get();
  rec->total = (s32)c.total.get();
  rec->cutoff = c.cutoff.get();
  rec->version = c.version;
  rec->flags = c.flags;

  // The extension area runs from the version-dependent fields to the marker.
  s32 ext = c.version == OSQ_VERSION_LAYOUT4 ? 32 : 20;
  // A header from OSQ_EncodeHeader has N = 32, so 32 - 2 - 20 = 10 bytes remain. In layout 4 the
  // result can be negative, which the next test catches too.
  s32 ext_len = nofs - 2 - ext;
  if (ext_len <= 3) return 0;
  s32 count = at<OSQ_BE16>(buf, ext + 2).get();
  // Set before the entries are known to fit, so nloop may be positive while rec->loop is
  // untouched. Fields not reached keep what the caller's record held; pass a zeroed one.
  rec->nloop = (u16)count;
  s32 pos = ext + 4;
  s32 left = ext_len - 4;
  if (left < count * (s32)sizeof(OSQHDR_LOOPBLOCK)) return 0;
  if (count > 0) {
    OSQHDR_LOOPBLOCK b = at<OSQHDR_LOOPBLOCK>(buf, pos);
    rec->loop = OSQ_LOOPINFO{(s16)b.reserved.get(), (s16)b.type.get(), (s32)b.start.get(),
                             (s32)b.start_ofs.get(),  (s32)b.end.get(),  (s32)b.end_ofs.get()};
  }
  // Steps over every entry, though only the first was kept, because the play parameters lie behind
  // the last.
  pos += count * (s32)sizeof(OSQHDR_LOOPBLOCK);
  left -= count * (s32)sizeof(OSQHDR_LOOPBLOCK);
  // The record has room for two channels' parameters.
  s32 nch = c.nch < 2 ? c.nch : 2;
  for (s32 ch = 0; ch < nch; ch++) {
    if (left < (s32)sizeof(OSQHDR_PLAYPRM)) return 0;
    OSQHDR_PLAYPRM p = at<OSQHDR_PLAYPRM>(buf, pos);
    OSQ_PLAYPRM& o = rec->prm[ch];
    o.vol_present = (s16)p.vol_present.get();
    if (o.vol_present > 0) o.vol = (s16)p.vol.get();
    o.drct_present = p.drct_present;
    if (p.drct_present > 0) o.drct = p.drct;
    o.fx1_present = p.fx1_present;
    if (p.fx1_present > 0) o.fx1 = p.fx1;
    o.fx2_present = p.fx2_present;
    if (p.fx2_present > 0) o.fx2 = p.fx2;
    o.pan_present = p.pan_present;
    if (p.pan_present > 0) o.pan = p.pan;
    pos += (s32)sizeof(OSQHDR_PLAYPRM);
    left -= (s32)sizeof(OSQHDR_PLAYPRM);
  }
  return 0;
}

s32 OSQT_GetHdrInfo(const u8* buf, s32 len, OSQT_HDRINFO* info) {
  if (buf == nullptr || info == nullptr) {
    OSQERR_CallErrFunc1_("E02041201: NULL pointer is passed.(OSQT_GetHdrInfo)");
    return -1;
  }
  // Zeroed because OSQ_DecodeHeader can return 0 without having filled the loop fields that are
  // copied below.
  OSQ_HDRINFO rec{};
  s32 r = OSQ_DecodeHeader(buf, len, nullptr, &rec);
  if (r == -4) {
    OSQERR_CallErrFunc1_("E02041201: Can not get header information.(OSQT_GetHdrInfo)");
    return -1;
  }
  if (r < 0) {
    OSQERR_CallErrFunc1_("E02041201: Buffer size is too short.(OSQT_GetHdrInfo)");
    return -1;
  }
  info->kind = rec.version == OSQ_VERSION_OWQ ? 2 : 1;
  info->sfreq = rec.sfreq;
  info->nch = rec.nch;
  info->bits = rec.bits;
  info->total = rec.total;
  info->nloop = rec.nloop;
  info->loop_start = rec.loop.start;
  info->loop_end = rec.loop.end;
  return 0;
}

s32 OSQ_EncodeHeader(u8* buf, s32 size, s32* hdrlen, const OSQ_HDRINFO* rec) {
  if (buf == nullptr || rec == nullptr || size < OSQ_ENCODED_HDR_LEN) return -1;
  // N = 32 places the marker at 30 to 35, the last six bytes of the header.
  constexpr s32 kMarkerOfs = OSQ_ENCODED_HDR_LEN - 4;
  OSQHDR_COMMON c{};
  c.magic[0] = OSQ_MAGIC0;
  c.magic[1] = OSQ_MAGIC1_HEADER;
  c.marker_ofs.set(kMarkerOfs);
  c.enctype = rec->enctype;
  c.blklen = rec->blklen;
  c.bits = rec->bits;
  c.nch = rec->nch;
  c.sfreq.set((u32)rec->sfreq);
  c.total.set((u32)rec->total);
  c.cutoff.set(rec->cutoff);
  c.version = rec->version;
  c.flags = rec->flags;
  // Clears bytes 20 to 29 too, where OSQ_DecodeHeader then finds a loop count of 0. Loops and play
  // parameters in rec are not written.
  std::memset(buf, 0, OSQ_ENCODED_HDR_LEN);
  std::memcpy(buf, &c, sizeof c);
  std::memcpy(buf + kMarkerOfs - 2, OSQ_MARKER, sizeof OSQ_MARKER);
  put(hdrlen, OSQ_ENCODED_HDR_LEN);
  return 0;
}

// The cast needs no aligned address, as OSQ_BE16 is made of bytes; p must have room for two.
void OSQHDR_WriteBeShort(u8* p, u16 v) { reinterpret_cast<OSQ_BE16*>(p)->set(v); }
void OSQHDR_WriteBeLong(u8* p, u32 v) { reinterpret_cast<OSQ_BE32*>(p)->set(v); }
void OSQHDR_WriteLeShort(u8* p, u16 v) {
  p[0] = (u8)v;
  p[1] = (u8)(v >> 8);
}
void OSQHDR_WriteLeLong(u8* p, u32 v) {
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (s32 i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}
