/*
 * Builds a whole OMQ file in memory from encoded OSQ streams. All streams are checked first; then
 * each phrase is cut into packets and appended behind a zeroed header area, and the header is
 * filled in last, when the offsets and sizes of the phrases are known. The caller's buffer is
 * replaced only at the very end, so a refusal leaves it as it was. The requested fault alters
 * single steps on the way, while the rest of the file is built as usual.
 */
#include "audio/middleware/omqmux/omqmux.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "audio/middleware/formats/omq_fmt.h"
#include "audio/middleware/formats/osq_hdr.h"

namespace omqmux {

namespace {

constexpr s32 kSector = 2048;
constexpr s32 kMinPayload = 64;
constexpr s32 kMaxPayload = 4096;
constexpr s32 kGarbage = 37;
// A stream's last packet: at least its last stereo block and the end block.
constexpr s32 kTail = 2 * OSQ_BLOCK_LEN + (s32)sizeof(OSQHDR_END) + 12;

struct TrackInfo {
  s32 sfreq;
  s32 nch;
  s32 total;
};

// Accepts a stream only if its header decodes, its encoding type is in the ADPCM range and it has
// one or two channels. The decode result is tested first, because t is meaningful only after a
// success.
bool readTrack(const std::vector<u8>& s, TrackInfo& t) {
  s32 hdrlen = 0, enctype = 0, bits = 0, blklen = 0, blksmpl = 0;
  return OSQ_DecodeInfo(s.data(), (s32)s.size(), &hdrlen, &enctype, &bits, &blklen, &t.nch, &t.sfreq, &t.total,
                        &blksmpl) == 0 &&
         enctype <= OSQ_ENCTYPE_ADPCM_MAX && t.nch >= 1 && t.nch <= 2;
}

// The stream cut into payloads; the last one keeps the stream's tail.
std::deque<std::vector<u8>> cut(const std::vector<u8>& s, s32 payload) {
  std::deque<std::vector<u8>> pieces;
  size_t at = 0;
  while (at < s.size()) {
    size_t n = std::min<size_t>((size_t)payload, s.size() - at);
    // A remainder shorter than kTail is joined to this piece, which may then exceed the payload
    // size by up to kTail - 1 bytes. With a payload of 2048, a stream of 2048 + kTail - 1 bytes
    // stays whole, while one byte more gives two pieces.
    if (s.size() - at - n < (size_t)kTail) n = s.size() - at;
    pieces.emplace_back(s.begin() + (long)at, s.begin() + (long)(at + n));
    at += n;
  }
  return pieces;
}

// Appends one packet. len is the payload length the header states, body the number of bytes that
// really follow; they differ only when a fault is wanted. A smaller body cuts the payload, a
// larger one is filled with zeros.
void putPacket(std::vector<u8>& out, const char* id, s32 track, const u8* payload, s32 len, s32 body) {
  OMQ_PKTHDR head{};
  std::memcpy(head.id, id, 4);
  // Counts what follows the id and the size field itself: the other 8 header bytes and the body. A
  // reader steps 8 + size bytes to the next packet.
  head.size.set((u32)(8 + body));
  head.track = (u8)track;
  head.len.set((u16)len);
  const u8* p = reinterpret_cast<const u8*>(&head);
  out.insert(out.end(), p, p + sizeof head);
  out.insert(out.end(), payload, payload + std::min(len, body));
  out.insert(out.end(), (size_t)std::max(0, body - len), 0);
}

template <typename T>
void put(std::vector<u8>& out, size_t at, const T& record) {
  std::memcpy(out.data() + at, &record, sizeof record);
}

// The 6144-byte header.
void putHeader(std::vector<u8>& out, const std::vector<OMQ_PHRASE>& phrases, const std::vector<TrackInfo>& tracks,
               u32 s) {
  OMQ_FILEHDR head{};
  std::memcpy(head.id, OMQ_FILE_ID, 4);
  head.s.set(s);
  head.nphrase.set((u16)phrases.size());
  put(out, 0, head);
  size_t at = sizeof head;
  for (const OMQ_PHRASE& p : phrases) {
    put(out, at, p);
    at += sizeof p;
  }
  // The sections follow the phrase table without gaps, each count record directly ahead of its
  // entries, so at must advance in exactly this order.
  OMQ_SECTION songs{};
  songs.count = 1;
  put(out, at, songs);
  at += sizeof songs;
  OMQ_SONG song{};
  song.v[1].set((u16)phrases.size());
  put(out, at, song);
  at += sizeof song;
  OMQ_SECTION count{};
  count.count = (u8)tracks.size();
  put(out, at, count);
  at += sizeof count;
  for (const TrackInfo& t : tracks) {
    OMQ_TRACK tr{};
    tr.sfreq.set((u32)t.sfreq);
    tr.nch = (u8)t.nch;
    put(out, at, tr);
    at += sizeof tr;
  }
  // The marker's place follows s: 6136 puts it at 6138, just ahead of the first packet, and the
  // faulty 6000 moves it to 6002.
  std::memcpy(out.data() + s + 2, OSQ_MARKER, sizeof OSQ_MARKER);
}

}  // namespace

// Names must match exactly; for an unknown one, fault keeps its value.
bool faultByName(const std::string& name, Fault& fault) {
  static const struct {
    const char* name;
    Fault fault;
  } kNames[] = {{"wrong-size", Fault::WrongHeaderSize}, {"owq-header", Fault::OwqHeader},
                {"bad-track", Fault::BadTrackNumber},   {"short-packet", Fault::ShortPacket},
                {"garbage", Fault::Garbage}};
  for (const auto& n : kNames)
    if (name == n.name) {
      fault = n.fault;
      return true;
    }
  return false;
}

bool write(const std::vector<Phrase>& phrases, const Options& options, std::vector<u8>& out, std::string& error) {
  if (phrases.empty() || (s32)phrases.size() > OMQ_MAX_PHRASE) {
    error = "the phrase count must be 1 to " + std::to_string(OMQ_MAX_PHRASE);
    return false;
  }
  if (options.payload < kMinPayload || options.payload > kMaxPayload) {
    error = "the payload must be 64 to 4096 bytes";
    return false;
  }
  const size_t ntrack = phrases[0].tracks.size();
  if (ntrack < 1 || ntrack > (size_t)OMQ_MAX_TRACK) {
    error = "the track count must be 1 to 32";
    return false;
  }
  std::vector<TrackInfo> tracks(ntrack);
  for (size_t p = 0; p < phrases.size(); p++) {
    if (phrases[p].tracks.size() != ntrack) {
      error = "phrase " + std::to_string(p) + " has another track count";
      return false;
    }
    for (size_t t = 0; t < ntrack; t++) {
      TrackInfo info{};
      if (!readTrack(phrases[p].tracks[t], info)) {
        error = "phrase " + std::to_string(p) + " track " + std::to_string(t) + " is not an OSQ stream";
        return false;
      }
      // The header has one record per track for the whole file, filled from the first phrase.
      if (p == 0) tracks[t] = info;
    }
  }

  // With the header's space reserved now, file.size() is already the final offset of whatever is
  // appended next.
  std::vector<u8> file(OMQ_HDR_SIZE, 0);
  std::vector<OMQ_PHRASE> table;
  bool first_packet = true;
  for (const Phrase& phrase : phrases) {
    OMQ_PHRASE entry{};
    entry.ofs.set((u32)file.size());
    TrackInfo info{};
    // The stream was accepted above, so the result needs no second test. The phrase's sample count
    // is that of its track 0.
    readTrack(phrase.tracks[0], info);
    entry.nsmpl.set((u32)info.total);
    std::vector<std::deque<std::vector<u8>>> pieces;
    for (const auto& s : phrase.tracks) pieces.push_back(cut(s, options.payload));
    // Each pass takes one piece from every track that still has some. Tracks with fewer pieces
    // drop out early, and a pass that takes nothing ends the loop.
    for (bool more = true; more;) {
      more = false;
      for (size_t t = 0; t < ntrack; t++) {
        if (pieces[t].empty()) continue;
        const std::vector<u8>& p = pieces[t].front();
        s32 track = (s32)t, body = (s32)p.size();
        // Track numbers start at 0, so ntrack is the first one that does not exist.
        if (first_packet && options.fault == Fault::BadTrackNumber) track = (s32)ntrack;
        // The header still states the full length, one byte more than the packet carries.
        if (first_packet && options.fault == Fault::ShortPacket) body = (s32)p.size() - 1;
        if (!first_packet && options.fault == Fault::Garbage) file.insert(file.end(), (size_t)kGarbage, 0x5A);
        putPacket(file, OMQ_PACKET_ID, track, p.data(), (s32)p.size(), body);
        // p refers to this front element, so it may be dropped only after the packet is written.
        pieces[t].pop_front();
        first_packet = false;
        more = true;
      }
    }
    putPacket(file, OMQ_END_ID, 0, nullptr, 0, 0);
    // Rounds up to a whole sector, so the next phrase starts on one: 7176 bytes become 8192. The
    // padding counts in the phrase's size.
    file.resize((file.size() + kSector - 1) / kSector * kSector, 0);
    entry.size.set((u32)(file.size() - entry.ofs.get()));
    table.push_back(entry);
  }
  // Must pass before putHeader: larger tables would run into the marker and then the packets.
  if (sizeof(OMQ_FILEHDR) + table.size() * sizeof(OMQ_PHRASE) + 2 * sizeof(OMQ_SECTION) + sizeof(OMQ_SONG) +
          ntrack * sizeof(OMQ_TRACK) >
      (size_t)OMQ_MARKER_OFS) {
    error = "the phrase and track tables do not fit the header";
    return false;
  }
  putHeader(file, table, tracks, options.fault == Fault::WrongHeaderSize ? 6000u : (u32)OMQ_HDR_S);
  if (options.fault == Fault::OwqHeader) {
    // An OWQ stream's header: the first track's, marked as OWQ.
    const std::vector<u8>& s = phrases[0].tracks[0];
    s32 hdrlen = 0;
    OSQ_DecodeInfo(s.data(), (s32)s.size(), &hdrlen, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Replaces the header just built and leaves the packets as they are. The zeros remove what a
    // shorter stream header would not cover.
    std::fill(file.begin(), file.begin() + OMQ_HDR_SIZE, 0);
    std::copy(s.begin(), s.begin() + std::min<s32>(hdrlen, OMQ_HDR_SIZE), file.begin());
    file[offsetof(OSQHDR_COMMON, enctype)] = OSQ_ENCTYPE_ADPCM_MAX + 1;
    file[offsetof(OSQHDR_COMMON, version)] = OSQ_VERSION_OWQ;
  }
  out.swap(file);
  return true;
}

}  // namespace omqmux
