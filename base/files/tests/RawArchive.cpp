/*
 * Assembles a seven-record archive in memory and writes it out as three host files. make sets the
 * byte order first, since the field writers consult it for each number, and sizes the main file
 * before they index into it. Sector 0 holds the header and the record table, which ends at 256 +
 * 96 * 7 = 928; contents follow from sector 1.
 */
#include "base/files/tests/RawArchive.h"

#include <cstring>

namespace brevo::test {

void RawArchive::put16(size_t offset, u32 value) {
  // Takes the value's bytes from the lowest up, mirroring the position for big-endian: put16(6, 2)
  // stores 00 02 there and 02 00 otherwise.
  for (int i = 0; i < 2; ++i) main[offset + (bigEndian ? 1 - i : i)] = static_cast<u8>(value >> (8 * i));
}

void RawArchive::put32(size_t offset, u32 value) {
  for (int i = 0; i < 4; ++i) main[offset + (bigEndian ? 3 - i : i)] = static_cast<u8>(value >> (8 * i));
}

void RawArchive::put64(size_t offset, u64 value) {
  for (int i = 0; i < 8; ++i) main[offset + (bigEndian ? 7 - i : i)] = static_cast<u8>(value >> (8 * i));
}

Bytes RawArchive::subFile() { return vrtest::random(3000, 77); }

RawArchive RawArchive::make(bool bigEndian) {
  RawArchive a;
  a.bigEndian = bigEndian;
  a.main.assign(4 * 2048, 0);

  // Header.
  std::memcpy(a.main.data(), "xaf", 3);
  a.main[3] = bigEndian ? 0x31 : 0x30;
  a.put16(4, 1);     // version 1.2
  a.put16(6, 2);
  a.put32(8, 256);
  a.put32(12, 7);    // records
  a.put32(16, 2);    // directories
  a.put32(20, 5);    // files
  a.put64(24, 1);
  a.put64(32, 1);    // table sectors
  a.put64(40, 1);
  a.put32(176, 3);   // volume files

  // Links are record indices, with -1 for none: top's child is 1, and the sibling chain then runs
  // 1, 2, 4, 6.
  struct Row {
    const char* name;
    u32 kindWord;
    s32 parent, sibling, child;
    u32 size, stored;
    u32 sector, volume;
  } rows[] = {
      {"top", 0x000, -1, -1, 1, 0, 0, 0, 0},
      {"a.txt", 0x001, 0, 2, -1, 5, 5, 1, 0},
      {"sub", 0x000, 0, 4, 3, 0, 0, 0, 0},
      {"b.bin", 0x001, 2, -1, -1, 3000, 3000, 1, 2},
      {"alias.dat", 0x001, 0, 6, 5, 4, 4, 2, 0},
      {"real", 0x002, 4, -1, -1, 6, 6, 1, 1},
      {"efe.lzw", 0x101, 0, -1, -1, 7, 9, 3, 0},
  };
  for (size_t i = 0; i < 7; ++i) {
    const Row& r = rows[i];
    const size_t at = record(i);
    // No terminator is copied; the zeros from assign end the name.
    std::memcpy(a.main.data() + at, r.name, std::strlen(r.name));
    a.put32(at + 64, r.kindWord);
    a.put32(at + 68, static_cast<u32>(r.parent));
    a.put32(at + 72, static_cast<u32>(r.sibling));
    a.put32(at + 76, static_cast<u32>(r.child));
    a.put32(at + 80, r.size);
    a.put32(at + 84, r.stored);
    // The volume number sits in the top byte above the sector: b.bin, sector 1 of volume 2, gives
    // 0x0200000000000001.
    a.put64(at + 88, static_cast<u64>(r.sector) | (static_cast<u64>(r.volume) << 56));
  }
  std::memcpy(a.main.data() + 1 * 2048, "hello", 5);
  std::memcpy(a.main.data() + 2 * 2048, "nope", 4);
  const u8 efe[] = {0x50, 0x53, 0x02, 0x00, 0x22, 0x91, 0xA0, 0x10, 0x20};
  std::memcpy(a.main.data() + 3 * 2048, efe, sizeof(efe));

  // Sub-volume files: "xafs", their number in little-endian order whatever
  // the archive's order, data from sector 1.
  for (u32 k = 1; k <= 2; ++k) {
    Bytes& s = a.subVolumes[k - 1];
    s.assign(3 * 2048, 0);
    std::memcpy(s.data(), "xafs", 4);
    s[4] = static_cast<u8>(k);
  }
  std::memcpy(a.subVolumes[0].data() + 2048, "target", 6);
  const Bytes b = subFile();
  std::memcpy(a.subVolumes[1].data() + 2048, b.data(), b.size());
  return a;
}

std::string RawArchive::write(const TempDir& dir, const std::string& stem) const {
  dir.write(stem + ".xaf", main);
  dir.write(stem + "b.xaf", subVolumes[0]);
  dir.write(stem + "c.xaf", subVolumes[1]);
  return dir.file(stem + ".xaf");
}

}  // namespace brevo::test
