// A small archive assembled byte by byte at the offsets of the archive
// layout, without the library's format definitions or its writer, so that
// a mistake shared by the reader and the writer cannot pass unnoticed.
//
// Records (the tree):
//   0 top/             directory
//   1 top/a.txt        "hello", sector 1 of the main file
//   2 top/sub/         directory
//   3 top/sub/b.bin    3000 bytes, sectors 1-2 of volume file 2 (letter c)
//   4 top/alias.dat    "nope", sector 2 of the main file; its first child:
//   5   real           kind 2 (stands for alias.dat): "target", sector 1 of
//                      volume file 1 (letter b)
//   6 top/efe.lzw      LZW stream 50 53 02 00 22 91 A0 10 20 -> "EFEFEFE",
//                      sector 3 of the main file
#pragma once

#include <string>
#include <vector>

#include "base/files/tests/FilesTest.h"

namespace brevo::test {

struct RawArchive {
  Bytes main;
  Bytes subVolumes[2];  // volume files 1 ("b") and 2 ("c")

  static RawArchive make(bool bigEndian);
  // The contents of b.bin.
  static Bytes subFile();

  // Writes main as `<dir>/<stem>.xaf` and the sub-volumes beside it; the
  // archive's path.
  std::string write(const TempDir& dir, const std::string& stem) const;

  // Field writers at a byte offset of the main file, in the archive's order.
  void put16(size_t offset, u32 value);
  void put32(size_t offset, u32 value);
  void put64(size_t offset, u64 value);
  static constexpr size_t record(size_t index) { return 256 + 96 * index; }

  bool bigEndian = false;
};

}  // namespace brevo::test
