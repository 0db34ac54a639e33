// The OMQ file: several OSQ streams, its tracks, that play in lock step,
// cut into phrases. The demultiplexer (omqsjd.h), the writer (omqmux/) and
// the fuzz target read and write through these records, so the layout is
// described once. All numbers are big-endian.
//
//   0x0000  OMQ_FILEHDR            "OMQF", S = 6136, kept values, phrase count P
//   0x0020  OMQ_PHRASE x P         media range and length of each phrase
//   then    OMQ_SECTION            song count G (signed)
//           OMQ_SONG x G
//           OMQ_SECTION            track count T (signed)
//           OMQ_TRACK x T          rate and channels of each track
//   6138    "(c)ORV"               the marker at S + 2, ending the header
//   6144    packets                OMQ_PKTHDR and payload, each phrase's
//                                  packets in its media range, an "OMQE"
//                                  packet at its end
//
// A packet is OMQ_PKTHDR followed by `size` - 8 bytes, of which the first
// `len` are the payload that belongs to track `track`. A plain OSQ file may
// stand where an OMQ file is expected; it plays as track 0.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "audio/middleware/formats/osq_fmt.h"

constexpr char OMQ_FILE_ID[4] = {'O', 'M', 'Q', 'F'};
constexpr char OMQ_PACKET_ID[4] = {'O', 'M', 'Q', 'P'};
constexpr char OMQ_END_ID[4] = {'O', 'M', 'Q', 'E'};

constexpr s32 OMQ_HDR_SIZE = 6144;
constexpr s32 OMQ_HDR_S = OMQ_HDR_SIZE - 8;
constexpr s32 OMQ_MARKER_OFS = OMQ_HDR_S + 2;
constexpr s32 OMQ_MAX_TRACK = 32;
// A tag that asks the demultiplexer for one more step at once.
constexpr s32 OMQ_TAG_MORE = -1;

struct OMQ_FILEHDR {
  char id[4];      // "OMQF"
  OSQ_BE32 s;      // header length - 8
  u8 b8;           // kept, not interpreted
  u8 b9;           // kept, not interpreted
  OSQ_BE16 v0a;    // kept as a floating-point number
  OSQ_BE32 v0c;    // kept
  u8 rsv10[8];
  OSQ_BE16 nphrase;
  u8 rsv1a[6];
};

struct OMQ_PHRASE {
  OSQ_BE32 ofs;    // bytes from the file's start
  OSQ_BE32 size;   // bytes of the phrase's packets
  OSQ_BE32 nsmpl;  // samples per track
  OSQ_BE32 v4;     // kept
};

// Heads the song and the track tables.
struct OMQ_SECTION {
  u8 count;  // signed
  u8 rsv[7];
};

struct OMQ_SONG {
  OSQ_BE16 v[4];
};

struct OMQ_TRACK {
  OSQ_BE32 sfreq;
  u8 nch;
  u8 rsv[3];
};

struct OMQ_PKTHDR {
  char id[4];    // "OMQP" data, "OMQE" the end of a phrase
  OSQ_BE32 size;  // bytes after this field
  u8 track;
  u8 b9;          // kept, not interpreted
  OSQ_BE16 len;   // payload bytes, signed
  OSQ_BE32 tag;   // OMQ_TAG_MORE: one more step at once
};

static_assert(sizeof(OMQ_FILEHDR) == 0x20);
static_assert(offsetof(OMQ_FILEHDR, s) == 4 && offsetof(OMQ_FILEHDR, b8) == 8 && offsetof(OMQ_FILEHDR, v0a) == 0x0A);
static_assert(offsetof(OMQ_FILEHDR, v0c) == 0x0C && offsetof(OMQ_FILEHDR, nphrase) == 0x18);
static_assert(sizeof(OMQ_PHRASE) == 16 && offsetof(OMQ_PHRASE, nsmpl) == 8);
static_assert(sizeof(OMQ_SECTION) == 8);
static_assert(sizeof(OMQ_SONG) == 8);
static_assert(sizeof(OMQ_TRACK) == 8 && offsetof(OMQ_TRACK, nch) == 4);
static_assert(sizeof(OMQ_PKTHDR) == 16);
static_assert(offsetof(OMQ_PKTHDR, size) == 4 && offsetof(OMQ_PKTHDR, track) == 8);
static_assert(offsetof(OMQ_PKTHDR, len) == 10 && offsetof(OMQ_PKTHDR, tag) == 12);

// The most phrases and songs a header can hold before its marker.
constexpr s32 OMQ_MAX_PHRASE =
    (OMQ_MARKER_OFS - (s32)sizeof(OMQ_FILEHDR) - 2 * (s32)sizeof(OMQ_SECTION)) / (s32)sizeof(OMQ_PHRASE);
constexpr s32 OMQ_MAX_SONG =
    (OMQ_MARKER_OFS - (s32)sizeof(OMQ_FILEHDR) - 2 * (s32)sizeof(OMQ_SECTION)) / (s32)sizeof(OMQ_SONG);
