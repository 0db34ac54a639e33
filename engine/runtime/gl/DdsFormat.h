// The DDS image container as the engine reads and writes it: the 128-byte
// header, the pixel formats it recognises (one table, shared by the loader,
// the streamed upload and the writer) and the byte layout of every level.
//
// Layout of a file: the header (magic "DDS " and the surface description),
// then the levels. A 2D image stores level 0, 1, 2, ...; a cube map stores
// its six faces in the order +X, -X, +Y, -Y, +Z, -Z, each face with all its
// levels. Level i of a w x h image is max(1, w >> i) x max(1, h >> i).
//
// Every level is sized by levelOf, whichever reader walks the file: block
// formats hold ceil(w / 4) x ceil(h / 4) blocks, pixel formats hold
// w x h pixels padded to a multiple of 4 bytes. The whole-image loader and the
// streamed upload therefore read one file the same way.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov::dds {

inline constexpr u32 kHeaderBytes = 128;
inline constexpr u32 kMagic = 0x20534444u;          // "DDS " read as a little-endian word
inline constexpr u32 kFlagMipCount = 0x20000u;      // header flags: the mip count is valid
inline constexpr u32 kPixelFlagsFourCC = 4u;        // pixel-format flags: the code names the format
inline constexpr u32 kCaps2CubeMap = 0x200u;        // second capabilities word: six faces
inline constexpr u32 kCubeFaces = 6;
// The largest side the loader accepts. Larger sides (and 0) are refused: no
// image of this system comes near it, and it bounds every size computed from
// a header in 32 bits.
inline constexpr u32 kMaxSide = 8192;
// log2(kMaxSide) + 1: the most levels an image can have.
inline constexpr u32 kMaxLevels = 14;

constexpr u32 fourCC(char a, char b, char c, char d) {
  return static_cast<u32>(static_cast<u8>(a)) | static_cast<u32>(static_cast<u8>(b)) << 8 |
         static_cast<u32>(static_cast<u8>(c)) << 16 | static_cast<u32>(static_cast<u8>(d)) << 24;
}

// The header words the engine uses, in machine order. The fields of the
// surface description that nothing reads are written as 0.
struct Header {
  u32 magic = kMagic;
  u32 flags = 0;
  u32 height = 0;
  u32 width = 0;
  u32 mipCount = 0;
  u32 pixelFlags = 0;
  u32 fourCC = 0;
  u32 bits = 0;  // bits per pixel
  u32 redMask = 0;
  u32 greenMask = 0;
  u32 blueMask = 0;
  u32 alphaMask = 0;
  u32 caps2 = 0;
};

// Where each header word lies in the file (every word little-endian).
struct HeaderField {
  u32 offset;
  u32 Header::*member;
};
inline constexpr HeaderField kHeaderFields[] = {
    {0, &Header::magic},       {8, &Header::flags},       {12, &Header::height},
    {16, &Header::width},      {28, &Header::mipCount},   {80, &Header::pixelFlags},
    {84, &Header::fourCC},     {88, &Header::bits},       {92, &Header::redMask},
    {96, &Header::greenMask},  {100, &Header::blueMask},  {104, &Header::alphaMask},
    {112, &Header::caps2},
};
static_assert(sizeof(kHeaderFields) / sizeof(kHeaderFields[0]) == 13);

// Reads the words of the first kHeaderBytes bytes at `bytes`.
Header readHeader(const void* bytes);
// Writes kHeaderBytes bytes: the words at their offsets, zeros elsewhere.
void writeHeader(const Header& header, void* bytes);

// One row of the uncompressed formats, recognised by the four masks. The
// table is searched in order; its last row (all masks set) ends the search
// and never matches.
struct PixelRow {
  u32 alphaMask, redMask, greenMask, blueMask;
  GLenum internalFormat, format, type;
};
// alpha mask | red mask | green mask | blue mask | GL internal | GL format | GL type
inline constexpr PixelRow smpsDDSPixelToGLTypeTable[] = {
    {0, 0xE0, 0x1C, 0x03, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE_3_3_2},
    {0xFF, 0, 0, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {0, 0xF800, 0x7E0, 0x1F, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {0, 0x7C00, 0x3E0, 0x1F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0x8000, 0x7C00, 0x3E0, 0x1F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0xF000, 0xF00, 0xF0, 0xF, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0, 0xF00, 0xF0, 0xF, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0xFF000000, 0xFF0000, 0xFF00, 0xFF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0, 0xFF0000, 0xFF00, 0xFF, GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {0, 0xFF, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {0xFF00, 0xFF, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {0, 0xFFFF, 0xFFFF0000, 0, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0},
};
inline constexpr u32 kPixelRowCount = sizeof(smpsDDSPixelToGLTypeTable) / sizeof(PixelRow) - 1;
static_assert(kPixelRowCount == 13);

// The row whose masks equal the header's, or null.
const PixelRow* findPixelRow(const Header& header);

// Why a header's format cannot be loaded; each has its own console message.
enum class Refusal : u8 {
  Accepted,
  DXT24,          // "DXT2" or "DXT4"
  UnknownCode,    // another four-character code
  RGB8,           // 24 bits per pixel without a code
  UnknownFormat,  // another pixel size, or masks of no row
};

// What a header's pixel format is, as the GL needs it.
struct Format {
  Refusal refusal = Refusal::UnknownFormat;
  bool compressed = false;
  bool isFloat = false;  // 'q' (half) or 't' (single) float RGBA
  GLenum internalFormat = 0;
  GLenum format = 0;  // the compressed internal format for block formats
  GLenum type = 0;
  u32 bytesPerPixel = 0;  // pixel formats
  u32 blockBytes = 0;     // bytes of one 4 x 4 block: 8 or 16, or 16 x bytes per pixel
};

// Classifies the header: a four-character code when the pixel-format flags
// are exactly kPixelFlagsFourCC, else the pixel size and the masks.
Format describe(const Header& header);

// The levels stored in the file: the mip count when the header says it is
// valid (even 0), else the mip count or 1 when that is 0; never more than
// log2(max(width, height)) + 1.
u32 levelCount(const Header& header);

// Zero or oversized sides are refused.
constexpr bool sidesAccepted(const Header& header) {
  return header.width != 0 && header.height != 0 && header.width <= kMaxSide && header.height <= kMaxSide;
}

inline bool isCubeMap(const Header& header) { return (header.caps2 & kCaps2CubeMap) != 0; }

// One level of one face.
struct Level {
  u32 width = 0, height = 0;
  u32 dataBytes = 0;    // bytes of texel data (whole blocks or whole pixels)
  u32 storedBytes = 0;  // bytes the level takes in the file (dataBytes padded)
  bool uploadable = false;  // block levels below 4 x 4 are not uploaded
};

Level levelOf(const Format& format, u32 width, u32 height, u32 level);

// The bytes after the header of an image of `levels` levels (six faces when
// cube is set).
u64 imageBytes(const Format& format, u32 width, u32 height, u32 levels, bool cube);

}  // namespace ov::dds
