// The "xaf" archive as it lies on disk: one main file holding a 256-byte
// header and a table of 96-byte records (a tree of directories and files),
// followed by file data; optionally continued in sub-volume files that hold
// data only. The archive reader (VolumeXAF) and the archive writer tool share
// these definitions, so the layout is described once.
//
// Integers are in the byte order named by the header's byte 3. The fields
// that change with it are listed once per record type (kHeaderFields,
// kRecordFields); swapFields turns a record from one order into the other
// and back.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace brevo::xaf {

constexpr u32 kHeaderSize = 256;
constexpr u32 kRecordSize = 96;
constexpr u32 kNameSize = 64;  // one path component, zero-terminated
constexpr u32 kSectorSize = 2048;

// Byte 3 of the header.
constexpr u8 kLittleEndian = 0x30;  // the digit 0
constexpr u8 kBigEndian = 0x31;     // the digit 1

// (major << 16) | minor must be above this: version 1.2 or later.
constexpr u32 kNewestRefusedVersion = 0x10001;
constexpr u16 kWrittenMajor = 1;
constexpr u16 kWrittenMinor = 2;
constexpr u32 kMinimumField8 = 256;

// Sub-volume k is named with the letter 'a' + k. The letters end at 'z', so
// an archive has at most 26 volume files (the main file and 25 sub-volumes).
constexpr u32 kMaxVolumeFiles = 26;

// Bits 0-7 of a record's kind word.
enum RecordKind : u32 {
  KIND_DIRECTORY = 0,
  KIND_FILE = 1,
  // A file that stands for the record it hangs under: a path naming the
  // parent resolves to it.
  KIND_STAND_IN = 2,
};

// Bits 8-15 of the kind word.
enum CompressionMethod : u32 {
  METHOD_STORED = 0,
  METHOD_LZW = 1,
};

struct Header {
  char magic[3];  // "xaf"
  u8 byteOrder;   // kLittleEndian or kBigEndian
  u16 majorVersion;
  u16 minorVersion;
  u32 field8;  // at least 256; the writer stores the header size
  u32 recordCount;
  u32 directoryCount;
  u32 fileCount;
  u64 field24;      // non-zero; the writer stores the data sectors of all volume files
  u64 tableSectors;  // sectors from the start of the file holding header and records
  u64 field40;      // non-zero; the writer stores the sector size
  u8 unread48[128];
  u32 volumeFileCount;  // 0 or 1: one file; n > 1: n - 1 sub-volume files follow
  u8 unread180[76];
};

struct Record {
  char name[kNameSize];
  u32 kindWord;  // kind, compression method, second method byte
  s32 parent;    // record indices; -1 none
  s32 nextSibling;
  s32 firstChild;
  u32 size;        // bytes after decoding
  u32 storedSize;  // bytes in the archive
  u64 position;    // bits 0-31 start sector, bits 56-63 volume file number
};

static_assert(sizeof(Header) == kHeaderSize);
static_assert(offsetof(Header, byteOrder) == 3);
static_assert(offsetof(Header, majorVersion) == 4);
static_assert(offsetof(Header, minorVersion) == 6);
static_assert(offsetof(Header, field8) == 8);
static_assert(offsetof(Header, recordCount) == 12);
static_assert(offsetof(Header, directoryCount) == 16);
static_assert(offsetof(Header, fileCount) == 20);
static_assert(offsetof(Header, field24) == 24);
static_assert(offsetof(Header, tableSectors) == 32);
static_assert(offsetof(Header, field40) == 40);
static_assert(offsetof(Header, volumeFileCount) == 176);
static_assert(sizeof(Record) == kRecordSize);
static_assert(offsetof(Record, kindWord) == 64);
static_assert(offsetof(Record, parent) == 68);
static_assert(offsetof(Record, nextSibling) == 72);
static_assert(offsetof(Record, firstChild) == 76);
static_assert(offsetof(Record, size) == 80);
static_assert(offsetof(Record, storedSize) == 84);
static_assert(offsetof(Record, position) == 88);

// An integer field whose bytes follow the archive's byte order.
struct OrderedField {
  u16 offset;
  u8 width;  // 2, 4 or 8
};

#define BREVO_XAF_FIELD(type, member) \
  OrderedField { static_cast<u16>(offsetof(type, member)), static_cast<u8>(sizeof(type::member)) }

inline constexpr OrderedField kHeaderFields[] = {
    BREVO_XAF_FIELD(Header, majorVersion),   BREVO_XAF_FIELD(Header, minorVersion),
    BREVO_XAF_FIELD(Header, field8),         BREVO_XAF_FIELD(Header, recordCount),
    BREVO_XAF_FIELD(Header, directoryCount), BREVO_XAF_FIELD(Header, fileCount),
    BREVO_XAF_FIELD(Header, field24),        BREVO_XAF_FIELD(Header, tableSectors),
    BREVO_XAF_FIELD(Header, field40),        BREVO_XAF_FIELD(Header, volumeFileCount),
};
inline constexpr OrderedField kRecordFields[] = {
    BREVO_XAF_FIELD(Record, kindWord),    BREVO_XAF_FIELD(Record, parent),
    BREVO_XAF_FIELD(Record, nextSibling), BREVO_XAF_FIELD(Record, firstChild),
    BREVO_XAF_FIELD(Record, size),        BREVO_XAF_FIELD(Record, storedSize),
    BREVO_XAF_FIELD(Record, position),
};
static_assert(sizeof(kHeaderFields) / sizeof(kHeaderFields[0]) == 10);
static_assert(sizeof(kRecordFields) / sizeof(kRecordFields[0]) == 7);

#undef BREVO_XAF_FIELD

// Reverses the bytes of each listed field of the record at `bytes`.
void swapFields(void* bytes, const OrderedField* fields, size_t count);

template <size_t N>
inline void swapFields(void* bytes, const OrderedField (&fields)[N]) {
  swapFields(bytes, fields, N);
}

// The header the writer makes, in machine order: version 1.2, field 8 the
// header size, field 24 the sectors of all volume files, field 40 the sector
// size, and the table sectors that `recordCount` records need.
Header makeHeader(bool bigEndian, u32 recordCount, u32 directoryCount, u64 totalSectors, u32 volumeFileCount);
// Whole sectors that hold `bytes`.
constexpr u64 sectorsFor(u64 bytes, u64 sectorSize) { return (bytes + sectorSize - 1) / sectorSize; }
constexpr u64 tableSectorsFor(u32 recordCount) {
  return sectorsFor(kHeaderSize + static_cast<u64>(kRecordSize) * recordCount, kSectorSize);
}

// The pieces of a kind word and of a position.
constexpr u32 kindOf(u32 kindWord) { return kindWord & 0xFFu; }
constexpr u32 methodOf(u32 kindWord) { return (kindWord >> 8) & 0xFFu; }
constexpr u32 secondMethodOf(u32 kindWord) { return (kindWord >> 16) & 0xFFu; }
constexpr u32 makeKindWord(u32 kind, u32 method, u32 secondMethod) {
  return (kind & 0xFFu) | ((method & 0xFFu) << 8) | ((secondMethod & 0xFFu) << 16);
}
constexpr u32 startSectorOf(u64 position) { return static_cast<u32>(position); }
constexpr u32 volumeFileOf(u64 position) { return static_cast<u32>(position >> 56); }
constexpr u64 makePosition(u32 startSector, u32 volumeFile) {
  return static_cast<u64>(startSector) | (static_cast<u64>(volumeFile & 0xFFu) << 56);
}

// The first 8 bytes of sub-volume file k: "xafs", then k as a little-endian
// u32 whatever the archive's byte order.
constexpr u32 kSubVolumeTagSize = 8;
void makeSubVolumeTag(u8 (&tag)[kSubVolumeTagSize], u32 number);
bool checkSubVolumeTag(const u8* bytes, u32 number);

// The host path of sub-volume k (1 for the first) of the archive at
// `archivePath`: the letter 'a' + k inserted in front of the last dot of the
// file name, or appended when the file name has no dot. False (destination
// emptied) when k is outside 1..25 or the result does not fit in
// `destinationSize` bytes with its terminator.
bool subVolumePath(char* destination, size_t destinationSize, const char* archivePath, u32 number);

}  // namespace brevo::xaf
