// Writes DDS images for tests, benchmarks and the data writers: block
// compressed (DXT1, DXT3, DXT5), every uncompressed row of the format table,
// half and single float RGBA, with mip chains and cube maps. The level layout
// is dds::levelOf's, the one the loaders read.
//
// A header can be edited before writing (clear the mip-count flag, give a
// wrong size, an unknown code) to make the inconsistent files that the
// loaders must refuse; cutting the returned bytes makes truncated ones.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/gl/DdsFormat.h"

namespace ov::dds {

// What the levels hold. Patterned bytes are a deterministic function of the
// seed, the face, the level and the byte's position; a solid image repeats
// one colour (block formats: one block that decodes to it; pixel formats: the
// colour's first bytes, as many as a pixel has, in every pixel). A solid
// image with a gradient runs from rgba in its top row to bottom in its last,
// the rows between blended evenly (block formats: a block row takes the
// colour of its first pixel row).
struct Content {
  bool solid = false;
  u8 rgba[4] = {0xFF, 0x80, 0x40, 0xFF};
  u32 seed = 1;
  bool gradient = false;
  u8 bottom[4] = {};
};

// Headers with the mip-count flag set and `levels` as the count.
// code: '1', '3' or '5'. bits: the bits-per-pixel field (24 asks for DXT1's
// RGB variant).
Header dxtHeader(char code, u32 width, u32 height, u32 levels, bool cube = false, u32 bits = 0);
// row: an index into smpsDDSPixelToGLTypeTable; the pixel size follows from
// the row's masks.
Header pixelHeader(u32 row, u32 width, u32 height, u32 levels, bool cube = false);
// code: 'q' (half float) or 't' (float).
Header floatHeader(char code, u32 width, u32 height, u32 levels, bool cube = false);

// Bits of a pixel of a table row: 8, 16 or 32, from the highest mask bit.
u32 rowBits(const PixelRow& row);

// The header followed by every level of every face as the header describes
// them. A header whose format cannot be described (refused codes, masks of
// no row) or whose sides are refused gets no levels.
std::vector<u8> writeImage(const Header& header, const Content& content = {});

// The bytes of one level (for comparing what a GL read back).
std::vector<u8> levelBytes(const Header& header, const Content& content, u32 face, u32 level);

// Parses the command line of the ddstool command into a header and content;
// false with a message in *error for an option it does not know.
struct ToolOptions {
  std::string output;
  Header header;
  Content content;
  size_t truncate = 0;  // 0: whole
};
bool parseToolOptions(int argc, const char* const* argv, ToolOptions* options, std::string* error);

}  // namespace ov::dds
