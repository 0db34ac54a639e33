// Writes 8-bit RGBA pictures as PNG files (uncompressed deflate blocks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vrtest {

namespace detail {

// Table entry for one byte value: eight shifts, low bit first, folding in the reversed polynomial
// whenever a 1 drops out. For n = 128 seven shifts leave 1, and the eighth gives 0xEDB88320.
inline uint32_t crcTable(uint32_t n) {
  uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

inline uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t n = 0; n < 256; ++n) table[n] = crcTable(n);
    made = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, as PNG and the zlib checksum need: 0x01020304 is stored as 1, 2, 3, 4.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers type and data. For IHDR that is a length
// of 13 and a CRC over 17 bytes.
inline void chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  detail::put32(file, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  file.insert(file.end(), body.begin(), body.end());
  detail::put32(file, crc32(body, 0));
}

}  // namespace detail

// rgba: width * height * 4 bytes, top row first. False when the file cannot
// be written.
inline bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  // Widening before the multiplication keeps large dimensions from wrapping at 32 bits.
  if (rgba.size() != static_cast<size_t>(width) * height * 4) {
    return false;
  }
  // Each row: filter byte 0, then the pixels.
  std::vector<uint8_t> raw;
  raw.reserve((static_cast<size_t>(width) * 4 + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 4);
  }

  // zlib stream of stored blocks (at most 65535 bytes each), Adler-32 last.
  std::vector<uint8_t> z{0x78, 0x01};
  size_t at = 0;
  do {
    // 70000 raw bytes become blocks of 65535 and 4465, and only the second is marked last. The
    // loop tests at its end, so empty input still gets its one final block.
    size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // Length, then its complement, both low byte first: 18 gives 12 00 ED FF in hex.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // The checksum runs over the raw rows, not the block headers. Reducing at each step keeps both
  // sums below 65521, so each fits its 16-bit half.
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  detail::put32(z, b << 16 | a);

  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  detail::put32(header, width);
  detail::put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  detail::chunk(file, "IHDR", header);
  detail::chunk(file, "IDAT", z);
  detail::chunk(file, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose comes first so that the file is closed even after a short write, and a failed flush
  // also gives false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace vrtest
