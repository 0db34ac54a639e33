/*
 * Translates DDS headers to and from bytes, classifies their pixel format for the GL and computes
 * the size of the stored levels. A reader takes the header through readHeader, passes it to
 * describe and gives the resulting Format to levelOf or imageBytes. The functions keep no state
 * and do not check the sides, so a caller tests sidesAccepted first; the 32-bit sizes in levelOf
 * rely on that bound.
 */
#include "engine/runtime/gl/DdsFormat.h"

#include <algorithm>
#include <cstring>

namespace ov::dds {

// Builds each word from single bytes, so neither the host's byte order nor the buffer's alignment
// matters: 44 44 53 20 becomes 0x20534444.
Header readHeader(const void* bytes) {
  const u8* p = static_cast<const u8*>(bytes);
  Header header;
  for (const HeaderField& field : kHeaderFields) {
    const u8* w = p + field.offset;
    header.*field.member = static_cast<u32>(w[0]) | static_cast<u32>(w[1]) << 8 |
                           static_cast<u32>(w[2]) << 16 | static_cast<u32>(w[3]) << 24;
  }
  return header;
}

void writeHeader(const Header& header, void* bytes) {
  u8* p = static_cast<u8*>(bytes);
  std::memset(p, 0, kHeaderBytes);
  for (const HeaderField& field : kHeaderFields) {
    u32 v = header.*field.member;
    for (u32 i = 0; i < 4; ++i) {
      p[field.offset + i] = static_cast<u8>(v >> (8 * i));
    }
  }
}

// Stops before the closing row, so a header with all masks set gives null.
const PixelRow* findPixelRow(const Header& header) {
  for (u32 i = 0; i < kPixelRowCount; ++i) {
    const PixelRow& row = smpsDDSPixelToGLTypeTable[i];
    if (row.alphaMask == header.alphaMask && row.redMask == header.redMask &&
        row.greenMask == header.greenMask && row.blueMask == header.blueMask) {
      return &row;
    }
  }
  return nullptr;
}

Format describe(const Header& header) {
  Format f;
  // Compares for equality: a header with further flag bits set goes on to the pixel size and
  // masks.
  if (header.pixelFlags == kPixelFlagsFourCC) {
    const u32 code = header.fourCC;
    if (code == fourCC('D', 'X', 'T', '1') || code == fourCC('D', 'X', 'T', '3') ||
        code == fourCC('D', 'X', 'T', '5')) {
      const bool dxt1 = code == fourCC('D', 'X', 'T', '1');
      f.refusal = Refusal::Accepted;
      f.compressed = true;
      f.blockBytes = dxt1 ? 8 : 16;
      // Only DXT1 looks at the bit count: 24 selects the format without alpha.
      f.format = dxt1 ? (header.bits == 24 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT)
                      : code == fourCC('D', 'X', 'T', '3') ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                           : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      f.internalFormat = f.format;
    } else if (code == fourCC('D', 'X', 'T', '2') || code == fourCC('D', 'X', 'T', '4')) {
      f.refusal = Refusal::DXT24;
    } else if ((code & 0xFFu) == 'q' || (code & 0xFFu) == 't') {
      // Only the low byte of the code is examined in this branch.
      const bool half = (code & 0xFFu) == 'q';
      f.refusal = Refusal::Accepted;
      f.isFloat = true;
      f.internalFormat = half ? GL_RGBA16F_ARB : GL_RGBA32F_ARB;
      f.format = GL_RGBA;
      f.type = half ? GL_HALF_FLOAT_ARB : GL_FLOAT;
      f.bytesPerPixel = half ? 8 : 16;
      f.blockBytes = 16 * f.bytesPerPixel;
    } else {
      f.refusal = Refusal::UnknownCode;
    }
    return f;
  }
  if (header.bits == 24) {
    f.refusal = Refusal::RGB8;
    return f;
  }
  if (header.bits != 8 && header.bits != 16 && header.bits != 32) {
    // The refusal is still the default, UnknownFormat.
    return f;
  }
  const PixelRow* row = findPixelRow(header);
  if (row == nullptr) {
    return f;
  }
  f.refusal = Refusal::Accepted;
  f.internalFormat = row->internalFormat;
  f.format = row->format;
  f.type = row->type;
  f.bytesPerPixel = header.bits / 8;
  f.blockBytes = 16 * f.bytesPerPixel;
  return f;
}

u32 levelCount(const Header& header) {
  u32 count = header.mipCount;
  if ((header.flags & kFlagMipCount) == 0 && count == 0) {
    count = 1;
  }
  u32 side = std::max(header.width, header.height);
  u32 most = 1;
  // Counts halvings down to 1: a longer side of 1024 gives 11 levels.
  while (side > 1 && most < 32) {
    side >>= 1;
    ++most;
  }
  return std::min(count, most);
}

Level levelOf(const Format& format, u32 width, u32 height, u32 level) {
  Level l;
  // Shifting a 32-bit value by 32 or more is undefined, hence the test of level.
  l.width = level < 32 ? std::max(1u, width >> level) : 1u;
  l.height = level < 32 ? std::max(1u, height >> level) : 1u;
  if (format.compressed) {
    // Rounds up to whole blocks: 10 x 6 in DXT1 takes 3 x 2 blocks of 8 bytes, 48 in all.
    l.dataBytes = ((l.width + 3) / 4) * ((l.height + 3) / 4) * format.blockBytes;
    l.storedBytes = l.dataBytes;
    l.uploadable = l.width >= 4 && l.height >= 4;
  } else {
    l.dataBytes = l.width * l.height * format.bytesPerPixel;
    // Rounds up to a multiple of 4: 5 x 3 pixels of one byte hold 15 bytes and take 16.
    l.storedBytes = (l.dataBytes + 3u) & ~3u;
    l.uploadable = true;
  }
  return l;
}

// For example, 8 x 8 in DXT1 with 4 levels takes 32 + 8 + 8 + 8 = 56 bytes, or 336 as a cube map.
u64 imageBytes(const Format& format, u32 width, u32 height, u32 levels, bool cube) {
  u64 face = 0;
  for (u32 i = 0; i < levels; ++i) {
    face += levelOf(format, width, height, i).storedBytes;
  }
  return face * (cube ? kCubeFaces : 1u);
}

}  // namespace ov::dds
