/*
 * Converts archive fields between byte orders, builds the header of a new archive, and names and
 * tags its sub-volume files. The functions keep no state and work on the caller's memory.
 * makeHeader leaves its integers in machine order whatever byteOrder says, so swapFields must
 * still run for an archive of the other order.
 */
#include "base/files/XafFormat.h"

#include <cstring>

namespace brevo::xaf {

void swapFields(void* bytes, const OrderedField* fields, size_t count) {
  u8* base = static_cast<u8*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    u8* p = base + fields[i].offset;
    // Swaps from the outside in: width 4 exchanges bytes 0 and 3, then 1 and 2. Working bytewise
    // needs no alignment.
    for (u32 lo = 0, hi = fields[i].width - 1u; lo < hi; ++lo, --hi) {
      const u8 t = p[lo];
      p[lo] = p[hi];
      p[hi] = t;
    }
  }
}

Header makeHeader(bool bigEndian, u32 recordCount, u32 directoryCount, u64 totalSectors, u32 volumeFileCount) {
  Header h{};
  std::memcpy(h.magic, "xaf", 3);
  h.byteOrder = bigEndian ? kBigEndian : kLittleEndian;
  h.majorVersion = kWrittenMajor;
  h.minorVersion = kWrittenMinor;
  h.field8 = kHeaderSize;
  h.recordCount = recordCount;
  h.directoryCount = directoryCount;
  // Unsigned, so directoryCount must not exceed recordCount.
  h.fileCount = recordCount - directoryCount;
  h.field24 = totalSectors;
  h.tableSectors = tableSectorsFor(recordCount);
  h.field40 = kSectorSize;
  h.volumeFileCount = volumeFileCount;
  return h;
}

void makeSubVolumeTag(u8 (&tag)[kSubVolumeTagSize], u32 number) {
  tag[0] = 'x';
  tag[1] = 'a';
  tag[2] = 'f';
  tag[3] = 's';
  // Shifts give the same bytes on any machine: 1 becomes 1, 0, 0, 0.
  for (u32 i = 0; i < 4; ++i) tag[4 + i] = static_cast<u8>(number >> (8 * i));
}

bool checkSubVolumeTag(const u8* bytes, u32 number) {
  u8 expected[kSubVolumeTagSize];
  makeSubVolumeTag(expected, number);
  return std::memcmp(bytes, expected, kSubVolumeTagSize) == 0;
}

bool subVolumePath(char* destination, size_t destinationSize, const char* archivePath, u32 number) {
  if (destinationSize == 0) return false;
  destination[0] = '\0';
  if (archivePath == nullptr || number == 0 || number >= kMaxVolumeFiles) return false;
  const size_t length = std::strlen(archivePath);
  // Room for the letter and the terminator.
  if (length + 2 > destinationSize) return false;

  // The last dot of the file name: searched from the end, stopping at a "/".
  size_t insertAt = length;
  for (size_t i = length; i > 0; --i) {
    const char c = archivePath[i - 1];
    if (c == '/') break;
    if (c == '.') {
      insertAt = i - 1;
      break;
    }
  }
  std::memcpy(destination, archivePath, insertAt);
  destination[insertAt] = static_cast<char>('a' + number);
  // The + 1 copies the terminator too: "pack.xaf" with number 1 has insertAt 4 and becomes
  // "packb.xaf".
  std::memcpy(destination + insertAt + 1, archivePath + insertAt, length - insertAt + 1);
  return true;
}

}  // namespace brevo::xaf
