/*
 * Splits one input joint into one output joint per track, a bounded step at a time. OMQSJD_Start
 * puts a handle in the header state; OMQSJD_ExecHndl then reads the file header, picks the OMQ or
 * plain OSQ format, and from the next step on moves packets or raw bytes. Each step takes a chunk
 * from the input and either consumes part of it or puts it back whole, so waiting for data or room
 * loses nothing. Handles sit in a fixed pool, and the joints stay the caller's.
 */
#include "audio/middleware/omqsjd.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/sj.h"

struct OMQSJD_OBJ {
  u8 used;
  u8 stat;
  u8 nout;
  u8 pause;
  u8 lnksw;
  // Counts all that left the input, with header, skipped bytes and padding; nbyte_out counts only
  // what reached the tracks.
  s64 nbyte_in;
  s64 nbyte_out;
  SJ in;
  SJ out[OMQ_MAX_TRACK];
  OMQ_HDRINFO hdr;
  s32 fmt;
  OMQSJD_HDRCBFN hdr_fn;
  void* hdr_obj;
};

namespace {

constexpr s32 kAll = 0x7fffffff;
constexpr s32 kIdLen = 4;
// Must differ from OMQ_TAG_MORE, or the loop in OMQSJD_ExecHndl would go on when nothing was
// moved.
constexpr s32 kNoPacket = -3;

struct Omqsjd {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  OMQSJD_OBJ obj[OMQSJD_MAX_OBJ] = {};
};

Omqsjd omqsjd;

template <typename T>
const T* At(const u8* buf, s32 ofs) {
  return reinterpret_cast<const T*>(buf + ofs);
}

void Fail(OMQSJD h, const char* text) {
  OMQERR_CallErr(text);
  h->stat = OMQSJD_STAT_ERROR;
}

// Puts the whole chunk back as data, so the next step sees the same bytes again, and empties ck so
// it cannot be returned twice.
void Unget(SJ sj, SJ_CK* ck) {
  if (ck->len > 0) SJ_UngetChunk(sj, SJ_LIN_DATA, ck);
  *ck = SJ_CK{nullptr, 0};
}

// Gives the first n bytes of a data chunk back as free space and the rest
// back as data.
void Consume(OMQSJD h, SJ_CK* ck, s32 n) {
  // Of a 5000-byte chunk with n = 2048, 2048 bytes become free space and 2952 are data again, at
  // the front of the stream.
  SJ_CK used, rest;
  SJ_SplitChunk(ck, n, &used, &rest);
  if (used.len > 0) SJ_PutChunk(h->in, SJ_LIN_FREE, &used);
  if (rest.len > 0) SJ_UngetChunk(h->in, SJ_LIN_DATA, &rest);
  h->nbyte_in += used.len;
  *ck = SJ_CK{nullptr, 0};
}

// Whether the n bytes at p start a packet id.
bool IsIdPrefix(const u8* p, s32 n) {
  return std::memcmp(p, OMQ_FILE_ID, (size_t)n) == 0 || std::memcmp(p, OMQ_PACKET_ID, (size_t)n) == 0 ||
         std::memcmp(p, OMQ_END_ID, (size_t)n) == 0;
}

// The first packet id at or after `from`. Without one: the chunk's end, or
// with `keep_partial` where the start of an id cut by the chunk's end lies.
s32 FindId(const SJ_CK& ck, s32 from, bool keep_partial) {
  for (s32 i = from; i < ck.len; i++) {
    // Near the end only the bytes at hand are compared. If the last 2 of 10 bytes begin an id,
    // keep_partial gives 8, so those 2 stay until the rest arrives; without it the result is 10.
    const s32 n = std::min(kIdLen, ck.len - i);
    if (IsIdPrefix(ck.data + i, n) && (n == kIdLen || keep_partial)) return i;
  }
  return std::max(from, ck.len);
}

// A plain OSQ stream as a file of one track, one phrase and one song.
bool PlainHeader(const u8* buf, s32 len, OMQ_HDRINFO* info) {
  OSQT_HDRINFO osq{};
  if (OSQT_GetHdrInfo(buf, len, &osq) != 0 || osq.kind != 1) return false;
  *info = OMQ_HDRINFO{};
  info->ntrack = 1;
  info->sfreq[0] = osq.sfreq;
  info->nch[0] = osq.nch;
  info->nphrase = 1;
  // Offset and size stay 0, so this phrase has no range to seek to; the player handles plain
  // streams before it looks up phrases.
  info->phrase[0] = OMQ_PHINFO{0, 0, osq.total, 0};
  info->nsong = 1;
  info->song[0][0] = 0;
  info->song[0][1] = 1;
  return true;
}

// Copies `len` payload bytes into a track's joint, in as many pieces as its
// free side gives (the caller checked the room).
void CopyPayload(SJ out, const u8* p, s32 len) {
  while (len > 0) {
    SJ_CK ck;
    SJ_GetChunk(out, SJ_LIN_FREE, len, &ck);
    // Without this, a joint with no free side left would keep the loop running for ever. Normally
    // a second round only follows where the free space comes in two pieces, such as 60 and 40 of
    // 100 bytes.
    if (ck.len <= 0) return;
    std::memcpy(ck.data, p, (size_t)ck.len);
    p += ck.len;
    len -= ck.len;
    SJ_PutChunk(out, SJ_LIN_DATA, &ck);
  }
}

void HeaderStep(OMQSJD h) {
  SJ_CK ck;
  SJ_GetChunk(h->in, SJ_LIN_DATA, OMQ_HDR_SIZE, &ck);
  const s32 r = omqsjd_ParseFileHeader(ck.data, ck.len, &h->hdr);
  // Fewer than OMQ_HDR_SIZE bytes have come. This is told apart before the sign test below, which
  // treats the other negative results as errors.
  if (r == OMQSJD_PARSE_WAIT) {
    Unget(h->in, &ck);
    return;
  }
  if (r < 0) {
    Unget(h->in, &ck);
    Fail(h, r == OMQSJD_PARSE_BADTRACK ? "E2003043003 : Illegal track number." : "E2003043002 : Illegal header size.");
    return;
  }
  if (r == OMQSJD_PARSE_OSQ) {
    if (!PlainHeader(ck.data, ck.len, &h->hdr)) {
      Unget(h->in, &ck);
      Fail(h, "E2006022301 : Illegal file header.");
      return;
    }
    h->fmt = OMQSJD_FMT_OSQ;
    // Put back, not consumed: PlainStep copies the stream from its first byte, so the track gets
    // the OSQ header as well.
    Unget(h->in, &ck);
  } else {
    h->fmt = OMQSJD_FMT_OMQ;
    // Runs with the library lock held and before any packet moves. A plain stream does not call
    // it.
    if (h->hdr_fn) h->hdr_fn(h->hdr_obj, &h->hdr);
    Consume(h, &ck, OMQ_HDR_SIZE);
  }
  h->stat = OMQSJD_STAT_EXEC;
}

enum class Moved { Packet, EndPacket, Stop };

// One packet: moved, an end packet passed over (the step goes on), or the
// step ends here (waiting, the stream's end, an error).
Moved OnePacket(OMQSJD h, s32* result) {
  SJ_CK ck;
  SJ_GetChunk(h->in, SJ_LIN_DATA, kAll, &ck);
  // Bytes before the next packet id are dropped. If there is no id at all the whole chunk goes,
  // except the start of one cut by its end.
  const s32 skip = FindId(ck, 0, true);
  if (skip > 0) {
    Consume(h, &ck, skip);
    SJ_GetChunk(h->in, SJ_LIN_DATA, kAll, &ck);
  }
  // Also covers an empty input and an id still missing its last bytes; the step simply waits for
  // more.
  if (ck.len < (s32)sizeof(OMQ_PKTHDR)) {
    Unget(h->in, &ck);
    return Moved::Stop;
  }
  const OMQ_PKTHDR* head = At<OMQ_PKTHDR>(ck.data, 0);
  if (std::memcmp(head->id, OMQ_END_ID, kIdLen) == 0) {
    // Drops the end packet with all that follows it up to the next whole id.
    Consume(h, &ck, FindId(ck, (s32)sizeof(OMQ_PKTHDR), false));
    // An end packet with nothing behind it ends the stream even when linked, so the next phrase's
    // data must already be in the input. The switch stays off until OMQSJD_SetLnkSw sets it again.
    if (SJ_GetNumData(h->in, SJ_LIN_DATA) == 0) h->lnksw = 0;
    if (!h->lnksw) {
      h->stat = OMQSJD_STAT_END;
      return Moved::Stop;
    }
    return Moved::EndPacket;
  }
  // The size field leaves out the first 8 bytes: 2040 stands for a packet of 2048. The sum is
  // 64-bit so that a huge size is refused below, not wrapped.
  const s64 pktlen = (s64)head->size.get() + 8;
  // Read as signed, so 0x8000 and above turn negative and are refused below.
  const s32 payload = (s16)head->len.get();
  const s32 track = head->track;
  if (pktlen < (s64)sizeof(OMQ_PKTHDR) || pktlen > OMQSJD_MAX_PACKET || payload < 0) {
    Unget(h->in, &ck);
    Fail(h, "E2003043004 : Illegal track length.");
    return Moved::Stop;
  }
  // The payload is copied straight from this chunk, so the packet must lie in it whole.
  if (ck.len < pktlen) {
    Unget(h->in, &ck);
    return Moved::Stop;
  }
  if (track >= h->nout) {
    Unget(h->in, &ck);
    Fail(h, "E2003043003 : Illegal track number.");
    return Moved::Stop;
  }
  SJ out = h->out[track];
  const s32 room = SJ_GetNumData(out, SJ_LIN_FREE);
  // Free space and data together are the most this track could take, so a larger payload would
  // wait for ever and is an error. With 192 free and 8000 filled, 9000 bytes fail here while 1000
  // only wait.
  if (payload > (s64)pktlen - (s64)sizeof(OMQ_PKTHDR) || payload > room + SJ_GetNumData(out, SJ_LIN_DATA)) {
    Unget(h->in, &ck);
    Fail(h, "E2003043004 : Illegal track length.");
    return Moved::Stop;
  }
  // One full track holds up all the others: packets are taken strictly in order, and this one
  // stays at the front of the input.
  if (room < payload) {
    Unget(h->in, &ck);
    return Moved::Stop;
  }
  CopyPayload(out, ck.data + sizeof(OMQ_PKTHDR), payload);
  h->nbyte_out += payload;
  *result = (s32)head->tag.get();
  // The whole packet goes, along with any bytes between the payload's end and the packet's.
  Consume(h, &ck, (s32)pktlen);
  return Moved::Packet;
}

// Up to one packet per track. With the link switch on, the next phrase's
// packets follow an end packet in the same step: each track's talk looks
// for the next phrase's header as soon as its last samples are out.
s32 PacketStep(OMQSJD h) {
  s32 result = kNoPacket;
  // Counts packets, not tracks: two packets of one track use up two turns. End packets take no
  // turn.
  for (s32 n = 0; n < h->hdr.ntrack;) {
    const Moved m = OnePacket(h, &result);
    if (m == Moved::Stop) break;
    if (m == Moved::Packet) n++;
  }
  return result;
}

// With 3000 bytes at hand and 2048 free, 2048 move and 952 go back. The state stays in execution;
// whoever drives the stream must notice its end.
void PlainStep(OMQSJD h) {
  SJ_CK ck;
  SJ_GetChunk(h->in, SJ_LIN_DATA, kAll, &ck);
  const s32 n = std::min(ck.len, SJ_GetNumData(h->out[0], SJ_LIN_FREE));
  CopyPayload(h->out[0], ck.data, n);
  h->nbyte_out += n;
  Consume(h, &ck, n);
}

bool Valid(OMQSJD h) { return h != nullptr && h->used; }

}  // namespace

// Walks the tables in file order with a running offset: phrases, a section with the song count,
// songs, a section with the track count, tracks. Each table must end before the marker. The record
// is written only after all checks have passed, so a refused header leaves the old contents.
s32 omqsjd_ParseFileHeader(const u8* buf, s32 len, OMQ_HDRINFO* info) {
  if (buf == nullptr || len < OMQ_HDR_SIZE) return OMQSJD_PARSE_WAIT;
  const OMQ_FILEHDR* head = At<OMQ_FILEHDR>(buf, 0);
  // Anything without the file id counts as plain here; PlainHeader decides whether it really is an
  // OSQ stream.
  if (std::memcmp(head->id, OMQ_FILE_ID, kIdLen) != 0) return OMQSJD_PARSE_OSQ;
  // The header is whole (6144 bytes): a length other than that, or a
  // marker missing at its place, can never be read.
  if (head->s.get() != (u32)OMQ_HDR_S || std::memcmp(buf + OMQ_MARKER_OFS, OSQ_MARKER, sizeof OSQ_MARKER) != 0)
    return OMQSJD_PARSE_BADSIZE;
  const s32 nphrase = head->nphrase.get();
  s32 at = (s32)sizeof(OMQ_FILEHDR) + nphrase * (s32)sizeof(OMQ_PHRASE);
  if (nphrase > OMQ_MAX_PHRASE || at + (s32)sizeof(OMQ_SECTION) > OMQ_MARKER_OFS) return OMQSJD_PARSE_BADSIZE;
  // Read as signed, so a count byte of 0x80 is -128 and fails the test below.
  const s32 nsong = (s8)At<OMQ_SECTION>(buf, at)->count;
  at += (s32)sizeof(OMQ_SECTION);
  // Includes the section after the songs, since the track count is read from it next.
  if (nsong < 0 || nsong > OMQ_MAX_SONG || at + nsong * (s32)sizeof(OMQ_SONG) + (s32)sizeof(OMQ_SECTION) > OMQ_MARKER_OFS)
    return OMQSJD_PARSE_BADSIZE;
  // Kept aside because the running offset moves on to the tracks before the songs are copied.
  const s32 song_at = at;
  at += nsong * (s32)sizeof(OMQ_SONG);
  const s32 ntrack = (s8)At<OMQ_SECTION>(buf, at)->count;
  at += (s32)sizeof(OMQ_SECTION);
  if (ntrack < 1 || ntrack > OMQ_MAX_TRACK) return OMQSJD_PARSE_BADTRACK;
  if (at + ntrack * (s32)sizeof(OMQ_TRACK) > OMQ_MARKER_OFS) return OMQSJD_PARSE_BADSIZE;
  *info = OMQ_HDRINFO{};
  info->b8 = head->b8;
  info->b9 = head->b9;
  info->v0a = (float)head->v0a.get();
  info->v0c = head->v0c.get();
  info->nphrase = nphrase;
  for (s32 i = 0; i < nphrase; i++) {
    const OMQ_PHRASE* p = At<OMQ_PHRASE>(buf, (s32)sizeof(OMQ_FILEHDR) + i * (s32)sizeof(OMQ_PHRASE));
    info->phrase[i] = OMQ_PHINFO{(s32)p->ofs.get(), (s32)p->size.get(), (s32)p->nsmpl.get(), (s32)p->v4.get()};
  }
  info->nsong = nsong;
  for (s32 i = 0; i < nsong; i++)
    for (s32 k = 0; k < 4; k++) info->song[i][k] = At<OMQ_SONG>(buf, song_at + i * (s32)sizeof(OMQ_SONG))->v[k].get();
  info->ntrack = ntrack;
  for (s32 t = 0; t < ntrack; t++) {
    const OMQ_TRACK* tr = At<OMQ_TRACK>(buf, at + t * (s32)sizeof(OMQ_TRACK));
    info->sfreq[t] = (s32)tr->sfreq.get();
    info->nch[t] = tr->nch;
  }
  return OMQSJD_PARSE_OMQ;
}

void OMQSJD_Init() {
  pthread_mutex_lock(&omqsjd.init_mtx);
  // Only the first call clears the pool, so a repeated one leaves live handles alone.
  if (omqsjd.count++ == 0)
    for (auto& o : omqsjd.obj) o = OMQSJD_OBJ{};
  pthread_mutex_unlock(&omqsjd.init_mtx);
}

void OMQSJD_Finish() {
  pthread_mutex_lock(&omqsjd.init_mtx);
  if (omqsjd.count > 0 && --omqsjd.count == 0)
    for (auto& o : omqsjd.obj) o = OMQSJD_OBJ{};
  pthread_mutex_unlock(&omqsjd.init_mtx);
}

// Null when n is out of range, the output list is null or the pool is full. The list's entries are
// copied, so the array itself need not outlive the call.
OMQSJD OMQSJD_Create(s32 n, SJ_OBJ* in, SJ_OBJ* const* out) {
  if (n < 1 || n > OMQ_MAX_TRACK || out == nullptr) return nullptr;
  OMQCRS_Lock();
  OMQSJD h = nullptr;
  for (auto& o : omqsjd.obj)
    if (!o.used) {
      h = &o;
      break;
    }
  if (h != nullptr) {
    *h = OMQSJD_OBJ{};
    h->used = 1;
    h->nout = (u8)n;
    h->in = in;
    for (s32 t = 0; t < n; t++) h->out[t] = out[t];
  }
  OMQCRS_Unlock();
  return h;
}

void OMQSJD_Destroy(OMQSJD h) {
  if (Valid(h)) *h = OMQSJD_OBJ{};
}

// Resets neither the pause nor the link switch; set them around the start, as the player does.
void OMQSJD_Start(OMQSJD h) {
  if (!Valid(h)) return;
  h->nbyte_in = h->nbyte_out = 0;
  h->stat = OMQSJD_STAT_HEADER;
}

// The header stays in the record, so the getters below still answer after a stop.
void OMQSJD_Stop(OMQSJD h) {
  if (Valid(h)) h->stat = OMQSJD_STAT_STOP;
}

s32 OMQSJD_GetStat(OMQSJD h) { return Valid(h) ? (s32)h->stat : (s32)OMQSJD_STAT_STOP; }

void OMQSJD_SetInSj(OMQSJD h, SJ_OBJ* sj) {
  if (Valid(h)) h->in = sj;
}

SJ_OBJ* OMQSJD_GetInSj(OMQSJD h) { return Valid(h) ? h->in : nullptr; }

// Holds back packets only: the header is still read while paused. The player uses this to learn
// the phrase table first and seek to the first phrase before any packet moves.
void OMQSJD_SetPauseSw(OMQSJD h, s32 sw) {
  if (Valid(h)) h->pause = (u8)(sw != 0);
}

void OMQSJD_SetLnkSw(OMQSJD h, s32 sw) {
  if (Valid(h)) h->lnksw = (u8)(sw != 0);
}

s32 OMQSJD_GetNumTr(OMQSJD h) { return Valid(h) ? h->hdr.ntrack : 0; }

s32 OMQSJD_GetSfreq(OMQSJD h, s32 track) {
  return Valid(h) && track >= 0 && track < h->hdr.ntrack ? h->hdr.sfreq[track] : 0;
}

s32 OMQSJD_GetNumChan(OMQSJD h, s32 track) {
  return Valid(h) && track >= 0 && track < h->hdr.ntrack ? h->hdr.nch[track] : 0;
}

s32 OMQSJD_GetNumPh(OMQSJD h) { return Valid(h) ? h->hdr.nphrase : 0; }

// A phrase out of range gives offset 0 and size 0, which the player's SeekPhrase takes as nothing
// to play.
void OMQSJD_GetPhMediaInf(OMQSJD h, s32 ph, s32* ofs, s32* size) {
  const bool ok = Valid(h) && ph >= 0 && ph < h->hdr.nphrase;
  if (ofs) *ofs = ok ? h->hdr.phrase[ph].ofs : 0;
  if (size) *size = ok ? h->hdr.phrase[ph].size : 0;
}

void OMQSJD_GetPhTime(OMQSJD h, s32 ph, s32* nsmpl, s32* v4) {
  const bool ok = Valid(h) && ph >= 0 && ph < h->hdr.nphrase;
  if (nsmpl) *nsmpl = ok ? h->hdr.phrase[ph].nsmpl : 0;
  if (v4) *v4 = ok ? h->hdr.phrase[ph].v4 : 0;
}

s32 OMQSJD_GetNumSong(OMQSJD h) { return Valid(h) ? h->hdr.nsong : 0; }

void OMQSJD_GetSngInf(OMQSJD h, s32 song, s32* a, s32* b, s32* c, s32* d) {
  const bool ok = Valid(h) && song >= 0 && song < h->hdr.nsong;
  s32* v[4] = {a, b, c, d};
  for (s32 k = 0; k < 4; k++)
    if (v[k]) *v[k] = ok ? h->hdr.song[song][k] : 0;
}

s32 OMQSJD_GetTotalNumSmpl(OMQSJD h) {
  if (!Valid(h)) return 0;
  s64 total = 0;
  for (s32 i = 0; i < h->hdr.nphrase; i++) total += h->hdr.phrase[i].nsmpl;
  return (s32)std::min<s64>(total, 0x7fffffff);
}

s32 OMQSJD_GetFmt(OMQSJD h) { return Valid(h) ? h->fmt : 0; }

s64 OMQSJD_GetNumByteIn(OMQSJD h) { return Valid(h) ? h->nbyte_in : 0; }

s64 OMQSJD_GetNumByteOut(OMQSJD h) { return Valid(h) ? h->nbyte_out : 0; }

void OMQSJD_SetCbHdrInfo(OMQSJD h, OMQSJD_HDRCBFN fn, void* obj) {
  if (!Valid(h)) return;
  h->hdr_fn = fn;
  h->hdr_obj = obj;
}

// Needs OMQ_HDR_SIZE bytes even for a plain stream; a shorter buffer gives -1 without a report.
s32 OMQSJD_GetHdrInfo(const u8* buf, s32 len, OMQ_HDRINFO* info) {
  if (buf == nullptr || len <= 0 || info == nullptr) {
    OMQERR_CallErr("E2003080101 : Illegal parameter is passed.");
    return -1;
  }
  const s32 r = omqsjd_ParseFileHeader(buf, len, info);
  if (r == OMQSJD_PARSE_OMQ) return 0;
  return r == OMQSJD_PARSE_OSQ && PlainHeader(buf, len, info) ? 0 : -1;
}

void OMQSJD_ExecHndl(OMQSJD h) {
  if (!Valid(h)) return;
  OMQCRS_Lock();
  // The step that reads the header moves no packets, so the caller sees the execution state before
  // data flows.
  if (h->stat == OMQSJD_STAT_HEADER) {
    HeaderStep(h);
  } else if (h->stat == OMQSJD_STAT_EXEC && !h->pause) {
    if (h->fmt == OMQSJD_FMT_OSQ) {
      PlainStep(h);
    } else {
      // Goes on in the same step while the last packet moved carries OMQ_TAG_MORE. It ends with
      // another tag, when nothing moved, or when the state changed through an end or an error.
      while (h->stat == OMQSJD_STAT_EXEC && PacketStep(h) == OMQ_TAG_MORE) {
      }
    }
  }
  OMQCRS_Unlock();
}

void OMQSJD_ExecServer() {
  for (auto& o : omqsjd.obj)
    if (o.used) OMQSJD_ExecHndl(&o);
}
