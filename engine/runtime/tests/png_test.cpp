// The screenshot writer, read back by an independent reader of the stored
// form it writes (bitwise CRC, stored deflate blocks, Adler-32).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"

namespace png_test {

namespace {

// Big-endian, as PNG stores its numbers: 00 00 00 0D gives 13. The bytes are widened to unsigned
// before the shift because a top byte such as 0x89 would not fit a signed int.
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t bitwiseCrc(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // When the low bit is set, 0 - 1 wraps to all ones and the polynomial is mixed in; otherwise
    // the mask is 0 and only the shift remains.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Decodes what writePng writes; fails the test on any inconsistency.
std::vector<uint8_t> readStoredPng(const std::string& path, uint32_t& width, uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_GE(file.size(), 8u);
  EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
  std::vector<uint8_t> z;
  bool ended = false;
  // Twelve bytes is the smallest chunk: length, type and CRC of four bytes each around empty data.
  for (size_t at = 8; at + 12 <= file.size() && !ended;) {
    uint32_t length = be32(&file[at]);
    std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    EXPECT_LE(at + 12 + length, file.size());
    // The CRC covers the type and the data but not the length field, hence the start at +4 and the
    // length + 4 bytes.
    EXPECT_EQ(be32(&file[at + 8 + length]), bitwiseCrc(&file[at + 4], length + 4)) << type;
    const uint8_t* data = &file[at + 8];
    if (type == "IHDR") {
      width = be32(data);
      height = be32(data + 4);
      // Eight bits per channel, colour type 6 (RGBA), then the default compression and filter
      // methods and no interlacing.
      EXPECT_EQ(std::vector<uint8_t>(data + 8, data + 13), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    } else if (type == "IDAT") {
      // The compressed stream may be split over several IDAT chunks, so it is joined before
      // decoding.
      z.insert(z.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(z.size(), 6u);
  EXPECT_EQ((z[0] * 256u + z[1]) % 31u, 0u);
  std::vector<uint8_t> raw;
  size_t at = 2;
  for (bool last = false; !last && at + 5 <= z.size();) {
    last = (z[at] & 1) != 0;
    EXPECT_EQ(z[at] & 6, 0);  // stored
    // Deflate stores its lengths little-endian, unlike the PNG fields. Sixteen bits limit a block
    // to 65535 bytes.
    uint16_t n = static_cast<uint16_t>(z[at + 1] | z[at + 2] << 8);
    uint16_t complement = static_cast<uint16_t>(z[at + 3] | z[at + 4] << 8);
    EXPECT_EQ(static_cast<uint16_t>(~n), complement);
    raw.insert(raw.end(), z.begin() + static_cast<long>(at) + 5,
               z.begin() + static_cast<long>(at) + 5 + n);
    at += 5 + n;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // After the last block, at stands on the Adler-32 checksum, which must be the final four bytes
  // of the stream.
  EXPECT_EQ(at + 4, z.size());
  EXPECT_EQ(be32(&z[at]), b << 16 | a);
  std::vector<uint8_t> rgba;
  const size_t row = static_cast<size_t>(width) * 4;
  // Each row carries a filter byte in front. At width 3 a row is 12 bytes and the stride 13, so
  // the pixels of row 1 are bytes 14 to 25.
  for (size_t y = 0; y < height && (y + 1) * (row + 1) <= raw.size(); ++y) {
    EXPECT_EQ(raw[y * (row + 1)], 0);
    rgba.insert(rgba.end(), raw.begin() + static_cast<long>(y * (row + 1) + 1),
                raw.begin() + static_cast<long>((y + 1) * (row + 1)));
  }
  return rgba;
}

TEST(PngWriter, ReadsBackThePixels) {
  const vrtest::TempDir dir("vrride_png");
  const std::string path = dir.file("picture.png");
  struct Case {
    uint32_t width, height;
  };
  // One stored block, and several (rows of more than 64 KiB in all).
  for (const Case& c : {Case{3, 2}, Case{200, 100}, Case{1, 1}}) {
    SCOPED_TRACE(c.width);
    std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 5);
    ASSERT_TRUE(vrtest::writePng(path, c.width, c.height, rgba));
    uint32_t width = 0, height = 0;
    EXPECT_EQ(readStoredPng(path, width, height), rgba);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  EXPECT_FALSE(vrtest::writePng(path, 2, 2, std::vector<uint8_t>(3)));
  // The buffer has the right size for one pixel here, so the failure comes from the directory that
  // does not exist.
  EXPECT_FALSE(vrtest::writePng(dir.file("missing/picture.png"), 1, 1, std::vector<uint8_t>(4)));
}

}  // namespace

}  // namespace png_test
