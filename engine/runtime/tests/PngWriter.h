// Writes 8-bit RGBA pictures as PNG files (uncompressed deflate blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrtest {

// rgba: width * height * 4 bytes, top row first. False when the file cannot
// be written.
bool writePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgba);

}  // namespace vrtest
